#include "customer/CustomerOpen.h"

#include "customer/F01_CUST_MAIN.h"
#include "common/AppGlobals.h"

#include <QEventLoop>
#include <QPointer>

namespace tolva::customer {

int openOneCustomer(long custNo, QWidget *parent)
{
    globals().selCustNo = custNo;
    globals().custSubWinFlg = 1;
    globals().custUpdFlg = 0;
    auto *w = new F01_CUST_MAIN(parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::ApplicationModal);
    QPointer<QWidget> guard(w);
    QEventLoop loop;
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    w->show();
    if (guard)
        loop.exec();
    return globals().custUpdFlg;
}

namespace {
QWidget *popup(int flag, long custNo, const QString &number)
{
    if (flag == 1)
        globals().selCustNo = custNo;
    F01_CUST_MAIN::setNextPopupRole(flag, number);
    auto *w = new F01_CUST_MAIN(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}
} // namespace

QWidget *openPopupShow(long custNo)
{
    return popup(1, custNo, {});
}

QWidget *openPopupNew(const QString &number)
{
    return popup(2, 0, number);
}

} // namespace tolva::customer
