/*
 * Qt Test cases for the F61_HC_MailSET dialog. Each case fills a dialog from a MailSetInfo, either
 * noRow() or one built by hand, then finds controls by object name and checks their state,
 * colours, echo modes, input method and key or button paths. The saving cases run on a FixtureDb
 * with ScopedServices, whose recorded messages stand in for shown dialogs, and count rows of
 * M_MailSet to see whether anything was written.
 */
#include "common/Database.h"
#include "mail/F61_HC_MailSET.h"
#include "mail/MailSetInfo.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace tolva;
using namespace tolva::mail;
using namespace tolva::test;

namespace {

// findChild filters by both type and object name, and qFatal ends the run when nothing matches, so
// callers can chain on the result without a null check.
template <class T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Only a QLineEdit qualifies; a control of another type with this name also ends the run.
QString text(QWidget *w, const char *name)
{
    return child<QLineEdit>(w, name)->text();
}

// True when the named radio button is checked.
bool on(QWidget *w, const char *name)
{
    return child<QRadioButton>(w, name)->isChecked();
}

} // namespace

class TestF61MailSet : public QObject
{
    Q_OBJECT

private slots:
    // With no stored row the dialog expects these defaults: port 587, count 100, seconds 10, the
    // box ticked, type 1 and auth 0, with POP greyed (base E0E0E0) and the flag 1 marking that no
    // row exists.
    void noRowYet()
    {
        F61_HC_MailSET w;
        w.fill(MailSetInfo::noRow());
        QCOMPARE(text(&w, "Txt_Mail_Port"), QString("587"));
        // Text boxes are white before they are first entered, not in the dialog's colour.
        for (const char *box : {"Txt_Mail_SV", "Txt_Mail_Name", "txt_cnt"})
            QCOMPARE(child<QLineEdit>(&w, box)->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(text(&w, "txt_cnt"), QString("100"));
        QCOMPARE(text(&w, "txt_sec"), QString("10"));
        QVERIFY(child<QCheckBox>(&w, "Chk_Smtp")->isChecked());
        QVERIFY(on(&w, "Opt_smtp_type_1"));
        QVERIFY(on(&w, "Opt_AuthType_0"));
        QVERIFY(child<QFrame>(&w, "Frm_SMTP")->isEnabled());
        QVERIFY(!child<QFrame>(&w, "Frm_Pop")->isEnabled());
        QVERIFY(!child<QLineEdit>(&w, "Txt_Mail_pop_SV")->isEnabled());
        QCOMPARE(child<QLineEdit>(&w, "Txt_Mail_pop_SV")->palette().color(QPalette::Base),
            QColor(0xE0, 0xE0, 0xE0));
        QVERIFY(child<QLineEdit>(&w, "Txt_Mail_smpt_id")->isEnabled());
        QCOMPARE(w.m_Int_NoData_Flg, 1);
    }

    // type -1 stands for no type radio chosen; options, pop and smtp are the expected enabled
    // states of the type radios, the POP frame and the SMTP frame.
    void enablingRule_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("options");
        QTest::addColumn<bool>("pop");
        QTest::addColumn<bool>("smtp");
        QTest::newRow("unticked") << false << -1 << false << false << false;
        QTest::newRow("POP before SMTP") << true << 0 << true << true << false;
        QTest::newRow("SMTP AUTH") << true << 1 << true << false << true;
        QTest::newRow("ticked, no type") << true << -1 << true << false << false;
    }
    void enablingRule()
    {
        QFETCH(bool, ticked);
        QFETCH(int, type);
        QFETCH(bool, options);
        QFETCH(bool, pop);
        QFETCH(bool, smtp);
        MailSetInfo i;
        i.noDataFlg = 0;
        i.mailPort = "25";
        // Only the "ticked, no type" row stores 0 here and is ticked by code after fill, which
        // shows that setChecked applies the same rule as a click.
        i.smtpCheck = ticked && type >= 0 ? 1 : 0;
        // -1 is stored as 0; with smtpCheck 0 the stored type does not matter.
        i.smtpType = type < 0 ? 0 : type;
        F61_HC_MailSET w;
        w.fill(i);
        // Code that ticks the box applies the rule as a click does.
        if (ticked && type < 0)
            child<QCheckBox>(&w, "Chk_Smtp")->setChecked(true);
        QCOMPARE(child<QRadioButton>(&w, "Opt_smtp_type_0")->isEnabled(), options);
        QCOMPARE(child<QFrame>(&w, "Frm_Pop")->isEnabled(), pop);
        QCOMPARE(child<QFrame>(&w, "Frm_SMTP")->isEnabled(), smtp);
        QCOMPARE(child<QLineEdit>(&w, "Txt_Mail_pop_port")->isEnabled(), pop);
        QCOMPARE(child<QRadioButton>(&w, "Opt_AuthType_2")->isEnabled(), smtp);
        QCOMPARE(child<QLineEdit>(&w, "Txt_Mail_smpt_pass")->palette().color(QPalette::Base),
            smtp ? QColor(Qt::white) : QColor(0xE0, 0xE0, 0xE0));
        // The boxes keep their text when they are greyed.
        child<QCheckBox>(&w, "Chk_Smtp")->setChecked(!ticked);
        QCOMPARE(child<QRadioButton>(&w, "Opt_smtp_type_0")->isEnabled(), !ticked);
    }

    // An empty stored port shows as 25, not the 587 of a new row, and smtpAuth 9 lies outside 0 to
    // 3, so no auth radio is on and check() reports failure number 18.
    void fillFromStoredRows()
    {
        MailSetInfo i;
        i.noDataFlg = 0;
        i.mailSV = "smtp.example.jp";
        i.mailAddr = "info@example.jp";
        i.mailPort = "";
        i.smtpCheck = 1;
        i.smtpType = 1;
        i.popPort = "110";
        i.smtpId = "sid";
        i.smtpPass = "spw";
        i.smtpAuth = 9;
        F61_HC_MailSET w;
        w.fill(i);
        QCOMPARE(text(&w, "Txt_Mail_Port"), QString("25"));
        QCOMPARE(text(&w, "Txt_Mail_pop_port"), QString("110")); // greyed, but shown
        QVERIFY(!child<QLineEdit>(&w, "Txt_Mail_pop_port")->isEnabled());
        QCOMPARE(text(&w, "Txt_Mail_smpt_pass"), QString("spw"));
        for (const char *o : {"Opt_AuthType_0", "Opt_AuthType_1", "Opt_AuthType_2", "Opt_AuthType_3"})
            QVERIFY(!on(&w, o));
        const auto f = MailSetStore::check(w.form());
        QVERIFY(f.has_value());
        QCOMPARE(f->number, 18);

        // With the box unticked neither type radio is on, auth falls back to 0, and the SMTP id
        // stays empty even though the row holds "sid".
        i.smtpCheck = 0;
        F61_HC_MailSET w2;
        w2.fill(i);
        QVERIFY(!child<QCheckBox>(&w2, "Chk_Smtp")->isChecked());
        QVERIFY(!on(&w2, "Opt_smtp_type_0") && !on(&w2, "Opt_smtp_type_1"));
        QVERIFY(on(&w2, "Opt_AuthType_0"));
        QCOMPARE(text(&w2, "Txt_Mail_smpt_id"), QString());
    }

    void fieldSetup()
    {
        F61_HC_MailSET w;
        w.fill(MailSetInfo::noRow());
        // Focus and the input-method attribute are only meaningful on an exposed window, hence
        // show and wait first.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(child<QLineEdit>(&w, "Txt_Mail_pop_pass")->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QLineEdit>(&w, "Txt_Mail_smpt_pass")->echoMode(), QLineEdit::Password);
        for (const char *b :
            {"Txt_Mail_SV", "Txt_Mail_Addr", "Txt_Mail_smpt_id", "Txt_Mail_Port", "txt_cnt"}) {
            child<QLineEdit>(&w, b)->setFocus();
            QVERIFY2(!child<QLineEdit>(&w, b)->testAttribute(Qt::WA_InputMethodEnabled), b);
        }
        // The name box is the one field here that keeps the input method on, unlike the address
        // and number boxes checked above.
        child<QLineEdit>(&w, "Txt_Mail_Name")->setFocus();
        QVERIFY(child<QLineEdit>(&w, "Txt_Mail_Name")->testAttribute(Qt::WA_InputMethodEnabled));
        QCOMPARE(child<QLineEdit>(&w, "txt_sec")->maxLength() >= 4, true);
    }

    // Return moves focus to the next box and, even on the last box here, shows no message, keeps
    // the dialog open and writes no row.
    void enterMovesOnAndNeverSaves()
    {
        FixtureDb fx;
        ScopedServices services;
        F61_HC_MailSET w;
        w.fill(MailSetInfo::noRow());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit *sv = child<QLineEdit>(&w, "Txt_Mail_SV");
        sv->setFocus();
        QTest::keyClicks(sv, "smtp.example.jp");
        QTest::keyClick(sv, Qt::Key_Return);
        QVERIFY(child<QLineEdit>(&w, "Txt_Mail_Addr")->hasFocus());
        QTest::keyClick(child<QLineEdit>(&w, "Txt_Mail_Addr"), Qt::Key_Return);
        QVERIFY(services.messages.shown.isEmpty());
        QVERIFY(w.isVisible());
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM M_MailSet")).toInt(), 0);
        // Digits only in the number boxes.
        QLineEdit *cnt = child<QLineEdit>(&w, "txt_cnt");
        cnt->setFocus();
        cnt->clear();
        // Letters are dropped as typed, so "1a2" ends as "12".
        QTest::keyClicks(cnt, "1a2");
        QCOMPARE(cnt->text(), QString("12"));
    }

    // The first OK with no server must fail with exactly one message, put focus back on the server
    // box and leave the dialog unaccepted.
    void okChecksThenSaves()
    {
        FixtureDb fx;
        ScopedServices services;
        F61_HC_MailSET w;
        w.fill(MailSetInfo::noRow());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        child<QPushButton>(&w, "cmd_OK")->click();
        QCOMPARE(services.messages.shown.size(), 1);
        QCOMPARE(
            services.messages.last().text, QStringLiteral("メール送信サーバー(SMTP)が指定されていません。"));
        QVERIFY(child<QLineEdit>(&w, "Txt_Mail_SV")->hasFocus());
        QVERIFY(w.result() != QDialog::Accepted);

        child<QLineEdit>(&w, "Txt_Mail_SV")->setText("smtp.example.jp");
        child<QLineEdit>(&w, "Txt_Mail_Addr")->setText("info@example.jp");
        child<QLineEdit>(&w, "Txt_Mail_smpt_id")->setText("sid");
        child<QLineEdit>(&w, "Txt_Mail_smpt_pass")->setText("spw");
        // After the required boxes are filled, OK saves one row whose port is the 587 default
        // never typed in, with type 1, the password as entered and mailRNo 0.
        child<QPushButton>(&w, "cmd_OK")->click();
        QCOMPARE(services.messages.last().text, QStringLiteral("メール送信設定を保存しました。"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM M_MailSet")).toInt(), 1);
        const MailSetInfo i = MailSetStore::load();
        QCOMPARE(i.mailPort, QString("587"));
        QCOMPARE(i.smtpType, 1);
        QCOMPARE(i.smtpPass, QString("spw"));
        QCOMPARE(i.mailRNo, 0L);
    }

    // Escape rejects the dialog and the text already entered is not saved.
    void escapeSavesNothing()
    {
        FixtureDb fx;
        ScopedServices services;
        F61_HC_MailSET w;
        w.fill(MailSetInfo::noRow());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        child<QLineEdit>(&w, "Txt_Mail_SV")->setText("smtp.example.jp");
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM M_MailSet")).toInt(), 0);
    }

    // A stored POP password that could not be read shows the notice label and leaves the password
    // box empty rather than filling it.
    void unreadablePasswordNotice()
    {
        MailSetInfo i;
        i.noDataFlg = 0;
        i.smtpCheck = 1;
        i.smtpType = 0;
        i.popPassUnreadable = true;
        F61_HC_MailSET w;
        w.fill(i);
        QVERIFY(!child<QLabel>(&w, "lbl_PassNotice")->isHidden());
        QCOMPARE(text(&w, "Txt_Mail_pop_pass"), QString());
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so the moc output for this file is
// included after it.
TOLVA_TEST_MAIN(TestF61MailSet)
#include "tst_f61mailset.moc"
