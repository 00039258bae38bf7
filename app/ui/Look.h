#pragma once
#include "common/VbColor.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

class QLineEdit;

// Small look helpers of the windows: VB colours (&HBBGGRR, common/VbColor.h), twips and the UI font.
namespace tolva {

// Twips of the window layouts to pixels at 96 dpi.
inline int tw(int twips)
{
    return (twips + 7) / 15;
}

inline void setBackground(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The face of a control that takes input (a box's white, the focus colour): for its enabled
// states only, so that a disabled control keeps the application's disabled face and never looks
// usable beside a grey one.
inline void setInputFace(QWidget *w, QPalette::ColorRole role, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Active, role, c);
    p.setColor(QPalette::Inactive, role, c);
    p.setColor(QPalette::Disabled, role, QGuiApplication::palette().color(QPalette::Disabled, role));
    w->setPalette(p);
}

inline void setTextColor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

// The application's palette: a disabled control that shows data (a read-only option, check box,
// date or value) keeps a grey that stays legible, 3:1 at least, on the pale faces of the windows;
// the headings of a disabled (empty) list keep their normal colours.
void installLook();

// Fixed-size windows open centred on the screen: now, and again when first shown, when the size
// is final and before a dialog would place itself over its parent.
void centreOnScreen(QWidget *w);

// The face of the windows: the family in the setting SETUP/FONT_UI, by default IPAex Gothic
// (Debian fonts-ipaexfont-gothic). Its Japanese glyphs, full-width letters and digits included,
// are all one width and its Latin letters proportional, as in the face the window layouts ask
// for, so "２０２７" never reads as "2027". Reports keep their own faces (report/ReportFonts.h):
// a PDF set in IPAex Gothic gives some kanji back as radicals ("一覧" as "⼀覧") to a reader.
inline constexpr const char *kFontUiKey = "FONT_UI";
inline constexpr const char *kDefaultUiFamily = "IPAexGothic";

// The family the setting names (the default when it is empty), read once and again by
// installUiFont().
QString uiFamily();

// The Japanese UI font, so captions, Latin letters and digits never depend on fontconfig's
// fallback, which differs with the session's language (a fixed-width face under ja_JP, DejaVu
// Sans under C).
inline QFont uiFont(double pointSize = 9, bool bold = false)
{
    QFont f;
    f.setFamilies({uiFamily(), QString::fromLatin1(kDefaultUiFamily)});
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

// Shows a value in a control the user cannot scroll (a label, a read-only box) whole: in the
// control's own face where it fits, else in a smaller one down to `minPointSize`, else cut with
// "…" and whole in the tool tip. A box's text is then what it shows, so only for boxes that
// nothing reads back.
void showWhole(QWidget *control, const QString &value, double minPointSize = 8);

// A read-only one-line box (not clicked into) paints a value too long for it cut with "…", and
// while cut holds it whole in its tool tip, before the box's own tip. On screen only: text()
// stays the value, so a form that reads its boxes back gets it whole; a user who clicks in can
// scroll through it. Marks the box with the property kElidesReadOnly (the layout check accepts
// such a box cut).
inline constexpr const char *kElidesReadOnly = "tolvaElidesReadOnly";
void elideWhenReadOnly(QLineEdit *box);

// Makes uiFont() the application's font, so what Qt draws with the default font (boxes,
// choosers, the print dialog, tool tips, a model's QFont()) looks the same in every locale.
// Needs the application object.
void installUiFont();

} // namespace tolva
