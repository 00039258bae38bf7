// Postal-code rebuild from a generated national file beside the sqlite3 command line's .import
// of the same rows, and listing the rows into the model beside a plain read of them, in one run.
// Run on demand: ./build/bench/bench_zipcode [lines]
#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "common/ProcessSettings.h"
#include "masters/ZipListModel.h"
#include "masters/ZipMaster.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"
#include "ui/DbBoxes.h"

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolva;

int main(int argc, char *argv[])
{
    test::isolateEnvironment();
    applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    // With no argument, 124000 lines are made. The file is 40 lines per ward, so that is 3100
    // wards.
    const int lines = argc > 1 ? std::atoi(argv[1]) : 124000;

    QString ken;
    QString csv;
    for (int i = 0; i < lines; ++i) {
        // Each group of 40 lines shares one code and one ward number. For i = 0 the code is
        // "01101" and the zip is "0600000". For i = 45 the code is "01102", the zip is "0600045"
        // and the ward is 1.
        const QString code = QString::number(1101 + i / 40).rightJustified(5, QLatin1Char('0'));
        const QString zip = QString::number(600000 + i).rightJustified(7, QLatin1Char('0'));
        const QString town = QStringLiteral("大通西%1丁目").arg(i % 40);
        // The same row is written twice. The national-file form has quoted fields and CRLF line
        // ends, and becomes the input to the rebuild. The csv form holds only zip, prefecture,
        // city and town, in the order the later plain read selects them.
        ken += QStringLiteral("%1,\"%2\",\"%3\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼ\",\"ｵｵﾄﾞｵﾘﾆｼ\",\"北海道\",\"札幌市%"
                              "4区\",\"%5\",0,0,1,0,0,0\r\n")
                   .arg(code, zip.left(5), zip, QString::number(i / 40), town);
        csv += QStringLiteral("%1,北海道,札幌市%2区,%3\n").arg(zip, QString::number(i / 40), town);
    }
    // Encoding to CP932 happens once and is not timed, so every round decodes the same bytes.
    const QByteArray kenBytes = Cp932Codec::fromUnicode(ken);
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("zip.csv"));
    {
        QFile f(csvPath);
        f.open(QIODevice::WriteOnly);
        f.write(csv.toUtf8());
    }

    test::FixtureDb fx;
    // The program's connection is closed so the sqlite3 process works on the file alone. Each
    // round reopens it with DBOpen for the rebuild and closes it again afterwards.
    db().close();

    // Three rounds, each the command-line import and then ours over the same file; medians.
    std::vector<double> cli, ours, parse, decode;
    QElapsedTimer timer;
    for (int round = 0; round < 3; ++round) {
        timer.start();
        QProcess sqlite;
        // The time measured here includes starting the sqlite3 process. waitForFinished(-1) waits
        // with no time limit.
        sqlite.start(QStringLiteral("sqlite3"),
            {fx.path(), QStringLiteral("DELETE FROM M_ZipCode"),
                QStringLiteral(".import --csv ") + csvPath + QStringLiteral(" M_ZipCode")});
        sqlite.waitForFinished(-1);
        cli.push_back(timer.nsecsElapsed() / 1e6);

        DBOpen();
        timer.restart();
        // Decoding is timed on its own. If the decode yields no text, 0 ms is recorded instead.
        const qsizetype chars = Cp932Codec::decode(kenBytes, Cp932Codec::Mode::Strict).text.size();
        decode.push_back(chars > 0 ? timer.nsecsElapsed() / 1e6 : 0);
        timer.restart();
        // The timer is not restarted after the read, so each value in ours covers both the read
        // and the rebuild.
        const QVector<ZipLine> parsed = ZipMaster::read(kenBytes);
        parse.push_back(timer.nsecsElapsed() / 1e6);
        ZipMaster::rebuild(parsed);
        ours.push_back(timer.nsecsElapsed() / 1e6);
        db().close();
    }
    for (auto *v : {&cli, &ours, &parse, &decode})
        std::sort(v->begin(), v->end());
    // Each vector holds three sorted rounds, so index 1 is the median.
    const double cliMs = cli[1], ourMs = ours[1];
    std::printf("decoding alone %.0f ms; reading and decoding %.0f ms; whole rebuild %.0f ms\n", decode[1],
        parse[1], ourMs);
    DBOpen();
    const int stored = db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM M_ZipCode"))).toInt();

    // A plain read (its rows freed again, as the list frees its own) beside the list; medians.
    std::vector<double> read, list;
    int plainRows = 0, listed = 0;
    for (int round = 0; round < 3; ++round) {
        timer.restart();
        {
            // The block ends inside the timed span. That way the rows are freed within the
            // measurement, as they are for the model.
            const RowSet plain = db().select(
                BoundSql(QStringLiteral("SELECT PostNo, Todofuken, Shicho, Choumei FROM M_ZipCode")));
            plainRows = plain.count();
        }
        read.push_back(timer.nsecsElapsed() / 1e6);
        // A fresh model is built each round, before the timer restarts, so its construction is not
        // timed. It is destroyed only after the time has been recorded.
        ZipListModel model;
        timer.restart();
        model.setRows(ZipMaster::list());
        list.push_back(timer.nsecsElapsed() / 1e6);
        listed = model.rowCount();
    }
    std::sort(read.begin(), read.end());
    std::sort(list.begin(), list.end());
    const double readMs = read[1], listMs = list[1];

    std::printf(
        "%d lines (%d stored): sqlite3 .import %.0f ms, rebuild %.0f ms; plain read %.0f ms (%d rows), "
        "list into model %.0f ms (%d rows)\n",
        lines, stored, cliMs, ourMs, readMs, plainRows, listMs, listed);
    // Both ratios divide our median by the reference median, so a value below 1 means ours was
    // faster.
    std::printf("RESULT zipcode_rebuild_ratio %.2f goal <= 1.5\n", ourMs / cliMs);
    std::printf("RESULT zipcode_list_ratio %.2f goal <= 1.5\n", listMs / readMs);
    return 0;
}
