/*
 * Builds the frame that the output windows share on a given dialog. The constructor first sets the
 * dialog up through prepared(), then its member initialisers create the header row, the recipient
 * list and the run title, in that order. The window then adds its own controls and calls
 * addPreview() last, so the focus chain follows creation order. Every geometry is given in twips
 * and converted by twips(). The frame is a child QObject of the dialog and watches Image1 through
 * its event filter to open the help site.
 */
#include "report/OutputWindowFrame.h"

#include "common/AppGlobals.h"
#include "common/WebLinks.h"
#include "common/WindowCaption.h"
#include "report/ReportViewer.h"
#include "ui/FieldTable.h"
#include "ui/Look.h"
#include "ui/ShellRoutines.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace tolva::report {

namespace {

QRect twips(QRect r)
{
    // Converts all four values, so width and height scale the same way as the position.
    return {tw(r.x()), tw(r.y()), tw(r.width()), tw(r.height())};
}

// Name, caption, font, size and flags, before any control is built.
QDialog *prepared(QDialog *window, const OutputHeader &header)
{
    window->setObjectName(header.name);
    window->setWindowTitle(windowCaption(header.screenName));
    window->setFont(uiFont(9));
    window->setFixedSize(tw(14280), tw(9945));
    window->setWindowFlags(
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Returned so that the constructor can set m_window from it before any control member is
    // built.
    return window;
}

// The list's heading row, then the list.
RecipientList makeList(QDialog *window, const OutputList &layout)
{
    // The heading row sits at y 560. The list starts 300 twips lower, at 860, and spans 6900 twips
    // of the left half.
    OutputWindowFrame::label(window, layout.headingName, layout.heading, {120, 560, 4000, 280});
    QLabel *count = OutputWindowFrame::label(window, layout.countName, QString(), {5400, 560, 1500, 280});
    count->setAlignment(Qt::AlignRight);
    auto *list = new QTreeWidget(window);
    list->setObjectName(QString::fromLatin1(layout.listName));
    // layout.height decides how far down the list reaches. The title below it is placed
    // separately, by OutputTitle.top.
    list->setGeometry(twips({120, 860, 6900, layout.height}));
    return RecipientList(list, count, layout.columns);
}

QLineEdit *makeTitle(QDialog *window, const OutputTitle &title)
{
    // A one-row field table: a title box 300 twips high with its caption 280 twips above it, IME
    // on and at most 50 characters.
    auto *table = new FieldTable(window,
        {{.name = "Txt_Title",
            .at = {240, title.top, 6700, 300},
            .caption = title.caption,
            .captionName = QString::fromLatin1(title.captionName),
            .captionAt = {120, title.top - 280, 6900, 260},
            .options = {.ime = ImeMode::On, .maxLength = 50},
            .toolTip = title.toolTip}});
    setTextColor(table->captionOf(QStringLiteral("Txt_Title")), vbColor(0x404040));
    // Only the line edit is returned; the table lives on as a child of the window.
    return table->get<QLineEdit>(QStringLiteral("Txt_Title"));
}

} // namespace

FieldRow OutputWindowFrame::paper(FieldRow row)
{
    // Keeps the caller's place, caption, items and step, and forces only the name and kind.
    row.name = QStringLiteral("Opt_PRT");
    row.kind = FieldKind::Options;
    return row;
}

QLabel *OutputWindowFrame::label(QWidget *parent, const char *name, const QString &text, QRect at)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(twips(at));
    setTextColor(l, vbColor(0x404040));
    return l;
}

QPushButton *OutputWindowFrame::button(QWidget *parent, const char *name, const QString &text, QRect at)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(twips(at));
    b->setAutoDefault(false);
    return b;
}

// Members are built in declaration order whatever the initialiser list says. m_window comes first,
// so prepared() runs before any label or button exists.
OutputWindowFrame::OutputWindowFrame(
    QDialog *window, const OutputHeader &header, const OutputList &list, const OutputTitle &title)
    : QObject(window), m_window(prepared(window, header)),
      // The controls in the order of the declarations: the header row, the list, the title.
      lbl_Title(label(window, "lbl_Title", header.title, {120, 60, 5000, 400})),
      Image1(label(window, "Image1", globals().appTitle, {5300, 60, 6700, 400})),
      Cmd_HELP(button(window, "Cmd_HELP", QStringLiteral("ヘルプ"), {12100, 60, 900, 400})),
      Cmd_Close(button(window, "Cmd_Close", QStringLiteral("閉じる"), {13100, 60, 1000, 400})),
      recipients(makeList(window, list)), Txt_Title(makeTitle(window, title))
{
    lbl_Title->setFont(uiFont(14, true));
    // The product's name, in the look of the logo of the other windows' headers.
    Image1->setFont(uiFont(14, true));
    setTextColor(Image1, vbColor(0x5A3A10));
    Image1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Image1->setCursor(Qt::PointingHandCursor);
    // A release on Image1 opens the help site's top page; see eventFilter.
    Image1->installEventFilter(this);
    Cmd_Close->setToolTip(header.closeTip);
    connect(Cmd_Close, &QPushButton::clicked, window, &QDialog::reject);
    const QString help = header.helpPage;
    // help is copied into the lambda, so the header need not outlive the constructor.
    connect(Cmd_HELP, &QPushButton::clicked, window,
        [window, help] { OpenWebPage(helpBaseUrl() + help, window); });
    // Centred after setFixedSize, so the final size is the one that gets centred.
    centreOnScreen(window);
}

void OutputWindowFrame::addPreview(const QString &tip)
{
    label(m_window, "Label4", QStringLiteral("プレビュー"), {7200, 560, 1500, 280});
    // Parented to the window, so it is destroyed with it.
    ARViewer21 = new ReportViewer(m_window);
    ARViewer21->setObjectName(QStringLiteral("ARViewer21"));
    ARViewer21->setGeometry(twips({7200, 860, 6960, 8200}));
    ARViewer21->showOnlyTools({ReportViewer::ToolZoomOut, ReportViewer::ToolZoom, ReportViewer::ToolZoomIn});
    cmd_pre_view
        = button(m_window, "cmd_pre_view", QStringLiteral("プレビューを更新"), {12000, 9140, 2160, 400});
    cmd_pre_view->setToolTip(tip);
}

bool OutputWindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease)
        OpenWebPage(helpBaseUrl(), m_window);
    // The base filter returns false, so Image1 still receives the release.
    return QObject::eventFilter(watched, event);
}

} // namespace tolva::report
