/*
 * Builds a band's controls. Every add method creates the item, passes it to adopt and returns a
 * reference for further setup. adopt keeps names unique within the band and appends items in
 * drawing order. References stay valid as the vector grows because each item lives behind its own
 * unique_ptr.
 */
#include "report/Band.h"

#include <stdexcept>

namespace tolva::report {

template <typename T>
T &Band::adopt(std::unique_ptr<T> item)
{
    // Checked before the push. A duplicate throws std::logic_error, the new item is destroyed with
    // its unique_ptr, and the band is left unchanged.
    if (find(item->name()))
        throw std::logic_error("帳票の部品の名前が重複しています: " + item->name().toStdString());
    T &ref = *item;
    m_items.push_back(std::move(item));
    return ref;
}

TextBox &Band::addText(const QString &name, QRect rect, const QString &text)
{
    return adopt(std::make_unique<TextBox>(name, rect, text));
}

TextBox &Band::addLabel(const QString &name, QRect rect, const QString &caption)
{
    return adopt(std::make_unique<TextBox>(name, rect, caption));
}

TextBox &Band::addPageNumber(const QString &name, QRect rect)
{
    TextBox &t = addText(name, rect);
    t.content = TextBox::Content::PageNumber;
    return t;
}

TextBox &Band::addPageCount(const QString &name, QRect rect)
{
    TextBox &t = addText(name, rect);
    t.content = TextBox::Content::PageCount;
    return t;
}

Line &Band::addLine(const QString &name, QPoint p1, QPoint p2, Stroke stroke)
{
    return adopt(std::make_unique<Line>(name, p1, p2, stroke));
}

Shape &Band::addShape(const QString &name, QRect rect, Stroke outline, ShapeForm form)
{
    return adopt(std::make_unique<Shape>(name, rect, outline, form));
}

Frame &Band::addFrame(const QString &name, QRect rect, const QList<Item *> &members)
{
    // The frame is adopted first, so a duplicate frame name throws before any member is added.
    Frame &f = adopt(std::make_unique<Frame>(name, rect));
    for (Item *m : members)
        f.addMember(*m);
    return f;
}

// Linear search in drawing order; an unknown name gives null.
Item *Band::find(const QString &name) const
{
    for (const auto &i : m_items)
        if (i->name() == name)
            return i.get();
    return nullptr;
}

} // namespace tolva::report
