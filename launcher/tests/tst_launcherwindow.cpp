// The launcher's window: the start of the main program (a stand-in script that writes down its
// arguments), the hidden administrator box, the refused second copy and the ends.
#include "common/AppSettings.h"
#include "common/DataFolder.h"
#include "common/InstanceLock.h"
#include "common/NetSettings.h"
#include "common/SettingKeys.h"
#include "common/SettingsFile.h"
#include "common/StartToken.h"
#include "common/UpdateServer.h"
#include "launcher/Launcher.h"
#include "launcher/PATRONAGATE_Main.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace tolva;
using namespace tolva::launcher;
using namespace tolva::test;

namespace {

QString argsFile()
{
    return dataFolder() + QStringLiteral("/args.txt");
}

// A main program that writes its argument count and arguments, one a line.
void installStandIn()
{
    const QString path = dataFolder() + QStringLiteral("/PATRONA2");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
            "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    f.close();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

QByteArray startArguments()
{
    QFile f(argsFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestLauncherWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedServices> m_services;
    int m_ends = 0;

    std::unique_ptr<PATRONAGATE_Main> makeWindow()
    {
        auto w = std::make_unique<PATRONAGATE_Main>();
        w->endApplication = [this] { ++m_ends; };
        return w;
    }

private slots:
    void init()
    {
        m_services = std::make_unique<ScopedServices>();
        m_ends = 0;
        QDir(dataFolder()).removeRecursively();
        AppSettings::save(kSectionSetup, settingkey::kUpdateUrl, QString());
    }
    void cleanup() { m_services.reset(); }

    void start_data()
    {
        QTest::addColumn<bool>("revealed");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("key"); // pressed on the window, or 0 for a click on the button
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("box hidden") << false << false << 0 << Qt::KeyboardModifiers();
        QTest::newRow("box hidden but ticked") << false << true << 0 << Qt::KeyboardModifiers();
        QTest::newRow("box revealed, not ticked") << true << false << 0 << Qt::KeyboardModifiers();
        QTest::newRow("box revealed and ticked") << true << true << 0 << Qt::KeyboardModifiers();
        QTest::newRow("Enter") << false << false << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("keypad Enter")
            << false << false << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::newRow("Space") << false << false << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    }
    // The main program gets exactly one argument, the start token, and starts the same normal
    // way whatever the administrator box says; the launcher then ends. When ready, the start
    // button has the focus, so Enter starts the program as a click does.
    void start()
    {
        QFETCH(bool, revealed);
        QFETCH(bool, ticked);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        auto w = makeWindow();
        w->load();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY(ensureDataFolder());
        installStandIn();
        auto *ok = w->findChild<QPushButton *>(QStringLiteral("cmd_OK"));
        auto *chk = w->findChild<QCheckBox *>(QStringLiteral("Chk1"));
        auto *os = w->findChild<QLabel *>(QStringLiteral("lbl_os"));
        QVERIFY(ok->isVisible());
        QVERIFY(!chk->isVisible());
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbl_info"))->text(),
            QStringLiteral("TOLVA 顧客管理システムの準備が完了しました。"));
        if (revealed) {
            QTest::mouseDClick(os, Qt::LeftButton);
            QVERIFY(chk->isVisible());
        }
        chk->setChecked(ticked);
        if (key) {
            QCOMPARE(QApplication::focusWidget(), ok);
            QTest::keyClick(w->windowHandle(), Qt::Key(key), modifiers);
        } else {
            ok->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(startArguments(), QByteArray("1\n") + kStartToken + "\n", 10000);
        QVERIFY(m_services->messages.shown.isEmpty());
        QVERIFY(w->ended());
        QCOMPARE(m_ends, 1);
    }

    void noMainProgram()
    {
        auto w = makeWindow();
        w->load();
        w->findChild<QPushButton *>(QStringLiteral("cmd_OK"))->click();
        QCOMPARE(m_services->messages.shown.size(), 1);
        QCOMPARE(m_services->messages.last().title, QStringLiteral("起動エラー"));
        QCOMPARE(m_services->messages.last().text,
            QStringLiteral("システムの本体プログラムが見つかりません。\n"
                           "インターネットへ接続できる環境で再度実行してください。"));
        QCOMPARE(m_services->messages.last().icon, QMessageBox::Warning);
        QVERIFY(w->ended());
        QTest::qWait(200);
        QVERIFY(!QFile::exists(argsFile()));
    }

    // A settings file with a stray quote: the box names the file and the line, the launcher
    // ends without starting the main program, and the file keeps every byte.
    void unreadableSettingsEnd()
    {
        const QString path = AppSettings::filePath();
        const QByteArray text(
            "[SETUP]\nNET_Mode=1\nNET_Proxy=\"proxy.example:8080\nNET_ProxyFlg=1\nVER=1.0.0\n");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        auto w = makeWindow();
        w->load();
        QCOMPARE(m_services->messages.shown.size(), 1);
        QCOMPARE(m_services->messages.last().icon, QMessageBox::Critical);
        QVERIFY2(m_services->messages.last().text.startsWith(
                     QStringLiteral("設定ファイル ") + path + QStringLiteral(" の 3 行目を読み取れません")),
            qPrintable(m_services->messages.last().text));
        QVERIFY(w->ended());
        QCOMPARE(m_ends, 1);
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("cmd_OK"))->isVisible());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), text);
        f.close();
        QFile::remove(path);
        SettingsFile::forget(); // no file, as at a first start
    }

    // A running copy refuses a second one; a lock file left empty by a copy killed as it made it
    // does not: the launcher opens its window (closed here once ready).
    void secondLauncher_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("a copy runs") << true;
        QTest::newRow("a copy was killed as it made the lock file") << false;
    }
    void secondLauncher()
    {
        QFETCH(bool, running);
        const QString path = InstanceLock::defaultPath(QStringLiteral("PATRONAGATE"));
        const auto tidy = qScopeGuard([&path] { QFile::remove(path); }); // a file left if refused
        InstanceLock first(path);
        if (running) {
            QVERIFY(first.acquire());
        } else {
            QFile left(path);
            QVERIFY(left.open(QIODevice::WriteOnly | QIODevice::NewOnly));
            QVERIFY(left.setFileTime(
                QDateTime::currentDateTime().addSecs(-20), QFileDevice::FileModificationTime));
        }
        bool shown = false;
        QTimer ready;
        QObject::connect(&ready, &QTimer::timeout, [&shown] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *ok = w->findChild<QPushButton *>(QStringLiteral("cmd_OK"));
                if (qobject_cast<PATRONAGATE_Main *>(w) && ok && ok->isVisible()) {
                    shown = true;
                    w->close();
                }
            }
        });
        ready.start(20);
        QCOMPARE(runLauncher(), 0);
        QCOMPARE(shown, !running);
        if (running) {
            QCOMPARE(m_services->messages.shown.size(), 1);
            QCOMPARE(m_services->messages.last().title, QStringLiteral("TOLVA 顧客管理システム"));
            QCOMPARE(m_services->messages.last().text,
                QStringLiteral("このアプリケーションはすでに開かれています。"));
        } else {
            QVERIFY(m_services->messages.shown.isEmpty());
            QVERIFY(!QFileInfo::exists(path)); // taken, and let go at the end
        }
    }

    // The launcher speaks Japanese as the main program does: its update question offers
    // "はい" and "いいえ", whatever the session's language.
    void questionInJapanese()
    {
        InstanceLock first(InstanceLock::defaultPath(QStringLiteral("PATRONAGATE")));
        QVERIFY(first.acquire());
        QCOMPARE(runLauncher(), 0); // refused, after its start-up
        m_services.reset(); // the real boxes
        QStringList buttons;
        QTimer::singleShot(0, [&buttons] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton *b : box->buttons())
                buttons << b->text().remove(QRegularExpression(QStringLiteral("\\(&[A-Z]\\)$")));
            box->button(QMessageBox::No)->click();
        });
        auto w = makeWindow();
        w->show();
        QCOMPARE(
            Services::messages().show(w.get(), QMessageBox::Warning, QStringLiteral("TOLVA 顧客管理システム"),
                QStringLiteral(
                    "最新版が見つかりました。(Ver 2.0.0.0)\n\n最新版にバージョンアップを行ないますか？"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes),
            QMessageBox::No);
        buttons.sort();
        QCOMPARE(buttons, (QStringList {QStringLiteral("いいえ"), QStringLiteral("はい")}));
    }

    // A network error during the check shows its box and ends the launcher; the start button
    // never appears.
    void networkErrorEnds()
    {
        AppSettings::save(kSectionSetup, settingkey::kUpdateUrl,
            QStringLiteral("http://127.0.0.1:%1/").arg(HttpTestServer::unusedPort()));
        QVERIFY(ensureDataFolder());
        installStandIn();
        auto w = makeWindow();
        w->load();
        QCOMPARE(m_services->messages.shown.size(), 1);
        QCOMPARE(m_services->messages.last().title, QStringLiteral("データ取得エラー"));
        QVERIFY(w->ended());
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("cmd_OK"))->isVisible());
        QTest::qWait(200);
        QVERIFY(!QFile::exists(argsFile()));
    }

    // The first window a user sees carries the product's name in its dark top band, drawn
    // legibly (light text on the band) and clear of the close button.
    void bandShowsTheProductName()
    {
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto *band = w->findChild<QWidget *>(QStringLiteral("Pict_TOP"));
        auto *name = w->findChild<QLabel *>(QStringLiteral("Image1"));
        QVERIFY(band && name);
        QCOMPARE(name->parentWidget(), band);
        QCOMPARE(name->text(), QStringLiteral("TOLVA 顧客管理システム"));
        QVERIFY(name->isVisible());
        QVERIFY(band->rect().contains(name->geometry()));
        const QRect text = QFontMetrics(name->font()).boundingRect(name->text());
        QVERIFY2(text.width() <= name->width() && text.height() <= name->height(), "the name is cut");
        const auto *close = w->findChild<QPushButton *>(QStringLiteral("Cmd_Close"));
        QVERIFY(!name->geometry().intersects(close->geometry()));
        const QImage shot = band->grab(name->geometry()).toImage();
        int light = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                light += qGray(shot.pixel(x, y)) > 200;
        QVERIFY2(light > 100, "no light text drawn in the band");
    }

    void escapeInTheReadyStateEnds()
    {
        QVERIFY(ensureDataFolder());
        installStandIn();
        auto w = makeWindow();
        w->load();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(w->ended());
        QCOMPARE(m_ends, 1);
        QTest::qWait(200);
        QVERIFY(!QFile::exists(argsFile()));
    }

    // Closing the launcher while the server keeps it waiting ends it at once, without a box.
    // Last: it ends the application's event loops for real.
    void closeDuringATransferEndsAtOnce()
    {
        HttpTestServer server;
        server.setNeverAnswer(QStringLiteral("/cntPTR2.php"));
        AppSettings::save(kSectionSetup, settingkey::kUpdateUrl, server.url(QStringLiteral("/")));
        PATRONAGATE_Main w; // ends the real way
        auto *close = w.findChild<QPushButton *>(QStringLiteral("Cmd_Close"));
        QTimer::singleShot(300, close, &QPushButton::click);
        QElapsedTimer t;
        t.start();
        w.load();
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(w.ended());
        QVERIFY(m_services->messages.shown.isEmpty());
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("cmd_OK"))->isVisible());
        QCOMPARE(server.requestCount(), 1);
    }
};

TOLVA_TEST_MAIN(TestLauncherWindow)
#include "tst_launcherwindow.moc"
