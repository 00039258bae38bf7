// The update check against a real HTTP server on 127.0.0.1: the offer, the signed install and
// everything that must leave the present main program as it was.
#include "common/AppSettings.h"
#include "common/Cp932Codec.h"
#include "common/DataFolder.h"
#include "common/NetSettings.h"
#include "common/SettingKeys.h"
#include "common/UpdateServer.h"
#include "launcher/FileVersion.h"
#include "launcher/UpdateCheck.h"
#include "launcher/UpdateSignature.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "tolva_version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolva;
using namespace tolva::launcher;
using namespace tolva::test;

namespace {

const QByteArray kOldProgram = QByteArrayLiteral("#!/bin/sh\n# old TOLVA_VERSION=2.0.25\necho old\n");
const QByteArray kNewProgram
    = QByteArrayLiteral("#!/bin/sh\n# new TOLVA_VERSION=2.0.26\necho new, longer than the old one\n");

// A fresh Ed25519 key pair per instance: m_keys is the one saved as the trusted setting, while a
// temporary KeyPair() gives a valid signature by a key the check does not trust.
struct KeyPair
{
    // Both buffers are sized by libsodium's constants and filled by crypto_sign_keypair in the
    // constructor.
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    KeyPair()
    {
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
            reinterpret_cast<unsigned char *>(secretKey.data()));
    }
    // Returns a detached signature, always crypto_sign_BYTES long; the null length pointer is
    // allowed because a detached signature has that fixed size.
    QByteArray sign(const QByteArray &bytes) const
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
            reinterpret_cast<const unsigned char *>(bytes.constData()),
            static_cast<unsigned long long>(bytes.size()),
            reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return sig;
    }
};

// The local name is PATRONA2 without ".exe", while the server serves PATRONA2.exe; every byte
// check of the installed program reads this path.
QString programPath()
{
    return dataFolder() + QStringLiteral("/PATRONA2");
}

// An unreadable or missing file gives an empty array, so a removed program compares as empty, not
// as an error.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Any *.part file, hidden ones included, counts as a temporary left in the data folder; the
// install and refusal tests expect none.
QStringList leftovers()
{
    return QDir(dataFolder()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

// Request targets in arrival order; through a proxy each target is the absolute URL, as
// proxySettingUsed expects.
QStringList paths(const HttpTestServer &server)
{
    QStringList out;
    for (const HttpTestRequest &r : server.requests())
        out << QString::fromLatin1(r.target);
    return out;
}

// Offer boxes read "最新版が見つかりました。(Ver " + the page's version + this tail.
const QString kOfferTail = QStringLiteral(")\n\n最新版にバージョンアップを行ないますか？");

} // namespace

// Every test gets a new HTTP server and new scripted services from init, but m_keys lives as long
// as the test object, so its public key is the same in every test.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpTestServer> m_server;
    // Records the boxes shown, hands out queued answers to them and records the pauses asked of
    // the clock.
    std::unique_ptr<ScopedServices> m_services;
    KeyPair m_keys;

    // Zero keeps UpdateCheck's own 120 s transfer time-out; a positive value shortens it, as the
    // time-out rows do with 300 ms.
    UpdateCheck::Outcome run(int downloadTimeoutMs = 0)
    {
        UpdateCheck check(updateFolder(), dataFolder());
        if (downloadTimeoutMs > 0)
            check.downloadTimeoutMs = downloadTimeoutMs;
        return check.CheckUpdate();
    }
    // Sets all four routes the check can ask for; the counter answers "1", since an empty counter
    // answer stops the check before the version page (emptyCounterSkipsTheVersionPage). The page
    // goes out as CP932 bytes.
    void serve(const QString &page, const QByteArray &program, const QByteArray &sig)
    {
        m_server->setRoute(QStringLiteral("/upd/cntPTR2.php"), 200, "1");
        m_server->setRoute(QStringLiteral("/upd/ver_info.html"), 200, Cp932Codec::fromUnicode(page));
        m_server->setRoute(QStringLiteral("/upd/PATRONA2.exe"), 200, program);
        m_server->setRoute(QStringLiteral("/upd/PATRONA2.exe.sig"), 200, sig);
    }
    // VER holds the version recorded after an install.
    QString ver() const { return AppSettings::get(kSectionSetup, QStringLiteral("VER")); }
    // UPDATE_NOT_NEWER holds the remembered refusal of a validly signed program that was not
    // newer.
    QString notNewer() const { return AppSettings::get(kSectionSetup, QStringLiteral("UPDATE_NOT_NEWER")); }

private slots:
    // sodium_init returns 0 on first initialisation and 1 when already done; only a negative value
    // is a failure.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void init()
    {
        m_server = std::make_unique<HttpTestServer>();
        m_services = std::make_unique<ScopedServices>();
        // Clears any proxy a previous test switched on.
        netSettings() = NetSettings {};
        QDir(dataFolder()).removeRecursively();
        QVERIFY(ensureDataFolder());
        QVERIFY(writeFile(programPath(), kOldProgram));
        AppSettings::save(kSectionSetup, settingkey::kUpdateUrl, m_server->url(QStringLiteral("/upd")));
        AppSettings::save(
            kSectionSetup, settingkey::kUpdatePublicKey, QString::fromLatin1(m_keys.publicKey.toBase64()));
        // Without these removals a VER or UPDATE_NOT_NEWER left by an earlier test would change
        // what this one offers.
        AppSettings::remove(kSectionSetup, QStringLiteral("VER"));
        AppSettings::remove(kSectionSetup, QStringLiteral("UPDATE_NOT_NEWER"));
        serve(QStringLiteral("<html><p>PATRONAREL【2.0.26.0】</p></html>"), kNewProgram,
            m_keys.sign(kNewProgram));
    }
    // Undoes what settingsOthersCanWriteInstallNothing changed: owner back to this user, file
    // 0600, folder 0700, so the next test's settings count again.
    void cleanup()
    {
        // Settings a test opened to others are the user's alone again.
        const QByteArray file = QFile::encodeName(AppSettings::filePath());
        QCOMPARE(::chown(file.constData(), ::geteuid(), ::getegid()), 0);
        QCOMPARE(::chmod(file.constData(), 0600), 0);
        QCOMPARE(
            ::chmod(QFile::encodeName(QFileInfo(AppSettings::filePath()).absolutePath()).constData(), 0700),
            0);
        m_services.reset();
        m_server.reset();
        netSettings() = NetSettings {};
    }

    // Yes installs the signed program in one step (a reader of the old file keeps the old
    // bytes), executable, and records the version.
    void signedUpdateInstalls()
    {
        // Opened before the check: reading this handle afterwards still gives the old bytes, which
        // holds only when the new file replaces the name instead of overwriting the open file.
        QFile old(programPath());
        QVERIFY(old.open(QIODevice::ReadOnly));
        m_services->messages.answers << QMessageBox::Yes;
        QCOMPARE(run(), UpdateCheck::Outcome::Ready);
        QCOMPARE(m_services->messages.shown.size(), 1);
        const ShownBox box = m_services->messages.last();
        QCOMPARE(box.title, QStringLiteral("TOLVA 顧客管理システム"));
        // One box only, the offer; the queued Yes answers it, and no box follows a successful
        // install.
        QCOMPARE(box.text, QStringLiteral("最新版が見つかりました。(Ver 2.0.26.0") + kOfferTail);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(fileBytes(programPath()), kNewProgram);
        QCOMPARE(old.readAll(), kOldProgram);
        struct stat st
        { };
        QCOMPARE(stat(QFile::encodeName(programPath()).constData(), &st), 0);
        // 0700: readable, writable and executable by the owner alone.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QCOMPARE(ver(), QStringLiteral("2.0.26.0"));
        QVERIFY(leftovers().isEmpty());
        // Counter, version page, then the program and last its signature.
        QCOMPARE(paths(*m_server),
            QStringList(
                {"/upd/cntPTR2.php", "/upd/ver_info.html", "/upd/PATRONA2.exe", "/upd/PATRONA2.exe.sig"}));
        // The check's pauses of 300 and 500 ms go through the scripted clock, so the test does not
        // really wait.
        QVERIFY(m_services->clock.sleeps.contains(300));
        QVERIFY(m_services->clock.sleeps.contains(500));
    }

    void refusedDownloadKeepsTheProgram_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        // A failed transfer adds a hint to check the connection; a failed verification does not.
        const QString received = QStringLiteral("を受信できなかったため、バージョンアップを行ないませんでした"
                                                "。\nインターネットとの接続を確認してください。");
        const QString verified
            = QStringLiteral("を検証できなかったため、バージョンアップを行ないませんでした。");
        const auto notNewer = [](const char *version) {
            return QStringLiteral(
                "のプログラムはVer %1で、お使いのバージョン(Ver 2.0.25.0)より新しくないため、"
                "バージョンアップを行ないませんでした。")
                .arg(QLatin1String(version));
        };
        QTest::newRow("tampered body") << "tampered" << verified;
        QTest::newRow("no signature file") << "noSig" << verified;
        QTest::newRow("signed by another key") << "otherKey" << verified;
        QTest::newRow("signature of another size") << "shortSig" << verified;
        QTest::newRow("program 404") << "404" << received;
        QTest::newRow("body cut short") << "cut" << received;
        QTest::newRow("empty body") << "empty" << received;
        QTest::newRow("program times out") << "timeout" << received;
        QTest::newRow("signature times out") << "sigTimeout" << received;
        QTest::newRow("signed older program under a newer version") << "replay" << notNewer("2.0.24.0");
        QTest::newRow("signed program of the installed version") << "sameVersion" << notNewer("2.0.25.0");
    }
    // Whatever fails, the old program stays byte for byte, no temporary file is left and the
    // version is not recorded; a box after the offer names the reason, and the launcher gets
    // ready. Only a validly signed program that is not newer is remembered.
    void refusedDownloadKeepsTheProgram()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        // The trusted signature of kNewProgram, cut to 63 bytes in the shortSig row.
        const QByteArray sig = m_keys.sign(kNewProgram);
        // Stays empty except in the two not-newer rows, the only ones where the check remembers
        // the refusal; the last QCOMPARE relies on that.
        QByteArray signedBody;
        int timeoutMs = 0;
        if (fault == QLatin1String("tampered")) {
            QByteArray body = kNewProgram;
            // Changes one byte near the end; the length stays the same, but the signature of
            // kNewProgram no longer matches.
            body[body.size() - 2] = 'X';
            m_server->setRoute(QStringLiteral("/upd/PATRONA2.exe"), 200, body);
        } else if (fault == QLatin1String("noSig")) {
            m_server->setRoute(QStringLiteral("/upd/PATRONA2.exe.sig"), 404, "Not Found");
        } else if (fault == QLatin1String("404")) {
            // The signature is valid for the error text "Not Found", so the refusal has to come
            // from the 404 status, not from the signature.
            m_server->setRoute(QStringLiteral("/upd/PATRONA2.exe"), 404, "Not Found");
            m_server->setRoute(QStringLiteral("/upd/PATRONA2.exe.sig"), 200, m_keys.sign("Not Found"));
        } else if (fault == QLatin1String("cut")) {
            HttpTestRoute r;
            r.body = kNewProgram;
            // The route is set to cut the body short by 10 bytes; the check reports it as not
            // received instead of verifying a partial body.
            r.cutShortBy = 10;
            m_server->setRoute(QStringLiteral("/upd/PATRONA2.exe"), r);
        } else if (fault == QLatin1String("timeout") || fault == QLatin1String("sigTimeout")) {
            m_server->setNeverAnswer(fault == QLatin1String("timeout")
                    ? QStringLiteral("/upd/PATRONA2.exe")
                    : QStringLiteral("/upd/PATRONA2.exe.sig"));
            // 300 ms instead of 120 s, so the route that never answers ends the transfer quickly.
            timeoutMs = 300;
        } else if (fault == QLatin1String("otherKey")) {
            // A valid Ed25519 signature, but made by a key other than the trusted one.
            m_server->setRoute(QStringLiteral("/upd/PATRONA2.exe.sig"), 200, KeyPair().sign(kNewProgram));
        } else if (fault == QLatin1String("empty")) {
            m_server->setRoute(QStringLiteral("/upd/PATRONA2.exe"), 200, QByteArray());
            // Empty bytes with a valid signature of empty bytes: refused as not received, because
            // an empty body is no whole answer.
            m_server->setRoute(QStringLiteral("/upd/PATRONA2.exe.sig"), 200, m_keys.sign(QByteArray()));
        } else if (fault == QLatin1String("replay") || fault == QLatin1String("sameVersion")) {
            const QByteArray body = fault == QLatin1String("replay")
                ? QByteArrayLiteral("#!/bin/sh\n# TOLVA_VERSION=2.0.24\necho older, validly signed\n")
                : QByteArrayLiteral("#!/bin/sh\n# TOLVA_VERSION=2.0.25\necho same version, rebuilt\n");
            signedBody = m_keys.sign(body);
            m_server->setRoute(QStringLiteral("/upd/PATRONA2.exe"), 200, body);
            m_server->setRoute(QStringLiteral("/upd/PATRONA2.exe.sig"), 200, signedBody);
        } else if (fault == QLatin1String("shortSig")) {
            m_server->setRoute(QStringLiteral("/upd/PATRONA2.exe.sig"), 200, sig.left(63));
        }
        m_services->messages.answers << QMessageBox::Yes;
        QCOMPARE(run(timeoutMs), UpdateCheck::Outcome::Ready);
        // The offer box and then the refusal box.
        QCOMPARE(m_services->messages.shown.size(), 2);
        const ShownBox refused = m_services->messages.last();
        QCOMPARE(refused.title, QStringLiteral("TOLVA 顧客管理システム"));
        QCOMPARE(refused.text,
            QStringLiteral("最新版(Ver 2.0.26.0)") + reason
                + QStringLiteral("\nお使いのバージョンのまま起動できます。"));
        QCOMPARE(refused.icon, QMessageBox::Warning);
        QCOMPARE(refused.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Every failing row leaves the old bytes, no .part file and no VER.
        QCOMPARE(fileBytes(programPath()), kOldProgram);
        QVERIFY(leftovers().isEmpty());
        QVERIFY(ver().isEmpty());
        QCOMPARE(notNewer().isEmpty(), signedBody.isEmpty());
    }

    // The version page names a newer version than its program carries: once refused as not
    // newer, that program is not offered again, whatever the page then says, until the server
    // holds another program (its signature differs) or the installed one was put back below it.
    void notNewerReleaseNotOfferedAgain()
    {
        const QByteArray misstamped
            = QByteArrayLiteral("#!/bin/sh\n# TOLVA_VERSION=2.0.1\necho built with the wrong version\n");
        serve(QStringLiteral("PATRONAREL【2.0.27.0】"), misstamped, m_keys.sign(misstamped));
        m_services->messages.answers << QMessageBox::Yes;
        QCOMPARE(run(), UpdateCheck::Outcome::Ready);
        QCOMPARE(m_services->messages.shown.size(), 2);
        QVERIFY(m_services->messages.last().text.startsWith(
            QStringLiteral("最新版(Ver 2.0.27.0)のプログラムはVer 2.0.1.0で、お使いのバージョン(Ver 2.0.25.0)"
                           "より新しくないため、")));
        QCOMPARE(fileBytes(programPath()), kOldProgram);

        // The next starts: only the signature is asked, nothing is offered.
        for (const QString &page :
            {QStringLiteral("PATRONAREL【2.0.27.0】"), QStringLiteral("PATRONAREL【2.0.28.0】")}) {
            m_server->setRoute(QStringLiteral("/upd/ver_info.html"), 200, Cp932Codec::fromUnicode(page));
            m_server->clearRequests();
            m_services->messages.shown.clear();
            QCOMPARE(run(), UpdateCheck::Outcome::Ready);
            QVERIFY2(m_services->messages.shown.isEmpty(), qPrintable(page));
            QCOMPARE(paths(*m_server),
                QStringList({"/upd/cntPTR2.php", "/upd/ver_info.html", "/upd/PATRONA2.exe.sig"}));
        }

        // An installed program put back below the refused one: that one is an update again.
        const QByteArray older = QByteArrayLiteral("#!/bin/sh\n# TOLVA_VERSION=2.0.0\necho put back\n");
        QVERIFY(writeFile(programPath(), older));
        m_services->messages.shown.clear();
        m_services->messages.answers << QMessageBox::No;
        QCOMPARE(run(), UpdateCheck::Outcome::Ready);
        QCOMPARE(m_services->messages.shown.size(), 1);
        QVERIFY(writeFile(programPath(), kOldProgram));

        // The publisher puts the right program under the same page entry: offered and installed.
        const QByteArray rebuilt
            = QByteArrayLiteral("#!/bin/sh\n# TOLVA_VERSION=2.0.27\necho built with the right version\n");
        // A new program has a new signature that differs from the remembered one, so it is offered
        // and installed; the remembered refusal is then cleared.
        serve(QStringLiteral("PATRONAREL【2.0.27.0】"), rebuilt, m_keys.sign(rebuilt));
        m_services->messages.shown.clear();
        m_services->messages.answers << QMessageBox::Yes;
        QCOMPARE(run(), UpdateCheck::Outcome::Ready);
        QCOMPARE(m_services->messages.shown.size(), 1);
        QCOMPARE(fileBytes(programPath()), rebuilt);
        QCOMPARE(ver(), QStringLiteral("2.0.27.0"));
        QVERIFY(notNewer().isEmpty());
    }

    void answerNoDownloadsNothing()
    {
        // With No, only the counter and the version page are asked; nothing is downloaded and
        // nothing is recorded.
        m_services->messages.answers << QMessageBox::No;
        QCOMPARE(run(), UpdateCheck::Outcome::Ready);
        QCOMPARE(paths(*m_server), QStringList({"/upd/cntPTR2.php", "/upd/ver_info.html"}));
        QCOMPARE(fileBytes(programPath()), kOldProgram);
        QVERIFY(ver().isEmpty());
    }

    void offerDecision_data()
    {
        QTest::addColumn<QString>("page");
        // A null array means the program file is removed; an empty one would still be written.
        QTest::addColumn<QByteArray>("local"); // null: no local program
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("shown");
        const QByteArray v25 = kOldProgram; // 2.0.25.0
        QTest::newRow("newer version") << "PATRONAREL【2.0.26.0】" << v25 << true << "2.0.26.0";
        QTest::newRow("same version") << "PATRONAREL【2.0.25.0】" << v25 << false << "";
        // Only a version above the installed one is offered, compared as numbers.
        QTest::newRow("older server version") << "PATRONAREL【2.0.24.0】" << v25 << false << "";
        QTest::newRow("older by the first number") << "PATRONAREL【1.9.99.0】" << v25 << false << "";
        // 100 > 25 as numbers, though "100" sorts before "25" as text.
        QTest::newRow("newer as a number, not as text")
            << "PATRONAREL【2.0.100.0】" << v25 << true << "2.0.100.0";
        // 3 < 25 as numbers, though "3" sorts after "25" as text.
        QTest::newRow("older as a number, not as text") << "PATRONAREL【2.0.3.0】" << v25 << false << "";
        QTest::newRow("not a version") << "PATRONAREL【latest】" << v25 << false << "";
        // The tag matches in any letter case.
        QTest::newRow("lower-case tag") << "<b>patronarel【2.0.26.0】</b>" << v25 << true << "2.0.26.0";
        QTest::newRow("lower-case tag, same version") << "Patronarel【2.0.25.0】" << v25 << false << "";
        QTest::newRow("leading blank, same version") << "PATRONAREL【 2.0.25.0】" << v25 << false << "";
        // The comparison ignores the leading blank, but the box shows the value as the page wrote
        // it, blank included.
        QTest::newRow("leading blank, newer") << "PATRONAREL【 2.0.26.0】" << v25 << true << " 2.0.26.0";
        QTest::newRow("empty value") << "PATRONAREL【】" << v25 << false << "";
        QTest::newRow("no closing bracket") << "PATRONAREL【2.0.26.0" << v25 << false << "";
        // Only the first PATRONAREL entry counts, whatever the later ones say.
        QTest::newRow("two entries, first differs")
            << "PATRONAREL【2.0.26.0】 PATRONAREL【2.0.25.0】" << v25 << true << "2.0.26.0";
        QTest::newRow("two entries, first same")
            << "PATRONAREL【2.0.25.0】 PATRONAREL【2.0.26.0】" << v25 << false << "";
        QTest::newRow("other entries only") << "GYODAIREL【3】" << v25 << false << "";
        QTest::newRow("no local program") << "PATRONAREL【2.0.25.0】" << QByteArray() << true << "2.0.25.0";
        QTest::newRow("local program without marker") << "PATRONAREL【0.0.0.0】"
                                                      << QByteArray("\x7f"
                                                                    "ELF")
                                                      << false << "";
        QTest::newRow("local program without marker, newer on the server") << "PATRONAREL【2.0.26.0】"
                                                                           << QByteArray("\x7f"
                                                                                         "ELF")
                                                                           << true << "2.0.26.0";
    }
    void offerDecision()
    {
        QFETCH(QString, page);
        QFETCH(QByteArray, local);
        QFETCH(bool, offered);
        QFETCH(QString, shown);
        m_server->setRoute(QStringLiteral("/upd/ver_info.html"), 200, Cp932Codec::fromUnicode(page));
        if (local.isNull())
            QFile::remove(programPath());
        else
            QVERIFY(writeFile(programPath(), local));
        // No declines any offer, so only whether a box appeared, and its text, are tested.
        m_services->messages.answers << QMessageBox::No;
        QCOMPARE(run(), UpdateCheck::Outcome::Ready);
        QCOMPARE(m_services->messages.shown.size(), offered ? 1 : 0);
        if (offered)
            QCOMPARE(m_services->messages.last().text,
                QStringLiteral("最新版が見つかりました。(Ver ") + shown + kOfferTail);
    }

    void emptyCounterSkipsTheVersionPage_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("empty answer") << 200;
        QTest::newRow("answer outside 2xx") << 404;
    }
    // An empty counter answer, or one outside 2xx, ends the check quietly and Ready, unlike an
    // unreachable server, which is a network error.
    void emptyCounterSkipsTheVersionPage()
    {
        QFETCH(int, status);
        m_server->setRoute(QStringLiteral("/upd/cntPTR2.php"), status, status == 200 ? "" : "Not Found");
        QCOMPARE(run(), UpdateCheck::Outcome::Ready);
        QCOMPARE(paths(*m_server), QStringList({"/upd/cntPTR2.php"}));
        QVERIFY(m_services->messages.shown.isEmpty());
    }

    // With the proxy setting on, every request, the download included, goes to the proxy.
    void proxySettingUsed()
    {
        // The proxy is switched on and points at the test server, and the update host under
        // .invalid never resolves, so each request reaching the server went through the proxy.
        netSettings() = NetSettings {0, 1, m_server->proxyAddress()};
        AppSettings::save(
            kSectionSetup, settingkey::kUpdateUrl, QStringLiteral("http://updates.invalid/upd/"));
        m_services->messages.answers << QMessageBox::Yes;
        QCOMPARE(run(), UpdateCheck::Outcome::Ready);
        QCOMPARE(paths(*m_server),
            QStringList({"http://updates.invalid/upd/cntPTR2.php", "http://updates.invalid/upd/ver_info.html",
                "http://updates.invalid/upd/PATRONA2.exe", "http://updates.invalid/upd/PATRONA2.exe.sig"}));
        QCOMPARE(fileBytes(programPath()), kNewProgram);
    }

    // Nothing listens on the port, so the counter request gets no answer; that is a NetworkError
    // with the "データ取得エラー" box.
    void unreachableServerIsANetworkError()
    {
        AppSettings::save(kSectionSetup, settingkey::kUpdateUrl,
            QStringLiteral("http://127.0.0.1:%1/upd/").arg(HttpTestServer::unusedPort()));
        QCOMPARE(run(), UpdateCheck::Outcome::NetworkError);
        QCOMPARE(m_services->messages.shown.size(), 1);
        QCOMPARE(m_services->messages.last().title, QStringLiteral("データ取得エラー"));
        QCOMPARE(m_services->messages.last().text,
            QStringLiteral("ネットワークエラーが発生しました。インターネットとの接続を確認してください。"));
        QCOMPARE(m_services->messages.last().icon, QMessageBox::Warning);
    }

    void noKeyInstallsNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("no key") << QString();
        // Not valid base64, so decoding aborts and the key is empty.
        QTest::newRow("not base64") << "not a key!";
        // Decodes cleanly, but 31 bytes is not crypto_sign_PUBLICKEYBYTES, so it is rejected all
        // the same.
        QTest::newRow("wrong size") << QString::fromLatin1(QByteArray(31, 'k').toBase64());
    }
    void noKeyInstallsNothing()
    {
        QFETCH(QString, key);
        if (key.isNull())
            AppSettings::remove(kSectionSetup, settingkey::kUpdatePublicKey);
        else
            AppSettings::save(kSectionSetup, settingkey::kUpdatePublicKey, key);
        // No answer is queued: the box offers only Ok, names the setting, and neither the program
        // nor its signature is asked for.
        QCOMPARE(run(), UpdateCheck::Outcome::Ready);
        QCOMPARE(m_services->messages.shown.size(), 1);
        QVERIFY(m_services->messages.last().text.startsWith(
            QStringLiteral("最新版が見つかりました。(Ver 2.0.26.0)")));
        QVERIFY(m_services->messages.last().text.contains(QStringLiteral("SETUP/UPDATE_PUBLIC_KEY")));
        QCOMPARE(m_services->messages.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(paths(*m_server), QStringList({"/upd/cntPTR2.php", "/upd/ver_info.html"}));
        QCOMPARE(fileBytes(programPath()), kOldProgram);
        QVERIFY(ver().isEmpty());
    }

    // Settings another local user could have written never decide what is installed: with the
    // file or its folder writable by others, or the file not the user's, the server is not asked,
    // a box says why and the installed program stays.
    void settingsOthersCanWriteInstallNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file writable by all") << "file" << 0666 << "他のユーザーも書き込めます";
        QTest::newRow("file writable by the group") << "file" << 0620 << "他のユーザーも書き込めます";
        QTest::newRow("folder writable by all") << "folder" << 0777 << "他のユーザーも書き込めます";
        QTest::newRow("folder writable by the group") << "folder" << 0770 << "他のユーザーも書き込めます";
        // Changing a file's owner needs root; the row is skipped otherwise.
        QTest::newRow("file of another user") << "owner" << 0600 << "所有者";
    }
    void settingsOthersCanWriteInstallNothing()
    {
        QFETCH(QString, what);
        QFETCH(int, mode);
        QFETCH(QString, reason);
        const QString file = AppSettings::filePath();
        const QString folder = QFileInfo(file).absolutePath();
        if (what == QLatin1String("owner")) {
            if (::geteuid() != 0)
                QSKIP("only root can give a file to another user");
            // Hands the settings file to another user and group id while keeping mode 0600.
            QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
        } else {
            QCOMPARE(::chmod(QFile::encodeName(what == QLatin1String("file") ? file : folder).constData(),
                         mode_t(mode)),
                0);
        }
        m_services->messages.answers << QMessageBox::Yes;
        QCOMPARE(run(), UpdateCheck::Outcome::Ready);
        // The server gets no request at all: the check stops before the counter page.
        QCOMPARE(m_server->requestCount(), 0);
        QCOMPARE(m_services->messages.shown.size(), 1);
        const QString text = m_services->messages.last().text;
        // The box names the file, or its folder in the folder rows, and says the check was not
        // made.
        QVERIFY2(text.contains(reason) && text.contains(what == QLatin1String("folder") ? folder : file)
                && text.contains(QStringLiteral("バージョンアップの確認を行ないませんでした")),
            qPrintable(text));
        QCOMPARE(fileBytes(programPath()), kOldProgram);
        QVERIFY(ver().isEmpty());
    }

    // A key built into the launcher is the one that counts, whatever the settings say; without
    // one, the setting's key is taken.
    void builtInKeyNotOverridden()
    {
        const KeyPair builtIn;
        const QString builtInText = QString::fromLatin1(builtIn.publicKey.toBase64());
        // The settings hold m_keys, yet a valid built-in key is returned in its place.
        QCOMPARE(updatePublicKey(builtInText), builtIn.publicKey);
        // With no built-in key the setting's key counts, since init and cleanup keep the settings
        // private.
        QCOMPARE(updatePublicKey(QString()), m_keys.publicKey);
    }

    // Under the most open umask the installed program is the user's alone, as is everything the
    // install makes on its way.
    void installUnderOpenUmask()
    {
        // umask 0 removes every permission mask; it is restored before any QCOMPARE, because a
        // failing compare returns at once and would leave it open.
        const mode_t before = ::umask(0);
        m_services->messages.answers << QMessageBox::Yes;
        const UpdateCheck::Outcome outcome = run();
        ::umask(before);
        QCOMPARE(outcome, UpdateCheck::Outcome::Ready);
        QCOMPARE(fileBytes(programPath()), kNewProgram);
        struct stat st
        { };
        QCOMPARE(::stat(QFile::encodeName(programPath()).constData(), &st), 0);
        // The program is 0700 and the settings file 0600 even under umask 0.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QCOMPARE(::stat(QFile::encodeName(AppSettings::filePath()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
    }

    void noUpdateServerChecksNothing()
    {
        // An empty update URL means no server: nothing is asked and no box appears.
        AppSettings::save(kSectionSetup, settingkey::kUpdateUrl, QString());
        QCOMPARE(run(), UpdateCheck::Outcome::Ready);
        QCOMPARE(m_server->requestCount(), 0);
        QVERIFY(m_services->messages.shown.isEmpty());
    }

    void fileVersion()
    {
        // The program built with this project carries its build version as a marker, read with 0
        // as its fourth number.
        const QString built = qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/bin/PATRONA2");
        QCOMPARE(GetFileVersion(built),
            QStringLiteral("%1.%2.%3.0")
                .arg(TOLVA_VERSION_MAJOR)
                .arg(TOLVA_VERSION_MINOR)
                .arg(TOLVA_VERSION_PATCH));
        // A missing file reads as 0.0.0.0.
        QCOMPARE(GetFileVersion(dataFolder() + QStringLiteral("/none")), QStringLiteral("0.0.0.0"));
        const QString path = dataFolder() + QStringLiteral("/big");
        // A marker across the reader's 1 MiB pieces, after a broken one.
        QByteArray bytes(1024 * 1024 - 20, 'x');
        bytes += "TOLVA_VERSION=x TOLVA_VERSION=12.3.45 tail";
        QVERIFY(writeFile(path, bytes));
        QCOMPARE(GetFileVersion(path), QStringLiteral("12.3.45.0"));
        // A marker with no number after it reads as 0.0.0.0.
        QVERIFY(writeFile(path, "TOLVA_VERSION="));
        QCOMPARE(GetFileVersion(path), QStringLiteral("0.0.0.0"));
    }
};

TOLVA_TEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
