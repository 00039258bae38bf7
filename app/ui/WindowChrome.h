#pragma once
#include <QObject>
#include <QString>

class QLabel;
class QPushButton;
class QStatusBar;
class QWidget;

// The frame most business windows share: a white top strip with the logo picture `Image1`
// (opens the help base address) and `Cmd_Close`, a dark green title bar `Picture1` with
// `lbl_Title` and `Cmd_HELP` (opens the help base address + the window's help page), and the
// status bar `StatusBar1` with the version and the screen name. The window lays out its own
// controls between contentTop() and contentBottom().
namespace tolva {

struct ChromeLayout
{
    QString screenName = {}; // caption "-screenName-" and status panel 2
    QString title = {}; // text of the title bar
    QString helpPage = {}; // appended to the help base address, e.g. "help/sm.html"
    QString closeTip = {}; // tooltip of Cmd_Close
    int width = 640; // inner size in pixels
    int height = 480;
    quint32 background = 0xE4DCCB; // VB colour of the window
    bool statusBar = true;
};

class WindowChrome : public QObject
{
    Q_OBJECT
public:
    // Sets the window's caption, fixed size, font and background and builds the frame on it.
    WindowChrome(QWidget *window, const ChromeLayout &layout);

    QLabel *Image1 = nullptr;
    QPushButton *Cmd_Close = nullptr;
    QWidget *Picture1 = nullptr;
    QLabel *lbl_Title = nullptr;
    QPushButton *Cmd_HELP = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    int contentTop() const { return kTitleTop + kTitleHeight; }
    int contentBottom() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The bands as the window layouts draw them (675, 660 + 315 and 315 twips), so the
    // content keeps the layouts' positions and ends above the status bar.
    static constexpr int kTopHeight = 45;
    static constexpr int kTitleTop = 44;
    static constexpr int kTitleHeight = 21;
    static constexpr int kStatusHeight = 21;
    QWidget *m_window;
    ChromeLayout m_layout;
};

} // namespace tolva
