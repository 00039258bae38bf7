#pragma once
#include <QList>
#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

namespace tolva::customer {

// What ModalWatch reads of the windows as it places and stacks the calls: their places with the
// window manager's frames, and whether a place covers the modal windows or their buttons.

// Within its life every frame and every modal window's buttons are read once (unless an outer one
// lives): a placement or restack over twenty calls would otherwise ask the X server thousands of
// times, and the window manager answers the same within one pass.
class ReadOnce
{
public:
    ReadOnce();
    ~ReadOnce();
    ReadOnce(const ReadOnce &) = delete;
    ReadOnce &operator=(const ReadOnce &) = delete;
    struct Readings;

private:
    Readings *m_own = nullptr;
};

// The frame the window manager puts around a window: as it reports it, else the most one adds
// (a window not managed yet, no window manager to ask).
QMargins frameOf(const QWidget *w);
// The window's place with that frame.
QRect framedPlace(const QWidget *w);
// The place covers one of the modal windows, frame included.
bool coversAny(const QRect &place, const QList<QWidget *> &modals);
// The place covers a shown button of one of them: with another program in front a pop-up may
// stand over the rest of it, as that program does.
bool coversButtons(const QRect &place, const QList<QWidget *> &modals);
// How much of the modal windows (frames included) the place covers, their overlaps counted twice.
qint64 coveredArea(const QRect &place, const QList<QWidget *> &modals);

} // namespace tolva::customer
