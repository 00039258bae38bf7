// What a paste leaves in the one-line boxes of the data-entry windows: one line, and where the
// box has a key filter, only what typing there could enter (full-width forms half-width). The
// staff window's password box takes, typed, what the login's box takes, and a paste of such
// characters whole.
#include "TestWindows.h"

#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/Database.h"
#include "customer/F01_CUST_SR.h"
#include "mail/F61_HC_MailSET.h"
#include "mail/F63_LW_IN.h"
#include "namematch/KanjiTbl.h"
#include "shell/F00_Login.h"
#include "shell/WindowService.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/FieldBehaviour.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <memory>

using namespace tolva;

namespace {

bool focus(QLineEdit *box)
{
    box->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([box] { return box->hasFocus(); });
}

void paste(QLineEdit *box, const QString &text)
{
    box->selectAll();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

std::unique_ptr<QWidget> openWindow(const QString &name)
{
    // The mail settings, the click-tracking prompt and the search conditions open only from
    // other windows, not through the registry; the login is the start's own.
    std::unique_ptr<QWidget> w;
    if (name == QLatin1String("F61_HC_MailSET"))
        w.reset(new mail::F61_HC_MailSET());
    else if (name == QLatin1String("F63_LW_IN"))
        w.reset(new mail::F63_LW_IN());
    else if (name == QLatin1String("F01_CUST_SR"))
        w.reset(new customer::F01_CUST_SR(SearchTarget::CustomerMain));
    else if (name == QLatin1String("F13_CUST_SR2"))
        w.reset(new customer::F01_CUST_SR(SearchTarget::Workbench));
    else if (name == QLatin1String("F00_Login")) {
        auto *login = new shell::F00_Login();
        login->load();
        w.reset(login);
    } else
        w.reset(shell::WindowService::instance().create(name, nullptr));
    if (!w)
        return w;
    w->show();
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get()))
        w.reset();
    return w;
}

// The characters of printable ASCII, a blank and a few full-width ones that a box lets in when
// typed one at a time.
QString typedIn(QLineEdit *box)
{
    QString sample;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        sample += QChar(c);
    sample += QStringLiteral("ａＡ１あ");
    QString taken;
    for (QChar c : sample) {
        box->clear();
        if (c.unicode() < 0x80) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(box, &commit);
        }
        taken += box->text();
    }
    return taken;
}

} // namespace

class TestPastedText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void cleanup() { test::closeShellWindows(); }

    // Every box of the window that takes input, after the steps that open it for input.
    void everyOneLineBoxHoldsOneLine_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("prepare"); // buttons or options clicked first, "," between
        const auto row = [](const char *tag, const char *window, const char *prepare) {
            QTest::newRow(tag) << QString::fromLatin1(window) << QString::fromLatin1(prepare);
        };
        row("login", "F00_Login", "");
        row("customer", "F01_CUST_MAIN", "cmd_cust_add");
        row("customer search", "F01_CUST_SR", "Chk_SR_1,Chk_SR_3,Chk_SR_4");
        row("workbench search", "F13_CUST_SR2", "Chk_SR_1,Chk_SR_3,Chk_SR_4");
        row("staff", "F03_EmpMst", "Cmd_New");
        row("own company", "F31_CompMst", "");
        row("mail settings", "F61_HC_MailSET", "");
        row("communication settings", "F92_Net_Info", "Opt_Pro_1");
        row("notice entry", "F41_Note_IN", "");
        row("click tracking", "F63_LW_IN", "");
        row("memo search", "F12_MEMO_SR", "");
        row("labels", "F70_HC_DM", "");
    }
    void everyOneLineBoxHoldsOneLine()
    {
        QFETCH(QString, window);
        QFETCH(QString, prepare);
        test::FixtureDb fx;
        test::ScopedServices services;
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("INIT"), QStringLiteral("1"));
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("DBPATH"), fx.path());
        const auto settingsBack = qScopeGuard([] {
            AppSettings::remove(QStringLiteral("SETUP"), QStringLiteral("INIT"));
            AppSettings::remove(QStringLiteral("SETUP"), QStringLiteral("DBPATH"));
        });
        initKanjiTable();
        globals().loginChagCD = QStringLiteral("1");
        std::unique_ptr<QWidget> w = openWindow(window);
        QVERIFY(w);
        for (const QString &name : prepare.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            auto *b = w->findChild<QAbstractButton *>(name);
            QVERIFY2(b, qPrintable(name));
            b->click();
        }
        // A written postal code or number as it is copied from a letter or a web page.
        const QString pasted = u"〒1\t2\r\n３－ａ.4"_qs;
        QStringList wrong;
        int boxes = 0, refusals = 0;
        for (QLineEdit *box : w->findChildren<QLineEdit *>()) {
            // A date or time picker's box is the picker's own, as is the preview's zoom list's.
            if (qobject_cast<QAbstractSpinBox *>(box->parentWidget())
                || qobject_cast<QComboBox *>(box->parentWidget()) || !box->isVisible() || !box->isEnabled()
                || box->isReadOnly() || !focus(box))
                continue;
            ++boxes;
            const FieldBehaviour *helper = FieldBehaviour::of(box);
            if (!helper) {
                wrong << box->objectName() + QStringLiteral(": no field behaviour");
                continue;
            }
            const FieldOptions &o = helper->options();
            QString expected;
            switch (o.kind) {
            case InputKind::Any:
                // The line break is a blank, or goes where the box drops line breaks.
                expected = o.halfWidthDigits ? u"〒1 2 3-ａ.4"_qs
                    : o.dropLineBreaks       ? u"〒1 2３－ａ.4"_qs
                                             : u"〒1 2 ３－ａ.4"_qs;
                break;
            case InputKind::Decimal:
                expected = u"123.4"_qs;
                break;
            case InputKind::Digits:
                expected = u"1234"_qs;
                break;
            case InputKind::DigitsHyphen:
                expected = u"123-4"_qs;
                break;
            case InputKind::AlphaNum:
                expected = u"123a4"_qs;
                break;
            }
            if (o.maxLength > 0)
                expected.truncate(o.maxLength);
            if (!o.pasteRule.isEmpty()) {
                // A box with a paste rule refuses the paste whole instead.
                expected = box->text();
                ++refusals;
            }
            paste(box, pasted);
            if (box->text() != expected)
                wrong << box->objectName() + QStringLiteral(": \"") + box->text() + QLatin1Char('"');
        }
        QVERIFY(boxes > 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QCOMPARE(services.messages.shown.size(), refusals);
    }

    void staffPasswordBoxTakesWhatTheLoginBoxTakes()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        test::FixtureDb fx;
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("INIT"), QStringLiteral("1"));
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("DBPATH"), fx.path());
        initKanjiTable();
        shell::F00_Login login;
        login.load();
        login.show();
        auto *loginBox = login.findChild<QLineEdit *>(QStringLiteral("txt_Pass"));
        QVERIFY(loginBox && focus(loginBox));
        const QString loginTakes = typedIn(loginBox);
        QCOMPARE(loginTakes.size(), 62); // letters and digits

        std::unique_ptr<QWidget> staff = openWindow(QStringLiteral("F03_EmpMst"));
        QVERIFY(staff);
        staff->findChild<QAbstractButton *>(QStringLiteral("Cmd_New"))->click();
        auto *staffBox = staff->findChild<QLineEdit *>(QStringLiteral("Txt_LoginPass"));
        QVERIFY(staffBox && focus(staffBox));
        QCOMPARE(typedIn(staffBox), loginTakes);
        // Pasted, the same characters in passwords of the box's length arrive whole.
        for (qsizetype i = 0; i < loginTakes.size(); i += 8) {
            paste(staffBox, loginTakes.mid(i, 8));
            QCOMPARE(staffBox->text(), loginTakes.mid(i, 8));
        }
        QVERIFY(services.messages.shown.isEmpty());
        AppSettings::remove(QStringLiteral("SETUP"), QStringLiteral("INIT"));
        AppSettings::remove(QStringLiteral("SETUP"), QStringLiteral("DBPATH"));
    }
};

TOLVA_TEST_MAIN(TestPastedText)
#include "tst_pastedtext.moc"
