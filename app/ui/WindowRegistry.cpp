/*
 * Keeps one process-wide name-to-factory map, a function-local static built at first use; add
 * replaces an entry, and create calls a factory only when it is found and non-empty.
 */
#include "ui/WindowRegistry.h"

#include <QHash>

namespace tolva {

namespace {
QHash<QString, WindowFactory> &factories()
{
    static QHash<QString, WindowFactory> map;
    return map;
}
} // namespace

void WindowRegistry::add(const QString &name, WindowFactory factory)
{
    factories().insert(name, std::move(factory));
}

QWidget *WindowRegistry::create(const QString &name, QWidget *parent)
{
    const auto it = factories().constFind(name);
    if (it == factories().constEnd() || !*it)
        return nullptr;
    return (*it)(parent);
}

bool WindowRegistry::has(const QString &name)
{
    return factories().contains(name);
}

} // namespace tolva
