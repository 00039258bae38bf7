#pragma once
#include <QByteArray>
#include <QString>

namespace tolva {

// What QSettings' ini reader would not take as written. QSettings reads a quote left open,
// or a backslash at the end of a line, as running on into the next lines, so everything
// after it is lost without an error; it cuts a value at an unquoted ";" and drops a line
// without "=". A file QSettings wrote itself has none of these.
class IniText
{
public:
    struct Fault
    {
        int line = 0; // 1-based; 0: the text is read whole
        QString reason; // in Japanese
    };

    // The first line of the text that is not read as written.
    static Fault firstFault(const QByteArray &text);
};

} // namespace tolva
