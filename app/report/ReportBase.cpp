/*
 * Builds the five bands with the report footer hidden. findItem looks a control up across the
 * bands in the order report header, page header, detail, page footer, report footer, returning the
 * first match or nullptr.
 */
#include "report/ReportBase.h"

namespace tolva::report {

ReportBase::ReportBase()
{
    reportFooter.visible = false;
}

QList<Band *> ReportBase::bands()
{
    return {&reportHeader, &pageHeader, &detail, &pageFooter, &reportFooter};
}

Item *ReportBase::findItem(const QString &name) const
{
    for (const Band *b : {&reportHeader, &pageHeader, &detail, &pageFooter, &reportFooter})
        if (Item *i = b->find(name))
            return i;
    return nullptr;
}

} // namespace tolva::report
