// The form kit: a field table builds its labels and controls and binds a record both ways; the
// mode controller gives each mode its looks and buttons and asks before a close.
#include "common/VbColor.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/FieldTable.h"
#include "ui/FormModeController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace tolva;

namespace {

// A small customer form: the kinds of field a data-entry window uses, and its buttons.
class TestForm : public QWidget
{
public:
    // The panel is created before the FieldTable, since the txt_url row names it in .in. Rows
    // placed there are positioned relative to the panel, 300 px down the window.
    TestForm()
    {
        setObjectName(QStringLiteral("TestForm"));
        resize(600, 400);
        auto *panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("Pic_Sub"));
        panel->setGeometry(0, 300, 600, 100);
        // Row order is the Tab and Enter order. txt_CustNo is editable only in Add mode (.editIn).
        // txt_CompName_Kanji's readingBox names a row built after it, and the table still resolves
        // it. Opt_sex becomes three radio buttons 960 twips (64 px) apart. chk_NoMail shares
        // lbl_Sex as its caption label. lbl_NewDate only displays its column. The buttons have no
        // column, so record() leaves them out. txt_url has the same twip position as txt_CustNo,
        // but its parent is Pic_Sub.
        fields = new FieldTable(this,
            {
                {.name = "txt_CustNo",
                    .at = {1500, 150, 1500, 300},
                    .caption = "顧客番号",
                    .captionName = "lbl_CustNo",
                    .captionAt = {150, 150, 1200, 300},
                    .options = {.kind = InputKind::Digits, .maxLength = 6},
                    .column = "CustNo",
                    .editIn = FormMode::Add},
                {.name = "txt_CompName_Kanji",
                    .at = {1500, 600, 4500, 300},
                    .caption = "会社名",
                    .captionName = "lbl_CompName",
                    .captionAt = {150, 600, 1200, 300},
                    .options = {.ime = ImeMode::On, .maxLength = 50},
                    .column = "CompName_Kanji",
                    .readingBox = "txt_CompName_Kana"},
                {.name = "txt_CompName_Kana",
                    .at = {1500, 1050, 4500, 300},
                    .caption = "フリガナ",
                    .captionName = "lbl_Kana",
                    .captionAt = {150, 1050, 1200, 300},
                    .options = {.ime = ImeMode::HalfKana},
                    .column = "CompName_Kana"},
                {.name = "cbo_todo",
                    .kind = FieldKind::Combo,
                    .at = {1500, 1500, 2000, 300},
                    .caption = "都道府県",
                    .captionName = "lbl_Todo",
                    .captionAt = {150, 1500, 1200, 300},
                    .column = "Todo",
                    .items = {"", "東京都", "大阪府"}},
                {.name = "Opt_sex",
                    .kind = FieldKind::Options,
                    .at = {1500, 1950, 900, 300},
                    .caption = "性別",
                    .captionName = "lbl_Sex",
                    .captionAt = {150, 1950, 1200, 300},
                    .column = "sex",
                    .items = {"男", "女", "不明"},
                    .itemStep = {960, 0}},
                {.name = "chk_NoMail",
                    .kind = FieldKind::Check,
                    .at = {1500, 2400, 2000, 300},
                    .text = "メール不要",
                    .column = "MailNo_Flg",
                    .captionLabels = {"lbl_Sex"}},
                {.name = "dtp_Birth",
                    .kind = FieldKind::Date,
                    .at = {1500, 2850, 2000, 300},
                    .column = "birthday"},
                {.name = "txt_biko",
                    .kind = FieldKind::MultiLine,
                    .at = {1500, 3300, 4500, 900},
                    .column = "biko"},
                {.name = "lbl_NewDate",
                    .kind = FieldKind::Label,
                    .at = {1500, 4350, 3000, 300},
                    .column = "NewDate"},
                {.name = "txt_url",
                    .at = {1500, 150, 4500, 300},
                    .caption = "URL",
                    .captionName = "lbl_url",
                    .captionAt = {150, 150, 1200, 300},
                    .column = "url",
                    .in = "Pic_Sub"},
                {.name = "cmd_New", .kind = FieldKind::Button, .at = {6300, 150, 1500, 450}, .text = "新規"},
                {.name = "cmd_Edit", .kind = FieldKind::Button, .at = {6300, 600, 1500, 450}, .text = "編集"},
                {.name = "cmd_Save",
                    .kind = FieldKind::Button,
                    .at = {6300, 1050, 1500, 450},
                    .text = "保存"},
                {.name = "cmd_Del", .kind = FieldKind::Button, .at = {6300, 1500, 1500, 450}, .text = "削除"},
            });
        // The controller is built after the table, because its calls below name controls from that
        // table.
        mode = new FormModeController(this, fields);
        mode->showIn(QStringLiteral("cmd_New"), FormMode::View);
        mode->showIn(QStringLiteral("cmd_Edit"), FormMode::View);
        // Save is visible only while editing. New and Edit are visible only in View.
        mode->showIn(QStringLiteral("cmd_Save"), FormMode::Add | FormMode::Edit);
        // cmd_Del is never hidden by the mode; it stays visible in every mode and is enabled only
        // in View, as modeLooks expects.
        mode->enableIn(QStringLiteral("cmd_Del"), FormMode::View);
        // The field that takes the focus when Add or Edit starts, as the focus column of modeLooks
        // checks.
        mode->setFirstField(QStringLiteral("txt_CompName_Kanji"));
        // closeCheck asks this question before a close when there are changes in Add or Edit. A
        // Yes runs the callback. Returning false here keeps the window open, and the saves counter
        // shows whether the callback ran at all.
        mode->setSaveQuestion(QStringLiteral("変更内容を保存しますか？"), [this] {
            ++saves;
            return saveSucceeds;
        });
    }
    FieldTable *fields = nullptr;
    FormModeController *mode = nullptr;
    int saves = 0;
    bool saveSucceeds = true;

    // findChild searches all descendants, so it also finds txt_url inside Pic_Sub. It returns
    // nullptr for an unknown name.
    template <class T>
    T *get(const char *name)
    {
        return findChild<T *>(QLatin1String(name));
    }
};

// The stored row uses database-shaped values: CustNo is an int, sex is the option index and
// birthday is a "yyyy/MM/dd" string. LastUpdate matches no field and must be ignored by load().
QVariantMap storedRow()
{
    return {{"CustNo", 12}, {"CompName_Kanji", "山田商事"}, {"CompName_Kana", "ﾔﾏﾀﾞｼｮｳｼﾞ"},
        {"Todo", "大阪府"}, {"sex", 1}, {"MailNo_Flg", 1}, {"birthday", "1980/04/01"},
        {"biko", "一行目\n二行目"}, {"NewDate", "2026/04/01 09:00:00"}, {"LastUpdate", "x"}};
}

// The Base palette role is the one the mode and focus checks compare as the background colour.
QColor back(QWidget *w)
{
    return w->palette().color(QPalette::Base);
}

} // namespace

class TestFormKit : public QObject
{
    Q_OBJECT

private slots:
    // Names, geometry (twips / 15), captions and the field behaviour each control gets.
    void tableBuildsTheControls()
    {
        // Geometry is the twips divided by 15: 1500→100, 600→40, 4500→300 and 300→20, giving
        // QRect(100, 40, 300, 20).
        TestForm f;
        auto *name = f.get<QLineEdit>("txt_CompName_Kanji");
        QVERIFY(name);
        QCOMPARE(name->geometry(), QRect(100, 40, 300, 20));
        QLabel *caption = f.get<QLabel>("lbl_CompName");
        QCOMPARE(caption->text(), QStringLiteral("会社名"));
        // The caption at 150 and 1200 twips gives x 10 and width 80. It starts in the normal
        // caption colour.
        QCOMPARE(caption->geometry(), QRect(10, 40, 80, 20));
        QCOMPARE(caption->palette().color(QPalette::WindowText), vbColor(vbcolors::CaptionNormal));
        QCOMPARE(f.fields->captionOf(QStringLiteral("txt_CompName_Kanji")), caption);

        const FieldOptions o = FieldBehaviour::of(name)->options();
        QCOMPARE(o.ime, ImeMode::On);
        QCOMPARE(o.maxLength, 50);
        QCOMPARE(o.captionLabel, caption);
        QCOMPARE(o.readingBox, f.get<QLineEdit>("txt_CompName_Kana")); // a later row
        QCOMPARE(FieldBehaviour::of(f.get<QLineEdit>("txt_CustNo"))->options().kind, InputKind::Digits);

        // The buttons come back in item order and are named <row name>_<index>.
        const QList<QRadioButton *> sex = f.fields->options(QStringLiteral("Opt_sex"));
        QCOMPARE(sex.size(), 3);
        QCOMPARE(sex[2]->objectName(), QStringLiteral("Opt_sex_2"));
        QCOMPARE(sex[2]->text(), QStringLiteral("不明"));
        // x is 1500/15 = 100 plus two steps of 960/15 = 64, so 228. y is 1950/15 = 130.
        QCOMPARE(sex[2]->pos(), QPoint(100 + 2 * 64, 130));
        for (QRadioButton *option : sex) // one caption label for the whole array
            QCOMPARE(FieldBehaviour::of(option)->options().captionLabel, f.get<QLabel>("lbl_Sex"));
        QCOMPARE(FieldBehaviour::of(f.get<QCheckBox>("chk_NoMail"))->options().captionLabels,
            QList<QLabel *> {f.get<QLabel>("lbl_Sex")});
        // Buttons also get a FieldBehaviour. The display-only lbl_NewDate gets none, as checked at
        // the end.
        QVERIFY(FieldBehaviour::of(f.get<QPushButton>("cmd_Save")));
        // A row placed in a panel of the window, relative to it.
        auto *url = f.get<QLineEdit>("txt_url");
        QCOMPARE(url->parentWidget(), f.get<QWidget>("Pic_Sub"));
        // The position is taken relative to Pic_Sub: 150 twips gives y 10 inside the panel.
        QCOMPARE(url->geometry(), QRect(100, 10, 300, 20));
        QCOMPARE(f.get<QLabel>("lbl_url")->parentWidget(), f.get<QWidget>("Pic_Sub"));
        QVERIFY(!FieldBehaviour::of(f.get<QLabel>("lbl_NewDate")));
    }

    // Table order is the Tab order, and Enter moves along it.
    void enterFollowsTheTable()
    {
        TestForm f;
        // Add mode makes the fields editable and moves the focus to the first field,
        // txt_CompName_Kanji.
        f.mode->setMode(FormMode::Add);
        f.show();
        // Focus checks need an active window, hence the wait before the first focus comparison.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTRY_COMPARE(QApplication::focusWidget(), f.get<QWidget>("txt_CompName_Kanji"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), f.get<QWidget>("txt_CompName_Kana"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), f.get<QWidget>("cbo_todo"));
    }

    // Enter and Tab enter a group of options at its chosen option (a Space there would change
    // the choice), also after the focus was on another option of it, and leave it at once.
    void enterLandsOnTheChosenOption_data()
    {
        // The visited column gives an option to focus before the test; -1 means none.
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("visited");
        QTest::newRow("男") << 0 << -1;
        QTest::newRow("女") << 1 << -1;
        QTest::newRow("不明") << 2 << -1;
        QTest::newRow("不明 after 男 had the focus") << 2 << 0;
        QTest::newRow("男 after 不明 had the focus") << 0 << 2;
    }
    void enterLandsOnTheChosenOption()
    {
        QFETCH(int, chosen);
        QFETCH(int, visited);
        TestForm f;
        f.mode->setMode(FormMode::Add);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        const QList<QRadioButton *> sex = f.fields->options(QStringLiteral("Opt_sex"));
        // Focusing an option that is not the chosen one checks that entering the group goes to the
        // chosen option, not to the one last focused.
        if (visited >= 0) {
            sex[visited]->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(sex[visited]->hasFocus());
        }
        // The value is set by the column name "sex", so the option index is what setValue() takes.
        f.fields->setValue(QStringLiteral("sex"), chosen);
        QWidget *before = f.get<QWidget>("cbo_todo");
        before->setFocus();
        QTRY_VERIFY(before->hasFocus());
        QTest::keyClick(before, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), sex[chosen]);
        // A single Return leaves the group from the chosen option, skipping the other options, and
        // reaches chk_NoMail.
        QTest::keyClick(sex[chosen], Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.get<QWidget>("chk_NoMail"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), sex[chosen]);
        // Space on the option that is already checked does not change the value.
        QTest::keyClick(sex[chosen], Qt::Key_Space); // the choice stays
        QCOMPARE(f.fields->value(QStringLiteral("sex")).toInt(), chosen);
    }

    void recordBothWays()
    {
        TestForm f;
        f.fields->load(storedRow());
        // The int 12 is shown as text and comes back from record() as the string "12".
        QCOMPARE(f.get<QLineEdit>("txt_CustNo")->text(), QStringLiteral("12"));
        QCOMPARE(f.get<QComboBox>("cbo_todo")->currentText(), QStringLiteral("大阪府"));
        QVERIFY(f.get<QRadioButton>("Opt_sex_1")->isChecked());
        QVERIFY(f.get<QCheckBox>("chk_NoMail")->isChecked());
        QCOMPARE(f.get<QDateEdit>("dtp_Birth")->date(), QDate(1980, 4, 1));
        QCOMPARE(f.get<QPlainTextEdit>("txt_biko")->toPlainText(), QStringLiteral("一行目\n二行目"));
        QCOMPARE(f.get<QLabel>("lbl_NewDate")->text(), QStringLiteral("2026/04/01 09:00:00"));
        // load() leaves the table clean, so only later user edits count as changes.
        QVERIFY(!f.fields->isDirty());

        QVariantMap expected = storedRow();
        expected.remove(QStringLiteral("LastUpdate")); // not a field of the table
        expected[QStringLiteral("CustNo")] = QStringLiteral("12");
        expected[QStringLiteral("url")] = QString(); // not in the row: emptied
        // record() has one key per field column. A column absent from the loaded row (url) comes
        // back as an empty string, and LastUpdate is dropped.
        QCOMPARE(f.fields->record(), expected);

        f.get<QRadioButton>("Opt_sex_2")->click();
        QVERIFY(f.fields->isDirty());
        // A click on an option makes the table dirty; value() returns the option index as an int.
        QCOMPARE(f.fields->value(QStringLiteral("sex")), QVariant(2));
        f.fields->markClean();
        QVERIFY(!f.fields->isDirty());

        // A missing column or NULL empties the field; an unknown combo text selects nothing.
        f.fields->load({{"CompName_Kanji", QVariant()}, {"Todo", "北海道"}, {"sex", QVariant()}});
        // Each kind has its own empty value: an empty string for text, combo and date, -1 for
        // options with none checked, and 0 for an unchecked box.
        const QVariantMap empty = f.fields->record();
        QCOMPARE(empty.value("CustNo"), QVariant(QString()));
        QCOMPARE(empty.value("CompName_Kanji"), QVariant(QString()));
        QCOMPARE(empty.value("Todo"), QVariant(QString()));
        QCOMPARE(empty.value("sex"), QVariant(-1));
        QCOMPARE(empty.value("MailNo_Flg"), QVariant(0));
        QCOMPARE(empty.value("birthday"), QVariant(QString()));
        QCOMPARE(f.get<QDateEdit>("dtp_Birth")->text().trimmed(), QString());
        for (QRadioButton *o : f.fields->options(QStringLiteral("Opt_sex")))
            QVERIFY(!o->isChecked());
    }

    void modeLooks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("keyEditable"); // txt_CustNo: editable in add mode only
        QTest::addColumn<bool>("fieldsEditable"); // the other fields
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("deleteEnabled");
        QTest::addColumn<QString>("focus");
        // An empty focus means that no focus check is made for that mode.
        QTest::newRow("view") << int(FormMode::View) << false << false
                              << QStringList {"cmd_New", "cmd_Edit", "cmd_Del"} << true << "";
        QTest::newRow("add") << int(FormMode::Add) << true << true << QStringList {"cmd_Save", "cmd_Del"}
                             << false << "txt_CompName_Kanji";
        QTest::newRow("edit") << int(FormMode::Edit) << false << true << QStringList {"cmd_Save", "cmd_Del"}
                              << false << "txt_CompName_Kanji";
    }
    void modeLooks()
    {
        QFETCH(int, mode);
        QFETCH(bool, keyEditable);
        QFETCH(bool, fieldsEditable);
        QFETCH(QStringList, shown);
        QFETCH(bool, deleteEnabled);
        QFETCH(QString, focus);
        TestForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QList<FormMode> changes;
        // modeChanged is expected exactly once per setMode call here.
        connect(f.mode, &FormModeController::modeChanged, &f, [&changes](FormMode m) { changes << m; });
        f.mode->setMode(FormMode(mode));
        QCOMPARE(changes, QList<FormMode> {FormMode(mode)});

        // Locked text boxes are made read-only, not disabled, so their text can still be selected.
        // The background is FocusBack for an editable box with the focus, White for one without
        // it, and LockedBack when the box is locked.
        auto checkBox = [](QWidget *box, bool editable) {
            QVERIFY(box->isEnabled()); // locked boxes stay selectable
            QCOMPARE(box->property("readOnly").toBool(), !editable);
            const std::uint32_t editableBack = box->hasFocus() ? vbcolors::FocusBack : vbcolors::White;
            QCOMPARE(back(box), vbColor(editable ? editableBack : vbcolors::LockedBack));
        };
        checkBox(f.get<QWidget>("txt_CustNo"), keyEditable);
        for (const char *name : {"txt_CompName_Kanji", "txt_CompName_Kana", "txt_biko", "txt_url"})
            checkBox(f.get<QWidget>(name), fieldsEditable);
        // The combo is disabled instead of read-only, yet shows the same white or locked
        // background.
        QCOMPARE(f.get<QComboBox>("cbo_todo")->isEnabled(), fieldsEditable);
        QCOMPARE(back(f.get<QComboBox>("cbo_todo")),
            vbColor(fieldsEditable ? vbcolors::White : vbcolors::LockedBack));
        // Options, the check box and the date are disabled outright when the mode locks them.
        for (const char *name : {"Opt_sex_0", "Opt_sex_2", "chk_NoMail", "dtp_Birth"})
            QCOMPARE(f.get<QWidget>(name)->isEnabled(), fieldsEditable);

        // isVisible() needs a shown window, which is why the form is shown before setMode.
        for (const char *name : {"cmd_New", "cmd_Edit", "cmd_Save", "cmd_Del"})
            QCOMPARE(f.get<QWidget>(name)->isVisible(), shown.contains(QLatin1String(name)));
        QCOMPARE(f.get<QWidget>("cmd_Del")->isEnabled(), deleteEnabled);
        if (!focus.isEmpty())
            QTRY_COMPARE(QApplication::focusWidget(), f.findChild<QWidget *>(focus));
    }

    void closeCheck_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer"); // 0: no box expected
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("saves");
        // Ints, because the data columns store answers and modes as int.
        const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
        const int view = int(FormMode::View), add = int(FormMode::Add), edit = int(FormMode::Edit);
        QTest::newRow("view, changed: no question") << view << true << 0 << true << true << 0;
        QTest::newRow("edit, unchanged: no question") << edit << false << 0 << true << true << 0;
        QTest::newRow("edit, Yes saves and closes") << edit << true << yes << true << true << 1;
        QTest::newRow("edit, Yes, save refused: stays") << edit << true << yes << false << false << 1;
        QTest::newRow("edit, No closes unsaved") << edit << true << no << true << true << 0;
        QTest::newRow("edit, Cancel stays") << edit << true << cancel << true << false << 0;
        QTest::newRow("add, Yes saves and closes") << add << true << yes << true << true << 1;
        QTest::newRow("add, Cancel stays") << add << true << cancel << true << false << 0;
    }
    void closeCheck()
    {
        QFETCH(int, mode);
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, saveSucceeds);
        QFETCH(bool, closed);
        QFETCH(int, saves);
        // For this scope the message service is a scripted one. Its queued answers reply to the
        // boxes, and shown records each box asked.
        test::ScopedServices services;
        TestForm f;
        f.saveSucceeds = saveSucceeds;
        // Loading before changing the mode and the check box means only the later uncheck counts
        // as a change.
        f.fields->load(storedRow());
        f.mode->setMode(FormMode(mode));
        f.show();
        // The stored MailNo_Flg is 1, so unchecking makes the table dirty.
        if (changed)
            f.get<QCheckBox>("chk_NoMail")->setChecked(false);
        if (answer)
            services.messages.answers.enqueue(QMessageBox::StandardButton(answer));

        // close() returns false when the question or a failed save keeps the window open.
        QCOMPARE(f.close(), closed);
        QCOMPARE(f.isVisible(), !closed);
        QCOMPARE(f.saves, saves);
        QCOMPARE(services.messages.shown.size(), answer ? 1 : 0);
        if (answer) {
            const test::ShownBox &box = services.messages.last();
            QCOMPARE(box.text, QStringLiteral("変更内容を保存しますか？"));
            QCOMPARE(box.icon, QMessageBox::Question);
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            QCOMPARE(f.get<QCheckBox>("chk_NoMail")->isChecked(), false); // the entry is kept
        }
    }

    // A Yes/No leave question asks in its mode whether or not anything changed; a dialog's Esc
    // runs the same check.
    void leaveQuestion()
    {
        test::ScopedServices services;
        QDialog d;
        auto *fields
            = new FieldTable(&d, {{.name = "txt_Name", .at = {150, 150, 3000, 300}, .column = "Name"}});
        auto *mode = new FormModeController(&d, fields);
        // Only Add mode gets a leave question here. It is a Yes/No question, asked whether or not
        // anything changed.
        mode->setLeaveQuestion(
            FormMode::Add, QStringLiteral("顧客新規追加中ですが、終了してもよろしいですか？"));
        mode->setMode(FormMode::Add);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        services.messages.answers.enqueue(QMessageBox::No);
        // Esc on the dialog runs the same check as a close; the No answer keeps the dialog open.
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(d.isVisible());
        QCOMPARE(services.messages.last().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(services.messages.last().text,
            QStringLiteral("顧客新規追加中ですが、終了してもよろしいですか？"));
        services.messages.answers.enqueue(QMessageBox::Yes);
        // Esc from inside a field reaches the same check. Yes closes the dialog as Rejected.
        QTest::keyClick(fields->widget(QStringLiteral("txt_Name")), Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(services.messages.shown.size(), 2);
        mode->setMode(FormMode::Edit); // no question for edit: unchanged closes at once
        d.show();
        QVERIFY(d.close());
        QCOMPARE(services.messages.shown.size(), 2);
    }

    // Backgrounds and texts named per mode: a list is coloured in its rows' area, a field's
    // read-only look can be recoloured, and a field the focus lands on while the mode hides or
    // disables the focused button keeps its focus look.
    void modeBackgroundsAndTexts()
    {
        QDialog d;
        d.resize(400, 300);
        auto *fields = new FieldTable(&d,
            {{.name = "cmd_New", .kind = FieldKind::Button, .at = {3300, 150, 1200, 450}, .text = "新規"},
                {.name = "txt_Title", .at = {150, 150, 3000, 300}, .column = "Title"},
                {.name = "cmd_Save",
                    .kind = FieldKind::Button,
                    .at = {3300, 750, 1200, 450},
                    .text = "保存"}});
        // The list is not a table row. The controller still finds it by object name under the
        // dialog.
        auto *list = new QTreeWidget(&d);
        list->setObjectName(QStringLiteral("lsv_List"));
        list->setGeometry(10, 100, 300, 150);
        const QColor white(Qt::white), locked = vbColor(0xE0FEFE);
        auto *mode = new FormModeController(&d, fields);
        mode->enableIn(QStringLiteral("cmd_New"), FormMode::View);
        // backIn gives the first colour in the listed modes and the second one otherwise: the list
        // is white in View, and the title is white in Add and Edit.
        mode->backIn(QStringLiteral("lsv_List"), FormMode::View, white, locked);
        mode->backIn(QStringLiteral("txt_Title"), FormMode::Add | FormMode::Edit, white, locked);
        mode->textIn(QStringLiteral("cmd_Save"), FormMode::Add, QStringLiteral("登録する"));
        mode->textIn(QStringLiteral("cmd_Save"), FormMode::Edit, QStringLiteral("更新する"));
        mode->setMode(FormMode::View);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto *title = fields->get<QLineEdit>(QStringLiteral("txt_Title"));
        auto *save = fields->get<QPushButton>(QStringLiteral("cmd_Save"));
        // The header colour is kept so the test can show that only the list's viewport is
        // recoloured.
        const QColor header = list->header()->palette().color(QPalette::Base);
        QCOMPARE(back(title), locked);
        QCOMPARE(back(list->viewport()), white);
        QCOMPARE(save->text(), QStringLiteral("保存"));

        fields->widget(QStringLiteral("cmd_New"))->setFocus(); // the next in the chain: txt_Title
        mode->setMode(FormMode::Add);
        QTRY_VERIFY(title->hasFocus());
        // Focused and editable, the title shows FocusBack rather than its backIn white. The focus
        // reached it while Add mode hid cmd_New.
        QCOMPARE(back(title), vbColor(vbcolors::FocusBack));
        QCOMPARE(back(list->viewport()), locked);
        QCOMPARE(list->header()->palette().color(QPalette::Base), header);
        QCOMPARE(save->text(), QStringLiteral("登録する"));
        mode->setMode(FormMode::Edit);
        QCOMPARE(save->text(), QStringLiteral("更新する"));
        mode->setMode(FormMode::View); // no text for view: it stays
        QCOMPARE(save->text(), QStringLiteral("更新する"));
        QCOMPARE(back(title), locked);
    }

    // Two panes of one window, each with its own controller: the buttons are found in the pane
    // (both panes name theirs alike), each pane's look follows its own mode, and the window's
    // close runs the leave question of the pane that is not in view mode.
    void paneControllers()
    {
        test::ScopedServices services;
        QWidget window;
        QList<std::pair<QString, FormMode>> looks;
        FormModeController *modes[2] = {};
        for (int i = 0; i < 2; ++i) {
            auto *pane = new QWidget(&window);
            pane->setObjectName(QStringLiteral("Pic_%1").arg(i));
            auto *save = new QPushButton(QStringLiteral("登録"), pane);
            save->setObjectName(QStringLiteral("cmd_Save"));
            // Each pane gets a controller with no field table. It looks up cmd_Save within its own
            // pane, so the identical names in both panes do not clash.
            modes[i] = new FormModeController(pane, nullptr);
            modes[i]->showIn(QStringLiteral("cmd_Save"), FormMode::Add | FormMode::Edit);
            // The look callback records which pane changed mode. The test expects one entry, from
            // pane 1's setMode.
            modes[i]->setLook([&looks, pane](FormMode m) { looks << std::pair(pane->objectName(), m); });
            modes[i]->setLeaveQuestion(FormMode::Edit, QStringLiteral("編集中%1").arg(i));
        }
        auto save = [&window](int i) {
            return window.findChild<QWidget *>(QStringLiteral("Pic_%1").arg(i))
                ->findChild<QWidget *>(QStringLiteral("cmd_Save"));
        };
        window.show();
        // The test expects both Save buttons hidden before any setMode call.
        QVERIFY(!save(0)->isVisible() && !save(1)->isVisible());
        modes[1]->setMode(FormMode::Edit);
        QVERIFY(!save(0)->isVisible());
        QVERIFY(save(1)->isVisible());
        QCOMPARE(looks, (QList<std::pair<QString, FormMode>> {{"Pic_1", FormMode::Edit}}));

        services.messages.answers.enqueue(QMessageBox::No);
        // The window's close asks only pane 1's question, since pane 0 is not in a mode with one.
        // The No answer keeps the window open.
        QVERIFY(!window.close());
        QCOMPARE(services.messages.shown.size(), 1);
        QCOMPARE(services.messages.last().text, QStringLiteral("編集中1"));
        modes[1]->setMode(FormMode::View);
        // With both panes out of Edit mode, the window closes without another box.
        QVERIFY(window.close());
        QCOMPARE(services.messages.shown.size(), 1);
    }

    // A gate decides whether its mode may start; a refusal changes nothing.
    void gate()
    {
        TestForm f;
        int asked = 0;
        bool allow = false;
        // The gate is asked each time Edit would start from another mode.
        f.mode->setGate(FormMode::Edit, [&] {
            ++asked;
            return allow;
        });
        QList<FormMode> changes;
        connect(f.mode, &FormModeController::modeChanged, &f, [&changes](FormMode m) { changes << m; });
        f.mode->setMode(FormMode::View);
        // A refused gate returns false and changes nothing: the mode stays View, the field stays
        // read-only and no modeChanged is sent.
        QVERIFY(!f.mode->setMode(FormMode::Edit));
        QCOMPARE(f.mode->mode(), FormMode::View);
        QVERIFY(f.get<QLineEdit>("txt_CompName_Kanji")->isReadOnly());
        QCOMPARE(changes, QList<FormMode> {FormMode::View});
        allow = true;
        QVERIFY(f.mode->setMode(FormMode::Edit));
        QVERIFY(!f.get<QLineEdit>("txt_CompName_Kanji")->isReadOnly());
        QVERIFY(f.mode->setMode(FormMode::Edit)); // already in it: not asked again
        QCOMPARE(asked, 2);
        QVERIFY(f.mode->setMode(FormMode::Add)); // no gate
    }

    // A button hidden in some modes is left as the window set it in the others.
    void visibleInSomeModes()
    {
        TestForm f;
        f.show();
        // setVisibleIn acts only in the listed modes. In other modes the button keeps whatever the
        // window or showIn gave it.
        f.mode->setVisibleIn(QStringLiteral("cmd_Del"), FormMode::Add | FormMode::Edit, false);
        f.mode->setVisibleIn(QStringLiteral("cmd_Edit"), FormMode::Add, true);
        auto *del = f.get<QWidget>("cmd_Del");
        auto *edit = f.get<QWidget>("cmd_Edit");
        del->hide(); // no record loaded
        f.mode->setMode(FormMode::View);
        QVERIFY(!del->isVisible());
        QVERIFY(edit->isVisible()); // still shown in view mode, as showIn said
        del->show(); // a record loaded
        f.mode->setMode(FormMode::Add);
        QVERIFY(!del->isVisible());
        QVERIFY(edit->isVisible()); // shown in add mode now, no longer hidden there
        f.mode->setMode(FormMode::Edit);
        // In Edit mode, showIn(View) still hides cmd_Edit, because setVisibleIn only covers Add.
        QVERIFY(!edit->isVisible());
        edit->show();
        f.mode->setMode(FormMode::View);
        // cmd_Del stays hidden in View: Add mode hid it, and View mode does not show it again.
        QVERIFY(!del->isVisible());
        QVERIFY(edit->isVisible());
    }

    // Every caption label of a field turns red while it has the focus, and back after.
    void captionLabelsFollowTheFocus()
    {
        TestForm f;
        f.mode->setMode(FormMode::Edit);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        auto *check = f.get<QCheckBox>("chk_NoMail");
        check->setFocus();
        QTRY_VERIFY(check->hasFocus());
        // lbl_Sex turns red for chk_NoMail through its captionLabels, though it belongs to
        // Opt_sex.
        QCOMPARE(
            f.get<QLabel>("lbl_Sex")->palette().color(QPalette::WindowText), vbColor(vbcolors::CaptionFocus));
        f.get<QWidget>("txt_CompName_Kanji")->setFocus();
        // QTRY is used because the caption colour follows the focus change, which may not have
        // arrived yet.
        QTRY_COMPARE(f.get<QLabel>("lbl_Sex")->palette().color(QPalette::WindowText),
            vbColor(vbcolors::CaptionNormal));
        // txt_CompName_Kanji's own caption turns to the focus colour once it holds the focus.
        QCOMPARE(f.get<QLabel>("lbl_CompName")->palette().color(QPalette::WindowText),
            vbColor(vbcolors::CaptionFocus));
    }
};

TOLVA_TEST_MAIN(TestFormKit)
#include "tst_formkit.moc"
