#pragma once
#include <QString>

// Text routines shared by the screens and the import.
namespace tolva {

// Digits only, after the narrow conversion ("（０３）１２３４-５６７８" -> "0312345678").
QString GetNumOnly(const QString &text);
// The text without carriage returns and line feeds.
QString DltCRLF(const QString &text);
// One value of an import file, cleaned: no '"', "'" -> "’", "," -> "，", outer half-width blanks
// trimmed, then CR and LF removed, then U+0080 removed.
QString CsvItemClean(const QString &value);
// Field n (1-based) of a line split at every delimiter, no quote handling; "" when there is no
// such field; '"' removed and "'" -> "’".
QString GetCsvItem(const QString &line, const QString &delimiter, int n);
// Number of comma-separated fields, quotes paired from the left; 0 for an empty line or an
// unclosed quote.
int CsvItemCount(QStringView line);
// Percent-encoding of link parameters as UTF-8: blank -> "+", A-Z a-z 0-9 @ * - . _ kept.
QString UrlEncodeUTF8(const QString &text);

} // namespace tolva
