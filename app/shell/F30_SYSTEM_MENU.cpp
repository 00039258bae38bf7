/*
 * Builds the fixed-size settings menu entirely in its constructor: a white header with the title
 * link and close button, a green strip with help, a red notice line, a column of large buttons,
 * one per maintenance window, and a small communication-settings button below them. Each
 * maintenance button opens its window modally over this menu through openModal, while the
 * communication settings open modeless and without parent. The window's height follows the number
 * of entries, because the status bar position and the fixed size are computed from where the
 * button loop ended.
 */
#include "shell/F30_SYSTEM_MENU.h"

#include "common/AppGlobals.h"
#include "common/VbColor.h"
#include "common/WindowCaption.h"
#include "shell/ShellLinks.h"
#include "shell/WindowService.h"
#include "ui/Look.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace tolva::shell {

namespace {
constexpr int kWidth = 480; // the notice line fits on one line
// Centres the 300-pixel buttons: (480 − 300) / 2 = 90.
constexpr int kButtonX = (kWidth - 300) / 2;
} // namespace

F30_SYSTEM_MENU::F30_SYSTEM_MENU(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F30_SYSTEM_MENU"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    setFont(uiFont(9));
    setBackground(this, vbColor(0xE4DCCB));
    setWindowTitle(windowCaption(QStringLiteral("環境設定メニュー")));

    auto *top = new QWidget(this);
    top->setGeometry(0, 0, kWidth, 52);
    setBackground(top, Qt::white);
    Image1 = new QLabel(globals().appTitle, top);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(10, 6, 300, 40);
    Image1->setFont(uiFont(14, true));
    setTextColor(Image1, vbColor(0x5A3A10));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    auto *close = new QPushButton(QStringLiteral("閉じる"), top);
    close->setObjectName(QStringLiteral("Cmd_Close"));
    close->setGeometry(kWidth - 96, 8, 86, 36);
    close->setToolTip(QStringLiteral("環境設定メニューを閉じます。"));
    // Esc leads to the same close in keyPressEvent.
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *strip = new QLabel(QStringLiteral("環境設定メニュー"), this);
    strip->setObjectName(QStringLiteral("lbl_Title"));
    strip->setGeometry(0, 52, kWidth, 28);
    strip->setIndent(6);
    strip->setFont(uiFont(11, true));
    setBackground(strip, vbColor(0x336600));
    setTextColor(strip, Qt::white);
    auto *help = new QPushButton(QStringLiteral("ヘルプ"), strip);
    help->setObjectName(QStringLiteral("Cmd_HELP"));
    help->setGeometry(kWidth - 76, 2, 70, 24);
    // Dark text on the light button face: the strip's white text colour must not reach it.
    help->setFont(uiFont(9));
    setTextColor(help, Qt::black);
    connect(help, &QPushButton::clicked, this,
        [this] { openWebPage(helpBaseUrl() + QStringLiteral("help/es.html"), this); });

    auto *notice = new QLabel(
        QStringLiteral("各設定を変更される場合は、他のパソコンで使用していないかを確認してください。"), this);
    notice->setObjectName(QStringLiteral("Lbl_GyoInfo"));
    notice->setGeometry(4, 84, kWidth - 8, 38);
    notice->setAlignment(Qt::AlignCenter);
    notice->setFont(uiFont(9, true));
    setTextColor(notice, vbColor(0xC0)); // pure red stands out less than 3:1 on the window

    struct Entry
    {
        const char *name;
        QString caption;
        QString tip;
        QString window;
    };
    const Entry entries[] = {
        {"Cmd_Comp", QStringLiteral("自社・店舗情報"), QStringLiteral("自社・自店舗情報を管理します。"),
            QStringLiteral("F31_CompMst")},
        {"Cmd_Back", QStringLiteral("バックアップ"), QStringLiteral("データベースをバックアップします。"),
            QStringLiteral("F04_DBBack")},
        {"Cmd_Gyo", QStringLiteral("マスターデータ更新"), QStringLiteral("マスターデータを更新します。"),
            QStringLiteral("F33_GyoMST")},
        {"Cmd_Zip", QStringLiteral("郵便番号管理"), QStringLiteral("郵便番号を管理します。"),
            QStringLiteral("F32_ZIPMST")},
        {"Cmd_Import", QStringLiteral("顧客データインポート"),
            QStringLiteral("顧客データをインポートします。"), QStringLiteral("F52_Import")},
    };
    // The five entries start at y 128, 180, 232, 284 and 336, each 44 high with an 8-pixel gap,
    // leaving y at 388 after the loop.
    int y = 128;
    for (const Entry &e : entries) {
        QPushButton *b = addButton(e.name, e.caption, e.tip, QRect(kButtonX, y, 300, 44));
        // The window name is copied into the lambda because the entries array is local to the
        // constructor and is gone before any click.
        const QString window = e.window;
        connect(b, &QPushButton::clicked, this, [this, window] { openModal(window); });
        y += 52;
    }
    QPushButton *net
        = addButton("Cmd_Net", QStringLiteral("通信設定"), QString(), QRect(kWidth - 110, y + 2, 100, 30));
    net->setFont(uiFont(9));
    connect(net, &QPushButton::clicked, this, &F30_SYSTEM_MENU::Cmd_Net_Click);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The screen name keeps clear of the window's right edge, as beside a size grip.
    StatusBar1->setContentsMargins(0, 0, 6, 0);
    auto *panel1 = new QLabel(versionText(), StatusBar1);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panel2 = new QLabel(QStringLiteral("環境設定メニュー"), StatusBar1);
    panel2->setObjectName(QStringLiteral("Panel2"));
    StatusBar1->addWidget(panel1, 1);
    StatusBar1->addWidget(panel2, 0);
    // With y at 388, the window is 388 + 44 + 26 = 458 high, and the status bar takes its last 26
    // pixels from y 432.
    const int height = y + 44 + 26;
    StatusBar1->setGeometry(0, height - 26, kWidth, 26);
    setFixedSize(kWidth, height);
    centreOnScreen(this);
}

QPushButton *F30_SYSTEM_MENU::addButton(
    const char *name, const QString &caption, const QString &tip, QRect geometry)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setFont(uiFont(12, true));
    // An empty tip leaves no tool tip, as for 通信設定.
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

void F30_SYSTEM_MENU::openModal(const QString &name)
{
    // compInitMode is global, and the main menu sets it to 1 for its own first-registration call.
    // It is set here on each opening so that the company window opened from this menu sees 0.
    if (name == QLatin1String("F31_CompMst"))
        globals().compInitMode = 0; // opened from here it is never the first registration
    runModal(name, this);
}

void F30_SYSTEM_MENU::Cmd_Net_Click()
{
    // Modeless and without parent: it may stay open after the settings menu has closed.
    WindowService::instance().open(QStringLiteral("F92_Net_Info"));
}

bool F30_SYSTEM_MENU::eventFilter(QObject *watched, QEvent *event)
{
    // Only the release is handled. Returning true keeps the label itself from seeing it, and a
    // release away from the picture opens nothing.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        if (isPictureClick(Image1, event))
            openWebPage(homePageUrl(), this);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Esc works as the window's cancel button.
void F30_SYSTEM_MENU::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Closing this window is what lets the main menu, which watches it go, come back.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tolva::shell
