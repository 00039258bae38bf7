#pragma once
#include "report/ReportItems.h"

#include <memory>
#include <vector>

namespace tolva::report {

// One band of a layout: its height, its background and its controls in drawing order.
class Band
{
public:
    enum class Type { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter };

    Band(Type type, QString name) : m_type(type), m_name(std::move(name)) { }
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    Type type() const { return m_type; }
    const QString &name() const { return m_name; }

    int height = 0; // twips
    bool visible = true;
    bool canGrow = false; // grows with text boxes that may grow
    bool newPageAfter = false; // detail: every record ends its page
    int columnCount = 1; // detail: records fill the columns across, then down
    int columnSpacing = 0; // twips between detail columns
    BackStyle backStyle = BackStyle::Transparent;
    QColor backColor = Qt::white;

    TextBox &addText(const QString &name, QRect rect, const QString &text = {});
    // A label: a text box that only shows its caption.
    TextBox &addLabel(const QString &name, QRect rect, const QString &caption);
    // The number of the page the box stands on.
    TextBox &addPageNumber(const QString &name, QRect rect);
    TextBox &addPageCount(const QString &name, QRect rect);
    Line &addLine(const QString &name, QPoint p1, QPoint p2, Stroke stroke = {});
    Shape &addShape(
        const QString &name, QRect rect, Stroke outline = {}, ShapeForm form = ShapeForm::Rectangle);
    Frame &addFrame(const QString &name, QRect rect, const QList<Item *> &members);

    const std::vector<std::unique_ptr<Item>> &items() const { return m_items; }
    Item *find(const QString &name) const;

private:
    template <typename T>
    T &adopt(std::unique_ptr<T> item);

    Type m_type;
    QString m_name;
    std::vector<std::unique_ptr<Item>> m_items;
};

} // namespace tolva::report
