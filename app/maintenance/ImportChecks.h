#pragma once
#include <QString>
#include <QStringList>

namespace tolva {

// One preview row: positions 2 to 25 hold the texts the commit stores, position 1 the verdict.
struct ImportRow
{
    enum class Verdict { Ok, Warning, Ng };
    QStringList cells; // 26 texts, position 0 = row number shown
    Verdict verdict = Verdict::Ok;

    QString text(int position) const { return cells.value(position); }
};

struct ImportSummary
{
    QString countText; // lbl_SrCnt
    QString infoText; // lbl_info3
    bool infoBlue = false;
    bool canCommit = false;
};

// The field checks of both layouts. The address split of the old layout reads the postal-code
// master and the program-wide lists.
class ImportChecks
{
public:
    // items: 25 (new) or 17 (old) cleaned items, the free item empty when the file has none.
    ImportRow checkNew(const QStringList &items, int rowCounter);
    ImportRow checkOld(const QStringList &items, int rowCounter);
    // A record whose line held more items than any layout: NG whatever its items say.
    void markTooManyItems(ImportRow &row);
    ImportSummary summary(int rows) const;

    int ngCount() const { return m_ng; }
    int warningCount() const { return m_warn; }

    // Only digits (ASCII or full-width) once the given characters are removed; empty fails.
    static bool isNumeric(QString text, QChar removed);
    // Year/month/day with a four-digit year and a real calendar day.
    static bool isDate(const QString &text);
    static QString zipShown(const QString &zip);

private:
    int m_ng = 0;
    int m_warn = 0;
};

} // namespace tolva
