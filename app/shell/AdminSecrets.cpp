#include "shell/AdminSecrets.h"

#include "common/AppSettings.h"
#include "common/PasswordHash.h"

#include <QRegularExpression>

#include <sodium.h>

namespace tolva::shell {

namespace {

const QString kSetup = QString::fromLatin1(kSectionSetup);

// The stored value, or a new one once it is stored; empty (and `why` set) when it cannot be.
QString ensureValue(const QString &key, int length, const QString &alphabet, const QRegularExpression &form,
    QString *why = nullptr)
{
    QString value = AppSettings::get(kSetup, key);
    if (!form.match(value).hasMatch()) {
        value = randomToken(length, alphabet);
        const QString failed = AppSettings::write({{kSetup, key, value}});
        if (why)
            *why = failed;
        if (!failed.isEmpty())
            return {};
    }
    return value;
}

QString bypassPassword(QString *why = nullptr)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z0-9]{8}$"));
    return ensureValue(AdminSecrets::bypassPasswordKey(), 8, upperAlnumAlphabet(), form, why);
}

QString adminIdValue(QString *why = nullptr)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}$"));
    return ensureValue(
        AdminSecrets::adminIdKey(), 2, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), form, why);
}

} // namespace

bool constantTimeEquals(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size() || x.isEmpty() || !sodiumReady())
        return false;
    return sodium_memcmp(x.constData(), y.constData(), static_cast<size_t>(x.size())) == 0;
}

QString AdminSecrets::ensure()
{
    QString why;
    bypassPassword(&why);
    if (why.isEmpty())
        adminIdValue(&why);
    // The settings now hold secrets: readable by this user only (the settings keep the
    // permissions of the file they replace).
    AppSettings::restrictToOwner();
    return why;
}

QString AdminSecrets::adminId()
{
    return adminIdValue();
}

bool AdminSecrets::isBypassPassword(const QString &upperCasedEntry)
{
    return constantTimeEquals(upperCasedEntry, bypassPassword());
}

bool AdminSecrets::isAdminId(const QString &upperCasedEntry)
{
    return constantTimeEquals(upperCasedEntry, adminId());
}

} // namespace tolva::shell
