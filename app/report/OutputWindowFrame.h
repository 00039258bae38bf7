#pragma once
#include "ui/FieldTable.h"
#include "ui/RecipientList.h"

#include <QObject>
#include <QRect>
#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tolva::report {

class ReportViewer;

// The window's object name (and error-box name), the screen name of the caption
// ("-screenName-"), the title, the help page (appended to the help base address, e.g.
// "help/dm.html") and the tooltip of Cmd_Close.
struct OutputHeader
{
    QString name, screenName, title, helpPage, closeTip;
};

// The recipient list: the names of its heading label, count label and list, the heading, the
// list's height in twips, and the columns of the recipient's texts.
struct OutputList
{
    const char *headingName;
    QString heading;
    const char *countName, *listName;
    int height;
    QList<ListColumn> columns;
};

// The run title `Txt_Title` below the list: its top in twips, its caption label and tooltip.
struct OutputTitle
{
    int top;
    const char *captionName;
    QString caption, toolTip;
};

// The frame the output windows (labels, FAX covers) share, 14280 × 9945 twips and centred: a
// header row with the title, the logo `Image1` (the help site's top page), `Cmd_HELP` and
// `Cmd_Close`; at the top of the left half the recipient list and the run title (50 characters)
// that the print run asks for; the preview `ARViewer21`, cut down to its zoom tools, on the
// right half with `cmd_pre_view` below it. The window builds its own controls between the
// constructor and addPreview(), so the Tab order runs down the left half first.
class OutputWindowFrame : public QObject
{
    Q_OBJECT
    QDialog *m_window; // first: the window is set up before the controls are built on it

public:
    // The window's name, caption, size, font and flags; the header row, the list and the title.
    OutputWindowFrame(
        QDialog *window, const OutputHeader &header, const OutputList &list, const OutputTitle &title);
    // "プレビュー", the viewer and the refresh button with its tooltip.
    void addPreview(const QString &tip);

    // The paper options `Opt_PRT` of the window's field table: row with its place, caption,
    // items and step; the index of the chosen option is the paper the run prints on.
    static FieldRow paper(FieldRow row);
    // A label in the windows' dark grey, placed in twips.
    static QLabel *label(QWidget *parent, const char *name, const QString &text, QRect twips);
    // A push button placed in twips that never becomes the default button.
    static QPushButton *button(QWidget *parent, const char *name, const QString &text, QRect twips);

    QLabel *lbl_Title = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *Cmd_HELP = nullptr;
    QPushButton *Cmd_Close = nullptr;
    RecipientList recipients;
    QLineEdit *Txt_Title = nullptr;
    ReportViewer *ARViewer21 = nullptr;
    QPushButton *cmd_pre_view = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tolva::report
