#pragma once
#include "common/RowSet.h"
#include "masters/MasterChecks.h"
#include "report/PageModel.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tolva::report {
class ReportBase;
}

namespace tolva::masters {

// What the staff form holds when it is saved.
struct StaffInput
{
    QString chagCD;
    QString loginPass;
    bool passChange = true; // false: an edit keeps the stored password
    QString kana;
    QString kanji;
    int sex = -1; // 0 男, 1 女, 2 不明, -1 none chosen
    QString postName;
    QString zipCD;
    std::optional<QString> todoName; // nullopt: no item chosen
    std::optional<QString> shikuName;
    QString address;
    QString telNo;
    QString movNo;
    QString emailPc;
    QString emailMov;
    QString faxNo;
    QString birthDay; // "yyyy/MM/dd", or empty for not set
    std::optional<QString> empType;
    QString inDate;
    QString outDate;
    QString memo;
};

// The staff master M_Chag: list, one row, the proposed ID, the save checks, insert, update and
// delete, and the staff-list print. Passwords are written only as hashes and never read here.
class EmpStore
{
public:
    enum class Mode { New = 1, Edit = 2 };
    // The highest ID the 8-digit ID box takes.
    static constexpr qint64 kMaxChagCD = 99999999;

    static QString idText(qint64 chagCD); // "@@@@@": right-aligned in five places

    // ChagCD1, ChagName_Kanji1 of every undeleted staff row (only those without a leave date
    // when activeOnly), in ID order.
    static RowSet list(bool activeOnly);
    // The display columns of one row (no password), or nullopt when it does not exist.
    static std::optional<QVariantMap> row(qint64 chagCD);
    // Highest ID + 1, or 1 for an empty table; when that passes highest (the ID box's limit), the
    // lowest free ID from 1; nullopt when every ID up to highest is taken.
    static std::optional<qint64> proposedId(qint64 highest = kMaxChagCD);
    // Age on today of someone born on birthDay (year difference, one less before the birthday).
    static int age(const QDate &birthDay, const QDate &today);

    // The save checks in order, the duplicate-ID test included (one query). currentId is the
    // ID the shown record had.
    static CheckFailure check(Mode mode, const QString &currentId, const StaffInput &in);
    // Writes the record in one transaction (now: LastUpdate and NewDate).
    static void insert(const StaffInput &in, const QDateTime &now);
    // Both return false when the row was gone (another PC deleted it): nothing was written.
    static bool update(const QString &currentId, const StaffInput &in, const QDateTime &now);
    static bool remove(const QString &chagCD);

    // The staff list print: refills PRT_CHAG with the given IDs in this order and runs the
    // layout over it, all in one transaction, so another PC's print cannot swap the rows
    // between the fill and the read. Returns the pages; the table keeps the rows.
    static report::PageModel printList(const QList<qint64> &ids, report::ReportBase &layout);
};

} // namespace tolva::masters
