#pragma once
#include "report/PageModel.h"

#include <QList>
#include <QString>

class QWidget;

namespace tolva::report {

class ReportBase;

// How a window shows a layout for printing: production runs it and shows its own window
// modally over the owner; tests install PdfPresenter, which writes a PDF instead.
class ReportPresenter
{
public:
    virtual ~ReportPresenter() = default;
    // Runs the report and returns when its window has been closed. A failing run throws.
    virtual void present(QWidget *owner, ReportBase &report) = 0;
    // Shows pages the caller has already run (e.g. inside its own transaction).
    virtual void presentPages(QWidget *owner, ReportBase &report, PageModel pages) = 0;
};

class ReportServices
{
public:
    static ReportPresenter &presenter();
    // Not owned; nullptr restores the production presenter.
    static void setPresenter(ReportPresenter *presenter);
};

// Writes every presented report to a numbered PDF in a folder and records what was shown.
class PdfPresenter : public ReportPresenter
{
public:
    explicit PdfPresenter(QString folder);
    struct Shown
    {
        QWidget *owner = nullptr;
        QString caption;
        QString documentTitle;
        QString pdfPath;
        PageModel pages;
    };
    QList<Shown> shown;
    void present(QWidget *owner, ReportBase &report) override;
    void presentPages(QWidget *owner, ReportBase &report, PageModel pages) override;

private:
    QString m_folder;
};

// Installs a PdfPresenter for one scope.
class ScopedPdfPresenter
{
public:
    explicit ScopedPdfPresenter(const QString &folder) : presenter(folder)
    {
        ReportServices::setPresenter(&presenter);
    }
    ~ScopedPdfPresenter() { ReportServices::setPresenter(nullptr); }
    PdfPresenter presenter;
};

} // namespace tolva::report
