#pragma once
#include "report/PageModel.h"

#include <QFont>

class QPainter;

namespace tolva::report {

// The font of a text style, sized in twips (pixel size = points × 20): the painter draws in
// twips and its transform scales to the device, so sizes are exact at any resolution.
QFont reportFont(const TextStyle &style);
// Corner radius of a rounded rectangle, twips: 10 % of the shorter side, at most 240.
double roundRectRadius(const QRectF &rect);
// CR LF and lone CR become the line breaks the painter knows.
QString printableText(const QString &text);

// Draws one page. The painter's coordinates must be twips from the paper's top left corner;
// paintPage scales from the device resolution itself when dpi is given.
void paintPage(QPainter &painter, const Page &page);
void paintPageAtDpi(QPainter &painter, const Page &page, double dpiX, double dpiY);

} // namespace tolva::report
