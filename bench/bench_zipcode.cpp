// Postal-code rebuild from a generated national file beside the sqlite3 command line's .import
// of the same rows, and listing the rows into the model beside a plain read of them, in one run.
// Run on demand: ./build/bench/bench_zipcode [lines]
#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "masters/ZipListModel.h"
#include "masters/ZipMaster.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"
#include "ui/DbBoxes.h"

#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

using namespace tolva;

int main(int argc, char *argv[])
{
    test::isolateEnvironment();
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 124000;

    QString ken;
    QString csv;
    for (int i = 0; i < lines; ++i) {
        const QString code = QString::number(1101 + i / 40).rightJustified(5, QLatin1Char('0'));
        const QString zip = QString::number(600000 + i).rightJustified(7, QLatin1Char('0'));
        const QString town = QStringLiteral("大通西%1丁目").arg(i % 40);
        ken += QStringLiteral("%1,\"%2\",\"%3\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼ\",\"ｵｵﾄﾞｵﾘﾆｼ\",\"北海道\",\"札幌市%"
                              "4区\",\"%5\",0,0,1,0,0,0\r\n")
                   .arg(code, zip.left(5), zip, QString::number(i / 40), town);
        csv += QStringLiteral("%1,北海道,札幌市%2区,%3\n").arg(zip, QString::number(i / 40), town);
    }
    const QByteArray kenBytes = Cp932Codec::fromUnicode(ken);
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("zip.csv"));
    {
        QFile f(csvPath);
        f.open(QIODevice::WriteOnly);
        f.write(csv.toUtf8());
    }

    test::FixtureDb fx;
    db().exec(BoundSql(QStringLiteral("DELETE FROM M_ZipCode")));
    db().close();
    QElapsedTimer timer;
    timer.start();
    QProcess cli;
    cli.start(QStringLiteral("sqlite3"),
        {fx.path(), QStringLiteral(".import --csv ") + csvPath + QStringLiteral(" M_ZipCode")});
    cli.waitForFinished(-1);
    const double cliMs = timer.nsecsElapsed() / 1e6;
    DBOpen();

    timer.restart();
    const QVector<ZipLine> parsed = ZipMaster::read(kenBytes);
    const double parseMs = timer.nsecsElapsed() / 1e6;
    ZipMaster::rebuild(parsed);
    const double ourMs = timer.nsecsElapsed() / 1e6;
    std::printf("reading and decoding %.0f ms\n", parseMs);
    const int stored = db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM M_ZipCode"))).toInt();

    timer.restart();
    const RowSet plain
        = db().select(BoundSql(QStringLiteral("SELECT PostNo, Todofuken, Shicho, Choumei FROM M_ZipCode")));
    const double readMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    ZipListModel model;
    model.setRows(ZipMaster::list());
    const double listMs = timer.nsecsElapsed() / 1e6;

    std::printf(
        "%d lines (%d stored): sqlite3 .import %.0f ms, rebuild %.0f ms; plain read %.0f ms (%d rows), "
        "list into model %.0f ms (%d rows)\n",
        lines, stored, cliMs, ourMs, readMs, plain.count(), listMs, model.rowCount());
    std::printf("RESULT zipcode_rebuild_ratio %.2f goal <= 1.5\n", ourMs / cliMs);
    std::printf("RESULT zipcode_list_ratio %.2f goal <= 1.5\n", listMs / readMs);
    return 0;
}
