#pragma once
// The layout check of a shown window: the window fits a 1366x768 laptop screen with its title
// bar, every visible control's text fits its box (a text box's value with the room the box wants
// before it scrolls; a value a read-only box or label shows whole, or ends in "…" with the whole
// value in its tool tip), every combo item fits the box when chosen, check boxes, options and a
// list's tick boxes are whole, a link's underline leaves a "_" visible, every list or grid shows
// five rows or more and each row one line, every control lies inside its parent, visible
// siblings do not overlap, a caption keeps a gap from the control beside it (from the end of its box where
// its text fills the box), a text keeps room from the edge it is drawn against (its face, a band, the
// window's edge, a button's edge), a one-line box the user is not in shows the start of its value, a
// disabled box paints the disabled face, not that of a box that takes input, a box that takes input and
// is not focused paints the input white (as painted, not as its palette says), and every text stands out at
// least 3:1 (WCAG relative luminance) from the colour it is drawn on. One line per finding.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace tolva::test {

class LayoutCheck
{
public:
    // The largest content of a window: a 1366x768 screen less the title bar the desktop adds.
    static constexpr int kMaxWidth = 1366;
    static constexpr int kMaxHeight = 740;

    // The findings of one shown window, each "control: what".
    QStringList check(QWidget *window) const;

    // Puts the window in the state a user leaves it in after going through its boxes: every
    // editable one-line box whose value is wider than the box gets the focus as Tab gives it, the
    // cursor goes to the end as typing leaves it, and Tab moves on. Returns how many boxes were
    // left; check() then finds a box that keeps showing the end of its value.
    static int leaveLongBoxes(QWidget *window);

    // WCAG contrast ratio (1 to 21) of two colours.
    static double contrast(const QColor &a, const QColor &b);
};

} // namespace tolva::test
