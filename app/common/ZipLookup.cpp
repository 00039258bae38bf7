/*
 * Turns a typed postal code into the look-up key, reads one matching M_ZipCode row, and prepares
 * the town text for the address box; each query calls db().connect() first.
 */
#include "common/ZipLookup.h"

#include "common/Database.h"
#include "common/TextWidth.h"

namespace tolva {

QString zipLookupCode(const QString &typed)
{
    QString code = typed;
    code.remove(QLatin1Char('-'));
    // Dashes go before the trim, so " 123-4567 " becomes "1234567"; "123" alone gives an empty
    // string.
    code = code.trimmed();
    return code.size() == 7 ? code : QString();
}

std::optional<ZipAddress> findZipAddress(const QString &code)
{
    db().connect();
    // COALESCE turns a NULL column into an empty string, so every field of the address is text.
    const RowSet rs = db().select(BoundSql(QStringLiteral("SELECT COALESCE(Todofuken,'') AS Todofuken1,"
                                                          " COALESCE(Shicho,'') AS Shicho1,"
                                                          " COALESCE(Choumei,'') AS Choumei1"
                                                          " FROM M_ZipCode WHERE PostNo = ? LIMIT 1"),
        {code}));
    if (rs.isEmpty())
        return std::nullopt;
    return ZipAddress {rs.text(0, QStringLiteral("Todofuken1")), rs.text(0, QStringLiteral("Shicho1")),
        rs.text(0, QStringLiteral("Choumei1"))};
}

bool zipMasterIsEmpty()
{
    db().connect();
    // Any single row is enough, so LIMIT 1 stops the scan at the first.
    return db().select(BoundSql(QStringLiteral("SELECT 1 FROM M_ZipCode LIMIT 1"))).isEmpty();
}

QString zipTownText(const QString &choumei)
{
    if (choumei.isEmpty() || choumei == QStringLiteral("以下に掲載がない場合"))
        return {};
    QString town = TextWidth::wide(choumei);
    town.remove(QStringLiteral("（次のビルを除く）"));
    return town;
}

} // namespace tolva
