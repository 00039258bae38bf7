// The layout check over every window of the program in the states users meet: captions and
// values fit their boxes, controls lie inside their parents, siblings do not overlap, and texts
// stand out 3:1 from what they are drawn on; every control draws in the UI face, whatever the
// session's language (CTest runs it under C.UTF-8 and ja_JP.UTF-8). Runs with the IPA fonts the
// windows set, at the pixel ratio of the program (96 dpi, ratio 1). Prints one line per finding.
#include "TestWindows.h"

#include "common/AppSettings.h"
#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "common/SelCustList.h"
#include "common/SettingKeys.h"
#include "customer/F01_CUST_SR.h"
#include "customer/F11_Cust_Check.h"
#include "customer/F93_CTI_Window.h"
#include "customer/SearchSql.h"
#include "customer/tests/CustomerRows.h"
#include "customer/tests/WindowFixture.h"
#include "history/F20_RIREKI.h"
#include "history/F21_MailDetA.h"
#include "launcher/PATRONAGATE_Main.h"
#include "mail/F61_HC_MailEDIT.h"
#include "mail/F61_HC_MailSET.h"
#include "mail/F63_LW_IN.h"
#include "masters/F33_GyoMST.h"
#include "schedule/F06_Schedule.h"
#include "schedule/NoticeStore.h"
#include "schedule/ScheduleStore.h"
#include "search/F12_MEMO_SR.h"
#include "search/F13_CUST_SR_INFO.h"
#include "search/HitListModel.h"
#include "shell/F00_Login.h"
#include "shell/F02_MainMenu.h"
#include "testsupport/FaceCheck.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/LayoutCheck.h"
#include "testsupport/TestMain.h"
#include "ui/Look.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace tolva;

namespace {

// Deliberate exceptions: the window (any when empty), a control (any when empty) and the
// start of its finding, with the reason.
struct Exception
{
    // Matched as a prefix of the checked state plus "/". "F21_MailDetA/" therefore covers every
    // state of that window but no window whose name merely starts the same way. The empty string
    // matches any window.
    const char *window;
    // Object name of the control a finding must start with; when empty, any control matches.
    const char *control;
    // The start of the finding text that follows "control: ".
    const char *finding;
    // Only documents the exception; excepted never reads it.
    const char *why;
};
const Exception kExceptions[] = {
    {"", "ImgRobo", "reaches outside Pict_TOP",
        "the launcher's picture starts below the band and slides into it"},
    {"F21_MailDetA/", "", "takes input, painted #fefee0",
        "the run's details keep the locked face they are given: what is typed there is never kept"},
};

// True when a finding matches one entry of kExceptions. For where "F21_MailDetA/mode 0",
// "F21_MailDetA/mode 0/" starts with "F21_MailDetA/". The control is empty, so the text after the
// first ": " of the finding must start with "takes input, painted #fefee0". For ImgRobo the whole
// finding must start with "ImgRobo: reaches outside Pict_TOP".
bool excepted(const QString &where, const QString &finding)
{
    for (const Exception &e : kExceptions) {
        // Appending "/" lets a state-less where such as "PATRONAGATE_Main" match a window entry
        // ending in "/" just as "name/state" does.
        if (!(where + QLatin1Char('/')).startsWith(QString::fromLatin1(e.window)))
            continue;
        const QString control = QString::fromLatin1(e.control);
        const QString rest = QString::fromLatin1(e.finding);
        if (control.isEmpty() ? finding.section(QStringLiteral(": "), 1).startsWith(rest)
                              : finding.startsWith(control + QStringLiteral(": ") + rest))
            return true;
    }
    return false;
}

} // namespace

// Each test slot builds windows in the states it names and passes them to check. Findings are
// printed as they arise, collected for the slot's verify and also kept in m_all for the summary
// printed once at the end.
class TestLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<customer::test::WindowFixture> fx;
    // Rebuilt in init and dropped in cleanup before the fixture, so each test gets a fresh one.
    std::unique_ptr<test::RecordingOpener> opener;
    // Distinct window names checked, counted in the final summary.
    QSet<QString> m_windows;
    // Number of check calls, one per window state, whatever their findings.
    int m_states = 0;
    // Every finding of the whole run, already prefixed with its window and state.
    QStringList m_all;

    // Shows the window, checks it and prints its findings; true when it has none.
    QStringList check(QWidget *w, const QString &state)
    {
        // Windows a test already showed are not shown twice; others are shown here so their
        // geometry is final.
        if (!w->isVisible())
            w->show();
        // A window that never gets exposed only earns a warning; the check still runs on it.
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("not exposed: %s", qPrintable(w->objectName()));
        // Lets pending layout and paint events run so the checks see the settled geometry.
        QApplication::processEvents();
        // Windows without an object name are reported and excepted under their class name.
        const QString name
            = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        m_windows.insert(name);
        ++m_states;
        // For example "F06_Schedule/empty day", or just the name when the state is empty.
        const QString where = state.isEmpty() ? name : name + QLatin1Char('/') + state;
        // leaveLongBoxes returns how many boxes it left; only then is the same window checked a
        // second time under ", boxes left".
        QStringList findings = checked(w, where);
        // The same state after the user went through its long values: each box left shows its
        // start again.
        if (test::LayoutCheck::leaveLongBoxes(w) > 0)
            findings << checked(w, where + QStringLiteral(", boxes left"));
        return findings;
    }

    // Runs the layout and face checks on one window state, drops excepted findings and prints the
    // rest. The surviving findings are returned with their window and state prefixed.
    QStringList checked(QWidget *w, const QString &where)
    {
        // When TOLVA_LAYOUT_PICTURES names a folder, each state is also saved there as a picture.
        if (!qEnvironmentVariableIsEmpty("TOLVA_LAYOUT_PICTURES")) {
            QDir().mkpath(qEnvironmentVariable("TOLVA_LAYOUT_PICTURES"));
            // "/" in where becomes "_" so the state stays one file name: "F06_Schedule/empty day"
            // gives "F06_Schedule_empty day.png".
            w->grab().save(qEnvironmentVariable("TOLVA_LAYOUT_PICTURES") + QLatin1Char('/')
                + QString(where).replace(QLatin1Char('/'), QLatin1Char('_')) + QStringLiteral(".png"));
        }
        QStringList findings;
        // The exception test sees the raw finding, without the where prefix, because excepted
        // matches control names from the finding's start.
        for (const QString &f : test::LayoutCheck().check(w) + test::checkFaces(w))
            if (!excepted(where, f))
                findings << f;
        // Prefixed in place so the printed line, the returned list and m_all all carry the same
        // text.
        for (QString &f : findings) {
            f.prepend(where + QStringLiteral(": "));
            qInfo().noquote() << "LAYOUT" << f;
        }
        m_all << findings;
        return findings;
    }

    // One failure lists every finding of the test, one per line, instead of stopping at the first.
    void verify(const QStringList &findings)
    {
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    }

    // Customer 7 gets full contact data, one memo and a mail, label and FAX history row, and is
    // the single recipient of a new mail, label and FAX run. Customer 45 is sparse. Windows opened
    // later therefore have lists and histories to show.
    void fillCustomers()
    {
        test::addCustomer(7,
            {{"CustType", 0}, {"CustClass", 0}, {"CompName_Kanji", QStringLiteral("山田商店")},
                {"CompName_Kana", QStringLiteral("ﾔﾏﾀﾞｼｮｳﾃﾝ")}, {"Post", QStringLiteral("営業部")},
                {"Tanto", QStringLiteral("山田")}, {"ZipCD", "100-0001"}, {"Todo", QStringLiteral("東京都")},
                {"addr1", QStringLiteral("千代田区")}, {"addr2", "1-1"}, {"email", "a@example.jp"},
                {"tel1", "03-1234-5678"}, {"fax", "03-1111-2222"}, {"GyoDai", QStringLiteral("小売業")},
                {"sex", 1}, {"biko", QStringLiteral("備考")}, {"NewDate", "2024/01/05 10:20:30"},
                {"LastUpdate", "2024/01/05 10:20:30"}});
        test::addCustomer(45,
            {{"CustType", 1}, {"CustClass", 1}, {"CompName_Kanji", QStringLiteral("田中")},
                {"Todo", QStringLiteral("大阪府")}, {"fax", "06-2222"}, {"sex", 1}});
        test::addMemo(1, 7, QStringLiteral("打ち合わせの記録"), {{"Memo_Date", "2024/01/05 10:20:30"}});
        test::insertInto("T_MAIL_R",
            {{"CustNo", 7}, {"MAIL_Send_D_No", 9}, {"MAIL_Send_Title", QStringLiteral("案内")},
                {"MailSendDate", "2024/03/01 10:20:30"}});
        test::insertInto("T_DM_R",
            {{"CustNo", 7}, {"DMPrtTitle", QStringLiteral("年賀")}, {"DMPrtDate", "2024/03/01 10:20:30"}});
        test::insertInto("T_FAX_R",
            {{"CustNo", 7}, {"FAXName", QStringLiteral("FAX案内")}, {"FAXDate", "2024/03/01 10:20:30"}});
        // Each add…Run returns the new run's number, which its recipient row must use.
        const qint32 mail = test::FixtureDb::addMailRun();
        test::FixtureDb::addMailRecipient(mail, 7);
        const qint32 dm = test::FixtureDb::addDmRun();
        test::FixtureDb::addDmRecipient(dm, 7);
        const qint32 fax = test::FixtureDb::addFaxRun();
        test::FixtureDb::addFaxRecipient(fax, 7);
    }

    // The workbench listing the hits of an address search, with every hit ticked and the condition
    // labels filled with wide values.
    std::unique_ptr<search::F13_CUST_SR_INFO> workbenchWithHits()
    {
        auto w = std::make_unique<search::F13_CUST_SR_INFO>();
        SearchConditions c;
        c.ticked[CondAddress] = true;
        // The SQL is built the way a workbench search with only the address condition ticked
        // builds it, then run to fill the list.
        w->m_STR_SR_SQL
            = SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench);
        w->SR_List_View(w->m_STR_SR_SQL);
        // Ticks column 0 of every row through CheckStateRole, as a user ticking each hit would.
        for (int r = 0; r < w->model()->rowCount(); ++r)
            w->model()->setData(w->model()->index(r, 0), Qt::Checked, Qt::CheckStateRole);
        // The widest condition values the summary boxes show.
        const QList<std::pair<const char *, QString>> shown = {{"Lbl_SRTodo_B", QStringLiteral("神奈川県")},
            {"Lbl_SRShiku_B", QStringLiteral("千代田区")}, {"Lbl_SRAddr_B", QStringLiteral("丸の内")},
            {"Lbl_SRcustdate_BA", QStringLiteral("2024/01/05")},
            {"Lbl_SRcustdate_BB", QStringLiteral("2024/12/31")},
            {"Lbl_SRmemodate_BA", QStringLiteral("2024/01/05")},
            {"Lbl_SRmemodate_BB", QStringLiteral("2024/12/31")}, {"Lbl_SRBirthday_MA", QStringLiteral("12")},
            {"Lbl_SRBirthday_DA", QStringLiteral("31")}};
        // A label the window does not have is skipped silently.
        for (const auto &[name, value] : shown)
            if (auto *l = w->findChild<QLabel *>(QString::fromLatin1(name)))
                l->setText(value);
        return w;
    }

private slots:
    // Fails the whole run when the IPAex Gothic family is absent, since every measurement depends
    // on that face.
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        // Under ja_JP fontconfig lists the family by its Japanese name.
        const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
        // Both names are accepted because the family name depends on the session language under
        // which CTest runs the test.
        QVERIFY2(japanese.contains(QStringLiteral("IPAexGothic"))
                || japanese.contains(QStringLiteral("IPAexゴシック")),
            "IPAex Gothic is not installed");
        installLook(); // as the start procedure does
        // Every window registered, as the shell does at start.
        delete shell::WindowService().create(QStringLiteral("F30_SYSTEM_MENU"), nullptr);
    }

    // Each test starts from a fresh fixture with the customers of fillCustomers and staff "1"
    // logged in; later tests therefore see none of an earlier test's changes to the database or to
    // the login name.
    void init()
    {
        fx = std::make_unique<customer::test::WindowFixture>();
        opener = std::make_unique<test::RecordingOpener>();
        fillCustomers();
        globals().loginChagCD = QStringLiteral("1");
        globals().loginChagName = QStringLiteral("管理者");
    }

    // Windows are closed before the opener and fixture they may use are destroyed, and the
    // selected-customer list is cleared for the next test.
    void cleanup()
    {
        test::closeTopLevelWindows();
        opener.reset();
        fx.reset();
        SelCustList::set(nullptr);
    }

    // Prints the totals over the whole run, whether or not tests failed.
    void cleanupTestCase()
    {
        qInfo().noquote() << QStringLiteral("LAYOUT CHECK: %1 windows, %2 states opened, %3 findings")
                                 .arg(m_windows.size())
                                 .arg(m_states)
                                 .arg(m_all.size());
    }

    // Windows opened by name in the state they open in.
    void plainWindow_data()
    {
        // One row per window name, each opened through the registry with no further preparation.
        QTest::addColumn<QString>("name");
        for (const char *n :
            {"F30_SYSTEM_MENU", "F91_Login_Info", "FS01_DBVIEWID", "F92_Net_Info", "F40_Note", "F41_Note_IN",
                "F31_CompMst", "F04_DBBack", "F32_ZIPMST", "F52_Import", "F01_Rireki_List"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void plainWindow()
    {
        // The company row is given values as long as its columns take, before the window opens, so
        // any window showing company data displays the widest case.
        QFETCH(QString, name);
        // The own company's numbers, names, address, e-mail and home page as long as its window
        // takes them.
        db().exec(BoundSql(
            QStringLiteral("UPDATE M_Comp SET TelNo_1 = ?, TelNo_2 = ?, Free_No = ?, Fax_No = ?, "
                           "CompName = ?, CompNameKana = ?, Post = ?, Address = ?, EMAIL_PC = ?, "
                           "URL = ?, ChagName = ?"),
            {QStringLiteral("03-1234-5678-9012345"), QStringLiteral("090-1234-5678-901234"),
                QStringLiteral("0120-123-456-789012"), QStringLiteral("03-9876-5432-1098765"),
                QString(100, QChar(0x793E)), QString(100, QChar(0xFF8F)),
                QString(100, QChar(0x8AB2)), // 社, ﾏ, 課
                QString(120, QChar(0x4E01)), QString(38, QLatin1Char('m')) + QStringLiteral("@example.com"),
                QStringLiteral("https://") + QString(42, QLatin1Char('w')), QString(100, QChar(0x5C71))}));
        // Customer 7 exists from fillCustomers, so windows reading the selected customer number
        // find a row.
        globals().selCustNo = 7;
        globals().rirekiKind = 0;
        // A name the registry does not know gives a null pointer and fails here.
        std::unique_ptr<QWidget> w(WindowRegistry::create(name, nullptr));
        QVERIFY(w);
        // Set so findings and exceptions carry the registry name rather than the class name.
        w->setObjectName(name);
        verify(check(w.get(), {}));
    }

    // The notice board showing a notice whose title is as long as the entry takes (50).
    void noticeBoard()
    {
        // Dated today by the fixture clock, the same clock the store receives for the insert.
        NoticeInput in;
        in.openDate = fx->services.clock.current.date();
        in.title = QStringLiteral("【重要】年末年始の営業時間と配送スケジュール変更および問い合わせ窓口のご案"
                                  "内（全営業所・全店舗向け）");
        in.body = QStringLiteral("本文");
        in.registrant = 1;
        NoticeStore::insert(1, in, fx->services.clock.current);
        std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("F40_Note"), nullptr));
        w->setObjectName(QStringLiteral("F40_Note"));
        verify(check(w.get(), QStringLiteral("longest title")));
    }

    // The notice entry with the staff list to choose from.
    void noticeToChosenStaff()
    {
        // Shown before the option is clicked so the click acts on a visible window.
        std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("F41_Note_IN"), nullptr));
        w->setObjectName(QStringLiteral("F41_Note_IN"));
        w->show();
        w->findChild<QRadioButton *>(QStringLiteral("Opt_kubun_1"))->click();
        // A title as long as the entry takes.
        w->findChild<QLineEdit *>(QStringLiteral("Txt_Title"))
            ->setText(
                QStringLiteral("【重要】年末年始の営業時間と配送スケジュール変更および問い合わせ窓口のご案"
                               "内（全営業所・全店舗向け）"));
        verify(check(w.get(), QStringLiteral("chosen staff")));
    }

    void mainMenu()
    {
        // Set before the menu loads, since load reads the company row.
        db().exec(BoundSql(QStringLiteral("UPDATE M_Comp SET initFlg = 1")));
        shell::F02_MainMenu w;
        QVERIFY(w.load());
        QStringList f = check(&w, {});
        // A staff name as long as the master takes it (50).
        globals().loginChagName
            = QStringLiteral("一二三四五六七八九十").repeated(4) + QStringLiteral("長谷川太郎左衛門之助");
        shell::F02_MainMenu longName;
        QVERIFY(longName.load());
        f << check(&longName, QStringLiteral("longest staff name"));
        verify(f);
    }

    // Dialogs the mail window opens itself.
    void mailDialogs()
    {
        // Each dialog lives in its own block and is destroyed before the next one is built.
        QStringList f;
        {
            mail::F61_HC_MailSET d;
            d.setObjectName(QStringLiteral("F61_HC_MailSET"));
            f << check(&d, {});
        }
        {
            mail::F63_LW_IN d;
            d.setObjectName(QStringLiteral("F63_LW_IN"));
            f << check(&d, {});
        }
        verify(f);
    }

    // Checked before and after a search; the word searched for occurs in the memo fillCustomers
    // gives customer 7, so the second state has a hit.
    void memoSearch()
    {
        search::F12_MEMO_SR w;
        w.setObjectName(QStringLiteral("F12_MEMO_SR"));
        QStringList f = check(&w, QStringLiteral("empty"));
        w.Txt_SRMemo->setText(QStringLiteral("打ち合わせ"));
        w.Cmd_SR_Click();
        f << check(&w, QStringLiteral("hits"));
        verify(f);
    }

    void schedule()
    {
        // Formatted as yyyy/MM/dd, the form the store's date field takes here.
        const QString today = fx->services.clock.current.date().toString(QStringLiteral("yyyy/MM/dd"));
        // An entry of two lines: the day list shows it on one.
        ScheduleStore::insert(
            1, {today, 1, QStringLiteral("打ち合わせ\n資料の準備"), true, {}, 1}, fx->services.clock.current);
        std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("F06_Schedule"), nullptr));
        w->setObjectName(QStringLiteral("F06_Schedule"));
        // A day without entries: its list is empty and disabled, the headings stay legible.
        auto *schedule = qobject_cast<F06_Schedule *>(w.get());
        QVERIFY(schedule);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const int todayCell = schedule->SelCellNo();
        // Any cell other than today's works; 10 or 11 is chosen so the two never coincide.
        const int otherCell = todayCell == 10 ? 11 : 10;
        QTest::mouseClick(schedule->cell(otherCell), Qt::LeftButton);
        QStringList f = check(w.get(), QStringLiteral("empty day"));
        QTest::mouseClick(schedule->cell(todayCell), Qt::LeftButton);
        f << check(w.get(), QStringLiteral("view"));
        auto *list = w->findChild<QTreeWidget *>(QStringLiteral("Lsv_Nomal_List"));
        QVERIFY(list && list->topLevelItemCount() == 1);
        // setCurrentItem alone emits no itemClicked, so the signal is emitted by hand to reach the
        // window's click handler.
        list->setCurrentItem(list->topLevelItem(0));
        emit list->itemClicked(list->topLevelItem(0), 0);
        f << check(w.get(), QStringLiteral("entry shown"));
        w->findChild<QPushButton *>(QStringLiteral("cmd_Nomal_Add"))->click();
        f << check(w.get(), QStringLiteral("entry"));
        verify(f);
    }

    // Mode 1 is set only for building this window and set back to 0 before verify, so the value
    // does not leak to the next test.
    void companyFirstRegistration()
    {
        globals().compInitMode = 1;
        std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("F31_CompMst"), nullptr));
        w->setObjectName(QStringLiteral("F31_CompMst"));
        const QStringList f = check(w.get(), QStringLiteral("first registration"));
        globals().compInitMode = 0;
        verify(f);
    }

    void login()
    {
        // Points the login window at the fixture's database before it opens.
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("DBPATH"), fx->db.path());
        shell::F00_Login w;
        QStringList f = check(&w, {});
        // A file of another name chosen in the path panel while the user is in ログインID: both
        // boxes are locked and look it.
        QTemporaryDir folder;
        const QString other = folder.filePath(QStringLiteral("other.mdb"));
        // A second database file in a temporary folder, returned by the scripted file dialog
        // below.
        test::FixtureDb::makeFile(other, 5);
        fx->services.files.answers.enqueue(other);
        // Focus first in the ID box, then moved to the path button as a mouse click would,
        // reproducing the user leaving the ID box for the path panel.
        w.findChild<QLineEdit *>(QStringLiteral("txt_ID"))->setFocus(Qt::TabFocusReason);
        w.findChild<QPushButton *>(QStringLiteral("cmd_DBview"))->setFocus(Qt::MouseFocusReason);
        w.cmd_DBLook_Click();
        // The other file must leave login disabled, or the state checked below would not be the
        // locked one.
        QVERIFY(!w.loginEnabled());
        f << check(&w, QStringLiteral("wrong database file"));
        verify(f);
    }

    void launcher()
    {
        launcher::PATRONAGATE_Main w;
        w.setObjectName(QStringLiteral("PATRONAGATE_Main"));
        verify(check(&w, {}));
    }

    // Each block owns one customer window, destroyed at the block's end before the next opens.
    void customerWindow()
    {
        QStringList f;
        {
            auto w = fx->one(7);
            f << check(w.get(), QStringLiteral("view"));
            w->findChild<QPushButton *>(QStringLiteral("cmd_MEMO_add"))->click();
            w->findChild<QWidget *>(QStringLiteral("txt_MEMO_Memo"))->setFocus();
            QApplication::processEvents();
            f << check(w.get(), QStringLiteral("memo add"));
        }
        {
            // A postal code an import stored full-width shows whole.
            db().exec(BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET ZipCD = ? WHERE CustNo = 45"),
                {QStringLiteral("１００－０００５")}));
            auto w = fx->one(45);
            f << check(w.get(), QStringLiteral("full-width postal code"));
        }
        {
            // A city the master does not list any more is kept and marked; the name, its reading,
            // the department, the contact, the address, e-mail, home page, free item and the
            // numbers are as long as the boxes take them.
            test::addCustomer(46,
                {{"CustType", 0}, {"CustClass", 0},
                    {"CompName_Kanji",
                        QStringLiteral("株式会社山田商事東京本社営業部第一販売促進課担当窓口受付係長")},
                    {"CompName_Kana", QString(50, QChar(0xFF8F))}, // ﾏ
                    {"Post", QStringLiteral("営業本部第一営業部販売促進課東京本社営業部第一課長代理補佐役")},
                    {"Tanto", QStringLiteral("山田山田山田山田山田山田山田山")},
                    {"Todo", QStringLiteral("東京都")}, {"addr1", QStringLiteral("千代田区千代田")},
                    {"addr2", QString(100, QChar(0x4E01))}, {"addr3", QString(100, QChar(0x968E))}, // 丁, 階
                    {"email", QString(88, QLatin1Char('m')) + QStringLiteral("@example.com")},
                    {"url", QStringLiteral("https://") + QString(92, QLatin1Char('w'))},
                    {"GyoSho", QString(25, QChar(0x696D))}, // 業
                    {"tel1", "03-1234-5678-9012345"}, {"tel2", "090-1234-5678-901234"},
                    {"fax", "03-9876-5432-1098765"}});
            auto w = fx->one(46);
            f << check(w.get(), QStringLiteral("kept city"));
        }
        {
            // Edit mode with values as long as the boxes take them: every box the user has not
            // entered shows the start of its value.
            test::addCustomer(47,
                {{"CustType", 0}, {"CustClass", 0},
                    {"CompName_Kanji",
                        QStringLiteral("株式会社山田商事東京本社営業部第一販売促進課担当窓口受付係長")},
                    {"CompName_Kana", QString(50, QChar(0xFF8F))},
                    {"Post", QStringLiteral("営業本部第一営業部販売促進課東京本社営業部第一課長代理補佐役")},
                    {"Tanto", QStringLiteral("山田山田山田山田山田山田山田山")},
                    {"Todo", QStringLiteral("東京都")}, {"addr1", QStringLiteral("新宿区")},
                    {"addr2", QStringLiteral("西新宿") + QString(97, QChar(0x4E00))}, // 一
                    {"addr3", QStringLiteral("新宿") + QString(98, QChar(0x968E))},
                    {"email",
                        QStringLiteral("info.") + QString(83, QLatin1Char('m'))
                            + QStringLiteral("@example.com")},
                    {"url", QStringLiteral("https://") + QString(92, QLatin1Char('w'))},
                    {"GyoSho", QString(25, QChar(0x696D))}, {"tel1", "03-1234-5678-9012345"},
                    {"tel2", "090-1234-5678-901234"}, {"fax", "03-9876-5432-1098765"},
                    {"biko", QStringLiteral("備考") + QString(200, QChar(0x5099))}});
            auto w = fx->one(47);
            // The edit button switches the window into edit mode before the check.
            w->findChild<QPushButton *>(QStringLiteral("cmd_cust_upd"))->click();
            f << check(w.get(), QStringLiteral("edit, longest values"));
        }
        {
            // The add button is looked for and, when the window has one, its add state is checked
            // as well.
            auto w = fx->full();
            f << check(w.get(), QStringLiteral("full"));
            if (auto *add = w->findChild<QPushButton *>(QStringLiteral("cmd_cust_add"))) {
                add->click();
                f << check(w.get(), QStringLiteral("add"));
            }
        }
        verify(f);
    }

    void conditionDialog()
    {
        QStringList f;
        // Built once per target because the dialog differs between the customer search and the
        // workbench search; prepare runs before it is shown.
        for (auto target : {SearchTarget::CustomerMain, SearchTarget::Workbench}) {
            customer::F01_CUST_SR d(target);
            d.prepare();
            f << check(&d,
                target == SearchTarget::Workbench ? QStringLiteral("workbench") : QStringLiteral("customer"));
        }
        verify(f);
    }

    void workbenchAndRuns()
    {
        QStringList f;
        auto w = workbenchWithHits();
        f << check(w.get(), QStringLiteral("hits"));
        // The widest sending settings the settings window takes (server and address 50, name 30).
        db().exec(BoundSql(QStringLiteral("DELETE FROM M_MailSet")));
        db().exec(
            BoundSql(QStringLiteral("INSERT INTO M_MailSet (Mail_SV, Mail_Name, Mail_Addr, Mail_Port,"
                                    " Mail_Cnt, Mail_Sec, MAIL_R_No) VALUES (?, ?, ?, 58725, 100, 10, 0)"),
                {QStringLiteral("smtp.mail-server-of-the-provider.example-company.jp"),
                    QStringLiteral("トルバ商事株式会社　東京本社営業部　山田太郎お客様窓口担当"),
                    QStringLiteral("customer-support.tokyo-head-office@example-tolva.jp")}));
        // Each run window is created, checked and deleted in turn.
        for (const char *n : {"F60_HC_Mail", "F80_HC_FAX", "F80_HC_FAXEDIT"}) {
            QWidget *run = WindowRegistry::create(QString::fromLatin1(n), nullptr);
            run->setObjectName(QString::fromLatin1(n));
            f << check(run, {});
            delete run;
        }
        {
            // Built with an empty string and checked in that state.
            mail::F61_HC_MailEDIT e(QString {});
            f << check(&e, {});
        }
        // The label window is checked as opened, then again after choosing the option and tick;
        // both controls are clicked only when present.
        QWidget *labels = WindowRegistry::create(QStringLiteral("F70_HC_DM"), nullptr);
        labels->setObjectName(QStringLiteral("F70_HC_DM"));
        f << check(labels, QStringLiteral("sheet"));
        for (const char *opt : {"Opt_PRT_2"}) {
            if (auto *o = labels->findChild<QRadioButton *>(QString::fromLatin1(opt)))
                o->click();
            if (auto *free = labels->findChild<QAbstractButton *>(QStringLiteral("Chk_POST_Limit")))
                free->click();
            f << check(labels, QStringLiteral("postcard"));
        }
        // Closed before deletion so its close handling runs.
        labels->close();
        delete labels;
        {
            // Built over every customer the fixture holds.
            customer::F11_Cust_Check c(customer::test::allCustomers());
            f << check(&c, {});
        }
        verify(f);
    }

    // The FAX window once a text is chosen: its notice points at the edit button.
    void faxWindowWithText()
    {
        // The edit text and the FAX settings both carry number 2, so the FAX window finds a chosen
        // text.
        db().exec(
            BoundSql(QStringLiteral("INSERT INTO M_FAX_SEND_EDIT (FAX_R_No, FAXTitle, FAXHonbun1, "
                                    "FAXHonbun2, LastUpdate) VALUES (2, ?, ?, ?, '2026/03/01 10:00:00')"),
                {QStringLiteral("新製品のご案内"), QStringLiteral("拝啓"), QStringLiteral("本文")}));
        db().exec(BoundSql(QStringLiteral("DELETE FROM M_FAXSet")));
        db().exec(BoundSql(QStringLiteral("INSERT INTO M_FAXSet (FAX_No, FAX_R_No) VALUES (1, 2)")));
        std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("F80_HC_FAX"), nullptr));
        w->setObjectName(QStringLiteral("F80_HC_FAX"));
        verify(check(w.get(), QStringLiteral("text chosen")));
    }

    void historyWindow()
    {
        QStringList f;
        // A label recipient whose postal code was stored full-width.
        test::addCustomer(8,
            {{"CompName_Kanji", QStringLiteral("鈴木商事")}, {"ZipCD", QStringLiteral("100－0005")},
                {"Todo", QStringLiteral("東京都")}, {"addr1", QStringLiteral("千代田区")},
                {"addr2", QStringLiteral("丸の内１－１")}});
        // Customer 8 is added as a recipient of the newest label run, the one with the highest
        // DMNo.
        const RowSet dm = db().select(BoundSql(QStringLiteral("SELECT MAX(DMNo) AS N FROM T_DM_KANRI")));
        test::FixtureDb::addDmRecipient(dm.text(0, "N").toInt(), 8);
        history::F20_RIREKI w;
        // The mode buttons choose the mode; the handler reads which one is down.
        auto choose
            = [&w](int mode) { w.findChild<QPushButton *>(QStringLiteral("Opt_Sel_%1").arg(mode))->click(); };
        // Each of the three modes is chosen and checked in turn.
        for (int mode = 0; mode < 3; ++mode) {
            choose(mode);
            f << check(&w, QStringLiteral("mode %1").arg(mode));
        }
        {
            // A tracked run with its click counts fetched: the widest date and a 4-digit count.
            test::HttpTestServer http;
            // Click counts are fetched from the local test server, and every mail run is given the
            // tracking ID whose CSV route is served below.
            AppSettings::save(
                QStringLiteral("SETUP"), QString::fromLatin1(settingkey::kClickUrl), http.url(""));
            db().exec(BoundSql(QStringLiteral("UPDATE T_MAIL_SEND_DATA SET ClickTrackID = 'P2026'")));
            QString csv;
            // 1000 lines make a four-digit count. The minutes run from 00 to 59 padded to two
            // digits, so i=65 gives "11:05" again.
            for (int i = 0; i < 1000; ++i)
                csv += QStringLiteral("LWSV,7,2024/12/28 11:%1,ページA,http://x/a\r\n")
                           .arg(i % 60, 2, 10, QLatin1Char('0'));
            http.setRoute("/lw/P2026.csv", 200, Cp932Codec::fromUnicode(csv));
            // Switching to mode 1 and back to 0 chooses mode 0 afresh after the UPDATE, before the
            // fetch handler runs.
            choose(1);
            choose(0);
            w.Cmd_LW_Get_Click();
            f << check(&w, QStringLiteral("click tracking"));
        }
        // One detail row per mode, in that mode's field layout; the FAX row has nine fields, the
        // others seven.
        const QList<QStringList> rows
            = {{"", "1", "2024/03/01 10:20:30", "春のご案内", "info@example.jp", "AB12", "本文"},
                {"", "1", "2024/03/01 10:20:30", "年賀状", "0", "", "ご担当者"},
                {"", "1", "2024/03/01 10:20:30", "FAX案内", "ご案内", "", "挨拶文", "内容文", "0"}};
        for (int mode = 0; mode < 3; ++mode) {
            history::F21_MailDetA d(mode, rows.at(mode));
            f << check(&d, QStringLiteral("mode %1").arg(mode));
        }
        verify(f);
    }

    void staffWindow()
    {
        QStringList f;
        // The numbers, names, address and e-mail addresses as long as the boxes take them, shown
        // read-only.
        db().exec(BoundSql(
            QStringLiteral("UPDATE M_Chag SET TelNo = ?, MovNo = ?, FAXNo = ?, ChagName_Kanji = ?, "
                           "ChagName_Kana = ?, PostName = ?, Address = ?, EMAIL_PC = ?, EMAIL_Mov = ?"),
            {QStringLiteral("03-1234-5678-9012345"), QStringLiteral("090-1234-5678-901234"),
                QStringLiteral("03-9876-5432-1098765"), QString(50, QChar(0x5C71)), // 山
                QString(50, QChar(0xFF8F)), QString(50, QChar(0x8AB2)),
                QString(100, QChar(0x4E01)), // ﾏ, 課, 丁
                QString(38, QLatin1Char('m')) + QStringLiteral("@example.com"),
                QString(38, QLatin1Char('m')) + QStringLiteral("@example.com")}));
        // Created raw and deleted at the end, after the scripted answers are cleared.
        QWidget *w = WindowRegistry::create(QStringLiteral("F03_EmpMst"), nullptr);
        w->setObjectName(QStringLiteral("F03_EmpMst"));
        f << check(w, QStringLiteral("view"));
        // The postal-code look-up fills the boxes; the code keeps showing whole.
        test::insertInto("M_ZipCode",
            {{"PostNo", "0600000"}, {"Todofuken", QStringLiteral("北海道")},
                {"Shicho", QStringLiteral("札幌市中央区")}, {"Choumei", QStringLiteral("大通西")}});
        // The add button is clicked first so the postal-code box is writable; the code entered
        // matches the M_ZipCode row just inserted.
        w->findChild<QPushButton *>(QStringLiteral("Cmd_New"))->click();
        w->findChild<QLineEdit *>(QStringLiteral("Txt_ZipCD"))->setText(QStringLiteral("060-0000"));
        w->findChild<QPushButton *>(QStringLiteral("Cmd_PostAddr"))->click();
        f << check(w, QStringLiteral("look-up"));
        w->findChild<QPushButton *>(QStringLiteral("Cmd_Cancel"))->click();
        // New is followed by the add check, Cancel leaves the add state unchecked, and Upd is
        // followed by the edit check. A missing button is skipped, and the state is checked
        // anyway.
        for (const char *b : {"Cmd_New", "Cmd_Cancel", "Cmd_Upd"}) {
            if (auto *button = w->findChild<QPushButton *>(QString::fromLatin1(b)))
                button->click();
            if (QLatin1String(b) != QLatin1String("Cmd_Cancel"))
                f << check(w,
                    QLatin1String(b) == QLatin1String("Cmd_New") ? QStringLiteral("add")
                                                                 : QStringLiteral("edit"));
        }
        fx->services.messages.answers.clear();
        delete w;
        verify(f);
    }

    void masterDownload()
    {
        test::HttpTestServer http;
        // Points the master update at the local server; NET_Mode is set alongside before the
        // update runs.
        AppSettings::save(
            QStringLiteral("SETUP"), QString::fromLatin1(settingkey::kUpdateUrl), http.url("/m/"));
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("NET_Mode"), 1);
        // Every master newer on the server; the small classes' file is one field short, so its
        // row ends in the error text after its progress bar was shown.
        const QString v = QStringLiteral("2024/03/01 12:00");
        // A version page listing five master files, each with the same date between 【】, served in
        // CP932 like the files themselves.
        QString page = QStringLiteral("<html><body>PATRONAREL【2.0.0】<br>");
        for (const char *file :
            {"QRX_SUB_GDD.DSD", "qrx_sub_gcd.dsd", "QRX_SUB_GSD.DSD", "QRX_SUB_TOD.DSD", "QRX_SUB_CID.DSD"})
            page += QString::fromLatin1(file) + QStringLiteral("【") + v + QStringLiteral("】<br>");
        http.setRoute(
            "/m/ver_info.html", 200, Cp932Codec::fromUnicode(page + QStringLiteral("</body></html>")));
        http.setRoute("/m/QRX_SUB_GDD.DSD", 200, Cp932Codec::fromUnicode(QStringLiteral("製造業\n卸売業\n")));
        http.setRoute("/m/QRX_SUB_GCD.DSD", 200,
            Cp932Codec::fromUnicode(QStringLiteral("製造業,食料品製造業,0901\r\n")));
        http.setRoute("/m/QRX_SUB_GSD.DSD", 200,
            Cp932Codec::fromUnicode(QStringLiteral("製造業,食料品製造業,パン製造業\n")));
        http.setRoute(
            "/m/QRX_SUB_TOD.DSD", 200, Cp932Codec::fromUnicode(QStringLiteral("01,北海道\n13,東京都\n")));
        http.setRoute(
            "/m/QRX_SUB_CID.DSD", 200, Cp932Codec::fromUnicode(QStringLiteral("13,東京都,13103,港区\n")));
        F33_GyoMST w;
        w.setObjectName(QStringLiteral("F33_GyoMST"));
        w.show();
        // Runs the whole download. The label of row 2 must hold the error text before the layout
        // of that failed state is checked.
        w.UpdateMasterData();
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbl_state_2"))->text(),
            QStringLiteral(" 取得時にエラーが発生しました。"));
        verify(check(&w, QStringLiteral("failed row")));
    }

    void incomingCall()
    {
        customer::F93_CTI_Window w;
        w.setObjectName(QStringLiteral("F93_CTI_Window"));
        // The window is checked first with no call shown.
        verify(check(&w, {}));
        // The longest number a call carries (20 digits) in each outcome of the look-up.
        using Outcome = customer::CallerLookup::Outcome;
        w.setTel(QStringLiteral("12345678901234567890"));
        // Each outcome is shown in turn with the same 20-digit number and a 30-character match,
        // and each state is verified on its own.
        const std::pair<Outcome, const char *> outcomes[] = {{Outcome::Found, "found"},
            {Outcome::NotFound, "not found"}, {Outcome::Busy, "busy"}, {Outcome::Failed, "failed"}};
        for (const auto &[outcome, state] : outcomes) {
            customer::CallerLookup found;
            found.outcome = outcome;
            // A customer name holds 30 characters.
            found.match = {
                123456, QStringLiteral("株式会社山田商事東京本社営業部第一販売促進課担当窓口受付係長"), {}};
            w.showLookup(found);
            verify(check(&w, QString::fromLatin1(state)));
        }
    }
};

TOLVA_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
