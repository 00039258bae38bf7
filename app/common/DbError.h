#pragma once
#include <QString>
#include <stdexcept>

namespace tolva {

// A failed statement; what() carries the driver's text, which ends in the caller's error box.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, bool busy = false)
        : std::runtime_error(message.toStdString()), m_busy(busy)
    { }
    QString message() const { return QString::fromUtf8(what()); }
    // True when another PC kept the file locked past the wait: trying again later may succeed.
    bool isBusy() const { return m_busy; }

private:
    bool m_busy = false;
};

} // namespace tolva
