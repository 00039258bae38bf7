/*
 * Builds and runs the main menu window. The constructor lays out a fixed-size window of absolutely
 * placed labels and buttons, and load() then connects to the database and fills in the version,
 * clock, staff name and today's counts. Menu buttons open business windows through WindowService;
 * the menu hides while such a window exists and comes back through childGone when that window is
 * destroyed. m_exiting is the state these paths share: once exitQuestion or an abandoned first
 * company registration sets it, childGone stops bringing the menu back. The title and banner
 * labels work as links through the event filter.
 */
#include "shell/F02_MainMenu.h"

#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "common/VbColor.h"
#include "common/WindowCaption.h"
#include "shell/MenuCounts.h"
#include "shell/SharedLoads.h"
#include "shell/ShellLinks.h"
#include "shell/WindowService.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/Look.h"
#include "ui/Services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace tolva::shell {

namespace {
constexpr int kWidth = 600;
constexpr int kFrame = 30;
constexpr int kInitialHeight = 5520; // twips before the load shows the banner row

// Unwinds every stacked override cursor, not only the last one. A wait cursor set more than once,
// or left on when an exception skipped its restore, therefore cannot stay on screen.
void restoreCursor()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
} // namespace

F02_MainMenu::F02_MainMenu(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F02_MainMenu"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    setFont(uiFont(9));
    setBackground(this, vbColor(0xFED8C9));
    buildUi();
    // 終了 is made first, on the top bar: the menu starts on its first business button
    // (OpeningFocus, attached to every window at its first show).
}

QPushButton *F02_MainMenu::menuButton(
    const char *name, const QString &caption, const QString &tip, QRect geometry, const QString &window)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setToolTip(tip);
    b->setFont(uiFont(12, true));
    // An empty window name leaves the button unconnected, and the caller wires its own click
    // handler, as 顧客管理 and ヘルプ do.
    if (!window.isEmpty())
        connect(b, &QPushButton::clicked, this, [this, window] { openWindow(window); });
    return b;
}

void F02_MainMenu::buildUi()
{
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Pic_Top"));
    top->setGeometry(0, 0, kWidth, 56);
    setBackground(top, Qt::white);
    Image2 = new QLabel(globals().appTitle, top);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(10, 4, 288, 30);
    Image2->setFont(uiFont(15, true));
    setTextColor(Image2, vbColor(0x5A3A10));
    Image2->setCursor(Qt::PointingHandCursor);
    // Clicks on the title are handled in eventFilter, where a release over the label opens the
    // home page.
    Image2->installEventFilter(this);
    lbl_Title2 = new QLabel(top);
    lbl_Title2->setObjectName(QStringLiteral("lbl_Title2"));
    lbl_Title2->setGeometry(12, 34, 200, 18);
    Lbl_ChagName = new QLabel(top);
    Lbl_ChagName->setObjectName(QStringLiteral("Lbl_ChagName"));
    Lbl_ChagName->setGeometry(300, 18, 190, 22);
    Lbl_ChagName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Cmd_Close = new QPushButton(QStringLiteral("終了"), top);
    Cmd_Close->setObjectName(QStringLiteral("Cmd_Close"));
    Cmd_Close->setGeometry(500, 10, 90, 36);
    Cmd_Close->setToolTip(QStringLiteral("システムを終了します。"));
    connect(Cmd_Close, &QPushButton::clicked, this, &F02_MainMenu::exitQuestion);

    Lbl_Title = new QLabel(QStringLiteral(" メインメニュー"), this);
    Lbl_Title->setObjectName(QStringLiteral("Lbl_Title"));
    Lbl_Title->setGeometry(0, 56, kWidth, 26);
    Lbl_Title->setFont(uiFont(11, true));
    setBackground(Lbl_Title, vbColor(0x336600));
    setTextColor(Lbl_Title, Qt::white);
    lbl_Now = new QLabel(Lbl_Title);
    lbl_Now->setObjectName(QStringLiteral("lbl_Now"));
    lbl_Now->setGeometry(kWidth - 230, 0, 220, 26);
    lbl_Now->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(lbl_Now, Qt::white);

    lbl_infomation = new QLabel(this);
    lbl_infomation->setObjectName(QStringLiteral("lbl_infomation"));
    lbl_infomation->setGeometry(10, 88, kWidth - 20, 22);
    lbl_infomation->setAlignment(Qt::AlignCenter);
    lbl_infomation->setFont(uiFont(10, true));
    setTextColor(lbl_infomation, vbColor(0xC0)); // pure red stands out less than 3:1 on the window
    // Stays hidden until load() has put today's schedule text in it.
    lbl_infomation->hide();

    const int colW = 180, rowH = 64, x0 = 15, y0 = 116, gap = 15;
    // Places a button on the grid. For example, cell(1, 2) is x 15 + 2 × 195 = 405, y 116 + 1 × 74
    // = 190, and 180 × 64 in size.
    auto cell = [&](int row, int col) {
        return QRect(x0 + col * (colW + gap), y0 + row * (rowH + 10), colW, rowH);
    };
    auto *cust = menuButton("Cmd_Cust", QStringLiteral("顧客管理"), QStringLiteral("顧客情報を管理します。"),
        cell(0, 0), QString());
    // Wired here rather than through menuButton so that custSubWinFlg is reset to 0 before the
    // customer window opens.
    connect(cust, &QPushButton::clicked, this, [this] {
        globals().custSubWinFlg = 0;
        openWindow(QStringLiteral("F01_CUST_MAIN"));
    });
    menuButton("Cmd_SR", QStringLiteral("顧客検索"), QStringLiteral("顧客情報を検索します。"), cell(0, 1),
        QStringLiteral("F13_CUST_SR_INFO"));
    menuButton("Cmd_RIREKI", QStringLiteral("履歴"),
        QStringLiteral("メール一括送信、宛名印刷、FAX送付状印刷の履歴を表示します。"), cell(0, 2),
        QStringLiteral("F20_RIREKI"));
    menuButton("Cmd_Memo", QStringLiteral("メモ検索"),
        QStringLiteral("顧客ごとに登録されているメモを検索します。"), cell(1, 0),
        QStringLiteral("F12_MEMO_SR"));
    menuButton("Cmd_Schedule", QStringLiteral("スケジュール"),
        QStringLiteral("従業員のスケジュールを管理します。"), cell(1, 1), QStringLiteral("F06_Schedule"));
    menuButton("Cmd_Emp", QStringLiteral("従業員管理"), QStringLiteral("従業員（社員）情報を管理します。"),
        cell(1, 2), QStringLiteral("F03_EmpMst"));
    QRect scoop = cell(2, 0);
    // The 40-pixel button leaves the rest of the cell for the notice count label beneath it.
    scoop.setHeight(rowH - 24);
    menuButton("Cmd_Scoop", QStringLiteral("連絡メモ"), QStringLiteral("連絡メモの登録閲覧"), scoop,
        QStringLiteral("F40_Note"));
    lbl_ren_cnt = new QLabel(this);
    lbl_ren_cnt->setObjectName(QStringLiteral("lbl_ren_cnt"));
    // Centred beneath the button; the count text is wider than the button, so the label
    // reaches to the window's edge on the left and as far again on the right.
    const int renHalf = scoop.center().x() - 2;
    // With the button at x 15 to 194, the centre is 104 and renHalf is 102, so the label runs from
    // x 2 and is 205 pixels wide.
    lbl_ren_cnt->setGeometry(scoop.center().x() - renHalf, scoop.bottom() + 4, 2 * renHalf + 1, 34);
    lbl_ren_cnt->setAlignment(Qt::AlignCenter);
    lbl_ren_cnt->setWordWrap(true);
    setTextColor(lbl_ren_cnt, Qt::red);
    QRect set = cell(2, 2);
    // Two half buttons share one cell: 環境設定 is 29 pixels high at the top, and ヘルプ, moved down 35,
    // ends on the same bottom line as a full cell.
    set.setHeight(rowH / 2 - 3);
    menuButton("Cmd_Set", QStringLiteral("環境設定"), QStringLiteral("システムの各設定を行ないます。"), set,
        QStringLiteral("F30_SYSTEM_MENU"));
    QRect help = set.translated(0, rowH / 2 + 3);
    auto *helpButton = menuButton("cmd_help", QStringLiteral("ヘルプ"),
        QStringLiteral("システムの使い方をご案内します。"), help, QString());
    connect(helpButton, &QPushButton::clicked, this,
        [this] { openWebPage(helpBaseUrl() + QStringLiteral("help/"), this); });

    // The banner row below the buttons: pages of the maker's other products and services.
    const QStringList banners {
        QStringLiteral("製品のご案内"), QStringLiteral("サポート情報"), QStringLiteral("サービスのご案内")};
    // Placed 4 pixels below the window's initial height. The banners stay out of view until load()
    // enlarges the window to kHeight.
    const int bannerTop = tw(kInitialHeight) - kFrame + 4;
    for (int i = 0; i < banners.size(); ++i) {
        auto *b = new QLabel(banners[i], this);
        b->setObjectName(QStringLiteral("Image_Banner%1").arg(i + 1));
        b->setGeometry(x0 + i * (colW + gap), bannerTop, colW, 46);
        b->setAlignment(Qt::AlignCenter);
        setBackground(b, Qt::white);
        b->setCursor(Qt::PointingHandCursor);
        b->installEventFilter(this);
        m_banners << b;
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The clock shows minutes only, so a 5-second refresh puts the shown time at most 5 seconds
    // behind. load() starts the timer.
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &F02_MainMenu::showNow);
    setFixedSize(kWidth, tw(kInitialHeight) - kFrame);
}

void F02_MainMenu::showNow()
{
    lbl_Now->setText(Services::clock().now().toString(QStringLiteral("yyyy年M月d日 H時m分")));
    lbl_Now->update();
}

bool F02_MainMenu::load()
{
    // Records how far the load got and appears as ErrNo in the error box: 0 means before the
    // database connection, 1 the shared loads, 5 the company check or schedule count, and 6 the
    // notice count.
    int step = 0;
    try {
        lbl_Title2->setText(QStringLiteral(" Ver ") + programVersion());
        showNow();
        Timer1->start();
        // A long name shows its start, cut with "…", and whole in the tool tip.
        showWhole(Lbl_ChagName, globals().loginChagName, Lbl_ChagName->font().pointSizeF());
        DBConnect(this);
        step = 1;

        menuLoads();
        setWindowTitle(windowCaption(QStringLiteral("メインメニュー")));
        step = 5;
        // Once the shared loads are done, the window grows to kHeight and the banner row comes
        // into view.
        setFixedSize(kWidth, tw(kHeight) - kFrame);
        centreOnScreen(this);

        // When initFlg is 0, the own company is registered first. compInitMode is set to 1 before
        // the company window, and a value still at 1 after it returns is taken as the choice to
        // end.
        if (masterCache().compInfo.initFlg == 0) {
            globals().compInitMode = 1;
            runModal(QStringLiteral("F31_CompMst"), this);
            if (globals().compInitMode == 1) {
                // The user chose to end rather than register the own company.
                m_exiting = true;
                endProgram();
                return false;
            }
        }

        const QDate today = Services::clock().now().date();
        DBOpen(this);
        // The wait cursor covers only the count query. The catch also calls restoreCursor, so a
        // failing query does not leave it showing.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const int schedules = MenuCounts::scheduleCount(globals().loginChagCD, today);
        restoreCursor();
        lbl_infomation->setText(MenuCounts::scheduleText(schedules));
        lbl_infomation->show();
        step = 6;

        lbl_ren_cnt->clear();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        DBOpen(this);
        const int notices = MenuCounts::noticeCount(globals().loginChagCD, today);
        restoreCursor();
        lbl_ren_cnt->setText(MenuCounts::noticeText(notices));
    } catch (...) {
        restoreCursor();
        Services::messages().critical(this,
            QStringLiteral("F02_MainMenu(Form_Load) ErrNo:") + QString::number(step),
            standardErrorText(describeException(std::current_exception())));
    }
    return true;
}

void F02_MainMenu::openWindow(const QString &name)
{
    // Shown by the opener (modeless, deletes itself on close); an error there ends in its box.
    QWidget *w = WindowService::instance().open(name).window;
    // When the opener returns no window, the menu stays visible and nothing is connected.
    if (!w)
        return;
    // Because the opened window deletes itself on close, its destruction is the signal that brings
    // the menu back.
    connect(w, &QObject::destroyed, this, &F02_MainMenu::childGone);
    hide();
}

void F02_MainMenu::childGone()
{
    // While the program is ending, windows destroyed during shutdown must not show the menu again.
    if (m_exiting)
        return;
    show();
    raise();
    activateWindow();
}

void F02_MainMenu::exitQuestion()
{
    // Prevents a second question once the answer to end has been given.
    if (m_exiting)
        return;
    // A No answer returns with m_exiting unchanged, and the menu stays open.
    if (!Services::messages().askYesNo(
            this, globals().appTitle, globals().appTitle + QStringLiteral("を終了しますか？")))
        return;
    m_exiting = true;
    endProgram();
}

void F02_MainMenu::closeEvent(QCloseEvent *event)
{
    // Only the exit question ends the program; the menu itself is never unloaded.
    event->ignore();
    // The close event is ignored before the question is asked, so a No leaves the window as it
    // was, and a Yes ends the program through endProgram.
    exitQuestion();
}

bool F02_MainMenu::eventFilter(QObject *watched, QEvent *event)
{
    auto *l = qobject_cast<QLabel *>(watched);
    // Only labels are handled here; every other watched object goes straight to the base filter.
    if (!l)
        return QWidget::eventFilter(watched, event);
    // indexOf returns -1 for a label that is not a banner, such as Image2.
    const int banner = int(m_banners.indexOf(l));
    if (banner >= 0 && event->type() == QEvent::MouseButtonPress) {
        l->setFrameShape(QFrame::Box); // a single border while the button is held
        // The press is consumed, so only the frame changes until the release.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (banner >= 0) {
            l->setFrameShape(QFrame::NoFrame);
            // Letting go elsewhere opens nothing.
            if (isPictureClick(l, event))
                openWebPage(homePageUrl() + QStringLiteral("banner%1/").arg(banner + 1), this);
            return true;
        }
        // The title has no pressed look; only its release is handled.
        if (l == Image2) {
            if (isPictureClick(Image2, event))
                openWebPage(homePageUrl(), this);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Esc works as the window's cancel button.
void F02_MainMenu::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Esc asks the question; Esc with a modifier goes to the base handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        exitQuestion();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tolva::shell
