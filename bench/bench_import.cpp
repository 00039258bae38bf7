// Customer import of generated rows beside the sqlite3 command line's .import of the same rows,
// in one run: once through the import classes (read, checked, committed), once through the import
// window's own handlers as a user meets them (file read and listed, then added), offscreen.
// Then, each read in a child process of its own through the import window's button (the window
// shown and painted): the peak memory per row of a large file (10,000 and 200,000 rows, the
// growth between them per row), and the peak memory and time of hostile 100 MB files (the
// baseline: the same child reading a header-only file), with the longest stall of the window's
// event loop meanwhile.
// Run on demand: ./build/bench/bench_import [rows] (the 200,000-row reads take about 1 GB: run alone)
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
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolva;

namespace {

const char kReadChild[] = "--read-child";

const char kHeader[]
    = "顧客番号,区分,種別,名前・会社名カナ,名前・会社名,部署,担当者,郵便番号,都道府県,市区町村,"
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

void useBenchMasters()
{
    masterCache().freeItemLabel = QStringLiteral("フリー項目");
    masterCache().todoList = MasterList<TodoRec>(QList<TodoRec> {TodoRec {"13", "東京都"}});
    masterCache().shikuList = MasterList<ShikuRec>({{"13", "東京都", "13103", "港区"}});
}

// Child: reads one file as the user does (the button, the file dialog, Yes), lets the window
// paint, and prints its peak RSS, the time and the longest gap between turns of the event loop.
int readChild(int argc, char *argv[], const QString &path)
{
    QApplication app(argc, argv);
    useBenchMasters();
    test::FixtureDb fx;
    test::ScopedServices services;
    F52_Import w;
    w.show();
    QCoreApplication::processEvents();
    services.files.answers << path;
    services.messages.answers << QMessageBox::Yes << QMessageBox::Ok;
    QElapsedTimer timer;
    QElapsedTimer sinceTurn;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(
        &ticker, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTurn.restart()); });
    timer.start();
    sinceTurn.start();
    ticker.start();
    w.findChild<QPushButton *>(QStringLiteral("cmd_view"))->click();
    QCoreApplication::processEvents(); // the list painted
    longestStall = std::max(longestStall, sinceTurn.elapsed());
    const qint64 ms = timer.elapsed();
    const int listed = w.findChild<QTreeView *>(QStringLiteral("Lsv_SRList"))->model()->rowCount();
    std::printf("%.1f %lld %lld %d\n", peakRssMib(), static_cast<long long>(ms),
        static_cast<long long>(longestStall), listed);
    return 0;
}

struct ChildRun
{
    double peakMib = -1;
    qint64 ms = 0;
    qint64 stallMs = 0;
    int listed = 0;
};

ChildRun runChild(const QString &self, const QString &path)
{
    QProcess child;
    child.start(self, {QString::fromLatin1(kReadChild), path});
    child.waitForFinished(-1);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    ChildRun r;
    if (child.exitCode() != 0 || out.size() < 4)
        return r;
    r.peakMib = out.at(0).toDouble();
    r.ms = out.at(1).toLongLong();
    r.stallMs = out.at(2).toLongLong();
    r.listed = out.at(3).toInt();
    return r;
}

QByteArray recordsText(int rows)
{
    QString text = QString::fromUtf8(kHeader);
    for (int i = 1; i <= rows; ++i)
        text += QStringLiteral("%1,顧客,個人,ﾔﾏﾀﾞ ﾀﾛｳ,山田太郎%1,,,105-0011,東京都,港区,芝公園1-2-%1,ビル,"
                               "03-1234-5678,,taro%1@example.jp,,,,男,1980/01/05,○,×,○,備考,自由\r\n")
                    .arg(i);
    return Cp932Codec::fromUnicode(text);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// The window's peak growth per row between a file of 10,000 rows and one of 200,000, in KiB;
// three rounds each, alternated, medians.
int windowMemory(const QString &self)
{
    QTemporaryDir dir;
    const int small = 10000, large = 200000;
    const QString smallPath = dir.filePath(QStringLiteral("SMALL.CSV"));
    const QString largePath = dir.filePath(QStringLiteral("LARGE.CSV"));
    for (const auto &[path, rows] : {std::pair {smallPath, small}, std::pair {largePath, large}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(recordsText(rows)) < 0)
            return 1;
    }
    std::vector<double> smallPeaks, largePeaks, largeMs;
    for (int round = 0; round < 3; ++round) {
        const ChildRun s = runChild(self, smallPath);
        const ChildRun l = runChild(self, largePath);
        if (s.peakMib < 0 || l.peakMib < 0 || s.listed != small || l.listed != large) {
            std::printf("window read failed: %d and %d rows listed\n", s.listed, l.listed);
            return 1;
        }
        smallPeaks.push_back(s.peakMib);
        largePeaks.push_back(l.peakMib);
        largeMs.push_back(double(l.ms));
    }
    const double s = median(smallPeaks), l = median(largePeaks);
    std::printf("import window peak: %d rows %.1f MiB, %d rows %.1f MiB (%.0f ms)\n", small, s, large, l,
        median(largeMs));
    std::printf("RESULT import_window_kib_per_row %.2f goal <= 1.5\n", (l - s) * 1024.0 / (large - small));
    return 0;
}

int hostileFiles(const QString &self)
{
    QTemporaryDir dir;
    const qsizetype size = 100 * 1024 * 1024;
    const QByteArray header = Cp932Codec::fromUnicode(QString::fromUtf8(kHeader));
    // The header with its 24th title (備考) 100 MB long.
    QByteArray longTitle = header;
    longTitle.replace(Cp932Codec::fromUnicode(QStringLiteral(",備考,")),
        QByteArray(",") + QByteArray(size, 'x') + QByteArray(","));
    // One ordinary record whose 備考 is 100 MB long.
    QByteArray longRemark = header;
    longRemark += Cp932Codec::fromUnicode(
        QStringLiteral("1,顧客,個人,ﾔﾏﾀﾞ ﾀﾛｳ,山田太郎,,,105-0011,東京都,港区,芝公園1-2-3,ビル,03-1234-5678,,"
                       "taro@example.jp,,,,男,1980/01/05,○,×,○,"));
    longRemark += QByteArray(size, 'x') + Cp932Codec::fromUnicode(QStringLiteral(",自由\r\n"));
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {{"header only", header}, {"one line of commas", header + QByteArray(size, ',')},
        {"one long item", header + QByteArray(size, 'x')}, {"a long 24th header title", longTitle},
        {"a long remark in one record", longRemark}};
    double peak = 0;
    double seconds = 0;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_') + ".csv");
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(c.bytes) != c.bytes.size())
                return 1;
        }
        const ChildRun r = runChild(self, path);
        std::printf("%s (%lld MB): peak %.0f MiB, %lld ms, longest stall %lld ms, %d rows\n", c.name,
            static_cast<long long>(c.bytes.size() >> 20), r.peakMib, static_cast<long long>(r.ms),
            static_cast<long long>(r.stallMs), r.listed);
        if (r.peakMib < 0)
            return 1;
        if (c.bytes.size() > header.size()) {
            peak = std::max(peak, r.peakMib);
            seconds = std::max(seconds, r.ms / 1000.0);
        }
    }
    std::printf("RESULT import_hostile_peak_rss_mib %.0f goal <= 400\n", peak);
    std::printf("RESULT import_hostile_seconds %.1f goal <= 10\n", seconds);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    test::isolateEnvironment();
    if (argc > 2 && QByteArray(argv[1]) == kReadChild) {
        applyProcessSettings();
        return readChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    useBenchMasters();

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
        const int listed = w.findChild<QTreeView *>(QStringLiteral("Lsv_SRList"))->model()->rowCount();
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
    const QString self = QCoreApplication::applicationFilePath();
    if (windowMemory(self) != 0)
        return 1;
    return hostileFiles(self);
}
