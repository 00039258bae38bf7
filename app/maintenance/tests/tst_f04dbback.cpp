#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/Database.h"
#include "maintenance/F04_DBBack.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/LockWaitFeedback.h"

#include <QLabel>
#include <QPushButton>

using namespace tolva;

namespace {
QStringList backups(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Presses 中止 of the wait window as soon as it shows; remembers its text.
class AbortOnShow : public QObject
{
public:
    AbortOnShow() { qApp->installEventFilter(this); }
    ~AbortOnShow() override { qApp->removeEventFilter(this); }
    QString windowText;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("LockWaitWindow")) {
            if (auto *label = o->findChild<QLabel *>(QStringLiteral("lbl_Wait")))
                windowText = label->text();
            if (auto *b = o->findChild<QPushButton *>(QStringLiteral("cmd_Abort")))
                b->click();
        }
        return false;
    }
};
} // namespace

class TestF04DBBack : public QObject
{
    Q_OBJECT

private slots:
    // The copy waits for another PC's lock: the window is painted with the wait cursor
    // showing before the wait, and the cursor goes with it.
    void waitForAnotherPcShows()
    {
        test::FixtureDb fx;
        test::ScopedServices s;
        QTemporaryDir out;
        F04_DBBack w;
        w.setLockWaitMs(200);
        w.show();
        s.files.answers << out.path();
        w.findChild<QPushButton *>("Cmd_DBLook")->click();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        test::PaintLog log(&w);
        test::OtherPc other(fx.path());
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        s.messages.answers << QMessageBox::Yes;
        w.findChild<QPushButton *>("Cmd_DBBack")->click();
        other.exec(QStringLiteral("COMMIT"));
        QCOMPARE(s.messages.last().title, QStringLiteral("バックアップ実行エラー"));
        QVERIFY(log.paintedWaiting());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A wait that shows its window: 中止 ends the backup without a box, the time-out with the
    // backup's own refusal; neither leaves a file, and the window stays for a retry.
    void waitForAnotherPcEnds_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("中止") << true;
        QTest::newRow("time-out") << false;
    }
    void waitForAnotherPcEnds()
    {
        QFETCH(bool, abort);
        test::FixtureDb fx;
        test::ScopedServices s;
        QTemporaryDir out;
        F04_DBBack w;
        w.setLockWaitMs(abort ? 30000 : 300);
        setLockWaitWindowDelayMs(abort ? 0 : 60000);
        w.show();
        s.files.answers << out.path();
        w.findChild<QPushButton *>("Cmd_DBLook")->click();
        test::OtherPc other(fx.path());
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(other.exec(QStringLiteral("UPDATE M_Comp SET CompName = CompName")));
        s.messages.answers << QMessageBox::Yes;
        AbortOnShow user;
        w.findChild<QPushButton *>("Cmd_DBBack")->click();
        QVERIFY(other.exec(QStringLiteral("COMMIT")));
        setLockWaitWindowDelayMs(2000);
        QCOMPARE(user.windowText, abort ? lockWaitWindowText() : QString());
        QCOMPARE(s.messages.shown.size(), abort ? 1 : 2);
        if (!abort)
            QCOMPARE(s.messages.last().title, QStringLiteral("バックアップ実行エラー"));
        QVERIFY(backups(out.path()).isEmpty());
        QVERIFY(w.isVisible());
        QVERIFY(w.findChild<QPushButton *>("Cmd_DBBack")->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    void init() { AppSettings::remove(QStringLiteral("SETUP"), QStringLiteral("DBBKPATH")); }

    void backupAndChooser()
    {
        test::FixtureDb fx;
        test::ScopedServices s;
        s.clock.current = QDateTime(QDate(2024, 1, 5), QTime(14, 30, 12));
        QTemporaryDir out;
        F04_DBBack w;
        w.show();
        auto *start = w.findChild<QPushButton *>("Cmd_DBBack");
        auto *path = w.findChild<QLabel *>("lbl_DBPath");
        QVERIFY(!start->isEnabled());

        // Nothing preselected before the first backup.
        s.files.answers << out.path();
        w.findChild<QPushButton *>("Cmd_DBLook")->click();
        QCOMPARE(s.files.dirs.last(), QString());
        QCOMPARE(path->text(), out.path());
        QVERIFY(start->isEnabled());

        s.messages.answers << QMessageBox::Yes << QMessageBox::Ok << QMessageBox::Yes << QMessageBox::Ok;
        start->click();
        start->click(); // same second: replaces the first copy
        QCOMPARE(backups(out.path()), QStringList {QStringLiteral("CORA-CustData.mdb.20240105143012.BK")});
        QCOMPARE(s.messages.last().title, QStringLiteral("バックアップ処理終了"));
        QVERIFY(db().isOpen());
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("DBBKPATH")), out.path());

        // The next chooser opens on the stored folder; cancelling keeps the label.
        s.files.answers << QString();
        w.findChild<QPushButton *>("Cmd_DBLook")->click();
        QCOMPARE(s.files.dirs.last(), out.path());
        QVERIFY(!start->isEnabled());
        QCOMPARE(path->text(), out.path());
    }

    void refusals()
    {
        test::FixtureDb fx;
        test::ScopedServices s;
        QTemporaryDir out;
        F04_DBBack w;
        w.show();
        auto *start = w.findChild<QPushButton *>("Cmd_DBBack");
        const auto choose = [&](const QString &folder) {
            s.files.answers << folder;
            w.findChild<QPushButton *>("Cmd_DBLook")->click();
        };

        // No at the confirmation.
        choose(out.path());
        s.messages.answers << QMessageBox::No;
        start->click();
        QCOMPARE(s.messages.last().title, QStringLiteral("バックアップ処理実行確認"));
        QVERIFY(backups(out.path()).isEmpty());

        // A destination that is gone.
        choose(out.path() + QStringLiteral("/gone"));
        s.messages.clear();
        start->click();
        QCOMPARE(s.messages.last().title, QStringLiteral("フォルダー参照エラー"));

        // A folder that refuses even root: the permission box, the setting unchanged.
        choose(QStringLiteral("/sys/kernel"));
        s.messages.clear();
        s.messages.answers << QMessageBox::Yes;
        start->click();
        QCOMPARE(s.messages.last().title, QStringLiteral("バックアップ実行エラー"));
        QCOMPARE(s.messages.last().text,
            QStringLiteral("バックアップを実行できません。\n他の端末で使用していないかご確認してください。"
                           "また、バックアップ先が書き込み可能かご確認ください。"));
        QVERIFY(!AppSettings::contains(QStringLiteral("SETUP"), QStringLiteral("DBBKPATH")));
        QVERIFY(!db().isOpen());

        // The source gone: its own warning first, then the source box.
        choose(out.path());
        const QString real = globals().dbPath;
        globals().dbPath = out.path() + QStringLiteral("/none.mdb");
        s.messages.clear();
        start->click();
        QCOMPARE(s.messages.last().title, QStringLiteral("コピー元のデータベース確認エラー"));
        QVERIFY(backups(out.path()).isEmpty());
        globals().dbPath = real;

        // Closing the window opens the connection again.
        w.close();
        QVERIFY(db().isOpen());
        QVERIFY(db().select(BoundSql(QStringLiteral("SELECT 1"))).count() == 1);
    }
};

TOLVA_TEST_MAIN(TestF04DBBack)
#include "tst_f04dbback.moc"
