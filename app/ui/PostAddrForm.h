#pragma once
#include <QString>

class QComboBox;
class QLineEdit;

namespace tolva {

// Set_PostAddr: the postal-code look-up of an address form. Looks the code of the zip box up in
// M_ZipCode, selects the prefecture and then the city by their exact texts, writes the town
// into the address box and gives it the focus. Nothing when the zip box is locked, disabled
// or hidden, or the code is not 7 characters, or unknown; while M_ZipCode holds no row at all,
// the first such look-up of each window says where to load the postal data. A failure shows
// the standard error box with errorTitle ("window(procedure)").
void Set_PostAddr(
    QLineEdit *zip, QComboBox *todo, QComboBox *shiku, QLineEdit *address, const QString &errorTitle);

} // namespace tolva
