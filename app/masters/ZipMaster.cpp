#include "masters/ZipMaster.h"

#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "common/DbError.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>

#include <sqlite3.h>

namespace tolva {

namespace {

// Splits one line into fields: commas separate, a field that starts with a double quote runs
// to the next double quote (its quotes are not part of it). Views into the line, no copies.
int fields(QStringView line, QStringView *out, int max)
{
    int count = 0;
    qsizetype pos = 0;
    const qsizetype n = line.size();
    while (count < max) {
        qsizetype begin = pos;
        qsizetype end;
        if (pos < n && line.at(pos) == QLatin1Char('"')) {
            const qsizetype close = line.indexOf(QLatin1Char('"'), pos + 1);
            begin = pos + 1;
            end = close < 0 ? n : close;
            pos = close < 0 ? n : close + 1;
            // Text after the closing quote up to the comma is dropped with the quotes.
            const qsizetype comma = line.indexOf(QLatin1Char(','), pos);
            pos = comma < 0 ? n : comma;
        } else {
            const qsizetype comma = line.indexOf(QLatin1Char(','), pos);
            end = comma < 0 ? n : comma;
            pos = end;
        }
        out[count++] = line.mid(begin, end - begin);
        if (pos >= n)
            break;
        ++pos; // the comma
    }
    return count;
}

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

sqlite3 *nativeHandle()
{
    const QVariant v = db().handle().driver()->handle();
    if (qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("SQLite の接続ではありません。"));
    return *static_cast<sqlite3 *const *>(v.data());
}

// One prepared statement run once per row, on the program's own connection.
class Insert
{
public:
    Insert(sqlite3 *h, const char *sql) : m_h(h)
    {
        if (sqlite3_prepare_v2(h, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    void run(std::initializer_list<const QString *> values)
    {
        int i = 1;
        // The texts outlive the step, so SQLite may read them in place.
        for (const QString *v : values)
            sqlite3_bind_text16(m_stmt, i++, v->utf16(), int(v->size() * 2), SQLITE_STATIC);
        if (sqlite3_step(m_stmt) != SQLITE_DONE) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(m_h));
            sqlite3_reset(m_stmt);
            throw DbError(error);
        }
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3 *m_h;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace

bool ZipMaster::isNationalFileName(const QString &path)
{
    return QFileInfo(path).fileName().toUpper() == QStringLiteral("KEN_ALL.CSV");
}

QVector<ZipLine> ZipMaster::read(const QByteArray &bytes)
{
    const Cp932Codec::Decoded decoded = Cp932Codec::decode(bytes, Cp932Codec::Mode::Strict);
    if (!decoded.ok) {
        const int line = int(bytes.left(decoded.badOffset).count('\n')) + 1;
        throw ZipFileError(QStringLiteral("%1行目: 文字コードを読み取れません。").arg(line).toStdString());
    }
    QVector<ZipLine> out;
    const QString &text = decoded.text;
    out.reserve(text.count(QLatin1Char('\n')) + 1);
    qsizetype start = 0;
    int lineNo = 0;
    QStringView previousCode;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        start = end + 1;
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QStringView f[9];
        if (fields(line, f, 9) < 9)
            throw ZipFileError(QStringLiteral("%1行目: 項目が足りません。").arg(lineNo).toStdString());
        if (!allDigits(f[0]))
            throw ZipFileError(QStringLiteral("%1行目: 全国地方公共団体コードが数字ではありません。")
                                   .arg(lineNo)
                                   .toStdString());
        // Taken as a number, so "1101" is 01101; a code of more digits would be cut into a wrong
        // prefecture code.
        qsizetype zeros = 0;
        while (zeros < f[0].size() - 1 && f[0].at(zeros) == QLatin1Char('0'))
            ++zeros;
        if (f[0].size() - zeros > 5)
            throw ZipFileError(QStringLiteral("%1行目: 全国地方公共団体コードが5桁を超えています。")
                                   .arg(lineNo)
                                   .toStdString());
        const qint64 code = f[0].toLongLong();
        ZipLine z;
        // A city's lines come together: texts equal to the line before share its copy.
        const ZipLine *prev = out.isEmpty() ? nullptr : &out.constLast();
        if (prev && f[0] == previousCode)
            z.shikuCD = prev->shikuCD;
        else
            z.shikuCD = QString::number(code).rightJustified(5, QLatin1Char('0'));
        previousCode = f[0];
        z.postNo = f[2].toString();
        z.todofuken = prev && f[6] == prev->todofuken ? prev->todofuken : f[6].toString();
        z.shicho = prev && f[7] == prev->shicho ? prev->shicho : f[7].toString();
        z.choumei = f[8].toString();
        out.append(std::move(z));
    }
    return out;
}

void ZipMaster::rebuild(const QVector<ZipLine> &lines)
{
    db().connect();
    Transaction t;
    db().exec(BoundSql(QStringLiteral("DELETE FROM M_ZipCode")));
    db().exec(BoundSql(QStringLiteral("DELETE FROM QRX_SUB_CID")));
    sqlite3 *h = nativeHandle();
    {
        Insert zip(h, "INSERT INTO M_ZipCode (PostNo, Todofuken, Shicho, Choumei) VALUES (?, ?, ?, ?)");
        for (const ZipLine &z : lines)
            zip.run({&z.postNo, &z.todofuken, &z.shicho, &z.choumei});
    }
    {
        Insert city(h, "INSERT INTO QRX_SUB_CID (TodoCD, TodoName, ShikuCD, ShikuName) VALUES (?, ?, ?, ?)");
        QSet<QString> seen;
        const ZipLine *previous = nullptr;
        for (const ZipLine &z : lines) {
            // The national file lists a city's lines together: most repeats are the line before.
            const bool repeat = previous && previous->shikuCD == z.shikuCD
                && previous->todofuken == z.todofuken && previous->shicho == z.shicho;
            previous = &z;
            if (repeat)
                continue;
            const QString key = z.shikuCD + QChar(0) + z.todofuken + QChar(0) + z.shicho;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            const QString todoCD = z.shikuCD.left(2);
            city.run({&todoCD, &z.todofuken, &z.shikuCD, &z.shicho});
        }
    }
    t.commit();
}

RowSet ZipMaster::list()
{
    db().connect();
    return db().select(BoundSql(QStringLiteral(
        "SELECT PostNo, COALESCE(Todofuken,'') AS T, COALESCE(Shicho,'') AS S, COALESCE(Choumei,'') AS C"
        " FROM M_ZipCode")));
}

} // namespace tolva
