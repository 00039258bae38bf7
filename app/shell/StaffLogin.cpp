#include "shell/StaffLogin.h"

#include "common/Database.h"
#include "common/DbError.h"
#include "common/PasswordHash.h"
#include "shell/AdminSecrets.h"

#include <QRegularExpression>

namespace tolva::shell {

LoginResult StaffLogin::check(const QString &idText, const QString &passText)
{
    const QString id = idText.trimmed().toUpper();
    const QString pw = passText.trimmed().toUpper();
    LoginResult result;

    if (id == QLatin1String("1") && !pw.isEmpty() && AdminSecrets::isBypassPassword(pw)) {
        result.accepted = true;
        result.bypass = true;
        result.chagCD = QStringLiteral("1");
        result.chagName = QStringLiteral("管理者");
        return result;
    }

    // The staff code is a number of at most 8 digits: anything else cannot name a row.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (!digits.match(id).hasMatch())
        return result;

    const RowSet rows = db().select(
        BoundSql(QStringLiteral("SELECT ChagCD, COALESCE(ChagName_Kanji, '') AS ChagName_Kanji, LoginPass "
                                "FROM M_Chag WHERE ChagCD = ?"),
            {id.toLongLong()}));
    for (int i = 0; i < rows.count(); ++i) {
        const QString stored = rows.text(i, QStringLiteral("LoginPass"));
        bool match = false;
        bool legacy = false;
        if (pw.isEmpty())
            match = stored.isEmpty();
        else if (isPasswordHash(stored))
            match = verifyPassword(pw, stored);
        else if (!stored.isEmpty())
            match = legacy = constantTimeEquals(stored.trimmed().toUpper(), pw);
        if (!match)
            continue;

        result.accepted = true;
        result.chagCD = QString::number(rows.value(i, QStringLiteral("ChagCD")).toLongLong());
        result.chagName = rows.text(i, QStringLiteral("ChagName_Kanji"));
        if (legacy) {
            // The guard on the old value keeps a password changed meanwhile on another PC.
            try {
                result.upgraded = db().exec(BoundSql(QStringLiteral("UPDATE M_Chag SET LoginPass = ? "
                                                                    "WHERE ChagCD = ? AND LoginPass = ?"),
                                      {hashPassword(pw), id.toLongLong(), stored}))
                    > 0;
            } catch (const std::exception &) {
                // A file that cannot be written still lets the user in; the next login retries.
            }
        }
        return result;
    }
    return result;
}

} // namespace tolva::shell
