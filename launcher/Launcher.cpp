#include "launcher/Launcher.h"

#include "common/InstanceLock.h"
#include "launcher/PATRONAGATE_Main.h"
#include "launcher/UpdateCheck.h"
#include "ui/ButtonEnter.h"
#include "ui/JapaneseLocale.h"
#include "ui/Look.h"
#include "ui/PrevInstance.h"

#include <QApplication>
#include <QTimer>

namespace tolva::launcher {

int runLauncher()
{
    // Japanese like the main program, whatever the session's language.
    installJapaneseLocale();
    installLook();
    installButtonEnter();
    InstanceLock lock(InstanceLock::defaultPath(QStringLiteral("PATRONAGATE")));
    if (checkPrevInstance(lock, QString::fromUtf8(kAppTitle)))
        return 0;
    PATRONAGATE_Main window;
    // The start sequence runs inside the event loop, so ending the launcher during a request
    // leaves the request's wait and this loop alike.
    QTimer::singleShot(0, &window, [&window] { window.load(); });
    return QApplication::exec();
}

} // namespace tolva::launcher
