#pragma once
// Work tables of the list reports in a fresh database file, for the list-report tests.
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "ui/DbBoxes.h"
#include "testsupport/TestMain.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace tolva::test {

inline const QStringList &custListColumns()
{
    static const QStringList c{"顧客番号", "区分", "種別", "会社名", "部署", "担当者", "電話番号1",
                               "電話番号2", "メールアドレス", "ＦＡＸ番号", "郵便番号", "住所", "備考"};
    return c;
}

inline const QStringList &chagColumns()
{
    static const QStringList c{"Prt_No", "社員番号", "氏名_kana", "氏名_kanji", "性別", "部署", "郵便番号",
                               "都道府県", "住所", "電話番号", "携帯番号", "Mail", "携帯Mail", "ＦＡＸ番号",
                               "誕生日", "雇用", "入社日", "退社日", "備考"};
    return c;
}

inline QString tableSql(const QString &name, const QStringList &columns)
{
    QStringList defs;
    for (const QString &c : columns)
        defs << QLatin1Char('"') + c + QStringLiteral("\" TEXT");
    return QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") + defs.join(QStringLiteral(", "))
        + QLatin1Char(')');
}

// A database file with the empty templates PRT_CustList and PRT_CHAG, opened as DBConn.
inline void openListDatabase(const QString &fileName)
{
    db().close();
    const QString path = isolatedRoot() + QLatin1Char('/') + fileName;
    QFile::remove(path);
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        d.setDatabaseName(path);
        d.open();
        QSqlQuery q(d);
        q.exec(tableSql(QStringLiteral("PRT_CustList"), custListColumns()));
        q.exec(tableSql(QStringLiteral("PRT_CHAG"), chagColumns()));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    globals().dbPath = path;
    DBOpen();
}

inline void insertRow(const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList quoted, marks;
    for (const QString &c : columns) {
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    db().exec(BoundSql(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + quoted.join(',')
                           + QStringLiteral(") VALUES (") + marks.join(',') + QLatin1Char(')'),
                       values));
}

} // namespace tolva::test
