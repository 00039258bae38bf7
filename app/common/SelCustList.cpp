/*
 * Keeps one process-wide list behind a static pointer, which by default points to an empty list
 * whose rows() returns nothing.
 */
#include "common/SelCustList.h"

namespace tolva {

namespace {

class EmptyList : public SelCustList
{
public:
    QList<QStringList> rows() const override { return {}; }
};

EmptyList g_empty;
SelCustList *g_list = &g_empty;

} // namespace

SelCustList &SelCustList::instance()
{
    return *g_list;
}
void SelCustList::set(SelCustList *list)
{
    g_list = list ? list : &g_empty;
}

} // namespace tolva
