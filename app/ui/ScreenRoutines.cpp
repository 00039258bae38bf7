/*
 * Routines that windows apply to their controls: disabling or locking a whole window, moving
 * focus, header-click sorting, and filling combo boxes that must show a stored value even when the
 * master list lacks it. Each list keeps its sort order as a dynamic property. A missing stored
 * value is appended as a marked kept item whose plain value storedItemText reads back, and every
 * select call first drops the kept items of an earlier record.
 */
#include "ui/ScreenRoutines.h"

#include "common/MasterCache.h"
#include "common/VbColor.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace tolva {

namespace {

const char kSortOrderProperty[] = "tolvaLsvSortOrder";
// The item role holding the plain value of a kept item (its text carries the marker).
constexpr int kKeptItemRole = Qt::UserRole + 1;

// The window's own controls: parts inside composite controls (the line edit of a combo box or a
// date picker, a list's scroll bars) are not controls of the window.
QList<QWidget *> controlsOf(QWidget *window)
{
    QList<QWidget *> out;
    const auto all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        bool inner = false;
        // Any composite ancestor up to the window marks w as an inner part, such as a combo box's
        // line edit, which would otherwise count as a text box of its own.
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
            if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p)
                || qobject_cast<QAbstractItemView *>(p) || qobject_cast<QTextEdit *>(p)
                || qobject_cast<QPlainTextEdit *>(p)) {
                inner = true;
                break;
            }
        }
        if (!inner && w->isWindow() == false)
            out << w;
    }
    return out;
}

bool isTextBox(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QTextEdit *>(w);
}

bool isButton(const QWidget *w)
{
    return qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w);
}

// Both roles are set because text boxes paint Base while buttons and non-editable combos paint
// Button.
void setBackground(QWidget *w, std::uint32_t bbggrr)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, vbColor(bbggrr));
    p.setColor(QPalette::Button, vbColor(bbggrr));
    w->setPalette(p);
}

} // namespace

void FormDisableAll(QWidget *window)
{
    if (!window)
        return;
    for (QWidget *w : controlsOf(window)) {
        // Labels are greyed too; item views and spin boxes other than date editors stay enabled
        // here, unlike in FormReadOnly.
        if (isTextBox(w) || qobject_cast<QLabel *>(w) || isButton(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w)
            || qobject_cast<QDateTimeEdit *>(w))
            w->setEnabled(false);
    }
}

void FormReadOnly(QWidget *window)
{
    if (!window)
        return;
    const QList<QWidget *> controls = controlsOf(window);
    for (QWidget *w : controls) {
        // Choice controls and lists are disabled, while text boxes below stay enabled but
        // read-only, so their text can still be selected.
        if (qobject_cast<QComboBox *>(w) || isButton(w) || qobject_cast<QRadioButton *>(w)
            || qobject_cast<QCheckBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QAbstractItemView *>(w))
            w->setEnabled(false);
    }
    for (QWidget *w : controls) {
        if (qobject_cast<QComboBox *>(w))
            setBackground(w, vbcolors::ReadOnlyBack);
    }
    for (QWidget *w : controls) {
        if (isTextBox(w)) {
            // Set through the property so QLineEdit, QPlainTextEdit and QTextEdit, which share no
            // base declaring it, are covered by one call.
            w->setProperty("readOnly", true);
            setBackground(w, vbcolors::ReadOnlyBack);
        }
    }
}

void CtlSetFocus(QWidget *control)
{
    // Hidden or disabled controls cannot take focus, so nothing is done for them.
    if (!control || !control->isVisible() || !control->isEnabled())
        return;
    // A box just closed may leave no window active (the desktop gives it back later, or not at
    // all): the field is entered once its window is active again.
    if (!QApplication::activeWindow())
        control->window()->activateWindow();
    control->setFocus(Qt::OtherFocusReason);
}

namespace {
// The list's one sort order, reversed at every header click.
Qt::SortOrder flipSortOrder(QObject *list)
{
    const QVariant stored = list->property(kSortOrderProperty);
    // No stored value counts as ascending, so the first click sorts descending and the next
    // ascending; the order is per list, so clicking another column continues the alternation.
    const Qt::SortOrder current = stored.isValid() ? Qt::SortOrder(stored.toInt()) : Qt::AscendingOrder;
    const Qt::SortOrder next = current == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    list->setProperty(kSortOrderProperty, int(next));
    return next;
}
} // namespace

void LsvSort(QTreeWidget *list, int column)
{
    if (!list)
        return;
    const Qt::SortOrder next = flipSortOrder(list);
    // Turning sorting on also keeps the tree widget sorted as items change afterwards.
    list->setSortingEnabled(true);
    list->sortByColumn(column, next);
}

void LsvSort(QTreeView *view, int column)
{
    if (!view || !view->model())
        return;
    const Qt::SortOrder next = flipSortOrder(view);
    view->header()->setSortIndicatorShown(true);
    view->header()->setSortIndicator(column, next);
    view->model()->sort(column, next);
}

void enableLsvSort(QTreeView *view)
{
    if (!view)
        return;
    view->header()->setSectionsClickable(true);
    // The view is the connection's context, so the connection ends with it.
    QObject::connect(
        view->header(), &QHeaderView::sectionClicked, view, [view](int column) { LsvSort(view, column); });
}

void enableLsvSort(QTreeWidget *list)
{
    if (!list)
        return;
    list->header()->setSectionsClickable(true);
    QObject::connect(
        list->header(), &QHeaderView::sectionClicked, list, [list](int column) { LsvSort(list, column); });
}

void Set_ShikuCombo(QComboBox *todo, QComboBox *shiku, const MasterList<ShikuRec> &shikuList)
{
    if (!todo || !shiku)
        return;
    shiku->clear();
    // Row 0 is always the blank entry with data 0, so index 0 means no city.
    shiku->addItem(QString(), 0);
    if (todo->currentIndex() <= 0) {
        // No prefecture: no city entry is chosen either (a save stores no city, not an empty one).
        shiku->setCurrentIndex(-1);
        return;
    }
    // A kept prefecture filters by its plain name.
    const QString name = storedItemText(todo);
    for (const ShikuRec &r : shikuList) {
        // Exact name match; a prefecture without cities leaves only the blank row.
        if (r.TodoName == name)
            shiku->addItem(r.ShikuName);
    }
    shiku->setCurrentIndex(0);
}

void Set_ShikuCombo(QComboBox *todo, QComboBox *shiku)
{
    Set_ShikuCombo(todo, shiku, masterCache().shikuList);
}

void bindShikuCombo(QComboBox *todo, QComboBox *shiku)
{
    if (!todo || !shiku)
        return;
    QObject::connect(
        todo, &QComboBox::currentIndexChanged, shiku, [todo, shiku](int) { Set_ShikuCombo(todo, shiku); });
}

namespace {

// A value kept for an earlier record is no choice for this one.
void dropKeptItems(QComboBox *combo)
{
    // Walks backwards so each removal shifts no item still to be checked.
    for (int i = combo->count() - 1; i >= 0; --i)
        if (combo->itemData(i, kKeptItemRole).isValid())
            combo->removeItem(i);
}

void addKeptItem(QComboBox *combo, const QString &shown, const QVariant &data, const QString &kept,
    const QString &listName)
{
    // Appended last and made current, so it sits after every master item.
    combo->addItem(shown + QStringLiteral("（マスタ外）"), data);
    const int i = combo->count() - 1;
    combo->setItemData(i, kept, kKeptItemRole);
    combo->setItemData(i, listName + QStringLiteral("の一覧にない、登録済みの値です"), Qt::ToolTipRole);
    combo->setCurrentIndex(i);
}

} // namespace

void selectStoredItem(QComboBox *combo, const QString &stored, const QString &listName)
{
    if (!combo)
        return;
    dropKeptItems(combo);
    // Starts on the blank first item, or on no choice in an empty combo, so a value not found
    // never keeps the previous record's choice.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    if (stored.isEmpty())
        return;
    // Starts at 1 because item 0 is the blank entry.
    for (int i = 1; i < combo->count(); ++i) {
        if (combo->itemText(i) == stored) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    // An empty combo gets the blank row first, so the kept item lands at index 1, which
    // storedItemText still reads.
    if (combo->count() == 0)
        combo->addItem(QString(), 0);
    addKeptItem(combo, stored, QVariant(), stored, listName);
}

void selectStoredCode(QComboBox *combo, qint64 code, const QString &listName)
{
    if (!combo)
        return;
    dropKeptItems(combo);
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    if (code == 0)
        return;
    // Matches on item data, item 0 included.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toLongLong() == code) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    // An unknown code is shown as its number, so 42 appears as "42" with the marker and keeps 42
    // as its data.
    addKeptItem(combo, QString::number(code), code, QString::number(code), listName);
}

QString storedItemText(const QComboBox *combo)
{
    // Index 0 is the blank entry and -1 no choice; both read as empty.
    if (!combo || combo->currentIndex() <= 0)
        return {};
    const QVariant kept = combo->currentData(kKeptItemRole);
    return kept.isValid() ? kept.toString() : combo->currentText();
}

void selectStoredShiku(QComboBox *shiku, const QString &stored)
{
    selectStoredItem(shiku, stored, QStringLiteral("市区町村"));
}

QString shikuValue(const QComboBox *shiku)
{
    return storedItemText(shiku);
}

} // namespace tolva
