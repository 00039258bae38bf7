/*
 * Owns the program's window opening. registerAll fills WindowRegistry once. g_service points
 * either at the default service or at a replacement set through set(), which is also made the
 * WindowOpener. open writes the hand-over values to globals(), asks the virtual create for the
 * window, and then runs it modal or shows it modeless. runModal uses exec for dialogs and a local
 * event loop, ended by the window's destruction, for other widgets. endProgram closes the database
 * and then calls the virtual quit.
 */
#include "shell/WindowService.h"

#include "common/AppGlobals.h"
#include "common/Database.h"
#include "customer/CustomerWindows.h"
#include "fax/FaxWindows.h"
#include "history/HistoryWindows.h"
#include "labels/LabelWindows.h"
#include "mail/MailWindows.h"
#include "maintenance/MaintenanceWindows.h"
#include "masters/MasterWindows.h"
#include "schedule/ScheduleWindows.h"
#include "search/SearchWindows.h"
#include "shell/F30_SYSTEM_MENU.h"
#include "shell/F91_Login_Info.h"
#include "shell/FS01_DBVIEWID.h"
#include "ui/ErrorBox.h"
#include "ui/F92_Net_Info.h"
#include "ui/WindowRegistry.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <stdexcept>

namespace tolva::shell {

namespace {
WindowService g_default;
// Never null: set() maps nullptr back to g_default.
WindowService *g_service = &g_default;

void registerAll()
{
    // Both create() and installWindowService call this, and the flag keeps every name from being
    // added twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The system menu ignores the parent it is given and is always made top-level.
    WindowRegistry::add(QStringLiteral("F30_SYSTEM_MENU"), [](QWidget *) { return new F30_SYSTEM_MENU(); });
    WindowRegistry::add(QStringLiteral("F91_Login_Info"), [](QWidget *p) { return new F91_Login_Info(p); });
    WindowRegistry::add(QStringLiteral("FS01_DBVIEWID"), [](QWidget *p) { return new FS01_DBVIEWID(p); });
    WindowRegistry::add(QStringLiteral("F92_Net_Info"), [](QWidget *p) { return new F92_Net_Info(p); });
    customer::registerWindows();
    search::registerWindows();
    mail::registerWindows();
    history::registerWindows();
    labels::registerWindows();
    fax::registerWindows();
    masters::registerWindows();
    maintenance::registerWindows();
    schedule::registerWindows();
}
} // namespace

WindowResult WindowService::open(const QString &name, const WindowRequest &request)
{
    WindowResult result;
    // opened is set only after create returns a window, so anything thrown inside leaves it false.
    guarded(request.parent, name, QStringLiteral("Form_Load"), [&] {
        // Each value is written only when the request carries it; an absent value leaves the
        // global as it was.
        if (request.selCustNo)
            globals().selCustNo = *request.selCustNo;
        if (request.custSubWinFlg)
            globals().custSubWinFlg = *request.custSubWinFlg;
        if (request.rirekiKind)
            globals().rirekiKind = *request.rirekiKind;
        // create is virtual, so a service installed with set() supplies the windows here.
        QWidget *w = create(name, request.parent);
        if (!w)
            return;
        result.opened = true;
        if (request.modal) {
            result.dialogResult = runModal(w);
            // Read after the modal window has closed, so it holds whatever that window wrote.
            result.custUpdFlg = globals().custUpdFlg;
            return;
        }
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        result.window = w;
    });
    return result;
}

QWidget *WindowService::create(const QString &name, QWidget *parent)
{
    registerAll();
    if (QWidget *w = WindowRegistry::create(name, parent))
        return w;
    // Every window opened by name is registered by its library: a miss is a slip in the code.
    throw std::logic_error(QStringLiteral("登録されていない画面です: %1").arg(name).toStdString());
}

void WindowService::quit(int exitCode)
{
    QCoreApplication::exit(exitCode);
}

WindowService &WindowService::instance()
{
    return *g_service;
}

void WindowService::set(WindowService *service)
{
    // WindowOpener is updated too, so opens that come through it reach the same service.
    g_service = service ? service : &g_default;
    WindowOpener::set(g_service);
}

void installWindowService()
{
    registerAll();
    WindowOpener::set(&WindowService::instance());
}

int runModal(QWidget *window)
{
    if (!window)
        return 0;
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        const int result = dialog->exec();
        // The result is taken before the delete, because exec does not delete the dialog here.
        delete dialog;
        return result;
    }
    // If the window is already destroyed during show(), the destroyed signal has fired before the
    // loop runs; the guard keeps the code from waiting forever on a loop nothing will quit.
    QPointer<QWidget> guard(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // WA_DeleteOnClose turns closing into destruction, and destruction ends the loop.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    if (guard)
        loop.exec();
    // Windows that are not dialogs have no result, so they always give 0.
    return 0;
}

int runModal(const QString &name, QWidget *parent)
{
    // Every caller runs in a guarded handler, whose box reports an unknown name.
    return runModal(WindowService::instance().create(name, parent));
}

void endProgram(int exitCode)
{
    // The connection is closed only when it is open.
    if (db().isOpen())
        db().close();
    WindowService::instance().quit(exitCode);
}

} // namespace tolva::shell
