/*
 * A dialog that reads a customer CSV into a checked preview and then adds every previewed row to
 * the database in one commit. cmd_view_Click clears the last result and picks a file. readFile
 * parses it with ImportFile, checks its layout and header, asks for confirmation, and rebuilds the
 * columns with SetImportHeader. Each record then goes through ImportChecks into m_preview, and the
 * summary decides whether Cmd_ADD is enabled. Cmd_ADD_Click locks the controls, runs ImportCommit
 * in the list's current order with throttled progress, and reports the outcome. closeEvent shares
 * m_reading, m_committing and m_closeAsked with these methods: a close is refused while a file is
 * read and deferred while a commit runs.
 */
#include "maintenance/F52_Import.h"

#include "common/AppGlobals.h"
#include "common/Counters.h"
#include "common/MasterCache.h"
#include "common/WebLinks.h"
#include "maintenance/ImportAddress.h"
#include "maintenance/ImportCommit.h"
#include "maintenance/ImportFile.h"
#include "maintenance/ImportPreviewModel.h"
#include "ui/CloseRequestWatch.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/FieldBehaviour.h"
#include "ui/Look.h"
#include "ui/PaintEvents.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"
#include "ui/WindowChrome.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeView>

#include <utility>

namespace tolva {

namespace {

const QString kWindow = QStringLiteral("F52_Import");
// The shortest gap between two progress repaints during a commit; the last row is always painted.
constexpr qint64 kProgressRepaintMs = 50;

// A label that opens an address when it is clicked.
class LinkLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // When empty, a click does nothing.
    std::function<void()> onClick;

protected:
    // Acts on release, and only when the release is inside the label, so pressing and then
    // dragging off the label cancels the click.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
            onClick();
    }
};

// The body text shared by the layout-check box and the header-check box.
QString fileError()
{
    return QStringLiteral("顧客情報インポートファイルが正しくありません。\n"
                          "正しいインポートCSVデータファイルを指定してください。");
}

} // namespace

F52_Import::F52_Import(QWidget *parent) : QDialog(parent)
{
    setObjectName(kWindow);
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_chrome = new WindowChrome(this,
        {.screenName = QStringLiteral("データインポート処理"),
            .title = QStringLiteral("顧客情報インポート"),
            .helpPage = QStringLiteral("help/es.html#es0106"),
            .closeTip = QStringLiteral("顧客情報インポート画面を閉じます。"),
            .width = 980,
            .height = 660,
            .background = 0xE4DCCB,
            .statusBar = false});
    const int w = width();
    int y = m_chrome->contentTop() + 8;

    auto *info = new QLabel(
        QStringLiteral(
            "・顧客情報インポートを行う際は、他のパソコンで使用していないことを確認してください。\n"
            "・インポート専用エクセルファイルは、CSVファイル形式で保存してご利用ください。"),
        this);
    info->setObjectName(QStringLiteral("Lbl_Info"));
    info->setGeometry(10, y, w - 20, 40);
    info->setFont(uiFont(9, true));
    setTextColor(info, Qt::red);
    setBackground(info, vbColor(0xC0FFFF));
    info->setContentsMargins(4, 0, 4, 0); // the text clear of the note's edge
    y += 44;
    auto *link
        = new LinkLabel(QStringLiteral("インポート用エクセルファイルのダウンロードはこちらです。"), this);
    link->setObjectName(QStringLiteral("Lbl_InportLink"));
    link->setGeometry(10, y, 400, 20);
    QFont lf = uiFont(9);
    lf.setUnderline(true);
    link->setFont(lf);
    setTextColor(link, Qt::blue);
    link->setCursor(Qt::PointingHandCursor);
    // Opens the template page under the help base address through the shell routine.
    link->onClick = [this] { OpenWebPage(helpBaseUrl() + QStringLiteral("f08.html"), this); };
    y += 26;

    Lbl_Path = new QLabel(this);
    Lbl_Path->setObjectName(QStringLiteral("Lbl_Path"));
    Lbl_Path->setGeometry(10, y, w - 230, 28);
    Lbl_Path->setFrameShape(QFrame::Box);
    setBackground(Lbl_Path, Qt::white);
    cmd_view = new QPushButton(QStringLiteral("インポートファイル参照"), this);
    cmd_view->setObjectName(QStringLiteral("cmd_view"));
    cmd_view->setGeometry(w - 210, y - 2, 200, 32);
    cmd_view->setAutoDefault(false);
    y += 34;
    lbl_info3 = new QLabel(this);
    lbl_info3->setObjectName(QStringLiteral("lbl_info3"));
    lbl_info3->setGeometry(10, y, w - 20, 22);
    lbl_info3->setFont(uiFont(9, true));
    y += 26;

    auto *bar = new QLabel(QStringLiteral("　顧客情報インポートデータ "), this);
    bar->setObjectName(QStringLiteral("Lbl_SRList"));
    bar->setGeometry(10, y, w - 20, 22);
    setBackground(bar, vbColor(0x404040));
    setTextColor(bar, Qt::white);
    lbl_SrCnt = new QLabel(bar);
    lbl_SrCnt->setObjectName(QStringLiteral("lbl_SrCnt"));
    lbl_SrCnt->setGeometry(w - 20 - 260, 0, 250, 22);
    lbl_SrCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(lbl_SrCnt, Qt::white);
    y += 22;

    Lsv_SRList = new QTreeView(this);
    Lsv_SRList->setObjectName(QStringLiteral("Lsv_SRList"));
    Lsv_SRList->setRootIsDecorated(false);
    Lsv_SRList->setAllColumnsShowFocus(true);
    Lsv_SRList->setUniformRowHeights(true);
    // The list fills the space down to 60 px above the content bottom, leaving room for the
    // progress bar and the status line placed at contentBottom - 52.
    Lsv_SRList->setGeometry(10, y, w - 20, m_chrome->contentBottom() - y - 60);
    m_preview = new ImportPreviewModel(this);
    Lsv_SRList->setModel(m_preview);
    enableLsvSort(Lsv_SRList);
    y = m_chrome->contentBottom() - 52;

    PB1 = new QProgressBar(this);
    PB1->setObjectName(QStringLiteral("PB1"));
    PB1->setGeometry(10, y, 380, 20);
    PB1->hide();
    txt_importl_info = new QLineEdit(this);
    txt_importl_info->setObjectName(QStringLiteral("txt_importl_info"));
    txt_importl_info->setGeometry(10, y + 22, 380, 24);
    txt_importl_info->setReadOnly(true);
    showTextFromStart(txt_importl_info);
    txt_importl_info->setAlignment(Qt::AlignCenter);
    setTextColor(txt_importl_info, Qt::blue);
    setBackground(txt_importl_info, vbColor(0xC0FFFF));
    txt_importl_info->hide();
    Cmd_ADD = new QPushButton(QStringLiteral("顧客情報データベースに追加する"), this);
    Cmd_ADD->setObjectName(QStringLiteral("Cmd_ADD"));
    Cmd_ADD->setGeometry(w - 330, y, 320, 44);
    Cmd_ADD->setFont(uiFont(11, true));
    Cmd_ADD->setToolTip(QStringLiteral("読み込んだ顧客情報ファイルをデータベースに追加します。"));
    Cmd_ADD->setAutoDefault(false);
    // Enabled only by a finished read whose summary allows a commit; cmd_view_Click and the commit
    // turn it off again.
    Cmd_ADD->setEnabled(false);

    Lbl_Path->setText(QStringLiteral("　顧客情報インポートファイルを指定してください。"));

    connect(cmd_view, &QPushButton::clicked, this,
        [this] { guarded(this, kWindow, QStringLiteral("cmd_view_Click"), [this] { cmd_view_Click(); }); });
    connect(Cmd_ADD, &QPushButton::clicked, this,
        [this] { guarded(this, kWindow, QStringLiteral("Cmd_ADD_Click"), [this] { Cmd_ADD_Click(); }); });
    // Get_PostAddr in ImportAddress reports a failed postcode lookup through this callback. The
    // box is shown with an arrow cursor pushed over the wait cursor and popped afterwards, so the
    // wait cursor of a running read comes back.
    setImportErrorHandler([this](const QString &procedure, const QString &error) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        showStandardError(this, kWindow, procedure, error);
        QApplication::restoreOverrideCursor();
    });
    centreOnScreen(this);
}

// The flag chooses between the two colours given to vbColor. Callers pass true for progress and
// success lines and false for error lines.
void F52_Import::setInfo(const QString &text, bool blue)
{
    lbl_info3->setText(text);
    setTextColor(lbl_info3, blue ? vbColor(0xFF0000) : vbColor(0x0000FF));
}

// Header texts come from the table, except the last entry, whose null header takes the free item's
// label from the master cache. A width of 0 hides the column and leaves its width unset; any other
// width goes through tw. For example, 業種 is shown at tw(1500) in the new layout and hidden in the
// old one, as are the three send columns.
void F52_Import::SetImportHeader(int newLayout)
{
    struct Col
    {
        const char *header;
        int width;
        int oldWidth;
        bool centred;
    };
    static const Col cols[] = {{"行No", 800, 800, false}, {"データチェック", 4000, 4000, false},
        {"区分", 1000, 1000, false}, {"種別", 1000, 1000, false}, {"名前・会社名カナ", 3500, 3500, false},
        {"名前・会社名", 3500, 3500, false}, {"部署", 1500, 1500, false}, {"担当者", 1500, 1500, false},
        {"郵便番号", 1300, 1300, false}, {"都道府県", 1000, 1000, false}, {"市区町村", 1500, 1500, false},
        {"町大字、番地", 2500, 2500, false}, {"ビル名など", 2500, 2500, false},
        {"電話番号(1)", 1500, 1500, false}, {"電話番号(2)", 1500, 1500, false},
        {"メールアドレス", 2500, 2500, false}, {"FAX番号", 1500, 1500, false},
        {"ホームページ", 2500, 2500, false}, {"業種", 1500, 0, false}, {"性別", 1000, 1000, false},
        {"誕生日", 1500, 1500, false}, {"ﾒｰﾙ送信", 1000, 0, true}, {"FAX送信", 1000, 0, true},
        {"DM送付", 1000, 0, true}, {"備考", 3000, 3000, false}, {nullptr, 2000, 2000, false}};
    QStringList headers;
    for (const Col &c : cols)
        headers << (c.header ? QString::fromUtf8(c.header) : masterCache().freeItemLabel);
    m_preview->setHeaders(headers); // the rows go with the old columns
    // The indicator is hidden so the header shows no sort left over from an earlier file.
    Lsv_SRList->header()->setSortIndicatorShown(false);
    for (int i = 0; i < int(std::size(cols)); ++i) {
        const int width = newLayout ? cols[i].width : cols[i].oldWidth;
        Lsv_SRList->setColumnHidden(i, width == 0);
        if (width > 0)
            Lsv_SRList->setColumnWidth(i, tw(width));
    }
}

// The last file's results are cleared before the chooser opens, so a cancel leaves an empty
// preview and the add button off. The chooser starts in the database's folder.
void F52_Import::cmd_view_Click()
{
    lbl_info3->clear();
    m_preview->clear();
    lbl_SrCnt->clear();
    Cmd_ADD->setEnabled(false);

    const QString start = QFileInfo(globals().dbPath).absolutePath();
    const QString path = Services::files().openFile(
        this, QStringLiteral("顧客情報インポートファイル指定"), start, QStringLiteral("CSVﾌｧｲﾙ(*.csv)"));
    if (path.isEmpty())
        return;
    // Only the upper-cased file name is kept; ImportCommit receives it as the import's name. It is
    // set before reading and stays even when the read fails.
    m_fileName = QFileInfo(path).fileName().toUpper();
    readFile(path);
}

// The whole file is read into memory. A file that cannot be opened, an empty file and an unclosed
// quote are thrown as runtime_error to the guarded wrapper of cmd_view_Click; the layout and
// header errors get their own boxes.
void F52_Import::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("ファイルを開けませんでした。(%1)").arg(file.errorString()).toStdString());
    const ImportFile csv(file.readAll());
    file.close();
    // The path is shown before the empty check, so the label names the file even when it turns out
    // to be empty.
    Lbl_Path->setText(QStringLiteral(" ") + path);
    if (csv.isEmpty())
        throw std::runtime_error("ファイルが空です。");

    auto &boxes = Services::messages();
    // An unknown layout is rejected before the user is asked; its title and info line carry the
    // suffix （Col）.
    if (!csv.isKnownLayout()) {
        boxes.critical(this, QStringLiteral("顧客情報インポートファイルチェックエラー（Col）"), fileError());
        setInfo(QStringLiteral("顧客情報インポートファイルが正しくありません。（Col）"), false);
        return;
    }
    if (!boxes.askYesNo(this, QStringLiteral("顧客情報インポート読み込み確認"),
            QStringLiteral("顧客情報インポートファイルを読み込んでもよろしいですか？\n読み込みファイル ： ")
                + Lbl_Path->text())) {
        // A declined read clears the path; the preview was already cleared in cmd_view_Click.
        Lbl_Path->clear();
        return;
    }
    setInfo(QStringLiteral("インポートファイルを読み込み中です。しばらくお待ちください。"), true);
    // Painted at once, so the message is visible before the wait cursor and the long read begin.
    lbl_info3->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // normalCursor pops the wait cursor at most once. It is called early before an error box and
    // at the end, and the scope guard calls it on every other exit, a throw included, so the
    // override stack stays balanced.
    bool waiting = true;
    const auto normalCursor = [&waiting] {
        if (waiting)
            QApplication::restoreOverrideCursor();
        waiting = false;
    };
    const auto restore = qScopeGuard(normalCursor);

    // A non-zero result is the number of the column whose header failed the check; it goes into
    // the box title and the info line. For example, 3 gives （3）.
    const int column = csv.headerMismatch();
    if (column != 0) {
        normalCursor();
        const QString n = QString::number(column);
        boxes.critical(this,
            QStringLiteral("顧客情報インポートファイルチェックエラー（") + n + QStringLiteral("）"),
            fileError());
        setInfo(QStringLiteral("顧客情報インポートファイルが正しくありません。（") + n + QStringLiteral("）"),
            false);
        return;
    }
    const bool newLayout = csv.isNewLayout();
    // The columns are rebuilt before any row is appended, because the rows follow the column set.
    SetImportHeader(newLayout ? 1 : 0);
    ImportChecks checks;
    // A long file keeps the window painted; input waits until the reading is over.
    QElapsedTimer sincePaint;
    // Events processed during the read could deliver a close; closeEvent refuses it while this
    // flag is set, and the guard clears the flag on every exit.
    m_reading = true;
    const auto readingOver = qScopeGuard([this] { m_reading = false; });
    // Each record is checked as soon as it is read and kept in the preview's light form; the
    // rows read so far show also when the reading fails.
    int counter = 1;
    bool complete = false;
    {
        // publish runs when the block ends, even when readRecords throws, so the rows read before
        // a failure are shown.
        const auto shown = qScopeGuard([this] { m_preview->publish(); });
        complete = csv.readRecords(
            [&](QStringList &&fields, bool overlong) {
                ImportRow row
                    = newLayout ? checks.checkNew(fields, counter) : checks.checkOld(fields, counter);
                // The fields are dropped once checked, so each record leaves only its preview row
                // in memory.
                fields = {};
                // Set when the record had more items than its layout allows.
                if (overlong)
                    checks.markTooManyItems(row);
                m_preview->append(row);
                ++counter;
            },
            [&sincePaint](qsizetype, qsizetype) {
                if (sincePaint.isValid() && sincePaint.elapsed() < 50)
                    return;
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                sincePaint.start();
            });
    }
    // A false result means the file ended inside an open quote. The rows before that point are
    // already published.
    if (!complete)
        throw std::runtime_error("ファイルが項目の途中で終わっています。（閉じていない「\"」があります）");
    normalCursor();
    Lsv_SRList->setEnabled(true);
    // The summary of the checks and the row count gives the count text, the info line and its
    // colour, and whether the rows may be committed.
    const ImportSummary s = checks.summary(m_preview->rowCount());
    lbl_SrCnt->setText(s.countText);
    setInfo(s.infoText, s.infoBlue);
    Cmd_ADD->setEnabled(s.canCommit);
}

// While reading, a close is simply refused. While committing, it is refused and noted, so
// Cmd_ADD_Click can close the window after its final box.
void F52_Import::closeEvent(QCloseEvent *event)
{
    if (m_reading) {
        event->ignore();
        return;
    }
    if (m_committing) {
        event->ignore();
        m_closeAsked = true;
        return;
    }
    QDialog::closeEvent(event);
}

// Adds every previewed row in one commit. The file, add and close buttons stay off until the
// commit has finished.
void F52_Import::Cmd_ADD_Click()
{
    const int n = m_preview->rowCount();
    if (n == 0)
        return;
    if (!Services::messages().askYesNo(this, QStringLiteral("顧客情報データベース追加確認"),
            QStringLiteral("顧客情報データベースに追加してもよろしいですか？")))
        return;
    Cmd_ADD->setEnabled(false);
    cmd_view->setEnabled(false);
    // The chrome's own close button is disabled; a close through the title bar is caught by
    // closeEvent and CloseRequestWatch instead.
    m_chrome->Cmd_Close->setEnabled(false);
    // The line named the add button, which is off from here on: it says what happens instead.
    setInfo(QStringLiteral("顧客情報データベースに追加しています。しばらくお待ちください。"), true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PB1->setMaximum(n);
    PB1->setValue(0);
    PB1->show();
    txt_importl_info->clear();
    txt_importl_info->show();
    // The window is painted now, and the place of the answered question again once the window
    // manager has taken its frame away (with the progress, while the rows go in); a close asked
    // meanwhile waits for the end of the commit. Qt holds the title bar's × back with the user's
    // input until the box at the end is open over the window, and drops it there: the watch
    // notes it.
    CloseRequestWatch closeRequest(this);
    m_committing = true;
    // The guard clears the flag if anything below throws; on the normal path it is cleared by hand
    // and dismissed.
    auto commitOver = qScopeGuard([this] { m_committing = false; });
    repaint();
    pumpPaintEvents();

    // The progress repaints at most every 50 ms, and at the last row: painting after every row
    // took most of an import's time, and the eye sees no more than this.
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    bool painted = false;
    // Every row but the last is skipped when a paint has already happened and less than
    // kProgressRepaintMs has passed. With 1000 rows, rows 1 to 999 repaint only after 50 ms gaps,
    // and row 1000 always repaints.
    const auto progress = [&](int done, int total) {
        if (done < total && painted && sinceRepaint.elapsed() < kProgressRepaintMs)
            return;
        PB1->setValue(done);
        txt_importl_info->setText(QStringLiteral("顧客情報追加中(%1/%2)").arg(done).arg(total));
        PB1->repaint();
        txt_importl_info->repaint();
        pumpPaintEvents();
        sinceRepaint.restart();
        painted = true;
    };
    // The list may have been sorted: its order decides the customer numbers.
    const auto result = ImportCommit::run(
        n, [this](int i) { return m_preview->row(i); }, m_fileName, progress);
    // Cleared before the boxes below, so that close() in closeWhenAsked is not refused by
    // closeEvent as a commit in progress.
    m_committing = false;
    commitOver.dismiss();
    QApplication::restoreOverrideCursor();
    m_chrome->Cmd_Close->setEnabled(true);
    // The rows go in all together or not at all; either way the file is not added again here.
    if (result.outcome == ImportCommit::Outcome::Done)
        setInfo(
            QStringLiteral("顧客情報データベースに追加しました。「閉じる」で画面を閉じてください。"), true);
    else
        setInfo(QStringLiteral("顧客情報データベースに追加できませんでした。（1件も追加されていません）"
                               "「閉じる」で画面を閉じてください。"),
            false);
    // The close asked during the commit, once its box has been answered.
    const auto closeWhenAsked = qScopeGuard([this, &closeRequest] {
        if (std::exchange(m_closeAsked, false) || closeRequest.asked())
            close();
    });
    switch (result.outcome) {
    // The customer-number counter could not be obtained; the counter routine shows its own box.
    case ImportCommit::Outcome::CounterFailed:
        showCounterFailure(this, CounterKind::CustNo);
        return;
    case ImportCommit::Outcome::Failed:
        // The progress may lag behind (it repaints at intervals): it names the refused row.
        if (result.reached > 0) {
            PB1->setValue(result.reached);
            txt_importl_info->setText(QStringLiteral("顧客情報追加中(%1/%2)").arg(result.reached).arg(n));
        }
        // A timed-out lock wait gets the timeout box and a plain failure gets the standard error;
        // any other LockWaitEnd value shows no box here.
        if (result.lockWait == LockWaitEnd::TimedOut)
            showLockWaitTimeout(this, kWindow + QStringLiteral("(Cmd_ADD_Click)"));
        else if (result.lockWait == LockWaitEnd::None)
            showStandardError(this, kWindow, QStringLiteral("Cmd_ADD_Click"), result.error);
        return;
    case ImportCommit::Outcome::Done:
        break;
    }
    // Shows the full count, since the throttled progress may have stopped short of the last row.
    txt_importl_info->setText(QStringLiteral("顧客情報追加完了(%1/%2)").arg(n).arg(n));
    Services::messages().information(this, globals().appTitle, QStringLiteral("顧客情報を追加しました。"));
}

} // namespace tolva
