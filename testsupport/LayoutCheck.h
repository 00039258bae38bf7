#pragma once
// The layout check of a shown window: every visible control's text fits its box, every control
// lies inside its parent, visible siblings do not overlap, and every text stands out at least
// 3:1 (WCAG relative luminance) from the colour it is drawn on. One line per finding.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace tolva::test {

// A deliberate overlap of two sibling controls (object names), e.g. a count drawn on a bar.
struct AllowedOverlap
{
    QString first;
    QString second;
    QString why;
};

class LayoutCheck
{
public:
    explicit LayoutCheck(QList<AllowedOverlap> allowed = {}) : m_allowed(std::move(allowed)) {}

    // The findings of one shown window, each "control: what".
    QStringList check(QWidget *window) const;

    // WCAG contrast ratio (1 to 21) of two colours.
    static double contrast(const QColor &a, const QColor &b);

    // Whether two sibling controls may overlap.
    bool allowedPair(const QString &a, const QString &b) const;

private:
    QList<AllowedOverlap> m_allowed;
};

} // namespace tolva::test
