#include "common/Database.h"
#include "report/ReportOutput.h"
#include "report/ReportRunner.h"
#include "report/ReportViewer.h"
#include "search/HitListExport.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"

#include <QFile>
#include <QPrinter>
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
        if (kind == QLatin1String("CSV export")) {
            const RowSet rows = db().select(BoundSql(QStringLiteral("SELECT 1, '一番商事'")));
            search::HitListExport::saveCsv(path, rows, QStringLiteral("フリー項目"));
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
        QVERIFY(QFile(path).size() > 3);
        QCOMPARE(QString::number(modeOf(path), 8), QStringLiteral("600"));
    }
};

TOLVA_TEST_MAIN(TestFileModes)
#include "tst_filemodes.moc"
