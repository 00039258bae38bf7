#include "shell/AdminSecrets.h"

#include "common/AppSettings.h"
#include "common/PasswordHash.h"

#include <QFile>
#include <QRegularExpression>

#include <sodium.h>

namespace tolva::shell {

namespace {

const QString kSetup = QString::fromLatin1(kSectionSetup);

QString ensureValue(const QString &key, int length, const QString &alphabet, const QRegularExpression &form)
{
    QString value = AppSettings::get(kSetup, key);
    if (!form.match(value).hasMatch()) {
        value = randomToken(length, alphabet);
        AppSettings::save(kSetup, key, value);
    }
    return value;
}

QString bypassPassword()
{
    static const QRegularExpression form(QStringLiteral("^[A-Z0-9]{8}$"));
    return ensureValue(AdminSecrets::bypassPasswordKey(), 8, upperAlnumAlphabet(), form);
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

void AdminSecrets::ensure()
{
    bypassPassword();
    adminId();
    // The settings now hold secrets: readable by this user only (the settings keep the
    // permissions of the file they replace).
    QFile::setPermissions(AppSettings::filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString AdminSecrets::adminId()
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}$"));
    return ensureValue(adminIdKey(), 2, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), form);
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
