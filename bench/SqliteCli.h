#pragma once
// The baseline a user compares a list or an export with: the sqlite3 command-line shell running
// the same SELECT on the same file. Header-only; used by the list and export benchmarks.
#include "common/BoundSql.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// The statement with its values written in as SQL literals, for the shell.
inline QString literalSql(const tolva::BoundSql &q)
{
    QString out;
    int next = 0;
    bool inText = false;
    for (const QChar ch : q.sql) {
        if (ch == QLatin1Char('\''))
            inText = !inText;
        if (ch != QLatin1Char('?') || inText) {
            out += ch;
            continue;
        }
        const QVariant v = q.values.at(next++);
        if (v.isNull())
            out += QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::QString)
            out += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''"))
                + QLatin1Char('\'');
        else
            out += v.toString();
    }
    return out;
}

// Wall time of one run of `sqlite3 [options] file sql`, its output into `outFile`.
inline double cliMs(const QString &dbPath, const tolva::BoundSql &q, const QStringList &options,
    const QString &outFile = QStringLiteral("/dev/null"))
{
    QProcess p;
    p.setStandardOutputFile(outFile);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), QStringList(options) << dbPath << literalSql(q));
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed\n");
        return -1;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Median wall time of `run` over `rounds` rounds; `before`, untimed, runs before each.
inline double medianMs(const std::function<void()> &run, int rounds, const std::function<void()> &before = {})
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        if (before)
            before();
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
inline double statusMib(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The whole process's resident memory now (VmRSS), in MiB.
inline double rssMib()
{
    return statusMib("VmRSS");
}

// The peak of the whole process's resident memory since the last resetPeak() (VmHWM), in MiB.
inline double peakMib()
{
    return statusMib("VmHWM");
}

// Starts a new peak at the present resident memory (Linux: clear_refs 5).
inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace bench
