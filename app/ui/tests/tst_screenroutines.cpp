/*
 * Exercises the shared screen helpers. LsvSort and enableLsvSort sort a tree by a column.
 * bindShikuCombo, selectStoredShiku and selectStoredItem drive prefecture and city combos that
 * keep stored values missing from the master lists. FormReadOnly, FormDisableAll and CtlSetFocus
 * set whole-form state and focus. Each combo test writes masterCache().shikuList before binding,
 * so the city lists it checks come only from the records it sets. Sort tests read columns back
 * through column(), and combo tests read their items through items().
 */
#include "common/MasterCache.h"
#include "testsupport/TestMain.h"
#include "ui/ScreenRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tolva;

namespace {

// Reads column c of every top-level row in display order, so a sort shows up as a reordered list.
QStringList column(const QTreeWidget &t, int c)
{
    QStringList out;
    for (int i = 0; i < t.topLevelItemCount(); ++i)
        out << t.topLevelItem(i)->text(c);
    return out;
}

QStringList items(const QComboBox &c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

// No column starts sorted either way (2,1,3; b,c,a; x,z,y), so every sort visibly moves rows.
void fillTree(QTreeWidget &t)
{
    t.setColumnCount(3);
    for (const auto &row :
        {QStringList {"2", "b", "x"}, QStringList {"1", "c", "z"}, QStringList {"3", "a", "y"}})
        t.addTopLevelItem(new QTreeWidgetItem(row));
}

} // namespace

class TestScreenRoutines : public QObject
{
    Q_OBJECT

private slots:
    void lsvSortFlipsOnEveryClick()
    {
        QTreeWidget t;
        fillTree(t);
        LsvSort(&t, 2); // third column header: the second sub-item
        QCOMPARE(column(t, 2), QStringList({"z", "y", "x"}));
        // A second call on the same column flips it to ascending.
        LsvSort(&t, 2);
        QCOMPARE(column(t, 2), QStringList({"x", "y", "z"}));
        LsvSort(&t, 0); // another column still flips: descending
        QCOMPARE(column(t, 0), QStringList({"3", "2", "1"}));
        // rows added later keep the order
        t.addTopLevelItem(new QTreeWidgetItem(QStringList {"25", "d", "w"}));
        // Text compares character by character, so descending puts 25 between 3 and 2: 3 > 25 > 2
        // > 1. The new row lands in place because sorting stays on after LsvSort.
        QCOMPARE(column(t, 0), QStringList({"3", "25", "2", "1"}));
    }

    void lsvSortOnHeaderClicks()
    {
        QTreeWidget t;
        fillTree(t);
        enableLsvSort(&t);
        t.resize(400, 200);
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        QHeaderView *h = t.header();
        // Five pixels into section 1 at half the header's height, so the click lands on that
        // column's header whatever its width.
        const QPoint col1(h->sectionViewportPosition(1) + 5, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, col1);
        // The first click on a column sorts it descending, as LsvSort's first call does.
        QCOMPARE(column(t, 1), QStringList({"c", "b", "a"}));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, col1);
        QCOMPARE(column(t, 1), QStringList({"a", "b", "c"}));
        const QPoint col0(h->sectionViewportPosition(0) + 5, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, col0);
        QCOMPARE(column(t, 0), QStringList({"3", "2", "1"}));
    }

    void shikuComboFollowsThePrefecture()
    {
        // The last record names 東京 rather than 東京都, so 別表記 must not appear for 東京都. Cities are
        // matched on the exact prefecture text.
        MasterList<ShikuRec> list(QList<ShikuRec> {
            {"01", "北海道", "01100", "札幌市"},
            {"13", "東京都", "13101", "千代田区"},
            {"13", "東京都", "13102", "中央区"},
            {"13", "東京", "13999", "別表記"},
        });
        masterCache().shikuList = list;
        QComboBox todo, shiku;
        todo.addItems({"", "北海道", "東京都", "沖縄県"});
        // A leftover item that binding must replace.
        shiku.addItems({"古い項目"});
        bindShikuCombo(&todo, &shiku);

        todo.setCurrentIndex(2); // set by code: the city combo follows too
        QCOMPARE(items(shiku), QStringList({"", "千代田区", "中央区"}));
        // The refilled combo starts on its empty first item, whose data is 0.
        QCOMPARE(shiku.currentIndex(), 0);
        QCOMPARE(shiku.itemData(0).toInt(), 0);

        todo.setCurrentIndex(3); // a prefecture without cities
        QCOMPARE(items(shiku), QStringList({""}));
        todo.setCurrentIndex(1);
        QCOMPARE(items(shiku), QStringList({"", "札幌市"}));
        todo.setCurrentIndex(0); // the empty first item: no city entry chosen
        QCOMPARE(items(shiku), QStringList({""}));
        // With no prefecture, the combo holds only the empty item and nothing is current.
        QCOMPARE(shiku.currentIndex(), -1);
    }

    // A stored city the list no longer holds stays chosen, marked, and reads back as stored;
    // a listed city is chosen as it stands; a new prefecture drops the kept one.
    void storedCityNotInTheList()
    {
        // Each prefecture has its own city, so a prefecture change visibly swaps the list.
        masterCache().shikuList = MasterList<ShikuRec>(
            QList<ShikuRec> {{"13", "東京都", "13101", "千代田区"}, {"27", "大阪府", "27127", "北区"}});
        QComboBox todo, shiku;
        todo.addItems({"", "東京都", "大阪府"});
        bindShikuCombo(&todo, &shiku);
        todo.setCurrentIndex(1);

        selectStoredShiku(&shiku, QStringLiteral("千代田区"));
        QCOMPARE(items(shiku), QStringList({"", "千代田区"}));
        // A listed city is selected without adding an item.
        QCOMPARE(shikuValue(&shiku), QStringLiteral("千代田区"));

        selectStoredShiku(&shiku, QStringLiteral("新宿区"));
        // An unlisted city is appended with （マスタ外） and made current. shikuValue strips the mark
        // and returns the stored text.
        QCOMPARE(items(shiku), QStringList({"", "千代田区", "新宿区（マスタ外）"}));
        QCOMPARE(shiku.currentIndex(), 2);
        QCOMPARE(shikuValue(&shiku), QStringLiteral("新宿区"));
        selectStoredShiku(&shiku, QStringLiteral("新宿区")); // chosen again, not added twice
        QCOMPARE(shiku.count(), 3);
        QCOMPARE(shikuValue(&shiku), QStringLiteral("新宿区"));
        shiku.setCurrentIndex(1); // the user picks another
        QCOMPARE(shikuValue(&shiku), QStringLiteral("千代田区"));

        // An empty value selects the empty first item, which reads back as empty.
        selectStoredShiku(&shiku, QString());
        QCOMPARE(shiku.currentIndex(), 0);
        QCOMPARE(shikuValue(&shiku), QString());

        selectStoredShiku(&shiku, QStringLiteral("新宿区"));
        todo.setCurrentIndex(2);
        // Refilling for 大阪府 drops the kept 新宿区 item, so nothing stored reads back.
        QCOMPARE(items(shiku), QStringList({"", "北区"}));
        QCOMPARE(shikuValue(&shiku), QString());
    }

    // Any list combo keeps a stored value it does not hold the same way. The kept item is the
    // record's own: the next record's load drops it. A kept prefecture still offers its cities.
    void storedItemNotInTheList()
    {
        // Only 東京都 has a city, and the prefecture combo lacks it, so any city offered must come
        // through the kept item.
        masterCache().shikuList
            = MasterList<ShikuRec>(QList<ShikuRec> {{"13", "東京都", "13101", "千代田区"}});
        QComboBox todo, shiku;
        todo.addItems({"", "大阪府"});
        bindShikuCombo(&todo, &shiku);

        selectStoredItem(&todo, QStringLiteral("東京都"), QStringLiteral("都道府県"));
        QCOMPARE(items(todo), QStringList({"", "大阪府", "東京都（マスタ外）"}));
        // The tool tip names the list using the third argument given to selectStoredItem.
        QCOMPARE(todo.itemData(2, Qt::ToolTipRole).toString(),
            QStringLiteral("都道府県の一覧にない、登録済みの値です"));
        QCOMPARE(storedItemText(&todo), QStringLiteral("東京都"));
        // The kept prefecture still drives bindShikuCombo, so its cities are offered.
        QCOMPARE(items(shiku), QStringList({"", "千代田区"}));

        selectStoredItem(&todo, QStringLiteral("大阪府"), QStringLiteral("都道府県"));
        // Selecting a listed value removes the kept item of the previous value.
        QCOMPARE(items(todo), QStringList({"", "大阪府"}));
        QCOMPARE(storedItemText(&todo), QStringLiteral("大阪府"));
        selectStoredItem(&todo, QString(), QStringLiteral("都道府県"));
        QCOMPARE(todo.currentIndex(), 0);
        QCOMPARE(storedItemText(&todo), QString());
    }

    void formReadOnlyAndDisableAll()
    {
        QDialog dlg;
        auto *lay = new QVBoxLayout(&dlg);
        auto *label = new QLabel("名前");
        auto *edit = new QLineEdit("山田");
        auto *combo = new QComboBox;
        combo->setEditable(true);
        auto *check = new QCheckBox;
        auto *date = new QDateEdit;
        auto *button = new QPushButton("OK");
        auto *list = new QTreeWidget;
        for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(edit),
                 static_cast<QWidget *>(combo), static_cast<QWidget *>(check), static_cast<QWidget *>(date),
                 static_cast<QWidget *>(button), static_cast<QWidget *>(list)})
            lay->addWidget(w);

        FormReadOnly(&dlg);
        QVERIFY(edit->isEnabled());
        QVERIFY(edit->isReadOnly());
        // The line edit stays enabled but read-only. The editable combo gets the same pale yellow
        // base yet is disabled. The other inputs are disabled, and the label is left enabled.
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(255, 255, 192));
        QCOMPARE(combo->palette().color(QPalette::Base), QColor(255, 255, 192));
        QVERIFY(!combo->isEnabled());
        QVERIFY(!check->isEnabled() && !date->isEnabled() && !button->isEnabled() && !list->isEnabled());
        QVERIFY(label->isEnabled());

        QDialog dlg2;
        auto *lay2 = new QVBoxLayout(&dlg2);
        auto *label2 = new QLabel("名前");
        auto *edit2 = new QLineEdit;
        auto *list2 = new QTreeWidget;
        lay2->addWidget(label2);
        lay2->addWidget(edit2);
        lay2->addWidget(list2);
        // FormDisableAll disables labels and boxes alike but, as checked below, leaves the tree
        // enabled.
        FormDisableAll(&dlg2);
        QVERIFY(!label2->isEnabled() && !edit2->isEnabled());
        QVERIFY(list2->isEnabled());
    }

    void ctlSetFocusOnlyWhenVisibleAndEnabled()
    {
        QDialog dlg;
        auto *lay = new QVBoxLayout(&dlg);
        auto *a = new QLineEdit;
        auto *hidden = new QLineEdit;
        auto *disabled = new QLineEdit;
        auto *b = new QLineEdit;
        for (QLineEdit *e : {a, hidden, disabled, b})
            lay->addWidget(e);
        hidden->hide();
        disabled->setEnabled(false);
        dlg.show();
        dlg.activateWindow();
        // hasFocus only holds in an active window, so the test waits for activation before
        // checking.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        a->setFocus();
        // Hidden and disabled targets are ignored, leaving focus on a.
        CtlSetFocus(hidden);
        CtlSetFocus(disabled);
        QVERIFY(a->hasFocus());
        CtlSetFocus(b);
        QVERIFY(b->hasFocus());
    }
};

TOLVA_TEST_MAIN(TestScreenRoutines)
#include "tst_screenroutines.moc"
