/*
 * Tests the communication settings window. It opens showing the mode, proxy choice and proxy in
 * force. It refuses blank or unusable proxy text with a warning before anything is saved. On save
 * it writes the three values to the setup section, reloads them into netSettings and tells of
 * success in a box. Each test stores settings with store(), builds a fresh window and reaches its
 * controls by object name through Controls, while ScopedServices records message boxes and opened
 * addresses instead of showing them.
 */
#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/NetSettings.h"
#include "common/SettingsFile.h"
#include "common/UrlText.h"
#include "common/VbColor.h"
#include "testsupport/FullFolder.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/F92_Net_Info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>

using namespace tolva;
using namespace tolva::test;

namespace {

// Writes the three values as if they had been saved before and reloads them, so a window made next
// opens with them as the settings in force and netSettings() holds them too.
void store(const QString &mode, const QString &flag, const QString &proxy)
{
    AppSettings::save(kSectionSetup, kKeyNetMode, mode);
    AppSettings::save(kSectionSetup, kKeyNetProxyFlg, flag);
    AppSettings::save(kSectionSetup, kKeyNetProxy, proxy);
    NetSettings::load();
}

// What the settings file holds now under the setup section, read back to see what a save wrote.
QString stored(const char *key)
{
    return AppSettings::get(kSectionSetup, QString::fromLatin1(key));
}

// The file's bytes as they are now; empty where the file cannot be opened, as when it is gone or
// its folder is a file.
QByteArray fileBytes()
{
    QFile f(AppSettings::filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites the settings file behind the window's back, as a user editing it while the program
// runs.
void writeBytes(const QByteArray &bytes)
{
    QFile f(AppSettings::filePath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The window's controls, found by their names.
struct Controls
{
    // Type buttons Opt_Type_0 to 2, and proxy buttons Opt_Pro_0 (no proxy) and Opt_Pro_1 (proxy);
    // a name the window lacks leaves its pointer null.
    explicit Controls(QWidget *w)
    {
        for (int i = 0; i < 3; ++i)
            type[i] = w->findChild<QRadioButton *>(QStringLiteral("Opt_Type_%1").arg(i));
        for (int i = 0; i < 2; ++i)
            pro[i] = w->findChild<QRadioButton *>(QStringLiteral("Opt_Pro_%1").arg(i));
        box = w->findChild<QLineEdit *>(QStringLiteral("Txt_Pro"));
        save = w->findChild<QPushButton *>(QStringLiteral("cmd_save"));
        proName = w->findChild<QLabel *>(QStringLiteral("Lbl_Pro_Name"));
        typeCaption = w->findChild<QLabel *>(QStringLiteral("Lbl_type"));
    }
    QRadioButton *type[3] = {};
    QRadioButton *pro[2] = {};
    QLineEdit *box = nullptr;
    QPushButton *save = nullptr;
    QLabel *proName = nullptr;
    QLabel *typeCaption = nullptr;

    // The index of the checked type button, -1 when none is checked; all three buttons must have
    // been found.
    int checkedType() const
    {
        for (int i = 0; i < 3; ++i)
            if (type[i]->isChecked())
                return i;
        return -1;
    }
    // The box's base colour, which the window sets: white while enabled, E0E0E0 while disabled,
    // 9CFFFF while it has focus.
    QColor boxBack() const { return box->palette().color(QPalette::Base); }
};

} // namespace

class TestF92NetInfo : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedServices> m_services;

private slots:
    // A fresh recorder for each test, so the count of shown boxes starts at zero.
    void init() { m_services = std::make_unique<ScopedServices>(); }
    void cleanup() { m_services.reset(); }

    // Stored mode and proxy flag, the type button expected checked, and whether the proxy shows. A
    // mode of 5 or one that is no number shows type A. Flag 1 shows the proxy; 0 and 2 do not.
    void loadShowsTheSettingsInForce_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("proxyShown");
        QTest::newRow("A, no proxy") << "0"
                                     << "0" << 0 << false;
        QTest::newRow("B, proxy") << "1"
                                  << "1" << 1 << true;
        QTest::newRow("C, proxy") << "2"
                                  << "1" << 2 << true;
        QTest::newRow("mode 5 shows Type A") << "5"
                                             << "0" << 0 << false;
        QTest::newRow("not a number") << "x"
                                      << "1" << 0 << true;
        QTest::newRow("proxy flag 2 shows none") << "1"
                                                 << "2" << 1 << false;
    }
    void loadShowsTheSettingsInForce()
    {
        QFETCH(QString, mode);
        QFETCH(QString, flag);
        QFETCH(int, type);
        QFETCH(bool, proxyShown);
        // Every row stores the same proxy; the box shows it only where the proxy is chosen, and is
        // empty and disabled otherwise.
        store(mode, flag, QStringLiteral("proxy.example.test:8080"));
        F92_Net_Info w;
        Controls c(&w);
        QCOMPARE(c.checkedType(), type);
        QCOMPARE(c.pro[1]->isChecked(), proxyShown);
        QCOMPARE(c.pro[0]->isChecked(), !proxyShown);
        QCOMPARE(c.box->isEnabled(), proxyShown);
        QCOMPARE(c.box->text(), proxyShown ? QStringLiteral("proxy.example.test:8080") : QString());
        QCOMPARE(c.boxBack(), vbColor(proxyShown ? 0xFFFFFF : 0xE0E0E0));
        // The title begins with the program's title and a version marker and ends with the
        // window's name and the caption suffix.
        QVERIFY(w.windowTitle().startsWith(globals().appTitle + QStringLiteral("　Ver ")));
        QVERIFY(w.windowTitle().endsWith(QStringLiteral(" -通信設定-") + globals().captionSuffix));
    }

    // Saving untouched entries writes the type shown, A, over the stored 5 and puts it in force.
    void storedModeOutsideTheRangeIsSavedAsTypeA()
    {
        store("5", "0", QString());
        F92_Net_Info w;
        Controls c(&w);
        c.save->click();
        QCOMPARE(stored(kKeyNetMode), QStringLiteral("0"));
        QCOMPARE(netSettings().netMode, 0);
        // Success is told in an information box under the program's title.
        QCOMPARE(m_services->messages.last().text, QStringLiteral("通信設定を保存しました。"));
        QCOMPARE(m_services->messages.last().title, globals().appTitle);
        QCOMPARE(m_services->messages.last().icon, QMessageBox::Information);
    }

    // Ordinary blanks and a full-width blank alike count as no proxy name.
    void blankProxyIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("full-width blank") << "　";
    }
    // The window is made active and focus is put on the save button first, so focus found in the
    // box after the warning got there through the window.
    void blankProxyIsRefused()
    {
        QFETCH(QString, typed);
        store("1", "0", QString());
        F92_Net_Info w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Controls c(&w);
        c.type[2]->click();
        c.pro[1]->click();
        c.box->setText(typed);
        c.save->setFocus();
        c.save->click();

        QCOMPARE(m_services->messages.shown.size(), 1);
        QCOMPARE(m_services->messages.last().icon, QMessageBox::Warning);
        QCOMPARE(m_services->messages.last().text, QStringLiteral("プロキシサーバ名を指定してください。"));
        QCOMPARE(m_services->messages.last().title, globals().appTitle);
        QTRY_COMPARE(QApplication::focusWidget(), c.box);
        // Nothing of the refused save lands: neither type C nor the proxy flag, in the file or in
        // force.
        QCOMPARE(stored(kKeyNetMode), QStringLiteral("1"));
        QCOMPARE(stored(kKeyNetProxyFlg), QStringLiteral("0"));
        QCOMPARE(netSettings().netMode, 1);
        QCOMPARE(netSettings().netProxyFlg, 0);
    }

    // Text that would reach libcurl as something else than an HTTP proxy is refused with a
    // box before anything is saved.
    void unusableProxyIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        const QString control = QStringLiteral("プロキシサーバ名に改行や制御文字は使えません。");
        const QString port = QStringLiteral("プロキシサーバのポート番号は 1～65535 で指定してください。");
        const QString scheme
            = QStringLiteral("プロキシサーバには HTTP のプロキシ（http://）を指定してください。");
        QTest::newRow("line break") << "proxy.test:8080\r\nX-Evil: 1" << control;
        QTest::newRow("NUL") << QStringLiteral("proxy.test") + QChar(u'\0') + QStringLiteral(":8080")
                             << control;
        QTest::newRow("port 99999") << "proxy.test:99999" << port;
        QTest::newRow("port 0") << "http://proxy.test:0" << port;
        QTest::newRow("socks") << "socks5://proxy.test:1080" << scheme;
        QTest::newRow("file") << "file:///etc/passwd" << scheme;
    }
    // The refused entries leave the stored flag at 0 and the stored proxy empty.
    void unusableProxyIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        store("1", "0", QString());
        F92_Net_Info w;
        w.show();
        Controls c(&w);
        c.pro[1]->click();
        c.box->setText(typed);
        c.save->click();
        QCOMPARE(m_services->messages.shown.size(), 1);
        QCOMPARE(m_services->messages.last().icon, QMessageBox::Warning);
        QCOMPARE(m_services->messages.last().text, text);
        QCOMPARE(stored(kKeyNetProxyFlg), QStringLiteral("0"));
        QCOMPARE(stored(kKeyNetProxy), QString());
    }

    // A save that cannot be written says so in one box naming the file and why, claims no
    // success, leaves the settings in force and the file as they were and keeps the entries;
    // it ends with what the user does to the file for that reason (and, where a new start
    // would not simply read the file, what that start does). Once the file is mended the same
    // click saves.
    void failedSaveSaysSoAndKeepsEverything_data()
    {
        // The fault made while the window is open, a piece of the reason the box must give, and
        // the text the box must end with.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("ending");
        const QString mend = QStringLiteral("設定は変わっていません。"
                                            "設定ファイルを直してから、もう一度保存してください。");
        const QString fresh = QStringLiteral("このまま再起動すると、すべての設定が初期値になり"
                                             "（データベースの参照先も初期の場所になります）、");
        // A line the file cannot hold makes it unreadable; the box names the line where reading
        // failed.
        QTest::newRow("line added while open") << "stray line"
                                               << " の 5 行目を読み取れません（" << mend;
        // Read-only: the ending asks for write permission and adds that a restart begins with the
        // file's settings but cannot save until writing is allowed.
        QTest::newRow("made read-only")
            << "read-only"
            << " は読み取り専用です（書き込みが許可されていません）。"
            << QStringLiteral("設定は変わっていません。"
                              "設定ファイルへの書き込みを許可してから、"
                              "もう一度保存してください。\n"
                              "このまま再起動しても、設定ファイルの設定で始まりますが、"
                              "書き込みを許可するまで保存はできません。");
        QTest::newRow("disk full") << "full disk"
                                   << "ディスクの空きが足りません" << mend;
        QTest::newRow("folder is a file") << "folder is a file"
                                          << "（フォルダの場所にファイルがあります）" << mend;
        QTest::newRow("deleted") << "deleted"
                                 << " がありません（このプログラムの実行中に削除されたか、移されました）。"
                                 << QStringLiteral(
                                        "設定は変わっていません。"
                                        "設定ファイルを元の場所に戻してから、もう一度保存してください。\n")
                + fresh + QStringLiteral("設定ファイルを新しく作ります。");
        QTest::newRow("emptied") << "emptied"
                                 << " が空になっています（このプログラムの実行中に中身が消されました）。"
                                 << QStringLiteral(
                                        "設定は変わっていません。"
                                        "設定ファイルの中身を元に戻してから、もう一度保存してください。\n")
                + fresh + QStringLiteral("空の設定ファイルに書き込みます。");
    }
    void failedSaveSaysSoAndKeepsEverything()
    {
        QFETCH(QString, fault);
        QFETCH(QString, why);
        QFETCH(QString, ending);
        const QString file = AppSettings::filePath();
        const QString folder = QFileInfo(file).absolutePath();
        // Mended at the end, also after a failed check.
        const auto mend = qScopeGuard([&] {
            if (!QFileInfo(folder).isDir()) {
                QFile::remove(folder);
                QDir().mkpath(folder);
            }
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        });
        QFile::remove(file);
        SettingsFile::forget(); // no file, as at a first start
        // store() makes a new file here; before keeps its bytes to write back once the fault is
        // mended.
        store("1", "0", QString());
        const QByteArray before = fileBytes();
        F92_Net_Info w;
        Controls c(&w);
        // Entries that differ from those in force (mode 1, no proxy), so a save that wrongly
        // landed would show.
        c.type[2]->click();
        c.pro[1]->click();
        c.box->setText(QStringLiteral("proxy.example.test:8080"));

        // Set only for the full disk, which stays full until it is reset.
        std::unique_ptr<FullFolder> full;
        if (fault == QLatin1String("stray line"))
            writeBytes(before + "stray line\n");
        else if (fault == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        else if (fault == QLatin1String("full disk"))
            full = std::make_unique<FullFolder>(folder);
        else if (fault == QLatin1String("deleted"))
            QVERIFY(QFile::remove(file));
        else if (fault == QLatin1String("emptied"))
            writeBytes({});
        else {
            // The folder-is-a-file fault: the folder goes, and a plain file of the same name takes
            // its place.
            QVERIFY(QDir(folder).removeRecursively());
            QFile plain(folder);
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        // The file as the fault left it, which the failed save must not change; empty where the
        // folder is a file.
        const QByteArray broken = QFileInfo(folder).isDir() ? fileBytes() : QByteArray();
        c.save->click();

        // One box only, a warning, without the success wording.
        QCOMPARE(m_services->messages.shown.size(), 1);
        const QString text = m_services->messages.last().text;
        QCOMPARE(m_services->messages.last().icon, QMessageBox::Warning);
        // The box names the file by its full path; QVERIFY2 prints the text when a check fails.
        QVERIFY2(text.contains(QStringLiteral("設定ファイル ") + file), qPrintable(text));
        QVERIFY2(text.contains(why), qPrintable(text));
        QVERIFY2(text.endsWith(QLatin1Char('\n') + ending), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("保存しました")), qPrintable(text));
        // The settings in force stay as stored: mode 1, no proxy.
        QCOMPARE(netSettings().netMode, 1);
        QCOMPARE(netSettings().netProxyFlg, 0);
        // The window keeps the entries, so the same click can save them once the file is mended.
        QCOMPARE(c.checkedType(), 2);
        QVERIFY(c.pro[1]->isChecked());
        QCOMPARE(c.box->text(), QStringLiteral("proxy.example.test:8080"));
        if (QFileInfo(folder).isDir())
            QCOMPARE(fileBytes(), broken);
        // The file is there after the save unless it was deleted or its folder is a file: the
        // failed save makes none.
        QCOMPARE(QFileInfo::exists(file), fault != QLatin1String("deleted") && QFileInfo(folder).isDir());
        // The mode bits only (the "user" ones say what this process may do).
        if (fault == QLatin1String("read-only"))
            QCOMPARE(QFile::permissions(file) & QFileDevice::Permissions(0x7077), QFileDevice::ReadOwner);

        // Mended: the entries still shown are saved with the same click.
        full.reset();
        // Mending: a folder where the file stood, write permission for the owner, and the first
        // bytes written back, which also brings back a deleted or emptied file.
        if (!QFileInfo(folder).isDir()) {
            QVERIFY(QFile::remove(folder));
            QVERIFY(QDir().mkpath(folder));
        }
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        writeBytes(before);
        // The same window and entries clicked again: a second box tells of success, and type C
        // with the proxy is stored and put in force.
        c.save->click();
        QCOMPARE(m_services->messages.shown.size(), 2);
        QCOMPARE(m_services->messages.last().text, QStringLiteral("通信設定を保存しました。"));
        QCOMPARE(stored(kKeyNetMode), QStringLiteral("2"));
        QCOMPARE(stored(kKeyNetProxy), QStringLiteral("proxy.example.test:8080"));
        QCOMPARE(netSettings().netMode, 2);
    }

    // Choosing no proxy empties and disables the box; the save then clears the stored proxy, in
    // the file and in force, as well as the flag.
    void noProxyClearsAStoredProxy()
    {
        store("2", "1", QStringLiteral("proxy.example.test:8080"));
        F92_Net_Info w;
        Controls c(&w);
        c.pro[0]->click();
        QCOMPARE(c.box->text(), QString());
        QVERIFY(!c.box->isEnabled());
        c.save->click();
        QCOMPARE(stored(kKeyNetMode), QStringLiteral("2"));
        QCOMPARE(stored(kKeyNetProxyFlg), QStringLiteral("0"));
        QCOMPARE(stored(kKeyNetProxy), QString());
        QCOMPARE(netSettings().netProxyFlg, 0);
        QCOMPARE(netSettings().netProxy, QString());
    }

    // Going back to the proxy shows the proxy in force again, not the text typed before, and
    // enables the box in white.
    void choosingTheProxyAgainBringsBackTheOneInForce()
    {
        store("0", "1", QStringLiteral("proxy.example.test:8080"));
        F92_Net_Info w;
        Controls c(&w);
        c.box->setText(QStringLiteral("typed.example.test"));
        c.pro[0]->click();
        c.pro[1]->click();
        QCOMPARE(c.box->text(), QStringLiteral("proxy.example.test:8080"));
        QVERIFY(c.box->isEnabled());
        QCOMPARE(c.boxBack(), vbColor(0xFFFFFF));
    }

    // Saving makes the next fetch use the new transport and the trimmed proxy at once.
    void savedSettingsApplyToTheNextFetch()
    {
        // HttpTestServer stands as the proxy; the address is typed with blanks around it.
        store("0", "0", QString());
        HttpTestServer proxy;
        proxy.setRoute("/ver_info.html", 200, "ok");
        F92_Net_Info w;
        Controls c(&w);
        c.type[2]->click();
        c.pro[1]->click();
        c.box->setText(QStringLiteral("  ") + proxy.proxyAddress() + QStringLiteral("  "));
        c.save->click();
        // The blanks are trimmed before the proxy is stored.
        QCOMPARE(stored(kKeyNetProxy), proxy.proxyAddress());
        QCOMPARE(stored(kKeyNetProxyFlg), QStringLiteral("1"));
        QCOMPARE(stored(kKeyNetMode), QStringLiteral("2"));

        // The request reaches the proxy with the absolute address in its request line, so the
        // fetch went through the saved proxy.
        QCOMPARE(
            GetUrlText(QStringLiteral("http://updates.example.test/ver_info.html")), QStringLiteral("ok"));
        QCOMPARE(proxy.lastRequest().requestLine,
            QByteArray("GET http://updates.example.test/ver_info.html HTTP/1.0"));
    }

    // The caption of the group with focus takes the focus colour and the others stay grey; the box
    // turns 9CFFFF while it has focus.
    void focusColoursTheCaptionsAndEnterMovesOn()
    {
        store("0", "1", QStringLiteral("proxy.example.test"));
        F92_Net_Info w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Controls c(&w);
        const QColor red = vbColor(vbcolors::CaptionFocus), grey = vbColor(0x404040);

        c.type[0]->setFocus();
        QTRY_COMPARE(c.typeCaption->palette().color(QPalette::WindowText), red);
        c.box->setFocus();
        QTRY_VERIFY(c.box->hasFocus());
        QCOMPARE(c.typeCaption->palette().color(QPalette::WindowText), grey);
        QCOMPARE(c.proName->palette().color(QPalette::WindowText), red);
        QCOMPARE(c.boxBack(), vbColor(0x9CFFFF));

        // Return in the box trims its text, moves focus on, and puts the caption and the box back
        // to their resting colours.
        c.box->setText(QStringLiteral("  o'proxy  "));
        QTest::keyClick(c.box, Qt::Key_Return);
        QTRY_VERIFY(!c.box->hasFocus());
        QCOMPARE(c.box->text(), QStringLiteral("o'proxy")); // trimmed; an address keeps its "'"
        QCOMPARE(c.proName->palette().color(QPalette::WindowText), grey);
        QCOMPARE(c.boxBack(), vbColor(0xFFFFFF));

        // Enter from the box reaches the save button; Enter there saves, as a click does.
        QTRY_COMPARE(QApplication::focusWidget(), c.save);
        // Enter on the save button with focus saves as a click does, with the trimmed text.
        QTest::keyClick(c.save, Qt::Key_Return);
        QCOMPARE(m_services->messages.shown.size(), 1);
        QCOMPARE(m_services->messages.last().text, QStringLiteral("通信設定を保存しました。"));
        QCOMPARE(stored(kKeyNetProxy), QStringLiteral("o'proxy"));
    }

    // Esc hides the window and saves nothing, even with a type changed; Close also hides it, and
    // neither shows a box.
    void escAndCloseSaveNothing()
    {
        store("1", "0", QString());
        F92_Net_Info w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Controls c(&w);
        c.type[2]->click();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(stored(kKeyNetMode), QStringLiteral("1"));
        QCOMPARE(netSettings().netMode, 1);

        w.show();
        w.findChild<QToolButton *>(QStringLiteral("Cmd_Close"))->click();
        QVERIFY(!w.isVisible());
        QVERIFY(m_services->messages.shown.isEmpty());
    }

    // The help button opens the help page through the recorded services; only the end of the
    // address is checked.
    void helpOpensTheHelpPage()
    {
        F92_Net_Info w;
        w.findChild<QToolButton *>(QStringLiteral("Cmd_HELP"))->click();
        QCOMPARE(m_services->urls.opened.size(), 1);
        QVERIFY(m_services->urls.opened.first().toString().endsWith(QStringLiteral("/help/es.html")));
    }
};

TOLVA_TEST_MAIN(TestF92NetInfo)
#include "tst_f92netinfo.moc"
