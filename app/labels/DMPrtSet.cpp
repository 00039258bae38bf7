/*
 * Function-local statics give one settings object and one table name for the whole program,
 * created on first use.
 */
#include "labels/DMPrtSet.h"

namespace tolva::labels {

DMPrtSet &dmPrtSet()
{
    static DMPrtSet s;
    return s;
}

QString &dmPrtDB()
{
    static QString name;
    return name;
}

} // namespace tolva::labels
