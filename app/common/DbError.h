#pragma once
#include "common/ErrorText.h"

#include <QString>
#include <stdexcept>

namespace tolva {

// A failed statement; what() carries the driver's text, which ends in the caller's error box.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, bool busy = false, bool givenUp = false)
        : std::runtime_error(message.toStdString()), m_busy(busy || givenUp), m_givenUp(givenUp)
    { }
    QString message() const { return QString::fromUtf8(what()); }
    // True when another PC kept the file locked past the wait: trying again later may succeed.
    bool isBusy() const { return m_busy; }
    // True when the user ended that wait (中止): busy too, and nothing more is to be said.
    bool isGivenUp() const { return m_givenUp; }
    // A write the database's disk had no room for: the text says so in Japanese, the engine's
    // own words after it.
    static DbError diskFull(const QString &engineText);
    bool isDiskFull() const { return m_diskFull; }

private:
    bool m_busy = false;
    bool m_givenUp = false;
    bool m_diskFull = false;
};

inline DbError DbError::diskFull(const QString &engineText)
{
    DbError e(diskFullText() + QLatin1Char('(') + engineText + QLatin1Char(')'));
    e.m_diskFull = true;
    return e;
}

} // namespace tolva
