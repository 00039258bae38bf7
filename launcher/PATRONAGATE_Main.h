#pragma once
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tolva::launcher {

// The launcher's window: a thin face over the update check (UpdateCheck) and the start of the
// main program (MainProgramStart).
class PATRONAGATE_Main : public QWidget
{
    Q_OBJECT
public:
    explicit PATRONAGATE_Main(QWidget *parent = nullptr);

    // The start sequence once this launcher is the only one: shows the window, makes sure the
    // data folder exists and runs the update check; then the start button waits.
    void load();
    bool ended() const { return m_ended; }

    // Ends the program; by default it leaves every event loop at once, also the wait of a
    // running request.
    std::function<void()> endApplication;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startMainProgram();
    void end();

    QWidget *Pict_TOP;
    QPushButton *Cmd_Close;
    QLabel *Image1;
    QLabel *ImgRobo;
    QLabel *lbl_info;
    QPushButton *cmd_OK;
    QWidget *Picture1;
    QLabel *lbl_os;
    QCheckBox *Chk1;
    bool m_ended = false;
};

} // namespace tolva::launcher
