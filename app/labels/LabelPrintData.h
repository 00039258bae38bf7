#pragma once
#include "labels/DMPrtSet.h"

#include <QList>
#include <QString>
#include <QStringList>

// The label window's data work, without widgets: the recipient rows, the addressee rules, the
// fills of the label work table with DMPrtSet, and the record of a print run.
namespace tolva::labels {

// Sheet types, also stored as DMSheetType.
enum SheetType { Sheet10 = 0, Sheet12 = 1, Postcard = 2 };

// One row of the window's recipient list: sub-items 1 to 12, texts as the workbench shows them.
struct DMRecipient
{
    QString no; // 1_00 running number
    QString custNo; // 1_A
    QString zip; // 1_B "〒…" or empty
    QString todo; // 1_C
    QString cityStreet; // 1_D city followed directly by town and street
    QString building; // 1_E
    QString name; // 1_F
    QString post; // 1_G
    QString contact; // 1_H
    QString kind; // 1_I "企業" or "個人"
    QString city; // 1_J
    QString street; // 1_K

    QStringList subItems() const; // the 12 texts in list order
    static DMRecipient fromSubItems(const QStringList &t); // missing texts are empty
};

// The n-th recipient (from 1) from one ticked workbench row (25 column texts, untrimmed).
DMRecipient recipientFromHit(int n, const QStringList &hit);

struct Addressee
{
    QString company, post, tanto;
};
// The three addressee lines. The substitute is Txt_Tanto as typed: trimmed and "'" made "’".
Addressee addressee(const DMRecipient &r, const QString &substitute);

// mm × 0.03937 × 1440, to the nearest twip, halves to the even neighbour (70 mm gives 3968).
qint32 mmTextToTwips(double mm);

// What the window's controls hold when a fill starts.
struct SheetOptions
{
    bool line = false, custId = false, prtNo = false;
    QString leftMm = QStringLiteral("18.6"), topMm = QStringLiteral("21.2");
};
struct PostOptions
{
    bool zipFrame = false, limit = false, custId = false, prtNo = false;
    QString limitText;
    QString leftMm = QStringLiteral("30"), topMm = QStringLiteral("30");
    QString zipLeftMm = QStringLiteral("44"), zipTopMm = QStringLiteral("12");
    QString limitLeftMm = QStringLiteral("6"), limitTopMm = QStringLiteral("70");
    QString limitSize = QStringLiteral("11");
};

// Rows a preview writes for the selected sheet type: 10, 12 or 1.
int previewRows(SheetType selected);

class LabelPrintData
{
public:
    // Label-sheet fill: drops the previous work table, makes a new one, writes the sheet values
    // of DMPrtSet and one row per recipient (the first page only unless all) in one transaction.
    // Throws on failure, after rolling back and dropping the new table (DMPrtDB then empty);
    // the DMPrtSet values already taken stay.
    static void fillSheets(const QList<DMRecipient> &recipients, const QString &substitute,
        const SheetOptions &options, SheetType selected, bool all);
    // Postcard fill, likewise with the postcard values.
    static void fillPostcards(const QList<DMRecipient> &recipients, const QString &substitute,
        const PostOptions &options, SheetType selected, bool all);
    // Drops the current work table, if any, and empties DMPrtDB.
    static void dropWorkTable();

    enum class RecordResult { Recorded, CounterFailed };
    // The run row and one recipient row each, with one new label-run number, in one
    // transaction. Title and substitute are trimmed with "'" made "’". Throws DbError when an
    // insert fails; nothing stays written then.
    static RecordResult recordRun(const QString &title, const QString &substitute, SheetType type,
        const QList<DMRecipient> &recipients);

    // "'" → "’", trimmed: the stored form of the typed texts.
    static QString cleaned(const QString &text);
};

} // namespace tolva::labels
