/*
 * Turns an AddressBlock into field rows on its grid, then wires the controls of a FieldTable built
 * from those rows. addressRows places the postal code, the look-up button, prefecture, city,
 * street, any beside-street rows and an optional building, one grid row apart. It also adds the
 * block's caption labels to every row except the button. wireAddressRows and fillTodoCombo find
 * the widgets by the same names, so the table must be built from these rows before either is
 * called.
 */
#include "ui/AddressRows.h"

#include "common/MasterCache.h"
#include "ui/PostAddrForm.h"
#include "ui/ScreenRoutines.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace tolva {

namespace {
// A postal code with its hyphen: "100-0001".
constexpr int kZipLength = 8;

// The control sits in the grid's field column on the given row. It gets a caption rectangle only
// when it has caption text, with the field's caption width replacing the grid's when set.
FieldRow fieldRow(const FormGrid &grid, int row, const AddressField &f, FieldKind kind)
{
    FieldRow r {.name = f.name,
        .kind = kind,
        .at = grid.field(row, f.width),
        .caption = f.caption,
        .captionName = f.captionName,
        .options = f.options,
        .column = f.column,
        .toolTip = f.toolTip};
    if (!f.caption.isEmpty()) {
        r.captionAt = grid.caption(row);
        if (f.captionWidth > 0)
            r.captionAt.setWidth(f.captionWidth);
    }
    return r;
}

FieldRow textRow(const FormGrid &grid, int row, const AddressField &f)
{
    FieldRow r = fieldRow(grid, row, f, FieldKind::Text);
    // Text rows whose input method is left unset get it turned on; an explicit mode stays.
    if (r.options.ime == ImeMode::NoControl)
        r.options.ime = ImeMode::On;
    return r;
}
} // namespace

QList<FieldRow> addressRows(const AddressBlock &b)
{
    const FormGrid &g = b.grid;
    int row = b.row;
    QList<FieldRow> rows;
    FieldRow zip = fieldRow(g, row, b.zip, FieldKind::Text);
    // A zero length means unset and takes 8, the length of "100-0001".
    if (zip.options.maxLength == 0)
        zip.options.maxLength = kZipLength;
    rows << zip;
    // The button spans 15 twips above the postal row to 15 below it. With top 1000, step 390,
    // height 330 and row 6, y is 3340, and the button runs from 3325 to 3685.
    rows << FieldRow {.name = b.lookUp.name,
        .kind = FieldKind::Button,
        .at = {b.lookUp.x, g.y(row) - 15, b.lookUp.width, g.height + 30},
        .text = QStringLiteral("郵便番号から住所を検索"),
        .toolTip = b.lookUp.toolTip};
    rows << fieldRow(g, ++row, b.todo, FieldKind::Combo);
    // With shikuBeside set, the city shares the prefecture's row at that left and lights the
    // prefecture's caption. Otherwise it takes the next row.
    FieldRow shiku = fieldRow(g, b.shikuBeside ? row : ++row, b.shiku, FieldKind::Combo);
    if (b.shikuBeside) {
        shiku.at.moveLeft(b.shikuBeside);
        shiku.captionLabels << b.todo.captionName;
    }
    rows << shiku << textRow(g, ++row, b.street);
    if (!b.building.name.isEmpty())
        rows << textRow(g, ++row, b.building);
    for (FieldRow &r : rows)
        if (r.kind != FieldKind::Button)
            r.captionLabels << b.captionLabels;
    // Rows beside the street come after it, before the building.
    const qsizetype afterStreet = 5;
    // Index 5 is right after the street, because postal code, button, prefecture, city and street
    // are always the first five rows; besideStreet lands there, ahead of the building.
    rows = rows.mid(0, afterStreet) + b.besideStreet + rows.mid(afterStreet);
    return rows;
}

void wireAddressRows(const FieldTable &fields, const AddressBlock &block, const QString &errorTitle)
{
    auto *zip = fields.get<QLineEdit>(block.zip.name);
    auto *todo = fields.get<QComboBox>(block.todo.name);
    auto *shiku = fields.get<QComboBox>(block.shiku.name);
    auto *street = fields.get<QLineEdit>(block.street.name);
    auto *lookUp = fields.get<QPushButton>(block.lookUp.name);
    bindShikuCombo(todo, shiku);
    QObject::connect(
        lookUp, &QPushButton::clicked, lookUp, [=] { Set_PostAddr(zip, todo, shiku, street, errorTitle); });
}

void fillTodoCombo(QComboBox *todo, QComboBox *shiku)
{
    todo->clear();
    // The empty first item carries data 0; the prefecture items carry no data.
    todo->addItem(QString(), 0);
    for (const TodoRec &r : masterCache().todoList)
        todo->addItem(r.TodoName);
    todo->setCurrentIndex(0);
    // Refills the city combo to match the blank choice.
    Set_ShikuCombo(todo, shiku);
}

} // namespace tolva
