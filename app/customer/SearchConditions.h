#pragma once
#include <QDate>
#include <QString>

#include <array>

// The values of the search-condition dialog, read from its controls, and the condition summary
// that a search hands to its opener (and the opener hands back as the next opening's presets).
namespace tolva {

// Which window opened the condition dialog: the customer main window (conditions 0 to 12,
// three result columns) or the search workbench (conditions 0 to 15, 25 columns).
enum class SearchTarget { CustomerMain, Workbench };

inline constexpr int kSearchConditionCount = 16;

// Condition indexes, as the dialog's check boxes Chk_SR(i) number them.
enum SearchCondition : int {
    CondKubun = 0,
    CondCustNo = 1,
    CondClass = 2,
    CondTel = 3,
    CondName = 4,
    CondAddress = 5,
    CondGyoDai = 6,
    CondBirthday = 7,
    CondBiko = 8,
    CondMemo = 9,
    CondCustDate = 10,
    CondMemoDate = 11,
    CondFree = 12,
    CondMail = 13,
    CondFax = 14,
    CondDm = 15,
};

struct SearchConditions
{
    std::array<bool, kSearchConditionCount> ticked {};

    int kubun = 0; // 0 "顧客", 1 "未顧客", -1 neither option chosen
    QString custNo; // Txt_SRno
    int custClass = 0; // 0 "企業", 1 "個人", -1 neither
    QString tel; // Txt_SRtel as typed
    QString name; // Txt_SRcomp
    QString todo; // chosen prefecture item, empty for the empty item
    QString shiku; // chosen city item, empty for the empty item
    QString addr; // Txt_SRaddr
    QString gyoDai; // chosen industry item, empty for the empty item
    QString birthMonthFrom, birthDayFrom, birthMonthTo, birthDayTo; // combo texts ("7", "31")
    QString biko; // Txt_SRBiko
    bool bikoAllWords = true; // Opt_Biko(0)
    QString memo; // Txt_SRMemo
    bool memoAllWords = true; // Opt_Memo(0)
    QDate custDateFrom, custDateTo;
    QDate memoDateFrom, memoDateTo;
    QString free; // Txt_SRFree
    QString freeCaption; // caption of Chk_SR(12) (FreeItemLabel), used in its message

    bool isTicked(int i) const { return i >= 0 && i < kSearchConditionCount && ticked[size_t(i)]; }
};

// The opener's condition summary: one text per summary label (empty when the condition was
// off) and the workbench's three filter flags.
struct SearchSummary
{
    QString kubun; // lbl_SRkubun_B  -> m_SR_kubun
    QString custNo; // Lbl_SRno_B     -> m_SR_No
    QString custClass; // lbl_SRClass_B  -> m_SR_Class
    QString tel; // Lbl_SRtel_B    -> m_SR_Tel
    QString name; // Lbl_SRcomp_B   -> m_SR_Comp
    QString todo; // Lbl_SRTodo_B   -> m_SR_Todo
    QString shiku; // Lbl_SRShiku_B  -> m_SR_Shiku
    QString addr; // Lbl_SRaddr_B   -> m_SR_Addr
    QString gyoDai; // lbl_SRGyoDai_B -> m_SR_GyoDai
    QString birthMonthFrom; // Lbl_SRBirthday_MA -> m_SR_BirthDayMA
    QString birthDayFrom; // Lbl_SRBirthday_DA -> m_SR_BirthDayDA
    QString birthMonthTo; // Lbl_SRBirthday_MB -> m_SR_BirthDayMB
    QString birthDayTo; // Lbl_SRBirthday_DB -> m_SR_BirthDayDB
    QString biko; // Lbl_SRbiko_B   -> m_SR_Biko
    QString memo; // Lbl_SRmemo_B   -> m_SR_Memo
    QString custDateFrom; // Lbl_SRcustdate_BA -> m_SR_CustDayA ("yyyy/MM/dd")
    QString custDateTo; // Lbl_SRcustdate_BB -> m_SR_CustDayB
    QString memoDateFrom; // Lbl_SRmemodate_BA -> m_SR_MemoDayA
    QString memoDateTo; // Lbl_SRmemodate_BB -> m_SR_MemoDayB
    QString free; // Lbl_SRFree_B   -> m_SR_Free
    bool mailOnly = false; // Lbl_MailSR visible -> m_SR_MailFlg
    bool faxOnly = false; // Lbl_FAXSR visible  -> m_SR_FAXFlg
    bool dmOnly = false; // Lbl_DMSR visible   -> m_SR_DMFlg

    bool operator==(const SearchSummary &) const = default;
};

} // namespace tolva
