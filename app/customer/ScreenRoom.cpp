/*
 * Finds a place for a pop-up's frame at one edge of a screen area, together with the shift that
 * moves the modal windows' bounding rect clear of it. It tries the right, left, bottom and top
 * edges and keeps the smallest shift that fits.
 */
#include "customer/ScreenRoom.h"

#include <algorithm>

namespace tolva::customer {

std::optional<std::pair<QPoint, QPoint>> roomAtAnEdge(
    const QRect &all, const QRect &area, const QSize &size, int gap)
{
    // The frame is centred on `all` along the edge, clamped inside the area.
    const int x = std::max(
        area.left(), std::min(all.center().x() - size.width() / 2, area.right() + 1 - size.width()));
    const int y = std::max(
        area.top(), std::min(all.center().y() - size.height() / 2, area.bottom() + 1 - size.height()));
    const QPoint right(area.right() + 1 - size.width(), y);
    const QPoint left(area.left(), y);
    const QPoint below(x, area.bottom() + 1 - size.height());
    const QPoint above(x, area.top());
    // For example, with area.right 1919 and width 300 the frame goes to x 1620; with all.right
    // 1700 and gap 10 the shift is 1620-10-1700-1 = -91, leaving a 10-pixel gap. An edge already
    // clear gives a zero shift.
    const std::pair<QPoint, QPoint> ways[] = {
        {right, {std::min(0, right.x() - gap - all.right() - 1), 0}},
        {left, {std::max(0, left.x() + size.width() + gap - all.left()), 0}},
        {below, {0, std::min(0, below.y() - gap - all.bottom() - 1)}},
        {above, {0, std::max(0, above.y() + size.height() + gap - all.top())}},
    };
    const std::pair<QPoint, QPoint> *way = nullptr;
    for (const auto &w : ways) {
        const QRect shifted = all.translated(w.second);
        // A way counts only if `all`, once shifted, stays inside the area and misses the frame.
        // The strict < keeps the earlier way on a tie.
        if (area.contains(shifted) && !shifted.intersects(QRect(w.first, size))
            && (!way || w.second.manhattanLength() < way->second.manhattanLength()))
            way = &w;
    }
    return way ? std::optional(*way) : std::nullopt;
}

} // namespace tolva::customer
