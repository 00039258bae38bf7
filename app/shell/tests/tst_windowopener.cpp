#include "common/AppGlobals.h"
#include "common/WindowOpener.h"
#include "shell/WindowService.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/ErrorBox.h"
#include "ui/WindowRegistry.h"

#include <QDialog>
#include <QTimer>

using namespace tolva;

// A window opened the way a business library opens one, through WindowOpener: the hand-over
// values reach globals() before the window exists and the modal result carries custUpdFlg back.
class TestWindowOpener : public QObject
{
    Q_OBJECT

private slots:
    void modalWindowReceivesTheRequestAndReturnsTheFlag()
    {
        shell::installWindowService();
        globals().custUpdFlg = 0;
        long seenCustNo = -1;
        int seenKind = -1;
        // A dialog of the test's own, registered under a name no program window uses.
        WindowRegistry::add(QStringLiteral("T01_Probe"), [&](QWidget *parent) {
            seenCustNo = globals().selCustNo;
            seenKind = globals().rirekiKind;
            auto *d = new QDialog(parent);
            d->setObjectName(QStringLiteral("T01_Probe"));
            QTimer::singleShot(0, d, [d] {
                globals().custUpdFlg = 1;
                d->reject();
            });
            return d;
        });
        const WindowResult r = WindowOpener::instance().open(
            QStringLiteral("T01_Probe"), {.modal = true, .selCustNo = 42, .rirekiKind = 2});
        QVERIFY(r.opened);
        QCOMPARE(seenCustNo, 42L);
        QCOMPARE(seenKind, 2);
        QCOMPARE(r.dialogResult, int(QDialog::Rejected));
        QCOMPARE(r.custUpdFlg, 1);
    }

    void unknownNameGivesTheErrorBox_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("byRunModal");
        QTest::newRow("modeless") << false << false;
        QTest::newRow("modal") << true << false;
        QTest::newRow("runModal") << true << true;
    }

    // No window is registered under the name: a slip in the code, reported in the standard
    // error box of the name's load, and nothing opens.
    void unknownNameGivesTheErrorBox()
    {
        QFETCH(bool, modal);
        QFETCH(bool, byRunModal);
        shell::installWindowService();
        test::ScopedServices services;
        QWidget parent;
        const QString name = QStringLiteral("F99_Nothing");
        QString title = QStringLiteral("F99_Nothing(Form_Load)");
        if (byRunModal) {
            // Called from a handler, whose guard shows the box under its own title.
            int result = -1;
            QVERIFY(!guarded(&parent, QStringLiteral("F02_MainMenu"), QStringLiteral("Form_Load"),
                [&] { result = shell::runModal(name, &parent); }));
            QCOMPARE(result, -1);
            title = QStringLiteral("F02_MainMenu(Form_Load)");
        } else {
            const WindowResult r = WindowOpener::instance().open(name, {.modal = modal, .parent = &parent});
            QVERIFY(!r.opened);
            QVERIFY(!r.window);
        }
        QCOMPARE(services.messages.shown.size(), 1);
        QCOMPARE(services.messages.last().icon, QMessageBox::Critical);
        QCOMPARE(services.messages.last().title, title);
        QVERIFY(services.messages.last().text.contains(name));
        QVERIFY(parent.findChildren<QWidget *>().isEmpty());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(w == &parent, qPrintable(w->objectName()));
    }
};

TOLVA_TEST_MAIN(TestWindowOpener)
#include "tst_windowopener.moc"
