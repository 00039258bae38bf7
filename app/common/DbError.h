#pragma once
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

private:
    bool m_busy = false;
    bool m_givenUp = false;
};

} // namespace tolva
