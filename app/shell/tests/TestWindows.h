#pragma once
// A window service for the shell tests: records what the menus open and whether the main
// menu was visible at that moment, answers modal windows at once, and records the end of
// the program instead of ending the test process. The generic window helpers (topLevel,
// closeTopLevelWindows, RecordingOpener) are in testsupport/WindowHelpers.h.
#include "common/AppGlobals.h"
#include "shell/WindowService.h"
#include "testsupport/WindowHelpers.h"
#include "ui/PlaceholderWindow.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace tolva::test {

class TestWindows : public shell::WindowService
{
public:
    TestWindows() { shell::WindowService::set(this); }
    ~TestWindows() override { shell::WindowService::set(nullptr); }

    QStringList created;
    QList<bool> menuVisible; // main menu visible when each window was made
    QList<int> quits;
    bool registerCompany = true; // the first registration succeeds
    std::function<QWidget *(const QString &, QWidget *)> make; // overrides the defaults

    QWidget *create(const QString &name, QWidget *parent) override
    {
        created << name;
        QWidget *menu = topLevel(QStringLiteral("F02_MainMenu"));
        menuVisible << (menu && menu->isVisible());
        if (make)
            return make(name, parent);
        if (name == QLatin1String("F31_CompMst")) {
            // The placeholder itself, driven as a user would: register, or leave and confirm.
            auto *w = new PlaceholderWindow(name, parent);
            QTimer::singleShot(0, w, [w, this] {
                if (auto *up = w->findChild<QPushButton *>(QStringLiteral("cmd_up")); up && registerCompany)
                    up->click();
                else
                    w->reject();
            });
            return w;
        }
        if (name == QLatin1String("F91_Login_Info") || name == QLatin1String("FS01_DBVIEWID")
            || name == QLatin1String("F04_DBBack") || name == QLatin1String("F33_GyoMST")
            || name == QLatin1String("F32_ZIPMST") || name == QLatin1String("F52_Import")) {
            auto *d = new QDialog(parent);
            d->setObjectName(name);
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        }
        return shell::WindowService::create(name, parent);
    }

    void quit(int exitCode) override { quits << exitCode; }
};

// Deletes the shell's top-level windows left by a test.
inline void closeShellWindows()
{
    closeTopLevelWindows();
}

} // namespace tolva::test
