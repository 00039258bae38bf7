#include "fax/F80_HC_FAX.h"

#include "common/AppGlobals.h"
#include "common/Counters.h"
#include "common/SelCustList.h"
#include "common/WebLinks.h"
#include "common/WindowCaption.h"
#include "common/WindowOpener.h"
#include "common/WorkTables.h"
#include "fax/FaxPrint.h"
#include "fax/FaxTemplates.h"
#include "fax/P30_FAX_TYPEA.h"
#include "report/ReportPresenter.h"
#include "report/ReportViewer.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/FieldBehaviour.h"
#include "ui/FieldTable.h"
#include "ui/Look.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace tolva {

using namespace fax;

namespace {

const QString kWindow = QStringLiteral("F80_HC_FAX");

struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

struct Column
{
    const char *key, *header;
    int width;
};
const Column kColumns[] = {{"1_0", "", 0}, {"1_00", "", 500}, {"1_A", "顧客番号", 1500},
    {"1_B", "FAX番号", 2000}, {"1_C", "会社名", 2500}, {"1_D", "部署", 2500}, {"1_E", "担当者", 1500},
    {"1_F", "業種大", 0}, {"1_H", "都道府県", 0}, {"1_I", "市区町村", 0}};

QLabel *label(QWidget *parent, const char *name, const QString &text, QRect twips)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(tw(twips.x()), tw(twips.y()), tw(twips.width()), tw(twips.height()));
    setTextColor(l, vbColor(0x404040));
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, QRect twips)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(tw(twips.x()), tw(twips.y()), tw(twips.width()), tw(twips.height()));
    b->setAutoDefault(false);
    return b;
}

} // namespace

F80_HC_FAX::F80_HC_FAX(QWidget *parent) : QDialog(parent)
{
    setObjectName(kWindow);
    faxPaperType() = 0;
    setWindowTitle(windowCaption(QStringLiteral("FAX送付状印刷")));
    buildUi();
    ARViewer21->showOnlyTools({report::ReportViewer::ToolZoomOut, report::ReportViewer::ToolZoom,
        report::ReportViewer::ToolZoomIn});
    ALL_init();
    Get_FAX_Set();
    Get_FAX_Data();
    Get_FAXList();
    cmd_pre_view_Click();
    centreOnScreen(this);
}

void F80_HC_FAX::buildUi()
{
    setFont(uiFont(9));
    setFixedSize(tw(14280), tw(9945));
    setWindowFlags(
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    label(this, "lbl_Title", QStringLiteral("FAX送付状印刷画面"), {120, 60, 5000, 400})
        ->setFont(uiFont(14, true));
    Image1 = label(this, "Image1", QStringLiteral("TOLVA"), {9600, 60, 2400, 400});
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    Cmd_HELP = button(this, "Cmd_HELP", QStringLiteral("ヘルプ"), {12100, 60, 900, 400});
    Cmd_Close = button(this, "Cmd_Close", QStringLiteral("閉じる"), {13100, 60, 1000, 400});
    Cmd_Close->setToolTip(QStringLiteral("ＦＡＸ送付状印刷画面を閉じます。"));

    label(this, "Lbl_FAXList", QStringLiteral("　FAX送信先一覧"), {120, 560, 4000, 280});
    lbl_FAXCnt = label(this, "lbl_FAXCnt", QString(), {5400, 560, 1500, 280});
    lbl_FAXCnt->setAlignment(Qt::AlignRight);
    Lsv_FAXList = new QTreeWidget(this);
    Lsv_FAXList->setObjectName(QStringLiteral("Lsv_FAXList"));
    Lsv_FAXList->setGeometry(tw(120), tw(860), tw(6900), tw(3400));
    Lsv_FAXList->setRootIsDecorated(false);
    Lsv_FAXList->setSelectionMode(QAbstractItemView::SingleSelection);

    // The run name and the paper type, from the form kit's field table.
    auto *fields = new FieldTable(this,
        {
            {.name = "Txt_Title",
                .at = {240, 4680, 6700, 300},
                .caption = "出力するFAX（資料）名を入力してください。（印刷はされません）",
                .captionName = "Lbl_FAX_Title",
                .captionAt = {120, 4400, 6900, 260},
                .options = {.ime = ImeMode::On, .maxLength = 50},
                .toolTip = "出力するＦＡＸ（資料）名を入力します。（出力履歴に表示されます）"},
            {.name = "Opt_PRT",
                .kind = FieldKind::Options,
                .at = {240, 5400, 1600, 600},
                .caption = "送付状用紙タイプを指定してください。",
                .captionName = "Lbl_FAX_Type",
                .captionAt = {120, 5100, 6900, 260},
                .items = {"用紙タイプA", "用紙タイプB", "用紙タイプC", "用紙タイプD"},
                .itemStep = {1700, 0}},
        });
    Txt_Title = fields->get<QLineEdit>(QStringLiteral("Txt_Title"));
    Lbl_FAX_Title = fields->captionOf(QStringLiteral("Txt_Title"));
    Lbl_FAX_Type = fields->captionOf(QStringLiteral("Opt_PRT"));
    for (QLabel *l : {Lbl_FAX_Title, Lbl_FAX_Type})
        setTextColor(l, vbColor(0x404040));
    const QList<QRadioButton *> options = fields->options(QStringLiteral("Opt_PRT"));
    for (int k = 0; k < 4; ++k) {
        Opt_PRT[k] = options.at(k);
        connect(Opt_PRT[k], &QRadioButton::clicked, this, [this, k] {
            faxPaperType() = k;
            if (Prt_DataSet_One())
                Report_view_TypeA();
        });
    }

    lbl_no_title = label(this, "lbl_no_title", QString(), {120, 6200, 1800, 260});
    lbl_FAX_Honbun_No = label(this, "lbl_FAX_Honbun_No", QString(), {1950, 6200, 800, 260});
    Lbl_FAX_Edit_Info = label(this, "Lbl_FAX_Edit_Info", QString(), {120, 6550, 4600, 400});
    Lbl_FAX_Edit_Info->setAlignment(Qt::AlignCenter);
    Lbl_FAX_Edit_Info->setFrameShape(QFrame::Box);
    Cmd_FAX_Edit = button(this, "Cmd_FAX_Edit", QStringLiteral("FAX送付文編集"), {4800, 6550, 2200, 400});
    Cmd_FAX_Edit->setToolTip(QStringLiteral("ＦＡＸ送信文編集画面を表示します。"));
    cmd_FAX_PRT = button(this, "cmd_FAX_PRT", QStringLiteral("ＦＡＸ送付状を印刷"), {4200, 8800, 2800, 600});
    cmd_FAX_PRT->setToolTip(QStringLiteral("ＦＡＸ送付状を印刷します。"));

    label(this, "Label4", QStringLiteral("プレビュー"), {7200, 560, 1500, 280});
    ARViewer21 = new report::ReportViewer(this);
    ARViewer21->setObjectName(QStringLiteral("ARViewer21"));
    ARViewer21->setGeometry(tw(7200), tw(860), tw(6960), tw(8200));
    cmd_pre_view = button(this, "cmd_pre_view", QStringLiteral("プレビューを更新"), {12000, 9140, 2160, 400});
    cmd_pre_view->setToolTip(QStringLiteral("ＦＡＸ送付状のプレビュー画面を更新します。"));

    connect(Lsv_FAXList, &QTreeWidget::itemClicked, this, [this] {
        if (Lsv_FAXList->topLevelItemCount() > 0)
            cmd_pre_view_Click();
    });
    connect(cmd_pre_view, &QPushButton::clicked, this, [this] { cmd_pre_view_Click(); });
    connect(cmd_FAX_PRT, &QPushButton::clicked, this, [this] { cmd_FAX_PRT_Click(); });
    connect(Cmd_FAX_Edit, &QPushButton::clicked, this, [this] { Cmd_FAX_Edit_Click(); });
    connect(Cmd_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(Cmd_HELP, &QPushButton::clicked, this,
        [this] { OpenWebPage(helpBaseUrl() + QStringLiteral("help/fa.html"), this); });
}

void F80_HC_FAX::ALL_init()
{
    guarded(this, kWindow, QStringLiteral("ALL_init"), [this] {
        lbl_FAXCnt->clear();
        Lsv_FAXList->clear();
        Lsv_FAXList->setColumnCount(int(std::size(kColumns)));
        QStringList headers;
        for (const Column &c : kColumns)
            headers << QString::fromUtf8(c.header);
        Lsv_FAXList->setHeaderLabels(headers);
        for (int i = 0; i < int(std::size(kColumns)); ++i) {
            Lsv_FAXList->setColumnWidth(i, tw(kColumns[i].width));
            Lsv_FAXList->setColumnHidden(i, kColumns[i].width == 0);
        }
        Txt_Title->clear();
        Opt_PRT[0]->setChecked(true);
    });
}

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

void F80_HC_FAX::Get_FAXList()
{
    guarded(this, kWindow, QStringLiteral("Get_FAXList"), [this] {
        Lsv_FAXList->clear();
        int n = 0;
        for (const QStringList &hit : SelCustList::instance().rows())
            new QTreeWidgetItem(Lsv_FAXList, QStringList {QString()} + recipientFromHit(++n, hit).subItems());
        lbl_FAXCnt->setText(QStringLiteral("%1件").arg(Lsv_FAXList->topLevelItemCount()));
        if (Lsv_FAXList->topLevelItemCount() > 0)
            Lsv_FAXList->setCurrentItem(Lsv_FAXList->topLevelItem(0));
    });
}

QList<FaxRecipient> F80_HC_FAX::recipients() const
{
    QList<FaxRecipient> list;
    for (int i = 0; i < Lsv_FAXList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = Lsv_FAXList->topLevelItem(i);
        list << FaxRecipient {it->text(1), it->text(2), it->text(3), it->text(4), it->text(5), it->text(6),
            it->text(7), it->text(8), it->text(9)};
    }
    return list;
}

int F80_HC_FAX::paperType() const
{
    for (int k = 0; k < 4; ++k)
        if (Opt_PRT[k]->isChecked())
            return k;
    return 0;
}

bool F80_HC_FAX::Prt_DataSet_One()
{
    if (Lsv_FAXList->topLevelItemCount() == 0)
        return false;
    return guardedStep<WorkTableCreateError>(
        this, kWindow, QStringLiteral("Prt_DataSet_One"), QStringLiteral("Set_FAXPRTDB_CREATE"), [this] {
            const QTreeWidgetItem *it
                = Lsv_FAXList->currentItem() ? Lsv_FAXList->currentItem() : Lsv_FAXList->topLevelItem(0);
            const FaxRecipient r {it->text(1), it->text(2), it->text(3), it->text(4), it->text(5),
                it->text(6), it->text(7), it->text(8), it->text(9)};
            WaitCursor wait;
            FaxPrintData::fillOne(r, m_texts);
        });
}

void F80_HC_FAX::Report_view_TypeA()
{
    struct Enable
    {
        QWidget *w;
        ~Enable() { w->setEnabled(true); } // also after an error box
    } enable {this};
    guarded(this, kWindow, QStringLiteral("Report_view_TypeA"), [this] {
        setEnabled(false);
        ARViewer21->setReport(std::make_shared<P30_FAX_TYPEA>());
        ARViewer21->fitPage(); // the one cover page in view
    });
}

void F80_HC_FAX::cmd_pre_view_Click()
{
    if (Prt_DataSet_One()) {
        faxPaperType() = paperType();
        Report_view_TypeA();
    }
}

void F80_HC_FAX::cmd_FAX_PRT_Click()
{
    guarded(this, kWindow, QStringLiteral("cmd_FAX_PRT_Click"), [this] {
        const QString appTitle = globals().appTitle;
        if (Txt_Title->text().trimmed().isEmpty()) {
            Services::messages().warning(this, appTitle,
                QStringLiteral("FAXタイトルが指定されていません。\r\n"
                               "送付資料名など後でわかるタイトルを指定してください。"));
            Txt_Title->setFocus();
            return;
        }
        const bool filled = guardedStep<WorkTableCreateError>(
            this, kWindow, QStringLiteral("Prt_DataSet"), QStringLiteral("Set_FAXPRTDB_CREATE"), [this] {
                WaitCursor wait;
                FaxPrintData::fillAll(recipients(), m_texts);
            });
        if (!filled)
            return; // its box was shown: no cover and no question
        const int k = paperType();
        faxPaperType() = k;
        // The paper type is applied in full at every run, so a fresh object prints the same
        // as a shared one would.
        P30_FAX_TYPEA cover;
        cover.tag = QStringLiteral("FAX送信出力");
        report::ReportServices::presenter().present(this, cover);

        const bool yes = Services::messages().askYesNo(this, appTitle,
            QStringLiteral("FAX送信情報を記録しますか？記録するとFAX出力履歴で確認できます。"));
        WaitCursor wait;
        if (!yes)
            return;
        if (FaxPrintData::recordRun(Txt_Title->text(), m_texts, k, recipients())
            == FaxPrintData::RecordResult::CounterFailed) {
            QApplication::restoreOverrideCursor();
            showCounterFailure(this, CounterKind::FAXKnrNo);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
        Services::messages().information(this, appTitle, QStringLiteral("FAX送信履歴情報に記録しました。"));
    });
}

void F80_HC_FAX::Cmd_FAX_Edit_Click()
{
    // The editor reads the number of the template in use from this window's label; its OK and
    // its cancel accept the dialog, the close box rejects it.
    const WindowResult r
        = WindowOpener::instance().open(QStringLiteral("F80_HC_FAXEDIT"), {.modal = true, .parent = this});
    if (!r.opened || r.dialogResult != QDialog::Accepted)
        return;
    Get_FAX_Set();
    Get_FAX_Data();
    Get_FAXList();
    cmd_pre_view_Click();
}

bool F80_HC_FAX::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease)
        OpenWebPage(helpBaseUrl(), this);
    return QDialog::eventFilter(watched, event);
}

void F80_HC_FAX::done(int result)
{
    if (!m_unloaded) {
        m_unloaded = true;
        guarded(this, kWindow, QStringLiteral("Set_FAXPRTDB_DROP"), [] { FaxPrintData::dropWorkTable(); });
    }
    QDialog::done(result);
}

} // namespace tolva
