/*
 * Tests the reading capture attached to a name box. Each test builds a NameForm whose name field
 * is linked to a kana field, then drives the name field with synthetic input-method events. It
 * checks ImeReading's buffer and the text appended to the kana field once focus leaves. The
 * helpers copy the event order an input method uses: kana preedits first, then the converted
 * preedit, then the commit. ImeReading is queried as one global state across every form: focusing
 * a name box starts capture, and moving focus away writes the buffer into that box's reading
 * field.
 */
#include "testsupport/TestMain.h"
#include "ui/FieldBehaviour.h"
#include "ui/ImeReading.h"

#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace tolva;

namespace {

// A dialog with a plain field, the name box and its reading box. The plain field gives each test
// somewhere to move focus so the name box loses it.
struct NameForm
{
    QDialog dlg;
    QLineEdit *other = new QLineEdit(&dlg);
    QLineEdit *name = new QLineEdit(&dlg);
    QLineEdit *kana = new QLineEdit(&dlg);

    NameForm()
    {
        auto *lay = new QVBoxLayout(&dlg);
        lay->addWidget(other);
        lay->addWidget(name);
        lay->addWidget(kana);
        // Links the name box to the kana box with the input method on. A test can call attach
        // again on the same box to add options such as maxLength.
        FieldBehaviour::attach(name, {.ime = ImeMode::On, .readingBox = kana});
    }
    bool show()
    {
        dlg.show();
        dlg.activateWindow();
        // Returns false if the window never becomes active; the tests set focus only after this
        // succeeds.
        return QTest::qWaitForWindowActive(&dlg);
    }
};

void preedit(QWidget *w, const QString &text)
{
    // An event with no attributes and no commit string: its text becomes the whole current
    // preedit, and an empty text clears it.
    QInputMethodEvent e(text, {});
    QApplication::sendEvent(w, &e);
}

void commit(QWidget *w, const QString &text, const QString &remainingPreedit = {})
{
    // A non-empty remainingPreedit models a partial commit: the first clause is committed and the
    // unconverted tail stays as the new preedit.
    QInputMethodEvent e(remainingPreedit, {});
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// Typing a word the way the input method reports it: romaji to kana, conversion, commit.
void typeConverted(QWidget *w, const QStringList &kanaSteps, const QString &kanji)
{
    // Each step replaces the previous preedit, so romaji fragments such as "やm" pass through
    // before the kana settles.
    for (const QString &step : kanaSteps)
        preedit(w, step);
    preedit(w, kanji);
    commit(w, kanji);
}

} // namespace

class TestImeReading : public QObject
{
    Q_OBJECT

private slots:
    void twoConversionsAppendBothReadings()
    {
        NameForm f;
        // Pre-filled so the test can show that the captured reading is appended after existing
        // text rather than replacing it.
        f.kana->setText(QStringLiteral("ｶﾌﾞ)"));
        QVERIFY(f.show());
        f.name->setFocus();
        QVERIFY(ImeReading::isCapturing());
        typeConverted(f.name, {"y", "や", "やm", "やま", "やまd", "やまだ"}, QStringLiteral("山田"));
        QGuiApplication::clipboard()->setText(QStringLiteral("・"));
        f.name->paste(); // pasted text carries no reading
        typeConverted(f.name, {"た", "たろ", "たろう"}, QStringLiteral("太郎"));
        QCOMPARE(f.name->text(), QStringLiteral("山田・太郎"));
        // Both readings are joined in half-width katakana; the pasted "・" adds nothing to the
        // buffer.
        QCOMPARE(ImeReading::buffer(), QStringLiteral("ﾔﾏﾀﾞﾀﾛｳ"));
        f.other->setFocus();
        QVERIFY(!ImeReading::isCapturing());
        QCOMPARE(f.kana->text(), QStringLiteral("ｶﾌﾞ)ﾔﾏﾀﾞﾀﾛｳ"));
        QCOMPARE(ImeReading::buffer(), QStringLiteral("ﾔﾏﾀﾞﾀﾛｳ")); // kept until the next start

        // re-entering starts from an empty buffer; what was appended stays
        f.name->setFocus();
        // Focusing a name box again clears the buffer, but the kana box keeps what earlier
        // sessions appended.
        QCOMPARE(ImeReading::buffer(), QString());
        f.other->setFocus();
        QCOMPARE(f.kana->text(), QStringLiteral("ｶﾌﾞ)ﾔﾏﾀﾞﾀﾛｳ"));
    }

    void anotherWindowsNameBoxKeepsItsOwnReading()
    {
        NameForm a;
        NameForm b;
        QVERIFY(a.show());
        a.name->setFocus();
        typeConverted(a.name, {"やまだ"}, QStringLiteral("山田"));

        // The user switches to a second customer window and types a name there.
        QVERIFY(b.show());
        b.name->setFocus();
        typeConverted(b.name, {"すずき"}, QStringLiteral("鈴木"));
        b.other->setFocus();
        QCOMPARE(b.kana->text(), QStringLiteral("ｽｽﾞｷ"));

        // Back in the first window, still in its name box.
        a.dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&a.dlg));
        QVERIFY(a.name->hasFocus());
        typeConverted(a.name, {"たろう"}, QStringLiteral("太郎"));
        // Returning by activating the window, not by setFocus, resumes a's buffer instead of
        // restarting it, and b's session has not mixed into it.
        QCOMPARE(ImeReading::buffer(), QStringLiteral("ﾔﾏﾀﾞﾀﾛｳ"));
        a.other->setFocus();
        QCOMPARE(a.name->text(), QStringLiteral("山田太郎"));
        QCOMPARE(a.kana->text(), QStringLiteral("ﾔﾏﾀﾞﾀﾛｳ"));
        QCOMPARE(b.kana->text(), QStringLiteral("ｽｽﾞｷ"));
    }

    void pasteAndDirectTypingAppendNothing()
    {
        NameForm f;
        QVERIFY(f.show());
        f.name->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("山田太郎"));
        QTest::keyClick(f.name, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClicks(f.name, QStringLiteral("abc"));
        commit(f.name, QStringLiteral("x")); // a commit without a kana composition
        // Removes the committed "x", leaving the name as the pasted text plus "abc".
        QTest::keyClick(f.name, Qt::Key_Backspace);
        f.other->setFocus();
        QCOMPARE(f.name->text(), QStringLiteral("山田太郎abc"));
        QCOMPARE(f.kana->text(), QString());
    }

    void cancelledCompositionAddsNothing()
    {
        NameForm f;
        QVERIFY(f.show());
        f.name->setFocus();
        preedit(f.name, QStringLiteral("やまだ"));
        preedit(f.name, QString()); // cancelled with Esc
        commit(f.name, QStringLiteral("山"));
        // The commit follows a cleared preedit, so no kana composition is left to read it from.
        QCOMPARE(ImeReading::buffer(), QString());
    }

    void kanaCommittedWithoutConversionKeepsItsReading()
    {
        NameForm f;
        QVERIFY(f.show());
        f.name->setFocus();
        typeConverted(f.name, {"すずき"}, QStringLiteral("すずき"));
        QCOMPARE(ImeReading::buffer(), QStringLiteral("ｽｽﾞｷ"));
    }

    void partialCommitSplitsTheReading()
    {
        NameForm f;
        QVERIFY(f.show());
        f.name->setFocus();
        preedit(f.name, QStringLiteral("やまだたろう"));
        preedit(f.name, QStringLiteral("山田たろう"));
        commit(f.name, QStringLiteral("山田"), QStringLiteral("たろう")); // first clause only
        // Only the reading of the committed clause ("やまだ") is taken; "たろう" waits for its own
        // commit.
        QCOMPARE(ImeReading::buffer(), QStringLiteral("ﾔﾏﾀﾞ"));
        preedit(f.name, QStringLiteral("太郎"));
        commit(f.name, QStringLiteral("太郎"));
        QCOMPARE(ImeReading::buffer(), QStringLiteral("ﾔﾏﾀﾞﾀﾛｳ"));
        QCOMPARE(f.name->text(), QStringLiteral("山田太郎"));
    }

    void commitCutByTheTypingLimitIsReadOnce()
    {
        NameForm f;
        // Re-attaching with maxLength 1 means the field accepts only one character of any commit.
        FieldBehaviour::attach(f.name, {.ime = ImeMode::On, .maxLength = 1, .readingBox = f.kana});
        QVERIFY(f.show());
        f.name->setFocus();
        preedit(f.name, QStringLiteral("やまだたろう"));
        preedit(f.name, QStringLiteral("山田たろう"));
        commit(f.name, QStringLiteral("山田"), QStringLiteral("たろう")); // only "山" fits
        preedit(f.name, QStringLiteral("太郎"));
        commit(f.name, QStringLiteral("太郎"));
        QCOMPARE(f.name->text(), QStringLiteral("山"));
        // The reading is taken from the composition, not from what fit into the field, and "たろう"
        // is counted only once across the two commits.
        QCOMPARE(ImeReading::buffer(), QStringLiteral("ﾔﾏﾀﾞﾀﾛｳ"));
    }

    void lockedNameBoxCapturesNothing()
    {
        NameForm f;
        f.name->setReadOnly(true);
        QVERIFY(f.show());
        f.name->setFocus();
        // A read-only name box does not start capture when it gains focus, so nothing reaches the
        // kana box.
        QVERIFY(!ImeReading::isCapturing());
        f.other->setFocus();
        QCOMPARE(f.kana->text(), QString());
    }
};

TOLVA_TEST_MAIN(TestImeReading)
#include "tst_imereading.moc"
