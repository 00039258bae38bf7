// The program's standard dialogs speak Japanese whatever the session's language: this test runs
// with LANG=C.UTF-8 (set by its CTest entry).
#include "testsupport/TestMain.h"
#include "ui/JapaneseLocale.h"
#include "ui/Services.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace tolva;

class TestJapaneseLocale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QLocale::system().language() == QLocale::Japanese, false);
        QVERIFY(installJapaneseLocale());
    }

    // A date box's pop-up reads "2026年12月" with 日 … 土, weeks starting on Sunday.
    void calendarPopup()
    {
        QDateEdit box;
        box.setCalendarPopup(true);
        box.setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        box.setDate(QDate(2026, 12, 12));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The drop-down arrow opens the pop-up.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 5, box.height() / 2));
        QCalendarWidget *calendar = box.calendarWidget();
        QTRY_VERIFY(calendar->isVisible());

        auto *year = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(year && month);
        QVERIFY(year->x() < month->x());
        QCOMPARE(year->text() + month->text(), QStringLiteral("2026年12月"));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
        const QAbstractItemModel *days = calendar->findChild<QTableView *>()->model();
        QStringList header;
        for (int c = 0; c < days->columnCount(); ++c)
            header << days->index(0, c).data().toString();
        QCOMPARE(header, QString::fromUtf8("日 月 火 水 木 金 土").split(QLatin1Char(' ')));

        // Another month keeps the order and the year's suffix.
        calendar->setCurrentPage(2027, 1);
        QCOMPARE(year->text() + month->text(), QStringLiteral("2027年1月"));
    }

    void standardButtons()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("TOLVA 顧客管理システム"), QStringLiteral("？"),
            QMessageBox::Yes | QMessageBox::No);
        QVERIFY(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")));
        QVERIFY(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
        QCOMPARE(QLocale().language(), QLocale::Japanese);
    }

    // A standard box breaks its text only where the text does, and is as wide as the longest line.
    void messageBoxKeepsTheTextsLines()
    {
        const QString first
            = QStringLiteral("TOLVA 顧客管理システムのご利用には、先に自社・店舗情報の登録が必要です。");
        const QString second = QStringLiteral("自社・自店舗情報を登録してください。");
        QWidget parent;
        parent.show();
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QTest::qWait(50);
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            seen = true;
            QVERIFY(!label->wordWrap());
            const QFontMetrics fm(label->font());
            QVERIFY2(
                label->width() >= fm.horizontalAdvance(first), qPrintable(QString::number(label->width())));
            QVERIFY(label->height() < 3 * fm.lineSpacing()); // two lines, no more
            QVERIFY(box->width() > label->width());
            box->button(QMessageBox::Ok)->click();
        });
        Services::messages().information(
            &parent, QStringLiteral("TOLVA 顧客管理システム"), first + QStringLiteral("\r\n") + second);
        QVERIFY(seen);

        // Only a line wider than the screen is wrapped, by the program, and the box stays on the screen.
        seen = false;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QTest::qWait(50);
            seen = true;
            const QLabel *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            const bool wrapped = label->text().count(QLatin1Char('\n')) >= 2 && !label->wordWrap();
            const bool fits = box->frameGeometry().width() <= box->screen()->availableGeometry().width();
            box->button(QMessageBox::Ok)->click();
            QVERIFY(wrapped);
            QVERIFY(fits);
        });
        Services::messages().information(
            &parent, QStringLiteral("TOLVA 顧客管理システム"), first.repeated(6));
        QVERIFY(seen);
    }
};

TOLVA_TEST_MAIN(TestJapaneseLocale)
#include "tst_japaneselocale.moc"
