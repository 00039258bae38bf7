#pragma once
#include <QWidget>

class QLabel;
class QPushButton;
class QStatusBar;

namespace tolva::shell {

// The settings menu: the maintenance windows, modal over it, and the communication settings,
// modeless. Closing it brings the main menu back (the main menu watches it go).
class F30_SYSTEM_MENU : public QWidget
{
    Q_OBJECT
public:
    explicit F30_SYSTEM_MENU(QWidget *parent = nullptr);

    void openModal(const QString &name);
    void Cmd_Net_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *addButton(const char *name, const QString &caption, const QString &tip, QRect geometry);
    QLabel *Image1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
};

} // namespace tolva::shell
