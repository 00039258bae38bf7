#include "common/RowSet.h"

#include "common/DbError.h"

#include <cstring>
#include <limits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tolva {

namespace {

// Rows that took more than this go back to the system when freed (malloc_trim): a list of
// 100,000 hits would otherwise stay with the process after a smaller search replaced it.
constexpr qsizetype kTrimBytes = 4 * 1024 * 1024;

} // namespace

RowSetData::~RowSetData()
{
    const qsizetype held = values.capacity() + ends.capacity() * qsizetype(sizeof(quint32)) + types.capacity();
    values = QByteArray();
    ends = QList<quint32>();
    types = QList<quint8>();
#ifdef __GLIBC__
    if (held > kTrimBytes)
        malloc_trim(0);
#else
    Q_UNUSED(held);
#endif
}

int RowSet::indexOf(const QString &name) const
{
    if (!m_data)
        return -1;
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
    return qsizetype(i) * m_data->names.size() + column;
}

QVariant RowSet::value(int i, int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    const qsizetype c = cell(i, column);
    const char *p = m_data->values.constData() + start(c);
    const qsizetype size = m_data->ends[c] - start(c);
    switch (Type(m_data->types[c])) {
    case Type::Null:
        return QVariant(QMetaType::fromType<QString>());
    case Type::Integer: {
        qint64 v;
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
        return QString::fromUtf8(m_data->values.constData() + start(c), m_data->ends[c] - start(c));
    default:
        return value(i, column).toString();
    }
}

QByteArrayView RowSet::utf8(int i, int column) const
{
    const qsizetype c = cell(i, column);
    if (Type(m_data->types[c]) != Type::Text)
        return {};
    return QByteArrayView(m_data->values.constData() + start(c), m_data->ends[c] - start(c));
}

qint64 RowSet::integer(int i, int column) const
{
    const qsizetype c = cell(i, column);
    if (Type(m_data->types[c]) != Type::Integer)
        return 0;
    qint64 v;
    std::memcpy(&v, m_data->values.constData() + start(c), sizeof v);
    return v;
}

QVariantMap RowView::toMap() const
{
    QVariantMap out;
    for (int c = 0; c < count(); ++c)
        out.insert(fieldName(c), value(c));
    return out;
}

RowSet::Builder::Builder(const QStringList &names) : m_data(std::make_shared<RowSetData>())
{
    m_data->names = names;
    for (int c = int(names.size()) - 1; c >= 0; --c)
        m_data->byName.insert(names.at(c), c); // the first of equal names wins
}

void RowSet::Builder::add(Type type, const char *bytes, qsizetype size)
{
    QByteArray &values = m_data->values;
    if (values.size() + size > qsizetype(std::numeric_limits<quint32>::max()))
        throw DbError(QStringLiteral("検索結果が大きすぎます。条件を絞ってください。"));
    values.append(bytes, size);
    m_data->ends.append(quint32(values.size()));
    m_data->types.append(quint8(type));
}

void RowSet::Builder::addNull()
{
    add(Type::Null, nullptr, 0);
}

void RowSet::Builder::addInteger(qint64 v)
{
    add(Type::Integer, reinterpret_cast<const char *>(&v), sizeof v);
}

void RowSet::Builder::addReal(double v)
{
    add(Type::Real, reinterpret_cast<const char *>(&v), sizeof v);
}

void RowSet::Builder::addText(const char *utf8, qsizetype bytes)
{
    add(Type::Text, utf8, bytes);
}

void RowSet::Builder::addBlob(const char *bytes, qsizetype size)
{
    add(Type::Blob, bytes, size);
}

RowSet RowSet::Builder::finish()
{
    RowSet out;
    const qsizetype columns = m_data->names.size();
    if (columns > 0 && !m_data->types.isEmpty()) {
        Q_ASSERT(m_data->types.size() % columns == 0);
        m_data->rows = int(m_data->types.size() / columns);
        // The slack of the growing buffers goes back: a large result keeps what it holds.
        m_data->values.squeeze();
        m_data->ends.squeeze();
        m_data->types.squeeze();
    }
    out.m_data = std::move(m_data);
    return out;
}

} // namespace tolva
