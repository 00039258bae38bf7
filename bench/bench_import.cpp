// Customer import of generated rows beside the sqlite3 command line's .import of the same rows,
// in one run: once through the import classes (read, checked, committed), once through the import
// window's own handlers as a user meets them (file read and listed, then added), offscreen.
// Then the peak memory of reading two hostile 100 MB files through the import window's button,
// each in a child process of its own (the baseline: the same child reading a header-only file).
// Run on demand: ./build/bench/bench_import [rows]
#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "common/ProcessSettings.h"
#include "maintenance/F52_Import.h"
#include "maintenance/ImportChecks.h"
#include "maintenance/ImportCommit.h"
#include "maintenance/ImportFile.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolva;

namespace {

const char kHostileChild[] = "--hostile-child";

const char kHeader[] = "顧客番号,区分,種別,名前・会社名カナ,名前・会社名,部署,担当者,郵便番号,都道府県,市区町村,"
                       "町大字、番地,ビル名など,電話番号(1),電話番号(2),メールアドレス,FAX番号,ホームページ,業種,性別,"
                       "誕生日,ﾒｰﾙ送信,FAX送信,DM送付,備考,フリー\r\n";

// The peak resident memory of this process so far, in MiB.
double peakRssMib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Child: reads one file as the user does (the button, the file dialog, Yes) and prints its peak.
int hostileChild(int argc, char *argv[], const QString &path)
{
    QApplication app(argc, argv);
    test::FixtureDb fx;
    test::ScopedServices services;
    F52_Import w;
    w.show();
    services.files.answers << path;
    services.messages.answers << QMessageBox::Yes;
    QElapsedTimer timer;
    timer.start();
    w.findChild<QPushButton *>(QStringLiteral("cmd_view"))->click();
    std::printf("%.1f %lld\n", peakRssMib(), static_cast<long long>(timer.elapsed()));
    return 0;
}

// Runs the child on a file; its peak in MiB, or -1.
double childPeak(const QString &self, const QString &path, qint64 *ms)
{
    QProcess child;
    child.start(self, {QString::fromLatin1(kHostileChild), path});
    child.waitForFinished(-1);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    *ms = out.value(1).toLongLong();
    return child.exitCode() == 0 && !out.value(0).isEmpty() ? out.value(0).toDouble() : -1;
}

int hostileFiles(const QString &self)
{
    QTemporaryDir dir;
    const qsizetype size = 100 * 1024 * 1024;
    const QByteArray header = Cp932Codec::fromUnicode(QString::fromUtf8(kHeader));
    struct Case
    {
        const char *name;
        QByteArray body;
    };
    const Case cases[] = {{"header only", {}}, {"one line of commas", QByteArray(size, ',')},
        {"one long item", QByteArray(size, 'x')}};
    double peak = 0;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_') + ".csv");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(header) != header.size() || f.write(c.body) != c.body.size())
            return 1;
        f.close();
        qint64 ms = 0;
        const double mib = childPeak(self, path, &ms);
        std::printf("%s (%lld MB): peak %.0f MiB, %lld ms\n", c.name, static_cast<long long>(f.size() >> 20),
            mib, static_cast<long long>(ms));
        if (mib < 0)
            return 1;
        if (!c.body.isEmpty())
            peak = std::max(peak, mib);
    }
    std::printf("RESULT import_hostile_peak_rss_mib %.0f goal <= 400\n", peak);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    test::isolateEnvironment();
    if (argc > 2 && QByteArray(argv[1]) == kHostileChild) {
        applyProcessSettings();
        return hostileChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    masterCache().freeItemLabel = QStringLiteral("フリー項目");
    masterCache().todoList = MasterList<TodoRec>(QList<TodoRec> {TodoRec {"13", "東京都"}});
    masterCache().shikuList = MasterList<ShikuRec>({{"13", "東京都", "13103", "港区"}});

    QString text = QStringLiteral(
        "顧客番号,区分,種別,名前・会社名カナ,名前・会社名,部署,担当者,郵便番号,都道府県,市区町村,"
        "町大字、番地,ビル名など,電話番号(1),電話番号(2),メールアドレス,FAX番号,ホームページ,業種,性別,"
        "誕生日,ﾒｰﾙ送信,FAX送信,DM送付,備考,フリー\r\n");
    for (int i = 1; i <= rows; ++i)
        text += QStringLiteral("%1,顧客,個人,ﾔﾏﾀﾞ ﾀﾛｳ,山田太郎%1,,,105-0011,東京都,港区,芝公園1-2-%1,ビル,"
                               "03-1234-5678,,taro%1@example.jp,,,,男,1980/01/05,○,×,○,備考,自由\r\n")
                    .arg(i);
    test::FixtureDb fx;
    QTemporaryDir dir;
    const QString utf8 = dir.filePath(QStringLiteral("rows.csv"));
    {
        QFile f(utf8);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    }
    const QByteArray bytes = Cp932Codec::fromUnicode(text);

    const QString cp932 = dir.filePath(QStringLiteral("ROWS.CSV"));
    {
        QFile f(cp932);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    test::ScopedServices services;

    // Five rounds, each the command line's import, then ours, then the window's, over an emptied
    // customer table; medians.
    std::vector<double> cli, ours, reading, window, windowRead;
    QElapsedTimer timer;
    for (int round = 0; round < 5; ++round) {
        db().exec(BoundSql(QStringLiteral("DELETE FROM T_CUST_MAIN")));
        db().close();
        QProcess::execute(
            QStringLiteral("sqlite3"), {fx.path(), QStringLiteral("DROP TABLE IF EXISTS imported")});
        timer.start();
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"),
            {fx.path(), QStringLiteral(".mode csv"),
                QStringLiteral(".import ") + utf8 + QStringLiteral(" imported")});
        sqlite.waitForFinished(-1);
        cli.push_back(timer.nsecsElapsed() / 1e6);
        db().open();

        timer.restart();
        const ImportFile file(bytes);
        ImportChecks checks;
        QList<ImportRow> preview;
        int counter = 1;
        for (const QStringList &items : file.records().rows)
            preview << checks.checkNew(items, counter++);
        reading.push_back(timer.nsecsElapsed() / 1e6);
        const auto result = ImportCommit::run(preview, QStringLiteral("ROWS.CSV"));
        ours.push_back(timer.nsecsElapsed() / 1e6);
        if (result.outcome != ImportCommit::Outcome::Done || checks.ngCount() != 0) {
            std::printf("import failed: %s (NG %d)\n", qPrintable(result.error), checks.ngCount());
            return 1;
        }

        // The window: the file chooser and the confirmations answer at once.
        db().exec(BoundSql(QStringLiteral("DELETE FROM T_CUST_MAIN")));
        F52_Import w;
        w.show();
        QCoreApplication::processEvents();
        services.files.answers << cp932;
        services.messages.answers << QMessageBox::Yes << QMessageBox::Yes << QMessageBox::Ok;
        timer.restart();
        w.findChild<QPushButton *>(QStringLiteral("cmd_view"))->click();
        QCoreApplication::processEvents();
        windowRead.push_back(timer.nsecsElapsed() / 1e6);
        w.findChild<QPushButton *>(QStringLiteral("Cmd_ADD"))->click();
        QCoreApplication::processEvents();
        window.push_back(timer.nsecsElapsed() / 1e6);
        const int listed = w.findChild<QTreeWidget *>(QStringLiteral("Lsv_SRList"))->topLevelItemCount();
        const int added = db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN"))).toInt();
        if (listed != rows || added != rows) {
            std::printf("window import failed: %d listed, %d added\n", listed, added);
            return 1;
        }
    }
    for (auto *v : {&cli, &ours, &reading, &window, &windowRead})
        std::sort(v->begin(), v->end());
    const double cliMs = cli[2], importMs = ours[2], readMs = reading[2];
    std::printf("%d rows: sqlite3 .import %.0f ms, import %.0f ms (reading and checks %.0f ms)\n", rows,
        cliMs, importMs, readMs);
    std::printf("import window %.0f ms (file read and listed %.0f ms)\n", window[2], windowRead[2]);
    std::printf("RESULT import_ratio %.2f goal <= 5\n", importMs / cliMs);
    std::printf("RESULT import_window_ratio %.2f goal <= 6\n", window[2] / cliMs);
    return hostileFiles(QCoreApplication::applicationFilePath());
}
