#pragma once
#include <QString>
#include <QStringList>

// The texts the label and postcard layouts compose from one work-table row.
namespace tolva::labels {

// One row of the label work table, as text.
struct DMRow
{
    QString prtNo;
    QString custNo;
    QString zip; // "" or "〒123-4567"
    QString todo; // prefecture
    QString shiku; // city and street
    QString building;
    QString company;
    QString post; // department
    QString tanto; // contact
};

// Company, department and contact, each non-empty part on a line of its own.
QString nameLines(const DMRow &row);
// The label's address block: postal code, prefecture + city, building, a blank line, names.
QString labelAddress(const DMRow &row);
// The address lines of that block, one a paragraph: the postal code (when there is one),
// prefecture + city, the building (when there is one).
QStringList labelAddressLines(const DMRow &row);
// Address lines, a blank line, the name lines: the block as labelAddress makes it.
QString labelBlock(const QStringList &addressLines, const QString &names);
// The postcard's "宛名": prefecture + city, then the building on its own line.
QString postcardAddress(const DMRow &row);
// "ZipCD_1".."ZipCD_7": the code without "〒", "-" and "―", one character a box.
QStringList zipDigits(const QString &zip);
// The postcard's number line from the customer-number and running-number flags.
QString postcardNumberLine(const QString &custNo, const QString &prtNo, int custFlag, int prtNoFlag);

} // namespace tolva::labels
