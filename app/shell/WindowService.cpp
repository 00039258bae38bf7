#include "shell/WindowService.h"

#include "common/Database.h"
#include "common/F92_Net_Info.h"
#include "shell/F30_SYSTEM_MENU.h"
#include "shell/F91_Login_Info.h"
#include "shell/FS01_DBVIEWID.h"
#include "shell/PlaceholderWindow.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace tolva::shell {

namespace {
WindowService g_default;
WindowService *g_service = &g_default;
} // namespace

QWidget *WindowService::create(const QString &name, QWidget *parent)
{
    if (name == QLatin1String("F30_SYSTEM_MENU"))
        return new F30_SYSTEM_MENU();
    if (name == QLatin1String("F91_Login_Info"))
        return new F91_Login_Info(parent);
    if (name == QLatin1String("FS01_DBVIEWID"))
        return new FS01_DBVIEWID(parent);
    if (name == QLatin1String("F92_Net_Info"))
        return new F92_Net_Info(parent);
    // The business windows come with their own subsystems; until each is built, a placeholder
    // keeps its open/close contract so the menus can be used and tested.
    if (PlaceholderWindow::knows(name))
        return new PlaceholderWindow(name, parent);
    return nullptr;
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
    g_service = service ? service : &g_default;
}

int runModal(QWidget *window)
{
    if (!window)
        return 0;
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        const int result = dialog->exec();
        delete dialog;
        return result;
    }
    QPointer<QWidget> guard(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    if (guard)
        loop.exec();
    return 0;
}

int runModal(const QString &name, QWidget *parent)
{
    return runModal(WindowService::instance().create(name, parent));
}

void endProgram(int exitCode)
{
    if (db().isOpen())
        db().close();
    WindowService::instance().quit(exitCode);
}

} // namespace tolva::shell
