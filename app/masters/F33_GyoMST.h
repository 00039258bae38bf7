#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tolva {

class WindowChrome;

// Master-data download: replaces the stale distributed masters from the update server.
class F33_GyoMST : public QDialog
{
    Q_OBJECT
public:
    explicit F33_GyoMST(QWidget *parent = nullptr);

    void UpdateMasterData();
    // False when the master was not replaced (the row then shows the error state).
    bool GetMstData(int row);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void setState(int row, const QString &text);

    WindowChrome *m_chrome = nullptr;
    QList<QLabel *> lbl_date;
    QList<QLabel *> lbl_state;
    QList<QProgressBar *> PB1;
    QPushButton *Cmd_DATAGet = nullptr;
    bool m_running = false;
};

} // namespace tolva
