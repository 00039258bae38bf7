#pragma once
#include "common/MasterRecords.h"

class QComboBox;
class QTreeView;
class QTreeWidget;
class QWidget;

// Window-wide routines of the data-entry windows.
namespace tolva {

// Disables every text box, label, button, combo box, option button, check box and date picker
// of the window; list views, pictures and frames keep their state.
void FormDisableAll(QWidget *window);
// Disables combo boxes, buttons, option buttons, check boxes, spinners, list views and date
// pickers; combo boxes get &HC0FFFF; text boxes become read-only (still selectable) on &HC0FFFF.
void FormReadOnly(QWidget *window);
// Moves the focus to the control only when it is visible and enabled.
void CtlSetFocus(QWidget *control);

// Column-click sort: flips the list's own order (ascending first click gives descending) on every
// click, whatever the column, and sorts by the clicked column's text.
void LsvSort(QTreeWidget *list, int column);
// Connects header clicks of the list to LsvSort.
void enableLsvSort(QTreeWidget *list);
// The same rule for a list view over a model: the model sorts its rows (QAbstractItemModel::sort).
void LsvSort(QTreeView *view, int column);
void enableLsvSort(QTreeView *view);

// Refills the city combo from ShikuList with the cities of the prefecture chosen in the
// prefecture combo: always an empty first item (data 0), selected.
void Set_ShikuCombo(QComboBox *todo, QComboBox *shiku);
void Set_ShikuCombo(QComboBox *todo, QComboBox *shiku, const MasterList<ShikuRec> &shikuList);
// Keeps the city combo following the prefecture combo, also when code changes the selection.
void bindShikuCombo(QComboBox *todo, QComboBox *shiku);
// Chooses a stored city in a city combo filled by Set_ShikuCombo. A city the list no longer
// holds (the master was replaced since it was stored) is added as a last item marked as not in
// the master and chosen, so a save that did not touch the city keeps it. An empty city chooses
// the empty first item.
void selectStoredShiku(QComboBox *shiku, const QString &stored);
// The city chosen in a city combo as it is stored: the plain name, also of a kept item; empty
// for the empty item or none.
QString shikuValue(const QComboBox *shiku);

} // namespace tolva
