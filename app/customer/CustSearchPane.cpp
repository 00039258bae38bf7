/*
 * Builds the search pane and keeps its list in step with the window's search. askConditions runs
 * the condition dialog, seeded from and written back to the summary labels, and returns its
 * statement. The window hands that statement to fill, which reads rows into the ResultListModel
 * behind the tree view and sets the count. A click, ▲▼ or select all end in pickCurrent, which
 * emits picked with the current row's customer number, and clear resets labels, count, model and
 * column widths.
 */
#include "customer/CustSearchPane.h"

#include "common/AppGlobals.h"
#include "customer/CustPaneKit.h"
#include "customer/CustomerStore.h"
#include "customer/F01_CUST_SR.h"
#include "customer/ResultListModel.h"
#include "customer/SearchSummaryLabels.h"
#include "ui/ErrorBox.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeView>

namespace tolva::customer {

using namespace pane;

CustSearchPane::CustSearchPane(QWidget *parent) : QFrame(parent)
{
    placePane(this, "Pic_SR", QRect(2, 46, 290, 650));
    titleBar(this, "Lbl_SRTitleBar", QStringLiteral(" 検索条件"), QRect(2, 2, 286, 20));
    Cmd_SR = button(this, "Cmd_SR", QStringLiteral("検　索（条件指定)"), QRect(4, 24, 180, 26));
    Cmd_SRCLS = button(this, "Cmd_SRCLS", QStringLiteral("クリア"), QRect(190, 24, 94, 26));
    connect(Cmd_SR, &QPushButton::clicked, this, &CustSearchPane::searchClicked);
    connect(Cmd_SRCLS, &QPushButton::clicked, this, &CustSearchPane::clearClicked);

    // Each entry is a caption and the names of its value labels, which share the 204-pixel value
    // column evenly: the birthday row's four names give w = 204 / 4 = 51, so labels 49 wide at x =
    // 80, 131, 182 and 233.
    const QList<std::pair<QString, QList<const char *>>> rows = {
        {QStringLiteral("区分"), {"lbl_SRkubun_B"}},
        {QStringLiteral("種別"), {"lbl_SRClass_B"}},
        {QStringLiteral("顧客番号"), {"Lbl_SRno_B"}},
        {QStringLiteral("電話番号"), {"Lbl_SRtel_B"}},
        {QStringLiteral("名前・会社名"), {"Lbl_SRcomp_B"}},
        {QStringLiteral("住　所"), {"Lbl_SRTodo_B", "Lbl_SRShiku_B"}},
        {QStringLiteral("住　所"), {"Lbl_SRaddr_B"}},
        {QStringLiteral("業　種"), {"lbl_SRGyoDai_B"}},
        {QStringLiteral("備考"), {"Lbl_SRbiko_B"}},
        {QStringLiteral("メモ内容"), {"Lbl_SRmemo_B"}},
        {QStringLiteral("誕生日"),
            {"Lbl_SRBirthday_MA", "Lbl_SRBirthday_DA", "Lbl_SRBirthday_MB", "Lbl_SRBirthday_DB"}},
        {QStringLiteral("顧客登録日"), {"Lbl_SRcustdate_BA", "Lbl_SRcustdate_BB"}},
        {QStringLiteral("メモ登録日"), {"Lbl_SRmemodate_BA", "Lbl_SRmemodate_BB"}},
        {QString(), {"Lbl_SRFree_B"}},
    };
    // Fourteen rows at 20 pixels from 54 leave y at 334, so the list caption sits at 338 and the
    // list at 358, 590 - 358 = 232 pixels high.
    int y = 54;
    for (const auto &r : rows) {
        QLabel *c = makeLabel(this, "", r.first, QRect(4, y, 74, 18));
        // The free-item row's caption starts without text or name; it is named and kept here so
        // setFreeItemLabel can set its text later.
        if (r.second.first() == QLatin1String("Lbl_SRFree_B")) {
            c->setObjectName(QStringLiteral("Lbl_SRFree"));
            Lbl_SRFree = c;
        }
        const int w = 204 / int(r.second.size());
        int x = 80;
        for (const char *name : r.second) {
            QLabel *v = makeLabel(this, name, QString(), QRect(x, y, w - 2, 18));
            v->setFrameShape(QFrame::Panel);
            v->setFrameShadow(QFrame::Sunken);
            // Only the value labels are collected, in table order; captions are not cleared by
            // clear.
            m_summary << v;
            x += w;
        }
        y += 20;
    }
    makeLabel(this, "Lbl_SRList", QStringLiteral("　顧客検索一覧"), QRect(4, y + 4, 180, 18));
    lbl_SrCnt = makeLabel(this, "lbl_SrCnt", QString(), QRect(190, y + 4, 94, 18));
    lbl_SrCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A view over a model: a list of thousands of rows fills in one reset, not item by item.
    Lsv_SRList = new QTreeView(this);
    Lsv_SRList->setObjectName(QStringLiteral("Lsv_SRList"));
    Lsv_SRList->setGeometry(4, y + 24, 282, 590 - (y + 24));
    Lsv_SRList->setRootIsDecorated(false);
    Lsv_SRList->setAllColumnsShowFocus(true);
    Lsv_SRList->setUniformRowHeights(true);
    Lsv_SRList->setSelectionMode(QAbstractItemView::SingleSelection);
    Lsv_SRList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_model = new ResultListModel(Lsv_SRList);
    Lsv_SRList->setModel(m_model);
    QPushButton *up = button(this, "cmd_up", QStringLiteral("▲"), QRect(4, 594, 138, 26));
    QPushButton *down = button(this, "cmd_down", QStringLiteral("▼"), QRect(146, 594, 138, 26));
    connect(up, &QPushButton::clicked, this, [this] {
        // The row is picked only when stepRow reports true; otherwise no picked signal goes out.
        if (stepRow(Lsv_SRList, -1))
            pickCurrent();
    });
    connect(down, &QPushButton::clicked, this, [this] {
        if (stepRow(Lsv_SRList, 1))
            pickCurrent();
    });
    connect(Lsv_SRList, &QTreeView::clicked, this, [this] { pickCurrent(); });
    connect(Lsv_SRList, &QTreeView::doubleClicked, this, &CustSearchPane::editWanted);
    enableLsvSort(Lsv_SRList);
}

void CustSearchPane::clear()
{
    guarded(window(), kWin, QStringLiteral("SR_init"), [this] {
        for (QLabel *l : m_summary)
            l->clear();
        lbl_SrCnt->clear();
        m_model->clear();
        // Width in twips per column; 0 is a hidden column.
        const int widths[ResultListModel::kColumns] = {0, 0, 2100, 1800};
        for (int c = 0; c < ResultListModel::kColumns; ++c) {
            Lsv_SRList->setColumnHidden(c, widths[c] == 0);
            if (widths[c] > 0)
                Lsv_SRList->setColumnWidth(c, tw(widths[c]));
        }
    });
}

void CustSearchPane::setFreeItemLabel(const QString &label)
{
    Lbl_SRFree->setText(label);
}

void CustSearchPane::setNumberSummary(const QString &custNo)
{
    // With no label of that name nothing is set.
    if (auto *no = findChild<QLabel *>(QStringLiteral("Lbl_SRno_B")))
        no->setText(custNo);
}

std::optional<BoundSql> CustSearchPane::askConditions()
{
    // Stays empty on cancel, and also when the guarded work ends before the statement is assigned.
    std::optional<BoundSql> sql;
    guarded(window(), kWin, QStringLiteral("Cmd_SR_Click"), [this, &sql] {
        F01_CUST_SR dialog(SearchTarget::CustomerMain, window());
        // The dialog opens on the conditions the summary shows now.
        dialog.m_SR = readSummaryLabels(this, SearchTarget::CustomerMain);
        if (dialog.showModal() != QDialog::Accepted)
            return;
        // The summary is rewritten only after OK, so a cancel leaves the last conditions shown.
        writeSummaryLabels(this, SearchTarget::CustomerMain, dialog.resultSummary());
        sql = dialog.resultSql();
    });
    return sql;
}

int CustSearchPane::fill(const BoundSql &sql)
{
    const bool ok = guarded(window(), kWin, QStringLiteral("SR_List_View"), [this, &sql] {
        // Read before m_model->clear(), so the rows handed over are still the ones shown.
        RowSet rows = resultRows(sql, m_model->rows()); // a repeated search shares the shown rows
        m_model->clear();
        lbl_SrCnt->clear();
        // No rows: the box, a "0件" count and an empty list; the work still ends normally, so fill
        // returns 0, not -1.
        if (rows.isEmpty()) {
            Services::messages().information(
                window(), globals().appTitle, QStringLiteral("検索結果は０件です"));
            lbl_SrCnt->setText(QStringLiteral("0件"));
            return;
        }
        Lsv_SRList->setEnabled(true);
        // Counted before the move, since rows is emptied into the model.
        const int n = rows.count();
        m_model->fill(std::move(rows));
        lbl_SrCnt->setText(QString::number(n) + QStringLiteral("件"));
    });
    return ok ? m_model->rowCount() : -1;
}

int CustSearchPane::rowCount() const
{
    return m_model->rowCount();
}

void CustSearchPane::select(const QString &custNo)
{
    const int row = m_model->rowOfNumber(custNo);
    // A number not listed gives a negative row and so row 0; on an empty model that index is
    // invalid and pickCurrent emits nothing.
    const QModelIndex pick = m_model->index(row < 0 ? 0 : row, 0);
    Lsv_SRList->setCurrentIndex(pick);
    Lsv_SRList->scrollTo(pick);
    pickCurrent();
}

void CustSearchPane::pickCurrent()
{
    const QModelIndex current = Lsv_SRList->currentIndex();
    // The number is trimmed so padding in the list text never reaches the window.
    if (current.isValid())
        emit picked(m_model->text(current.row(), ResultListModel::ColCustNo).trimmed());
}

bool CustSearchPane::focusList()
{
    // The list is enabled by fill once it has rows.
    if (!Lsv_SRList->isEnabled() || !Lsv_SRList->isVisibleTo(window()))
        return false;
    Lsv_SRList->setFocus();
    return true;
}

void CustSearchPane::setSearchEnabled(bool enabled)
{
    Cmd_SR->setEnabled(enabled);
    Cmd_SRCLS->setEnabled(enabled);
}

} // namespace tolva::customer
