#include "report/ReportWindow.h"

#include "report/ReportBase.h"
#include "report/ReportViewer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace tolva::report {

ReportWindow::ReportWindow(PageModel pages, const QString &caption, QWidget *owner) : QDialog(owner)
{
    build(caption);
    m_viewer->setPages(std::move(pages));
    m_viewer->fitPage();
}

ReportWindow::ReportWindow(ReportBase &report, QWidget *owner) : QDialog(owner)
{
    build(report.caption);
    m_viewer->setStreamedReport(report);
    m_viewer->fitPage();
}

// The window opens with the whole first page in view (a postcard fitted by its width would
// show only its top), and keeps it so while it is resized.
void ReportWindow::build(const QString &caption)
{
    setObjectName(QStringLiteral("ReportWindow"));
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_viewer = new ReportViewer(this);
    layout->addWidget(m_viewer);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 0.8);
}

} // namespace tolva::report
