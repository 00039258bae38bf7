/*
 * Gives the login password box its options, the check that a text fits them, and the refusal
 * wording, all bound to kMaxLength.
 */
#include "ui/LoginPassword.h"

namespace tolva {

FieldOptions LoginPassword::boxOptions()
{
    return {.kind = InputKind::AlphaNum, .ime = ImeMode::Off, .maxLength = kMaxLength};
}

bool LoginPassword::valid(const QString &text)
{
    // The key kind comes from boxOptions(), so this check takes what the box takes.
    return text.size() <= kMaxLength && keysAllowed(boxOptions().kind, text);
}

QString LoginPassword::rule()
{
    return QStringLiteral("パスワードは半角英数字%1文字以内で指定してください。").arg(kMaxLength);
}

} // namespace tolva
