// The UI face: full-width letters and digits are drawn full-width, apart from their half-width
// forms, and Latin letters stay proportional; the setting SETUP/FONT_UI chooses the face.
#include "common/AppSettings.h"
#include "testsupport/TestMain.h"
#include "ui/Look.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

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

    // A value in a box the user cannot scroll: whole in the box's face where it fits, whole in a
    // smaller face where that fits, else cut with "…" and whole in the tool tip; a shorter
    // value afterwards gets the box's own face and tip back.
    void showWholeValue_data()
    {
        QTest::addColumn<bool>("label");
        QTest::newRow("label") << true;
        QTest::newRow("read-only box") << false;
    }
    void showWholeValue()
    {
        QFETCH(bool, label);
        QWidget window;
        QWidget *box = label ? static_cast<QWidget *>(new QLabel(&window)) : new QLineEdit(&window);
        if (auto *e = qobject_cast<QLineEdit *>(box))
            e->setReadOnly(true);
        box->setFont(uiFont(12, true));
        box->setToolTip(QStringLiteral("送信元の名前です。"));
        box->setGeometry(0, 0, 200, 24);
        const auto shown = [box] {
            if (auto *e = qobject_cast<QLineEdit *>(box))
                return e->text();
            return static_cast<QLabel *>(box)->text();
        };
        const QString name12 = QStringLiteral("トルバ商事株式会社東京本社"); // 13 em at 12 pt: 208 px
        const QString name30 = QStringLiteral("トルバ商事株式会社　東京本社営業部　山田太郎お客様窓口担当");

        showWhole(box, QStringLiteral("山田"));
        QCOMPARE(shown(), QStringLiteral("山田"));
        QCOMPARE(box->font().pointSizeF(), 12.0);

        showWhole(box, name12);
        QCOMPARE(shown(), name12);
        QVERIFY(box->font().pointSizeF() < 12.0);
        QVERIFY(box->font().pointSizeF() >= 8.0);
        QCOMPARE(box->toolTip(), QStringLiteral("送信元の名前です。"));

        showWhole(box, name30);
        QCOMPARE(box->font().pointSizeF(), 8.0);
        QVERIFY(shown().endsWith(QChar(0x2026)));
        QVERIFY(name30.startsWith(shown().chopped(1)));
        QVERIFY(QFontMetrics(box->font()).horizontalAdvance(shown()) < box->width());
        QCOMPARE(box->toolTip(), name30 + QStringLiteral("\n送信元の名前です。"));

        showWhole(box, QStringLiteral("山田"));
        QCOMPARE(shown(), QStringLiteral("山田"));
        QCOMPARE(box->font().pointSizeF(), 12.0);
        QCOMPARE(box->toolTip(), QStringLiteral("送信元の名前です。"));
    }

    // A read-only box paints a value too long for it as a box showing the value cut with "…"
    // would, keeps its text whole and holds the value in its tool tip; clicked into, or with a
    // value that fits, it is a plain box with its own tip.
    void readOnlyBoxPaintsItsValueCut()
    {
        QWidget window;
        window.setFont(uiFont());
        auto *box = new QLineEdit(&window);
        elideWhenReadOnly(box);
        box->setToolTip(QStringLiteral("住所です。"));
        box->setReadOnly(true);
        const QString value = QStringLiteral("東京都千代田区丸の内一丁目二番三号　山田ビルディング十二階");
        box->setText(value);
        box->setGeometry(0, 0, 160, 24);
        auto *plain = new QLineEdit(&window);
        plain->setReadOnly(true);
        plain->setGeometry(0, 30, 160, 24);
        auto *other = new QLineEdit(&window); // holds the focus
        other->setGeometry(0, 60, 160, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();

        QCOMPARE(box->text(), value);
        QCOMPARE(box->toolTip(), value + QStringLiteral("\n住所です。"));
        const QImage cut = box->grab().toImage();
        const auto drawnAs = [&](const QString &text) {
            plain->setText(text);
            plain->setCursorPosition(0);
            return plain->grab().toImage() == cut;
        };
        QString match;
        for (int n = value.size() - 1; n > 0 && match.isEmpty(); --n)
            if (drawnAs(value.left(n) + QChar(0x2026)))
                match = value.left(n);
        QVERIFY2(!match.isEmpty(), "the box does not paint its value cut with \"…\"");

        box->setFocus();
        QVERIFY(box->grab().toImage() != cut);

        box->setText(QStringLiteral("東京都"));
        QCOMPARE(box->toolTip(), QStringLiteral("住所です。"));
        box->setReadOnly(false);
        box->setText(value);
        QCOMPARE(box->toolTip(), QStringLiteral("住所です。"));
    }
};

TOLVA_TEST_MAIN(TestLook)
#include "tst_look.moc"
