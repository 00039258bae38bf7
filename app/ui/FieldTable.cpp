/*
 * Builds a window's caption labels and controls from a list of rows, attaches FieldBehaviour to
 * each control, and moves values between those controls and a column-to-value record. The
 * constructor builds every row first. A second pass then resolves caption labels and reading boxes
 * by object name, which may belong to later rows, and connects bound controls to edited. read and
 * write convert values per FieldKind; load, record, value and setValue reach them by column. The
 * constructor, load and markClean store the clean record that isDirty compares against, and
 * applyMode sets each field's editability and face for a mode.
 */
#include "ui/FieldTable.h"

#include "common/VbColor.h"
#include "ui/Look.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlField>

namespace tolva {

namespace {

const char kDateFormat[] = "yyyy/MM/dd";

QRect pixels(const QRect &twips)
{
    return QRect(tw(twips.x()), tw(twips.y()), tw(twips.width()), tw(twips.height()));
}

// An editable control's white is that of its enabled states (a window may still disable the
// control); a read-only one shows its face in every state.
void setFace(QWidget *w, bool editable)
{
    if (editable) {
        setInputFace(w, QPalette::Base, vbColor(vbcolors::White));
        setInputFace(w, QPalette::Button, vbColor(vbcolors::White));
        return;
    }
    // QPalette::setColor without a colour group sets the active, inactive and disabled colours
    // alike, so the locked face also shows on a disabled control.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, vbColor(vbcolors::LockedBack));
    p.setColor(QPalette::Button, vbColor(vbcolors::LockedBack));
    w->setPalette(p);
}

// A date box that can be empty: its lowest date stands for "no date" and shows blank.
QDate noDate()
{
    // 1900/01/01 is both the date box's minimum and its empty value: QDateEdit shows
    // specialValueText at the minimum, read turns it into "" and write falls back to it for text
    // that does not parse, so a real 1900/01/01 reads back as empty.
    return QDate(1900, 1, 1);
}

QString textOf(const QVariant &v)
{
    // A NULL value, or the invalid QVariant a map returns for a missing key, becomes "" rather
    // than whatever toString would give.
    return v.isNull() ? QString() : v.toString();
}

} // namespace

FieldTable::FieldTable(QWidget *parent, const QList<FieldRow> &rows) : QObject(parent), m_rows(rows)
{
    for (const FieldRow &field : rows)
        build(parent, field);
    // Second pass: references to controls and labels of later rows.
    for (Built &b : m_built) {
        // Display labels get neither FieldBehaviour nor a signal connection.
        if (b.field.kind == FieldKind::Label)
            continue;
        FieldOptions o = b.field.options;
        if (b.caption)
            o.captionLabel = b.caption;
        // A name is looked up among the table's own controls first, then anywhere in the window; a
        // label equal to captionLabel is skipped so it is not listed twice.
        for (const QString &name : b.field.captionLabels) {
            QLabel *l = qobject_cast<QLabel *>(widget(name));
            if (!l)
                l = parent->window()->findChild<QLabel *>(name);
            if (l && l != o.captionLabel)
                o.captionLabels << l;
        }
        // get yields nullptr when the name is not a QLineEdit made by the table, and readingBox
        // then stays empty.
        if (!b.field.readingBox.isEmpty())
            o.readingBox = get<QLineEdit>(b.field.readingBox);
        // Every button of an Options row gets the same options.
        for (QWidget *w : b.controls)
            FieldBehaviour::attach(w, o);
        wire(b);
    }
    // The clean state is the controls' values right after building, so a fresh table is not dirty.
    m_clean = record();
}

void FieldTable::build(QWidget *tableParent, const FieldRow &field)
{
    QWidget *parent = tableParent;
    if (!field.in.isEmpty()) {
        // in may name the window itself or any descendant of it; an unknown name falls back to the
        // table's parent with a warning.
        parent = tableParent->window()->objectName() == field.in
            ? tableParent->window()
            : tableParent->window()->findChild<QWidget *>(field.in);
        if (!parent) {
            qWarning("FieldTable: no container %s for %s; placed on the table's parent", qPrintable(field.in),
                qPrintable(field.name));
            parent = tableParent;
        }
    }
    Built b;
    b.field = field;
    if (!field.caption.isEmpty()) {
        // Caption and control are created in row order, which gives the focus chain, and so the
        // Tab order, the table's order.
        b.caption = new QLabel(field.caption, parent);
        b.caption->setObjectName(field.captionName);
        b.caption->setGeometry(pixels(field.captionAt));
        QPalette p = b.caption->palette();
        p.setColor(QPalette::WindowText, vbColor(vbcolors::CaptionNormal));
        b.caption->setPalette(p);
        // The caption becomes reachable through widget() by captionName.
        m_byName.insert(field.captionName, b.caption);
    }
    QWidget *w = nullptr;
    switch (field.kind) {
    case FieldKind::Text:
        w = new QLineEdit(parent);
        // In view mode the box is read-only: a long value shows cut with "…" and whole in the tip.
        elideWhenReadOnly(static_cast<QLineEdit *>(w));
        break;
    case FieldKind::Password: {
        auto *le = new QLineEdit(parent);
        le->setEchoMode(QLineEdit::Password);
        // Each character shows as "*" (the style's default would be a bullet).
        le->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
        w = le;
        break;
    }
    case FieldKind::MultiLine: {
        auto *pe = new QPlainTextEdit(parent);
        pe->setTabChangesFocus(true);
        w = pe;
        break;
    }
    case FieldKind::Combo: {
        auto *c = new QComboBox(parent);
        c->addItems(field.items);
        w = c;
        break;
    }
    case FieldKind::Check:
        w = new QCheckBox(field.text, parent);
        break;
    case FieldKind::Date: {
        auto *d = new QDateEdit(parent);
        d->setDisplayFormat(QString::fromLatin1(kDateFormat));
        d->setMinimumDate(noDate());
        d->setSpecialValueText(QStringLiteral(" "));
        d->setCalendarPopup(true);
        d->setDate(noDate());
        w = d;
        break;
    }
    case FieldKind::Label:
        w = new QLabel(field.text, parent);
        break;
    case FieldKind::Button: {
        auto *pb = new QPushButton(field.text, parent);
        pb->setAutoDefault(true); // Enter on a focused button clicks it
        w = pb;
        break;
    }
    case FieldKind::Options: {
        // The group is owned by the table. Each button is placed at `at` shifted by itemStep times
        // its index: with x 1560 and a step of (960, 0), name_2 lands at x 3480 twips.
        auto *group = new QButtonGroup(this);
        for (int i = 0; i < field.items.size(); ++i) {
            auto *o = new QRadioButton(field.items.at(i), parent);
            const QString name = field.name + QStringLiteral("_%1").arg(i);
            o->setObjectName(name);
            o->setGeometry(pixels(field.at.translated(field.itemStep * i)));
            if (!field.toolTip.isEmpty())
                o->setToolTip(field.toolTip);
            group->addButton(o, i);
            b.controls << o;
            m_byName.insert(name, o);
        }
        // w stays null for Options, so the block below skips them; the buttons were registered in
        // the loop.
        break;
    }
    }
    // A box that takes input is white from the start, whatever face its window or panel has; a
    // mode makes it read-only (applyMode) with the read-only face.
    if (w
        && (field.kind == FieldKind::Text || field.kind == FieldKind::Password
            || field.kind == FieldKind::MultiLine || field.kind == FieldKind::Date))
        setInputFace(w, QPalette::Base, vbColor(vbcolors::White));
    // w is null only for an Options row.
    if (w) {
        w->setObjectName(field.name);
        w->setGeometry(pixels(field.at));
        if (!field.toolTip.isEmpty())
            w->setToolTip(field.toolTip);
        b.controls << w;
        m_byName.insert(field.name, w);
    }
    m_built << b;
}

void FieldTable::wire(const Built &b)
{
    // Only bound fields emit edited; an exclusive radio group toggles two buttons on one change,
    // so edited can come twice.
    if (b.field.column.isEmpty())
        return;
    for (QWidget *w : b.controls) {
        if (auto *le = qobject_cast<QLineEdit *>(w))
            connect(le, &QLineEdit::textChanged, this, &FieldTable::edited);
        else if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
            connect(pe, &QPlainTextEdit::textChanged, this, &FieldTable::edited);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            connect(c, &QComboBox::currentTextChanged, this, &FieldTable::edited);
        else if (auto *d = qobject_cast<QDateEdit *>(w))
            connect(d, &QDateEdit::dateChanged, this, &FieldTable::edited);
        else if (auto *ab = qobject_cast<QAbstractButton *>(w))
            connect(ab, &QAbstractButton::toggled, this, &FieldTable::edited);
    }
}

QWidget *FieldTable::widget(const QString &objectName) const
{
    return m_byName.value(objectName);
}

QLabel *FieldTable::captionOf(const QString &fieldName) const
{
    // The first row of that name wins.
    for (const Built &b : m_built)
        if (b.field.name == fieldName)
            return b.caption;
    return nullptr;
}

QList<QRadioButton *> FieldTable::options(const QString &fieldName) const
{
    QList<QRadioButton *> out;
    for (const Built &b : m_built)
        if (b.field.name == fieldName && b.field.kind == FieldKind::Options)
            for (QWidget *w : b.controls)
                out << static_cast<QRadioButton *>(w);
    return out;
}

const FieldTable::Built *FieldTable::byColumn(const QString &column) const
{
    // The first row bound to a column serves value and setValue, while record and load touch every
    // row bound to it.
    for (const Built &b : m_built)
        if (!b.field.column.isEmpty() && b.field.column == column)
            return &b;
    return nullptr;
}

QVariant FieldTable::read(const Built &b)
{
    // value(0) gives nullptr when the list is empty, as for an Options row without items.
    QWidget *w = b.controls.value(0);
    switch (b.field.kind) {
    case FieldKind::Text:
    case FieldKind::Password:
        return static_cast<QLineEdit *>(w)->text();
    case FieldKind::MultiLine:
        return static_cast<QPlainTextEdit *>(w)->toPlainText();
    case FieldKind::Combo:
        return static_cast<QComboBox *>(w)->currentText();
    case FieldKind::Check:
        return static_cast<QCheckBox *>(w)->isChecked() ? 1 : 0;
    case FieldKind::Options:
        // The index of the first checked button, -1 when none is.
        for (int i = 0; i < b.controls.size(); ++i)
            if (static_cast<QRadioButton *>(b.controls.at(i))->isChecked())
                return i;
        return -1;
    case FieldKind::Date: {
        const QDate d = static_cast<QDateEdit *>(w)->date();
        return d == noDate() ? QString() : d.toString(QString::fromLatin1(kDateFormat));
    }
    case FieldKind::Label:
        return static_cast<QLabel *>(w)->text();
    // Buttons hold no value: an invalid QVariant.
    case FieldKind::Button:
        break;
    }
    return {};
}

void FieldTable::write(const Built &b, const QVariant &value)
{
    QWidget *w = b.controls.value(0);
    switch (b.field.kind) {
    case FieldKind::Text:
    case FieldKind::Password:
        static_cast<QLineEdit *>(w)->setText(textOf(value));
        break;
    case FieldKind::MultiLine:
        static_cast<QPlainTextEdit *>(w)->setPlainText(textOf(value));
        break;
    case FieldKind::Combo: {
        auto *c = static_cast<QComboBox *>(w);
        // A non-editable combo with no exact match gets index -1, which clears its selection; an
        // editable one shows the text instead.
        const int i = c->findText(textOf(value), Qt::MatchExactly);
        if (c->isEditable() && i < 0)
            c->setEditText(textOf(value));
        else
            c->setCurrentIndex(i);
        break;
    }
    case FieldKind::Check:
        // Only a value converting to 1 ticks the box; NULL, 0, "" and any other number untick it.
        static_cast<QCheckBox *>(w)->setChecked(value.toInt() == 1);
        break;
    case FieldKind::Options: {
        // An exclusive group cannot be emptied otherwise.
        QButtonGroup *group = w ? static_cast<QRadioButton *>(w)->group() : nullptr;
        if (group)
            group->setExclusive(false);
        bool ok = false;
        // NULL or non-numeric text leaves ok false and unchecks all buttons; "2" checks name_2.
        const int chosen = value.isNull() ? -1 : value.toInt(&ok);
        for (int i = 0; i < b.controls.size(); ++i)
            static_cast<QRadioButton *>(b.controls.at(i))->setChecked(ok && i == chosen);
        if (group)
            group->setExclusive(true);
        break;
    }
    case FieldKind::Date: {
        // Only the first ten characters are parsed, so a value with a time part after the date
        // still loads its date.
        const QDate d = QDate::fromString(textOf(value).left(10), QString::fromLatin1(kDateFormat));
        static_cast<QDateEdit *>(w)->setDate(d.isValid() ? d : noDate());
        break;
    }
    case FieldKind::Label:
        static_cast<QLabel *>(w)->setText(textOf(value));
        break;
    case FieldKind::Button:
        break;
    }
}

void FieldTable::load(const QVariantMap &record)
{
    // A column missing from the record gives an invalid QVariant, which empties the field.
    for (const Built &b : m_built)
        if (!b.field.column.isEmpty())
            write(b, record.value(b.field.column));
    // The clean state is read back from the controls, not copied from record, so isDirty compares
    // values after the same conversions: a combo text absent from a non-editable list is stored as
    // "".
    m_clean = this->record();
}

void FieldTable::load(const RowView &row)
{
    load(row.toMap());
}

QVariantMap FieldTable::record() const
{
    QVariantMap out;
    for (const Built &b : m_built)
        if (!b.field.column.isEmpty())
            out.insert(b.field.column, read(b));
    return out;
}

QVariant FieldTable::value(const QString &column) const
{
    const Built *b = byColumn(column);
    return b ? read(*b) : QVariant();
}

void FieldTable::setValue(const QString &column, const QVariant &value)
{
    // An unknown column is ignored; the clean state is untouched, so the field counts as dirty
    // when its value changed.
    if (const Built *b = byColumn(column))
        write(*b, value);
}

void FieldTable::applyMode(FormMode mode)
{
    for (const Built &b : m_built) {
        // Labels and buttons keep their state in every mode.
        if (b.field.kind == FieldKind::Label || b.field.kind == FieldKind::Button)
            continue;
        const bool editable = b.field.editIn.testFlag(mode);
        for (QWidget *w : b.controls) {
            // Text boxes stay enabled but read-only so the user can still select and copy their
            // text in a locked mode.
            if (auto *le = qobject_cast<QLineEdit *>(w)) {
                le->setEnabled(true);
                le->setReadOnly(!editable);
                setFace(le, editable);
            } else if (auto *pe = qobject_cast<QPlainTextEdit *>(w)) {
                pe->setEnabled(true);
                pe->setReadOnly(!editable);
                setFace(pe, editable);
            } else if (qobject_cast<QComboBox *>(w)) {
                w->setEnabled(editable);
                setFace(w, editable);
            } else {
                // Check boxes, option buttons and date boxes are simply disabled; their face is
                // not changed.
                w->setEnabled(editable);
            }
        }
    }
}

} // namespace tolva
