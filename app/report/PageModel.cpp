/*
 * Looks up a page's elements by name with linear scans over its elements in placing order, and
 * builds the Qt page layout for the model's paper and orientation.
 */
#include "report/PageModel.h"

namespace tolva::report {

const PageElement *Page::find(const QString &name) const
{
    for (const PageElement &e : elements)
        if (e.name == name)
            return &e;
    return nullptr;
}

std::vector<const PageElement *> Page::findAll(const QString &name) const
{
    std::vector<const PageElement *> found;
    for (const PageElement &e : elements)
        if (e.name == name)
            found.push_back(&e);
    return found;
}

QStringList Page::texts(const QString &name) const
{
    QStringList t;
    for (const PageElement &e : elements)
        if (e.name == name)
            t << e.text;
    return t;
}

QPageLayout PageModel::pageLayout() const
{
    // Zero margins and full-page mode make the paint area the whole sheet, so element positions
    // measured from the paper's top left corner land where they were placed.
    QPageLayout layout(QPageSize(paper), orientation, QMarginsF(0, 0, 0, 0));
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

} // namespace tolva::report
