#pragma once
#include "common/RowSet.h"
#include "ui/FieldBehaviour.h"

#include <QFlags>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QVariantMap>

class QLabel;
class QRadioButton;

// The form kit, part 1: a data-entry window describes its fields once, in a table, and the kit
// builds the caption labels and controls, attaches FieldBehaviour and moves values between the
// controls and a record (column -> value) both ways. See docs/windows.md.
//
//   m_fields = new FieldTable(Pic_Cust, {
//       {.name = "txt_CompName_Kanji", .at = {1560, 360, 4200, 330},
//        .caption = "会社名", .captionName = "lbl_CompName", .captionAt = {120, 360, 1400, 330},
//        .options = {.ime = ImeMode::On, .maxLength = 50},
//        .column = "CompName_Kanji", .readingBox = "txt_CompName_Kana"},
//       {.name = "txt_ZipCD", .at = {1560, 780, 1200, 330}, .caption = "郵便番号",
//        .captionName = "lbl_Zip", .captionAt = {120, 780, 1400, 330},
//        .options = {.kind = InputKind::DigitsHyphen, .maxLength = 8}, .column = "ZipCD"},
//       {.name = "Opt_sex", .kind = FieldKind::Options, .at = {1560, 1200, 900, 300},
//        .caption = "性別", .captionName = "lbl_Sex", .captionAt = {120, 1200, 1400, 300},
//        .column = "sex", .items = {"男", "女", "不明"}, .itemStep = {960, 0}},
//   });
//   m_fields->load(row);                        // record -> controls (the clean state)
//   const QVariantMap changed = m_fields->record(); // controls -> record
namespace tolva {

enum class FieldKind {
    Text, // QLineEdit; value: its text (NULL loads as "")
    Password, // QLineEdit showing "*"; value: its text
    MultiLine, // QPlainTextEdit; value: its text
    Combo, // QComboBox (items from the table or filled by the window); value: the current text
    Check, // QCheckBox with `text`; value: 1 ticked, 0 not
    Options, // option buttons name_0, name_1, … (captions `items`) in one group; value: the
             // index of the chosen one, -1 none
    Date, // QDateEdit "yyyy/MM/dd" that can be empty; value: "yyyy/MM/dd" or ""
    Label, // display label (`text`), never takes input; value: its text
    Button, // QPushButton with `text`, focus colours only; not bound (the mode controller
            // shows or enables it)
};

// Modes of a data-entry window (FormModeController); flags, so a field or button can name several.
enum class FormMode { View = 1, Add = 2, Edit = 4 };
Q_DECLARE_FLAGS(FormModes, FormMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(FormModes)

// One row of the field table. Geometry is in twips, as window layouts give it (15 twips = 1 px).
// Every member has a default, so a row names only what it needs (designated initializers).
struct FieldRow
{
    QString name = {}; // object name of the control; Options: the array name, the
                       // buttons are name_0, name_1, …
    FieldKind kind = FieldKind::Text;
    QRect at = {}; // the control in twips; Options: the first option
    QString text = {}; // text of a check box, button or display label
    QString caption = {}; // caption label text; empty = no caption label of its own
    QString captionName = {}; // the caption label's object name (required with a caption)
    QRect captionAt = {}; // the caption label in twips
    FieldOptions options = {}; // key kind, input method, typing limit, Enter, look; the kit
                               // fills in captionLabel(s) and readingBox
    QString column = {}; // bound column of the record; empty = not bound
    QStringList items = {}; // Combo: items; Options: the captions of the options
    QPoint itemStep = {}; // Options: offset in twips from one option to the next
    QString readingBox = {}; // object name of a box of the table that gets this field's reading
    QString toolTip = {};
    FormModes editIn = FormMode::Add | FormMode::Edit; // modes in which the field takes input
    QStringList captionLabels = {}; // further labels (object names, made by earlier rows or the
                                    // window) that turn red while this field has the focus
    QString in = {}; // object name of a container of the window (a panel made before
                     // the table) to place the row in, geometry relative to it;
                     // empty = the table's parent. One table can so span panels.
};

class FieldTable : public QObject
{
    Q_OBJECT
public:
    // Builds every row on parent in table order, which is also the Tab and Enter order: the
    // caption label, then the control(s), each with its FieldBehaviour. The table is a child of
    // parent.
    FieldTable(QWidget *parent, const QList<FieldRow> &rows);

    // A control or caption label made by the table, by object name (an option by "name_i");
    // nullptr when the table made none of that name.
    QWidget *widget(const QString &objectName) const;
    template <class T>
    T *get(const QString &objectName) const
    {
        return qobject_cast<T *>(widget(objectName));
    }
    // The caption label of a field (by the field's name), or nullptr.
    QLabel *captionOf(const QString &fieldName) const;
    // The buttons of an Options row.
    QList<QRadioButton *> options(const QString &fieldName) const;
    const QList<FieldRow> &rows() const { return m_rows; }

    // Record -> controls: every bound field gets record[column]; a column missing from the record
    // or NULL empties the field. The loaded values become the clean state (isDirty() false).
    void load(const QVariantMap &record);
    void load(const RowView &row);
    void clear() { load(QVariantMap()); }
    // Controls -> record: column -> value of every bound field (value types: FieldKind).
    QVariantMap record() const;
    QVariant value(const QString &column) const;
    // One bound field from code; the clean state stays as it was.
    void setValue(const QString &column, const QVariant &value);

    // Whether a bound field differs from the clean state.
    bool isDirty() const { return record() != m_clean; }
    void markClean() { m_clean = record(); }

    // The look of a mode: fields whose editIn holds the mode take input (text boxes unlocked on
    // white, other controls enabled); the others get the locked look (text boxes locked but
    // selectable on &HE0FEFE, combo boxes disabled on &HE0FEFE, the rest disabled).
    void applyMode(FormMode mode);

signals:
    // The user (or code) changed a bound field.
    void edited();

private:
    struct Built
    {
        FieldRow field;
        QList<QWidget *> controls; // one, or the options of an Options row
        QLabel *caption = nullptr;
    };
    void build(QWidget *parent, const FieldRow &field);
    void wire(const Built &b);
    const Built *byColumn(const QString &column) const;
    static QVariant read(const Built &b);
    static void write(const Built &b, const QVariant &value);

    QList<FieldRow> m_rows;
    QList<Built> m_built;
    QHash<QString, QWidget *> m_byName;
    QVariantMap m_clean;
};

} // namespace tolva
