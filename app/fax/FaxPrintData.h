#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The FAX cover window's data work, without widgets: recipient rows, name lines, marker
// expansion, the fills of the FAX work table and the record of a run.
namespace tolva::fax {

// One row of the window's recipient list: sub-items 1 to 9, texts as the workbench shows them.
struct FaxRecipient
{
    QString no; // 1_00
    QString custNo; // 1_A
    QString faxNo; // 1_B
    QString name; // 1_C
    QString post; // 1_D
    QString contact; // 1_E
    QString industry; // 1_F
    QString todo; // 1_H
    QString city; // 1_I

    QStringList subItems() const;
    static FaxRecipient fromSubItems(const QStringList &t); // missing texts are empty
};

// The n-th recipient (from 1) from one ticked workbench row (25 column texts, untrimmed).
FaxRecipient recipientFromHit(int n, const QStringList &hit);

struct NameLines
{
    QString comp, post, chag;
};
NameLines nameLines(const FaxRecipient &r);

// The seven markers, in order.
const QStringList &faxMarkers();
// Replaces every marker by the recipient's text in one pass over the template: a value that
// holds marker text stays literal.
QString expandMarkers(const QString &text, const FaxRecipient &r);

// Title, greeting and body of the template in use, as stored (markers unexpanded).
struct FaxTexts
{
    QString title, greeting, body;
};

class FaxPrintData
{
public:
    // Fresh work table with one row per recipient, in list order, in one transaction; the
    // preview (one recipient) keeps its title whole, as the print does.
    // Throws on failure after rolling back and dropping the new table (FAXPrtDB then empty).
    // An empty list does nothing.
    static void fillAll(const QList<FaxRecipient> &recipients, const FaxTexts &texts);
    static void fillOne(const FaxRecipient &recipient, const FaxTexts &texts);
    // Drops the current work table, if any, and empties FAXPrtDB.
    static void dropWorkTable();

    enum class RecordResult { Recorded, CounterFailed };
    // One T_FAX_SEND_DATA row (texts unexpanded) and one T_FAX_R row per recipient with a new
    // run number, in one transaction. The name is trimmed with "'" made "’". Throws DbError
    // when an insert fails; nothing stays written then.
    static RecordResult recordRun(
        const QString &name, const FaxTexts &texts, int paperType, const QList<FaxRecipient> &recipients);
};

} // namespace tolva::fax
