#pragma once
#include "common/BoundSql.h"

namespace tolva {

// An update that names, besides the row's key, the values the window loaded: another PC's
// change since then makes it change no row instead of being overwritten.
enum class RowUpdate {
    Saved,
    Gone, // deleted by another PC since it was loaded
    ChangedElsewhere, // still there, but changed by another PC since it was loaded
};

// Runs update in a write transaction of its own. When it changes no row, stillThere (a count of
// the live row by its key alone, in the same transaction) tells a deleted row from a changed one.
// Throws DbError.
RowUpdate updateIfUnchanged(const BoundSql &update, const BoundSql &stillThere);

} // namespace tolva
