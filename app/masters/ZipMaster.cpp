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
// to the next double quote.
QStringList fields(const QString &line)
{
    QStringList out;
    qsizetype pos = 0;
    const qsizetype n = line.size();
    while (true) {
        QString f;
        if (pos < n && line.at(pos) == QLatin1Char('"')) {
            const qsizetype close = line.indexOf(QLatin1Char('"'), pos + 1);
            const qsizetype end = close < 0 ? n : close;
            f = line.mid(pos + 1, end - pos - 1);
            pos = close < 0 ? n : close + 1;
        }
        while (pos < n && line.at(pos) != QLatin1Char(','))
            f += line.at(pos++);
        out << f;
        if (pos >= n)
            break;
        ++pos; // the comma
    }
    return out;
}

bool allDigits(const QString &s)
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
        throw DbError(QStringLiteral("no SQLite connection"));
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
        for (const QString *v : values) {
            const QByteArray utf8 = v->toUtf8();
            sqlite3_bind_text(m_stmt, i++, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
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
    const QStringList lines = decoded.text.split(QLatin1Char('\n'));
    out.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() && i == lines.size() - 1)
            break; // the final line end
        const QStringList f = fields(line);
        if (f.size() < 9)
            throw ZipFileError(QStringLiteral("%1行目: 項目が足りません。").arg(i + 1).toStdString());
        if (!allDigits(f.at(0)))
            throw ZipFileError(QStringLiteral("%1行目: 全国地方公共団体コードが数字ではありません。").arg(i + 1).toStdString());
        ZipLine z;
        z.shikuCD = QString::number(f.at(0).toLongLong()).rightJustified(5, QLatin1Char('0'));
        z.postNo = f.at(2);
        z.todofuken = f.at(6);
        z.shicho = f.at(7);
        z.choumei = f.at(8);
        out.append(z);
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
        for (const ZipLine &z : lines) {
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

QVector<ZipMaster::Row> ZipMaster::list()
{
    db().connect();
    const RowSet rows = db().select(BoundSql(QStringLiteral(
        "SELECT PostNo, COALESCE(Todofuken,'') AS T, COALESCE(Shicho,'') AS S, COALESCE(Choumei,'') AS C"
        " FROM M_ZipCode")));
    QVector<Row> out;
    out.reserve(rows.count());
    for (const QSqlRecord &r : rows)
        out.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString()});
    return out;
}

} // namespace tolva
