/*
 * A dialog for printing FAX cover sheets to the ticked recipients, built on a shared output-window
 * frame. Construction loads, in order, the cover template in use, its texts, the recipient list,
 * and then a preview of the selected row. A preview fills the work table for one recipient through
 * `m_flow`, while printing fills it for every recipient and can then record the run. The chosen
 * paper type is kept in the global `faxPaperType()`, which the cover report reads. The template
 * number and texts are stored in members that `Get_FAX_Set` and `Get_FAX_Data` must refresh in
 * that order.
 */
#include "fax/F80_HC_FAX.h"

#include "common/Counters.h"
#include "common/WindowOpener.h"
#include "fax/FaxPrint.h"
#include "fax/FaxTemplates.h"
#include "fax/P30_FAX_TYPEA.h"
#include "report/OutputWindowFrame.h"
#include "report/ReportViewer.h"
#include "ui/ErrorBox.h"
#include "ui/FieldTable.h"
#include "ui/Look.h"
#include "ui/WaitCursor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace tolva {

using namespace fax;
using report::OutputWindowFrame;

namespace {

// Passed with each procedure name to every guarded call.
const QString kWindow = QStringLiteral("F80_HC_FAX");
const report::OutputHeader kHeader {kWindow, QStringLiteral("FAX送付状印刷"),
    QStringLiteral("FAX送付状印刷画面"), QStringLiteral("help/fa.html"),
    QStringLiteral("ＦＡＸ送付状印刷画面を閉じます。")};
// After the running number: 1_A to 1_I.
const QList<ListColumn> kColumns {{"顧客番号", 1500}, {"FAX番号", 2000}, {"会社名", 2500}, {"部署", 2500},
    {"担当者", 1500}, {"業種大", 0}, {"都道府県", 0}, {"市区町村", 0}};
// The last three entries of kColumns have width 0.
const report::OutputList kList {
    "Lbl_FAXList", QStringLiteral("　FAX送信先一覧"), "lbl_FAXCnt", "Lsv_FAXList", 3400, kColumns};
const report::OutputTitle kTitle {4680, "Lbl_FAX_Title",
    QStringLiteral("出力するFAX（資料）名を入力してください。（印刷はされません）"),
    QStringLiteral("出力するＦＡＸ（資料）名を入力します。（出力履歴に表示されます）")};

} // namespace

void F80_HC_FAX::buildUi()
{
    // The frame must exist first: later steps use its recipient list, preview button and title
    // field.
    m_frame = new OutputWindowFrame(this, kHeader, kList, kTitle);

    // The paper type, from the form kit's field table.
    auto *fields = new FieldTable(this,
        {
            OutputWindowFrame::paper({.at = {240, 5400, 1600, 600},
                .caption = "送付状用紙タイプを指定してください。",
                .captionName = "Lbl_FAX_Type",
                .captionAt = {120, 5100, 6900, 260},
                .items = {"用紙タイプA", "用紙タイプB", "用紙タイプC", "用紙タイプD"},
                .itemStep = {1700, 0}}),
        });
    // The four paper-type options come from the field table entry named "Opt_PRT".
    setTextColor(fields->captionOf(QStringLiteral("Opt_PRT")), vbColor(0x404040));
    const QList<QRadioButton *> options = fields->options(QStringLiteral("Opt_PRT"));
    // Index k is the paper type. A click stores it before filling, and the preview is redrawn only
    // when the fill succeeds.
    for (int k = 0; k < 4; ++k) {
        Opt_PRT[k] = options.at(k);
        connect(Opt_PRT[k], &QRadioButton::clicked, this, [this, k] {
            faxPaperType() = k;
            if (Prt_DataSet_One())
                Report_view_TypeA();
        });
    }

    lbl_no_title = OutputWindowFrame::label(this, "lbl_no_title", QString(), {120, 6200, 1800, 260});
    lbl_FAX_Honbun_No
        = OutputWindowFrame::label(this, "lbl_FAX_Honbun_No", QString(), {1950, 6200, 800, 260});
    // The notice's longest text whole beside the edit button it points at.
    Lbl_FAX_Edit_Info
        = OutputWindowFrame::label(this, "Lbl_FAX_Edit_Info", QString(), {120, 6550, 5100, 400});
    Lbl_FAX_Edit_Info->setAlignment(Qt::AlignCenter);
    Lbl_FAX_Edit_Info->setFrameShape(QFrame::Box);
    auto *edit = OutputWindowFrame::button(
        this, "Cmd_FAX_Edit", QStringLiteral("FAX送付文編集"), {5300, 6550, 1700, 400});
    edit->setToolTip(QStringLiteral("ＦＡＸ送信文編集画面を表示します。"));
    cmd_FAX_PRT = OutputWindowFrame::button(
        this, "cmd_FAX_PRT", QStringLiteral("ＦＡＸ送付状を印刷"), {4200, 8800, 2800, 600});
    cmd_FAX_PRT->setToolTip(QStringLiteral("ＦＡＸ送付状を印刷します。"));
    m_frame->addPreview(QStringLiteral("ＦＡＸ送付状のプレビュー画面を更新します。"));

    QTreeWidget *list = m_frame->recipients.list();
    // Clicking a recipient previews that row, as long as the list is not empty.
    connect(list, &QTreeWidget::itemClicked, this, [this, list] {
        if (list->topLevelItemCount() > 0)
            cmd_pre_view_Click();
    });
    connect(m_frame->cmd_pre_view, &QPushButton::clicked, this, [this] { cmd_pre_view_Click(); });
    connect(cmd_FAX_PRT, &QPushButton::clicked, this, [this] { cmd_FAX_PRT_Click(); });
    connect(edit, &QPushButton::clicked, this, [this] { Cmd_FAX_Edit_Click(); });
}

// `m_flow` is given the work table's create and drop procedure names, together with a callback
// that drops the table. The body resets the paper type, builds the UI and then loads the data in
// an order where each step feeds the next: the template number feeds the texts, and the list's
// selected row feeds the preview.
F80_HC_FAX::F80_HC_FAX(QWidget *parent)
    : QDialog(parent),
      m_flow(this, {QStringLiteral("Set_FAXPRTDB_CREATE"), QStringLiteral("Set_FAXPRTDB_DROP"), [] {
                        FaxPrintData::dropWorkTable();
                    }})
{
    faxPaperType() = 0;
    buildUi();
    ALL_init();
    Get_FAX_Set();
    Get_FAX_Data();
    Get_FAXList();
    cmd_pre_view_Click();
}

void F80_HC_FAX::ALL_init()
{
    guarded(this, kWindow, QStringLiteral("ALL_init"), [this] {
        m_frame->recipients.reset();
        m_frame->Txt_Title->clear();
        Opt_PRT[0]->setChecked(true);
    });
}

// The number and texts are cleared before the guarded block, so a failure leaves zero and empty.
// No template in use disables printing, and template number 0 clears the labels but still enables
// the button.
void F80_HC_FAX::Get_FAX_Set()
{
    m_Lng_FAX_R_No = 0;
    m_texts = {};
    guarded(this, kWindow, QStringLiteral("Get_FAX_Set"), [this] {
        std::optional<qint64> no;
        {
            WaitCursor wait;
            no = FaxTemplates::inUse();
        }
        if (!no) {
            lbl_no_title->clear();
            lbl_FAX_Honbun_No->clear();
            cmd_FAX_PRT->setEnabled(false);
            return;
        }
        m_Lng_FAX_R_No = *no;
        if (*no == 0) {
            lbl_no_title->clear();
            lbl_FAX_Honbun_No->clear();
        } else {
            lbl_no_title->setText(QStringLiteral("選択FAX送付文No."));
            lbl_FAX_Honbun_No->setText(QString::number(*no));
        }
        cmd_FAX_PRT->setEnabled(true);
    });
}

// Reads the texts of the template chosen by `Get_FAX_Set`. The print button ends up enabled only
// when the notice says the template is complete, which overrides `Get_FAX_Set`.
void F80_HC_FAX::Get_FAX_Data()
{
    m_texts = {};
    guarded(this, kWindow, QStringLiteral("Get_FAX_Data"), [this] {
        std::optional<FaxTexts> t;
        {
            WaitCursor wait;
            t = FaxTemplates::texts(m_Lng_FAX_R_No);
        }
        if (t)
            m_texts = *t; // kept even when a part is missing: the preview shows it as it is
        const TemplateNotice n = templateNotice(t);
        Lbl_FAX_Edit_Info->setText(n.text);
        setBackground(Lbl_FAX_Edit_Info, n.complete ? vbColor(0xC0FFFF) : vbColor(0x0000FF));
        setTextColor(Lbl_FAX_Edit_Info, n.complete ? vbColor(0xFF0000) : vbColor(0xFFFFFF));
        cmd_FAX_PRT->setEnabled(n.complete);
    });
}

// Selects the first row, because the preview fill reads the current item.
void F80_HC_FAX::Get_FAXList()
{
    guarded(this, kWindow, QStringLiteral("Get_FAXList"), [this] {
        m_frame->recipients.loadTicked(
            [](int n, const QStringList &hit) { return recipientFromHit(n, hit).subItems(); });
        // The preview fill reads the selected row.
        QTreeWidget *list = m_frame->recipients.list();
        if (list->topLevelItemCount() > 0)
            list->setCurrentItem(list->topLevelItem(0));
    });
}

QList<FaxRecipient> F80_HC_FAX::recipients() const
{
    return m_frame->recipients.rows<FaxRecipient>();
}

// Returns the index of the first checked option, or 0 if none is checked.
int F80_HC_FAX::paperType() const
{
    for (int k = 0; k < 4; ++k)
        if (Opt_PRT[k]->isChecked())
            return k;
    return 0;
}

// An empty list returns false without touching the work table. Otherwise it returns the fill's
// result for the current row.
bool F80_HC_FAX::Prt_DataSet_One()
{
    if (m_frame->recipients.rowCount() == 0)
        return false;
    return m_flow.fill(QStringLiteral("Prt_DataSet_One"), [this] {
        FaxPrintData::fillOne(FaxRecipient::fromSubItems(m_frame->recipients.currentSubItems()), m_texts);
    });
}

// The destructor runs on every way out of this method, so the window is enabled again even when
// `guarded` has shown an error.
void F80_HC_FAX::Report_view_TypeA()
{
    struct Enable
    {
        QWidget *w;
        ~Enable() { w->setEnabled(true); } // also after an error box
    } enable {this};
    guarded(this, kWindow, QStringLiteral("Report_view_TypeA"), [this] {
        setEnabled(false);
        m_frame->ARViewer21->setReport(std::make_shared<P30_FAX_TYPEA>());
        m_frame->ARViewer21->fitPage(); // the one cover page in view
    });
}

void F80_HC_FAX::cmd_pre_view_Click()
{
    // Here the paper type is copied only after a successful fill.
    if (Prt_DataSet_One()) {
        faxPaperType() = paperType();
        Report_view_TypeA();
    }
}

// `k` is captured by reference: `layout` stores the paper type it applied, and `record` reads that
// value.
void F80_HC_FAX::cmd_FAX_PRT_Click()
{
    int k = 0; // the paper type of the run, taken after the fill
    m_flow.print({.procedure = QStringLiteral("cmd_FAX_PRT_Click"),
        .title = m_frame->Txt_Title,
        .noTitle = QStringLiteral("FAXタイトルが指定されていません。"),
        .fill =
            [this] {
                return m_flow.fill(
                    QStringLiteral("Prt_DataSet"), [this] { FaxPrintData::fillAll(recipients(), m_texts); });
            },
        .layout =
            [this, &k] {
                k = paperType();
                faxPaperType() = k;
                // The paper type is applied in full at every run, so a fresh object prints the
                // same as a shared one would.
                auto cover = std::make_unique<P30_FAX_TYPEA>();
                cover->tag = QStringLiteral("FAX送信出力");
                return std::unique_ptr<report::ReportBase>(std::move(cover));
            },
        .question = QStringLiteral("FAX送信情報を記録しますか？記録するとFAX出力履歴で確認できます。"),
        .record =
            [this, &k] {
                // Only a counter failure counts as not recorded; every other result is treated as
                // success.
                return FaxPrintData::recordRun(m_frame->Txt_Title->text(), m_texts, k, recipients())
                    != FaxPrintData::RecordResult::CounterFailed;
            },
        .counter = CounterKind::FAXKnrNo,
        .recorded = QStringLiteral("FAX送信履歴情報に記録しました。"),
        .notRecorded = QStringLiteral("FAX送信情報は記録されていません。")});
}

void F80_HC_FAX::Cmd_FAX_Edit_Click()
{
    // The editor reads the number of the template in use from this window's label; its OK and
    // its cancel accept the dialog, the close box rejects it.
    const WindowResult r
        = WindowOpener::instance().open(QStringLiteral("F80_HC_FAXEDIT"), {.modal = true, .parent = this});
    // Only an accepted editor reloads everything, in the same order the constructor uses.
    if (!r.opened || r.dialogResult != QDialog::Accepted)
        return;
    Get_FAX_Set();
    Get_FAX_Data();
    Get_FAXList();
    cmd_pre_view_Click();
}

// Closes the flow before the dialog finishes, for every way the dialog ends.
void F80_HC_FAX::done(int result)
{
    m_flow.close();
    QDialog::done(result);
}

} // namespace tolva
