#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/Database.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/F04_DBBack.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/StrayLine.h"
#include "testsupport/TestMain.h"
#include "ui/DbBoxes.h"
#include "ui/LockWaitFeedback.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Another PC that died inside a large write: an sqlite3 process that began a transaction,
// wrote more than its cache holds (so pages went into the file and the old ones into the
// journal), and was killed. What it leaves is a hot journal beside the file.
void killWriterInsideWrite(const QString &file)
{
    const qint64 sizeBefore = QFileInfo(file).size();
    QProcess writer;
    writer.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
    QVERIFY(writer.waitForStarted());
    writer.write("PRAGMA cache_size=10;\n"
                 "BEGIN IMMEDIATE;\n"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)\n"
                 "  INSERT INTO T_CUST_MAIN (CustNo, CompName_Kanji, biko)\n"
                 "  SELECT 100000 + i, 'dead', hex(zeroblob(300)) FROM n;\n"
                 ".print written\n");
    // Stdin stays open: the transaction is still running when the process is killed.
    QByteArray said;
    while (!said.contains("written") && writer.waitForReadyRead(60000))
        said += writer.readAllStandardOutput();
    QVERIFY2(said.contains("written"), writer.readAllStandardError().constData());
    QVERIFY(QFileInfo(file + QStringLiteral("-journal")).size() > 0);
    QVERIFY(QFileInfo(file).size() > sizeBefore);
    writer.kill();
    QVERIFY(writer.waitForFinished());
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFileInfo::exists(file + QStringLiteral("-journal")));
}

// The first value of a query on a file, through a plain connection of its own (which, as any
// reader with write access, rolls a hot journal back first).
QVariant valueIn(const QString &file, const QString &sql)
{
    QVariant v;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        c.setDatabaseName(file);
        if (c.open()) {
            QSqlQuery q(c);
            if (q.exec(sql) && q.next())
                v = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return v;
}

// While alive, this thread's file access is that of an ordinary user: root writes any file,
// so a folder or file without write rights would not refuse it.
class AsOrdinaryUser
{
public:
    AsOrdinaryUser()
    {
        if (::geteuid() == 0) {
            ::setfsgid(65534);
            ::setfsuid(65534);
        }
    }
    ~AsOrdinaryUser()
    {
        if (::geteuid() == 0) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;
};

int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

void setMode(const QString &path, int mode)
{
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
}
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

    // Another PC died inside a write: the backup rolls its transaction back as any reader does
    // and copies the whole database without it. Where the rollback is refused (the file, its
    // journal or its folder not writable), one box says what to do, and nothing changes.
    void backupAfterWriterDied_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("journalMode");
        QTest::addColumn<bool>("copied");
        QTest::newRow("rolled back") << 0777 << 0666 << 0666 << true;
        QTest::newRow("file read-only") << 0777 << 0444 << 0444 << false;
        QTest::newRow("journal read-only") << 0777 << 0666 << 0444 << false;
        QTest::newRow("folder read-only") << 0555 << 0666 << 0666 << false;
    }
    void backupAfterWriterDied()
    {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(int, journalMode);
        QFETCH(bool, copied);
        test::ScopedServices s;
        s.clock.current = QDateTime(QDate(2024, 1, 5), QTime(14, 30, 12));
        // Folders an ordinary user can reach, outside the test's private one.
        QTemporaryDir dbDir(QDir::tempPath() + QStringLiteral("/tolva-deadwriter-XXXXXX"));
        QTemporaryDir out(QDir::tempPath() + QStringLiteral("/tolva-deadwriter-out-XXXXXX"));
        const QString file = dbDir.filePath(QStringLiteral("CORA-CustData.mdb"));
        test::FixtureDb::makeFile(file, 5);
        const QString journal = file + QStringLiteral("-journal");
        globals().dbPath = file;
        DBOpen();
        const qint32 kept = test::FixtureDb::addCustomer({{"CompName_Kanji", "残る顧客"}});
        const int customers
            = db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN"))).toInt();
        db().close();
        killWriterInsideWrite(file);
        if (QTest::currentTestFailed())
            return;

        F04_DBBack w;
        w.show();
        s.files.answers << out.path();
        w.findChild<QPushButton *>("Cmd_DBLook")->click();
        s.messages.clear();
        s.messages.answers << QMessageBox::Yes;
        {
            setMode(file, fileMode);
            setMode(journal, journalMode);
            setMode(dbDir.path(), folderMode);
            setMode(out.path(), 0777);
            const auto restore = qScopeGuard([&] {
                setMode(dbDir.path(), 0700);
                setMode(file, 0600);
                if (QFileInfo::exists(journal))
                    setMode(journal, 0600);
            });
            const AsOrdinaryUser user;
            w.findChild<QPushButton *>("Cmd_DBBack")->click();
        }
        QCOMPARE(s.messages.shown.size(), 2);
        const QString target = QDir(out.path()).filePath(DatabaseBackup::targetName(s.clock.current));
        if (copied) {
            // Run as another user (as root), the click cannot read root's settings file: its one
            // box says that the backup was made and the folder not kept.
            QVERIFY2(s.messages.last().title == QStringLiteral("バックアップ処理終了")
                    || (::geteuid() == 0
                        && s.messages.last().text.startsWith(QStringLiteral(
                            "バックアップは正常に終りました。\n設定を保存できませんでした。\n"))),
                qPrintable(s.messages.last().text));
            QCOMPARE(backups(out.path()), QStringList {QFileInfo(target).fileName()});
            QCOMPARE(modeOf(target), 0600);
            QCOMPARE(
                valueIn(target, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            QCOMPARE(valueIn(target, QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN")).toInt(), customers);
            QCOMPARE(valueIn(target,
                         QStringLiteral("SELECT CompName_Kanji FROM T_CUST_MAIN WHERE CustNo = %1").arg(kept))
                         .toString(),
                QStringLiteral("残る顧客"));
            // The original was rolled back in place, its journal gone.
            QVERIFY(!QFileInfo::exists(journal));
        } else {
            QCOMPARE(s.messages.last().icon, QMessageBox::Critical);
            QCOMPARE(s.messages.last().title, QStringLiteral("バックアップ実行エラー"));
            QCOMPARE(s.messages.last().text,
                QStringLiteral("バックアップを実行できません。\n"
                               "他の端末で中断された書き込みが残っていますが、"
                               "データベースに書き込みできないため取り消せません。\n"
                               "データベースのフォルダーとファイルに書き込みできるかご確認のうえ、"
                               "再度実行してください。"));
            QVERIFY(backups(out.path()).isEmpty());
            QVERIFY(!AppSettings::contains(QStringLiteral("SETUP"), QStringLiteral("DBBKPATH")));
        }
        // The original holds what it held before the dead write, whole.
        QCOMPARE(valueIn(file, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(valueIn(file, QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN")).toInt(), customers);
        QCOMPARE(valueIn(file,
                     QStringLiteral("SELECT CompName_Kanji FROM T_CUST_MAIN WHERE CustNo = %1").arg(kept))
                     .toString(),
            QStringLiteral("残る顧客"));
        w.close();
        QVERIFY(db().isOpen());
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

    // A backup made while the settings file cannot be written: one box says the copy was made,
    // that its folder is not remembered and what to do; the next chooser opens where it did.
    void backupWithSettingsNotWritable()
    {
        test::FixtureDb fx;
        test::ScopedServices s;
        QTemporaryDir before;
        QTemporaryDir out;
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("DBBKPATH"), before.path());
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("DBBKPATH")), before.path());
        test::StrayLine broken;
        QVERIFY(broken.ok());
        F04_DBBack w;
        w.show();
        auto *start = w.findChild<QPushButton *>("Cmd_DBBack");
        s.files.answers << out.path();
        w.findChild<QPushButton *>("Cmd_DBLook")->click();
        s.messages.answers << QMessageBox::Yes << QMessageBox::Ok;
        start->click();
        QCOMPARE(backups(out.path()).size(), 1);
        QCOMPARE(s.messages.shown.size(), 2); // the question, then one box
        const QString text = s.messages.last().text;
        QVERIFY2(text.startsWith(
                     QStringLiteral("バックアップは正常に終りました。\n設定を保存できませんでした。\n"))
                && text.contains(QStringLiteral(" 行目を読み取れません（")),
            qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("バックアップ先のフォルダは記憶されていません。次回は「参照」で"
                                              "、このフォルダを選び直してください。\n"
                                              "設定ファイルを直すと、次のバックアップから記憶します。")),
            qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("保存してください")));

        s.files.answers << QString();
        w.findChild<QPushButton *>("Cmd_DBLook")->click();
        QCOMPARE(s.files.dirs.last(), before.path());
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
