/*
 * Builds the read-only detail dialog of one run without any query. Three panels of the same size
 * and place are built from tables of Field entries, and each fills its boxes from the passed row
 * or from the extra map. Only the panel whose index equals mode stays visible, so a mode outside 0
 * to 2 shows none. The close button rejects the dialog.
 */
#include "history/F21_MailDetA.h"

#include "common/VbColor.h"
#include "common/WindowCaption.h"
#include "history/HistoryData.h"
#include "ui/FieldBehaviour.h"
#include "ui/Look.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tolva::history {

namespace {

// Applies tw to each of the four values of a rectangle given in the layout's units.
QRect twr(int x, int y, int w, int h)
{
    return QRect(tw(x), tw(y), tw(w), tw(h));
}

// One caption and its text box. value indexes the row passed to panel; -1 reads the extra map
// under the box's object name instead.
struct Field
{
    const char *label;
    const char *caption;
    const char *box;
    QRect at; // twips, in the panel
    int value; // sub-item; -1: filled by the caller
    bool multi = false;
    bool locked = false;
};

QWidget *panel(QWidget *parent, const char *name, quint32 back, const char *titleName, const QString &title,
    quint32 titleBack, const QList<Field> &fields, const QStringList &row, int labelX,
    const QHash<QString, QString> &extra)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QLatin1String(name));
    p->setGeometry(twr(60, 60, 10395, 6495));
    setBackground(p, vbColor(back));
    auto *t = new QLabel(title, p);
    t->setObjectName(QLatin1String(titleName));
    t->setGeometry(twr(0, 0, 10395, 255));
    t->setAlignment(Qt::AlignCenter);
    setBackground(t, vbColor(titleBack));
    setTextColor(t, Qt::white);
    for (const Field &f : fields) {
        auto *l = new QLabel(QString::fromUtf8(f.caption), p);
        l->setObjectName(QLatin1String(f.label));
        // The caption runs from labelX to 60 units before its box and is always one 270-unit line
        // high. For example, the mail panel gives 1680 - 120 - 60 = 1500 units of width.
        l->setGeometry(twr(labelX, f.at.y(), f.at.x() - labelX - 60, 270));
        // row.value gives an empty text for an index past the row's end, so a short row leaves
        // boxes blank rather than failing.
        const QString value = f.value >= 0 ? row.value(f.value) : extra.value(QLatin1String(f.box));
        QWidget *box;
        if (f.multi) {
            auto *e = new QPlainTextEdit(value, p);
            e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            box = e;
        } else {
            auto *e = new QLineEdit(value, p);
            e->setReadOnly(f.locked);
            showTextFromStart(e);
            box = e;
        }
        box->setObjectName(QLatin1String(f.box));
        box->setGeometry(twr(f.at.x(), f.at.y(), f.at.width(), f.at.height()));
        setBackground(box, vbColor(0xE0FEFE));
    }
    return p;
}

} // namespace

F21_MailDetA::F21_MailDetA(int mode, const QStringList &row, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F21_MailDetA"));
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(windowCaption(QStringLiteral("履歴一覧詳細")));
    setFont(uiFont());
    setFixedSize(tw(10530), tw(7245));
    setBackground(this, vbColor(0xF5F5F5));
    // Sub-items of the run list rows are column k + 1 (column 0 is the empty item text).
    QStringList v = row.mid(1);
    // Putting an empty text in front keeps the indexes aligned with row: v[k] is row[k] for every
    // k from 1, and v[0] is always empty, even for an empty row.
    v.prepend(QString());
    // panel reads extra while it builds, so each -1 field's entry must be inserted before its own
    // panel's call. The mail table has no such field.
    QHash<QString, QString> extra;
    QWidget *mail = panel(this, "Pic_Mail_Main", 0xF0E5BA, "Lbl_Mail_Info",
        QStringLiteral("メール送信情報詳細"), 0x000040,
        {{"Lbl_Mail_SDATE", "メール送信日時", "Txt_Mail_SDATE", QRect(1680, 420, 2160, 270), 2},
            {"Lbl_Mail_Name", "送信元ﾒｰﾙｱﾄﾞﾚｽ", "Txt_Mail_Name", QRect(1680, 720, 6975, 270), 4},
            {"Lbl_Mail_Title", "メール件名", "Txt_Mail_Title", QRect(1680, 1110, 8475, 270), 3},
            {"Lbl_Mail_Honbun", "メール本文", "Txt_Mail_Honbun", QRect(1680, 1440, 8475, 4530), 6, true},
            {"Lbl_Mail_LW", "クリック追跡", "txt_Mail_LW", QRect(1680, 6060, 855, 270), 5, false, true}},
        v, 120, extra);
    // Column 4 holds the sheet type here. Text that is not a number reads as 0 and shows the first
    // sheet word.
    extra.insert(QStringLiteral("Txt_DM_Type"), HistoryData::sheetTypeWord(v.value(4).toInt()));
    QWidget *dm
        = panel(this, "Pic_DM_Main", 0xBEF0FE, "Lbl_DM_Info", QStringLiteral("DM印刷情報詳細"), 0x000040,
            {{"Lbl_DM_SDATE", "DM印刷日時", "Txt_DM_SDATE", QRect(1680, 420, 3015, 270), 2},
                {"Lbl_DM_Name", "DMタイトル", "Txt_DM_Name", QRect(1680, 780, 6975, 270), 3},
                {"Lbl_DM_Tanto", "担当者が空欄の場合の代替", "Txt_DM_Tanto", QRect(1680, 1260, 2415, 270), 6},
                {"Lbl_DM_Type", "用紙タイプ", "Txt_DM_Type", QRect(1680, 1890, 2055, 270), -1}},
            v, 180, extra);
    // The substitute's caption takes two lines, as the layout draws it.
    if (auto *tanto = dm->findChild<QLabel *>(QStringLiteral("Lbl_DM_Tanto"))) {
        tanto->setText(QStringLiteral("担当者が空欄の\n場合の代替"));
        tanto->setWordWrap(true);
        // 540 units is two 270-unit lines, room for the wrapped caption.
        tanto->resize(tanto->width(), tw(540));
    }
    // Honorific suffix placed just after the contact box, which ends at 1680 + 2415 = 4095.
    auto *sama = new QLabel(QStringLiteral("様"), dm);
    sama->setObjectName(QStringLiteral("Lbl_DM_Tanto_E"));
    sama->setGeometry(twr(4140, 1260, 300, 270));
    // Column 8 holds the paper type; a number outside 0 to 3 gives an empty box.
    extra.insert(QStringLiteral("Txt_FAX_Type"), HistoryData::paperTypeWord(v.value(8).toInt()));
    QWidget *fax = panel(this, "Pic_FAX_Main", 0xAEE7C4, "Lbl_FAX_Info",
        QStringLiteral("FAX送信文印刷情報詳細"), 0x004000,
        {{"Lbl_FAX_SDATE", "FAX送信文印刷日時", "Txt_FAX_SDATE", QRect(2280, 420, 3015, 270), 2},
            {"Lbl_FAX_Name", "FAX送信文名", "Txt_FAX_Name", QRect(2280, 720, 7995, 270), 3},
            {"Lbl_FAX_Title", "FAXタイトル", "Txt_FAX_Title", QRect(2280, 1080, 7995, 270), 4},
            {"Lbl_FAX_Honbun1", "FAX挨拶文", "Txt_FAX_Honbun1", QRect(2280, 1440, 7995, 2010), 6, true},
            {"Lbl_FAX_Honbun2", "FAX内容文", "Txt_FAX_Honbun2", QRect(2280, 3480, 7995, 2250), 7, true},
            {"Lbl_FAX_Type", "FAX用紙タイプ", "Txt_FAX_Type", QRect(2280, 5940, 1995, 270), -1, false, true}},
        v, 240, extra);
    mail->setVisible(mode == 0);
    dm->setVisible(mode == 1);
    fax->setVisible(mode == 2);
    auto *close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("cmd_Close"));
    close->setToolTip(QStringLiteral("画面を閉じます。"));
    close->setGeometry(twr(4440, 6660, 1695, 495));
    // With auto-default off, Enter in a text box does not press the close button.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    centreOnScreen(this);
}

} // namespace tolva::history
