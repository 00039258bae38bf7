#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace tolva {

class WindowChrome;

// Database backup: copies the database file into a chosen folder under a dated name.
class F04_DBBack : public QDialog
{
    Q_OBJECT
public:
    explicit F04_DBBack(QWidget *parent = nullptr);

    // How long a copy waits for another PC's write lock; tests shorten it.
    void setLockWaitMs(int ms) { m_waitMs = ms; }

    void Cmd_DBLook_Click();
    void Cmd_DBBack_Click();

protected:
    void done(int result) override;

private:
    WindowChrome *m_chrome = nullptr;
    QLabel *lbl_DBPath = nullptr;
    QPushButton *Cmd_DBLook = nullptr;
    QPushButton *Cmd_DBBack = nullptr;
    int m_waitMs = 30000;
};

} // namespace tolva
