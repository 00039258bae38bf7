#pragma once
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tolva {

class RowSet;
class RowView;
struct RowSetData;

namespace detail {
// A block of `to` bytes holding what the block p of `from` bytes held (as far as both reach);
// nullptr for 0 bytes. Throws std::bad_alloc.
void *resizeBlock(void *p, qsizetype from, qsizetype to);
} // namespace detail

// A growing array of plain values in one block of its own: a large block is mapped memory that
// grows without a copy (mremap) and goes back to the system when freed, so reading a large
// result holds its values once, never a half-copied old block beside a new one.
template <typename T>
class PlainArray
{
public:
    PlainArray() = default;
    PlainArray(const PlainArray &) = delete;
    PlainArray &operator=(const PlainArray &) = delete;
    ~PlainArray() { detail::resizeBlock(m_p, bytes(), 0); }

    qsizetype size() const { return m_size; }
    const T &operator[](qsizetype i) const { return m_p[i]; }
    const T *data() const { return m_p; }
    // Room for n more values at the end, uninitialised.
    T *extend(qsizetype n)
    {
        if (m_size + n > m_cap)
            grow(n);
        T *p = m_p + m_size;
        m_size += n;
        return p;
    }
    void append(T v) { *extend(1) = v; }
    // Gives back what the array does not hold.
    void squeeze() { reallocate(m_size); }
    void clear()
    {
        m_size = 0;
        reallocate(0);
    }
    qsizetype bytes() const { return m_cap * qsizetype(sizeof(T)); }

private:
    void grow(qsizetype n) { reallocate(std::max({m_cap * 2, m_size + n, qsizetype(4096 / sizeof(T))})); }
    void reallocate(qsizetype cap)
    {
        m_p = static_cast<T *>(detail::resizeBlock(m_p, bytes(), cap * qsizetype(sizeof(T))));
        m_cap = cap;
    }
    T *m_p = nullptr;
    qsizetype m_size = 0;
    qsizetype m_cap = 0;
};

// What a RowSet shares between its copies.
struct RowSetData
{
    QStringList names;
    QHash<QString, int> byName; // as the statement spelt them
    int rows = 0;
    PlainArray<char> values; // every value, row after row, column after column
    PlainArray<quint32> rowStarts; // per row: where its values start in `values`
    // Per value: where it ends, counted from its row's start; 16 bits while every row is
    // shorter than 64 KiB, else 32 (`wide`).
    PlainArray<quint16> ends16;
    PlainArray<quint32> ends32;
    bool wide = false;
    PlainArray<quint8> types; // per value: RowSet::Type
    ~RowSetData();
};

// All rows of a finished SELECT, read up front: the SQLite driver cannot tell a row count
// before the rows are read, and a finished statement keeps no lock on the file.
// One column header serves every row; the values of all rows lie in one buffer (texts as UTF-8,
// numbers in their 8 bytes), so a row costs its values, four bytes and three a column. Copies
// share the rows; the last one frees them.
class RowSet
{
public:
    enum class Type : quint8 { Null, Integer, Real, Text, Blob };

    RowSet() = default;

    int count() const { return m_data ? m_data->rows : 0; }
    bool isEmpty() const { return count() == 0; }
    int columnCount() const { return m_data ? int(m_data->names.size()) : 0; }
    QString columnName(int column) const { return m_data->names.at(column); }
    // -1 when there is no such column; names compare without regard to case.
    int indexOf(const QString &name) const;

    RowView row(int i) const;
    QVariant value(int i, const QString &column) const { return value(i, indexOf(column)); }
    // As the Qt driver gave it: NULL a null text, then qint64, double, QString or QByteArray.
    QVariant value(int i, int column) const;
    bool isNull(int i, const QString &column) const;
    bool isNull(int i, int column) const { return type(i, column) == Type::Null; }
    Type type(int i, int column) const { return Type(m_data->types[cell(i, column)]); }
    // NULL reads as the empty text.
    QString text(int i, const QString &column) const { return text(i, indexOf(column)); }
    QString text(int i, int column) const;
    // The stored UTF-8 bytes of a text value (a view into the rows, valid while they live);
    // empty for any other type.
    QByteArrayView utf8(int i, int column) const;
    qint64 integer(int i, int column) const; // 0 for anything but an integer

    class const_iterator
    {
    public:
        using value_type = RowView;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const RowSet *rows, int row) : m_rows(rows), m_row(row) { }
        RowView operator*() const;
        const_iterator &operator++()
        {
            ++m_row;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return m_row == o.m_row; }

    private:
        const RowSet *m_rows = nullptr;
        int m_row = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count()}; }

    class Builder;

private:
    qsizetype cell(int i, int column) const;
    qsizetype end(qsizetype cell) const { return m_data->wide ? m_data->ends32[cell] : m_data->ends16[cell]; }
    // The value at row i, column c (cell c0): where it lies in `values`.
    QByteArrayView bytes(int i, int column, qsizetype c) const
    {
        const qsizetype row = m_data->rowStarts[i];
        const qsizetype from = column == 0 ? 0 : end(c - 1);
        return QByteArrayView(m_data->values.data() + row + from, end(c) - from);
    }
    std::shared_ptr<const RowSetData> m_data;
};

// Builds a RowSet value by value, row after row (Database::select reads SQLite into one).
// Given the rows a list shows now (`previous`), the values that repeat them from the first
// row on are not stored again: an equal result is `previous` itself, and one that differs
// copies only the equal part, from `previous`, once it differs.
class RowSet::Builder
{
public:
    explicit Builder(const QStringList &names, const RowSet &previous = {});
    void addNull() { add(Type::Null, nullptr, 0); }
    void addInteger(qint64 v) { add(Type::Integer, reinterpret_cast<const char *>(&v), sizeof v); }
    void addReal(double v) { add(Type::Real, reinterpret_cast<const char *>(&v), sizeof v); }
    void addText(const char *utf8, qsizetype bytes) { add(Type::Text, utf8, bytes); }
    void addBlob(const char *bytes, qsizetype size) { add(Type::Blob, bytes, size); }
    RowSet finish(); // every row complete
private:
    void add(Type type, const char *bytes, qsizetype size)
    {
        if (m_previous.m_data && repeatsPrevious(type, bytes, size))
            return;
        if (m_column == 0)
            startRow();
        const qsizetype end = m_data->values.size() + size - m_rowStart;
        if (end > 0xFFFF && !m_data->wide)
            widen();
        if (size > 0)
            std::memcpy(m_data->values.extend(size), bytes, size_t(size));
        if (m_data->wide)
            m_data->ends32.append(quint32(end));
        else
            m_data->ends16.append(quint16(end));
        m_data->types.append(quint8(type));
        if (++m_column == m_columns)
            m_column = 0;
    }
    void startRow();
    void widen();
    // Whether the value equals the next one of `previous`; when not, the equal values
    // before it are added from `previous` and `previous` is let go.
    bool repeatsPrevious(Type type, const char *bytes, qsizetype size);
    void copyRepeated();
    std::shared_ptr<RowSetData> m_data;
    RowSet m_previous;
    qsizetype m_repeated = 0; // values equal to those of `previous` so far
    int m_repeatedRow = 0; // where the next of them lies
    int m_repeatedColumn = 0;
    int m_columns = 0;
    int m_column = 0;
    qsizetype m_rowStart = 0;
};

// One row of a RowSet, read in place (it shares the rows): what a QSqlRecord offered its readers (names
// compare without regard to case; an unknown name reads as an invalid value).
class RowView
{
public:
    RowView(const RowSet &rows, int row) : m_rows(rows), m_row(row) { }

    int count() const;
    QString fieldName(int column) const;
    int indexOf(const QString &name) const;
    QVariant value(int column) const;
    QVariant value(const QString &name) const;
    bool isNull(int column) const;
    bool isNull(const QString &name) const;
    // Every column by its name.
    QVariantMap toMap() const;

private:
    RowSet m_rows; // shares the rows, so a row outlives the set it came from
    int m_row;
};

inline RowView RowSet::const_iterator::operator*() const
{
    return RowView(*m_rows, m_row);
}

inline RowView RowSet::row(int i) const
{
    return RowView(*this, i);
}

inline int RowView::count() const
{
    return m_rows.columnCount();
}
inline QString RowView::fieldName(int column) const
{
    return column >= 0 && column < count() ? m_rows.columnName(column) : QString();
}
inline int RowView::indexOf(const QString &name) const
{
    return m_rows.indexOf(name);
}
inline QVariant RowView::value(int column) const
{
    return m_rows.value(m_row, column);
}
inline QVariant RowView::value(const QString &name) const
{
    return m_rows.value(m_row, name);
}
inline bool RowView::isNull(int column) const
{
    return column < 0 || column >= count() || m_rows.isNull(m_row, column);
}
inline bool RowView::isNull(const QString &name) const
{
    return isNull(indexOf(name));
}

} // namespace tolva
