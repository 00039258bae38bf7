/*
 * Opens a second SQLite connection, named "otherPc", to a given database file so a test can change
 * it as another client would; exec prepares the statement, binds values in order and returns
 * whether it ran.
 */
#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace tolva::test {

// A second connection to the same database file: another PC working on it.
class OtherPc
{
public:
    explicit OtherPc(const QString &path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherPc"));
        m_db.setDatabaseName(path);
        // A statement blocked by another connection's lock waits at most about 200 ms before
        // failing.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
        m_db.open();
    }
    ~OtherPc()
    {
        m_db.close();
        m_db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("otherPc"));
    }
    OtherPc(const OtherPc &) = delete;
    OtherPc &operator=(const OtherPc &) = delete;

    bool exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(m_db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec();
    }

private:
    QSqlDatabase m_db;
};

} // namespace tolva::test
