/*
 * Lists the customers that a duplicate check found, in a fixed-size dialog, from the statement
 * given to the constructor. The constructor builds the widgets and the eight columns, then
 * Load_Rireki fills the rows from duplicateRows. A double-click, or Return or Enter caught by
 * eventFilter on the list, goes to openSelected. openSelected opens the customer whose number is
 * in the current row and reloads the list when that call returns nonzero.
 */
#include "customer/F11_Cust_Check.h"

#include "common/VbColor.h"
#include "common/WindowCaption.h"
#include "customer/CustomerOpen.h"
#include "customer/CustomerStore.h"
#include "ui/ErrorBox.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace tolva::customer {

namespace {
// Twips to pixels, rounded to the nearest: 12585 twips gives 12592/15 = 839.
int tw(int twips)
{
    return (twips + 7) / 15;
}
} // namespace

F11_Cust_Check::F11_Cust_Check(BoundSql checkSql, QWidget *parent)
    : QDialog(parent), m_Check_SQL(std::move(checkSql))
{
    setObjectName(QStringLiteral("F11_Cust_Check"));
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(tw(12585), tw(3690));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, vbColor(0xEAE4E3));
    setPalette(pal);
    // Without auto fill the palette's window colour set above would not be painted behind the
    // child widgets.
    setAutoFillBackground(true);

    Lbl_Note_ren = new QLabel(QStringLiteral("同じ名前がすでに登録されています。"), this);
    Lbl_Note_ren->setObjectName(QStringLiteral("Lbl_Note_ren"));
    QFont f = Lbl_Note_ren->font();
    f.setPointSize(12);
    f.setBold(true);
    Lbl_Note_ren->setFont(f);
    Lbl_Note_ren->setGeometry(8, 6, 360, 24);
    lbl_sel_info2 = new QLabel(QStringLiteral("ダブルクリックで顧客情報が表示されます。"), this);
    lbl_sel_info2->setObjectName(QStringLiteral("lbl_sel_info2"));
    QPalette blue = lbl_sel_info2->palette();
    blue.setColor(QPalette::WindowText, vbColor(0xFF0000));
    lbl_sel_info2->setPalette(blue);
    lbl_sel_info2->setGeometry(380, 8, 300, 20);
    Cmd_Close = new QPushButton(QStringLiteral("閉じる"), this);
    Cmd_Close->setObjectName(QStringLiteral("Cmd_Close"));
    Cmd_Close->setGeometry(width() - 90, 4, 82, 28);
    Cmd_Close->setAutoDefault(false);
    connect(Cmd_Close, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too

    Lsv_CustList = new QTreeWidget(this);
    Lsv_CustList->setObjectName(QStringLiteral("Lsv_CustList"));
    Lsv_CustList->setGeometry(4, 36, width() - 8, height() - 40);
    Lsv_CustList->setRootIsDecorated(false);
    Lsv_CustList->setAllColumnsShowFocus(true);
    Lsv_CustList->setUniformRowHeights(true);
    // Lets eventFilter see key presses on the list before the list handles them.
    Lsv_CustList->installEventFilter(this);
    connect(Lsv_CustList, &QTreeWidget::itemDoubleClicked, this, [this] { openSelected(); });
    enableLsvSort(Lsv_CustList);

    // Load: caption, the eight columns, the rows.
    setWindowTitle(windowCaption(QStringLiteral("顧客一覧")));
    // A width of 0 marks a hidden column; the others are in twips, e.g. 2000 becomes 133 pixels.
    const std::pair<QString, int> cols[] = {{QStringLiteral("No"), 0}, {QStringLiteral("氏名"), 2000},
        {QStringLiteral("カナ"), 2000}, {QStringLiteral("郵便番号"), 1300}, {QStringLiteral("住所"), 3500},
        {QStringLiteral("電話番号1"), 1600}, {QStringLiteral("電話番号2"), 1600},
        {QStringLiteral("CustNo"), 0}};
    QStringList headers;
    for (const auto &c : cols)
        headers << c.first;
    Lsv_CustList->setColumnCount(int(headers.size()));
    Lsv_CustList->setHeaderLabels(headers);
    // Hidden state and width are both taken from cols by index, so cols and headers must stay in
    // the same order.
    for (int i = 0; i < int(headers.size()); ++i) {
        Lsv_CustList->setColumnHidden(i, cols[i].second == 0);
        if (cols[i].second > 0)
            Lsv_CustList->setColumnWidth(i, tw(cols[i].second));
    }
    Load_Rireki();
    centreOnScreen(this);
}

void F11_Cust_Check::Load_Rireki()
{
    Lsv_CustList->clear();
    // An empty statement leaves the list cleared and reads nothing.
    if (m_Check_SQL.isEmpty())
        return;
    guarded(this, QStringLiteral("F11_Cust_Check"), QStringLiteral("Load_Rireki"), [this] {
        for (const DuplicateRow &r : duplicateRows(m_Check_SQL)) {
            auto *item = new QTreeWidgetItem(Lsv_CustList);
            // The customer number goes in both hidden columns; openSelected reads it from column
            // 0.
            item->setText(0, QString::number(r.custNo));
            item->setText(1, r.kanji);
            item->setText(2, r.kana);
            // The postal mark is added only when there is a code, so a row without one shows an
            // empty cell.
            item->setText(3, r.zip.isEmpty() ? QString() : QStringLiteral("〒") + r.zip);
            // The address parts are joined with no separator.
            item->setText(4, r.todo + r.addr1 + r.addr2 + r.addr3);
            item->setText(5, r.tel1);
            item->setText(6, r.tel2);
            item->setText(7, QString::number(r.custNo));
        }
    });
}

void F11_Cust_Check::openSelected()
{
    // Rows with none selected: nothing to open.
    QTreeWidgetItem *item = Lsv_CustList->currentItem();
    // Nothing happens with an empty list, no current row, or a current row that is not selected.
    if (Lsv_CustList->topLevelItemCount() == 0 || !item || !item->isSelected())
        return;
    // The number is trimmed before toLong; a nonzero result from openOneCustomer reloads the list
    // so changes show.
    if (openOneCustomer(item->text(0).trimmed().toLong(), this) != 0)
        Load_Rireki();
}

bool F11_Cust_Check::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Lsv_CustList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and keypad Enter both open the row and are consumed there; other keys and objects
        // go on to the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tolva::customer
