#pragma once
// A settings file broken by hand while the program runs: a line that is no setting appended to
// it, and its bytes put back when the test leaves the scope.
#include "common/AppSettings.h"

#include <QByteArray>
#include <QFile>

namespace tolva::test {

class StrayLine
{
public:
    StrayLine() : m_file(AppSettings::filePath())
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return;
        m_whole = m_file.readAll();
        m_file.close();
        if (!m_file.open(QIODevice::Append))
            return;
        m_ok = m_file.write("stray line\n") > 0;
        m_file.close();
    }
    ~StrayLine() { mend(); }

    // The file as it was, as the user mends it by hand.
    bool mend()
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const bool written = m_file.write(m_whole) == m_whole.size();
        m_file.close();
        return written;
    }
    StrayLine(const StrayLine &) = delete;
    StrayLine &operator=(const StrayLine &) = delete;

    // False when the file could not be read or broken; the test then stops.
    bool ok() const { return m_ok; }

private:
    QFile m_file;
    QByteArray m_whole;
    bool m_ok = false;
};

} // namespace tolva::test
