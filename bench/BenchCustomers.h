/*
 * Builds a database file for benchmarks. FixtureDb lays down the file, then a single transaction
 * inserts customers rows numbered 1 to customers, each with text made from its number.
 */
#pragma once
// A database file of the current version holding `customers` generated customers, for the
// benchmarks that start from the search workbench's hit list.
#include "testsupport/FixtureDb.h"

#include <QSqlDatabase>
#include <QSqlQuery>

inline void makeCustomerFile(const QString &path, int customers)
{
    tolva::test::FixtureDb::makeFile(path, 5);
    {
        // The connection is named so that removeDatabase can drop it; the inner block ends q and d
        // first.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gen"));
        d.setDatabaseName(path);
        d.open();
        QSqlQuery q(d);
        // All the inserts share one commit.
        d.transaction();
        q.prepare(QStringLiteral(
            "INSERT INTO T_CUST_MAIN (CustNo, CustType, CustClass, CompName_Kanji, Post, Tanto, ZipCD, Todo,"
            " addr1, addr2, tel1, email, biko) VALUES"
            " (?,0,0,?,'営業部','山田',?,'東京都','千代田区',?,?,?,'備考です')"));
        for (int i = 1; i <= customers; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("株式会社テスト商事%1").arg(i));
            // The zip code uses the number mod 10000, padded to four digits: 7 gives "100-0007",
            // 12345 gives "100-2345".
            q.addBindValue(QStringLiteral("100-%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
            // For example, 10 gives "2-11".
            q.addBindValue(QStringLiteral("%1-%2").arg(i % 9 + 1).arg(i % 30 + 1));
            q.addBindValue(QStringLiteral("03-%1").arg(i, 8, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("c%1@example.jp").arg(i));
            q.exec();
        }
        d.commit();
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gen"));
}
