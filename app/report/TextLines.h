#pragma once
#include "report/ReportItems.h"

#include <QList>
#include <QRectF>
#include <QString>

// How a text box's text stands on the page, line by line: what the renderer draws, what the
// runner fits into a box, and what the report tests measure.
namespace tolva::report {

struct TextLine
{
    QString text;
    double x = 0; // left end of the line's advance, twips
    double top = 0; // top of the line box
    double width = 0; // advance
    double ascent = 0; // baseline below the top
    double height = 0; // line box: ascent + descent
    qsizetype start = 0; // where the line begins in the text, line breaks counted as one character

    double baseline() const { return top + ascent; }
};

// The lines of `text` set in `rect` with the box's font, alignment and wrapping. A multi-line
// box wraps at word boundaries, and inside a word too long for the box.
QList<TextLine> layoutText(const TextStyle &style, const QRectF &rect, const QString &text);

// The ink of one line (the union of its glyphs' outlines), twips on the page.
QRectF lineInk(const TextStyle &style, const TextLine &line);

// True when the line prints whole inside rect: its advance and line box lie inside, or else
// its ink does (a line box may reach past the box where it holds no ink).
bool lineInside(const TextStyle &style, const TextLine &line, const QRectF &rect);

// The part of a box its text may use: inside its drawn borders and 0.4 pt clear of their ink.
QRectF clearOfBorders(const TextStyle &style, const QRectF &rect);

// The text as it prints whole inside rect (clear of its own borders): unchanged when it fits, else cut at
// whole characters (a line too wide for a box that does not wrap) and at whole lines (lines below the box),
// so no glyph is cut by the box's edge. The first line always stays, so a box lower than its font still shows
// its text, clipped (the report tests name such a box).
QString fitText(const TextStyle &style, const QRectF &rect, const QString &text);

// fitText, and a text that had to be cut ends in "…" (its last characters give way to it).
QString fitTextMarked(const TextStyle &style, const QRectF &rect, const QString &text);

// True when every line of the text prints whole inside rect, clear of its own borders, none cut.
bool fitsWhole(const TextStyle &style, const QRectF &rect, const QString &text);

} // namespace tolva::report
