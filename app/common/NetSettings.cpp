/*
 * Reads and writes the network values of the SETUP section through AppSettings. load() fills the
 * single program-wide NetSettings that netSettings() hands out, and changes() turns a NetSettings
 * back into the three texts to store. keyHeader() and timeoutMs() read their setting afresh on
 * each call.
 */
#include "common/NetSettings.h"

#include "common/AppSettings.h"

#include <cmath>

namespace tolva {

namespace {
const QString kSetup = QString::fromLatin1(kSectionSetup);

// Missing or unparsable text reads as 0: " 2 " gives 2, "abc" gives 0.
int storedNumber(const char *key)
{
    bool ok = false;
    const int v
        = AppSettings::get(kSetup, QString::fromLatin1(key), QStringLiteral("0")).trimmed().toInt(&ok);
    return ok ? v : 0;
}
} // namespace

NetSettings &netSettings()
{
    static NetSettings s;
    return s;
}

void NetSettings::load()
{
    NetSettings &s = netSettings();
    s.netMode = storedNumber(kKeyNetMode);
    s.netProxyFlg = storedNumber(kKeyNetProxyFlg);
    s.netProxy = AppSettings::get(kSetup, QString::fromLatin1(kKeyNetProxy));
}

QList<AppSettings::Change> NetSettings::changes(const NetSettings &s)
{
    return {{kSetup, QString::fromLatin1(kKeyNetMode), QString::number(s.netMode)},
        {kSetup, QString::fromLatin1(kKeyNetProxyFlg), QString::number(s.netProxyFlg)},
        {kSetup, QString::fromLatin1(kKeyNetProxy), s.netProxy}};
}

QByteArray NetSettings::keyHeader()
{
    QString line = AppSettings::get(
        kSetup, QString::fromLatin1(kKeyNetKeyHeader), QStringLiteral("Hkrgha: EMLYWYYJ = VXVB_K_XZCHYP"));
    // One header line only: a stored line break must not start a second header.
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    return line.trimmed().toLatin1();
}

int NetSettings::timeoutMs()
{
    bool ok = false;
    const double seconds = AppSettings::get(kSetup, QString::fromLatin1(kKeyNetTimeout), QStringLiteral("60"))
                               .trimmed()
                               .toDouble(&ok);
    // Unparsable, infinite, zero or negative seconds fall back to 60 s, and larger values are
    // capped at an hour: "0.5" gives 500, "7200" gives 3600000.
    if (!ok || !std::isfinite(seconds) || seconds <= 0)
        return 60000;
    return static_cast<int>(std::min(seconds, 3600.0) * 1000.0);
}

} // namespace tolva
