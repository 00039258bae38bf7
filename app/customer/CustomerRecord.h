#pragma once
#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>

// The customer row as the record pane loads it and as the save takes it from the pane.
namespace tolva::customer {

// One T_CUST_MAIN row as loaded: NULL texts read as empty, NULL numbers as 0.
struct CustomerRow
{
    qint64 custNo = 0;
    qint64 custType = 0;
    qint64 custClass = 0;
    QString compNameKana, compNameKanji, post, tanto, zipCD, todo, addr1, addr2, addr3;
    QString tel1, tel1SR, tel2, tel2SR, email, fax, url, gyoDai, gyoSho, biko;
    qint64 mailNoFlg = 0, faxNoFlg = 0, dmNoFlg = 0;
    QString ido, keido, csvDate, csvFileName;
    qint64 sex = 0;
    QString birthday, lastUpdate, newDate, delDate, lockDate;
    qint64 lockChagCD = 0;

    bool operator==(const CustomerRow &) const = default;
};

// Values of the loaded row that a save carries into the rewritten row (empty = NULL).
struct KeptValues
{
    QString ido, keido, csvDate, csvFileName, newDate, delDate, lockDate;

    static KeptValues of(const CustomerRow &row)
    {
        return {row.ido, row.keido, row.csvDate, row.csvFileName, row.newDate, row.delDate, row.lockDate};
    }
};

// What the record pane holds when the user saves: texts as shown, options and boxes.
struct CustomerEntry
{
    bool kubunCustomer = true; // Opt_kubun(0) "顧客" on
    bool classCompany = false; // Opt_class(0) "企業" on
    QString kana, kanji, post, tanto, zip;
    std::optional<QString> todo, shiku, gyoDai; // selected item text; nullopt: no selection
    QString addr2, addr3, tel1, tel2, email, fax, url, free, biko;
    bool noMail = false, noFax = false, noDM = false;
    int sexOption = -1; // index of the selected Opt_sex, -1 for none
    bool birthSpecified = false; // Opt_Birth(1) "指定する" on
    QDate birthday;
};

// A live memo of a customer.
struct MemoRow
{
    qint64 knrNo = 0;
    QString memoDate; // as stored, empty for NULL
    QString text;
    QString lastUpdate; // as stored, empty for NULL: tells a change by another PC
};

} // namespace tolva::customer
