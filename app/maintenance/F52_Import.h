#pragma once
#include "maintenance/ImportChecks.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tolva {

class WindowChrome;

// Customer CSV import: reads a file of either layout into a checked preview and commits it.
class F52_Import : public QDialog
{
    Q_OBJECT
public:
    explicit F52_Import(QWidget *parent = nullptr);

    void cmd_view_Click();
    void Cmd_ADD_Click();
    // Rebuilds the 26 preview columns for the new (1) or old (0) layout.
    void SetImportHeader(int newLayout);

    QString importFileName() const { return m_fileName; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void readFile(const QString &path);
    QTreeWidgetItem *makeItem(const ImportRow &row, int index);
    QList<ImportRow> rowsInListOrder() const;
    void setInfo(const QString &text, bool blue);

    WindowChrome *m_chrome = nullptr;
    QLabel *Lbl_Path = nullptr;
    QPushButton *cmd_view = nullptr;
    QLabel *lbl_info3 = nullptr;
    QLabel *lbl_SrCnt = nullptr;
    QTreeWidget *Lsv_SRList = nullptr;
    QProgressBar *PB1 = nullptr;
    QLineEdit *txt_importl_info = nullptr;
    QPushButton *Cmd_ADD = nullptr;
    QString m_fileName;
    QList<ImportRow> m_rows; // as read; a list item keeps its index (the list may be sorted)
    bool m_reading = false; // a file is being read: the window paints but does not close
};

} // namespace tolva
