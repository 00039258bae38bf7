#pragma once
#include "ui/AddressRows.h"

class QWidget;

namespace tolva {
class WindowChrome;
}

// What the staff and own-company windows share of their forms.
namespace tolva::masters {

// The frame of both: the title is the screen name, the close button's tip names it, grey ground.
WindowChrome *masterChrome(
    QWidget *window, const QString &name, const QString &helpPage, int width, int height);

// The address block of both, which name and caption it alike: Txt_ZipCD 郵便番号, Cmd_PostAddr,
// cbo_todo 都道府県, cbo_Shiku 市区町村, Txt_Address 町大字以下, with the same tips on the button
// and the combos. The window's block gives the rest: place, sizes, input, columns and the tips of
// the postal code and street.
AddressBlock masterAddress(AddressBlock block);

} // namespace tolva::masters
