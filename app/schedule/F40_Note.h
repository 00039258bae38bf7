/*
 * Declares the notice-board window: its constructor builds the list, detail labels and buttons
 * held below, and the public methods load the list, show a row, step the selection and handle add
 * and delete.
 */
#pragma once
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace tolva {

class WindowChrome;

// The notice board: the notices the logged-in staff member may see, with the shown one's detail.
class F40_Note : public QWidget
{
    Q_OBJECT
public:
    explicit F40_Note(QWidget *parent = nullptr);

    // Clears and refills the list, then shows the first row's detail.
    void ListViewLoad();
    void Lsv_NoteList_ItemClick();
    void cmd_memo_add_Click();
    void cmd_memo_Del_Click();
    // Moves the current row by step, ignoring moves past either end.
    void moveSelection(int step);

private:
    void ALL_init();

    WindowChrome *m_chrome = nullptr;
    QLabel *lbl_MailCnt = nullptr;
    QTreeWidget *Lsv_NoteList = nullptr;
    QLineEdit *Txt_Title = nullptr;
    QLabel *Lbl_Post = nullptr;
    QLabel *Lbl_Type = nullptr;
    QPlainTextEdit *Txt_Memo = nullptr;
    QLabel *lbl_OpenDate = nullptr;
    QLabel *lbl_MemoChag = nullptr;
    QLabel *lbl_MemoDate = nullptr;
    QPushButton *cmd_memo_add = nullptr;
    QPushButton *cmd_memo_Del = nullptr;
};

} // namespace tolva
