#include "ui/EscapeShortcut.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace tolva {

namespace {

// Qt's combo list closes itself on the shortcut check of Esc without claiming the key, so the
// same press went on to the window's Esc shortcut and closed the window too. Claiming the key
// for whatever pop-up is open leaves it to the pop-up alone.
class PopupKeepsEscape : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget()
            && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
            event->accept();
        return false;
    }
};

void keepEscapeForPopups()
{
    static QPointer<PopupKeepsEscape> filter;
    if (!filter && qApp) {
        filter = new PopupKeepsEscape(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace

QShortcut *onEscape(QWidget *window, std::function<void()> action)
{
    keepEscapeForPopups();
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(esc, &QShortcut::activated, window, std::move(action));
    return esc;
}

} // namespace tolva
