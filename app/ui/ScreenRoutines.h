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
// Chooses a stored value in a combo filled from a list whose first item is empty (prefectures,
// industries, employment types …). A value the list does not hold (a master download replaced the
// list, or an import stored another text) is added as a last item marked as not in the master
// ("…（マスタ外）") and chosen, so a save that did not touch it keeps it; a kept item of an
// earlier record is dropped first. An empty value chooses the empty first item. `listName` names
// the list in the kept item's tip.
void selectStoredItem(QComboBox *combo, const QString &stored, const QString &listName);
// The item chosen in such a combo as it is stored: the plain text, also of a kept item; empty for
// the empty item or none.
QString storedItemText(const QComboBox *combo);
// The same for a combo whose items carry a code as their data (the staff lists, "12：鈴木"): a
// stored code the list does not hold (a staff member deleted, or added after the list was read)
// is kept as a last item "12（マスタ外）" whose data is the code. Code 0 chooses the first item.
void selectStoredCode(QComboBox *combo, qint64 code, const QString &listName);
// The same for a city combo filled by Set_ShikuCombo.
void selectStoredShiku(QComboBox *shiku, const QString &stored);
QString shikuValue(const QComboBox *shiku);

} // namespace tolva
