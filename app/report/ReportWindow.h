#pragma once
#include "report/PageModel.h"

#include <QDialog>

namespace tolva::report {

class ReportViewer;

// The layout's own window: the pages of a run with print, zoom and page navigation,
// shown modally over its owner.
class ReportWindow : public QDialog
{
    Q_OBJECT
public:
    ReportWindow(PageModel pages, const QString &caption, QWidget *owner = nullptr);
    ReportViewer *viewer() const { return m_viewer; }

private:
    ReportViewer *m_viewer = nullptr;
};

} // namespace tolva::report
