/*
 * Checks RecipientList, which fills a tree and a count label from the rows SelCustList supplies,
 * using a callback that turns a running number and a hit into sub-items. Ticked returns the rows
 * the test writes with tick(); initTestCase registers it for the whole run and cleanupTestCase
 * unregisters it. init builds a fresh tree, label and list for each test, and cleanup tears them
 * down. No test sees another's rows or columns.
 */
#include "common/SelCustList.h"
#include "testsupport/TestMain.h"
#include "ui/Look.h"
#include "ui/RecipientList.h"

#include <QLabel>
#include <QTreeWidget>
#include <stdexcept>

using namespace tolva;

namespace {

// Returns whatever tick() last put in list, so each test decides the rows a load sees.
class Ticked : public SelCustList
{
public:
    QList<QStringList> list;
    QList<QStringList> rows() const override { return list; }
};

// Sub-items: the running number and the customer number (column 2 of a hit).
QStringList numbered(int n, const QStringList &hit)
{
    // value(2) yields an empty string rather than failing when a hit has fewer than three columns.
    return {QString::number(n), hit.value(2)};
}

struct Row
{
    QString no, custNo;
    // Fields are taken by position, in the order numbered() writes them: running number first,
    // then customer number.
    static Row fromSubItems(const QStringList &t) { return {t.value(0), t.value(1)}; }
};

} // namespace

class TestRecipientList : public QObject
{
    Q_OBJECT

    Ticked ticked;
    QWidget window;
    QTreeWidget *tree = nullptr;
    QLabel *count = nullptr;
    std::unique_ptr<RecipientList> list;

    void tick(int rows)
    {
        ticked.list.clear();
        for (int i = 1; i <= rows; ++i) {
            // Each hit has 25 empty columns with only column 2 filled. That column holds i times
            // 11 padded to six digits, so row 2 gives 000022. tick(0) leaves the list empty.
            QStringList hit(25);
            hit[2] = QStringLiteral("%1").arg(i * 11, 6, 10, QLatin1Char('0'));
            ticked.list << hit;
        }
    }

private slots:
    void initTestCase() { SelCustList::set(&ticked); }
    void cleanupTestCase() { SelCustList::set(nullptr); }
    void init()
    {
        tree = new QTreeWidget(&window);
        count = new QLabel(&window);
        // Two listed columns. The tests expect reset to place them as columns 2 and 3, after a
        // hidden column and the running number, and to hide the width-0 column.
        list = std::make_unique<RecipientList>(
            tree, count, QList<ListColumn> {{"顧客番号", 1500}, {"種別", 0}});
    }
    void cleanup()
    {
        // The list is destroyed first, while the tree and label it was given still exist.
        list.reset();
        delete tree;
        delete count;
    }

    void resetSetsTheColumnTable()
    {
        tick(2);
        list->loadTicked(numbered);
        // Disturbs the column count, so the checks below show that reset rebuilds all four
        // columns.
        tree->setColumnCount(1);
        list->reset();
        QCOMPARE(tree->topLevelItemCount(), 0);
        QCOMPARE(count->text(), QString());
        QCOMPARE(tree->columnCount(), 4);
        QCOMPARE(tree->headerItem()->text(2), QStringLiteral("顧客番号"));
        QCOMPARE(tree->columnWidth(1), tw(500)); // the running number
        QCOMPARE(tree->columnWidth(2), tw(1500));
        QVERIFY(tree->isColumnHidden(0) && tree->isColumnHidden(3));
        QVERIFY(!tree->isColumnHidden(1) && !tree->isColumnHidden(2));
        QVERIFY(!tree->rootIsDecorated());
        QCOMPARE(tree->selectionMode(), QAbstractItemView::SingleSelection);
    }

    void loadsTheTickedRowsAndReadsThemBack()
    {
        list->reset();
        tick(3);
        list->loadTicked(numbered);
        QCOMPARE(count->text(), QStringLiteral("3件"));
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(tree->topLevelItem(2)->text(0), QString()); // the own text stays empty
        QCOMPARE(tree->topLevelItem(2)->text(1), QStringLiteral("3"));
        const QList<Row> rows = list->rows<Row>();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].no, QStringLiteral("2"));
        QCOMPARE(rows[1].custNo, QStringLiteral("000022"));
        // A count caps the rows read: 2 of 3 gives 2, and 9 gives all 3.
        QCOMPARE(list->rows<Row>(2).size(), 2);
        QCOMPARE(list->rows<Row>(9).size(), 3);
        // The selected row, or the first while none is selected.
        QCOMPARE(list->currentSubItems(), (QStringList {"1", "000011"}));
        tree->setCurrentItem(tree->topLevelItem(2));
        QCOMPARE(list->currentSubItems(), (QStringList {"3", "000033"}));
        // Loading again replaces the rows.
        tick(0);
        list->loadTicked(numbered);
        QCOMPARE(count->text(), QStringLiteral("0件"));
        QVERIFY(list->rows<Row>().isEmpty());
        QVERIFY(list->currentSubItems().isEmpty());
    }

    // A failing row leaves the rows before it and the count as it was.
    void failedLoadKeepsWhatItAdded()
    {
        list->reset();
        tick(5);
        list->loadTicked(numbered);
        // The second load throws on its third row. The assertions show the earlier five rows gone
        // and rows 1 and 2 of this load kept. The label still reads 5件 from the load before, so
        // the count is not updated after the failure.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, list->loadTicked([](int n, const QStringList &hit) {
            if (n == 3)
                throw std::runtime_error("row 3");
            return numbered(n, hit);
        }));
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(count->text(), QStringLiteral("5件"));
    }
};

TOLVA_TEST_MAIN(TestRecipientList)
#include "tst_recipientlist.moc"
