#include "common/AppGlobals.h"
#include "common/WindowOpener.h"
#include "shell/WindowService.h"
#include "testsupport/TestMain.h"

#include <QDialog>
#include <QTimer>

using namespace tolva;

// A window opened the way a business library opens one, through WindowOpener: the hand-over
// values reach globals() before the window exists and the modal result carries custUpdFlg back.
// F11_Cust_Check is opened by name nowhere, so the registry answers with its placeholder.
class TestWindowOpener : public QObject
{
    Q_OBJECT

private slots:
    void modalPlaceholderReceivesTheRequestAndReturnsTheFlag()
    {
        shell::installWindowService();
        globals().custUpdFlg = 0;
        long seenCustNo = -1;
        int seenKind = -1;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w);
                    d && d->objectName() == QLatin1String("F11_Cust_Check")) {
                    seenCustNo = globals().selCustNo;
                    seenKind = globals().rirekiKind;
                    globals().custUpdFlg = 1;
                    d->reject();
                }
        });
        const WindowResult r = WindowOpener::instance().open(
            QStringLiteral("F11_Cust_Check"), {.modal = true, .selCustNo = 42, .rirekiKind = 2});
        QVERIFY(r.opened);
        QCOMPARE(seenCustNo, 42L);
        QCOMPARE(seenKind, 2);
        QCOMPARE(r.custUpdFlg, 1);
    }

    void unknownNameOpensNothing()
    {
        shell::installWindowService();
        QVERIFY(!WindowOpener::instance().open(QStringLiteral("F99_Nothing")).opened);
    }
};

TOLVA_TEST_MAIN(TestWindowOpener)
#include "tst_windowopener.moc"
