#include "common/WorkTables.h"

#include "common/Database.h"
#include "common/DbError.h"

#include <QRegularExpression>

#include <stdexcept>

namespace tolva {

namespace {

const QRegularExpression &pattern()
{
    static const QRegularExpression re(QStringLiteral("^(PRT_CustList|PRT_DM_Y|PRT_FAX_SEND)([0-9]{14})$"));
    return re;
}

QString checked(const QString &name)
{
    if (!isWorkTableName(name))
        throw DbError(QStringLiteral("作業テーブル名が正しくありません: ") + name);
    return name;
}

} // namespace

QString workTableName(const QString &templateName, const QDateTime &when)
{
    const QString name = templateName + when.toString(QStringLiteral("yyyyMMddHHssmm"));
    if (!isWorkTableName(name))
        throw std::invalid_argument("印刷用の作業テーブルの元ではありません: " + templateName.toStdString());
    return name;
}

bool isWorkTableName(const QString &name)
{
    return pattern().match(name).hasMatch();
}

void createWorkTable(const QString &name)
{
    try {
        const QString table = checked(name);
        const QString templateName = pattern().match(table).captured(1);
        db().connect();
        Transaction t;
        // A TEMP table belongs to this connection: another PC filling in the same second gets a
        // table of its own, and a crash leaves nothing behind in the shared file.
        db().exec(BoundSql(
            QStringLiteral("CREATE TEMP TABLE \"%1\" AS SELECT * FROM main.%2").arg(table, templateName)));
        t.commit();
    } catch (const DbError &e) {
        throw WorkTableCreateError(e.message(), e.isBusy(), e.isGivenUp()); // a lock wait stays one
    }
}

void dropWorkTable(const QString &name)
{
    if (name.isEmpty())
        return;
    const QString table = checked(name);
    db().connect();
    Transaction t;
    db().exec(BoundSql(QStringLiteral("DROP TABLE temp.\"%1\"").arg(table)));
    t.commit();
}

} // namespace tolva
