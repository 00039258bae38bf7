#pragma once
#include "ui/FieldTable.h"

class QComboBox;

// The form kit, address block: postal code with the look-up button beside it, prefecture and city
// combos filled from the masters, street and building. The customer, staff and own-company forms
// lay it out alike and wire it alike; each describes only its names, words and sizes.
//
//   const AddressBlock address {.grid = {.captionX = 120, .captionWidth = 1500, .fieldX = 1650,
//                                    .top = 1000, .step = 390},
//       .row = 6,
//       .zip = {.name = "Txt_ZipCD", .caption = "郵便番号", .captionName = "Lbl_ZipCD",
//           .width = 1000, .column = "ZipCD"},
//       .lookUp = {.x = 2680, .width = 1965},
//       ...};
//   QList<FieldRow> rows {...};
//   rows << addressRows(address) << QList<FieldRow> {...};
//   m_fields = new FieldTable(panel, rows);
//   wireAddressRows(*m_fields, address, "F03_EmpMst(Cmd_PostAddr_Click)");
//   fillTodoCombo(m_fields->get<QComboBox>("cbo_todo"), m_fields->get<QComboBox>("cbo_Shiku"));
namespace tolva {

// Rows of caption and control at a fixed step, in twips, as form layouts draw them: row i
// stands `step` * i below `top`, its caption at captionX, its control at fieldX.
struct FormGrid
{
    int captionX = 0, captionWidth = 0;
    int fieldX = 0;
    int top = 0, step = 390, height = 330;

    constexpr int y(int row) const { return top + row * step; }
    constexpr QRect caption(int row) const { return {captionX, y(row), captionWidth, height}; }
    constexpr QRect field(int row, int width) const { return {fieldX, y(row), width, height}; }
};

// One control of the block, as the form names it.
struct AddressField
{
    QString name = {}; // object name; a building without one has no row
    QString caption = {}; // caption label text; empty = no caption label of its own
    QString captionName = {};
    int width = 0; // of the control, twips
    int captionWidth = 0; // 0 = the grid's
    FieldOptions options = {}; // the block adds: postal code up to 8 characters, street and
                               // building with the input method on, where these are left unset
    QString column = {}; // bound column; empty = not bound
    QString toolTip = {};
};

// The postal-code look-up button: on the postal code's row, 15 twips higher and 30 taller, as
// the layouts draw it; its text is the kit's.
struct AddressLookUp
{
    QString name = QStringLiteral("Cmd_PostAddr");
    int x = 0;
    int width = 0;
    QString toolTip = {};
};

struct AddressBlock
{
    FormGrid grid = {};
    int row = 0; // the postal code's row; prefecture, city, street and building one row each below
    AddressField zip = {};
    AddressLookUp lookUp = {};
    AddressField todo = {};
    AddressField shiku = {};
    int shikuBeside = 0; // not 0: the city stands on the prefecture's row at this left (twips),
                         // and the prefecture's caption turns red for it; its own row goes
    AddressField street = {};
    QList<FieldRow> besideStreet = {}; // rows built right after the street (buttons on its row)
    AddressField building = {};
    QStringList captionLabels = {}; // labels over the whole block that turn red with each field
};

// The field rows of the block, in Tab order: postal code, look-up button, prefecture, city,
// street, besideStreet, building.
QList<FieldRow> addressRows(const AddressBlock &block);

// The block's behaviour on a table built from addressRows: the city combo follows the prefecture
// (bindShikuCombo), the look-up button runs Set_PostAddr into the street box, its failures shown
// with errorTitle ("window(procedure)").
void wireAddressRows(const FieldTable &fields, const AddressBlock &block, const QString &errorTitle);

// Refills the prefecture combo from the master: an empty first item (data 0), then every
// prefecture; the empty item is chosen and the city combo refilled to match (Set_ShikuCombo).
void fillTodoCombo(QComboBox *todo, QComboBox *shiku);

} // namespace tolva
