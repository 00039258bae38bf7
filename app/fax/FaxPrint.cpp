/*
 * Two function-local statics hold state shared by the FAX cover code.
 */
#include "fax/FaxPrint.h"

namespace tolva::fax {

QString &faxPrtDB()
{
    static QString name;
    return name;
}

int &faxPaperType()
{
    static int type = 0;
    return type;
}

} // namespace tolva::fax
