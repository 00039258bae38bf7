#pragma once
#include "common/SettingKeys.h"

#include <QString>

// Per-PC settings of the mail transport (section SETUP, keys in common/SettingKeys.h).
namespace tolva {

struct MailSettings
{
    static QString caFile();
    static bool tlsRequired();
    static bool plainPasswordAllowed();
    static int timeoutMs();
    // The stored path, or empty: then the key file lies beside the database.
    static QString keyFile();
};

} // namespace tolva
