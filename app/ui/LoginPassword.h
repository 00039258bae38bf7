#pragma once
#include "ui/FieldBehaviour.h"

#include <QString>

namespace tolva {

// The login password as the login window's box takes it. The staff window's password box takes
// exactly the same, typed or pasted, so every password it stores can be typed at the login.
class LoginPassword
{
public:
    static constexpr int kMaxLength = 8;
    // The box: ASCII letters and digits (key kind 6), at most 8, no input method.
    static FieldOptions boxOptions();
    // Whether the login's box could take text whole (an empty password included).
    static bool valid(const QString &text);
    // The rule in words, for a refusal.
    static QString rule();
};

} // namespace tolva
