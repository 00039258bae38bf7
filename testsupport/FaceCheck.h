#pragma once
// The face check of a shown window: every visible control, and every font a view's rows ask
// for, resolves to the UI face of ui/Look.h. A control left to the default font would take
// whatever fontconfig picks for the session's language (a fixed-width face under ja_JP,
// DejaVu Sans under C), so its widths would differ from what the layout check measured.
#include <QStringList>

class QWidget;

namespace tolva::test {

// The findings of one shown window, each "control: what".
QStringList checkFaces(QWidget *window);

} // namespace tolva::test
