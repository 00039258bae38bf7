#pragma once
#include "common/AppSettings.h"

#include <QByteArray>
#include <QString>

// The HTTP transport of this PC and its proxy: program-wide values that every fetch reads,
// stored in SETUP as NET_Mode, NET_ProxyFlg and NET_Proxy.
namespace tolva {

struct NetSettings
{
    int netMode = 0; // 0 Type A, 1 Type B, 2 Type C; any other value fetches nothing
    int netProxyFlg = 0; // not 0: use netProxy (Type B only for exactly 1)
    QString netProxy; // host or host:port

    // Reads the three stored values (numbers default to 0, the proxy to empty) into the
    // program-wide values; the login calls it once.
    static void load();
    // The three values as text, to be written in one edit (ui/SettingsSave.h); the caller makes
    // them the program-wide values once they are written.
    static QList<AppSettings::Change> changes(const NetSettings &s);

    // The extra header line of Type C ("Name: value"); a setting whose default is the
    // value the update server has always been sent. Line breaks are removed.
    static QByteArray keyHeader();
    // Time-out of one transfer in milliseconds (setting NET_Timeout in seconds, default 60).
    static int timeoutMs();
};

// The program-wide values in force.
NetSettings &netSettings();

inline constexpr const char *kKeyNetMode = "NET_Mode";
inline constexpr const char *kKeyNetProxyFlg = "NET_ProxyFlg";
inline constexpr const char *kKeyNetProxy = "NET_Proxy";
inline constexpr const char *kKeyNetKeyHeader = "NET_KeyHeader";
inline constexpr const char *kKeyNetTimeout = "NET_Timeout";

} // namespace tolva
