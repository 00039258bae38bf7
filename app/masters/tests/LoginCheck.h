#pragma once
#include "common/Database.h"
#include "common/PasswordHash.h"

// Whether a staff member's stored password accepts the typed one, as the login compares them
// (blank for blank, otherwise the hash), read without the login window's library.
inline bool loginAccepted(const QString &chagCD, const QString &typed)
{
    const tolva::RowSet rows = tolva::db().select(tolva::BoundSql(
        QStringLiteral("SELECT LoginPass FROM M_Chag WHERE ChagCD = ?"), {chagCD.toLongLong()}));
    if (rows.isEmpty())
        return false;
    const QString stored = rows.text(0, QStringLiteral("LoginPass"));
    const QString pw = typed.trimmed();
    return pw.isEmpty() ? stored.isEmpty() : tolva::verifyPassword(pw, stored);
}
