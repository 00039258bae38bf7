// The settings file: read exactly as written or refused at a line (and then never written); a
// save changes only its key's line, and writes the file only when the value changes, since each
// write syncs it to disk (the login saves the program folder at every start).
#include "common/AppSettings.h"
#include "common/IniText.h"
#include "common/SettingsFile.h"
#include "testsupport/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <optional>

#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolva;

namespace plain {

// An independent reading of the syntax the README gives, line by line with patterns: the
// line of the first thing it refuses, or every key with its value.
struct Reading
{
    int badLine = 0;
    QList<std::array<QString, 3>> entries; // section, key, value
};

bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(bytes);
    return !decode.hasError();
}

// UTF-8 as written: a U+FEFF stays a character wherever it stands.
QString decoded(QByteArrayView bytes)
{
    QStringDecoder decode(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decode(bytes);
}

// QSettings drops a U+FEFF that starts a section name, a key or a value's first text.
bool bomFirst(const QString &text)
{
    return text.startsWith(QChar(char16_t(0xFEFF)));
}

std::optional<char16_t> numberEscape(QString digits, int base)
{
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    bool ok = false;
    const uint n = digits.size() > 6 ? 0x10000 : digits.toUInt(&ok, base);
    if (n > 0xFFFF || !ok || (n >= 0xD800 && n <= 0xDFFF))
        return std::nullopt;
    return char16_t(n);
}

std::optional<QString> value(const QString &raw)
{
    static const QRegularExpression quoted(QString::fromLatin1("^[ \\t]*\"((?:[^\"\\\\]|\\\\.)*)\"[ \\t]*$"));
    static const QRegularExpression bare(QString::fromLatin1("^[ \\t]*((?:[^\"\\\\;,]|\\\\.)*)$"));
    static const QRegularExpression token(
        QString::fromLatin1("\\\\x([0-9A-Fa-f]+)|\\\\([0-7]+)|\\\\(.)|([^\\\\])"));
    qsizetype lead = 0;
    while (lead < raw.size() && (raw.at(lead) == QLatin1Char(' ') || raw.at(lead) == QLatin1Char('\t')))
        ++lead;
    const bool isQuoted = raw.mid(lead).startsWith(QLatin1Char('"'));
    const QRegularExpressionMatch b = (isQuoted ? quoted : bare).match(raw);
    if (!b.hasMatch())
        return std::nullopt;
    const QString body = b.captured(1);
    QString out;
    qsizetype kept = 0; // what an escape made is never trimmed
    qsizetype at = 0;
    bool textSeen = false;
    for (const QRegularExpressionMatch &m : token.globalMatch(body)) {
        if (m.capturedStart() != at)
            return std::nullopt;
        at = m.capturedEnd();
        if (m.hasCaptured(4)) {
            // QSettings drops a U+FEFF that is the value's first text, even after escapes.
            if (!textSeen && bomFirst(m.captured(4)))
                return std::nullopt;
            textSeen = true;
            out += m.captured(4);
            continue;
        }
        if (m.hasCaptured(1) || m.hasCaptured(2)) {
            const auto c
                = m.hasCaptured(1) ? numberEscape(m.captured(1), 16) : numberEscape(m.captured(2), 8);
            if (!c)
                return std::nullopt;
            out += QChar(*c);
        } else {
            static const QString from = QStringLiteral("abfnrtv\"?'\\");
            static const QString to = QStringLiteral("\a\b\f\n\r\t\v\"?'\\");
            const qsizetype k = from.indexOf(m.captured(3));
            if (k < 0)
                return std::nullopt;
            out += to.at(k);
        }
        kept = out.size();
    }
    if (at != body.size())
        return std::nullopt;
    if (!isQuoted)
        while (out.size() > kept && (out.endsWith(QLatin1Char(' ')) || out.endsWith(QLatin1Char('\t'))))
            out.chop(1);
    if (out.startsWith(QLatin1String("@@")))
        return out.mid(1);
    if (out.startsWith(QLatin1Char('@')) && out.endsWith(QLatin1Char(')')))
        return std::nullopt;
    return out;
}

std::optional<QString> key(const QString &raw)
{
    static const QRegularExpression escape(QStringLiteral("%(?:U([0-9A-Fa-f]{4})|([0-9A-Fa-f]{2}))"));
    const QString k = raw.trimmed();
    if (bomFirst(k))
        return std::nullopt;
    qsizetype escapes = 0;
    for (const QRegularExpressionMatch &m : escape.globalMatch(k)) {
        Q_UNUSED(m);
        ++escapes;
    }
    if (k.isEmpty() || k.count(QLatin1Char('%')) != escapes)
        return std::nullopt;
    // What came as "%5C" stays a backslash; a backslash written stands for "/".
    QString decoded;
    qsizetype plainAt = 0;
    for (const QRegularExpressionMatch &m : escape.globalMatch(k)) {
        decoded += k.mid(plainAt, m.capturedStart() - plainAt).replace(QLatin1Char('\\'), QLatin1Char('/'));
        decoded += QChar(char16_t(m.captured(m.hasCaptured(1) ? 1 : 2).toUShort(nullptr, 16)));
        plainAt = m.capturedEnd();
    }
    decoded += k.mid(plainAt).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (decoded.startsWith(QLatin1Char('/')) || decoded.endsWith(QLatin1Char('/'))
        || decoded.contains(QLatin1String("//")))
        return std::nullopt;
    return decoded;
}

Reading read(QByteArray text)
{
    static const QRegularExpression header(
        QString::fromLatin1("^\\[[ \\t]*([^\\]\"\\;\\\\%\\[]*?)[ \\t]*\\][ \\t]*$"));
    static const QRegularExpression entry(QString::fromLatin1("^([^=\";]*)=(.*)$"));
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x08\\x0a-\\x1f]"));
    Reading r;
    if (text.startsWith("\xef\xbb\xbf"))
        text.remove(0, 3);
    QList<QByteArray> lines = text.split('\n');
    const bool lastTerminated = lines.last().isEmpty();
    if (lastTerminated)
        lines.removeLast();
    QString section;
    QSet<QString> seen;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        const int number = int(i) + 1;
        // CR LF, or a lone CR at the very end of the file.
        if (line.endsWith('\r'))
            line.chop(1);
        qsizetype lead = 0;
        while (lead < line.size() && (line.at(lead) == ' ' || line.at(lead) == '\t'))
            ++lead;
        const bool hasCr = line.contains('\r');
        if (lead == line.size() || line.at(lead) == ';' || line.at(lead) == '#') {
            if (hasCr) {
                r.badLine = number;
                return r;
            }
            continue;
        }
        if (hasCr || !validUtf8(line)) {
            r.badLine = number;
            return r;
        }
        const QString s = decoded(line.mid(lead));
        if (s.contains(control)) {
            r.badLine = number;
            return r;
        }
        if (s.startsWith(QLatin1Char('['))) {
            const QRegularExpressionMatch m = header.match(s);
            if (!m.hasMatch() || m.captured(1).isEmpty() || bomFirst(m.captured(1))) {
                r.badLine = number;
                return r;
            }
            section = m.captured(1);
            continue;
        }
        const QRegularExpressionMatch m = entry.match(s);
        const auto k = m.hasMatch() ? key(m.captured(1)) : std::nullopt;
        const auto v = k ? value(m.captured(2)) : std::nullopt;
        if (!v || seen.contains(section + QLatin1Char('\n') + *k)) {
            r.badLine = number;
            return r;
        }
        seen.insert(section + QLatin1Char('\n') + *k);
        r.entries.append({section, *k, *v});
    }
    return r;
}

} // namespace plain

namespace {

// The file is replaced whole at each write: a new inode tells a write.
ino_t inode()
{
    struct stat st
    { };
    return stat(QFile::encodeName(AppSettings::filePath()).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path); // a new file: ext4 syncs a file truncated and written again at close
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList entries(const QDir &folder)
{
    return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// In the copy of this program that a test kills: the file it makes when its save renames its
// written copy into place, where it stops instead.
const char *g_stopAtRename = nullptr;

// No file, as at a first start (a file deleted while the program runs is broken).
void clearSettings()
{
    QFile::remove(AppSettings::filePath());
    SettingsFile::forget();
}

// What QSettings reads from these bytes. From a file of its own each time: QSettings keeps what
// it read of a file and reads it again only when the file's size or time stamp changed, and two
// quick writes of the same length may change neither.
QVariant readByQSettings(const QByteArray &bytes, const QString &key)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("read.ini"));
    writeBytes(path, bytes);
    QSettings s(path, QSettings::IniFormat);
    return s.status() == QSettings::NoError ? s.value(key) : QVariant();
}

// Copies of the text with one edit each: every byte deleted, a line break and a U+FEFF at every
// place, a CR after the last byte, and the characters the syntax gives a meaning (and bytes that
// are not UTF-8) at sampled places.
QList<QByteArray> editedCopies(const QByteArray &base)
{
    QList<QByteArray> out;
    for (qsizetype p = 0; p < base.size(); ++p)
        out.append(QByteArray(base).remove(p, 1));
    for (qsizetype p = 0; p <= base.size(); ++p) {
        out.append(QByteArray(base).insert(p, '\n'));
        out.append(QByteArray(base).insert(p, "\xef\xbb\xbf"));
    }
    out.append(base + '\r');
    QRandomGenerator random(63);
    for (const char *bit : {"\"", "\\", ";", "#", "[", "]", "=", ",", "\r", "\r\n", "\xff", "\x80", "\xe3",
             " ", "Z", "%", "@", "\t"}) {
        for (int i = 0; i < 50; ++i)
            out.append(QByteArray(base).insert(random.bounded(int(base.size()) + 1), bit));
    }
    return out;
}

QString shown(const QByteArray &text)
{
    QString out;
    for (const char c : text) {
        const auto u = uchar(c);
        if (c == '\n')
            out += QStringLiteral("\\n\n");
        else if (u < 0x20 || u >= 0x80)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += QLatin1Char(c);
    }
    return out;
}

// Empty when the program reads the copy as the plain reading says, otherwise what differs.
QString checkCopy(const QByteArray &copy, const plain::Reading &original, const QString &scratch)
{
    writeBytes(AppSettings::filePath(), copy);
    const QString why = AppSettings::unreadableText();
    const plain::Reading expected = plain::read(copy);
    if (expected.badLine != 0) {
        if (why.contains(QStringLiteral(" の %1 行目を読み取れません").arg(expected.badLine)))
            return {};
        return QStringLiteral("line %1 should be refused, got \"%2\" for\n%3")
            .arg(expected.badLine)
            .arg(why, shown(copy));
    }
    if (!why.isEmpty())
        return QStringLiteral("refused \"%1\" for\n%2").arg(why, shown(copy));
    // Every section's keys, in their order, with their values.
    const IniText read = SettingsFile::read();
    QMap<QString, QStringList> keysOf;
    for (const auto &e : original.entries)
        keysOf[e[0]];
    for (const auto &e : expected.entries) {
        keysOf[e[0]].append(e[1]);
        if (read.value(e[0], e[1]) != e[2])
            return QStringLiteral("%1/%2 read as \"%3\", written \"%4\" in\n%5")
                .arg(
                    e[0], e[1], read.value(e[0], e[1]).value_or(QStringLiteral("(none)")), e[2], shown(copy));
    }
    for (auto s = keysOf.cbegin(); s != keysOf.cend(); ++s) {
        if (read.keys(s.key()) != s.value())
            return QStringLiteral("[%1] has keys %2, the lines %3 in\n%4")
                .arg(s.key(), read.keys(s.key()).join(QLatin1Char(' ')), s.value().join(QLatin1Char(' ')),
                    shown(copy));
    }
    // QSettings, which wrote these files before, reads the same (it knows only ";" comments, and
    // Qt 6.4 calls a file with a BOM malformed while it reads it).
    QByteArray forQSettings = copy.startsWith("\xef\xbb\xbf") ? copy.mid(3) : copy;
    for (qsizetype at = 0; at < forQSettings.size();) {
        qsizetype p = at;
        while (p < forQSettings.size() && (forQSettings.at(p) == ' ' || forQSettings.at(p) == '\t'))
            ++p;
        if (p < forQSettings.size() && forQSettings.at(p) == '#')
            forQSettings[p] = ';';
        const qsizetype next = forQSettings.indexOf('\n', at);
        at = next < 0 ? forQSettings.size() : next + 1;
    }
    writeBytes(scratch, forQSettings);
    QSettings s(scratch, QSettings::IniFormat);
    QStringList keys = s.allKeys();
    QStringList listed;
    for (const auto &e : expected.entries)
        listed.append(e[0].isEmpty() ? e[1] : e[0] + QLatin1Char('/') + e[1]);
    keys.sort();
    listed.sort();
    if (keys != listed || s.status() != QSettings::NoError)
        return QStringLiteral("QSettings reads keys %1, the plain reading %2 in\n%3")
            .arg(keys.join(QLatin1Char(' ')), listed.join(QLatin1Char(' ')), shown(copy));
    for (const auto &e : expected.entries) {
        const QVariant v = s.value(e[0].isEmpty() ? e[1] : e[0] + QLatin1Char('/') + e[1]);
        if (v.typeId() != QMetaType::QString || v.toString() != e[2])
            return QStringLiteral("QSettings reads %1/%2 as \"%3\", the plain reading \"%4\" in\n%5")
                .arg(e[0], e[1], v.toString(), e[2], shown(copy));
    }
    QFile::remove(scratch);
    return {};
}

} // namespace

class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    void unchangedTextNotWrittenAgain()
    {
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("PATH"), QStringLiteral("/opt/tolva"));
        const ino_t first = inode();
        QVERIFY(first != 0);
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("PATH"), QStringLiteral("/opt/tolva"));
        QCOMPARE(inode(), first);
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("PATH"), QStringLiteral("/opt/tolva2"));
        QVERIFY(inode() != first);
        QCOMPARE(
            AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("PATH")), QStringLiteral("/opt/tolva2"));
        // An empty text is a value too: the key is kept, written once.
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("EMPTY"), QString());
        const ino_t withEmpty = inode();
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("EMPTY"), QString());
        QCOMPARE(inode(), withEmpty);
        QVERIFY(AppSettings::contains(QStringLiteral("SETUP"), QStringLiteral("EMPTY")));
    }

    // Another program (the launcher, a second copy) changed the key meanwhile: the save still
    // writes its value, as before.
    void changedByAnotherWriterIsWritten()
    {
        AppSettings::save(
            QStringLiteral("SETUP"), QStringLiteral("DBPATH"), QStringLiteral("/a/CORA-CustData.mdb"));
        {
            QSettings other(AppSettings::filePath(), QSettings::IniFormat);
            other.setValue(QStringLiteral("SETUP/DBPATH"), QStringLiteral("/b/CORA-CustData.mdb"));
            other.sync();
            QCOMPARE(other.status(), QSettings::NoError);
        }
        AppSettings::save(
            QStringLiteral("SETUP"), QStringLiteral("DBPATH"), QStringLiteral("/a/CORA-CustData.mdb"));
        QCOMPARE(
            readByQSettings(fileBytes(AppSettings::filePath()), QStringLiteral("SETUP/DBPATH")).toString(),
            QStringLiteral("/a/CORA-CustData.mdb"));
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("DBPATH")),
            QStringLiteral("/a/CORA-CustData.mdb"));
    }

    // Whatever QSettings writes itself passes the check and reads back as written.
    void writtenByQSettingsReadWhole_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "DBPATH"
                               << "/srv/共有/CORA-CustData.mdb";
        QTest::newRow("quote inside") << "COMP"
                                      << "a\"b";
        QTest::newRow("quote first") << "NET_Proxy"
                                     << "\"abc";
        QTest::newRow("lone quote") << "Q"
                                    << "\"";
        QTest::newRow("commas") << "LIST"
                                << "a,b, c";
        QTest::newRow("backslashes") << "WIN"
                                     << "C:\\TOLVACS2\\";
        QTest::newRow("escaped quote text") << "ESC"
                                            << "\\\"";
        QTest::newRow("semicolon and equals") << "MIX"
                                              << "a;b=c";
        QTest::newRow("outer blanks") << "BLANKS"
                                      << "  x  ";
        QTest::newRow("full-width blank") << "WIDE"
                                          << "　顧客 管理　";
        QTest::newRow("line breaks and tab") << "LINES"
                                             << "1行目\n2行目\r\n\t3";
        QTest::newRow("empty") << "EMPTY" << QString();
        QTest::newRow("at sign") << "AT"
                                 << "@Variant(x";
        QTest::newRow("odd key") << "キー \"a=b;c\" [x]"
                                 << "v";
    }
    void writtenByQSettingsReadWhole()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        {
            QSettings s(path, QSettings::IniFormat);
            s.setValue(QStringLiteral("SETUP/FIRST"), QStringLiteral("1"));
            s.setValue(QStringLiteral("SETUP/") + key, value);
            s.setValue(QStringLiteral("SETUP/LAST"), QStringLiteral("ok"));
            s.setValue(QStringLiteral("DM_INFO/") + key, value);
        }
        const QByteArray bytes = fileBytes(path);
        const IniText text(bytes);
        QVERIFY2(text.readWhole(),
            qPrintable(QString::number(text.fault().line) + text.fault().reason + QString::fromUtf8(bytes)));
        QCOMPARE(text.value(QStringLiteral("SETUP"), key), value);
        QCOMPARE(text.value(QStringLiteral("DM_INFO"), key), value);
        QCOMPARE(text.value(QStringLiteral("SETUP"), QStringLiteral("LAST")), QStringLiteral("ok"));
        // Parsed afresh: the QSettings above would give back what it holds of the file.
        QCOMPARE(readByQSettings(bytes, QStringLiteral("SETUP/") + key).toString(), value);
        QCOMPARE(readByQSettings(bytes, QStringLiteral("DM_INFO/") + key).toString(), value);
        QCOMPARE(readByQSettings(bytes, QStringLiteral("SETUP/LAST")).toString(), QStringLiteral("ok"));
    }

    // Hand-edited files: the first line the reader refuses, where QSettings loses or changes a
    // value written there or after it (or calls the file malformed), and what both read whole.
    void handEditedFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line"); // 0: read whole
        QTest::addColumn<QString>("key"); // a value as the text shows it
        QTest::addColumn<QString>("value");
        QTest::newRow("stray quote") << QByteArray(
            "[SETUP]\nNET_Proxy=\"abc\nDBPATH=/srv/CORA-CustData.mdb\n")
                                     << 2 << "DBPATH"
                                     << "/srv/CORA-CustData.mdb";
        QTest::newRow("quote in a value")
            << QByteArray("[SETUP]\nINIT=1\nCOMP=a\"b\nFIRST=1\n") << 3 << "FIRST"
            << "1";
        QTest::newRow("quote in a key") << QByteArray("[SETUP]\n\"INIT=1\nFIRST=1\n") << 2 << "FIRST"
                                        << "1";
        QTest::newRow("quote, CR LF lines")
            << QByteArray("[SETUP]\r\nINIT=1\r\n\r\nX=\"abc\r\nFIRST=1\r\n") << 4 << "FIRST"
            << "1";
        QTest::newRow("quote on the last line") << QByteArray("[SETUP]\nFIRST=1\nX=a\"") << 3 << "X"
                                                << "a\"";
        QTest::newRow("backslash at line end")
            << QByteArray("[SETUP]\nWIN=C:\\dir\\\nFIRST=1\n") << 2 << "FIRST"
            << "1";
        QTest::newRow("no equals sign") << QByteArray("[SETUP]\nINIT=1\nDBPATH /srv/x\n") << 3 << "DBPATH"
                                        << "/srv/x";
        QTest::newRow("semicolon in a value") << QByteArray("[SETUP]\nDBPATH=/a;b\n") << 2 << "DBPATH"
                                              << "/a;b";
        QTest::newRow("section without bracket")
            << QByteArray("[SETUP]\nINIT=1\n[DM_INFO\nX=1\n") << 3 << "INIT"
            << "1";
        QTest::newRow("comments, blank lines, BOM")
            << QByteArray("\xef\xbb\xbf; note\n\n[SETUP]\n  ; another\nDBPATH = /srv/a b\n") << 0 << "DBPATH"
            << "/srv/a b";
        QTest::newRow("quoted semicolon, escaped quote")
            << QByteArray("[SETUP]\nA=\"x;y\"\nB=a\\\"b\n") << 0 << "B"
            << "a\"b";
        QTest::newRow("paired quotes") << QByteArray("[SETUP]\nA=say \"hi\"\n") << 2 << "A"
                                       << "say \"hi\"";
        QTest::newRow("DEL in a value") << QByteArray("[SETUP]\nA=a\x7f"
                                                      "b\nB=\"\x7f\"\n")
                                        << 0 << "A"
                                        << "a\x7f"
                                           "b";
        QTest::newRow("not UTF-8 and control characters in a comment")
            << QByteArray("[SETUP]\n; \xff\xe3\x01 x\nB=1\n") << 0 << "B"
            << "1";
    }
    void handEditedFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const IniText::Fault fault = IniText(text).fault();
        QCOMPARE(fault.line, line);
        QCOMPARE(fault.reason.isEmpty(), line == 0);
        // QSettings itself agrees.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        writeBytes(path, text);
        QSettings s(path, QSettings::IniFormat);
        const bool readAsShown = s.value(QStringLiteral("SETUP/") + key).toString() == value;
        QCOMPARE(readAsShown && s.status() == QSettings::NoError, line == 0);
    }

    // A stray quote: no save or removal touches the file, and the text names it and the line.
    void unreadableFileNeverWritten()
    {
        const QString path = AppSettings::filePath();
        const QByteArray text("[SETUP]\nINIT=1\nNET_Proxy=\"abc\nDBPATH=/srv/CORA-CustData.mdb\nFIRST=1\n");
        writeBytes(path, text);
        QVERIFY(!AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("DBPATH"), QStringLiteral("/x")));
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("INIT"), QStringLiteral("NO"));
        AppSettings::save(QStringLiteral("DM_INFO"), QStringLiteral("NEW"), 1);
        QVERIFY(!AppSettings::remove(QStringLiteral("SETUP"), QStringLiteral("INIT")));
        QCOMPARE(fileBytes(path), text);
        const QString why = AppSettings::unreadableText();
        QVERIFY2(why.contains(path + QStringLiteral(" の 3 行目を読み取れません")), qPrintable(why));
        QVERIFY(why.contains(QStringLiteral("「\"」が閉じていません")));

        // Broken while the program runs: the values read last stay, not the defaults.
        writeBytes(path, QByteArray("[SETUP]\nDBPATH=/srv/CORA-CustData.mdb\n"));
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("DBPATH")),
            QStringLiteral("/srv/CORA-CustData.mdb"));
        writeBytes(path, QByteArray("[SETUP]DBPATH=/srv/CORA-CustData.mdb\n"));
        QVERIFY(!AppSettings::unreadableText().isEmpty());
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("DBPATH")),
            QStringLiteral("/srv/CORA-CustData.mdb"));

        // Mended by hand: written again as before.
        writeBytes(path, QByteArray("[SETUP]\nINIT=1\nNET_Proxy=\"abc\"\n"));
        QVERIFY(AppSettings::unreadableText().isEmpty());
        QVERIFY(AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("FIRST"), QStringLiteral("1")));
        QCOMPARE(
            AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("NET_Proxy")), QStringLiteral("abc"));
        clearSettings();
    }

    // Broken while the program runs, after a save of its own: the settings in force are those of
    // the file's last whole state, the save included, never the defaults; a file deleted, or its
    // folder replaced by a file, is broken as well (a first start, with no file yet, is not).
    // Nothing is written until the file is mended, and the refusal says why.
    void brokenAfterASaveKeepsTheLastWholeState_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("why");
        QTest::newRow("a save, then a stray line") << "stray line"
                                                   << " の 5 行目を読み取れません（";
        QTest::newRow("the file deleted") << "deleted"
                                          << " がありません（";
        QTest::newRow("the file emptied by another program") << "emptied"
                                                             << " が空になっています（";
        QTest::newRow("the folder replaced by a file")
            << "folder is a file"
            << " を読み込めません（フォルダの場所にファイルがあります）";
    }
    void brokenAfterASaveKeepsTheLastWholeState()
    {
        QFETCH(QString, fault);
        QFETCH(QString, why);
        const QString path = AppSettings::filePath();
        const QString folder = QFileInfo(path).absolutePath();
        const QString setup = QStringLiteral("SETUP");
        const QString cti = QStringLiteral("CTICHECK");
        const QByteArray text(
            "[SETUP]\nDBPATH=/srv/CORA-CustData.mdb\nNET_Proxy=proxy.example:8080\nCTICHECK=1\n");
        auto mendFile = [&] {
            if (!QFileInfo(folder).isDir()) {
                QFile::remove(folder);
                QDir().mkpath(folder);
            }
            writeBytes(path, text);
        };
        auto mend = qScopeGuard(mendFile); // also after a failed check
        writeBytes(path, text);
        QCOMPARE(AppSettings::get(setup, cti), QStringLiteral("1"));
        QVERIFY(AppSettings::save(setup, cti, QStringLiteral("0"))); // 常に前面 unticked
        const QByteArray saved = fileBytes(path);
        if (fault == QLatin1String("stray line")) {
            writeBytes(path, saved + "stray line\n");
        } else if (fault == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(path));
        } else if (fault == QLatin1String("emptied")) {
            QFile emptied(path);
            QVERIFY(emptied.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else {
            QVERIFY(QDir(folder).removeRecursively());
            QFile plain(folder);
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        const QByteArray broken = QFileInfo(path).exists() ? fileBytes(path) : QByteArray();

        QCOMPARE(AppSettings::get(setup, cti, QStringLiteral("1")), QStringLiteral("0"));
        QCOMPARE(AppSettings::get(setup, QStringLiteral("DBPATH")), QStringLiteral("/srv/CORA-CustData.mdb"));
        QCOMPARE(AppSettings::get(setup, QStringLiteral("NET_Proxy")), QStringLiteral("proxy.example:8080"));
        const QString unread = AppSettings::unreadableReason();
        QVERIFY2(unread.startsWith(QStringLiteral("設定ファイル ") + path + why), qPrintable(unread));
        const QString refused = AppSettings::write({{setup, cti, QStringLiteral("1")}});
        QCOMPARE(refused, unread);
        QVERIFY(!AppSettings::save(setup, QStringLiteral("INIT"), QStringLiteral("1")));
        QCOMPARE(QFileInfo(path).exists() ? fileBytes(path) : QByteArray(), broken);
        QCOMPARE(QFileInfo(folder).isFile(), fault == QLatin1String("folder is a file"));
        QCOMPARE(AppSettings::get(setup, cti, QStringLiteral("1")), QStringLiteral("0"));

        // Mended: read and written again.
        mend.dismiss();
        mendFile();
        QCOMPARE(AppSettings::get(setup, cti), QStringLiteral("1"));
        QVERIFY(AppSettings::unreadableReason().isEmpty());
        QVERIFY(AppSettings::save(setup, cti, QStringLiteral("0")));
        QCOMPARE(AppSettings::get(setup, cti), QStringLiteral("0"));
    }

    // An empty file that held no values this process knew is simply a file without settings: at
    // the first reading (a start), or emptied after it was read with no values. It is read, and
    // a save writes into it.
    void emptyFileWithoutKnownValuesIsUsed_data()
    {
        QTest::addColumn<QByteArray>("before"); // read before the file is emptied; none: empty at the start
        QTest::newRow("empty at the first reading") << QByteArray();
        QTest::newRow("read with comments only, then emptied") << QByteArray("; by hand\n[SETUP]\n");
    }
    void emptyFileWithoutKnownValuesIsUsed()
    {
        QFETCH(QByteArray, before);
        const QString path = AppSettings::filePath();
        clearSettings();
        writeBytes(path, before);
        QVERIFY(AppSettings::unreadableReason().isEmpty());
        QFile emptied(path);
        QVERIFY(emptied.open(QIODevice::WriteOnly | QIODevice::Truncate));
        emptied.close();
        QCOMPARE(AppSettings::unreadableReason(), QString());
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("INIT"), QStringLiteral("NO")),
            QStringLiteral("NO"));
        QVERIFY(AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("INIT"), QStringLiteral("1")));
        QCOMPARE(fileBytes(path), QByteArray("[SETUP]\nINIT=1\n"));
        clearSettings();
    }

    // A save killed (kill -9) as it renames its temporary copy into place leaves the copy (and
    // its lock) beside the file: the next start, which only reads, or the
    // next save removes it. Only such copies: files that merely look alike stay.
    void leftoverOfAKilledSaveRemoved_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("the next start") << true;
        QTest::newRow("the next save") << false;
    }
    void leftoverOfAKilledSaveRemoved()
    {
        QFETCH(bool, restart);
        const QString path = AppSettings::filePath();
        const QDir folder = QFileInfo(path).absoluteDir();
        const QString setup = QStringLiteral("SETUP");
        clearSettings();
        QVERIFY(AppSettings::save(setup, QStringLiteral("DBPATH"), QStringLiteral("/srv/CORA-CustData.mdb")));
        const QByteArray saved = fileBytes(path);
        const QStringList before = entries(folder);

        // Another copy of the program saves, and is killed as it renames its written copy.
        QTemporaryDir scratch;
        const QString stopped = scratch.filePath(QStringLiteral("stopped"));
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--killed-save"), stopped});
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(stopped), 120000);
        other.kill();
        QVERIFY(other.waitForFinished());
        QStringList left = entries(folder);
        for (const QString &name : before)
            left.removeOne(name);
        QVERIFY2(left.removeOne(QFileInfo(path).fileName() + QStringLiteral(".lock")),
            qPrintable(left.join(u' ')));
        QCOMPARE(left.size(), 1);
        const QString copyName = left.first();
        const QString copy = folder.filePath(copyName);
        QCOMPARE(QFile::permissions(copy) & QFileDevice::Permissions(0x7077),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(fileBytes(copy).contains("KILLED=1"));
        QCOMPARE(fileBytes(path), saved);

        // Files beside it that are not such a copy: names alike, and a folder and a link named
        // in the copy's form.
        const auto alike = [&](const char *tail) {
            const QString name = copyName.chopped(qsizetype(qstrlen(tail))) + QLatin1String(tail);
            return name == copyName ? copyName.chopped(1) + QLatin1Char('Q') : name;
        };
        const QString kept[]
            = {QStringLiteral("TOLVA_VINTRA2.ini.backup"), QStringLiteral("TOLVA_VINTRA2.ini.bak"),
                copyName + QLatin1Char('1'), copyName.chopped(1), QLatin1Char('x') + copyName};
        const QString folderName = alike("q");
        const QString linkName = alike("zz");
        const auto tidy = qScopeGuard([&] {
            for (const QString &name : kept)
                QFile::remove(folder.filePath(name));
            QDir(folder).rmdir(folderName);
            QFile::remove(folder.filePath(linkName));
            QFile::remove(copy);
        });
        for (const QString &name : kept)
            writeBytes(folder.filePath(name), saved);
        QVERIFY(QDir(folder).mkdir(folderName));
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("mine.ini"));
        writeBytes(target, saved);
        QVERIFY(QFile::link(target, folder.filePath(linkName)));

        if (restart) {
            SettingsFile::forget();
            QCOMPARE(
                AppSettings::get(setup, QStringLiteral("DBPATH")), QStringLiteral("/srv/CORA-CustData.mdb"));
        } else {
            QVERIFY(AppSettings::save(setup, QStringLiteral("INIT"), QStringLiteral("1")));
        }
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!AppSettings::contains(setup, QStringLiteral("KILLED")));
        for (const QString &name : kept)
            QCOMPARE(fileBytes(folder.filePath(name)), saved);
        QVERIFY(QFileInfo(folder.filePath(folderName)).isDir());
        QVERIFY(QFileInfo(folder.filePath(linkName)).isSymLink());
        QCOMPARE(fileBytes(target), saved);
        clearSettings();
    }
    // Hand-edited lines: read exactly as they stand, or the line is named and nothing written.
    void handEditedLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line"); // 0: read whole
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("key"); // of SETUP, read as shown
        QTest::addColumn<QString>("value");
        QTest::newRow("header with a key on its line")
            << QByteArray("[SETUP]DBPATH=/srv/shared/CORA-CustData.mdb\nINIT=1\n") << 1
            << "「]」の後ろに文字があります" << QString() << QString();
        QTest::newRow("backslash escape") << QByteArray("[SETUP]\nINIT=1\nNET_Proxy=C:\\data\\q\n") << 3
                                          << "「\\d」" << QString() << QString();
        QTest::newRow("invalid UTF-8") << QByteArray("[SETUP]\nINIT=1\nCOMP=\xe6\x9d\xb1\xe4\xba\n") << 3
                                       << "UTF-8" << QString() << QString();
        QTest::newRow("# comment") << QByteArray(
            "# written by hand\n[SETUP]\n  # DBPATH=/old\nDBPATH=/srv/x\n")
                                   << 0 << QString() << "DBPATH"
                                   << "/srv/x";
        QTest::newRow("not UTF-8 and control characters in # comments")
            << QByteArray("# \xff\xe3\x01\n[SETUP]\n\t#\x80=\x1b\nDBPATH=/srv/x\n") << 0 << QString()
            << "DBPATH"
            << "/srv/x";
        QTest::newRow("# and ; inside values")
            << QByteArray("[SETUP]\nCOMP=a#b\nQ=\"x;y\"\n") << 0 << QString() << "COMP"
            << "a#b";
        QTest::newRow("lone CR") << QByteArray("[SETUP]\nINIT=1\rDBPATH=/srv/x\n") << 2 << "CR" << QString()
                                 << QString();
        QTest::newRow("unquoted comma")
            << QByteArray("[SETUP]\nINIT=1\nDBPATH=/srv/a,b\n") << 3 << "「,」" << QString() << QString();
        QTest::newRow("quote inside a value")
            << QByteArray("[SETUP]\nA=say \"hi\"\n") << 2 << "「\\\"」" << QString() << QString();
        QTest::newRow("escape beyond U+FFFF")
            << QByteArray("[SETUP]\nA=x\\x10000y\n") << 2 << "「\\x10000」の文字" << QString() << QString();
        QTest::newRow("key twice") << QByteArray("[SETUP]\nDBPATH=/a\nINIT=1\nDBPATH=/b\n") << 4 << "2 行目"
                                   << QString() << QString();
        QTest::newRow("U+FEFF first in a value")
            << QByteArray("[SETUP]\nINIT=1\nFIRST=\xef\xbb\xbf"
                          "1\n")
            << 3 << "値の初めに見えない文字（U+FEFF）" << QString() << QString();
        QTest::newRow("U+FEFF first in a quoted value") << QByteArray("[SETUP]\nQ=\"\xef\xbb\xbf"
                                                                      "1\"\n")
                                                        << 2 << "U+FEFF" << QString() << QString();
        QTest::newRow("U+FEFF after an escape that starts the value") << QByteArray(
            "[SETUP]\nY=\\t\xef\xbb\xbf"
            "b\n") << 2 << "U+FEFF" << QString() << QString();
        QTest::newRow("U+FEFF first in a key")
            << QByteArray("[SETUP]\n  \xef\xbb\xbfINIT=1\n") << 2 << "項目名の先頭" << QString() << QString();
        QTest::newRow("U+FEFF first in a section name") << QByteArray("[\xef\xbb\xbfSETUP]\nINIT=1\n") << 1
                                                        << "セクション名の先頭" << QString() << QString();
        QTest::newRow("U+FEFF after an escape and inside") << QByteArray("[SETUP]\nY=a\\t\xef\xbb\xbf"
                                                                         "b\xef\xbb\xbf\n")
                                                           << 0 << QString() << "Y"
                                                           << "a\t\uFEFFb\uFEFF";
        QTest::newRow("CR LF, the last LF missing")
            << QByteArray("[SETUP]\r\nINIT=1\r\nDBPATH=/srv/x\r") << 0 << QString() << "DBPATH"
            << "/srv/x";
        QTest::newRow("a CR after the last LF")
            << QByteArray("[SETUP]\nDBPATH=/srv/x\n\r") << 0 << QString() << "DBPATH"
            << "/srv/x";
        QTest::newRow("two CRs at the end")
            << QByteArray("[SETUP]\nDBPATH=/srv/x\r\r") << 2 << "CR" << QString() << QString();
        QTest::newRow("BOM, CR LF, escapes as the program writes them")
            << QByteArray("\xef\xbb\xbf[SETUP]\r\nWIN=C:\\\\data\\\\q\r\nQ=\"a, b\"\r\n") << 0 << QString()
            << "WIN"
            << "C:\\data\\q";
    }
    void handEditedLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, reason);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString path = AppSettings::filePath();
        writeBytes(path, text);
        const QString why = AppSettings::unreadableText();
        if (line != 0) {
            QVERIFY2(
                why.contains(QStringLiteral(" の %1 行目を読み取れません（").arg(line)), qPrintable(why));
            QVERIFY2(why.contains(reason), qPrintable(why));
            QVERIFY(
                !AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("INIT"), QStringLiteral("NO")));
            QVERIFY(!AppSettings::remove(QStringLiteral("SETUP"), QStringLiteral("INIT")));
            QCOMPARE(fileBytes(path), text);
        } else {
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), key), value);
            QVERIFY(AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("NEW"), QStringLiteral("1")));
            QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), key), value);
        }
        clearSettings();
    }

    // Files the program wrote, and one written by hand, edited a byte at a time: each copy is
    // either refused at the line a plain reading of the syntax refuses, or every key reads as
    // that reading gives it (and as QSettings, which wrote the files before, gives it).
    void editedCopiesReadAsWrittenOrRefused()
    {
        const QString path = AppSettings::filePath();
        clearSettings();
        const QString setup = QStringLiteral("SETUP");
        const QString dm = QStringLiteral("DM_INFO");
        QString longValue;
        for (int i = 0; i < 12; ++i)
            longValue += QStringLiteral("長い値 long, \"value\"; %1 = \\ #").arg(i);
        const QList<std::array<QString, 3>> written = {
            {setup, QStringLiteral("DBPATH"), QStringLiteral("/srv/共有/CORA-CustData.mdb")},
            {setup, QStringLiteral("QUOTE"), QStringLiteral("a\"b")},
            {setup, QStringLiteral("QFIRST"), QStringLiteral("\"abc")},
            {setup, QStringLiteral("LIST"), QStringLiteral("a,b, c")},
            {setup, QStringLiteral("NET_Proxy"), QStringLiteral("C:\\data\\q")},
            {setup, QStringLiteral("MIX"), QStringLiteral("a;b=c #d")},
            {setup, QStringLiteral("BLANKS"), QStringLiteral("  x  ")},
            {setup, QStringLiteral("WIDE"), QStringLiteral("　顧客 管理　")},
            {setup, QStringLiteral("LINES"), QStringLiteral("1行目\n2行目\r\n\t3")},
            {setup, QStringLiteral("EMPTY"), QString()},
            {setup, QStringLiteral("AT"), QStringLiteral("@home")},
            {setup, QStringLiteral("ATTYPE"), QStringLiteral("@Variant(x)")},
            {setup, QStringLiteral("CTRL"),
                QStringLiteral("a\x01"
                               "1b\x7f")},
            {setup, QStringLiteral("HASH"), QStringLiteral("#not a comment")},
            {setup, QStringLiteral("BRACKET"), QStringLiteral("[SETUP]")},
            {setup, QStringLiteral("TABS"), QStringLiteral("\tx\t")},
            {setup, QStringLiteral("odd key=;[x]"), QStringLiteral("v")},
            {setup, QStringLiteral("キー"), QStringLiteral("値")},
            {dm, QStringLiteral("LONG"), longValue},
            {dm, QStringLiteral("NOTE"), QStringLiteral("a\\x41")},
            {dm, QStringLiteral("END"), QStringLiteral("end\\")},
            {dm, QStringLiteral("POS"), QStringLiteral("12")},
            {dm, QStringLiteral("BOMFIRST"), QStringLiteral("\uFEFF先頭")},
            {dm, QStringLiteral("BOMLATER"), QStringLiteral("a\t\uFEFFb\uFEFF")},
        };
        for (const auto &w : written)
            QVERIFY(AppSettings::save(w[0], w[1], w[2]));
        for (const auto &w : written)
            QCOMPARE(AppSettings::get(w[0], w[1]), w[2]);
        const QByteArray byProgram = fileBytes(path);
        const QByteArray byHand("\xef\xbb\xbf; settings written by hand\r\n"
                                "# second comment\r\n"
                                "\r\n"
                                "[SETUP]\r\n"
                                "  DBPATH = /srv/share/CORA-CustData.mdb\r\n"
                                "INIT=1\r\n"
                                "; proxy below\r\n"
                                "NET_Proxy = \"proxy.example:8080\"  \r\n"
                                "WIN=C:\\\\data\\\\q\r\n"
                                "\t# indented comment\r\n"
                                "\r\n"
                                "[DM_INFO]\r\n"
                                "POS_X=12\r\n"
                                "#POS_Y=3\r\n"
                                "TITLE=\"a, b; c\"\r\n"
                                "MEMO=full　width and a#hash\r\n");
        QTemporaryDir dir;
        int copies = 0;
        int refused = 0;
        for (const QByteArray &base : {byProgram, byHand}) {
            const plain::Reading original = plain::read(base);
            QCOMPARE(original.badLine, 0);
            writeBytes(path, base);
            for (const auto &e : original.entries)
                QCOMPARE(AppSettings::get(e[0], e[1]), e[2]);
            for (const QByteArray &copy : editedCopies(base)) {
                const QString failure = checkCopy(copy, original, dir.filePath(QString::number(copies)));
                QVERIFY2(failure.isEmpty(), qPrintable(failure));
                ++copies;
                refused += plain::read(copy).badLine != 0;
            }
        }
        qInfo("%d edited copies, %d of them refused", copies, refused);
        // Both outcomes were tried many times.
        QVERIFY2(refused > 1000 && copies - refused > 1000,
            qPrintable(QStringLiteral("%1 copies, %2 refused").arg(copies).arg(refused)));
        clearSettings();
    }

    // A file whose last line ends in a lone CR: a save keeps that line's bytes, and a line added
    // after it completes its CR LF.
    void saveAfterALastLoneCr_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("saved");
        const QByteArray crlf("[SETUP]\r\nINIT=1\r\nDBPATH=/srv/x\r");
        QTest::newRow("changed value") << crlf << "SETUP"
                                       << "DBPATH" << QByteArray("[SETUP]\r\nINIT=1\r\nDBPATH=2\r");
        QTest::newRow("new key") << crlf << "SETUP"
                                 << "NEW" << QByteArray("[SETUP]\r\nINIT=1\r\nDBPATH=/srv/x\r\nNEW=2\r\n");
        QTest::newRow("new section")
            << crlf << "DM_INFO"
            << "NEW" << QByteArray("[SETUP]\r\nINIT=1\r\nDBPATH=/srv/x\r\n\r\n[DM_INFO]\r\nNEW=2\r\n");
        QTest::newRow("CR after the last LF, new key") << QByteArray("[SETUP]\nINIT=1\n\r") << "SETUP"
                                                       << "NEW" << QByteArray("[SETUP]\nINIT=1\nNEW=2\n\r");
        QTest::newRow("CR after the last LF, new section")
            << QByteArray("[SETUP]\nINIT=1\n\r") << "DM_INFO"
            << "NEW" << QByteArray("[SETUP]\nINIT=1\n\r\n[DM_INFO]\nNEW=2\n");
    }
    void saveAfterALastLoneCr()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, saved);
        const QString path = AppSettings::filePath();
        writeBytes(path, text);
        QVERIFY(AppSettings::save(section, key, QStringLiteral("2")));
        QCOMPARE(fileBytes(path), saved);
        QCOMPARE(AppSettings::get(section, key), QStringLiteral("2"));
        clearSettings();
    }

    // Edits of the text itself: a section whose header is the last line, a removal that takes the
    // keys under the key (and no other), a key spelt as QSettings spells it, and a value that
    // could not be read back (a lone surrogate) refused with the text as it was.
    void textEdits()
    {
        IniText text(QByteArrayLiteral("# mine\n[CLASSES]"));
        QVERIFY(
            text.set(QStringLiteral("CLASSES"), QStringLiteral("CLSID/{a}/Default"), QStringLiteral("x")));
        QVERIFY(text.set(QStringLiteral("CLASSES"), QStringLiteral("CLSID/{a}/ProgID"), QStringLiteral("p")));
        QVERIFY(
            text.set(QStringLiteral("CLASSES"), QStringLiteral("CLSID/{ab}/Default"), QStringLiteral("y")));
        QVERIFY(text.set(QStringLiteral("CLASSES"), QStringLiteral("odd key"), QStringLiteral("@x")));
        QCOMPARE(text.text(),
            QByteArrayLiteral("# mine\n[CLASSES]\nCLSID\\%7Ba%7D\\Default=x\nCLSID\\%7Ba%7D\\ProgID=p\n"
                              "CLSID\\%7Bab%7D\\Default=y\nodd%20key=@@x\n"));
        QVERIFY(text.remove(QStringLiteral("CLASSES"), QStringLiteral("CLSID/{a}")));
        QCOMPARE(text.keys(QStringLiteral("CLASSES")),
            QStringList({QStringLiteral("CLSID/{ab}/Default"), QStringLiteral("odd key")}));
        QCOMPARE(text.value(QStringLiteral("CLASSES"), QStringLiteral("odd key")), QStringLiteral("@x"));
        const QByteArray before = text.text();
        QVERIFY(
            !text.set(QStringLiteral("CLASSES"), QStringLiteral("BAD"), QString(QChar(char16_t(0xD800)))));
        QCOMPARE(text.text(), before);
        QVERIFY(text.readWhole());
    }

    // A save changes the line of its key and nothing else: comments, blank lines, order and
    // CR LF stay byte for byte; a new key goes after the last key of its section.
    void saveKeepsEveryOtherByte()
    {
        const QString path = AppSettings::filePath();
        const QByteArray text("; TOLVA settings, edited by hand\r\n"
                              "# keep this\r\n"
                              "\r\n"
                              "[DM_INFO]\r\n"
                              "POS_X=12\r\n"
                              "\r\n"
                              "[SETUP]\r\n"
                              "  INIT = 1\r\n"
                              "; the shared database\r\n"
                              "DBPATH=/srv/old/CORA-CustData.mdb\r\n"
                              "NET_Proxy = \"proxy.example:8080\"\r\n"
                              "# end of SETUP\r\n"
                              "\r\n"
                              "[OTHER]\r\n"
                              "Z=1");
        writeBytes(path, text);
        QByteArray expected = text;
        auto saved = [&](const char *section, const char *key, const QString &value) {
            return AppSettings::save(QString::fromLatin1(section), QString::fromLatin1(key), value);
        };
        QVERIFY(saved("SETUP", "DBPATH", QStringLiteral("/srv/new/CORA-CustData.mdb")));
        expected.replace("DBPATH=/srv/old/", "DBPATH=/srv/new/");
        QCOMPARE(fileBytes(path), expected);

        QVERIFY(saved("SETUP", "FIRST", QStringLiteral("1")));
        expected.replace("\"proxy.example:8080\"\r\n", "\"proxy.example:8080\"\r\nFIRST=1\r\n");
        QCOMPARE(fileBytes(path), expected);

        QVERIFY(saved("SETUP", "INIT", QStringLiteral("a, b")));
        expected.replace("  INIT = 1\r\n", "  INIT = \"a, b\"\r\n");
        QCOMPARE(fileBytes(path), expected);

        QVERIFY(AppSettings::remove(QStringLiteral("SETUP"), QStringLiteral("FIRST")));
        expected.replace("FIRST=1\r\n", "");
        QCOMPARE(fileBytes(path), expected);

        // A new section goes at the end of the file, after a blank line.
        QVERIFY(saved("NEWSEC", "K", QStringLiteral("C:\\data")));
        expected += "\r\n\r\n[NEWSEC]\r\nK=C:\\\\data\r\n";
        QCOMPARE(fileBytes(path), expected);
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("INIT")), QStringLiteral("a, b"));
        QCOMPARE(AppSettings::get(QStringLiteral("NEWSEC"), QStringLiteral("K")), QStringLiteral("C:\\data"));
        clearSettings();
    }
};

// The save a test kills stops here: its copy written and named, not yet renamed.
extern "C" int rename(const char *from, const char *to)
{
    using Rename = int (*)(const char *, const char *);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    if (g_stopAtRename) {
        const int made = ::open(g_stopAtRename, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (made >= 0)
            ::close(made);
        for (;;)
            ::pause();
    }
    return real(from, to);
}

// leftoverOfAKilledSaveRemoved starts this program again (with the same settings folder) for
// the save it kills.
int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--killed-save") == 0) {
        QCoreApplication app(argc, argv);
        g_stopAtRename = argv[2];
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("KILLED"), QStringLiteral("1"));
        return 1; // not reached
    }
    tolva::test::isolateEnvironment();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tolva::installUiFont();
    TestAppSettings tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_appsettings.moc"
