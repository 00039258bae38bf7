// The address block of the form kit: the rows it describes and the behaviour it wires.
#include "common/Database.h"
#include "common/MasterCache.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/AddressRows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace tolva;

namespace {

// Each row's name in the order addressRows gives them, so one comparison checks both which rows
// come and their order.
QStringList names(const QList<FieldRow> &rows)
{
    QStringList out;
    for (const FieldRow &r : rows)
        out << r.name;
    return out;
}

// The first row with that name; qFatal ends the run where no row has it, so a missing row stops
// the test at once.
const FieldRow &row(const QList<FieldRow> &rows, const char *name)
{
    for (const FieldRow &r : rows)
        if (r.name == QLatin1String(name))
            return r;
    qFatal("no row %s", name);
}

// The combo's item texts in order, a blank first item included.
QStringList items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// The staff and own-company layout: each field on its own row, a label over the block.
AddressBlock stacked()
{
    // The block starts at grid row 4. The postal code leaves its length unset and the street its
    // input mode, so the block's own values show in stackedRows. The city is given no column and
    // stays bound to none.
    return {.grid = {.captionX = 1100, .captionWidth = 1000, .fieldX = 2700, .top = 690, .step = 405},
        .row = 4,
        .zip = {.name = "Txt_ZipCD",
            .caption = "郵便番号",
            .captionName = "Lbl_ZipCD",
            .width = 1300,
            .options = {.kind = InputKind::DigitsHyphen, .ime = ImeMode::Off},
            .column = "ZipCD"},
        .lookUp = {.x = 4150, .width = 2600, .toolTip = "検索"},
        .todo = {.name = "cbo_todo",
            .caption = "都道府県",
            .captionName = "Lbl_Todo",
            .width = 2400,
            .column = "Todo"},
        .shiku = {.name = "cbo_Shiku", .caption = "市区町村", .captionName = "Lbl_Shiku", .width = 3600},
        .street = {.name = "Txt_Address",
            .caption = "町大字以下",
            .captionName = "Lbl_Address",
            .width = 7000,
            .options = {.maxLength = 120},
            .column = "Address"},
        .captionLabels = {"Lbl_Address_t"}};
}

} // namespace

// Checks where addressRows places each row and what it fills in for two layouts, then the combos
// and the look-up button on a live form.
class TestAddressRows : public QObject
{
    Q_OBJECT

private slots:
    // Each field in the block gets its own row, one grid step below the last, with its caption in
    // the grid's caption column.
    void stackedRows()
    {
        const QList<FieldRow> rows = addressRows(stacked());
        QCOMPARE(
            names(rows), QStringList({"Txt_ZipCD", "Cmd_PostAddr", "cbo_todo", "cbo_Shiku", "Txt_Address"}));
        // Row 4 of a grid at 690 with step 405 is 2310; the prefecture comes at 2715, the city at
        // 3120, the street at 3525, each 330 high.
        const int y = 690 + 4 * 405;
        QCOMPARE(row(rows, "Txt_ZipCD").at, QRect(2700, y, 1300, 330));
        QCOMPARE(row(rows, "Txt_ZipCD").captionAt, QRect(1100, y, 1000, 330));
        // The button stands on the postal code's row, a little higher and taller.
        const FieldRow &lookUp = row(rows, "Cmd_PostAddr");
        QCOMPARE(lookUp.kind, FieldKind::Button);
        QCOMPARE(lookUp.at, QRect(4150, y - 15, 2600, 360));
        QCOMPARE(lookUp.text, QStringLiteral("郵便番号から住所を検索"));
        QCOMPARE(lookUp.toolTip, QStringLiteral("検索"));
        // The button takes none of the block's caption labels, while every field of the block
        // takes them all.
        QVERIFY(lookUp.captionLabels.isEmpty());
        QCOMPARE(row(rows, "cbo_todo").kind, FieldKind::Combo);
        QCOMPARE(row(rows, "cbo_todo").at, QRect(2700, y + 405, 2400, 330));
        QCOMPARE(row(rows, "cbo_Shiku").at, QRect(2700, y + 810, 3600, 330));
        QCOMPARE(row(rows, "cbo_Shiku").captionAt, QRect(1100, y + 810, 1000, 330));
        QCOMPARE(row(rows, "Txt_Address").at, QRect(2700, y + 1215, 7000, 330));
        for (const char *field : {"Txt_ZipCD", "cbo_todo", "cbo_Shiku", "Txt_Address"})
            QCOMPARE(row(rows, field).captionLabels, QStringList({"Lbl_Address_t"}));
        QCOMPARE(row(rows, "cbo_todo").column, QStringLiteral("Todo"));
        QVERIFY(row(rows, "cbo_Shiku").column.isEmpty());
        // What the window left unset comes from the block; what it set stays.
        const FieldOptions zip = row(rows, "Txt_ZipCD").options;
        // Left unset in stacked(), the postal code's length comes from the block.
        QCOMPARE(zip.maxLength, 8);
        QCOMPARE(zip.kind, InputKind::DigitsHyphen);
        QCOMPARE(zip.ime, ImeMode::Off);
        // The street left its input mode unset, so it comes on; its length was set and stays.
        QCOMPARE(row(rows, "Txt_Address").options.ime, ImeMode::On);
        QCOMPARE(row(rows, "Txt_Address").options.maxLength, 120);
    }

    // No row is given, so rows start at the grid's top and follow every 390: 3030, 3420, 3810,
    // 4200. The city, put beside at x 4020, stands on the prefecture's row. It takes no row of its
    // own and no caption, and it takes the prefecture's caption label.
    void cityBesideThePrefecture()
    {
        // The customer's layout: the city beside the prefecture under one caption, buttons on
        // the street's row, a building row, a narrower caption before the 〒 mark.
        AddressBlock b {.grid = {.captionX = 90, .captionWidth = 1860, .fieldX = 1980, .top = 3030},
            .zip = {.name = "txt_ZipCD",
                .caption = "郵便番号",
                .captionName = "lbl_ZipCD",
                .width = 1350,
                .captionWidth = 1500,
                .options = {.maxLength = 10}},
            .lookUp = {.x = 3420, .width = 2700},
            .todo
            = {.name = "cbo_todo", .caption = "都道府県、市区町村", .captionName = "lbl_Todo", .width = 1950},
            .shiku = {.name = "cbo_Shiku", .width = 2700},
            .shikuBeside = 4020,
            .street = {.name = "txt_Addr2",
                .caption = "町大字、番地",
                .captionName = "lbl_OOAZA",
                .width = 4050,
                .options = {.ime = ImeMode::Off}},
            .besideStreet = {{.name = "Cmd_MAP", .kind = FieldKind::Button, .at = {6120, 3795, 1050, 360}}},
            .building = {.name = "txt_Addr3",
                .caption = "ビル名、フロアなど",
                .captionName = "lbl_Bill",
                .width = 4500}};
        const QList<FieldRow> rows = addressRows(b);
        QCOMPARE(names(rows),
            QStringList(
                {"txt_ZipCD", "Cmd_PostAddr", "cbo_todo", "cbo_Shiku", "txt_Addr2", "Cmd_MAP", "txt_Addr3"}));
        // The postal code's own caption width, 1500, wins over the grid's 1860, which the
        // building's caption still uses.
        QCOMPARE(row(rows, "txt_ZipCD").captionAt, QRect(90, 3030, 1500, 330));
        QCOMPARE(row(rows, "txt_ZipCD").options.maxLength, 10);
        // Left unset here, the postal code's input mode is NoControl; stacked() set Off.
        QCOMPARE(row(rows, "txt_ZipCD").options.ime, ImeMode::NoControl);
        QCOMPARE(row(rows, "cbo_todo").at, QRect(1980, 3420, 1950, 330));
        const FieldRow &shiku = row(rows, "cbo_Shiku");
        QCOMPARE(shiku.at, QRect(4020, 3420, 2700, 330));
        QVERIFY(shiku.caption.isEmpty());
        QCOMPARE(shiku.captionLabels, QStringList({"lbl_Todo"}));
        // The city took no row of its own: the street follows the prefecture.
        QCOMPARE(row(rows, "txt_Addr2").at, QRect(1980, 3810, 4050, 330));
        QCOMPARE(row(rows, "txt_Addr2").options.ime, ImeMode::Off);
        // A button given beside the street keeps the place it was given and follows the street in
        // the row order.
        QCOMPARE(row(rows, "Cmd_MAP").at, QRect(6120, 3795, 1050, 360));
        QCOMPARE(row(rows, "txt_Addr3").at, QRect(1980, 4200, 4500, 330));
        QCOMPARE(row(rows, "txt_Addr3").captionAt, QRect(90, 4200, 1860, 330));
        QCOMPARE(row(rows, "txt_Addr3").options.ime, ImeMode::On);
    }

    // Puts the stacked block on a real form, with a database fixture and with services that record
    // message boxes instead of showing them.
    void wiredOnAForm()
    {
        test::FixtureDb fx;
        test::ScopedServices services;
        // Prefectures by code, and cities keyed by their prefecture's code; the city combo offers
        // only the chosen prefecture's.
        masterCache().todoList = MasterList<TodoRec>(QList<TodoRec> {{"13", "東京都"}, {"27", "大阪府"}});
        masterCache().shikuList = MasterList<ShikuRec>(QList<ShikuRec> {{"13", "東京都", "13101", "千代田区"},
            {"13", "東京都", "13102", "中央区"}, {"27", "大阪府", "27127", "北区"}});
        // The one postal code row the look-up can find; its seven digits carry no hyphen.
        test::FixtureDb::insert("M_ZipCode",
            {{"PostNo", "1040061"}, {"Todofuken", "東京都"}, {"Shicho", "中央区"}, {"Choumei", "銀座"}});

        QWidget form;
        form.setObjectName(QStringLiteral("F99_Form"));
        form.resize(800, 400);
        const AddressBlock b = stacked();
        const FieldTable fields(&form, addressRows(b));
        // The text given here becomes the title of the box that a failing look-up shows.
        wireAddressRows(fields, b, QStringLiteral("F99_Form(Cmd_PostAddr_Click)"));
        auto *todo = fields.get<QComboBox>(QStringLiteral("cbo_todo"));
        auto *shiku = fields.get<QComboBox>(QStringLiteral("cbo_Shiku"));
        auto *street = fields.get<QLineEdit>(QStringLiteral("Txt_Address"));
        form.show();

        // A blank first item with data 0 is chosen, so no prefecture is chosen and the city combo
        // holds only its blank item.
        fillTodoCombo(todo, shiku);
        QCOMPARE(items(todo), QStringList({"", "東京都", "大阪府"}));
        QCOMPARE(todo->itemData(0).toInt(), 0);
        QCOMPARE(todo->currentIndex(), 0);
        QCOMPARE(items(shiku), QStringList({""}));

        // Index 2 is the second prefecture after the blank, code 27, and its one city is listed.
        todo->setCurrentIndex(2); // the city list follows the prefecture
        QCOMPARE(items(shiku), QStringList({"", "北区"}));

        // Typed with a hyphen, the postal code still finds the stored seven digits and fills all
        // three fields.
        fields.get<QLineEdit>(QStringLiteral("Txt_ZipCD"))->setText(QStringLiteral("104-0061"));
        fields.get<QPushButton>(QStringLiteral("Cmd_PostAddr"))->click();
        QCOMPARE(todo->currentText(), QStringLiteral("東京都"));
        QCOMPARE(shiku->currentText(), QStringLiteral("中央区"));
        QCOMPARE(street->text(), QStringLiteral("銀座"));
        QVERIFY(services.messages.shown.isEmpty());

        // A failing look-up names the window and the button in its error box.
        db().exec(BoundSql(QStringLiteral("DROP TABLE M_ZipCode")));
        // With the table gone the look-up's query fails, and one box is recorded.
        fields.get<QPushButton>(QStringLiteral("Cmd_PostAddr"))->click();
        QCOMPARE(services.messages.shown.size(), 1);
        QCOMPARE(services.messages.last().title, QStringLiteral("F99_Form(Cmd_PostAddr_Click)"));
    }
};

TOLVA_TEST_MAIN(TestAddressRows)
#include "tst_addressrows.moc"
