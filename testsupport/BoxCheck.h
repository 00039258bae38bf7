#pragma once
#include <QMessageBox>
#include <QRect>
#include <QStringList>

// What a user would find wrong with a laid-out message box: its frame off the screen area or
// wider than a 1024-pixel screen, text or buttons cut, a line broken inside a word or number
// that would fit a line, a box narrower than its title needs in a title bar.
namespace tolva::test {

// `text` is the text the program gave the box; the label may show it with added breaks.
QStringList messageBoxFindings(const QMessageBox &box, const QString &text, const QRect &area);

// Lays out the program's box for a text on a 1024×768 screen, over a window in the screen's
// lower right corner, without showing it, and checks it.
QStringList programBoxFindings(
    QMessageBox::Icon icon, const QString &title, const QString &text, QMessageBox::StandardButtons buttons);

} // namespace tolva::test
