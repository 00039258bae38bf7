#pragma once
#include "ui/AddressRows.h"

namespace tolva::masters {

// The address block of the staff and own-company windows, which name and caption it alike:
// Txt_ZipCD 郵便番号, Cmd_PostAddr, cbo_todo 都道府県, cbo_Shiku 市区町村, Txt_Address 町大字以下,
// with the same tips on the button and the combos. The window's block gives the rest: place,
// sizes, input, columns and the tips of the postal code and street.
AddressBlock masterAddress(AddressBlock block);

} // namespace tolva::masters
