/*
 * Stores a query result in the flat arrays of RowSetData and reads values back out of them.
 * resizeBlock() backs each PlainArray and keeps large blocks as mappings of their own. The Builder
 * appends each value's bytes, its end within its row and its type, and the readers find a value
 * from the previous end and its own. A Builder given the rows shown now keeps pointing into them
 * while the new values match, and copies that prefix only when they part.
 */
#include "common/RowSet.h"

#include "common/DbError.h"
#include "common/ProcessSettings.h"

#include <cstring>
#include <limits>

#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tolva {

namespace {

// When more than 4 MiB of capacity is freed at once, the heap is trimmed as well.
constexpr qsizetype kTrimBytes = 4 * 1024 * 1024;

} // namespace

namespace detail {

#ifdef __linux__
namespace {

// From this size on a block is mapped memory of its own.
constexpr qsizetype kMapped = 1024 * 1024;

// Rounds up to whole pages: with 4096-byte pages, 1048577 bytes become 1052672.
qsizetype pages(qsizetype bytes)
{
    static const qsizetype page = qsizetype(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

} // namespace

void *resizeBlock(void *p, qsizetype from, qsizetype to)
{
    // A block's kind follows from its size alone, so from must be the size it was last given, as
    // PlainArray::bytes() is.
    const bool mappedFrom = p && from >= kMapped;
    const bool mappedTo = to >= kMapped;
    void *out = nullptr;
    if (to == 0) {
        if (mappedFrom)
            munmap(p, size_t(pages(from)));
        else
            std::free(p);
        return nullptr;
    }
    if (mappedFrom && mappedTo) {
        // The pages move, not their bytes; pages never written cost nothing.
        out = mremap(p, size_t(pages(from)), size_t(pages(to)), MREMAP_MAYMOVE);
        if (out == MAP_FAILED)
            throw std::bad_alloc();
        return out;
    }
    if (!mappedFrom && !mappedTo) {
        out = std::realloc(p, size_t(to));
        if (!out)
            throw std::bad_alloc();
        return out;
    }
    // Crossing the threshold changes the block's kind: the bytes move to a new block of the other
    // kind, and the old one is freed through the to == 0 path.
    if (mappedTo) {
        out = mmap(nullptr, size_t(pages(to)), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (out == MAP_FAILED)
            throw std::bad_alloc();
    } else {
        out = std::malloc(size_t(to));
        if (!out)
            throw std::bad_alloc();
    }
    if (p) {
        // min covers shrinking, as squeeze() does.
        std::memcpy(out, p, size_t(std::min(from, to)));
        resizeBlock(p, from, 0);
    }
    return out;
}
#else
void *resizeBlock(void *p, qsizetype, qsizetype to)
{
    if (to == 0) {
        std::free(p);
        return nullptr;
    }
    void *out = std::realloc(p, size_t(to));
    if (!out)
        throw std::bad_alloc();
    return out;
}
#endif

} // namespace detail

RowSetData::~RowSetData()
{
    // A large list goes with other garbage of its size (the view's rows, texts made for it):
    // the heap's free pages go back to the system too.
    const qsizetype held
        = values.bytes() + rowStarts.bytes() + ends16.bytes() + ends32.bytes() + types.bytes();
    if (held > kTrimBytes)
        returnFreeMemory();
}

int RowSet::indexOf(const QString &name) const
{
    if (!m_data)
        return -1;
    // An exact match through the hash comes first, and only then the case-insensitive scan, which
    // takes the first matching column.
    const auto it = m_data->byName.constFind(name);
    if (it != m_data->byName.constEnd())
        return *it;
    for (int c = 0; c < int(m_data->names.size()); ++c) // another case: as a record compared
        if (m_data->names.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

qsizetype RowSet::cell(int i, int column) const
{
    Q_ASSERT(m_data && i >= 0 && i < m_data->rows && column >= 0 && column < columnCount());
    // Cells run row by row: with 3 columns, row 2 column 1 is cell 7.
    return qsizetype(i) * m_data->names.size() + column;
}

QVariant RowSet::value(int i, int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    const qsizetype c = cell(i, column);
    const QByteArrayView b = bytes(i, column, c);
    const char *p = b.data();
    const qsizetype size = b.size();
    switch (Type(m_data->types[c])) {
    case Type::Null:
        return QVariant(QMetaType::fromType<QString>());
    case Type::Integer: {
        qint64 v;
        // The value is copied out because values lie unaligned in the byte buffer.
        std::memcpy(&v, p, sizeof v);
        return QVariant(v);
    }
    case Type::Real: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(v);
    }
    case Type::Text:
        return QString::fromUtf8(p, size);
    case Type::Blob:
        return QByteArray(p, size);
    }
    return {};
}

bool RowSet::isNull(int i, const QString &column) const
{
    const int c = indexOf(column);
    // An unknown column reads as null.
    return c < 0 || isNull(i, c);
}

QString RowSet::text(int i, int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    const qsizetype c = cell(i, column);
    switch (Type(m_data->types[c])) {
    case Type::Null:
        return {};
    case Type::Text:
        return QString::fromUtf8(bytes(i, column, c));
    default:
        return value(i, column).toString();
    }
}

QByteArrayView RowSet::utf8(int i, int column) const
{
    const qsizetype c = cell(i, column);
    if (Type(m_data->types[c]) != Type::Text)
        return {};
    return bytes(i, column, c);
}

qint64 RowSet::integer(int i, int column) const
{
    const qsizetype c = cell(i, column);
    if (Type(m_data->types[c]) != Type::Integer)
        return 0;
    qint64 v;
    std::memcpy(&v, bytes(i, column, c).data(), sizeof v);
    return v;
}

QVariantMap RowView::toMap() const
{
    QVariantMap out;
    for (int c = 0; c < count(); ++c)
        out.insert(fieldName(c), value(c));
    return out;
}

RowSet::Builder::Builder(const QStringList &names, const RowSet &previous)
    : m_data(std::make_shared<RowSetData>()), m_columns(int(names.size()))
{
    m_data->names = names;
    for (int c = int(names.size()) - 1; c >= 0; --c)
        m_data->byName.insert(names.at(c), c); // the first of equal names wins
    // The previous rows can be reused only under exactly the same column names in the same order.
    if (previous.m_data && previous.m_data->names == names)
        m_previous = previous;
}

bool RowSet::Builder::repeatsPrevious(Type type, const char *bytes, qsizetype size)
{
    const RowSetData &p = *m_previous.m_data;
    if (m_repeated < p.types.size() && p.types[m_repeated] == quint8(type)) {
        const QByteArrayView old = m_previous.bytes(m_repeatedRow, m_repeatedColumn, m_repeated);
        // An empty value has no bytes to compare, and its pointer may be null.
        if (old.size() == size && (size == 0 || std::memcmp(old.data(), bytes, size_t(size)) == 0)) {
            ++m_repeated;
            if (++m_repeatedColumn == m_columns) {
                m_repeatedColumn = 0;
                ++m_repeatedRow;
            }
            return true;
        }
    }
    copyRepeated();
    return false;
}

void RowSet::Builder::copyRepeated()
{
    const RowSet previous = std::move(m_previous); // add() stores from here on
    for (qsizetype k = 0; k < m_repeated; ++k) {
        // This turns cell k back into its place: with 4 columns, k = 9 is row 2, column 1.
        const int row = int(k / m_columns), column = int(k % m_columns);
        const QByteArrayView b = previous.bytes(row, column, k);
        add(Type(previous.m_data->types[k]), b.data(), b.size());
    }
    m_repeated = 0;
}

void RowSet::Builder::startRow()
{
    m_rowStart = m_data->values.size();
    // rowStarts holds 32-bit offsets, so a row may not start past 4 GiB of values.
    if (m_rowStart > qsizetype(std::numeric_limits<quint32>::max()))
        throw DbError(QStringLiteral("検索結果が大きすぎます。条件を絞ってください。"));
    m_data->rowStarts.append(quint32(m_rowStart));
}

void RowSet::Builder::widen()
{
    // A row of 64 KiB or more: every end so far moves to 32 bits.
    RowSetData &d = *m_data;
    // add() triggers this when one row's values would end past 65535 bytes, and from then on every
    // end, old and new, is read from ends32.
    quint32 *to = d.ends32.extend(d.ends16.size());
    for (qsizetype k = 0; k < d.ends16.size(); ++k)
        to[k] = d.ends16[k];
    d.ends16.clear();
    d.wide = true;
}

RowSet RowSet::Builder::finish()
{
    if (m_previous.m_data) {
        // Previous is still held only if every value so far matched in order, since a longer
        // result lets it go at the first extra value, so equal counts mean the same result.
        if (m_repeated == m_previous.m_data->types.size())
            return std::move(m_previous); // every row as before
        copyRepeated(); // fewer rows than before
    }
    RowSet out;
    RowSetData &d = *m_data;
    const qsizetype columns = d.names.size();
    // An empty result keeps rows at 0 and has nothing to squeeze.
    if (columns > 0 && d.types.size() > 0) {
        // m_column back at 0 means the last row got all its values.
        Q_ASSERT(d.types.size() % columns == 0 && m_column == 0);
        d.rows = int(d.types.size() / columns);
        // The slack of the growing blocks goes back: a large result keeps what it holds.
        d.values.squeeze();
        d.rowStarts.squeeze();
        d.ends16.squeeze();
        d.ends32.squeeze();
        d.types.squeeze();
    }
    out.m_data = std::move(m_data);
    return out;
}

} // namespace tolva
