/*
 * Reads where windows stand, including the window manager's frames, and which shown buttons the
 * modal windows have. It also answers whether a place overlaps those windows or their buttons.
 * While a ReadOnce lives, frames and button lists are cached in one shared Readings. The outermost
 * ReadOnce owns that cache, and nested ones use it without replacing it. Without any ReadOnce,
 * each call reads afresh.
 */
#include "customer/WindowReadings.h"

#include "ui/FittedMessageBox.h"
#include "ui/WindowStacking.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace tolva::customer {

struct ReadOnce::Readings
{
    QHash<const QWidget *, QMargins> frames;
    bool framesAsked = false; // those of every shown window, at the first one asked for
    QHash<const QWidget *, QList<QRect>> buttons; // relative to the window
};

namespace {

// Non-null only while the outermost ReadOnce lives.
ReadOnce::Readings *g_readings = nullptr;

// The shown buttons of a modal window, relative to its top left.
QList<QRect> buttonsOf(const QWidget *m)
{
    if (g_readings)
        if (const auto it = g_readings->buttons.constFind(m); it != g_readings->buttons.cend())
            return *it;
    QList<QRect> out;
    for (const QAbstractButton *b : m->findChildren<QAbstractButton *>())
        if (b->isVisible())
            out << QRect(b->mapTo(m, QPoint(0, 0)), b->size());
    if (g_readings)
        g_readings->buttons.insert(m, out);
    return out;
}

} // namespace

ReadOnce::ReadOnce()
{
    // A nested ReadOnce leaves m_own null, so it neither replaces nor frees the outer cache.
    if (!g_readings)
        g_readings = m_own = new Readings;
}

ReadOnce::~ReadOnce()
{
    // Only the owner clears the pointer; for a nested one, deleting null does nothing.
    if (m_own)
        g_readings = nullptr;
    delete m_own;
}

QMargins frameOf(const QWidget *w)
{
    if (g_readings) {
        if (const auto it = g_readings->frames.constFind(w); it != g_readings->frames.cend())
            return *it;
        // A pass reads the frames of most shown windows: one question to the X server for all.
        if (!std::exchange(g_readings->framesAsked, true)) {
            QList<const QWidget *> shown;
            for (const QWidget *t : QApplication::topLevelWidgets())
                if (t->isVisible() || t == w)
                    shown << t;
            const QHash<const QWidget *, QMargins> read = windowManagerFrames(shown);
            for (const QWidget *t : std::as_const(shown))
                g_readings->frames.insert(t, read.value(t, FittedMessageBox::frameAllowance()));
            return g_readings->frames.value(w);
        }
    }
    const QMargins frame = windowManagerFrame(w).value_or(FittedMessageBox::frameAllowance());
    if (g_readings)
        g_readings->frames.insert(w, frame);
    return frame;
}

QRect framedPlace(const QWidget *w)
{
    return w->geometry().marginsAdded(frameOf(w));
}

bool coversAny(const QRect &place, const QList<QWidget *> &modals)
{
    return std::any_of(
        modals.begin(), modals.end(), [&](const QWidget *m) { return framedPlace(m).intersects(place); });
}

bool coversButtons(const QRect &place, const QList<QWidget *> &modals)
{
    for (const QWidget *m : modals) {
        if (!framedPlace(m).intersects(place))
            continue;
        // buttonsOf gives places relative to the client area, so they are shifted by geometry(),
        // not by the frame.
        const QPoint at = m->geometry().topLeft(); // a window's own place is its place on the screen
        for (const QRect &b : buttonsOf(m))
            if (b.translated(at).intersects(place))
                return true;
    }
    return false;
}

qint64 coveredArea(const QRect &place, const QList<QWidget *> &modals)
{
    qint64 area = 0;
    for (const QWidget *m : modals) {
        const QRect both = framedPlace(m) & place;
        // Counted in 64 bits; overlaps are summed per window, so two modals sharing a 10×10 part
        // of the place add 200.
        area += both.isEmpty() ? 0 : qint64(both.width()) * both.height();
    }
    return area;
}

} // namespace tolva::customer
