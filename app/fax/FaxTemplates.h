#pragma once
#include "common/RowUpdate.h"
#include "fax/FaxPrintData.h"

#include <QList>
#include <optional>

// The FAX cover templates (M_FAX_SEND_EDIT) and the template in use (M_FAXSet).
namespace tolva::fax {

struct FaxTemplate
{
    qint64 no = 0;
    FaxTexts texts;
    QString lastUpdate;
};

class FaxTemplates
{
public:
    // The number in M_FAXSet: nullopt without a row, 0 for a NULL number.
    static std::optional<qint64> inUse();
    // The texts of template no, deleted or not (NULL texts read as ""); nullopt without a row.
    static std::optional<FaxTexts> texts(qint64 no);
    // Every live template, in the order the database returns them.
    static QList<FaxTemplate> live();

    // A new template numbered MAX + 1 over all rows (deleted ones count), the number read
    // inside the insert's write transaction so two PCs never get the same one. Texts are stored
    // trimmed with "'" made "’". Returns the number.
    static qint64 add(const FaxTexts &texts);
    // Writes the template only when it is still as loaded (texts and last update): another PC's
    // change or delete since then leaves it as it is.
    static RowUpdate update(const FaxTemplate &loaded, const FaxTexts &texts);
    // Marks the template deleted; M_FAXSet is left as it is. False when it was already deleted
    // (by another PC): nothing written.
    static bool remove(qint64 no);
    // Records the template in use: the one row of M_FAXSet updated, or inserted when none.
    static void setInUse(qint64 no);

    // The stored form of a typed text.
    static QString cleaned(const QString &text);
};

// The notice of the FAX window for the template state, and whether printing may go on.
struct TemplateNotice
{
    QString text;
    bool complete = false;
};
TemplateNotice templateNotice(const std::optional<FaxTexts> &texts);

} // namespace tolva::fax
