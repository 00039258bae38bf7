/*
 * Holds the process-wide opener: until set() installs one, instance() returns a static opener
 * whose open() always reports nothing opened.
 */
#include "common/WindowOpener.h"

namespace tolva {

namespace {

class NoOpener : public WindowOpener
{
public:
    WindowResult open(const QString &, const WindowRequest &) override { return {}; }
};

NoOpener g_none;
WindowOpener *g_opener = &g_none;

} // namespace

WindowOpener &WindowOpener::instance()
{
    return *g_opener;
}
void WindowOpener::set(WindowOpener *opener)
{
    g_opener = opener ? opener : &g_none;
}

} // namespace tolva
