#pragma once
#include <QString>
#include <functional>

class QWidget;

// Window factories by name. Each business library adds its own windows in its registerWindows()
// (e.g. customer/CustomerWindows.h); the shell calls all of them at start.
namespace tolva {

using WindowFactory = std::function<QWidget *(QWidget *parent)>;

class WindowRegistry
{
public:
    // Adds or replaces the factory of a name.
    static void add(const QString &name, WindowFactory factory);
    // A new window, not shown yet; nullptr for an unknown name.
    static QWidget *create(const QString &name, QWidget *parent);
    // True for a registered name.
    static bool has(const QString &name);
};

} // namespace tolva
