/*
 * Keeps a search's condition summary in the opener's labels, found by object name: reading fills a
 * SearchSummary from their texts, and writing sets those texts from a SearchSummary. Each row of
 * the text table ties a label name, with a workbench spelling of its own, to one QString member of
 * the summary through a pointer to member. The flag table is used only for the workbench, where a
 * flag is true exactly when its label is shown. A label that cannot be found throws
 * std::logic_error, so every lookup here either succeeds or stops the whole read or write.
 */
#include "customer/SearchSummaryLabels.h"

#include <QLabel>
#include <QWidget>

#include <stdexcept>

namespace tolva::customer {

namespace {

// One summary text and the label that holds it in each opener; most rows give the same name twice.
struct Binding
{
    const char *mainName;
    const char *workbenchName;
    QString SearchSummary::*text;
};

// The order of the rows is the order of lookup, and writeSummaryLabels pairs its looked-up labels
// with these rows by index.
const Binding kTexts[] = {
    {"lbl_SRkubun_B", "lbl_SRkubun_B", &SearchSummary::kubun},
    {"lbl_SRClass_B", "lbl_SRClass_B", &SearchSummary::custClass},
    {"Lbl_SRno_B", "Lbl_SRno_B", &SearchSummary::custNo},
    {"Lbl_SRtel_B", "Lbl_SRtel_B", &SearchSummary::tel},
    {"Lbl_SRcomp_B", "Lbl_SRcomp_B", &SearchSummary::name},
    {"Lbl_SRTodo_B", "Lbl_SRTodo_B", &SearchSummary::todo},
    {"Lbl_SRShiku_B", "Lbl_SRShiku_B", &SearchSummary::shiku},
    {"Lbl_SRaddr_B", "Lbl_SRAddr_B", &SearchSummary::addr},
    {"lbl_SRGyoDai_B", "lbl_SRGyoDai_B", &SearchSummary::gyoDai},
    {"Lbl_SRbiko_B", "Lbl_SRBiko_B", &SearchSummary::biko},
    {"Lbl_SRmemo_B", "Lbl_SRmemo_B", &SearchSummary::memo},
    {"Lbl_SRBirthday_MA", "Lbl_SRBirthday_MA", &SearchSummary::birthMonthFrom},
    {"Lbl_SRBirthday_DA", "Lbl_SRBirthday_DA", &SearchSummary::birthDayFrom},
    {"Lbl_SRBirthday_MB", "Lbl_SRBirthday_MB", &SearchSummary::birthMonthTo},
    {"Lbl_SRBirthday_DB", "Lbl_SRBirthday_DB", &SearchSummary::birthDayTo},
    {"Lbl_SRcustdate_BA", "Lbl_SRcustdate_BA", &SearchSummary::custDateFrom},
    {"Lbl_SRcustdate_BB", "Lbl_SRcustdate_BB", &SearchSummary::custDateTo},
    {"Lbl_SRmemodate_BA", "Lbl_SRmemodate_BA", &SearchSummary::memoDateFrom},
    {"Lbl_SRmemodate_BB", "Lbl_SRmemodate_BB", &SearchSummary::memoDateTo},
    {"Lbl_SRFree_B", "Lbl_SRFree_B", &SearchSummary::free},
};

struct Flag
{
    const char *name;
    bool SearchSummary::*flag;
};

const Flag kFlags[] = {
    {"Lbl_MailSR", &SearchSummary::mailOnly},
    {"Lbl_FAXSR", &SearchSummary::faxOnly},
    {"Lbl_DMSR", &SearchSummary::dmOnly},
};

QLabel *label(const QWidget *window, const char *name)
{
    QLabel *l = window->findChild<QLabel *>(QString::fromLatin1(name));
    // A missing label is an error in the window's layout, not an empty condition, so it is never
    // skipped silently.
    if (!l)
        throw std::logic_error(std::string("件数表示の項目がありません: ") + name);
    return l;
}

const char *nameFor(const Binding &b, SearchTarget target)
{
    return target == SearchTarget::Workbench ? b.workbenchName : b.mainName;
}

} // namespace

SearchSummary readSummaryLabels(const QWidget *window, SearchTarget target)
{
    SearchSummary s;
    for (const Binding &b : kTexts)
        s.*b.text = label(window, nameFor(b, target))->text();
    // The main opener has no flag labels, so its three flags keep SearchSummary's defaults.
    if (target == SearchTarget::Workbench)
        for (const Flag &f : kFlags)
            s.*f.flag = !label(window, f.name)->isHidden();
    return s;
}

void writeSummaryLabels(QWidget *window, SearchTarget target, const SearchSummary &summary)
{
    // Every label is looked up before the first one changes.
    QList<QLabel *> texts;
    // If any name is missing, the throw comes before any text has been set, so the window never
    // shows half a summary.
    for (const Binding &b : kTexts)
        texts << label(window, nameFor(b, target));
    QList<QLabel *> flags;
    if (target == SearchTarget::Workbench)
        for (const Flag &f : kFlags)
            flags << label(window, f.name);
    // texts.at(i) belongs to kTexts[i] because texts was filled in table order, one label per row;
    // the same holds for flags.
    for (int i = 0; i < texts.size(); ++i)
        texts.at(i)->setText(summary.*kTexts[i].text);
    for (int i = 0; i < flags.size(); ++i)
        flags.at(i)->setVisible(summary.*kFlags[i].flag);
}

void clearSummaryLabels(QWidget *window, SearchTarget target)
{
    // Writes a default-built summary, so every label ends up with whatever SearchSummary's
    // defaults hold.
    writeSummaryLabels(window, target, SearchSummary {});
}

} // namespace tolva::customer
