/*
 * Keeps fields in insertion order in m_fields, with m_index mapping each name to its position
 * there. add, operator[] and text all look names up through m_index.
 */
#include "report/Fields.h"

#include <stdexcept>

namespace tolva::report {

Field &Fields::add(const QString &name)
{
    const auto it = m_index.constFind(name);
    if (it != m_index.constEnd())
        return m_fields[*it];
    // The index is recorded before the push, so it equals the new field's position. A later add
    // may reallocate m_fields, so a returned reference holds only until then.
    m_index.insert(name, m_fields.size());
    m_fields.push_back({name, QVariant()});
    return m_fields.back();
}

Field &Fields::operator[](const QString &name)
{
    const auto it = m_index.constFind(name);
    if (it == m_index.constEnd())
        throw std::out_of_range("帳票の項目がありません: " + name.toStdString());
    return m_fields[*it];
}

const Field &Fields::operator[](const QString &name) const
{
    // Reuses the non-const lookup, so an unknown name throws here too.
    return const_cast<Fields &>(*this)[name];
}

QString Fields::text(const QString &name) const
{
    const auto it = m_index.constFind(name);
    if (it == m_index.constEnd())
        return {};
    const QVariant &v = m_fields[*it].value;
    return v.isNull() ? QString() : v.toString();
}

QStringList Fields::names() const
{
    QStringList n;
    for (const Field &f : m_fields)
        n << f.name;
    return n;
}

void Fields::clear()
{
    m_fields.clear();
    m_index.clear();
}

} // namespace tolva::report
