// A list cell too narrow for its value shows the whole value in a tool tip.
#include "testsupport/TestMain.h"
#include "ui/ElidedCellTips.h"
#include "ui/Look.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QStandardItemModel>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>

using namespace tolva;

class TestElidedCellTips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installUiFont(); }

    // The staff list's and hit lists' kind: a list view of narrow columns.
    void tipOnlyWhereCut_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("ownTip");
        QTest::addColumn<QString>("tip");
        const QString longName = QStringLiteral("株式会社山田商事　東京本社　営業第一部");
        QTest::newRow("fits") << QStringLiteral("山田") << QString() << QString();
        QTest::newRow("cut") << longName << QString() << longName;
        QTest::newRow("cut, tip of its own") << longName << QStringLiteral("送信結果") << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void tipOnlyWhereCut()
    {
        QFETCH(QString, value);
        QFETCH(QString, ownTip);
        QFETCH(QString, tip);
        QTreeWidget list;
        list.setRootIsDecorated(false);
        list.setColumnCount(2);
        list.header()->setStretchLastSection(false);
        list.setColumnWidth(0, 40);
        list.setColumnWidth(1, 120);
        auto *row = new QTreeWidgetItem(QStringList {u"1"_qs, value});
        if (!ownTip.isEmpty())
            row->setToolTip(1, ownTip);
        list.addTopLevelItem(row);
        list.resize(240, 120);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(ElidedCellTips::tipFor(&list, list.model()->index(0, 1)), tip);
        QCOMPARE(ElidedCellTips::tipFor(&list, list.model()->index(0, 0)), QString());
        // Widened to hold the value, the cell shows it whole: no tip.
        list.setColumnWidth(1, 1000);
        QCOMPARE(ElidedCellTips::tipFor(&list, list.model()->index(0, 1)), QString());
    }

    // Pointing at a cut cell of any list of the program (here a model's view) shows the tip;
    // a cell that fits shows none.
    void pointingShowsTheWholeValue()
    {
        ElidedCellTips::install();
        QStandardItemModel model(1, 2);
        const QString value = QStringLiteral("東京都千代田区丸の内一丁目一番一号　丸の内ビルディング");
        model.setItem(0, 0, new QStandardItem(QStringLiteral("1")));
        model.setItem(0, 1, new QStandardItem(value));
        QTreeView view;
        view.setRootIsDecorated(false);
        view.setModel(&model);
        view.header()->setStretchLastSection(false);
        view.setColumnWidth(0, 60);
        view.setColumnWidth(1, 100);
        view.resize(240, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto point = [&view](int column) {
            const QPoint at = view.visualRect(view.model()->index(0, column)).center();
            QHelpEvent e(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
            QApplication::sendEvent(view.viewport(), &e);
        };
        point(1);
        QTRY_COMPARE(QToolTip::text(), value);
        point(0);
        QTRY_VERIFY(QToolTip::text().isEmpty());
    }
};

TOLVA_TEST_MAIN(TestElidedCellTips)
#include "tst_elidedcelltips.moc"
