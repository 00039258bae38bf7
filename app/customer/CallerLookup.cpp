/*
 * Finds the customer an incoming call comes from, and wraps that search for the call's pop-up.
 * findCaller reduces the number to its digits and looks for a live customer whose tel1_SR or
 * tel2_SR holds those digits. lookUpCaller runs findCaller with a shortened busy time-out and
 * turns every result, including any exception, into a CallerLookup value.
 */
#include "customer/CallerLookup.h"

#include "common/Database.h"
#include "common/DbError.h"
#include "common/TextConv.h"

#include <algorithm>

namespace tolva::customer {

std::optional<CallerMatch> findCaller(const QString &number)
{
    const QString digits = GetNumOnly(number);
    // Customers without a phone number have empty keys: an empty key is no number.
    if (digits.isEmpty())
        return std::nullopt;
    db().connect();
    // Deldate IS NULL leaves deleted customers out. COALESCE turns null fields into 0 or an empty
    // name. LIMIT 1 takes whichever matching row the database returns first.
    const RowSet rs = db().select(BoundSql(
        QStringLiteral("SELECT COALESCE(CustNo,0) AS CustNo1, COALESCE(CompName_Kana,'') AS CompName_Kana1,"
                       " COALESCE(CompName_Kanji,'') AS CompName_Kanji1 FROM T_CUST_MAIN"
                       " WHERE Deldate IS NULL AND (tel1_SR = ? OR tel2_SR = ?) LIMIT 1"),
        {digits, digits}));
    if (rs.isEmpty())
        return std::nullopt;
    return CallerMatch {rs.value(0, QStringLiteral("CustNo1")).toLongLong(),
        rs.text(0, QStringLiteral("CompName_Kanji1")), rs.text(0, QStringLiteral("CompName_Kana1"))};
}

namespace {

// The connection's busy time-out, shortened for one look-up and given back however it ends.
class ShortBusyWait
{
public:
    explicit ShortBusyWait(int ms) : m_previous(db().busyTimeoutMs())
    {
        // std::min can only shorten the time-out: a connection set to 1000 ms keeps 1000, while
        // one set to 10000 ms drops to 3000.
        db().setBusyTimeoutMs(std::min(ms, m_previous));
    }
    // The destructor restores the previous time-out whether the look-up returns or throws, so the
    // shorter wait never outlasts one look-up.
    ~ShortBusyWait() { db().setBusyTimeoutMs(m_previous); }
    ShortBusyWait(const ShortBusyWait &) = delete;
    ShortBusyWait &operator=(const ShortBusyWait &) = delete;

private:
    int m_previous;
};

} // namespace

CallerLookup lookUpCaller(const QString &number)
{
    CallerLookup result;
    try {
        const ShortBusyWait wait(kCallLookupBusyMs);
        if (const std::optional<CallerMatch> match = findCaller(number)) {
            // When no row matches, the outcome stays at its default of NotFound.
            result.outcome = CallerLookup::Outcome::Found;
            result.match = *match;
        }
    } catch (const DbError &e) {
        // A busy error becomes Busy and any other database error becomes Failed. In both cases the
        // exception is kept in failure for the caller.
        result.outcome = e.isBusy() ? CallerLookup::Outcome::Busy : CallerLookup::Outcome::Failed;
        result.failure = std::current_exception();
    } catch (...) {
        // Exceptions that are not DbError are also caught, so lookUpCaller itself never throws.
        result.outcome = CallerLookup::Outcome::Failed;
        result.failure = std::current_exception();
    }
    return result;
}

} // namespace tolva::customer
