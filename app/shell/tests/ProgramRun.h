#pragma once
#include <QFile>
#include <QString>
#include <QStringList>

// The built PATRONA2 and the message log it writes (TOLVA_MESSAGE_LOG), for the tests that run
// the program itself.
inline QString program()
{
    return qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/bin/PATRONA2");
}

inline QStringList readLog(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
