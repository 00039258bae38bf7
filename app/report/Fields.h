#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace tolva::report {

struct Field
{
    QString name;
    QVariant value;
};

// The report's own field list: named values that bound text boxes print.
class Fields
{
public:
    // Adds a field; adding a name that exists keeps the one field.
    Field &add(const QString &name);
    bool contains(const QString &name) const { return m_index.contains(name); }
    // Throws std::out_of_range for a name never added.
    Field &operator[](const QString &name);
    const Field &operator[](const QString &name) const;
    // NULL and unknown names read as the empty text.
    QString text(const QString &name) const;
    QStringList names() const;
    int count() const { return static_cast<int>(m_fields.size()); }
    void clear();

private:
    std::vector<Field> m_fields;
    QHash<QString, size_t> m_index;
};

} // namespace tolva::report
