// The program's standard dialogs speak Japanese whatever the session's language: this test runs
// with LANG=C.UTF-8 (set by its CTest entry).
#include "testsupport/TestMain.h"
#include "ui/JapaneseLocale.h"
#include "ui/Services.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace tolva;

class TestJapaneseLocale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The session locale must not be Japanese, so a pass shows that installJapaneseLocale, not
        // the environment, produced the Japanese texts.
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

        // These object names are the ones QCalendarWidget gives its navigation bar buttons.
        auto *year = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(year && month);
        // Year before month on screen, as Japanese dates are written.
        QVERIFY(year->x() < month->x());
        QCOMPARE(year->text() + month->text(), QStringLiteral("2026年12月"));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
        // Row 0 of the calendar table's model is read as the weekday heading.
        const QAbstractItemModel *days = calendar->findChild<QTableView *>()->model();
        QStringList header;
        for (int c = 0; c < days->columnCount(); ++c)
            header << days->index(0, c).data().toString();
        QCOMPARE(header, QString::fromUtf8("日 月 火 水 木 金 土").split(QLatin1Char(' ')));

        // Another month keeps the order and the year's suffix.
        calendar->setCurrentPage(2027, 1);
        // Moving to January 2027 checks that the "年" suffix and the year-then-month order are
        // kept.
        QCOMPARE(year->text() + month->text(), QStringLiteral("2027年1月"));
    }

    void standardButtons()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("TOLVA 顧客管理システム"), QStringLiteral("？"),
            QMessageBox::Yes | QMessageBox::No);
        // startsWith lets any text after the word, such as a shortcut marker, pass.
        QVERIFY(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")));
        QVERIFY(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
        // The default QLocale is Japanese too, not only the button texts.
        QCOMPARE(QLocale().language(), QLocale::Japanese);
    }

    // The choosers opened through the services show their columns in Japanese: headings, the
    // folder's type, sizes and dates as the program's locale writes them, not the session's.
    void chooserColumns_data()
    {
        // The file chooser should list both the file and the folder; the folder chooser lists only
        // the folder.
        QTest::addColumn<QString>("chooser");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("file") << "file" << QStringList {"a.csv", "sub"};
        QTest::newRow("folder") << "folder" << QStringList {"sub"};
    }
    void chooserColumns()
    {
        QFETCH(QString, chooser);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QFile file(dir.filePath(QStringLiteral("a.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte, so the size column must read "1 バイト".
        file.write("1");
        file.close();
        // Matches yyyy/MM/dd followed by an hour of one or two digits, e.g. "2026/12/13 9:05".
        const QRegularExpression japaneseDate(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$"));

        bool seen = false;
        // openFile and chooseFolder run a modal loop and don't return until the dialog closes, so
        // the checks run from a zero-delay timer inside that loop. The scope guard rejects the
        // dialog even when a QVERIFY leaves the lambda early.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            const auto cleanup = qScopeGuard([dialog] { dialog->reject(); });
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view);
            const QAbstractItemModel *m = view->model();
            // Retried because the dialog's file model fills in the directory asynchronously.
            QTRY_COMPARE(m->rowCount(view->rootIndex()), names.size());
            QStringList headings;
            for (int c = 0; c < 4; ++c)
                headings << m->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(headings, QString::fromUtf8("名前 サイズ タイプ 更新日").split(QLatin1Char(' ')));
            QStringList shown;
            for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
                auto cell = [&](int c) { return m->index(r, c, view->rootIndex()).data().toString(); };
                shown << cell(0);
                QVERIFY2(japaneseDate.match(cell(3)).hasMatch(), qPrintable(cell(3)));
                if (cell(0) == QLatin1String("sub"))
                    QCOMPARE(cell(2), QStringLiteral("フォルダ"));
                else
                    QCOMPARE(cell(1), QStringLiteral("1 バイト"));
            }
            // Sorted because the model's row order is not the order of names.
            shown.sort();
            QCOMPARE(shown, names);
            seen = true;
        });
        if (chooser == QLatin1String("file"))
            Services::files().openFile(
                nullptr, QStringLiteral("インポート"), dir.path(), QStringLiteral("CSV (*.csv)"));
        else
            Services::files().chooseFolder(nullptr, QStringLiteral("バックアップ先"), dir.path());
        // seen is set only at the end of the lambda, so a check that failed inside it also fails
        // here.
        QVERIFY(seen);
    }

    // In the detail view the size, type and date show whole in their columns, as do the folder's
    // and the database file's ("352.0 KiB", "JET データベース", "2026/12/13 11:45"), and end
    // inside the list: the database chooser and the backup's folder chooser.
    void chooserColumnsFit_data()
    {
        QTest::addColumn<QString>("chooser");
        QTest::newRow("database") << "database";
        QTest::newRow("backup folder") << "folder";
    }
    void chooserColumnsFit()
    {
        QFETCH(QString, chooser);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("バックアップ")));
        QFile file(dir.filePath(QStringLiteral("TOLVA.mdb")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 360448 bytes is 352 × 1024, shown as "352.0 KiB".
        file.write(QByteArray(360448, '\0'));
        file.close();
        // The database chooser shows the .mdb file and the folder (2 rows); the folder chooser
        // shows only the folder (1 row).
        const int rows = chooser == QLatin1String("database") ? 2 : 1;

        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            const auto cleanup = qScopeGuard([dialog] { dialog->reject(); });
            dialog->setViewMode(QFileDialog::Detail);
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view);
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), rows);
            // Waiting and processing events lets the column widths settle before they are
            // measured.
            QTest::qWait(50);
            QApplication::processEvents();
            // When TOLVA_LAYOUT_PICTURES names a directory, a picture of each chooser is saved
            // there for inspection.
            if (!qEnvironmentVariableIsEmpty("TOLVA_LAYOUT_PICTURES")) {
                QDir().mkpath(qEnvironmentVariable("TOLVA_LAYOUT_PICTURES"));
                dialog->grab().save(qEnvironmentVariable("TOLVA_LAYOUT_PICTURES")
                    + QStringLiteral("/chooser_%1.png").arg(chooser));
            }
            const QHeaderView *header = view->header();
            // Room for the focus frame on both sides: with a margin metric of 2 this is 2 × (2 +
            // 1) = 6 px.
            const int margin
                = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            QStringList cut;
            for (int r = 0; r < rows; ++r)
                for (int c = 1; c < 4; ++c) {
                    const QString t = view->model()->index(r, c, view->rootIndex()).data().toString();
                    const int need = view->fontMetrics().horizontalAdvance(t) + margin;
                    const int end = header->sectionViewportPosition(c) + header->sectionSize(c);
                    // A cell counts as cut if its text plus margin is wider than its section, or
                    // if the section runs past the viewport's right edge.
                    if (need > header->sectionSize(c) || end > view->viewport()->width())
                        cut << QStringLiteral("\"%1\" needs %2, has %3, ends at %4 of %5")
                                   .arg(t)
                                   .arg(need)
                                   .arg(header->sectionSize(c))
                                   .arg(end)
                                   .arg(view->viewport()->width());
                }
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
            seen = true;
        });
        if (chooser == QLatin1String("database"))
            Services::files().openFile(nullptr, QStringLiteral("顧客管理データベースを指定してください。"),
                dir.filePath(QStringLiteral("TOLVA.mdb")), QStringLiteral("mdbﾌｧｲﾙ(*.mdb)"));
        else
            Services::files().chooseFolder(nullptr, QStringLiteral("バックアップ先"), dir.path());
        QVERIFY(seen);
    }

    // The print dialog has no English left: "Pages" and its hint, as the rest of the dialog.
    void printDialog()
    {
        // PDF output means the dialog can open without a physical printer.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QPrintDialog dialog(&printer);
        dialog.setMinMax(1, 3);
        auto *pages = dialog.findChild<QRadioButton *>(QStringLiteral("pagesRadioButton"));
        QVERIFY(pages);
        QCOMPARE(pages->text(), QStringLiteral("ページ指定"));
        // Two or more Latin letters in a row count as English, so single letters such as
        // page-range hints are ignored.
        const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
        QStringList left;
        for (QWidget *w : dialog.findChildren<QWidget *>()) {
            QStringList texts {w->toolTip()};
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                texts << b->text();
            if (auto *l = qobject_cast<QLabel *>(w))
                texts << l->text();
            if (auto *g = qobject_cast<QGroupBox *>(w))
                texts << g->title();
            if (auto *e = qobject_cast<QLineEdit *>(w))
                texts << e->placeholderText();
            // t is a copy, so removing "PDF", a name that stays in Latin letters, does not change
            // the widget's text.
            for (QString t : texts)
                if (t.remove(QStringLiteral("PDF")).contains(english))
                    left << w->objectName() + QStringLiteral(": ") + t;
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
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
            // Word wrap is off, so the label breaks only at the text's own "\r\n".
            QVERIFY(!label->wordWrap());
            const QFontMetrics fm(label->font());
            QVERIFY2(
                label->width() >= fm.horizontalAdvance(first), qPrintable(QString::number(label->width())));
            // A height under three line spacings means the two lines were not wrapped further.
            QVERIFY(label->height() < 3 * fm.lineSpacing()); // two lines, no more
            // The box is wider than the label because the label sits inside the box's margins.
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
            // At least two newlines with word wrap off means the program inserted the breaks
            // itself; Qt's wrapping does not add newline characters.
            const bool wrapped = label->text().count(QLatin1Char('\n')) >= 2 && !label->wordWrap();
            const bool fits = box->frameGeometry().width() <= box->screen()->availableGeometry().width();
            // Clicking before the checks closes the box even if a check fails, so information()
            // returns.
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
