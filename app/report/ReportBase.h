#pragma once
#include "report/Band.h"
#include "report/Fields.h"
#include "report/PageSetup.h"

#include <stdexcept>

namespace tolva::report {

// Base of every report layout: page settings, the five bands, the field list and the four
// events the runner calls, in this order:
//   ActiveReport_Initialize     once per object, before its first run
//   ActiveReport_ReportStart    at the start of every run
//   ActiveReport_DataInitialize after ReportStart, before the first record
//   ActiveReport_FetchData(eof) once per record; eof is true on entry, the hook clears it
//                               when it produced a record, and the run ends at the first
//                               call that leaves it true
// A hook that throws stops the run; the error reaches the caller of the runner.
class ReportBase
{
public:
    ReportBase();
    virtual ~ReportBase() = default;
    ReportBase(const ReportBase &) = delete;
    ReportBase &operator=(const ReportBase &) = delete;

    PageSetup pageSettings;
    int printWidth = 9360; // twips: the width of every band

    Band reportHeader {Band::Type::ReportHeader, QStringLiteral("ReportHeader")};
    Band pageHeader {Band::Type::PageHeader, QStringLiteral("PageHeader")};
    Band detail {Band::Type::Detail, QStringLiteral("Detail")};
    Band pageFooter {Band::Type::PageFooter, QStringLiteral("PageFooter")};
    Band reportFooter {Band::Type::ReportFooter, QStringLiteral("ReportFooter")};

    Fields fields;
    QString tag; // set by the caller before a run
    QString documentTitle; // print job name
    QString caption; // caption of the layout's own window

    // A control by name in any band; throws std::logic_error when there is none of that kind.
    Item *findItem(const QString &name) const;
    template <typename T>
    T &item(const QString &name) const
    {
        T *t = dynamic_cast<T *>(findItem(name));
        if (!t)
            throw std::logic_error("帳票の部品がありません: " + name.toStdString());
        return *t;
    }
    TextBox &text(const QString &name) const { return item<TextBox>(name); }

    QList<Band *> bands();

    virtual void ActiveReport_Initialize() { }
    virtual void ActiveReport_ReportStart() { }
    virtual void ActiveReport_DataInitialize() { }
    virtual void ActiveReport_FetchData(bool &eof) { (void)eof; }

private:
    friend class ReportRunner;
    bool m_initialized = false;
};

} // namespace tolva::report
