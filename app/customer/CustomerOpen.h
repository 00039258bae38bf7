#pragma once
#include <QString>

class QWidget;

// The opening calls of the customer window, one per role.
namespace tolva::customer {

// The modal one-customer window (search workbench, duplicate list): globals().selCustNo,
// custSubWinFlg 1 and custUpdFlg 0 are set first; returns custUpdFlg after it closed (1 when
// the customer or one of its memos was saved there, or the customer deleted).
int openOneCustomer(long custNo, QWidget *parent);
// Pop-up roles of the incoming-call window: modeless, a new window each time, living on
// after the pop-up. "show" loads the customer; "new" starts adding with the caller's number.
QWidget *openPopupShow(long custNo);
QWidget *openPopupNew(const QString &number);

} // namespace tolva::customer
