// What a user sees on a real X server while a save waits for another PC. The test runs itself
// under xvfb-run (a copy of this program as the X client), with a second copy of the program as
// the other PC: it holds the file's write lock and grabs the screen through its own connection
// to the X server, so the grab shows what reached the server, not what this process drew.
#include "WindowFixture.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/XServerTest.h"
#include "ui/FittedMessageBox.h"
#include "ui/LockWaitFeedback.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;

namespace {

// The real box, answered with Yes once it is on the screen; its place is kept.
class RealBoxes : public MessageService
{
public:
    QRect lastBox;
    int shown = 0;
    QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) override
    {
        ++shown;
        FittedMessageBox box(icon, title, text, buttons, parent);
        box.setDefaultButton(def);
        QTimer::singleShot(600, &box, [&] {
            lastBox = box.frameGeometry();
            if (auto *yes = box.button(QMessageBox::Yes))
                yes->click();
            else
                box.accept();
        });
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
};

// Share of the pixels of `area` that are the same in both pictures.
double sameShare(const QImage &a, const QImage &b, const QRect &area)
{
    const QRect r = area.intersected(a.rect()).intersected(b.rect());
    if (r.isEmpty())
        return 0;
    qint64 same = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            same += (a.pixel(x, y) & 0xFFFFFF) == (b.pixel(x, y) & 0xFFFFFF);
    return double(same) / (qint64(r.width()) * r.height());
}

// The other PC: holds the write lock and grabs the screen when asked on its input.
int otherPc(const QString &dbPath)
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    d.setDatabaseName(dbPath);
    int rc = 0;
    if (!d.open() || !QSqlQuery(d).exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        rc = 2;
    } else {
        std::cout << "locked" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString command = QString::fromStdString(line);
            if (command.startsWith(QLatin1String("grab "))) {
                QGuiApplication::primaryScreen()->grabWindow(0).save(command.mid(5));
                std::cout << "grabbed" << std::endl;
            } else if (command == QLatin1String("commit")) {
                QSqlQuery(d).exec(QStringLiteral("COMMIT"));
                std::cout << "committed" << std::endl;
            }
        }
    }
    d.close();
    d = {};
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return rc;
}

class OtherPcProcess
{
public:
    explicit OtherPcProcess(const QString &dbPath)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--other-pc"), dbPath});
        ok = m_process.waitForStarted() && expect("locked");
    }
    ~OtherPcProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    bool ask(const QString &command, const char *answer)
    {
        m_process.write(command.toUtf8() + '\n');
        return expect(answer);
    }
    bool ok = false;

private:
    bool expect(const char *answer)
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(20000))
                return false;
        return m_process.readLine().trimmed() == answer;
    }
    QProcess m_process;
};

} // namespace

class TestLockWaitScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!tolva::test::underRealXServer())
            QSKIP("No X server could be started here (xvfb-run missing or failing): the screen of a "
                  "wait for another PC is not checked.");
    }

    // Save → はい while another PC holds the file: during the wait the screen shows the window
    // beneath where the question was, then the wait window; 中止 ends the wait with nothing
    // written and the window still in edit mode with the typed value.
    void saveWaitsVisiblyAndGivesUp()
    {
        WindowFixture fx;
        RealBoxes boxes;
        Services::setMessages(&boxes);
        installLockWaitFeedback();
        setLockWaitWindowDelayMs(700);
        insertCustomer(5, QStringLiteral("五"));
        auto w = fx.one(5);
        w->move(0, 0);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        click(w.get(), "cmd_cust_upd");
        QCOMPARE(w->custMode(), 2);
        child<QLineEdit>(w.get(), "txt_Addr3")->setText(QStringLiteral("打ち込み"));
        QTest::qWait(200);

        OtherPcProcess other(fx.db.path());
        QVERIFY2(other.ok, "the other PC could not lock the file");
        const QString dir = QDir::tempPath() + QStringLiteral("/lockwaitscreen-") + QString::number(getpid());
        QDir().mkpath(dir);

        QImage duringWait, waitWindowShot, windowBeneath, waitWindowOwn;
        QRect waitWindowArea;
        bool beneathShown = false;
        int steps = 0;
        const auto previous = Database::setLockWaitListener({});
        Database::setLockWaitListener([&](Database::LockWaitStage stage, qint64 ms) {
            const bool go = previous(stage, ms);
            if (stage != Database::LockWaitStage::Waiting)
                return go;
            ++steps;
            // Grabbed again until the screen shows the window beneath or the wait window comes:
            // a loaded X server may take the question off a moment late.
            if (!beneathShown && ms >= 300
                && (duringWait.isNull() || !tolva::test::WaitWatcher::waitWindow())) {
                windowBeneath = w->grab().toImage();
                if (other.ask(QStringLiteral("grab ") + dir + QStringLiteral("/wait.png"), "grabbed")) {
                    duringWait.load(dir + QStringLiteral("/wait.png"));
                    const QRect boxOnWindow = boxes.lastBox.translated(-w->mapToGlobal(QPoint(0, 0)));
                    beneathShown = sameShare(duringWait.copy(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())),
                                       windowBeneath, boxOnWindow)
                        > 0.97;
                }
            }
            if (QWidget *ww = tolva::test::WaitWatcher::waitWindow();
                ww && waitWindowShot.isNull() && steps > 40) {
                waitWindowArea = QRect(ww->mapToGlobal(QPoint(0, 0)), ww->size());
                waitWindowOwn = ww->grab().toImage();
                if (other.ask(QStringLiteral("grab ") + dir + QStringLiteral("/window.png"), "grabbed"))
                    waitWindowShot.load(dir + QStringLiteral("/window.png"));
                if (auto *abort = ww->findChild<QPushButton *>(QStringLiteral("cmd_Abort")))
                    QTest::mouseClick(abort, Qt::LeftButton);
            }
            return go;
        });
        click(w.get(), "cmd_cust_Set");
        Database::setLockWaitListener(previous);
        Services::setMessages(nullptr);

        QCOMPARE(boxes.shown, 1); // the question; 中止 adds no box
        QVERIFY(!boxes.lastBox.isEmpty());
        QVERIFY2(!duringWait.isNull(), "no screen grab during the wait");
        // Where the question was, the screen shows the window beneath it.
        const QRect boxOnWindow = boxes.lastBox.translated(-w->mapToGlobal(QPoint(0, 0)));
        const double same = sameShare(
            duringWait.copy(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())), windowBeneath, boxOnWindow);
        QVERIFY2(same > 0.97,
            qPrintable(QStringLiteral("the answered question's area matches the window "
                                      "beneath in %1 of its pixels")
                           .arg(same)));
        // The wait window is on the screen as it draws itself.
        QVERIFY2(!waitWindowShot.isNull(), "the wait window never showed");
        const double shown
            = sameShare(waitWindowShot.copy(waitWindowArea), waitWindowOwn, waitWindowOwn.rect());
        QVERIFY2(shown > 0.97,
            qPrintable(QStringLiteral("the wait window is on the screen in %1 of its pixels").arg(shown)));

        QCOMPARE(w->custMode(), 2);
        QCOMPARE(child<QLineEdit>(w.get(), "txt_Addr3")->text(), QStringLiteral("打ち込み"));
        QVERIFY(other.ask(QStringLiteral("commit"), "committed"));
        QVERIFY(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString() != QStringLiteral("打ち込み"));
        QDir(dir).removeRecursively();
        setLockWaitWindowDelayMs(2000);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--other-pc") == 0) {
        QApplication app(argc, argv);
        return otherPc(QString::fromLocal8Bit(argv[2]));
    }
    // Run under a fresh X server once; where none can start, run as is and skip.
    if (const std::optional<int> rc = tolva::test::runUnderXServer(argc, argv))
        return *rc;
    tolva::test::isolateEnvironment();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tolva::installUiFont();
    TestLockWaitScreen tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_lockwaitscreen.moc"
