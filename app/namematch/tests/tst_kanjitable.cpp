/*
 * Checks the built-in variant table. Loading it must be quiet and repeatable, its text rows must
 * have the expected count, layout and content, and the parsed rows must agree with that text.
 * GetKanjiChkTbl must reject malformed input with a single error box. initTestCase loads the table
 * once, and the other slots read the loaded KanjiTbl and KanjiChk.
 */
#include "namematch/KanjiTbl.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QCryptographicHash>
#include <QMap>
#include <QSet>

using namespace tolva;

class TestKanjiTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Collects the message boxes shown while it lives; none may appear here.
        test::ScopedServices s;
        initKanjiTable();
        initKanjiTable(); // a second call changes nothing
        QVERIFY(s.messages.shown.isEmpty());
    }

    void rowsAreWellFormed()
    {
        const QStringList &tbl = KanjiTbl();
        QCOMPARE(tbl.size(), 636);
        QCOMPARE(tbl.first(), QStringLiteral("1,2,亜,亞,,,,,,"));
        QCOMPARE(tbl.at(141), QStringLiteral("142,6,剣,劍,劔,劒,剱,釼,,"));
        // Every row has ten comma-separated fields, and the first is its 1-based position.
        for (int i = 0; i < tbl.size(); ++i) {
            QVERIFY2(tbl.at(i).count(QLatin1Char(',')) == 9, qPrintable(tbl.at(i)));
            QVERIFY2(tbl.at(i).startsWith(QString::number(i + 1) + QLatin1Char(',')), qPrintable(tbl.at(i)));
        }
        // Guards the whole table against an accidental edit or re-encoding of the source.
        const QByteArray digest
            = QCryptographicHash::hash(tbl.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256)
                  .toHex();
        QCOMPARE(digest, QByteArray("5a5f0e95e490bf2d5347f8f8a5bb848c7fa99441dbfc23521e46fa6dd83658f1"));
    }

    void formsPerRowAndUniqueness()
    {
        const std::vector<KanjiChkRec> &rows = KanjiChk();
        QCOMPARE(rows.size(), size_t(636));
        QMap<int, int> rowsWithForms;
        QHash<QString, int> rowOfForm;
        int forms = 0;
        // Forms fill V1 onward with no gap, Cnt spells their number, every form is a single Han
        // code point, and no form sits in two rows.
        for (size_t i = 0; i < rows.size(); ++i) {
            const KanjiChkRec &r = rows[i];
            QCOMPARE(r.No, int(i) + 1);
            int n = 0;
            while (n < 8 && !r.form(n + 1).isEmpty())
                ++n;
            for (int k = n + 1; k <= 8; ++k)
                QVERIFY(r.form(k).isEmpty()); // no gap between forms
            QCOMPARE(r.Cnt, QString::number(n));
            rowsWithForms[n] += 1;
            for (int k = 1; k <= n; ++k) {
                const QString f = r.form(k);
                const auto ucs = f.toUcs4();
                QVERIFY2(ucs.size() == 1 && QChar::script(ucs.first()) == QChar::Script_Han,
                    qPrintable(QStringLiteral("row %1 form %2").arg(r.No).arg(k)));
                QVERIFY2(!rowOfForm.contains(f),
                    qPrintable(
                        QStringLiteral("%1 in rows %2 and %3").arg(f).arg(rowOfForm.value(f)).arg(r.No)));
                rowOfForm.insert(f, r.No);
                ++forms;
            }
        }
        // 578×2 + 51×3 + 5×4 + 5 + 6 = 1340 forms over 636 rows. Row 142 is the only one with six
        // forms.
        const QMap<int, int> expected {{2, 578}, {3, 51}, {4, 5}, {5, 1}, {6, 1}};
        QCOMPARE(rowsWithForms, expected);
        QCOMPARE(forms, 1340);
        QCOMPARE(rows[417].Cnt, QStringLiteral("5"));
        QCOMPARE(rows[141].Cnt, QStringLiteral("6"));
    }

    void compatibilityFormIsKept()
    {
        // The form 0xFA11 in row 176 is kept as its own single unit beside 崎 and 嵜.
        const KanjiChkRec &r = KanjiChk().at(175);
        QCOMPARE(r.No, 176);
        QCOMPARE(r.V1, QStringLiteral("崎"));
        QCOMPARE(r.V2, QStringLiteral("嵜"));
        QCOMPARE(r.V3.size(), 1);
        QCOMPARE(r.V3.at(0).unicode(), char16_t(0xFA11));
    }

    void malformedRowsGiveEmptyTable_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("nine fields") << QStringList {
            QStringLiteral("1,2,亜,亞,,,,,,"), QStringLiteral("2,2,悪,惡,,,,,")};
        QTest::newRow("number not numeric")
            << QStringList {QStringLiteral("1,2,亜,亞,,,,,,"), QStringLiteral("二,2,悪,惡,,,,,,")};
        QTest::newRow("empty row") << QStringList {QString()};
    }
    // One bad row, even after a good one, empties the result. The box is critical, and its text
    // begins with an error line and carries a 【-marked detail.
    void malformedRowsGiveEmptyTable()
    {
        QFETCH(QStringList, rows);
        test::ScopedServices s;
        QVERIFY(GetKanjiChkTbl(rows).empty());
        QCOMPARE(s.messages.shown.size(), 1);
        QCOMPARE(s.messages.last().icon, QMessageBox::Critical);
        QCOMPARE(s.messages.last().title, QStringLiteral("重複チェック情報の取得"));
        QVERIFY(s.messages.last().text.startsWith(QStringLiteral("エラーが発生しました\r\n")));
        QVERIFY(s.messages.last().text.contains(QStringLiteral("【")));
    }
};

TOLVA_TEST_MAIN(TestKanjiTable)
#include "tst_kanjitable.moc"
