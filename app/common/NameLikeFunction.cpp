/*
 * Registers with SQLite a two-argument function, named kName, that is true when a name matches any
 * pattern in a JSON list of LIKE patterns. nameLikeAny parses the list once per statement into
 * Pattern objects kept as SQLite auxiliary data, removes the first blank from the name and tests
 * each pattern until one matches. parse reads LikePattern's escape character and sorts each
 * pattern into a literal contains or prefix test, a pattern matching nothing, or the general
 * backtracking matcher; ASCII letters compare without regard to case. spellingsValue builds the
 * list the function expects, and like runs the same matching outside SQL.
 */
#include "common/NameLikeFunction.h"

#include "common/LikePattern.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tolva {

namespace {

using Bytes = std::string_view;

inline unsigned char lowerAscii(unsigned char c)
{
    // Folds only ASCII A to Z, so bytes of multi-byte UTF-8 characters are never changed.
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

inline bool sameByte(unsigned char a, unsigned char b)
{
    return a == b || lowerAscii(a) == lowerAscii(b);
}

// Past one UTF-8 character, as SQLite steps over one for '_'.
inline size_t nextChar(Bytes s, size_t i)
{
    // A lead byte of 0xC0 or more is followed by its 0x80 to 0xBF continuation bytes, and any
    // other byte is one character. The three bytes of a kana therefore advance i by 3.
    if (static_cast<unsigned char>(s[i++]) >= 0xC0)
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    return i;
}

bool hasAsciiLetter(Bytes s)
{
    for (unsigned char c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    return false;
}

bool equalNoCase(Bytes a, Bytes b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameByte(static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// memmem's set-up costs more than the search in a name of a few dozen bytes.
bool containsExact(Bytes s, Bytes needle)
{
    // needle must not be empty because front() is read. The only caller checks text.empty() first.
    const char first = needle.front();
    const size_t rest = needle.size() - 1;
    const char *p = s.data();
    const char *const end = s.data() + s.size();
    while (static_cast<size_t>(end - p) > rest) {
        // Searches only the starts where a whole needle still fits, so memcmp never reads past
        // end. For "abc" in 5 bytes, only the first 3 bytes are searched.
        p = static_cast<const char *>(std::memchr(p, first, static_cast<size_t>(end - p) - rest));
        if (!p)
            return false;
        if (std::memcmp(p + 1, needle.data() + 1, rest) == 0)
            return true;
        ++p;
    }
    return false;
}

// LikePattern's escape character is ASCII, so it is one byte.
const char kEscapeByte = static_cast<char>(LikePattern::kEscape);

// A pattern as SQLite's LIKE with ESCAPE reads it: literal bytes, '_' (one character) and '%'
// (any run). An escape before the pattern's end makes the next character literal; a lone one
// at the end lets the pattern match nothing.
struct Token
{
    enum Kind : unsigned char { Byte, One, Run } kind;
    char byte;
};

// The general case: '%' by backtracking to the last one, '_' over one character.
bool likeGeneral(const std::vector<Token> &p, Bytes s)
{
    // starP and starS remember the token after the last '%' and the text position it was tried at.
    // A mismatch retries one character further on.
    size_t pi = 0, si = 0;
    size_t starP = Bytes::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi].kind == Token::Run) {
            while (pi < p.size() && p[pi].kind == Token::Run)
                ++pi;
            if (pi == p.size())
                return true;
            starP = pi;
            starS = si;
            continue;
        }
        if (pi < p.size() && p[pi].kind == Token::One) {
            ++pi;
            // '_' consumes a whole UTF-8 character, not a single byte.
            si = nextChar(s, si);
            continue;
        }
        if (pi < p.size()
            && sameByte(static_cast<unsigned char>(p[pi].byte), static_cast<unsigned char>(s[si]))) {
            ++pi;
            ++si;
            continue;
        }
        if (starP == Bytes::npos)
            return false;
        pi = starP;
        // For example, "%ab" on "aab" fails at 0 on the second byte, so the retry starts at 1 and
        // matches.
        starS = nextChar(s, starS);
        si = starS;
    }
    // Once the text is used up, only trailing '%' tokens may remain, so "a%" matches "a" but "a_"
    // does not.
    while (pi < p.size() && p[pi].kind == Token::Run)
        ++pi;
    return pi == p.size();
}

// A pattern parsed once per statement: the two common shapes get a direct test.
struct Pattern
{
    enum Kind { General, Contains, Prefix, Nothing } kind = General;
    std::string text; // the literal of Contains/Prefix
    std::vector<Token> tokens; // General
    bool foldCase = false;

    bool matches(Bytes s) const
    {
        switch (kind) {
        case Contains:
            // An empty literal, as from "%%", matches every text, and this check also keeps
            // containsExact from getting an empty needle.
            if (text.empty())
                return true;
            if (!foldCase)
                return containsExact(s, text);
            for (size_t i = 0; i + text.size() <= s.size(); ++i)
                if (equalNoCase(s.substr(i, text.size()), text))
                    return true;
            return false;
        case Prefix:
            if (s.size() < text.size())
                return false;
            return foldCase ? equalNoCase(s.substr(0, text.size()), text)
                            : std::memcmp(s.data(), text.data(), text.size()) == 0;
        case Nothing:
            return false;
        case General:
            break;
        }
        return likeGeneral(tokens, s);
    }
};

Pattern parse(Bytes p)
{
    Pattern out;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == kEscapeByte) {
            // An escape as the last byte makes the whole pattern Nothing, so it matches no name.
            if (++i == p.size()) {
                out.kind = Pattern::Nothing;
                return out;
            }
            // The escaped byte is kept as a literal, so "!%" is a plain percent sign.
            out.tokens.push_back({Token::Byte, p[i]});
        } else if (p[i] == '%') {
            out.tokens.push_back({Token::Run, 0});
        } else if (p[i] == '_') {
            out.tokens.push_back({Token::One, 0});
        } else {
            out.tokens.push_back({Token::Byte, p[i]});
        }
    }
    // True when every token in [b, e) is a literal byte, in which case they are stored in text.
    // Any wildcard inside the range returns false.
    const auto literalBetween = [&](size_t b, size_t e) {
        std::string lit;
        for (size_t i = b; i < e; ++i) {
            if (out.tokens[i].kind != Token::Byte)
                return false;
            lit += out.tokens[i].byte;
        }
        out.text = std::move(lit);
        return true;
    };
    const size_t n = out.tokens.size();
    // "%abc%" becomes Contains with text "abc", and "abc%" becomes Prefix. "%a_c%" stays General.
    // "%!%%" is Contains of "%".
    if (n >= 2 && out.tokens.front().kind == Token::Run && out.tokens.back().kind == Token::Run
        && literalBetween(1, n - 1))
        out.kind = Pattern::Contains;
    else if (n >= 1 && out.tokens.back().kind == Token::Run && literalBetween(0, n - 1))
        out.kind = Pattern::Prefix;
    if (out.kind != Pattern::General)
        out.tokens.clear();
    // Folding is needed only when the literal holds an ASCII letter. General patterns leave text
    // empty, and likeGeneral folds case itself.
    out.foldCase = hasAsciiLetter(out.text);
    return out;
}

void destroyPatterns(void *p)
{
    delete static_cast<std::vector<Pattern> *>(p);
}

void nameLikeAny(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A NULL name or pattern list, or a wrong argument count, gives NULL.
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL
        || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Slot 1 is the pattern-list argument. SQLite keeps auxiliary data across rows while that
    // argument stays constant, so parsing normally runs once per statement.
    auto *patterns = static_cast<std::vector<Pattern> *>(sqlite3_get_auxdata(ctx, 1));
    if (!patterns) {
        const char *raw = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(raw, sqlite3_value_bytes(argv[1])));
        if (!doc.isArray()) {
            sqlite3_result_error(ctx, "NAME_LIKE_ANY: the spellings are not a list", -1);
            return;
        }
        auto parsed = std::make_unique<std::vector<Pattern>>();
        for (const QJsonValue &v : doc.array()) {
            // A non-string element reads as an empty string, whose pattern matches only an empty
            // name.
            const std::string text = v.toString().toStdString();
            parsed->push_back(parse(text));
        }
        // Ownership passes to SQLite, which calls destroyPatterns whenever it drops the data,
        // possibly within sqlite3_set_auxdata itself.
        patterns = parsed.release();
        sqlite3_set_auxdata(ctx, 1, patterns, destroyPatterns);
        // SQLite may have dropped it at once (a value that is no constant): read it back.
        auto *kept = static_cast<std::vector<Pattern> *>(sqlite3_get_auxdata(ctx, 1));
        if (!kept) {
            sqlite3_result_error(ctx, "NAME_LIKE_ANY: out of memory", -1);
            return;
        }
        patterns = kept;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) { // LIKE matches no blob here
        sqlite3_result_int(ctx, 0);
        return;
    }
    const char *raw = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!raw) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    Bytes name(raw, static_cast<size_t>(sqlite3_value_bytes(argv[0])));
    // A buffer reused per thread: name may point into it until the matching below ends, and each
    // call overwrites it.
    thread_local std::string joined;
    // Only the first blank is removed, so "ab c d" is matched as "abc d".
    if (const size_t blank = name.find(' '); blank != Bytes::npos) {
        joined.assign(name.substr(0, blank));
        joined.append(name.substr(blank + 1));
        name = joined;
    }
    for (const Pattern &p : *patterns) {
        if (p.matches(name)) {
            sqlite3_result_int(ctx, 1);
            return;
        }
    }
    sqlite3_result_int(ctx, 0);
}

} // namespace

static sqlite3 *sqliteHandle(const QSqlDatabase &connection)
{
    if (!connection.isOpen() || !connection.driver())
        return nullptr;
    const QVariant v = connection.driver()->handle();
    // Only a handle of type "sqlite3*" is taken, so connections of other drivers give nullptr.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

bool NameLikeFunction::isReadOnly(const QSqlDatabase &connection)
{
    sqlite3 *handle = sqliteHandle(connection);
    // sqlite3_db_readonly gives 1 for read-only, 0 for writable and -1 when "main" is not a
    // database name. Only 1 counts as read-only.
    return handle && sqlite3_db_readonly(handle, "main") == 1;
}

bool NameLikeFunction::install(const QSqlDatabase &connection)
{
    sqlite3 *handle = sqliteHandle(connection);
    if (!handle)
        return false;
    // Registers the function for exactly two arguments with UTF-8 text, marked deterministic. Any
    // result other than SQLITE_OK returns false.
    return sqlite3_create_function_v2(handle, kName, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
               nameLikeAny, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

QString NameLikeFunction::spellingsValue(const QStringList &patterns)
{
    // Produces a compact JSON array of the patterns, such as ["%abc%","x%"], to bind as the
    // function's second argument.
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(patterns)).toJson(QJsonDocument::Compact));
}

bool NameLikeFunction::like(const QByteArray &pattern, const QByteArray &text)
{
    // Parses the pattern on every call, unlike the SQL function, which keeps its parsed patterns
    // for the statement.
    return parse(Bytes(pattern.constData(), static_cast<size_t>(pattern.size())))
        .matches(Bytes(text.constData(), static_cast<size_t>(text.size())));
}

} // namespace tolva
