#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <utility>

namespace tolva::customer {

// A pop-up's frame of `size` at an edge of the screen's `area` and the modal windows (`all`,
// their frames) moved together the shortest way clear of it, `gap` apart: where the frame goes and
// how far they move; nullopt where no edge leaves room.
std::optional<std::pair<QPoint, QPoint>> roomAtAnEdge(
    const QRect &all, const QRect &area, const QSize &size, int gap);

} // namespace tolva::customer
