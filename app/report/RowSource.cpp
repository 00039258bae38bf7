#include "report/RowSource.h"

#include "common/Database.h"

namespace tolva::report {

void RowSource::open(const BoundSql &query)
{
    close();
    DBConnect();
    m_rows = db().select(query);
}

void RowSource::close()
{
    m_rows = RowSet();
    m_pos = 0;
}

} // namespace tolva::report
