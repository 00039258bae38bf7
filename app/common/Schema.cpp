/*
 * Loads schema scripts and a CSV master from compiled-in Qt resources and runs them on the
 * caller's connection. splitStatements cuts a script apart, runScript sends each piece through
 * exec, which turns any prepare or run failure into DbError with up to 200 characters of the SQL.
 * createVersion1 runs both scripts and the CSV load in one immediate transaction.
 */
#include "common/Schema.h"

#include "common/DbError.h"

#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

// Resources of a static library are registered explicitly.
static void initSchemaResources()
{
    Q_INIT_RESOURCE(schema);
}

namespace tolva::schema {

namespace {

void exec(QSqlDatabase &conn, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(conn);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text() + QStringLiteral(" [") + sql.left(200) + QLatin1Char(']'));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(q.lastError().text() + QStringLiteral(" [") + sql.left(200) + QLatin1Char(']'));
    q.finish();
}

} // namespace

QString resourceText(const QString &fileName)
{
    // The static initialiser calls initSchemaResources once, on the first call, before any
    // resource path is opened.
    static const bool registered = (initSchemaResources(), true);
    Q_UNUSED(registered);
    QFile f(QStringLiteral(":/schema/") + fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("スキーマのファイルがありません: ") + fileName);
    return QString::fromUtf8(f.readAll());
}

QStringList splitStatements(const QString &script)
{
    QStringList out;
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        // Inside a quote each character is copied unchanged, so a ';' or '--' there is kept; a
        // doubled quote closes and reopens at once, so 'it''s' stays whole.
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        // Skips the comment up to its newline but not past it; a newline is added back so the
        // words on either side stay apart.
        if (c == QLatin1Char('-') && i + 1 < script.size() && script.at(i + 1) == QLatin1Char('-')) {
            while (i < script.size() && script.at(i) != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

void runScript(QSqlDatabase &conn, const QString &script)
{
    for (const QString &statement : splitStatements(script))
        exec(conn, statement);
}

MasterCounts loadPrefecturesAndCities(QSqlDatabase &conn)
{
    const QStringList lines = resourceText(QStringLiteral("prefectures-and-cities.csv"))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    MasterCounts counts;
    QSet<QString> prefectures;
    // The reported line number, i + 1, counts non-empty lines from 1 with the header included.
    // Fields are split at every comma, so no field may hold one.
    for (qsizetype i = 1; i < lines.size(); ++i) { // line 0 is the header
        const QStringList f = lines.at(i).trimmed().split(QLatin1Char(','));
        if (f.size() != 4)
            throw DbError(QStringLiteral("都道府県・市区町村の一覧の%1行目が正しくありません。").arg(i + 1));
        // Each prefecture is inserted once, on the first row with its code; later rows with that
        // code add only their city.
        if (!prefectures.contains(f[0])) {
            prefectures.insert(f[0]);
            exec(conn, QStringLiteral("INSERT INTO QRX_SUB_TOD (TodoCD, TodoName) VALUES (?, ?)"),
                {f[0], f[1]});
            ++counts.prefectures;
        }
        exec(conn,
            QStringLiteral(
                "INSERT INTO QRX_SUB_CID (TodoCD, TodoName, ShikuCD, ShikuName) VALUES (?, ?, ?, ?)"),
            {f[0], f[1], f[2], f[3]});
        ++counts.cities;
    }
    return counts;
}

void createVersion1(QSqlDatabase &conn)
{
    // Takes the write lock at once, so the whole build is a single transaction.
    exec(conn, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        runScript(conn, resourceText(QStringLiteral("01-tables.sql")));
        runScript(conn, resourceText(QStringLiteral("02-rows.sql")));
        loadPrefecturesAndCities(conn);
        exec(conn, QStringLiteral("COMMIT"));
    } catch (...) {
        // A failure of ROLLBACK itself is ignored, so the original exception is the one rethrown.
        QSqlQuery(conn).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace tolva::schema
