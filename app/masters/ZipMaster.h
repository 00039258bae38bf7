#pragma once
#include "common/RowSet.h"
#include <QByteArray>
#include <QString>
#include <QVector>

#include <stdexcept>

namespace tolva {

// One line of the national postal-code file as the master keeps it.
struct ZipLine
{
    QString shikuCD; // field 1 written with five digits
    QString postNo; // field 3 as text
    QString todofuken; // field 7
    QString shicho; // field 8
    QString choumei; // field 9
};

class ZipFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The postal-code master M_ZipCode and the city table QRX_SUB_CID rebuilt from KEN_ALL.CSV.
class ZipMaster
{
public:
    // Whether the chosen file's own name is the national file's, whatever its letter case.
    static bool isNationalFileName(const QString &path);

    // Reads the whole file before anything is written: CP932 decoded strictly, quoted CSV, one
    // record a line. Throws ZipFileError naming the line for a line of fewer than 9 fields, a
    // field 1 that is not digits or is a number of more than 5 digits, or an undecodable byte.
    static QVector<ZipLine> read(const QByteArray &bytes);

    // Replaces both tables in one transaction: one M_ZipCode row per line in file order, one
    // QRX_SUB_CID row per distinct (code, prefecture, city). Throws DbError; nothing changes then.
    static void rebuild(const QVector<ZipLine> &lines);

    // Every row of M_ZipCode in stored order, NULL as empty: the code, prefecture, city and town.
    static RowSet list();
};

} // namespace tolva
