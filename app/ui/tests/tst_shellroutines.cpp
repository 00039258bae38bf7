/*
 * Checks the shell routines against scripted services: whether OpenWebPage hands an address to the
 * URL opener or shows the warning box, how the desktop opener's exit status decides that box
 * without holding the caller, how ForceForeground brings a window up, and where BrowseForFolder
 * starts. Each test sets up test::ScopedServices, whose messages, urls and files record what a
 * routine asked for and give back scripted answers. The checks then read those records.
 */
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"

#include <QDir>
#include <QFile>
#include <QWidget>

using namespace tolva;

class TestShellRoutines : public QObject
{
    Q_OBJECT

private slots:
    void openWebPage_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("desktopAccepts");
        QTest::addColumn<QString>("opened"); // empty: the warning box instead
        // The file is made here, in the data function, so it exists when the test runs. QFile
        // closes it at the end of scope and leaves it empty, and its name has a space in it.
        const QString file = test::isolatedRoot() + QStringLiteral("/help page.html");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QTest::newRow("web address") << "https://example.test/help?q=1" << true
                                     << "https://example.test/help?q=1";
        QTest::newRow("mailto") << "mailto:info@example.test" << true << "mailto:info@example.test";
        QTest::newRow("www without scheme") << "www.example.test" << true << "http://www.example.test";
        QTest::newRow("existing file") << file << true << QUrl::fromLocalFile(file).toString();
        QTest::newRow("existing file as URL")
            << QUrl::fromLocalFile(file).toString() << true << QUrl::fromLocalFile(file).toString();
        QTest::newRow("missing file") << test::isolatedRoot() + QStringLiteral("/none.html") << true << "";
        QTest::newRow("missing file URL") << "file:///nowhere/none.html" << true << "";
        QTest::newRow("refused by the desktop") << "https://example.test/" << false << "";
        QTest::newRow("empty") << "" << true << "";
    }
    void openWebPage()
    {
        QFETCH(QString, address);
        QFETCH(bool, desktopAccepts);
        QFETCH(QString, opened);
        test::ScopedServices s;
        // Stands for what the desktop reports; false makes the scripted opener refuse even a
        // well-formed address.
        s.urls.result = desktopAccepts;
        OpenWebPage(address);
        if (opened.isEmpty()) {
            QCOMPARE(s.messages.shown.size(), 1);
            QCOMPARE(s.messages.last().icon, QMessageBox::Warning);
            QCOMPARE(s.messages.last().title, QStringLiteral("ホームページオープンエラー"));
            QCOMPARE(s.messages.last().text, QStringLiteral("ホームページがオープンできませんでした。"));
        } else {
            QVERIFY(s.messages.shown.isEmpty());
            // Exactly one URL is handed on, compared in its string form.
            QCOMPARE(s.urls.opened.size(), 1);
            QCOMPARE(s.urls.opened.first().toString(), opened);
        }
    }

    // The desktop's own opener (xdg-open on PATH): its exit status decides, so a missing browser
    // gives the box too, however long the opener takes to give up; the caller is not held
    // meanwhile. A gated opener waits for the file "go" beside it.
    void desktopOpenerFailureShowsTheBox_data()
    {
        QTest::addColumn<QString>("script"); // empty: no opener on PATH
        QTest::addColumn<bool>("box");
        const QString gate = "while [ ! -e \"${0%/*}/go\" ]; do /bin/sleep 0.05; done; ";
        QTest::newRow("opened") << "echo \"$1\" > \"${0%/*}/opened\"" << false;
        QTest::newRow("opened after a wait") << gate + "echo \"$1\" > \"${0%/*}/opened\"" << false;
        QTest::newRow("opener fails") << "echo 'no method available' >&2; exit 3" << true;
        QTest::newRow("opener fails after a wait") << gate + "exit 3" << true;
        QTest::newRow("no opener") << "" << true;
    }
    void desktopOpenerFailureShowsTheBox()
    {
        QFETCH(QString, script);
        QFETCH(bool, box);
        // Each row gets its own folder, so one row's "opened" or "go" file never meets another's.
        const QString bin = test::isolatedRoot() + QStringLiteral("/bin-") + QTest::currentDataTag();
        QVERIFY(QDir().mkpath(bin));
        if (!script.isEmpty()) {
            QFile f(bin + QStringLiteral("/xdg-open"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n" + script.toUtf8() + "\n");
            f.close();
            // Without the owner-execute bit the shell on PATH would not run the script.
            QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
        }
        // Forwards to the desktop opener and notes when its outcome has been handled.
        struct Awaited : UrlOpener
        {
            UrlOpener *desktop = nullptr;
            bool handled = false;
            // handled is set only after done has run, so once it is true any box has already been
            // shown.
            void openUrl(const QUrl &url, std::function<void(bool)> done) override
            {
                desktop->openUrl(url, [this, done](bool opened) {
                    done(opened);
                    handled = true;
                });
            }
        };
        const QByteArray path = qgetenv("PATH");
        // PATH holds only this folder, so the "no opener" row finds no xdg-open. It is put back
        // right after the call.
        qputenv("PATH", bin.toUtf8());
        test::ScopedServices s;
        // With the scripted opener taken out, Services::urls() is the desktop's own, and Awaited
        // wraps it.
        Services::setUrls(nullptr);
        Awaited awaited;
        awaited.desktop = &Services::urls();
        Services::setUrls(&awaited);
        OpenWebPage(QStringLiteral("https://example.test/help"));
        qputenv("PATH", path);
        // The gated rows: OpenWebPage has returned while the opener still waits.
        if (script.contains(QStringLiteral("/go"))) {
            // The opener is still waiting: no word yet, and the caller went on.
            QVERIFY(!awaited.handled);
            QVERIFY(s.messages.shown.isEmpty());
            QFile go(bin + QStringLiteral("/go"));
            QVERIFY(go.open(QIODevice::WriteOnly));
        }
        // The long timeout covers an opener that takes a long time to give up.
        QTRY_VERIFY_WITH_TIMEOUT(awaited.handled, 30000);
        // Cleared before awaited leaves scope, so Services no longer points at it.
        Services::setUrls(nullptr);
        if (box) {
            QCOMPARE(s.messages.shown.size(), 1);
            QCOMPARE(s.messages.last().text, QStringLiteral("ホームページがオープンできませんでした。"));
        } else {
            QVERIFY(s.messages.shown.isEmpty());
            QFile opened(bin + QStringLiteral("/opened"));
            QVERIFY(opened.open(QIODevice::ReadOnly));
            QCOMPARE(opened.readAll().trimmed(), QByteArray("https://example.test/help"));
        }
    }

    // Another window is made active first, so the popup has to take activation. A minimized popup
    // must come back up, and a null widget must be accepted.
    void forceForegroundShowsAndActivates()
    {
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QWidget popup;
        ForceForeground(&popup);
        QVERIFY(popup.isVisible());
        QVERIFY(QTest::qWaitForWindowActive(&popup));
        popup.showMinimized();
        ForceForeground(&popup);
        QVERIFY(!popup.isMinimized());
        ForceForeground(nullptr);
    }

    void folderChooserStartsAtTheStoredFolder()
    {
        test::ScopedServices s;
        const QString stored = test::isolatedRoot() + QStringLiteral("/backup");
        QVERIFY(QDir().mkpath(stored));
        // One queued answer for each call: a chosen folder, then two empty answers.
        s.files.answers << QStringLiteral("/chosen") << QString() << QString();
        QCOMPARE(BrowseForFolder(nullptr, QStringLiteral("保存先"), stored), QStringLiteral("/chosen"));
        QCOMPARE(BrowseForFolder(nullptr, QStringLiteral("保存先"), QString()), QString());
        QCOMPARE(
            BrowseForFolder(nullptr, QStringLiteral("保存先"), stored + QStringLiteral("/gone")), QString());
        // The stored folder is offered as the start; an empty or missing folder is passed as an
        // empty string.
        QCOMPARE(s.files.dirs, QStringList({stored, QString(), QString()}));
        QCOMPARE(s.files.captions.first(), QStringLiteral("保存先"));
    }
};

TOLVA_TEST_MAIN(TestShellRoutines)
#include "tst_shellroutines.moc"
