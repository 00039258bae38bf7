#include "testsupport/TestMain.h"
#include "ui/FittedMessageBox.h"

using namespace tolva;

// A box's text keeps its own lines and wraps a line too wide for the screen at natural points.
class TestFittedMessageBox : public QObject
{
    Q_OBJECT

private:
    static QFontMetrics metrics() { return QFontMetrics(QApplication::font()); }
    // The width of n full-width characters.
    static int chars(int n) { return metrics().horizontalAdvance(QString(n, QChar(0x6F22))); }

private slots:
    void wrapsJapanese_data()
    {
        // The width is that of the longest expected line, or of "atLeast" when wider: kana and
        // punctuation of the proportional face are narrower than a kanji.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("atLeast");
        QTest::addColumn<QStringList>("lines");
        const QString sentence = QStringLiteral("あいうえお、かきくけこ。さしすせそ");
        QTest::newRow("fits") << sentence << QString() << QStringList {sentence};
        QTest::newRow("after 。") << sentence << QString()
                                  << QStringList {QStringLiteral("あいうえお、かきくけこ。"),
                                         QStringLiteral("さしすせそ")};
        QTest::newRow("after 、 and 。") << sentence << QString()
                                         << QStringList {QStringLiteral("あいうえお、"),
                                                QStringLiteral("かきくけこ。"), QStringLiteral("さしすせそ")};
        QTest::newRow("。 never begins a line")
            << QStringLiteral("あいうえおかきくけ。こさし") << QStringLiteral("あいうえおかきくけ")
            << QStringList {QStringLiteral("あいうえおかきく"), QStringLiteral("け。こさし")};
        QTest::newRow("own breaks and empty lines kept")
            << QStringLiteral("あ\r\n\r\nい\nう\rえ") << QString()
            << QStringList {QStringLiteral("あ"), QString(), QStringLiteral("い"), QStringLiteral("う"),
                   QStringLiteral("え")};
    }

    void wrapsJapanese()
    {
        QFETCH(QString, text);
        QFETCH(QString, atLeast);
        QFETCH(QStringList, lines);
        int width = metrics().horizontalAdvance(atLeast);
        for (const QString &l : lines)
            width = qMax(width, metrics().horizontalAdvance(l));
        QCOMPARE(FittedMessageBox::wrapText(text, metrics(), width).split(QLatin1Char('\n')), lines);
    }

    // Words, numbers and settings stay whole; a path breaks after its folders.
    void keepsWordsWhole()
    {
        const QString refusal = QStringLiteral(
            "メールサーバーが暗号化(STARTTLS)に対応していないため、パスワードを送信しませんでした。"
            "暗号化されていない接続でパスワードを送信するには、設定ファイルの[SETUP]に"
            "MAIL_PLAIN_PASSWORD=1 を指定してください。");
        const QStringList lines
            = FittedMessageBox::wrapText(refusal, metrics(), chars(40)).split(QLatin1Char('\n'));
        QVERIFY(lines.size() > 1);
        QVERIFY2(lines.first().endsWith(QStringLiteral("。")) || lines.first().endsWith(QStringLiteral("、")),
            qPrintable(lines.first()));
        QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')), QString(refusal).remove(QLatin1Char(' ')));
        for (const QString &token : {QStringLiteral("STARTTLS"), QStringLiteral("MAIL_PLAIN_PASSWORD=1")})
            QVERIFY2(lines.join(QLatin1Char('|')).contains(token), qPrintable(lines.join(QLatin1Char('|'))));
        for (const QString &line : lines)
            QVERIFY(metrics().horizontalAdvance(line) <= chars(40));

        QString path = QStringLiteral("/mnt/share");
        for (int i = 0; i < 12; ++i)
            path += QStringLiteral("/archive_%1").arg(i);
        const QStringList parts
            = FittedMessageBox::wrapText(path, metrics(), chars(20)).split(QLatin1Char('\n'));
        QVERIFY(parts.size() > 2);
        QCOMPARE(parts.join(QString()), path);
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            QVERIFY2(parts.at(i).endsWith(QLatin1Char('/')), qPrintable(parts.join(QLatin1Char('|'))));
    }

    // A number stays with the words it counts ("13 行目", "3 件"): the blanks around it are no
    // break points; the line breaks at a blank between the file's name and the rest.
    void keepsNumbersWithTheirWords()
    {
        const QString head = QStringLiteral("設定ファイル /root/.config/tolva/settings.ini");
        const QString text
            = head + QStringLiteral(" の 13 行目を読み取れません（「CTICHECK」が 3 行目にもあります）。");
        // "… の 13" fits, "… の 13 行" does not.
        const int width = metrics().horizontalAdvance(head + QStringLiteral(" の 13 行")) - 1;
        const QStringList lines = FittedMessageBox::wrapText(text, metrics(), width).split(QLatin1Char('\n'));
        const QString shown = lines.join(QLatin1Char('|'));
        QCOMPARE(lines.first(), head);
        for (const QString &phrase : {QStringLiteral("の 13 行目"), QStringLiteral("が 3 行目")})
            QVERIFY2(shown.contains(phrase), qPrintable(shown));
        QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
    }

    // On a small screen the box stays within it, also over a window at the screen's edge, and is
    // as wide as its title needs.
    void fitsAndPlaces()
    {
        const QRect area(0, 0, 800, 600);
        FittedMessageBox box(QMessageBox::Warning, QStringLiteral("TOLVA 顧客管理システム"),
            QString(120, QChar(0x6F22)) + QStringLiteral("。"), QMessageBox::Ok);
        box.fitTo(area, QRect(700, 500, 300, 200));
        const QRect frame(box.pos(), box.size().grownBy(FittedMessageBox::frameAllowance()));
        QVERIFY2(area.contains(frame),
            qPrintable(QStringLiteral("%1,%2 %3×%4")
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width())
                           .arg(frame.height())));

        FittedMessageBox small(QMessageBox::Information, QStringLiteral("TOLVA 顧客管理システム"),
            QStringLiteral("OK"), QMessageBox::Ok);
        small.fitTo(area);
        QVERIFY(small.width() >= FittedMessageBox::titleWidth(small.windowTitle()));
        const QRect placed(small.pos(), small.size().grownBy(FittedMessageBox::frameAllowance()));
        QVERIFY(qAbs(placed.center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(placed.center().y() - area.center().y()) <= 1);
    }
};

TOLVA_TEST_MAIN(TestFittedMessageBox)
#include "tst_fittedmessagebox.moc"
