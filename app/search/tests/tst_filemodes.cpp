#include "common/Database.h"
#include "common/ErrorText.h"
#include "report/ReportOutput.h"
#include "report/ReportRunner.h"
#include "report/ReportViewer.h"
#include "search/HitListExport.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/FullFolder.h"
#include "testsupport/TestMain.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>

using namespace tolva;

namespace {

// One page that names a customer.
class OneCustomer : public report::ReportBase
{
public:
    OneCustomer()
    {
        pageSettings = {QPageSize::A4, QPageLayout::Portrait, 800, 800, 800, 800};
        printWidth = 10306;
        detail.height = 400;
        detail.addText(QStringLiteral("txt_Name"), {0, 0, 4000, 300}).bind(QStringLiteral("Name"));
    }
    void ActiveReport_DataInitialize() override
    {
        fields.add(QStringLiteral("Name"));
        m_done = false;
    }
    void ActiveReport_FetchData(bool &eof) override
    {
        if (m_done)
            return;
        fields[QStringLiteral("Name")].value = QStringLiteral("一番商事");
        m_done = true;
        eof = false;
    }

private:
    bool m_done = false;
};

mode_t modeOf(const QString &path)
{
    struct stat st
    { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Writes a customer file of the given kind as the program does; a CSV of `rows` rows.
void writeFile(const QString &kind, const QString &path, int rows)
{
    if (kind == QLatin1String("CSV export")) {
        const RowSet set = db().select(BoundSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL"
                                                               " SELECT i + 1 FROM n WHERE i < ?)"
                                                               " SELECT i, '一番商事' FROM n"),
            {rows}));
        search::HitListExport::saveCsv(path, set, QStringLiteral("フリー項目"));
    } else if (kind == QLatin1String("PDF of a report")) {
        OneCustomer r;
        report::ReportOutput::writePdf(r, path);
    } else {
        // The print tool of a layout's window, on the PDF file output.
        OneCustomer r;
        report::ReportViewer viewer;
        viewer.setPages(report::ReportRunner::run(r));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        viewer.printTo(printer);
    }
}

} // namespace

// Every file that holds customer data is the user's alone (0600), as the backups are, under
// the usual umask, whether it is new or replaces a file other users could read.
class TestFileModes : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FixtureDb> fx;
    mode_t m_umask = 0;

private slots:
    void initTestCase()
    {
        fx = std::make_unique<test::FixtureDb>();
        m_umask = ::umask(022);
    }
    void cleanupTestCase() { ::umask(m_umask); }

    void customerFilesAreTheUsersAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("replaces");
        for (const char *kind : {"CSV export", "PDF of a report", "PDF printed to a file"}) {
            QTest::addRow("%s, new", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, replacing a 0644 file", kind) << QString::fromLatin1(kind) << true;
        }
    }
    void customerFilesAreTheUsersAlone()
    {
        QFETCH(QString, kind);
        QFETCH(bool, replaces);
        const QString path = fx->folder() + QStringLiteral("/out-%1-%2").arg(kind.size()).arg(replaces);
        QFile::remove(path);
        if (replaces) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            QCOMPARE(QString::number(modeOf(path), 8), QStringLiteral("644"));
        }
        writeFile(kind, path, 1);
        QVERIFY(QFile(path).size() > 3);
        QCOMPARE(QString::number(modeOf(path), 8), QStringLiteral("600"));
    }

    // On a full disk no customer file is reported written: the failure says in Japanese that the
    // disk is full, and nothing is left under the final name (an earlier file of that name stays
    // as it was) or beside it.
    void fullDiskLeavesNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<bool>("replaces");
        for (const char *kind : {"CSV export", "PDF of a report", "PDF printed to a file"}) {
            QTest::addRow("%s, no room", kind) << QString::fromLatin1(kind) << qint64(0) << false;
            QTest::addRow("%s, 1 KiB free", kind) << QString::fromLatin1(kind) << qint64(1024) << false;
            QTest::addRow("%s, replacing", kind) << QString::fromLatin1(kind) << qint64(1024) << true;
        }
    }
    void fullDiskLeavesNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, room);
        QFETCH(bool, replaces);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out"));
        if (replaces) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        QString error;
        {
            test::FullFolder full(dir.path(), room);
            try {
                writeFile(kind, path, 5000);
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
            QVERIFY(full.refusedWrites() > 0);
        }
        QVERIFY2(error.contains(diskFullText()), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            replaces ? QStringList {QStringLiteral("out")} : QStringList());
        if (replaces) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old"));
        }
    }
};

TOLVA_TEST_MAIN(TestFileModes)
#include "tst_filemodes.moc"
