/*
 * Composes the printed texts from one work-table row. Labels get address lines, a blank line and
 * name lines; postcards get the address, seven zip boxes and the number line. Lines are joined
 * with CR LF.
 */
#include "labels/LabelText.h"

namespace tolva::labels {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

void appendLine(QString &text, const QString &part)
{
    // Empty parts add no line. Without this check, the leading-separator test would also keep an
    // empty company from leaving a blank first line.
    if (part.isEmpty())
        return;
    if (!text.isEmpty())
        text += kCrLf;
    text += part;
}
} // namespace

QString nameLines(const DMRow &row)
{
    QString n = row.company;
    appendLine(n, row.post);
    appendLine(n, row.tanto);
    return n;
}

QStringList labelAddressLines(const DMRow &row)
{
    QStringList lines;
    if (!row.zip.isEmpty())
        lines << row.zip;
    // This line is always added, even when prefecture and city are both empty.
    lines << row.todo + row.shiku;
    if (!row.building.isEmpty())
        lines << row.building;
    return lines;
}

QString labelBlock(const QStringList &addressLines, const QString &names)
{
    // The two separators after the last address line leave one blank line before the names.
    return addressLines.join(kCrLf) + kCrLf + kCrLf + names;
}

QString labelAddress(const DMRow &row)
{
    return labelBlock(labelAddressLines(row), nameLines(row));
}

QString postcardAddress(const DMRow &row)
{
    QString a = row.todo + row.shiku;
    if (!row.building.isEmpty())
        a += kCrLf + row.building;
    return a;
}

QStringList zipDigits(const QString &zip)
{
    QString z = zip;
    z.remove(QStringLiteral("〒"));
    z.remove(QLatin1Char('-'));
    z.remove(QStringLiteral("―"));
    QStringList digits;
    // "〒123-4567" gives "1","2","3","4","5","6","7". A shorter code leaves the remaining boxes
    // empty, and characters past the seventh are dropped.
    for (int k = 0; k < 7; ++k)
        digits << (k < z.size() ? QString(z.at(k)) : QString());
    return digits;
}

QString postcardNumberLine(const QString &custNo, const QString &prtNo, int custFlag, int prtNoFlag)
{
    if (custFlag == 0 && prtNoFlag == 0)
        return QString();
    if (custFlag == 1 && prtNoFlag == 0)
        return QLatin1Char('(') + custNo + QLatin1Char(')');
    if (custFlag == 0 && prtNoFlag == 1)
        return QLatin1Char('(') + prtNo + QLatin1Char(')');
    // Any flag pair not matched above, including values other than 0 and 1, prints both: flags 1
    // and 1 with prtNo "12" and custNo "000345" give "(12-000345)".
    return QLatin1Char('(') + prtNo + QLatin1Char('-') + custNo + QLatin1Char(')');
}

} // namespace tolva::labels
