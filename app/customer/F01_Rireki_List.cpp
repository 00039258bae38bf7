/*
 * Shows one customer's send history (mail, DM output or FAX, by the kind read from globals at
 * construction) in a fixed-size dialog. The constructor builds the widgets, picks column headers
 * and title from the kind, then calls Load_Rireki. Load_Rireki clears the list and refills it from
 * historyRows for the stored kind and customer number. It also sets the row count label.
 */
#include "customer/F01_Rireki_List.h"

#include "common/AppGlobals.h"
#include "common/MasterCache.h"
#include "common/WindowCaption.h"
#include "customer/CustomerRules.h"
#include "customer/CustomerStore.h"
#include "ui/ErrorBox.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace tolva::customer {

namespace {
// Converts twips to pixels at 15 twips a pixel; adding 7 rounds to the nearest, e.g. 10300 gives
// 10307/15 = 687.
int tw(int twips)
{
    return (twips + 7) / 15;
}
} // namespace

F01_Rireki_List::F01_Rireki_List(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F01_Rireki_List"));
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(tw(10300), tw(4800));
    // Only 0 and 1 are kept; any other value becomes 2, so m_kind always indexes a row of kHeaders
    // and kTitles (e.g. 5 gives the FAX row).
    m_kind = globals().rirekiKind == 0 || globals().rirekiKind == 1 ? globals().rirekiKind : 2;
    m_custNo = globals().selCustNo;

    Lbl_DMList = new QLabel(this);
    Lbl_DMList->setObjectName(QStringLiteral("Lbl_DMList"));
    Lbl_DMList->setGeometry(6, 6, 400, 22);
    lbl_DMCnt = new QLabel(this);
    lbl_DMCnt->setObjectName(QStringLiteral("lbl_DMCnt"));
    // Placed from width(), so it relies on setFixedSize above: 687 - 200 puts it at x 487.
    lbl_DMCnt->setGeometry(width() - 200, 6, 100, 22);
    lbl_DMCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmd_Close = new QPushButton(QStringLiteral("閉じる"), this);
    cmd_Close->setObjectName(QStringLiteral("cmd_Close"));
    cmd_Close->setToolTip(QStringLiteral("履歴一覧画面を閉じます。"));
    cmd_Close->setGeometry(width() - 90, 4, 84, 26);
    cmd_Close->setAutoDefault(false);
    connect(cmd_Close, &QPushButton::clicked, this, &QDialog::reject); // Esc closes too
    Lsv_DMList = new QTreeWidget(this);
    Lsv_DMList->setObjectName(QStringLiteral("Lsv_DMList"));
    // Fills the dialog below the title row with a 6-pixel margin: 675 by 280 at the fixed size.
    Lsv_DMList->setGeometry(6, 34, width() - 12, height() - 40);
    Lsv_DMList->setRootIsDecorated(false);
    Lsv_DMList->setAllColumnsShowFocus(true);
    enableLsvSort(Lsv_DMList);

    // Load: caption, the columns of the kind, the title, the rows.
    setWindowTitle(windowCaption(QStringLiteral("履歴一覧")));
    static const char16_t *const kHeaders[3][3] = {{u"メール件名", u"メール送信日", u"メール送信担当者"},
        {u"DM出力名", u"DM出力日", u"DM出力担当者"}, {u"FAX送信名", u"FAX送信日", u"FAX送信担当者"}};
    static const char16_t *const kTitles[3]
        = {u" メール送信履歴一覧", u" DM出力履歴一覧", u" FAX送信履歴一覧"};
    // Five columns; the entry number (0) and customer number (4) are hidden and only carry data.
    Lsv_DMList->setColumnCount(5);
    Lsv_DMList->setHeaderLabels({QStringLiteral("No"), QString::fromUtf16(kHeaders[m_kind][0]),
        QString::fromUtf16(kHeaders[m_kind][1]), QString::fromUtf16(kHeaders[m_kind][2]),
        QStringLiteral("CustNo")});
    Lsv_DMList->setColumnHidden(0, true);
    Lsv_DMList->setColumnWidth(1, tw(4500));
    Lsv_DMList->setColumnWidth(2, tw(2800));
    Lsv_DMList->setColumnWidth(3, tw(2500));
    Lsv_DMList->setColumnHidden(4, true);
    Lbl_DMList->setText(QString::fromUtf16(kTitles[m_kind]));
    // The frame is centred on the primary screen's available area; with no primary screen this
    // step is skipped.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    Load_Rireki();
    centreOnScreen(this);
}

void F01_Rireki_List::Load_Rireki()
{
    // Cleared first so a repeated load never stacks a second copy of the rows.
    Lsv_DMList->clear();
    guarded(this, QStringLiteral("F01_Rireki_List"), QStringLiteral("Load_Rireki"), [this] {
        const QList<HistoryRow> rows = historyRows(m_kind, m_custNo);
        // With no history the count reads 0件 and the list stays empty.
        if (rows.isEmpty()) {
            lbl_DMCnt->setText(QStringLiteral("0件"));
            return;
        }
        for (const HistoryRow &r : rows) {
            auto *item = new QTreeWidgetItem(Lsv_DMList);
            item->setText(0, QString::number(r.no));
            item->setText(1, r.title);
            item->setText(2, r.date);
            // The staff code is turned into a name through the cached staff master list.
            item->setText(3, staffName(r.chagCD, masterCache().chagList));
            item->setText(4, QString::number(r.custNo));
        }
        // The count follows the rows, e.g. three rows give 3件.
        lbl_DMCnt->setText(QString::number(rows.size()) + QStringLiteral("件"));
    });
}

} // namespace tolva::customer
