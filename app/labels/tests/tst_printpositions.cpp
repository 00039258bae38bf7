/*
 * Tests the rules for the print-position fields: which texts count as numbers, how each field
 * clamps, rounds and formats text when it is left, how the up and down steps behave at and beyond
 * the limits, which text a stored registry value shows, and the default and reset values of the
 * rules in positionRules() order.
 */
#include "labels/PrintPositions.h"
#include "testsupport/TestMain.h"

using namespace tolva::labels;

// Lets PositionField serve as a QTest data column and QFETCH type.
Q_DECLARE_METATYPE(tolva::labels::PositionField)

class TestPrintPositions : public QObject
{
    Q_OBJECT
private slots:
    void readsAsNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("digits") << "35" << true;
        QTest::newRow("one point") << "18.6" << true;
        // A point at either end is still accepted, while signs, exponents, commas, full-width
        // digits and inner blanks are all rejected, so only plain unsigned decimals pass.
        QTest::newRow("trailing point") << "35." << true;
        QTest::newRow("leading point") << ".5" << true;
        QTest::newRow("blanks around") << " 12 " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("points only") << "." << false;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("sign") << "-5" << false;
        QTest::newRow("plus") << "+5" << false;
        QTest::newRow("exponent") << "1e2" << false;
        QTest::newRow("comma") << "1,5" << false;
        QTest::newRow("full-width") << "１２" << false;
        QTest::newRow("blank inside") << "1 2" << false;
    }
    void readsAsNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QCOMPARE(readPositionNumber(text).has_value(), number);
    }

    // Every edge case of the fields in one table: the field, what happens, the text before, after.
    void fieldRules_data()
    {
        QTest::addColumn<PositionField>("field");
        QTest::addColumn<QString>("action"); // leave, up, down
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        auto row = [](const char *name, PositionField f, const char *a, const char *b, const char *r) {
            QTest::newRow(name) << f << QString::fromLatin1(a) << QString::fromUtf8(b)
                                << QString::fromLatin1(r);
        };
        row("left 5 leaves 5.0", TxtLeft, "leave", "5", "5.0");
        // Leaving a field clamps to its range, so 0.5 rises to the minimum 1.0 and 40 falls to the
        // maximum 37.0; text that is not a number also becomes the minimum.
        row("left 0.5 leaves 1.0", TxtLeft, "leave", "0.5", "1.0");
        row("left 40 leaves 37.0", TxtLeft, "leave", "40", "37.0");
        row("left two points", TxtLeft, "leave", "1.2.3", "1.0");
        row("left lone point", TxtLeft, "leave", ".", "1.0");
        row("left empty", TxtLeft, "leave", "", "1.0");
        // Rounding to one decimal goes half away from zero: 18.65 becomes 18.7.
        row("left half away from zero", TxtLeft, "leave", "18.65", "18.7");
        // A step from a value beyond the maximum moves one step, 50 down to 49.9, without clamping
        // first; a step further outward leaves it unchanged.
        row("left 50 down", TxtLeft, "down", "50", "49.9");
        row("left 50 up stays", TxtLeft, "up", "50", "50");
        row("left 18.6 down", TxtLeft, "down", "18.6", "18.5");
        row("left 36.9 up", TxtLeft, "up", "36.9", "37.0");
        // 1.04 − 0.1 = 0.94 shows as 0.9, below the 1.0 minimum: a step is refused only from a
        // value already at or past the limit, as with 1.0 down.
        row("left 1.04 down goes below", TxtLeft, "down", "1.04", "0.9");
        row("left empty up", TxtLeft, "up", "", "1.1");
        row("top 1.0 down stays", TxtTop, "down", "1.0", "1.0");
        row("top 1.0 up", TxtTop, "up", "1.0", "1.1");
        row("top 41.9 up", TxtTop, "up", "41.9", "42.0");
        row("top 42.0 up stays", TxtTop, "up", "42.0", "42.0");
        // This field takes whole numbers from 20 to 90 and drops a trailing point.
        row("post top 5 leaves 20", TxtPostTop, "leave", "5", "20");
        row("post top 95 leaves 90", TxtPostTop, "leave", "95", "90");
        row("post top 35 stays", TxtPostTop, "leave", "35", "35");
        row("post top 35. drops the point", TxtPostTop, "leave", "35.", "35");
        row("post top empty leaves 20", TxtPostTop, "leave", "", "20");
        row("post top empty up", TxtPostTop, "up", "", "21");
        row("post top empty down", TxtPostTop, "down", "", "20");
        // An empty size leaves as 11, not as its minimum 6.
        row("size empty leaves 11", TxtLimitSize, "leave", "", "11");
        row("size empty up", TxtLimitSize, "up", "", "7");
        row("size empty down", TxtLimitSize, "down", "", "10");
        row("size 5 leaves 6", TxtLimitSize, "leave", "5", "6");
        row("size 25 leaves 20", TxtLimitSize, "leave", "25", "20");
        row("limit top 99 up stays", TxtLimitTop, "up", "99", "99");
        row("limit top 1 down stays", TxtLimitTop, "down", "1", "1");
        row("zip left 12.5 away from zero", TxtZipLeft, "leave", "12.5", "13");
    }
    void fieldRules()
    {
        QFETCH(PositionField, field);
        QFETCH(QString, action);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const PositionRule &rule = positionRules()[field];
        const QString result
            = action == "leave" ? leaveText(rule, before) : spinText(rule, before, action == "up");
        QCOMPARE(result, after);
        // Only a left field is held to the rule's maximum text length; step results are not
        // checked against it.
        QVERIFY(result.size() <= rule.maxLength || action != "leave");
    }

    void load_data()
    {
        QTest::addColumn<PositionField>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        // An absent value shows the registry default, while an unreadable or empty stored text
        // shows the reset value, 74 instead of 70.
        QTest::newRow("left absent") << TxtLeft << QVariant() << "18.6";
        // A stored value is shown as is even when out of range, like 50 for the left field or 5
        // for the post top.
        QTest::newRow("left stored 50") << TxtLeft << QVariant("50") << "50";
        QTest::newRow("limit top absent") << TxtLimitTop << QVariant() << "70";
        QTest::newRow("limit top no number") << TxtLimitTop << QVariant("abc") << "74";
        QTest::newRow("limit top empty") << TxtLimitTop << QVariant("") << "74";
        QTest::newRow("post top stored 5") << TxtPostTop << QVariant("5") << "5";
        QTest::newRow("size absent") << TxtLimitSize << QVariant() << "11";
    }
    void load()
    {
        QFETCH(PositionField, field);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QCOMPARE(loadText(positionRules()[field], stored), shown);
    }

    void defaultsAndResets()
    {
        QStringList defaults, resets;
        for (const PositionRule &s : positionRules()) {
            defaults << QString::fromLatin1(s.registryDefault);
            resets << QString::fromLatin1(s.reset);
        }
        // The nine rules' defaults and resets differ only in the eighth, 70 against 74.
        QCOMPARE(defaults, QStringList({"18.6", "21.2", "30", "30", "44", "12", "6", "70", "11"}));
        QCOMPARE(resets, QStringList({"18.6", "21.2", "30", "30", "44", "12", "6", "74", "11"}));
    }
};

TOLVA_TEST_MAIN(TestPrintPositions)
#include "tst_printpositions.moc"
