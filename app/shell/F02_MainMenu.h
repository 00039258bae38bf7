#pragma once
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace tolva::shell {

// The main menu: shared records, first registration of the own company, today's counts, and
// the buttons to the business windows. It hides while a window it opened is open and comes
// back when that window is gone; closing it, after the question, ends the program.
class F02_MainMenu : public QWidget
{
    Q_OBJECT
public:
    explicit F02_MainMenu(QWidget *parent = nullptr);

    // Form_Load. False when the program ends in the first registration (the menu is not shown).
    bool load();

    static constexpr int kHeight = 6480; // twips, banner row visible

    // Opens a business window modeless and hides the menu.
    void openWindow(const QString &name);
    void exitQuestion();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void showNow();
    void childGone();
    QPushButton *menuButton(
        const char *name, const QString &caption, const QString &tip, QRect geometry, const QString &window);

    QLabel *Image2 = nullptr;
    QLabel *lbl_Title2 = nullptr;
    QLabel *Lbl_ChagName = nullptr;
    QPushButton *Cmd_Close = nullptr;
    QLabel *Lbl_Title = nullptr;
    QLabel *lbl_Now = nullptr;
    QLabel *lbl_infomation = nullptr;
    QLabel *lbl_ren_cnt = nullptr;
    QList<QLabel *> m_banners;
    QTimer *Timer1 = nullptr;
    bool m_exiting = false;
};

} // namespace tolva::shell
