#pragma once
// A window service for the shell tests: records what the menus open and whether the main
// menu was visible at that moment, answers modal windows at once, and records the end of
// the program instead of ending the test process. The generic window helpers (topLevel,
// closeTopLevelWindows, RecordingOpener) are in testsupport/WindowHelpers.h.
#include "common/AppGlobals.h"
#include "shell/WindowService.h"
#include "testsupport/WindowHelpers.h"
#include "ui/Services.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QTimer>
#include <functional>

namespace tolva::test {

// Stands in for the own-company master: as soon as it is shown it registers the company when
// the test lets it, else leaves; leaving the first registration asks, as the real window does,
// whether to end the program.
class CompanyStandIn : public QDialog
{
public:
    CompanyStandIn(QWidget *parent, bool registers) : QDialog(parent)
    {
        setObjectName(QStringLiteral("F31_CompMst"));
        QTimer::singleShot(0, this, [this, registers] {
            if (registers && globals().compInitMode == 1) {
                globals().compInitMode = 0;
                accept();
            } else {
                reject();
            }
        });
    }

    void reject() override
    {
        if (globals().compInitMode == 1
            && !Services::messages().askYesNo(this, globals().appTitle,
                QStringLiteral("自社・自店舗情報が登録されていません。\r\n終了してもよろしいですか？"),
                QMessageBox::Yes))
            return;
        QDialog::reject();
    }
};

class TestWindows : public shell::WindowService
{
public:
    TestWindows()
    {
        shell::WindowService::set(this);
        standIns.insert(QStringLiteral("F31_CompMst"),
            [this](QWidget *parent) { return new CompanyStandIn(parent, registerCompany); });
        // Modal windows of the shell's own paths, accepted at once.
        for (const char *name :
            {"F91_Login_Info", "FS01_DBVIEWID", "F04_DBBack", "F33_GyoMST", "F32_ZIPMST", "F52_Import"})
            standIns.insert(QString::fromLatin1(name), [name](QWidget *parent) {
                auto *d = new QDialog(parent);
                d->setObjectName(QString::fromLatin1(name));
                QTimer::singleShot(0, d, &QDialog::accept);
                return d;
            });
    }
    ~TestWindows() override { shell::WindowService::set(nullptr); }

    QStringList created;
    QList<bool> menuVisible; // main menu visible when each window was made
    QList<int> quits;
    bool registerCompany = true; // the first registration succeeds
    std::function<QWidget *(const QString &, QWidget *)> make; // overrides everything below
    // The test's own windows by name; any other name is the program's registered window.
    QHash<QString, std::function<QWidget *(QWidget *)>> standIns;

    QWidget *create(const QString &name, QWidget *parent) override
    {
        created << name;
        QWidget *menu = topLevel(QStringLiteral("F02_MainMenu"));
        menuVisible << (menu && menu->isVisible());
        if (make)
            return make(name, parent);
        if (const auto it = standIns.constFind(name); it != standIns.constEnd())
            return (*it)(parent);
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
