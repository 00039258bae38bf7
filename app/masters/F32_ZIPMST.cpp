/*
 * Shows the postal-code master in a grid and rebuilds it from a CSV file the user picks. The
 * constructor lays the widgets out top to bottom with a running y coordinate. The list button
 * fills a ZipListModel from ZipMaster::list() and only then enables the grid. The rebuild button
 * checks the file name, asks for confirmation, reads the whole file and hands its lines to
 * ZipMaster::rebuild. Both button handlers run inside guarded(), tagged with this window's name
 * and the handler's name, and they rethrow after putting the cursor back.
 */
#include "masters/F32_ZIPMST.h"

#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/SettingKeys.h"
#include "masters/ZipListModel.h"
#include "masters/ZipMaster.h"
#include "ui/ErrorBox.h"
#include "ui/Look.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"
#include "ui/WindowChrome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace tolva {

namespace {

// Serves both as the dialog's object name and as the window tag passed to guarded() with each
// handler's name.
const QString kWindow = QStringLiteral("F32_ZIPMST");

// A label that behaves as a link: it has a pointing cursor, blue text and its own underline, and a
// left click opens the configured host followed by the page path it was given.
class LinkLabel : public QLabel
{
public:
    LinkLabel(const QString &text, const QString &path, QWidget *parent) : QLabel(text, parent), m_path(path)
    {
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("郵便番号辞書ファイル(ken_all.csv)をダウンロードしてください。"));
        setTextColor(this, Qt::blue);
    }

protected:
    // The font's underline runs through the stroke of "_" ("ken_all.zip" would read as
    // "ken all.zip"): the line is drawn below it instead.
    void paintEvent(QPaintEvent *e) override
    {
        // The base class paints the text first, so the line drawn below goes on top of it.
        QLabel::paintEvent(e);
        const QFontMetrics fm = fontMetrics();
        const QRect cr = contentsRect();
        const int textWidth = fm.horizontalAdvance(text());
        // The line spans only the text's own width (capped at the contents width), placed by the
        // label's alignment; a short text in a wide label is not underlined across the whole
        // label.
        const QRect block = QStyle::alignedRect(
            layoutDirection(), alignment(), QSize(qMin(textWidth, cr.width()), fm.height()), cr);
        const int lineWidth = qMax(1, fm.lineWidth());
        // The line goes at whichever is lower below the baseline (block top plus ascent): the
        // font's underline position, or two pixels under the bottom of the "_" glyph.
        const int below = fm.tightBoundingRect(QStringLiteral("_")).bottom() + 2;
        const int y = block.top() + fm.ascent() + qMax(fm.underlinePos(), below);
        QPainter p(this);
        p.fillRect(QRect(block.left(), y, block.width(), lineWidth), palette().color(foregroundRole()));
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Acting only when the release lands inside the label lets a press that is dragged off
        // cancel, as a button does.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            OpenWebPage(postalHost() + m_path, window());
    }

private:
    // Read from the setup section on every click, so a changed setting applies without reopening;
    // an unset key falls back to the built-in host.
    static QString postalHost()
    {
        return AppSettings::get(QString::fromLatin1(kSectionSetup),
            QString::fromLatin1(settingkey::kPostalUrl), QStringLiteral("https://www.post.japanpost.jp"));
    }
    QString m_path;
};

} // namespace

F32_ZIPMST::F32_ZIPMST(QWidget *parent) : QDialog(parent)
{
    setObjectName(kWindow);
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_chrome = new WindowChrome(this,
        {.screenName = QStringLiteral("郵便番号管理"),
            .title = QStringLiteral("郵便番号情報管理"),
            .helpPage = QStringLiteral("help/es.html#es0104"),
            .closeTip = QStringLiteral("郵便番号情報管理画面を閉じます。"),
            .width = 640,
            .height = 600,
            .background = 0xFFFFFF});
    const int w = width();
    // y advances past each row plus a gap: 30 after the hint row, 22 after the dark bar, and 308
    // after the 300-high grid.
    int y = m_chrome->contentTop() + 8;
    auto *hint = new QLabel(QStringLiteral("郵便番号一覧表示で一覧を表示します。"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setGeometry(10, y, 360, 22);
    setTextColor(hint, Qt::red);
    auto *view = new QPushButton(QStringLiteral("郵便番号一覧表示"), this);
    view->setObjectName(QStringLiteral("Cmd_HSO_MST_POST_VIEW"));
    view->setToolTip(QStringLiteral("郵便番号一覧を表示します。"));
    view->setGeometry(w - 180, y - 2, 170, 28);
    view->setAutoDefault(false);
    y += 30;
    auto *bar = new QLabel(QStringLiteral(" 郵便番号辞書一覧"), this);
    bar->setObjectName(QStringLiteral("Lbl_MSTList"));
    bar->setGeometry(10, y, w - 20, 22);
    setBackground(bar, vbColor(0x404040));
    setTextColor(bar, Qt::white);
    y += 22;

    m_model = new ZipListModel(this);
    VSFlexGrid1 = new QTableView(this);
    VSFlexGrid1->setObjectName(QStringLiteral("VSFlexGrid1"));
    VSFlexGrid1->setGeometry(10, y, w - 20, 300);
    VSFlexGrid1->setModel(m_model);
    VSFlexGrid1->setItemDelegate(new ZipMergeDelegate(VSFlexGrid1));
    VSFlexGrid1->verticalHeader()->hide();
    VSFlexGrid1->verticalHeader()->setDefaultSectionSize(20);
    VSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VSFlexGrid1->setShowGrid(true);
    // There is one width per model column, passed through tw() before use.
    const int widths[] = {1200, 1500, 2000, 3500};
    for (int c = 0; c < 4; ++c)
        VSFlexGrid1->setColumnWidth(c, tw(widths[c]));
    // The grid stays disabled until a non-empty list has been loaded into it.
    VSFlexGrid1->setEnabled(false);
    y += 308;

    auto *dl1
        = new LinkLabel(QStringLiteral("ここから最新の全国郵便情報をダウンロードして解凍してください。"),
            QStringLiteral("/zipcode/dl/oogaki-zip.html"), this);
    dl1->setObjectName(QStringLiteral("LBL_HSO_MST_POST_DM1"));
    dl1->setGeometry(10, y, w - 20, 22);
    dl1->setFont(uiFont(9));
    auto *dl2
        = new LinkLabel(QStringLiteral("(都道府県一覧の全国一括(ken_all.zip)をダウンロードしてください。)"),
            QStringLiteral("/zipcode/dl/oogaki.html"), this);
    dl2->setObjectName(QStringLiteral("LBL_HSO_MST_POST_DM2"));
    dl2->setGeometry(10, y + 22, w - 20, 20);
    dl2->setFont(uiFont(8));
    // 50 covers the two link rows (22 and 20 high) plus an 8-pixel gap before the rebuild button.
    y += 50;
    auto *rebuild = new QPushButton(QStringLiteral("郵便番号辞書ファイルから更新"), this);
    rebuild->setObjectName(QStringLiteral("Cmd_Post1"));
    rebuild->setToolTip(QStringLiteral("郵便番号辞書ファイルからデータベースを更新します。"));
    // Centred in the dialog: (640 − 280) / 2 = 180.
    rebuild->setGeometry((w - 280) / 2, y, 280, 40);
    rebuild->setFont(uiFont(10, true));
    rebuild->setAutoDefault(false);
    setBackground(rebuild, vbColor(0xFFC0C0));

    // guarded() receives the window and handler names along with the call, so failures in either
    // handler are reported under those names.
    connect(view, &QPushButton::clicked, this, [this] {
        guarded(this, kWindow, QStringLiteral("Cmd_HSO_MST_POST_VIEW_Click"),
            [this] { Cmd_HSO_MST_POST_VIEW_Click(); });
    });
    connect(rebuild, &QPushButton::clicked, this,
        [this] { guarded(this, kWindow, QStringLiteral("Cmd_Post1_Click"), [this] { Cmd_Post1_Click(); }); });
    centreOnScreen(this);
}

// The wait cursor is restored before the exception is rethrown, so a failed query does not leave
// the busy cursor behind. An empty result returns early and leaves the grid's earlier contents and
// enabled state as they were.
void F32_ZIPMST::Cmd_HSO_MST_POST_VIEW_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RowSet rows;
    try {
        rows = ZipMaster::list();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (rows.isEmpty())
        return;
    // The cursor goes back to waiting for a moment while the model takes the rows, which can be a
    // large list.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->setRows(std::move(rows));
    VSFlexGrid1->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void F32_ZIPMST::Cmd_Post1_Click()
{
    // The dialog starts at KEN_ALL.CSV in the folder of the database file. Cancelling returns an
    // empty path, and the method then does nothing.
    const QString path = Services::files().openFile(this, QStringLiteral("最新郵便番号ファイル指定"),
        QFileInfo(globals().dbPath).absoluteDir().filePath(QStringLiteral("KEN_ALL.CSV")),
        QStringLiteral("CSVﾌｧｲﾙ(*.csv)"));
    if (path.isEmpty())
        return;
    auto &boxes = Services::messages();
    const QString title = globals().appTitle + QStringLiteral("郵便番号管理");
    // The name is checked before anything is opened or asked, so a wrong file costs only a
    // warning.
    if (!ZipMaster::isNationalFileName(path)) {
        boxes.warning(this, title, QStringLiteral("指定されたファイルが正しくありません。"));
        return;
    }
    if (boxes.show(this, QMessageBox::Question, title,
            QStringLiteral("郵便番号データを更新してもよろしいですか？"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        != QMessageBox::Ok)
        return;
    // Opening, reading and rebuilding share one wait cursor. Each failure, including the open
    // error turned into ZipFileError, restores the cursor and rethrows to the guarded() caller.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ZipFileError(file.errorString().toStdString());
        // The whole file is read and parsed before rebuild runs, so an exception from read() stops
        // the work before ZipMaster::rebuild is ever called.
        const QVector<ZipLine> lines = ZipMaster::read(file.readAll());
        ZipMaster::rebuild(lines);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    boxes.information(this, QStringLiteral("環境設定"), QStringLiteral("郵便番号マスタを更新しました。"));
}

} // namespace tolva
