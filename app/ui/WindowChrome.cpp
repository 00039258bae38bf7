/*
 * Dresses a plain widget as a business window. The constructor sets the window's caption, fixed
 * size, font and background. It then places a white top strip with the title label and close
 * button, a title band with the heading and help button, and, when the layout asks, a status bar
 * along the bottom, all by fixed geometry rather than a layout manager. The object is parented to
 * the window and keeps its own copy of the layout for the help button and contentBottom(). Its
 * event filter turns a left click on the title label into opening the help base address.
 */
#include "ui/WindowChrome.h"

#include "common/AppGlobals.h"
#include "common/WebLinks.h"
#include "common/WindowCaption.h"
#include "ui/Look.h"
#include "ui/ShellRoutines.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>

namespace tolva {

// Parenting to the window ties this object's life to it, which the help button's lambda relies on
// when it captures this.
WindowChrome::WindowChrome(QWidget *window, const ChromeLayout &layout)
    : QObject(window), m_window(window), m_layout(layout)
{
    window->setWindowTitle(windowCaption(layout.screenName));
    window->setFixedSize(layout.width, layout.height);
    window->setFont(uiFont(9));
    setBackground(window, vbColor(layout.background));

    auto *top = new QWidget(window);
    top->setObjectName(QStringLiteral("Pict_TOP"));
    // The title band starts at 44, one pixel above this strip's 45-pixel bottom, so the band
    // covers the strip's last row.
    top->setGeometry(0, 0, layout.width, kTopHeight);
    setBackground(top, Qt::white);
    Image1 = new QLabel(globals().appTitle, top);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(10, 3, 320, kTopHeight - 6);
    Image1->setFont(uiFont(14, true));
    setTextColor(Image1, vbColor(0x5A3A10));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    Cmd_Close = new QPushButton(QStringLiteral("閉じる"), top);
    Cmd_Close->setObjectName(QStringLiteral("Cmd_Close"));
    Cmd_Close->setGeometry(layout.width - 96, 4, 86, kTopHeight - 8);
    Cmd_Close->setToolTip(layout.closeTip);
    // Kept out of the automatic default role, so Enter in a dialog does not fall to this button.
    Cmd_Close->setAutoDefault(false);
    connect(Cmd_Close, &QPushButton::clicked, window, &QWidget::close);

    Picture1 = new QWidget(window);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(0, kTitleTop, layout.width, kTitleHeight);
    setBackground(Picture1, vbColor(0x004000));
    lbl_Title = new QLabel(layout.title, Picture1);
    lbl_Title->setObjectName(QStringLiteral("lbl_Title"));
    lbl_Title->setGeometry(8, 0, layout.width - 100, kTitleHeight);
    lbl_Title->setFont(uiFont(11, true));
    setTextColor(lbl_Title, Qt::white);
    Cmd_HELP = new QPushButton(QStringLiteral("ヘルプ"), Picture1);
    Cmd_HELP->setObjectName(QStringLiteral("Cmd_HELP"));
    Cmd_HELP->setGeometry(layout.width - 82, 0, 81, kTitleHeight);
    Cmd_HELP->setFont(uiFont(9));
    Cmd_HELP->setAutoDefault(false);
    setTextColor(Cmd_HELP, Qt::black);
    connect(Cmd_HELP, &QPushButton::clicked, window,
        [this] { OpenWebPage(helpBaseUrl() + m_layout.helpPage, m_window); });

    if (layout.statusBar) {
        StatusBar1 = new QStatusBar(window);
        StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
        StatusBar1->setSizeGripEnabled(false);
        // The screen name keeps clear of the window's right edge, as beside a size grip.
        StatusBar1->setContentsMargins(0, 0, 6, 0);
        StatusBar1->addWidget(new QLabel(versionText(), StatusBar1), 1);
        StatusBar1->addWidget(new QLabel(layout.screenName, StatusBar1), 0);
        StatusBar1->setGeometry(0, layout.height - kStatusHeight, layout.width, kStatusHeight);
    }
}

int WindowChrome::contentBottom() const
{
    // E.g. a height of 480 with a status bar gives 459, the status bar's top; without one it gives
    // 480.
    return m_layout.statusBar ? m_layout.height - kStatusHeight : m_layout.height;
}

bool WindowChrome::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Opens only when the release lands inside the label, so pressing and dragging off
        // cancels; returning false lets the label still see the event.
        if (mouse->button() == Qt::LeftButton && Image1->rect().contains(mouse->position().toPoint()))
            OpenWebPage(helpBaseUrl(), m_window);
        return false;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tolva
