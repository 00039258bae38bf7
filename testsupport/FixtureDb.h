#pragma once
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

// A database file for one test, made from the shipped schema and brought to version 1 to 5
// by the real version steps, in a temporary folder of its own. The constructor points
// globals().dbPath at it and opens DBConn; the destructor closes DBConn.
//
//   tolva::test::FixtureDb fx;        // version 5, the state after the first login
//   tolva::test::FixtureDb old(1);    // the shipped state
//
// The administrator (ChagCD 1) logs in with kAdminPassword.
//
// Rows for a test: each builder writes a row with plain defaults (see FixtureDb.cpp) and the
// test's own values over them, and returns its key, taken from the real counter (a key the test
// gives is used and the counter raised past it):
//
//   const qint32 c = fx.addCustomer({{"CompName_Kanji", "山田商事"}, {"tel1", "03-1234-5678"}});
//   fx.addMemo(c, {{"ST_MEMO", "電話あり"}});
//   const qint32 run = fx.addMailRun({{"MailTitle", "春のご案内"}});
//   fx.addMailRecipient(run, c);      // title, date and sender from the run
//   QCOMPARE(test::FixtureDb::row("T_CUST_MAIN", "CustNo", c).value("tel1_SR"), "0312345678");
namespace tolva::test {

class FixtureDb
{
public:
    static constexpr const char *kAdminPassword = "ADMIN";

    explicit FixtureDb(int version = 5);
    ~FixtureDb();
    FixtureDb(const FixtureDb &) = delete;
    FixtureDb &operator=(const FixtureDb &) = delete;

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // Writes a file at path at the given version; leaves DBConn and globals().dbPath as
    // they were. Throws std::runtime_error on failure.
    static void makeFile(const QString &path, int version);

    // T_CUST_MAIN; tel1_SR and tel2_SR follow tel1 and tel2 unless given.
    static qint32 addCustomer(const QVariantMap &values = {});
    // T_MEMO of a customer.
    static qint32 addMemo(qint32 custNo, const QVariantMap &values = {});
    // Send history: a run (T_MAIL_SEND_DATA, T_DM_KANRI, T_FAX_SEND_DATA) and its recipient rows
    // (T_MAIL_R, T_DM_R, T_FAX_R), which copy title, date and staff from their run.
    static qint32 addMailRun(const QVariantMap &values = {});
    static void addMailRecipient(qint32 runNo, qint32 custNo, const QVariantMap &values = {});
    static qint32 addDmRun(const QVariantMap &values = {});
    static void addDmRecipient(qint32 runNo, qint32 custNo, const QVariantMap &values = {});
    static qint32 addFaxRun(const QVariantMap &values = {});
    static void addFaxRecipient(qint32 runNo, qint32 custNo, const QVariantMap &values = {});
    // Any table: the given columns, values bound.
    static void insert(const QString &table, const QVariantMap &values);

    // Reading back what a window saved: the row whose keyColumn holds key (empty when none), and
    // every row whose column holds value, in insertion order. Column names as in the table.
    static QVariantMap row(const QString &table, const QString &keyColumn, const QVariant &key);
    static QList<QVariantMap> rows(const QString &table, const QString &column, const QVariant &value);

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace tolva::test
