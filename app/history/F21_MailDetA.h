#pragma once
#include <QDialog>
#include <QStringList>

namespace tolva::history {

// Detail pop-up of the selected run: filled from the run list row's values (no query), one
// panel per mode (0 mail, 1 DM, 2 FAX).
class F21_MailDetA : public QDialog
{
    Q_OBJECT
public:
    F21_MailDetA(int mode, const QStringList &row, QWidget *parent = nullptr);
};

} // namespace tolva::history
