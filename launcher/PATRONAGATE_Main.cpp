/*
 * Builds the launcher window at fixed pixel places converted from twips and drives its start
 * sequence. load() refuses unreadable settings, slides the picture into the top band, and runs
 * UpdateCheck with status and busy callbacks. It then reveals the start button unless the check
 * ended or was cancelled. The start button hands the data folder to MainProgramStart and ends the
 * launcher whatever the result. Every way out goes through end(), which the m_ended flag makes run
 * once; load() reads that flag to notice a close during the check.
 */
#include "launcher/PATRONAGATE_Main.h"

#include "common/AppSettings.h"
#include "common/DataFolder.h"
#include "common/NetSettings.h"
#include "common/UpdateServer.h"
#include "common/VbColor.h"
#include "launcher/MainProgramStart.h"
#include "launcher/UpdateCheck.h"
#include "ui/EscapeShortcut.h"
#include "ui/Look.h"
#include "ui/Services.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tolva::launcher {

namespace {
// Places are given in twips, 15 to a pixel.
int px(int twips)
{
    // Integer division truncates: 8700 twips give 580 pixels, and 2175 give 145.
    return twips / 15;
}

// Sets the text colour, and sets and fills the background only when back is zero or more; the
// default -1 keeps the inherited background.
void setColors(QWidget *w, std::uint32_t fore, std::int64_t back = -1)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, vbColor(fore));
    if (back >= 0) {
        p.setColor(QPalette::Window, vbColor(static_cast<std::uint32_t>(back)));
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

const char kReadyText[] = "の準備が完了しました。";
} // namespace

PATRONAGATE_Main::PATRONAGATE_Main(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PATRONAGATE_Main"));
    // Default ending; it can be replaced, since end() calls whatever the member holds at that
    // moment.
    endApplication = [] { QCoreApplication::exit(0); };
    setFixedSize(px(8700), px(5820));
    setFont(uiFont(9));
    setColors(this, 0x000000, 0xC0F5F3);
    setWindowTitle(QString::fromUtf8(kAppTitle));

    Pict_TOP = new QWidget(this);
    Pict_TOP->setObjectName(QStringLiteral("Pict_TOP"));
    Pict_TOP->setGeometry(0, 0, px(8700), px(2175));
    setColors(Pict_TOP, 0xFFFFFF, 0x593B0C);

    // The product's name in the band, as the other windows carry it in their header; it stands
    // right of the place where the sliding picture comes to rest.
    Image1 = new QLabel(QString::fromUtf8(kAppTitle), Pict_TOP);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(px(2775), px(750), px(5700), px(750));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Image1->setFont(uiFont(18, true));
    setColors(Image1, 0xFFFFFF);

    ImgRobo = new QLabel(Pict_TOP);
    ImgRobo->setObjectName(QStringLiteral("ImgRobo"));
    // Starts mostly left of the band and partly below it; load() slides it into place.
    ImgRobo->setGeometry(px(-1800), px(1725), px(2400), px(2400));

    Cmd_Close = new QPushButton(QStringLiteral("閉じる"), Pict_TOP);
    Cmd_Close->setObjectName(QStringLiteral("Cmd_Close"));
    Cmd_Close->setGeometry(px(6840), px(60), px(1695), px(495));
    Cmd_Close->setFont(uiFont(11.25, true));
    Cmd_Close->setAutoDefault(true); // Enter on a focused button clicks it, as in the main program
    connect(Cmd_Close, &QPushButton::clicked, this, &QWidget::close);
    // Escape goes the same way as the close button, through closeEvent and end().
    onEscape(this, [this] { close(); });

    lbl_info = new QLabel(this);
    lbl_info->setObjectName(QStringLiteral("lbl_info"));
    lbl_info->setGeometry(px(780), px(2340), px(7095), px(255));
    lbl_info->setAlignment(Qt::AlignCenter);
    lbl_info->setFont(uiFont(11.25));
    setColors(lbl_info, 0xFF0000);

    cmd_OK = new QPushButton(QStringLiteral("システム起動"), this);
    cmd_OK->setObjectName(QStringLiteral("cmd_OK"));
    cmd_OK->setGeometry(px(3000), px(2760), px(2415), px(555));
    cmd_OK->setFont(uiFont(11.25, true));
    cmd_OK->setAutoDefault(true); // the window is no dialog: Enter would do nothing on its own
    cmd_OK->hide();
    connect(cmd_OK, &QPushButton::clicked, this, &PATRONAGATE_Main::startMainProgram);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(px(780), px(3600), px(7095), px(1545));
    setColors(Picture1, 0x404040, 0xFFFFFF);
    auto *notice = new QVBoxLayout(Picture1);
    auto *heading = new QLabel(QStringLiteral("【ご案内】"), Picture1);
    heading->setAlignment(Qt::AlignHCenter);
    heading->setFont(uiFont(11.25));
    setColors(heading, 0x0000C0);
    notice->addWidget(heading);
    for (const QString &line :
        {QStringLiteral("起動時にインターネットを経由して、\n最新のアップデートをチェッ"
                        "クしバージョンアップを行ないます。"),
            QStringLiteral("セキュリティソフト、ファイアウォールの設定などのご変更をお願いいたします。")}) {
        auto *l = new QLabel(line, Picture1);
        l->setWordWrap(true);
        setColors(l, 0x404040);
        notice->addWidget(l);
    }
    notice->addStretch();

    lbl_os = new QLabel(this);
    lbl_os->setObjectName(QStringLiteral("lbl_os"));
    lbl_os->setGeometry(px(60), px(5490), px(4095), px(195));
    lbl_os->setFont(uiFont(9.75));
    setColors(lbl_os, 0x0000FF);
    // The filter lets a double-click on this label reveal Chk1; see eventFilter.
    lbl_os->installEventFilter(this);

    Chk1 = new QCheckBox(QStringLiteral("管理者として起動する"), this);
    Chk1->setObjectName(QStringLiteral("Chk1"));
    Chk1->setGeometry(px(6180), px(5490), px(2415), px(255));
    // Hidden until revealed; startMainProgram counts its tick only while it is visible.
    Chk1->hide();

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    centreOnScreen(this);
}

bool PATRONAGATE_Main::eventFilter(QObject *watched, QEvent *event)
{
    // Only shows the box; the event is not swallowed and still reaches the label.
    if (watched == lbl_os && event->type() == QEvent::MouseButtonDblClick)
        Chk1->setVisible(true);
    return QWidget::eventFilter(watched, event);
}

void PATRONAGATE_Main::load()
{
    // As in the main program: settings not read whole are never written (the update check
    // records versions), and the main program would refuse them all the same.
    if (const QString unreadable = AppSettings::unreadableText(); !unreadable.isEmpty()) {
        Services::messages().show(this, QMessageBox::Critical, QString::fromUtf8(kAppTitle), unreadable,
            QMessageBox::Ok, QMessageBox::Ok);
        end();
        return;
    }
    // Resets the box, the label and the picture so a repeated load() starts from the constructor's
    // state.
    Chk1->setChecked(false);
    Chk1->hide();
    lbl_os->clear();
    NetSettings::load();

    ImgRobo->move(px(-1800), px(1725));
    cmd_OK->hide();
    show();
    setWindowTitle(QString::fromUtf8(kAppTitle));
    lbl_info->setText(QStringLiteral("システム起動中です。"));
    repaint();
    // The picture slides into the band.
    int left = -1800;
    // 87 steps: top runs 1725, 1705 and on down to 5 while left gains 23 each time, ending at
    // -1800 + 87 × 23 = 201 twips, which is 13 by 0 pixels.
    for (int top = 1725; top >= 0; top -= 20) {
        left += 23;
        ImgRobo->move(px(left), px(top));
        Services::clock().sleepMs(1);
    }

    ensureDataFolder(); // a folder that cannot be made shows later, as a missing program
    UpdateCheck check(updateFolder(), dataFolder());
    check.boxParent = this;
    // Repaints at once so each status shows while the check waits.
    check.onStatus = [this](const QString &text) {
        lbl_info->setText(text);
        lbl_info->repaint();
    };
    // The wait cursor is pushed on true and popped on false, so the calls must come in pairs.
    check.onBusy = [](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    const UpdateCheck::Outcome outcome = check.CheckUpdate();
    // Closing the window during the check ran end(), so the finished check must not show the start
    // button of an ended launcher.
    if (m_ended)
        return; // closed during the check
    // The check has already shown its network message; the launcher ends.
    if (outcome == UpdateCheck::Outcome::NetworkError) {
        end();
        return;
    }
    // A cancelled check leaves the window open without the start button.
    if (outcome == UpdateCheck::Outcome::Cancelled)
        return;
    lbl_os->clear();

    lbl_info->setText(QString::fromUtf8(kAppTitle) + QString::fromUtf8(kReadyText));
    lbl_info->repaint();
    cmd_OK->show();
    // Focus goes only to an enabled button, so that Enter then starts the program.
    if (cmd_OK->isEnabled())
        cmd_OK->setFocus();
}

void PATRONAGATE_Main::startMainProgram()
{
    const MainProgramStart starter(dataFolder());
    // A tick counts only while the box is visible; load() hides and unticks it.
    switch (starter.start(Chk1->isVisible() && Chk1->isChecked())) {
    case MainProgramStart::Result::Started:
        break;
    case MainProgramStart::Result::NotFound:
        Services::messages().show(this, QMessageBox::Warning, QStringLiteral("起動エラー"),
            QStringLiteral("システムの本体プログラムが見つかりません。\n"
                           "インターネットへ接続できる環境で再度実行してください。"),
            QMessageBox::Ok, QMessageBox::Ok);
        break;
    case MainProgramStart::Result::Failed:
        Services::messages().show(this, QMessageBox::Warning, QStringLiteral("メインプログラム起動エラー"),
            QStringLiteral("システムのメインプログラムが起動できませんでした。"), QMessageBox::Ok,
            QMessageBox::Ok);
        break;
    }
    // Every result, whether a started program or a warning already shown, ends the launcher.
    end();
}

void PATRONAGATE_Main::closeEvent(QCloseEvent *event)
{
    // The window always closes; end() then hides it and ends the program.
    event->accept();
    end();
}

void PATRONAGATE_Main::end()
{
    // Runs once: later calls from close, start or load do nothing.
    if (m_ended)
        return;
    m_ended = true;
    hide();
    // An empty endApplication only hides the window, and the program keeps running.
    if (endApplication)
        endApplication();
}

} // namespace tolva::launcher
