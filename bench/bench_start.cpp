// Start of the main program to its painted login window, beside a bare Qt dialog with the same
// controls, texts and fonts: each a process of its own, started in alternated pairs, timed from
// the start of the process to the end of the window's first paint.
// Run on demand: ./build/bench/bench_start [pairs]
#include "common/AppSettings.h"
#include "common/InstanceLock.h"
#include "common/ProcessSettings.h"
#include "common/StartToken.h"
#include "shell/StartProcedure.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"
#include "ui/Look.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace tolva;

namespace {

// In a child: the first paint of the named window ends the process, after the paint. The
// program's instance lock goes as at a normal end, so the next start finds none.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(const char *window, QString lock = {}) : m_window(window), m_lock(std::move(lock)) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()
            && watched->objectName() == QLatin1String(m_window)) {
            m_seen = true;
            QTimer::singleShot(0, [this] {
                const char line[] = "painted\n";
                [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line, sizeof line - 1);
                if (!m_lock.isEmpty())
                    QFile::remove(m_lock);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    const char *m_window;
    QString m_lock;
    bool m_seen = false;
};

void watchLogin()
{
    QCoreApplication::instance()->installEventFilter(
        new FirstPaint("F00_Login", InstanceLock::defaultPath()));
}

// The login window's controls, places, texts and fonts, and nothing of the program.
int bareDialog(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.installEventFilter(new FirstPaint("bare"));
    QDialog d;
    d.setObjectName(QStringLiteral("bare"));
    d.setFont(uiFont(9));
    d.setWindowTitle(QStringLiteral("TOLVA 顧客管理システム　Ver 2.0.0 -ログイン-"));
    d.setFixedSize(460, 236);
    auto *top = new QLabel(&d);
    top->setGeometry(0, 0, 460, 56);
    auto *banner = new QLabel(QStringLiteral("TOLVA 顧客管理システム"), top);
    banner->setGeometry(12, 4, 300, 26);
    banner->setFont(uiFont(14, true));
    (new QLabel(QStringLiteral("　Ver 2.0.0"), top))->setGeometry(12, 32, 200, 18);
    (new QLabel(QStringLiteral("2026年12月13日 9時30分"), top))->setGeometry(250, 32, 200, 18);
    auto *info = new QLabel(
        QStringLiteral(
            "初めてご利用の場合は、ログインID「1」と管理者の初期パスワードでログインしてください。"),
        &d);
    info->setGeometry(4, 58, 452, 34);
    info->setWordWrap(true);
    auto *pane = new QWidget(&d);
    pane->setGeometry(10, 94, 330, 108);
    (new QLabel(QStringLiteral("ログインID"), pane))->setGeometry(6, 8, 90, 30);
    auto *id = new QLineEdit(pane);
    id->setGeometry(100, 6, 150, 34);
    id->setFont(uiFont(14, true));
    (new QLabel(QStringLiteral("パスワード"), pane))->setGeometry(6, 46, 90, 28);
    auto *pass = new QLineEdit(pane);
    pass->setGeometry(100, 46, 150, 28);
    pass->setEchoMode(QLineEdit::Password);
    auto *login = new QPushButton(QStringLiteral("ログイン"), &d);
    login->setGeometry(350, 96, 100, 62);
    login->setFont(uiFont(12, true));
    (new QPushButton(QStringLiteral("終了"), &d))->setGeometry(350, 164, 100, 36);
    (new QPushButton(QStringLiteral("DB参照↓(共有）"), &d))->setGeometry(10, 214, 140, 28);
    d.show();
    return app.exec();
}

struct Start
{
    double ms = -1; // to the "painted" line
    double cpuMs = 0; // user and system time of the whole process
    long majorFaults = 0;
    long waits = 0; // voluntary context switches: the process waited for something
};

// Starts this program in the given mode and times it to its "painted" line.
Start timedStart(const char *self, const char *mode)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char *args[] = {const_cast<char *>(self), const_cast<char *>(mode), nullptr};
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    Start s;
    if (rc == 0) {
        char buf[16];
        if (::read(out[0], buf, sizeof buf) > 0)
            s.ms = t.nsecsElapsed() / 1e6;
        int status = 0;
        rusage use {};
        wait4(pid, &status, 0, &use);
        s.cpuMs = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3
            + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
        s.majorFaults = use.ru_majflt;
        s.waits = use.ru_nvcsw;
    }
    ::close(out[0]);
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "program") == 0) {
        applyProcessSettings(); // as main() does
        qAddPreRoutine(watchLogin);
        char token[sizeof kStartToken];
        std::memcpy(token, kStartToken, sizeof token);
        char *args[] = {argv[0], token, nullptr};
        return shell::runMain(2, args);
    }
    if (argc > 1 && std::strcmp(argv[1], "bare") == 0)
        return bareDialog(argc, argv);

    test::isolateEnvironment(); // the children share its settings, data folder and database
    const int pairs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;
    QCoreApplication app(argc, argv);
    test::FixtureDb fx;
    AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("DBPATH"), fx.path());
    AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("INIT"), QStringLiteral("1"));
    AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("FIRST"), QStringLiteral("1"));
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();

    // One of each first, untimed: the file cache holds the libraries and fonts for both.
    timedStart(self.constData(), "program");
    timedStart(self.constData(), "bare");
    std::vector<double> program, bare, programCpu, bareCpu, programWaits, bareWaits;
    for (int i = 0; i < pairs; ++i) {
        const bool programFirst = i % 2 == 0;
        const Start a = timedStart(self.constData(), programFirst ? "program" : "bare");
        const Start b = timedStart(self.constData(), programFirst ? "bare" : "program");
        if (a.ms < 0 || b.ms < 0) {
            std::fprintf(stderr, "a start did not paint its window\n");
            return 1;
        }
        const Start &p = programFirst ? a : b;
        const Start &q = programFirst ? b : a;
        program.push_back(p.ms);
        bare.push_back(q.ms);
        programCpu.push_back(p.cpuMs);
        bareCpu.push_back(q.cpuMs);
        programWaits.push_back(double(p.waits));
        bareWaits.push_back(double(q.waits));
    }
    const double p = median(program), b = median(bare);
    std::printf(
        "login window painted: median %.1f ms; bare dialog: median %.1f ms (%d pairs)\n", p, b, pairs);
    std::printf("CPU time: median %.1f ms and %.1f ms; waits: median %.0f and %.0f\n", median(programCpu),
        median(bareCpu), median(programWaits), median(bareWaits));
    std::printf("RESULT start_login_over_bare %.2f goal <= 1.2\n", b > 0 ? p / b : 0.0);
    return 0;
}
