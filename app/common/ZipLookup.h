#pragma once
#include <QString>
#include <optional>

// The postal-code look-up of the address forms: the code as the user typed it, the row of
// M_ZipCode it names, and the town text as it goes into the address box.
namespace tolva {

struct ZipAddress
{
    QString todofuken; // prefecture name, empty when not stored
    QString shicho; // city name
    QString choumei; // town as published
};

// The seven characters looked up: every "-" removed, then the outer blanks; empty when the
// result is not exactly 7 characters long.
QString zipLookupCode(const QString &typed);
// One M_ZipCode row of the code (any one when several towns share it); throws DbError.
std::optional<ZipAddress> findZipAddress(const QString &code);
// True while M_ZipCode holds no row (the postal-code file was never loaded); throws DbError.
bool zipMasterIsEmpty();
// The text the address box receives for a town: widened, "（次のビルを除く）" removed; empty
// when the town is empty or reads "以下に掲載がない場合" (the box then keeps its text).
QString zipTownText(const QString &choumei);

} // namespace tolva
