/*
 * Builds and styles the widgets that the customer window's panes share: named labels, buttons,
 * panels and list views at fixed geometry, palette colours given as &HBBGGRR values, list columns,
 * row stepping, button-group clearing and locking of entry boxes. Each builder creates its widget
 * as a child of the given parent, which then owns it. All colours pass through vbColor.
 */
#include "customer/CustPaneKit.h"

#include "common/VbColor.h"
#include "ui/Look.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace tolva::customer::pane {

void setBack(QWidget *w, std::uint32_t bbggrr)
{
    QPalette p = w->palette();
    // Base, Window and Button are all set, so one call colours text boxes, frames and buttons
    // alike.
    p.setColor(QPalette::Base, vbColor(bbggrr));
    p.setColor(QPalette::Window, vbColor(bbggrr));
    p.setColor(QPalette::Button, vbColor(bbggrr));
    w->setPalette(p);
    // Without auto-fill, a plain widget or label would not paint its Window colour.
    w->setAutoFillBackground(true);
}

void setFore(QWidget *w, std::uint32_t bbggrr)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, vbColor(bbggrr));
    p.setColor(QPalette::Text, vbColor(bbggrr));
    w->setPalette(p);
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, QRect g)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(g);
    return l;
}

void placePane(QFrame *pane, const char *name, QRect g)
{
    pane->setObjectName(QLatin1String(name));
    pane->setGeometry(g);
    pane->setFrameShape(QFrame::StyledPanel);
}

QLabel *titleBar(QWidget *parent, const char *name, const QString &text, QRect g)
{
    QLabel *l = makeLabel(parent, name, text, g);
    setBack(l, 0x808000);
    setFore(l, 0xFFFFFF);
    return l;
}

QLabel *caption(QWidget *parent, const char *name, const QString &text, QRect g)
{
    QLabel *l = makeLabel(parent, name, text, g);
    setFore(l, vbcolors::CaptionNormal);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, QRect g)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(g);
    b->setAutoDefault(true);
    return b;
}

QFrame *panel(QWidget *parent, const char *name, QRect g)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(g);
    return f;
}

QTreeWidget *listView(QWidget *parent, const char *name, QRect g)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(g);
    l->setRootIsDecorated(false);
    l->setAllColumnsShowFocus(true);
    l->setUniformRowHeights(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

void setColumns(QTreeWidget *list, const QList<std::pair<QString, int>> &columns)
{
    // Clearing first drops the old rows, so only the columns below remain.
    list->clear();
    list->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const auto &c : columns)
        headers << c.first;
    list->setHeaderLabels(headers);
    for (int i = 0; i < columns.size(); ++i) {
        // Width 0 hides the column and a positive width is converted by tw; e.g.
        // {"No",0},{"Name",1440} hides column 0 and sizes column 1 from 1440. A negative width
        // leaves the column shown at its current width.
        list->setColumnHidden(i, columns.at(i).second == 0);
        if (columns.at(i).second > 0)
            list->setColumnWidth(i, tw(columns.at(i).second));
    }
}

bool stepRow(QTreeView *list, int delta)
{
    const int n = list->model()->rowCount();
    const QModelIndex current = list->currentIndex();
    // With no rows or no current row there is nothing to step from.
    if (n == 0 || !current.isValid())
        return false;
    const int i = current.row() + delta;
    // E.g. 5 rows, current row 4, delta +1: i is 5, which is not below n, so the selection stays
    // and false is returned.
    if (i < 0 || i >= n)
        return false;
    list->setCurrentIndex(list->model()->index(i, 0));
    list->scrollTo(list->currentIndex());
    return true;
}

void clearGroup(QButtonGroup *group)
{
    // An exclusive group keeps its checked button checked, so exclusivity is turned off while
    // every button is unchecked and then restored.
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

void setLocked(QWidget *box, bool locked)
{
    // Widgets of any other type are left unchanged.
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->setReadOnly(locked);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(box))
        p->setReadOnly(locked);
    else if (auto *c = qobject_cast<QComboBox *>(box))
        c->setEnabled(!locked);
}

} // namespace tolva::customer::pane
