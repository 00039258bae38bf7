#include "customer/CustomerOpen.h"

#include "common/AppGlobals.h"
#include "common/WindowOpener.h"
#include "customer/F01_CUST_MAIN.h"
#include "ui/ScreenRoutines.h"

#include <QLineEdit>

namespace tolva::customer {

int openOneCustomer(long custNo, QWidget *parent)
{
    globals().custUpdFlg = 0;
    WindowRequest request;
    request.modal = true;
    request.parent = parent;
    request.selCustNo = custNo;
    request.custSubWinFlg = 1;
    return WindowOpener::instance().open(QStringLiteral("F01_CUST_MAIN"), request).custUpdFlg;
}

namespace {
QWidget *popup(int flag, std::optional<long> custNo, const QString &number)
{
    WindowRequest request;
    request.selCustNo = custNo;
    F01_CUST_MAIN::setNextPopupRole(flag, number);
    QWidget *w = WindowOpener::instance().open(QStringLiteral("F01_CUST_MAIN"), request).window;
    F01_CUST_MAIN::setNextPopupRole(0); // not left for another window when none was made
    return w;
}
} // namespace

QWidget *openPopupShow(long custNo)
{
    QWidget *w = popup(1, custNo, {});
    // The keyboard where the record's fields begin: Space or Enter typed on from the pop-up then
    // opens nothing (the top bar's first button would be the help page).
    if (auto *cust = qobject_cast<F01_CUST_MAIN *>(w))
        CtlSetFocus(cust->findChild<QWidget *>(QStringLiteral("txt_CompName_Kanji")));
    return w;
}

QWidget *openPopupNew(const QString &number)
{
    QWidget *w = popup(2, std::nullopt, number);
    if (auto *cust = qobject_cast<F01_CUST_MAIN *>(w))
        CtlSetFocus(cust->findChild<QWidget *>(QStringLiteral("txt_CompName_Kanji")));
    return w;
}

} // namespace tolva::customer
