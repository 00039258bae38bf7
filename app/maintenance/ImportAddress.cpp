/*
 * Address helpers for the customer import. A settable error callback receives postcode lookup
 * failures. Get_PostAddr fills prefecture, city and town from a postcode. Get_AddrHojo splits a
 * free-form address into prefecture, city and the remainder, using the master cache's prefecture
 * and city lists. It compares names after widening them and folding the ケ and の spelling variants,
 * so either spelling matches.
 */
#include "maintenance/ImportAddress.h"

#include "common/DbError.h"
#include "common/MasterCache.h"
#include "common/TextWidth.h"
#include "common/ZipLookup.h"

namespace tolva {

namespace {

// A function-local static holding the callback; it stays empty until setImportErrorHandler sets
// it.
std::function<void(const QString &, const QString &)> &errorHandler()
{
    static std::function<void(const QString &, const QString &)> handler;
    return handler;
}

// Folds the ケ group (ヶ, が, ガ) to ケ and the の group (之, ノ) to の, so that city names spelled either
// way compare equal.
QString unified(QString text)
{
    text.replace(QChar(u'ヶ'), QChar(u'ケ'));
    text.replace(QChar(u'が'), QChar(u'ケ'));
    text.replace(QChar(u'ガ'), QChar(u'ケ'));
    text.replace(QChar(u'之'), QChar(u'の'));
    text.replace(QChar(u'ノ'), QChar(u'の'));
    return text;
}

// One group's characters all turned into one member.
QString variant(QString text, const QString &group, QChar to)
{
    // For example, with the group ケヶがガ and the target ガ, every ケ, ヶ and が in the text becomes ガ.
    for (const QChar c : group)
        if (c != to)
            text.replace(c, to);
    return text;
}

} // namespace

void setImportErrorHandler(std::function<void(const QString &, const QString &)> handler)
{
    errorHandler() = std::move(handler);
}

// An empty code leaves the three outputs untouched. Any other code clears them first, so a code
// with no seven-digit form or no matching row yields empty fields. When no handler is set, a
// lookup exception is swallowed.
void Get_PostAddr(const QString &code, QString &prefecture, QString &city, QString &town)
{
    if (code.isEmpty())
        return;
    prefecture.clear();
    city.clear();
    town.clear();
    const QString seven = zipLookupCode(code);
    if (seven.isEmpty())
        return;
    try {
        if (const auto row = findZipAddress(seven)) {
            prefecture = row->todofuken;
            city = row->shicho;
            town = row->choumei;
        }
    } catch (const std::exception &e) {
        if (errorHandler())
            errorHandler()(QStringLiteral("Get_PostAddr"), QString::fromUtf8(e.what()));
    }
}

void Get_AddrHojo(QString &address, QString &prefecture, QString &city, QString &rest)
{
    if (address.isEmpty())
        return;
    const QString given = address;
    city.clear();
    rest.clear();

    if (prefecture.isEmpty()) {
        for (const auto &t : masterCache().todoList) {
            if (!t.TodoName.isEmpty() && given.contains(t.TodoName)) {
                prefecture = t.TodoName;
                break;
            }
        }
    }

    // The caller's address is replaced by the widened, folded form, while rest below is built from
    // the original text.
    address = unified(TextWidth::wide(given));

    if (!prefecture.isEmpty()) {
        for (const auto &s : masterCache().shikuList) {
            if (s.TodoName != prefecture || s.ShikuName.isEmpty())
                continue;
            if (address.contains(unified(s.ShikuName))) {
                city = s.ShikuName;
                break;
            }
        }
    }

    rest = given;
    // QString::remove drops every occurrence of the prefecture, not only the first.
    if (!prefecture.isEmpty())
        rest.remove(prefecture);
    if (city.isEmpty())
        return;

    const QString ke = QStringLiteral("ケヶがガ");
    const QString no = QStringLiteral("の之ノ");
    const QStringList forms = {variant(city, ke, u'ケ'), variant(city, ke, u'ヶ'), variant(city, ke, u'が'),
        variant(city, ke, u'ガ'), variant(city, no, u'の'), variant(city, no, u'之'),
        variant(city, no, u'ノ')};
    // The seven forms are tried in order, and the first one found is removed everywhere it occurs.
    for (const QString &form : forms) {
        if (rest.contains(form)) {
            rest.remove(form);
            return;
        }
    }
    // The fallback when no variant spelling is present. If the city's master spelling does not
    // appear in rest either, for example because the original text was not widened, nothing is
    // removed.
    rest.remove(city);
}

} // namespace tolva
