/*
 * Runs a guarded update and, if it changes no row, counts the row by key in the same transaction
 * to tell a deletion from a change.
 */
#include "common/RowUpdate.h"

#include "common/Database.h"

namespace tolva {

RowUpdate updateIfUnchanged(const BoundSql &update, const BoundSql &stillThere)
{
    db().connect();
    Transaction t;
    RowUpdate outcome = RowUpdate::Saved;
    if (db().exec(update) == 0)
        outcome = db().scalar(stillThere).toLongLong() > 0 ? RowUpdate::ChangedElsewhere : RowUpdate::Gone;
    t.commit();
    return outcome;
}

} // namespace tolva
