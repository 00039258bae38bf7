#pragma once
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <utility>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTreeView;
class QTreeWidget;
class QWidget;

// Small builders and looks shared by the panes of the customer window.
namespace tolva::customer::pane {

inline const QString kWin = QStringLiteral("F01_CUST_MAIN");
inline const QString kCrLf = QStringLiteral("\r\n");
// The read-only background of the customer window's boxes.
constexpr std::uint32_t kLockedBack = 0xE0FEFE;

// Background (&HBBGGRR) of a box, panel or button, filled.
void setBack(QWidget *w, std::uint32_t bbggrr);
void setFore(QWidget *w, std::uint32_t bbggrr);

// A pane of the window, framed.
void placePane(QFrame *pane, const char *name, QRect g);
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, QRect g);
// A title bar: white on teal.
QLabel *titleBar(QWidget *parent, const char *name, const QString &text, QRect g);
// A caption label in the caption colour.
QLabel *caption(QWidget *parent, const char *name, const QString &text, QRect g);
// Enter on a focused button clicks it.
QPushButton *button(QWidget *parent, const char *name, const QString &text, QRect g);
QFrame *panel(QWidget *parent, const char *name, QRect g);
QTreeWidget *listView(QWidget *parent, const char *name, QRect g);
// Columns as key, header and width in twips; a width of 0 is a hidden key column.
void setColumns(QTreeWidget *list, const QList<std::pair<QString, int>> &columns);

// Selects the shown row above (-1) or below (+1) the selected one; false at the ends or when empty.
bool stepRow(QTreeView *list, int delta);
void clearGroup(QButtonGroup *group);
// Text boxes lock; a combo box, which has no read-only state, is disabled.
void setLocked(QWidget *box, bool locked);

} // namespace tolva::customer::pane
