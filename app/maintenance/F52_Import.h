#pragma once
#include "maintenance/ImportChecks.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace tolva {

class ImportPreviewModel;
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
    void setInfo(const QString &text, bool blue);

    WindowChrome *m_chrome = nullptr;
    QLabel *Lbl_Path = nullptr;
    QPushButton *cmd_view = nullptr;
    QLabel *lbl_info3 = nullptr;
    QLabel *lbl_SrCnt = nullptr;
    QTreeView *Lsv_SRList = nullptr;
    ImportPreviewModel *m_preview = nullptr; // the rows as read and checked; sorting reorders them
    QProgressBar *PB1 = nullptr;
    QLineEdit *txt_importl_info = nullptr;
    QPushButton *Cmd_ADD = nullptr;
    QString m_fileName;
    bool m_reading = false; // a file is being read: the window paints but does not close
    bool m_committing = false; // the rows go in: the window paints; a close waits for the end
    bool m_closeAsked = false;
};

} // namespace tolva
