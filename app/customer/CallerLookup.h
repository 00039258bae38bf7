#pragma once
#include <QString>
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

} // namespace tolva::customer
