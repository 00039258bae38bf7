#pragma once
#include <QString>
#include <exception>
#include <optional>

// The customer whose phone number a call came from.
namespace tolva::customer {

struct CallerMatch
{
    qint64 custNo = 0;
    QString kanji;
    QString kana;
};

// The first live customer whose tel1_SR or tel2_SR equals the digits of the number, in the
// order the database returns them. A number without any digit matches nobody. Throws DbError.
std::optional<CallerMatch> findCaller(const QString &number);

// How long the look-up of a call waits for another PC at most: the call is to be announced
// while the phone still rings. Never longer than the connection's own busy time-out.
constexpr int kCallLookupBusyMs = 3000;

// The look-up behind a call's pop-up. Busy: another PC kept the data locked past the short
// wait, or the user gave the wait up; Failed: any other failure. In both the caller is
// unknown, which is not the same as no such customer.
struct CallerLookup
{
    enum class Outcome { Found, NotFound, Busy, Failed };
    Outcome outcome = Outcome::NotFound;
    CallerMatch match; // Found
    std::exception_ptr failure; // Busy and Failed
};

// findCaller with the short wait of kCallLookupBusyMs; throws nothing.
CallerLookup lookUpCaller(const QString &number);

} // namespace tolva::customer
