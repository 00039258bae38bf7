// The UI face: full-width letters and digits are drawn full-width, apart from their half-width
// forms, and Latin letters stay proportional; the setting SETUP/FONT_UI chooses the face.
#include "common/AppSettings.h"
#include "testsupport/TestMain.h"
#include "ui/Look.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>

using namespace tolva;

class TestLook : public QObject
{
    Q_OBJECT

private slots:
    void fullWidthFormsAreFullWidth_data()
    {
        QTest::addColumn<QString>("wide");
        QTest::addColumn<QString>("narrow");
        QTest::newRow("digits") << QStringLiteral("２０２７") << QStringLiteral("2027");
        QTest::newRow("letter and digit") << QStringLiteral("Ｅ７") << QStringLiteral("E7");
        QTest::newRow("letters") << QStringLiteral("ＤＭ") << QStringLiteral("DM");
        QTest::newRow("postal code") << QStringLiteral("１００－０００５") << QStringLiteral("100-0005");
    }
    void fullWidthFormsAreFullWidth()
    {
        QFETCH(QString, wide);
        QFETCH(QString, narrow);
        const QFontMetricsF fm(uiFont());
        // Every full-width form is as wide as a kana: one em of the face.
        const double em = fm.horizontalAdvance(QStringLiteral("あ"));
        QCOMPARE(fm.horizontalAdvance(wide), em * wide.size());
        QVERIFY2(fm.horizontalAdvance(narrow) < fm.horizontalAdvance(wide),
            qPrintable(QStringLiteral("%1 is %2 px, %3 is %4 px")
                           .arg(narrow)
                           .arg(fm.horizontalAdvance(narrow))
                           .arg(wide)
                           .arg(fm.horizontalAdvance(wide))));
    }

    void latinStaysProportional()
    {
        const QFontMetricsF fm(uiFont());
        QVERIFY(fm.horizontalAdvance(QLatin1Char('i')) < 0.6 * fm.horizontalAdvance(QLatin1Char('W')));
    }

    void theSettingChoosesTheFace()
    {
        QCOMPARE(QFontInfo(uiFont()).family(), QStringLiteral("IPAexGothic"));
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("FONT_UI"), QStringLiteral("IPAGothic"));
        installUiFont();
        const QString chosen = QFontInfo(QApplication::font()).family();
        AppSettings::remove(QStringLiteral("SETUP"), QStringLiteral("FONT_UI"));
        installUiFont();
        QCOMPARE(chosen, QStringLiteral("IPAGothic"));
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("IPAexGothic"));
    }
};

TOLVA_TEST_MAIN(TestLook)
#include "tst_look.moc"
