/*
 * Tests for the F52_Import window, driven through its buttons with scripted file and message
 * answers. Each test builds a Harness, writes CP932 bytes into a temporary directory and queues
 * that path and the confirmation answer before clicking cmd_view. The preview test reads the same
 * bytes again through ImportFile and ImportChecks into a QTreeWidget and compares every text,
 * colour, font and alignment with the window's model, unsorted and after sorting. The other tests
 * cover refused and unreadable files, the NG count that blocks Cmd_ADD, overlong lines, a long
 * read that keeps events flowing, and commits against the fixture database.
 */
#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "common/VbColor.h"
#include "maintenance/F52_Import.h"
#include "maintenance/ImportChecks.h"
#include "maintenance/ImportFile.h"
#include "maintenance/ImportPreviewModel.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

using namespace tolva;

namespace {

// The 24 titles of the new layout; a file holding only this line and a line break reads as zero
// rows, and tests append a 25th free-item title where they need one.
const QString kHeader = QStringLiteral(
    "顧客番号,区分,種別,名前・会社名カナ,名前・会社名,部署,担当者,郵便番号,都道府県,市区町村,"
    "町大字、番地,ビル名など,電話番号(1),電話番号(2),メールアドレス,FAX番号,ホームページ,業種,性別,"
    "誕生日,ﾒｰﾙ送信,FAX送信,DM送付,備考");

// The QFile closes when it leaves scope, so the bytes are on disk before the returned path is
// handed to the scripted file dialog.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Builds one 24-field new-layout line with only the number, kana and name varying; row("1", "A社")
// gives "1,顧客,企業,,A社" followed by 19 commas.
QString row(const QString &no, const QString &name, const QString &kana = QString())
{
    // 24 empty strings, so the join always yields exactly 23 commas whatever is filled in.
    QStringList f(24);
    f[0] = no;
    f[1] = QStringLiteral("顧客");
    f[2] = QStringLiteral("企業");
    f[3] = kana;
    f[4] = name;
    return f.join(QLatin1Char(','));
}

// The 16 titles of the old layout, which holds the address in one field instead of split fields.
const QString kOldHeader = QStringLiteral("区分,種別,名前・会社名カナ,名前・会社名,部署,担当者,郵便番号,住所,"
                                          "電話番号(1),電話番号(2),メールアドレス,FAX番号,ホームページ,性別,"
                                          "誕生日,備考");

// The preview row as a list item of the earlier window showed it: the checked row's texts, the
// verdict cell bold in red (NG) or orange (warning), the three flags centred.
QTreeWidgetItem *listItem(const ImportRow &row)
{
    // Column texts come straight from the checked row, so column 0 is the counter plus one and
    // column 1 is the verdict text.
    auto *item = new QTreeWidgetItem(row.cells);
    // Ok rows get no font or foreground here, so both lists leave those roles unset, which
    // compareWithEarlierList accepts as equal.
    if (row.verdict != ImportRow::Verdict::Ok) {
        QFont bold = item->font(1);
        bold.setBold(true);
        item->setFont(1, bold);
        item->setForeground(1, vbColor(row.verdict == ImportRow::Verdict::Ng ? 0x0000FF : 0x0080FF));
    }
    for (int c = 21; c <= 23; ++c)
        item->setTextAlignment(c, Qt::AlignCenter);
    return item;
}

// The earlier window's list of a file: every record read, checked and made a list item.
void fillEarlierList(QTreeWidget &list, const QByteArray &bytes)
{
    // Both the window and this list parse the same bytes, so any difference the comparison finds
    // lies in how the rows are shown.
    const ImportFile file(bytes);
    const ImportFile::Records records = file.records();
    ImportChecks checks;
    // 26 columns: the row number, the verdict, then the file's fields shifted one to the right,
    // ending with the free item in column 25.
    list.setColumnCount(26);
    for (qsizetype i = 0; i < records.rows.size(); ++i) {
        // The counter starts at 1 for the first data record; the checks show it as 2 in column 0.
        const int counter = int(i) + 1;
        // The layout is decided once for the whole file, and every record goes through the
        // matching check.
        ImportRow row = file.isNewLayout() ? checks.checkNew(records.rows.at(i), counter)
                                           : checks.checkOld(records.rows.at(i), counter);
        // Overlong records are indexed by their position in records.rows; the row is checked first
        // and marked after, so it stays one row that still shows its leading fields.
        if (records.overlong.contains(i))
            checks.markTooManyItems(row);
        list.addTopLevelItem(listItem(row));
    }
}

// Every value the window's list shows against the earlier list: texts, fonts, colours, alignment.
void compareWithEarlierList(QAbstractItemModel *model, QTreeWidget &earlier)
{
    // Row counts must agree first, or the per-cell loop below would index past the earlier list.
    QCOMPARE(model->rowCount(), earlier.topLevelItemCount());
    for (int r = 0; r < model->rowCount(); ++r) {
        const QTreeWidgetItem *item = earlier.topLevelItem(r);
        for (int c = 0; c < 26; ++c) {
            const QModelIndex i = model->index(r, c);
            const auto where = qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c));
            // A text longer than a cell can show is shown by its start; the row keeps it whole.
            const QString shown = i.data().toString();
            const QString whole = item->text(c);
            // The model's own text() must give the whole value even when the display role shortens
            // it; the cast relies on the window's list holding an ImportPreviewModel.
            QVERIFY2(static_cast<ImportPreviewModel *>(model)->text(r, c) == whole, where);
            // A display text either equals the whole value or, for a value longer than kLongText,
            // is its first kLongText characters followed by an ellipsis, as the 5000-character
            // name of the new-layout data exercises.
            QVERIFY2(shown == whole
                    || (whole.size() > ImportPreviewModel::kLongText
                        && shown == whole.left(ImportPreviewModel::kLongText) + QChar(0x2026)),
                where);
            // The model answers with a QColor and the tree item with a QBrush, so the brush's
            // colour is compared; no colour on either side also counts as a match.
            QVERIFY2(i.data(Qt::ForegroundRole).value<QColor>()
                        == item->data(c, Qt::ForegroundRole).value<QBrush>().color()
                    || (!i.data(Qt::ForegroundRole).isValid()
                        && !item->data(c, Qt::ForegroundRole).isValid()),
                where);
            // Only boldness is compared, not family or size.
            QVERIFY2(i.data(Qt::FontRole).value<QFont>().bold()
                    == item->data(c, Qt::FontRole).value<QFont>().bold(),
                where);
            // An unset alignment reads as 0 on both sides, so only the centred flag columns carry
            // a value here.
            QVERIFY2(
                i.data(Qt::TextAlignmentRole).toInt() == item->data(c, Qt::TextAlignmentRole).toInt(), where);
        }
    }
}

// Members are built in declaration order, so the fixture database and scripted services exist
// before the window and outlive it on destruction.
struct Harness
{
    test::FixtureDb fx;
    test::ScopedServices s;
    QTemporaryDir dir;
    F52_Import w;
    // Each helper looks its widget up by object name on every call, so it reads the widget's
    // current state.
    QTreeView *list() { return w.findChild<QTreeView *>("Lsv_SRList"); }
    int rows() { return list()->model()->rowCount(); }
    QString cell(int row, int column) { return list()->model()->index(row, column).data().toString(); }
    QPushButton *add() { return w.findChild<QPushButton *>("Cmd_ADD"); }
    QString count() { return w.findChild<QLabel *>("lbl_SrCnt")->text(); }
    QString info() { return w.findChild<QLabel *>("lbl_info3")->text(); }
    // Queues the path for the next file dialog and the answer for the next message box, then
    // clicks cmd_view; a file refused before the confirmation leaves that answer queued unused.
    void read(const QString &path, QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        s.files.answers << path;
        s.messages.answers << answer;
        w.findChild<QPushButton *>("cmd_view")->click();
    }
    // Counts every customer row, so 0 after a commit means the whole run was undone.
    int customers()
    {
        return db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN"))).toInt();
    }
};

} // namespace

class TestF52Import : public QObject
{
    Q_OBJECT

private slots:
    // The master cache gets two prefectures and three municipalities; rows naming anything else,
    // such as 北海道, fail the name checks.
    void initTestCase()
    {
        auto &m = masterCache();
        m.freeItemLabel = QStringLiteral("フリー項目");
        m.todoList = MasterList<TodoRec>({{"13", "東京都"}, {"12", "千葉県"}});
        m.shikuList = MasterList<ShikuRec>({{"13", "東京都", "13103", "港区"},
            {"13", "東京都", "13206", "府中市"}, {"12", "千葉県", "12224", "鎌ケ谷市"}});
    }

    // The list keeps its rows in a light form: every text, verdict, split address field and
    // colour it shows is the one the earlier list of items showed, also after sorting.
    void previewShowsWhatTheChecksGave_data()
    {
        QTest::addColumn<QString>("text");
        // A 25th free title makes this a 25-field new-layout file.
        QString newFile = kHeader + QStringLiteral(",フリー\r\n");
        // Row 1 quotes a name containing a comma and a remark containing a line break, so both
        // must stay inside one record.
        newFile += QStringLiteral(
            "1,顧客,企業,ｶﾌﾞｼｷｶﾞｲｼｬ ｴｰ,\"株式会社A,本社\",営業部,佐藤,1050011,東京都,港区,"
            "芝公園1-2-3,Aビル,03-1234-5678,,a@example.jp,03-1234-5679,https://a.example.jp,"
            ",,,○,×,○,\"一行目\r\n二行目\",自由\r\n");
        // Row 2 breaks many checks at once: 未顧客, a six-digit zip, 北海道, sex X, 30 February, a
        // 201-character remark and a 51-character free item.
        newFile
            += QStringLiteral("2,未顧客,個人,ﾔﾏﾀﾞ,山田 'ﾀﾛｳ',部,係,105-001,北海道,府中市,,,03(1234)5678,,,,,"
                              "農業,X,2023/02/30,○,?,×,")
            + QString(201, QLatin1Char('x')) + QStringLiteral(",") + QString(51, QLatin1Char('y'))
            + QStringLiteral("\r\n");
        // Row 3 has a space inside 区分 and the type 法人, with every other field empty.
        newFile += QStringLiteral("3,顧 客,法人,,,,,,,,,,,,,,,,,,,,,,\r\n");
        // Row 4 has five fields followed by 30 commas and z, 35 fields in all, which makes it
        // overlong.
        newFile
            += QStringLiteral("4,顧客,企業,ｶﾅ,C社") + QString(30, QLatin1Char(',')) + QStringLiteral("z\r\n");
        // Row 5 has a 5000-character name, longer than the list shows whole; 25 commas give 26
        // fields.
        newFile += QStringLiteral("5,顧客,個人,,") + QString(5000, QChar(u'長'))
            + QString(21, QLatin1Char(',')) + QStringLiteral("\r\n");
        QTest::newRow("new layout") << newFile;

        // The old-layout file uses the 16 titles alone, with no free title.
        QString oldFile = kOldHeader + QStringLiteral("\r\n");
        // Full-width zip, phone and mail, and 鎌ヶ谷 spelled with the small ヶ, which the zip row
        // inserted below spells ケ.
        oldFile += QStringLiteral(
            "1,0,ｶﾅ,千葉商事,総務,鈴木,２７３－０１０１,千葉県鎌ヶ谷市道野辺1-1,０３－１２３４－５６７８,"
            ",ＡＢＣ@example.jp,,,,,備考\r\n");
        // 種別 1 with a zip 999-9999 that M_ZipCode lacks, and a birthday in short form.
        oldFile += QStringLiteral("0,1,ﾔﾏﾀﾞ,山田,,,999-9999,東京都どこか,,,,,,1,1980/1/5,\r\n");
        // A 府中市 address with 150 extra characters, long enough for the street to be cut into
        // street and building.
        oldFile += QStringLiteral("1,2,,府中商店,,,,東京都府中市宮町") + QString(150, QChar(u'あ'))
            + QStringLiteral(",,,,,,9,,\r\n");
        // Zip 183-0023 is 府中市 in M_ZipCode while the address names 港区.
        oldFile += QStringLiteral("1,0,,港の店,,,183-0023,港区芝,,,,,,,,\r\n");
        QTest::newRow("old layout") << oldFile;
    }
    void previewShowsWhatTheChecksGave()
    {
        QFETCH(QString, text);
        Harness h;
        // Zip rows the old-layout checks look up when splitting the address.
        db().exec(BoundSql(QStringLiteral("INSERT INTO M_ZipCode (PostNo, Todofuken, Shicho, Choumei) VALUES"
                                          " ('2730101', '千葉県', '鎌ケ谷市', '道野辺'),"
                                          " ('1830023', '東京都', '府中市', '宮町')")));
        // Encoded once, so the window and the earlier list read identical bytes.
        const QByteArray bytes = Cp932Codec::fromUnicode(text);
        h.w.show();
        h.read(writeFile(h.dir, "same.csv", bytes));
        QTreeWidget earlier;
        fillEarlierList(earlier, bytes);
        // At least four rows, so the comparison below cannot pass on an empty list.
        QVERIFY(earlier.topLevelItemCount() >= 4);
        compareWithEarlierList(h.list()->model(), earlier);
        // Sorted by a column, both ways: the same rows in the same order.
        for (const int column : {0, 1, 5, 24}) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                // Both lists sort by the same column and order; rows with equal keys must also
                // land in the same order for the comparison to pass.
                h.list()->model()->sort(column, order);
                earlier.sortItems(column, order);
                compareWithEarlierList(h.list()->model(), earlier);
            }
        }
    }

    void refusedFiles()
    {
        Harness h;
        h.w.show();
        // 18 fields: the count box, no confirmation.
        h.s.files.answers << writeFile(
            h.dir, "a.csv", Cp932Codec::fromUnicode(QString(17, QLatin1Char(',')) + "\r\n"));
        h.w.findChild<QPushButton *>("cmd_view")->click();
        QCOMPARE(h.s.messages.shown.size(), 1);
        QCOMPARE(
            h.s.messages.last().title, QStringLiteral("顧客情報インポートファイルチェックエラー（Col）"));
        QCOMPARE(h.info(), QStringLiteral("顧客情報インポートファイルが正しくありません。（Col）"));
        // The file name is kept upper-cased even when the file is refused.
        QCOMPARE(h.w.importFileName(), QStringLiteral("A.CSV"));

        // A header differing at 5, and a UTF-8 file at 1.
        h.s.messages.clear();
        // Only the fifth title changes, since 名前・会社名カナ is followed by カナ and not by the comma the
        // replacement needs.
        h.read(writeFile(h.dir, "b.csv",
            Cp932Codec::fromUnicode(QString(kHeader).replace("名前・会社名,", "会社名,") + "\r\n")));
        QCOMPARE(h.s.messages.last().title, QStringLiteral("顧客情報インポートファイルチェックエラー（5）"));
        // The same titles encoded as UTF-8 already differ at the first title.
        h.read(writeFile(h.dir, "c.csv", (kHeader + "\r\n").toUtf8()));
        QCOMPARE(h.s.messages.last().title, QStringLiteral("顧客情報インポートファイルチェックエラー（1）"));
        QVERIFY(!h.add()->isEnabled());

        // No at the confirmation empties the path.
        h.read(writeFile(h.dir, "d.csv", Cp932Codec::fromUnicode(kHeader + "\r\n")), QMessageBox::No);
        QCOMPARE(h.w.findChild<QLabel *>("Lbl_Path")->text(), QString());
        QCOMPARE(h.rows(), 0);
    }

    // A file that cannot be read to its end: the standard box, its description in Japanese.
    void unreadableFileSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("description");
        // A zero-byte file is one of the two reasons the file cannot be read.
        QTest::newRow("empty") << QByteArray() << QStringLiteral("ファイルが空です。");
        // The last record opens a quote that is never closed, so the file ends inside an item.
        QTest::newRow("ends inside a record")
            << Cp932Codec::fromUnicode(kHeader + "\r\n" + row("1", "A社") + "\r\n\"2\",\"顧客,\r\n")
            << QStringLiteral("ファイルが項目の途中で終わっています。");
    }
    void unreadableFileSaysWhy()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, description);
        Harness h;
        h.read(writeFile(h.dir, "e.csv", bytes));
        const auto &box = h.s.messages.last();
        QCOMPARE(box.title, QStringLiteral("F52_Import(cmd_view_Click)"));
        // The detail is the part of the box text between 【 and 】.
        const QString detail = box.text.section(QStringLiteral("【"), 1).section(QStringLiteral("】"), 0, 0);
        QVERIFY2(detail.startsWith(description), qPrintable(detail));
        // No run of four lower-case letters, so no English system message reaches the user.
        QVERIFY2(!detail.contains(QRegularExpression(QStringLiteral("[a-z]{4,}"))), qPrintable(detail));
        QVERIFY(!h.add()->isEnabled());
    }

    void headerOnlyAndTrailingLines()
    {
        Harness h;
        // A header-only file counts 0件 and still enables the add button.
        h.read(writeFile(h.dir, "h.csv", Cp932Codec::fromUnicode(kHeader + "\r\n")));
        QCOMPARE(h.count(), QStringLiteral("0件"));
        QVERIFY(h.add()->isEnabled());
        // A blank line and a line of 23 commas (24 empty fields) after the record are passed over
        // and not counted.
        h.read(writeFile(h.dir, "t.csv",
            Cp932Codec::fromUnicode(
                kHeader + "\r\n" + row("1", "A社") + "\r\n\r\n" + QString(23, QLatin1Char(',')) + "\r\n")));
        QCOMPARE(h.count(), QStringLiteral("1件"));
        // The first data row shows 2 in column 0 and the OK text in column 1.
        QCOMPARE(h.cell(0, 0), QStringLiteral("2"));
        QCOMPARE(h.cell(0, 1), QStringLiteral("チェックＯＫ"));
        QVERIFY(h.list()->isColumnHidden(21) == false);
    }

    void ngRowsBlockTheCommit()
    {
        Harness h;
        // An empty name makes the only row NG, which disables the add button.
        h.read(writeFile(h.dir, "n.csv", Cp932Codec::fromUnicode(kHeader + "\r\n" + row("1", "") + "\r\n")));
        QCOMPARE(h.count(), QStringLiteral("1件(NG数 1件)"));
        QVERIFY(!h.add()->isEnabled());
        QCOMPARE(h.list()->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    }

    // A line with more items than any layout is one NG row; the next line reads as before.
    void overlongLineIsOneNgRow()
    {
        Harness h;
        // The first line carries 40 extra commas and z, 64 fields in all; the second is an
        // ordinary row.
        h.read(writeFile(h.dir, "o.csv",
            Cp932Codec::fromUnicode(kHeader + "\r\n" + row("1", "A社") + QString(40, QLatin1Char(','))
                + "z\r\n" + row("2", "B社") + "\r\n")));
        QCOMPARE(h.count(), QStringLiteral("2件(NG数 1件)"));
        // The overlong row's verdict holds only the too-many-items message, and its name still
        // shows in column 5.
        QCOMPARE(h.cell(0, 1), QStringLiteral("エラーあり [項目数オーバー] "));
        QCOMPARE(h.cell(0, 5), QStringLiteral("A社"));
        QCOMPARE(h.cell(1, 5), QStringLiteral("B社"));
        QCOMPARE(h.cell(1, 1), QStringLiteral("チェックＯＫ"));
        QVERIFY(!h.add()->isEnabled());
    }

    // A long file keeps the window painting while it is read; a close asked meanwhile is refused.
    void longFileKeepsTheWindowAlive()
    {
        Harness h;
        h.w.show();
        bool closeAsked = false;
        // A zero-delay timer fires only when events are processed, so closeAsked proves the read
        // let the event loop run.
        QTimer::singleShot(0, &h.w, [&] {
            closeAsked = true;
            h.w.close();
        });
        // The first record carries 3 << 20 = 3,145,728 extra commas, making a line long enough
        // that reading it takes a while.
        h.read(writeFile(h.dir, "long.csv",
            Cp932Codec::fromUnicode(kHeader + "\r\n" + row("1", "A社") + QString(3 << 20, QLatin1Char(','))
                + "\r\n" + row("2", "B社") + "\r\n")));
        QVERIFY(closeAsked);
        // Still visible: the close asked during the read was refused.
        QVERIFY(h.w.isVisible());
        QCOMPARE(h.count(), QStringLiteral("2件"));
        // Once reading has ended, a close is accepted.
        h.w.close();
        QVERIFY(!h.w.isVisible());
    }

    // The export layout (every value quoted, the free-item caption as 25th title) reads back.
    void commitInListOrder()
    {
        Harness h;
        // Every title is quoted and 「フリー項目」, the free-item caption from initTestCase, follows as
        // the 25th.
        QString text
            = QStringLiteral("\"") + QString(kHeader).replace(",", "\",\"") + "\",\"フリー項目\"\r\n";
        for (const auto &[no, name, kana] :
            {std::tuple {"000001", "B社", "ﾋﾞｰ"}, std::tuple {"000002", "A社", "ｴｰ"}}) {
            // Splitting on commas is enough here, since none of the values contain one.
            QStringList f = row(no, name, kana).split(',');
            f << QStringLiteral("自由");
            text += QStringLiteral("\"") + f.join("\",\"") + "\"\r\n";
        }
        h.read(writeFile(h.dir, "export.csv", Cp932Codec::fromUnicode(text)));
        QCOMPARE(h.count(), QStringLiteral("2件"));
        QCOMPARE(h.cell(0, 25), QStringLiteral("自由"));
        // Sorted by the kana column, A社 comes first and gets the first number.
        h.list()->model()->sort(4, Qt::AscendingOrder);
        // The first click is answered No at the confirmation: nothing is written and the add
        // button stays on.
        h.s.messages.answers << QMessageBox::No;
        h.add()->click();
        QCOMPARE(h.customers(), 0);
        QVERIFY(h.add()->isEnabled());
        // Yes to the confirmation, then Ok to the box that reports the rows as added.
        h.s.messages.answers << QMessageBox::Yes << QMessageBox::Ok;
        h.add()->click();
        QCOMPARE(h.s.messages.last().text, QStringLiteral("顧客情報を追加しました。"));
        // Customer numbers follow the list order after sorting, so ordering by CustNo gives A社
        // first.
        const RowSet r = db().select(BoundSql(
            QStringLiteral("SELECT CompName_Kanji, CSV_FileName, GyoSho FROM T_CUST_MAIN ORDER BY CustNo")));
        QCOMPARE(r.text(0, "CompName_Kanji"), QStringLiteral("A社"));
        QCOMPARE(r.text(1, "CompName_Kanji"), QStringLiteral("B社"));
        // The upper-cased file name is stored with each customer.
        QCOMPARE(r.text(0, "CSV_FileName"), QStringLiteral("EXPORT.CSV"));
        // The free item is written to GyoSho.
        QCOMPARE(r.text(0, "GyoSho"), QStringLiteral("自由"));
        // After a commit only closing works.
        QVERIFY(!h.add()->isEnabled());
        QVERIFY(!h.w.findChild<QPushButton *>("cmd_view")->isEnabled());
        QVERIFY(h.w.findChild<QPushButton *>("Cmd_Close")->isEnabled());
        // The instruction line no longer asks for the add button, which is off.
        QVERIFY2(!h.info().contains(QStringLiteral("ボタン")), qPrintable(h.info()));
        QVERIFY2(h.info().contains(QStringLiteral("追加しました")), qPrintable(h.info()));
        QCOMPARE(
            h.w.findChild<QLineEdit *>("txt_importl_info")->text(), QStringLiteral("顧客情報追加完了(2/2)"));
        QCOMPARE(h.w.findChild<QProgressBar *>("PB1")->value(), 2); // the last row always shows
    }

    // The database refuses row 10 of 20: the error box shows while the progress names that row,
    // though the progress repaints only at intervals; nothing of the run stays.
    void refusedRowShowsInTheProgress()
    {
        Harness h;
        QString text = kHeader + "\r\n";
        // Numbers are zero-padded to six digits, 000001 to 000020, and names run from 社1 to 社20.
        for (int i = 1; i <= 20; ++i)
            text += row(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("社%1").arg(i),
                        QStringLiteral("ｼｬ"))
                + "\r\n";
        h.read(writeFile(h.dir, "cust.csv", Cp932Codec::fromUnicode(text)));
        QCOMPARE(h.count(), QStringLiteral("20件"));
        // The trigger aborts the insert of 社10, the tenth of the twenty rows.
        db().exec(BoundSql(QStringLiteral("CREATE TRIGGER refuse_tenth BEFORE INSERT ON T_CUST_MAIN"
                                          " WHEN NEW.CompName_Kanji = '社10'"
                                          " BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        QString shownText, shownInfo;
        int shownValue = -1;
        // Snapshots the progress line, bar and instruction at the moment the insert error box
        // appears; other boxes are ignored.
        h.s.messages.onShow = [&](const test::ShownBox &box) {
            if (box.title != QStringLiteral("F52_Import(Cmd_ADD_Click)"))
                return;
            shownText = h.w.findChild<QLineEdit *>("txt_importl_info")->text();
            shownValue = h.w.findChild<QProgressBar *>("PB1")->value();
            shownInfo = h.info();
        };
        h.s.messages.answers << QMessageBox::Yes;
        h.add()->click();
        QCOMPARE(h.s.messages.last().title, QStringLiteral("F52_Import(Cmd_ADD_Click)"));
        QCOMPARE(shownText, QStringLiteral("顧客情報追加中(10/20)"));
        QCOMPARE(shownValue, 10);
        // No customer remains: the nine rows already inserted before 社10 are undone too.
        QCOMPARE(h.customers(), 0);
        QVERIFY(h.w.findChild<QPushButton *>("Cmd_Close")->isEnabled());
        // While the rows went in and after the refusal, the line asks for no button that is off.
        QVERIFY2(!shownInfo.contains(QStringLiteral("ボタン")), qPrintable(shownInfo));
        QVERIFY(!h.add()->isEnabled());
        // The add button is off after the refusal, and the instruction says the rows could not be
        // added.
        QVERIFY2(h.info().contains(QStringLiteral("追加できませんでした")), qPrintable(h.info()));
    }

    // A close asked while the rows go in (the window handles its paint events meanwhile, and
    // with them a close box) waits until every row is in and the box said so; then it closes.
    void closeDuringTheCommitWaits()
    {
        Harness h;
        QString text = kHeader + "\r\n";
        for (int i = 1; i <= 3; ++i)
            text += row(QString::number(i), QStringLiteral("社%1").arg(i)) + "\r\n";
        h.w.show();
        h.read(writeFile(h.dir, "c.csv", Cp932Codec::fromUnicode(text)));
        // The commit reads the clock for every row: the close comes at the second.
        struct CloseAt : test::FakeClock
        {
            std::function<void()> onNow;
            QDateTime now() const override
            {
                if (onNow)
                    onNow();
                return test::FakeClock::now();
            }
        } clock;
        int readings = 0;
        bool hiddenMidway = false;
        // Asks for the close on the second clock reading, in the middle of the commit, and records
        // whether the window hid at once.
        clock.onNow = [&] {
            if (++readings != 2)
                return;
            h.w.close();
            hiddenMidway = !h.w.isVisible();
        };
        Services::setClock(&clock);
        // The guard puts the harness clock back even if a check returns early; the explicit
        // restore below also does so before the checks run.
        const auto restore = qScopeGuard([&] { Services::setClock(&h.s.clock); });
        h.s.messages.answers << QMessageBox::Yes;
        h.add()->click();
        Services::setClock(&h.s.clock);
        QVERIFY(readings >= 2);
        QVERIFY2(!hiddenMidway, "the window closed while the rows went in");
        // All three rows went in despite the close asked midway.
        QCOMPARE(h.customers(), 3);
        QCOMPARE(h.s.messages.last().text, QStringLiteral("顧客情報を追加しました。"));
        // The window closes only after the commit and its done box.
        QVERIFY(!h.w.isVisible());
    }
};

TOLVA_TEST_MAIN(TestF52Import)
#include "tst_f52import.moc"
