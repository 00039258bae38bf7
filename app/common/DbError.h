#pragma once
#include <QString>
#include <stdexcept>

namespace tolva {

// A failed statement; what() carries the driver's text, which ends in the caller's error box.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message) : std::runtime_error(message.toStdString()) { }
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace tolva
