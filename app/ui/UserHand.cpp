#include "ui/UserHand.h"

namespace tolva {

namespace {
struct Hand
{
    QPointer<QWidget> turnedTo;
    xcb_timestamp_t turnTime = 0;
    xcb_timestamp_t keyTime = 0;
};
Hand &hand()
{
    static Hand h;
    return h;
}
} // namespace

void UserHand::turnedTo(QWidget *window, xcb_timestamp_t time)
{
    hand().turnedTo = window;
    hand().turnTime = time;
}

QWidget *UserHand::lastTurnedTo()
{
    return hand().turnedTo;
}

xcb_timestamp_t UserHand::lastTurnTime()
{
    return hand().turnTime;
}

void UserHand::keyHandled(xcb_timestamp_t time)
{
    hand().keyTime = time;
}

xcb_timestamp_t UserHand::keyTime()
{
    return hand().keyTime;
}

std::optional<qint32> UserHand::sinceTurnTo(const QWidget *window, xcb_timestamp_t keyTime)
{
    const Hand &h = hand();
    if (!window || h.turnedTo != window || !h.turnTime || !keyTime)
        return std::nullopt;
    // X times wrap after 49 days: their difference does not.
    return qint32(keyTime - h.turnTime);
}

} // namespace tolva
