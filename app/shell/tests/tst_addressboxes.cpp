// Leaving a text box turns "'" into "’", except in boxes that hold an e-mail address, a web
// address or a file path: there a "’" would give an address that reaches nothing.
#include "common/AppGlobals.h"
#include "mail/F61_HC_MailSET.h"
#include "namematch/KanjiTbl.h"
#include "shell/WindowService.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <memory>

using namespace tolva;

class TestAddressBoxes : public QObject
{
    Q_OBJECT
private slots:
    // Each row names a window, an optional button or option to click first, one line edit, the
    // text typed and the text expected after leaving. Address rows expect the apostrophe
    // unchanged, while name rows expect it turned into ’.
    void leavingKeepsTheQuoteOfAddresses_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("prepare"); // a button or option clicked first (empty: none)
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        const QString mail = QStringLiteral(" o'b@x.jp ");
        const QString kept = QStringLiteral("o'b@x.jp");
        const QString url = QStringLiteral("http://x.jp/o'b");
        const QString name = QStringLiteral("O'Brien ");
        const QString cleaned = QStringLiteral("O’Brien");
        // Converts the Latin-1 literals of a row into the QString columns in column order, so each
        // row call reads window, prepare, box, typed, left.
        auto row = [](const char *tag, const char *w, const char *prepare, const char *box,
                       const QString &typed, const QString &left) {
            QTest::newRow(tag) << QString::fromLatin1(w) << QString::fromLatin1(prepare)
                               << QString::fromLatin1(box) << typed << left;
        };
        row("customer e-mail", "F01_CUST_MAIN", "cmd_cust_add", "txt_email", mail, kept);
        row("customer web", "F01_CUST_MAIN", "cmd_cust_add", "txt_url", url, url);
        row("customer name", "F01_CUST_MAIN", "cmd_cust_add", "txt_CompName_Kanji", name, cleaned);
        row("staff e-mail", "F03_EmpMst", "Cmd_New", "Txt_EMAIL_PC", mail, kept);
        row("staff mobile e-mail", "F03_EmpMst", "Cmd_New", "Txt_EMAIL_Mov", mail, kept);
        row("staff name", "F03_EmpMst", "Cmd_New", "Txt_ChagName_Kanji", name, cleaned);
        // With an empty prepare nothing is clicked, so the box must already be enabled and
        // writable as the window opens, or the check before typing fails.
        row("company e-mail", "F31_CompMst", "", "Txt_EMAIL_PC", mail, kept);
        row("company web", "F31_CompMst", "", "Txt_URL", url, url);
        row("company name", "F31_CompMst", "", "Txt_CompName", name, cleaned);
        row("mail server", "F61_HC_MailSET", "", "Txt_Mail_SV", QStringLiteral("smtp.o'b.jp"),
            QStringLiteral("smtp.o'b.jp"));
        row("mail sender", "F61_HC_MailSET", "", "Txt_Mail_Addr", mail, kept);
        row("mail sender name", "F61_HC_MailSET", "", "Txt_Mail_Name", name, cleaned);
        // The option is clicked first so that the proxy box passes the enabled and writable check.
        row("proxy", "F92_Net_Info", "Opt_Pro_1", "Txt_Pro", QStringLiteral("http://o'b:8080"),
            QStringLiteral("http://o'b:8080"));
    }
    void leavingKeepsTheQuoteOfAddresses()
    {
        QFETCH(QString, window);
        QFETCH(QString, prepare);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        // Each row gets its own fixture database and scripted services, and both outlive the
        // window, which is declared after them and destroyed first.
        test::FixtureDb fx;
        test::ScopedServices services;
        initKanjiTable();
        globals().loginChagCD = QStringLiteral("1");
        // The mail settings open only from the send window, not through the registry.
        std::unique_ptr<QWidget> w(window == QLatin1String("F61_HC_MailSET")
                ? new mail::F61_HC_MailSET()
                : shell::WindowService::instance().create(window, nullptr));
        // A window name that neither the registry nor the mail-settings branch can build fails
        // here.
        QVERIFY(w);
        w->show();
        // Focus only moves inside the active window, so the wait for activation must succeed
        // before the box is focused.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        if (!prepare.isEmpty()) {
            // Looked up by object name; a missing button fails with its name printed.
            auto *b = w->findChild<QAbstractButton *>(prepare);
            QVERIFY2(b, qPrintable(prepare));
            b->click();
        }
        auto *edit = w->findChild<QLineEdit *>(box);
        // A disabled or read-only box would not take focus or the new text, so the row fails here
        // and names its box.
        QVERIFY2(edit && edit->isEnabled() && !edit->isReadOnly(), qPrintable(box));
        // Entered as by the Tab key, so the box treats the visit as a user entering it.
        edit->setFocus(Qt::TabFocusReason);
        QVERIFY(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
        // The text is set directly because the conversion is expected only when the box is left,
        // not while typing.
        edit->setText(typed);
        // Tab moves focus to the next control, which makes the box run its leave handling.
        QTest::keyClick(edit, Qt::Key_Tab);
        // Waits until focus has really gone, so the leave handling has finished before the text is
        // compared.
        QVERIFY(QTest::qWaitFor([edit] { return !edit->hasFocus(); }));
        QCOMPARE(edit->text(), left);
    }
};

TOLVA_TEST_MAIN(TestAddressBoxes)
#include "tst_addressboxes.moc"
