#pragma once
// A box the program opens on its own (an error the caller-ID adapter reports whenever the line
// has news), not by an act of the user's, never takes the keyboard from where the user types:
// the keys typed meanwhile are the user's for that place, and an Enter or Space would answer the
// box, or press a button of the window it blocks once it closes. Where another program has the
// keyboard, the box comes in front without it and flashes (the window manager's attention flash,
// as a call's pop-up does), and takes keys only once the user turns to it: a press on it, the
// window manager's switch, a taskbar's choice of it (`takesKeyboardOnlyByUserAct`). Where the
// user is at work in a window of the program, which the box would block (Qt drops a blocked
// window's keys), it opens only once the hands pause for `kPauseMs`, and then takes the keyboard
// as any box does: the window it blocks could take no key. Without an X server (offscreen) the
// box just opens.
#include <functional>

class QObject;

namespace tolva {

class BoxOnItsOwn
{
public:
    static constexpr int kPauseMs = 2000;

    // Runs `showBox`, which shows a modal box and waits for its answer, now or once the user's
    // hands pause; not at all where `context` is gone by then. The first modal window it shows is
    // the box on its own (the user may open others from it).
    static void open(QObject *context, std::function<void()> showBox);
    // Boxes waiting for the user's hands to pause.
    static int waiting();
};

} // namespace tolva
