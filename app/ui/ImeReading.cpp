#include "ui/ImeReading.h"

#include "common/TextWidth.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QPointer>
#include <QWidget>

namespace tolva {

namespace {

class CaptureFilter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::InputMethod)
            ImeReading::feed(*static_cast<QInputMethodEvent *>(event));
        return false; // the box handles every event itself
    }
};

struct State
{
    QString buffer;
    QString lastKana; // the last all-kana preedit of the composition in progress
    QPointer<QWidget> box;
    bool resending = false;
    CaptureFilter filter;
};

State &state()
{
    static State s;
    return s;
}

QString chopTrailingBlanks(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

} // namespace

void ImeReading::start(QWidget *box)
{
    end();
    State &s = state();
    s.box = box;
    s.lastKana.clear();
    s.buffer.clear();
    if (box)
        box->installEventFilter(&s.filter);
}

void ImeReading::resume(QWidget *box, const QString &readSoFar)
{
    start(box);
    state().buffer = readSoFar;
}

void ImeReading::end()
{
    State &s = state();
    if (s.box)
        s.box->removeEventFilter(&s.filter);
    s.box = nullptr;
    s.lastKana.clear();
}

bool ImeReading::isCapturing()
{
    return !state().box.isNull();
}
QWidget *ImeReading::box()
{
    return state().box;
}
QString ImeReading::buffer()
{
    return state().buffer;
}
void ImeReading::clear()
{
    state().buffer.clear();
}
void ImeReading::setResending(bool on)
{
    state().resending = on;
}

void ImeReading::feed(const QInputMethodEvent &event)
{
    State &s = state();
    if (s.resending)
        return;
    const QString preedit = event.preeditString();
    const QString commit = event.commitString();

    if (commit.isEmpty()) {
        if (TextWidth::isAllKana(preedit))
            s.lastKana = preedit;
        else if (preedit.isEmpty())
            s.lastKana.clear(); // composition cancelled
        // a converted (kanji) or half-typed preedit keeps the last kana
        return;
    }

    if (s.lastKana.isEmpty())
        return; // a commit without a kana composition carries no reading

    QString reading = s.lastKana;
    s.lastKana.clear();
    // Committing the first clause only: the rest stays as preedit and is read with its own commit.
    if (TextWidth::isAllKana(preedit)) {
        if (preedit.size() < reading.size() && reading.endsWith(preedit))
            reading.chop(preedit.size());
        s.lastKana = preedit;
    }
    s.buffer += chopTrailingBlanks(TextWidth::halfKana(reading));
}

} // namespace tolva
