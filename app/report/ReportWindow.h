#pragma once
#include "report/PageModel.h"

#include <QDialog>

namespace tolva::report {

class ReportBase;
class ReportViewer;

// The layout's own window: the pages of a run with print, zoom and page navigation,
// shown modally over its owner.
class ReportWindow : public QDialog
{
    Q_OBJECT
public:
    ReportWindow(PageModel pages, const QString &caption, QWidget *owner = nullptr);
    // A report of any length: the window lays out the pages it shows and prints page by page.
    // The layout must outlive the window. Throws what the layout's first run throws.
    ReportWindow(ReportBase &report, QWidget *owner = nullptr);
    ReportViewer *viewer() const { return m_viewer; }

private:
    void build(const QString &caption);
    ReportViewer *m_viewer = nullptr;
};

} // namespace tolva::report
