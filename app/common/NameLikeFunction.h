#pragma once
#include <QByteArray>
#include <QSqlDatabase>
#include <QStringList>

namespace tolva {

// NAME_LIKE_ANY(value, spellings): an SQL function of the program's SQLite connection. It
// removes the first half-width blank from value once and tests it against every LIKE pattern
// of spellings in one pass, by SQLite's LIKE rules with the escape character of
// common/LikePattern.h ('%' any run, '_' one character, the escape character makes the next
// one literal, ASCII letters without regard to case). spellings is one text, made by
// spellingsValue(), so a long name never meets the limit on function arguments.
// A NULL value or NULL spellings give NULL, as LIKE does.
//
// It equals "firstBlankRemoved(value) LIKE p1 ESCAPE '!' OR … LIKE pn ESCAPE '!'" and spares the per-pattern
// blank removal; callers keep that standard form for connections without the function.
class NameLikeFunction
{
public:
    static constexpr const char *kName = "NAME_LIKE_ANY";

    // Registers the function on an open QSQLITE connection; false when the driver hands out
    // no SQLite handle (then callers use the standard form).
    static bool install(const QSqlDatabase &connection);

    // True when SQLite opened the connection's main file read-only.
    static bool isReadOnly(const QSqlDatabase &connection);

    // The bound value that carries the patterns.
    static QString spellingsValue(const QStringList &patterns);

    // One LIKE test on UTF-8 text, as SQLite's LIKE with the escape character.
    static bool like(const QByteArray &pattern, const QByteArray &text);
};

} // namespace tolva
