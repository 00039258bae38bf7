/*
 * Shows each of the program's message boxes with its longest values over a small window near the
 * lower right corner of a 1024×768 offscreen screen, and checks the box that appears. Each data
 * row holds a function that opens one box. The test function schedules a zero-delay timer and then
 * calls that function; the timer fires inside the box's modal loop, finds the active modal box,
 * collects findings against the screen's available area and closes it with Ok. main writes the
 * screen description and picks the offscreen platform before QApplication exists. initTestCase
 * then confirms that screen and sets the title, database path and support address the boxes read.
 */
#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/Counters.h"
#include "common/ErrorText.h"
#include "common/SettingKeys.h"
#include "mail/MailTransport.h"
#include "testsupport/BoxCheck.h"
#include "testsupport/TestMain.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/FittedMessageBox.h"
#include "ui/Services.h"

#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <functional>

using namespace tolva;

using ShowBox = std::function<void(QWidget *)>;
// Lets the data column of fitsTheScreen_data hold a std::function.
Q_DECLARE_METATYPE(ShowBox)

namespace {

// Joins the lines of the question texts below.
const QString kCrLf = QStringLiteral("\r\n");

// A folder path of 200 characters, as a file server's share may give.
QString longPath()
{
    QString path = QStringLiteral("/mnt/fileserver/営業部/顧客管理システム/");
    // The prefix is 29 characters and each 18-character segment adds to it: nine segments reach
    // 191, the file name brings the path to 199, so left(200) cuts nothing here.
    for (int i = 1; path.size() < 190; ++i)
        path += QStringLiteral("archive_%1_backup/").arg(i, 2, 10, QLatin1Char('0'));
    path += QStringLiteral("TOLVA.db");
    return path.left(200);
}

QString longName()
{
    return QString(50, QChar(0x6F22)); // 50 × 漢
}

QString longDescription()
{
    return QStringLiteral("unable to open database file: ") + longPath();
}

QString counts()
{
    // Six-digit counts, the widest the send run's lines are given here.
    return QStringLiteral("送信済件数：999999件\r\nエラー件数：999999件");
}

} // namespace

// Every box of the program, shown through the real box on a 1024×768 screen over a window in
// the screen's lower right corner, with its longest values: it fits the screen, shows its whole
// text and its buttons, and is as wide as its title needs.
class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The boxes take their titles and texts from these globals and settings, so they are set
        // once before any row runs.
        globals().appTitle = QStringLiteral("TOLVA 顧客管理システム");
        globals().dbPath = longPath();
        AppSettings::save(QString::fromLatin1(kSectionSetup), QStringLiteral("SUPPORT_ADDRESS"),
            QStringLiteral("customer-support-department.helpdesk@tolva-kokyaku-kanri.example.co.jp"));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Every row depends on the screen that main configured; a different screen fails here
        // before any box is shown.
        QCOMPARE(screen.size(), QSize(1024, 768));
    }

    void fitsTheScreen_data()
    {
        QTest::addColumn<ShowBox>("show");
        auto row = [](const char *name, ShowBox show) { QTest::newRow(name) << show; };
        // Wraps a direct call to the messages service with Ok as the only button and the default.
        auto box = [](QMessageBox::Icon icon, const QString &title, const QString &text) {
            return ShowBox([=](QWidget *parent) {
                Services::messages().show(parent, icon, title, text, QMessageBox::Ok, QMessageBox::Ok);
            });
        };
        const QString app = QStringLiteral("TOLVA 顧客管理システム");
        // One row per protocol, each with that protocol's refusal text between the stop notice and
        // the counts.
        for (const auto protocol : {mail::MailProtocol::Smtp, mail::MailProtocol::Pop})
            row(protocol == mail::MailProtocol::Smtp ? "send run: no STARTTLS" : "send run: no STLS",
                box(QMessageBox::Warning, app,
                    QStringLiteral("メールの送信を中止しました。\r\n\r\n")
                        + mail::MailTransport::plainPasswordRefusal(protocol) + QStringLiteral("\r\n\r\n")
                        + counts()));
        row("send run: history not recorded",
            box(QMessageBox::Critical, app,
                QStringLiteral("送信履歴を記録できなかったため、メールの送信を中止しました。\r\n"
                               "（他のパソコンがデータベースを使用中の可能性があります。）\r\n\r\n")
                    + counts() + QStringLiteral("\r\n未送信件数：999999件\r\n\r\n【") + longDescription()
                    + QStringLiteral("】")));
        // These rows call the program's own functions, so their title and text are composed as in
        // the program.
        row("standard error box", [](QWidget *parent) {
            showStandardError(parent, QStringLiteral("F01_CUST_MAIN"), QStringLiteral("cmd_cust_upd_Click"),
                longDescription());
        });
        row("start error box",
            box(QMessageBox::Critical, QStringLiteral("F02_MainMenu(Form_Load) ErrNo:12"),
                standardErrorText(longDescription())));
        row("reader error box", [](QWidget *parent) {
            showReaderError(parent, QStringLiteral("自社情報取得"), longDescription());
        });
        row("database read-only", [](QWidget *parent) { showDbOpenFailure(parent, DbOpenStatus::ReadOnly); });
        row("database missing", [](QWidget *parent) { showDbOpenFailure(parent, DbOpenStatus::Missing); });
        row("database damaged",
            [](QWidget *parent) { showDbOpenFailure(parent, DbOpenStatus::Unrecognised); });
        row("counter failure", [](QWidget *parent) { showCounterFailure(parent, CounterKind::NomalKnrNo); });
        row("hit-list CSV question",
            box(QMessageBox::Question, QStringLiteral("顧客情報CSVファイル保存確認"),
                QStringLiteral("顧客情報CSVファイルを保存します。(99999件)") + kCrLf
                    + QStringLiteral("※保存先ハードディスクに十分な空き容量があることを確認してください。")
                    + kCrLf + QStringLiteral("保存してもよろしいですか？") + kCrLf
                    + QStringLiteral("【保存先：") + longPath()
                    + QStringLiteral("/顧客情報(20241231235959).csv】")));
        row("customer delete question",
            box(QMessageBox::Question, app,
                QStringLiteral("名前・会社名：") + longName() + QStringLiteral(" 様のデータを削除します。")
                    + kCrLf + QStringLiteral("よろしいですか？")));
        row("staff deleted elsewhere",
            box(QMessageBox::Information, app,
                QStringLiteral("社員番号：9999999999 "
                               "のデータは他のパソコンで削除されているため、更新できませんでした。")));
        row("own company first",
            box(QMessageBox::Information, app,
                app
                    + QStringLiteral("のご利用には、先に自社・店舗情報の登録が必要です。\r\n"
                                     "自社・自店舗情報を登録してください。")));
        row("postal codes missing",
            box(QMessageBox::Information, app,
                QStringLiteral("郵便番号データがまだ読み込まれていません。\n"
                               "メインメニューの「環境設定」→「郵便番号管理」で郵便番号辞書ファイルから"
                               "読み込んでください。")));
        row("CTI start",
            box(QMessageBox::Critical, app + QStringLiteral(" CTI機器起動エラー"),
                QStringLiteral("CTI機器(リンガ)を起動できませんでした。(オープンエラー）\r\n"
                               "CTI機器の電源、接続、ドライバーのインストールなどを確認してください。")));
        row("bulk delete done",
            box(QMessageBox::Information, app, QStringLiteral("顧客情報を削除しました。")));
        row("title with a suffix",
            box(QMessageBox::Information, app + QStringLiteral("郵便番号管理"),
                QStringLiteral("指定されたファイルが正しくありません。")));
        // A one-character text under a title, so the box's width rests on the title alone.
        row("no program", box(QMessageBox::Warning, QStringLiteral("起動エラー"), QStringLiteral("？")));
    }

    void fitsTheScreen()
    {
        QFETCH(ShowBox, show);
        QWidget parent;
        parent.resize(400, 300);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Places the 400×300 window 20 pixels from the right and bottom edges of the available
        // area, so a box centred on it would cross the screen's edge unless it is moved onto the
        // screen.
        parent.move(area.right() - 420, area.bottom() - 320);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QStringList findings;
        bool seen = false;
        // Runs once show() below has entered the box's modal loop; with no modal box it returns,
        // seen stays false and the row fails.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            // Lets pending layout and move events reach the box before it is measured.
            QTest::qWait(50);
            const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            const auto *fitted = dynamic_cast<const FittedMessageBox *>(box);
            // A FittedMessageBox is checked against the text it was given, any other box against
            // the text of its label.
            const QString text = fitted ? fitted->givenText() : label ? label->text() : QString();
            findings = test::messageBoxFindings(*box, text, box->screen()->availableGeometry());
            if (qEnvironmentVariableIsSet("BOXPICS"))
                box->grab().save(QStringLiteral("/tmp/boxpics/%1.png").arg(QTest::currentDataTag()));
            // Ends the modal loop, so show() returns and the checks below run.
            box->done(QMessageBox::Ok);
        });
        show(&parent);
        QVERIFY(seen);
        // Each finding is one line of the failure message.
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    }
};

// A 1024×768 screen, the smallest the program is made for.
int main(int argc, char *argv[])
{
    tolva::test::isolateEnvironment();
    const QString config = tolva::test::isolatedRoot() + QStringLiteral("/screen.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // A single 1024×768 screen at 96 logical DPI with a device pixel ratio of 1.
    file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1024, "height": 768,
        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    // Set before QApplication is constructed, since the platform plugin and its configuration file
    // are chosen then.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    // Fixes font metrics at 96 DPI, so the measured box sizes do not depend on the machine.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMessageBoxes tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_messageboxes.moc"
