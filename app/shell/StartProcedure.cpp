#include "shell/StartProcedure.h"

#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/InstanceLock.h"
#include "common/ProcessSettings.h"
#include "common/WindowCaption.h"
#include "namematch/KanjiTbl.h"
#include "report/ReportFonts.h"
#include "shell/CommandLine.h"
#include "shell/F00_Login.h"
#include "shell/MessageLog.h"
#include "shell/WindowService.h"
#include "ui/ButtonEnter.h"
#include "ui/ElidedCellTips.h"
#include "ui/JapaneseLocale.h"
#include "ui/LockWaitFeedback.h"
#include "ui/Look.h"
#include "ui/ModalRefusal.h"
#include "ui/OpeningFocus.h"
#include "ui/PrevInstance.h"
#include "ui/Services.h"

#include <QApplication>

namespace tolva::shell {

namespace {

void refuse(const QString &number)
{
    Services::messages().show(nullptr, QMessageBox::Warning, versionText(),
        QStringLiteral("このプログラム単体では起動できません。") + number, QMessageBox::Ok, QMessageBox::Ok);
}
} // namespace

int runMain(int argc, char **argv)
{
    // Taken before Qt removes the options it knows: every word counts, as on the launcher's side.
    const QString commandLine = commandLineText(argc, argv);
    QApplication app(argc, argv);
    applyApplicationSettings();
    // A click on a window a box blocks is refused plainly: the keys after it answer no box.
    ModalRefusal::install();
    // Windows are hidden and shown again between the menus: only an explicit end quits.
    QApplication::setQuitOnLastWindowClosed(false);
    installMessageLogFromEnvironment();
    installJapaneseLocale();
    installLook();
    ElidedCellTips::install();
    installButtonEnter();
    // Every window and dialog opens with the keyboard on a control that shows it.
    OpeningFocus::install();
    // Windows and reports name Windows fonts; map them to the installed Japanese fonts.
    report::installReportFonts();

    SetKanjiTbl();
    globals().appTitle = QStringLiteral("TOLVA 顧客管理システム");

    InstanceLock lock;
    if (checkPrevInstance(lock, globals().appTitle))
        return 0;

    QStringList cmdArgs;
    if (!getCommandArgs(commandLine, cmdArgs)) {
        refuse(QStringLiteral("(1)"));
        return 0;
    }
    if (!isStartToken(cmdArgs.first())) {
        refuse(QStringLiteral("(2)"));
        return 0;
    }

    // Settings that were not read whole would be taken for a new installation (new database
    // path, new secrets) and the next write would drop the rest: nothing is written, the
    // program ends.
    if (const QString unreadable = AppSettings::unreadableText(); !unreadable.isEmpty()) {
        Services::messages().show(
            nullptr, QMessageBox::Critical, globals().appTitle, unreadable, QMessageBox::Ok, QMessageBox::Ok);
        return 1;
    }

    installWindowService();
    installLockWaitFeedback();
    auto *login = new F00_Login();
    login->load();
    login->show();
    return app.exec();
}

} // namespace tolva::shell
