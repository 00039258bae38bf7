#include "report/ReportWindow.h"

#include "report/ReportViewer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace tolva::report {

ReportWindow::ReportWindow(PageModel pages, const QString &caption, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ReportWindow"));
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_viewer = new ReportViewer(this);
    layout->addWidget(m_viewer);
    m_viewer->setPages(std::move(pages));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 0.8);
    m_viewer->fitWidth();
}

} // namespace tolva::report
