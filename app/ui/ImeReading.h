#pragma once
#include <QString>

class QInputMethodEvent;
class QWidget;

namespace tolva {

// Reading capture of a kanji name box. The platform gives no "result reading", so the reading of
// each committed conversion is taken from the input-method events: the last all-kana preedit
// before the commit, stored as half-width katakana. One capture at a time, program-wide.
//
// The field helper (FieldBehaviour with readingBox set) drives it: start when the name box gets
// the focus, end and append buffer() to the reading box when it loses it.
class ImeReading
{
public:
    // ImeReadStart: begins watching the box (ending any earlier capture) and empties the buffer.
    static void start(QWidget *box);
    // Starts watching the box again with the readings it had collected before another box
    // took the capture.
    static void resume(QWidget *box, const QString &readSoFar);
    // ImeReadEnd: stops watching; the buffer keeps its content until the next start or clear.
    static void end();
    static bool isCapturing();
    static QWidget *box();

    // ImeReadBuf: the readings collected since start(), in commit order.
    static QString buffer();
    static void clear(); // the customer window's field reset empties it too

    // One input-method event of the watched box (called by the capture's event filter).
    static void feed(const QInputMethodEvent &event);
    // While on, events are not read: the field helper is handing the box a filtered copy of an
    // event the capture has already read (its filter sits in front, installed at field entry).
    static void setResending(bool on);
};

} // namespace tolva
