/*
 * Returns true only when the lock reports another holder, after an unparented warning box;
 * otherwise false at once.
 */
#include "ui/PrevInstance.h"

#include "ui/Services.h"

namespace tolva {

bool checkPrevInstance(InstanceLock &lock, const QString &title)
{
    if (!lock.heldElsewhere())
        return false;
    Services::messages().show(nullptr, QMessageBox::Warning, title,
        QStringLiteral("このアプリケーションはすでに開かれています。"), QMessageBox::Ok, QMessageBox::Ok);
    return true;
}

} // namespace tolva
