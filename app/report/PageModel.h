#pragma once
#include "report/ReportItems.h"

#include <QPageLayout>
#include <QPageSize>
#include <QStringList>
#include <vector>

namespace tolva::report {

// One drawn thing on a laid-out page, positioned in twips from the paper's top left corner.
struct PageElement
{
    enum class Kind { Text, Line, Shape, Fill };

    Kind kind = Kind::Text;
    QString name; // the control's name; the band's name for a band background
    QString band; // name of the band it was placed with
    QRect bandRect; // where that band (its column, for a band printed in columns) stands
    QRect rect; // text, shape and fill
    QLine line; // line
    QString text; // text as printed (page numbers resolved; cut where it would not fit its box)
    QString value; // a text box's field value or caption as given, before it was fitted to its box
    TextStyle textStyle;
    ShapeStyle shapeStyle;
    Stroke stroke; // line
    TextBox::Content content = TextBox::Content::Static;
};

struct Page
{
    int number = 0; // 1-based
    std::vector<PageElement> elements;

    const PageElement *find(const QString &name) const;
    std::vector<const PageElement *> findAll(const QString &name) const;
    // Texts of every element of that name, in placing order.
    QStringList texts(const QString &name) const;
    bool contains(const QString &name) const { return find(name) != nullptr; }
};

// A finished run: every page with its elements, ready for PDF, image, printer or preview.
class PageModel
{
public:
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSize paperTwips;
    QString documentTitle;
    std::vector<Page> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
    const Page &page(int index) const { return pages.at(static_cast<size_t>(index)); }
    QPageLayout pageLayout() const;
};

} // namespace tolva::report
