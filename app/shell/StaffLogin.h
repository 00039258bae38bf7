#pragma once
#include <QString>

namespace tolva::shell {

// The check of login ID and password against M_Chag. ID and password are taken trimmed and
// upper-cased; the ID must be digits (it is the staff code), else it is refused without a
// query. Stored passwords are Argon2id hashes; a clear value of an older file is accepted
// once and replaced by its hash in the same login. An empty password matches only a row
// without password.
struct LoginResult
{
    bool accepted = false;
    QString chagCD;
    QString chagName;
    bool bypass = false; // the administrator's bypass password, no row read
    bool upgraded = false; // a clear stored password was replaced by its hash
};

class StaffLogin
{
public:
    static QString invalidText() { return QStringLiteral("入力されたID、ﾊﾟｽﾜｰﾄﾞは無効です"); }
    // Runs on the open shared connection; a failing statement throws DbError.
    static LoginResult check(const QString &idText, const QString &passText);
};

} // namespace tolva::shell
