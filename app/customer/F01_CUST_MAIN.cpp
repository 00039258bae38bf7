#include "customer/F01_CUST_MAIN.h"

#include "common/AppGlobals.h"
#include "common/MasterCache.h"
#include "common/WebLinks.h"
#include "common/WindowCaption.h"
#include "customer/CallKeyboard.h"
#include "customer/CustMemoPane.h"
#include "customer/CustPaneKit.h"
#include "customer/CustRecordPane.h"
#include "customer/CustSearchPane.h"
#include "customer/CustWaitMode.h"
#include "customer/CustomerStore.h"
#include "customer/ModalWatch.h"
#include "ui/ErrorBox.h"
#include "ui/EscapeShortcut.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"
#include "ui/ShellRoutines.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QStatusBar>

namespace tolva::customer {

using namespace pane;

namespace {

int pendingCtiFlg = 0;
QString pendingCtiNewNo;

// The customer windows of this program that are open (made and not yet closed).
QSet<const F01_CUST_MAIN *> &openWindows()
{
    static QSet<const F01_CUST_MAIN *> windows;
    return windows;
}

int modeNumber(FormMode mode)
{
    return mode == FormMode::Add ? 1 : mode == FormMode::Edit ? 2 : 0;
}

} // namespace

void F01_CUST_MAIN::setNextPopupRole(int ctiFlg, const QString &newNo)
{
    pendingCtiFlg = ctiFlg;
    pendingCtiNewNo = newNo;
}

F01_CUST_MAIN::F01_CUST_MAIN(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(kWin);
    m_Int_CTI_Flg = pendingCtiFlg;
    m_Str_CTI_NewNo = pendingCtiNewNo;
    pendingCtiFlg = 0;
    pendingCtiNewNo.clear();
    m_subWinFlg = globals().custSubWinFlg;
    openWindows().insert(this);
    resize(1192, 720);
    // Built in Tab order: the top bar, then the panes from left to right.
    buildTop();
    m_search = new CustSearchPane(this);
    m_record = new CustRecordPane(m_subWinFlg != 0, this);
    m_memo = new CustMemoPane(this);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(0, 698, 1192, 22);
    StatusBar1->setSizeGripEnabled(false);
    // The screen name keeps clear of the window's right edge, as beside a size grip.
    StatusBar1->setContentsMargins(0, 0, 6, 0);
    for (const char *name : {"StatusBar1_Panel1", "StatusBar1_Panel2"}) {
        auto *panel = new QLabel(StatusBar1);
        panel->setObjectName(QLatin1String(name));
        StatusBar1->addWidget(panel, name[16] == '1' ? 1 : 0);
    }
    setFixedSize(size());
    connectPanes();
    Form_Load();
}

F01_CUST_MAIN::~F01_CUST_MAIN()
{
    openWindows().remove(this);
    m_wait->release();
}

void F01_CUST_MAIN::buildTop()
{
    Pict_TOP = panel(this, "Pict_TOP", QRect(0, 0, 1192, 44));
    setBack(Pict_TOP, 0xFFFFFF);
    Image1 = makeLabel(Pict_TOP, "Image1", globals().appTitle, QRect(10, 6, 300, 32));
    QFont f = Image1->font();
    f.setBold(true);
    f.setPointSizeF(13);
    Image1->setFont(f);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    cmd_CTI = button(Pict_TOP, "cmd_CTI", QStringLiteral("CTI待機モード"), QRect(330, 8, 120, 28));
    QPushButton *stop
        = button(Pict_TOP, "cmd_CTI_STOP", QStringLiteral("CTI待機　停止"), QRect(330, 8, 120, 28));
    stop->hide();
    auto *popupOnTop = new QCheckBox(QStringLiteral("着信ﾎﾟｯﾌﾟｱｯﾌﾟを常に前面"), Pict_TOP);
    popupOnTop->setObjectName(QStringLiteral("chk_popup"));
    popupOnTop->setGeometry(460, 12, 200, 20);
    popupOnTop->hide(); // shown while waiting
    m_wait = new CustWaitMode(this, cmd_CTI, stop, popupOnTop);
    Cmd_HELP = button(Pict_TOP, "Cmd_HELP", QStringLiteral("？"), QRect(1060, 8, 32, 28));
    connect(Cmd_HELP, &QPushButton::clicked, this,
        [this] { OpenWebPage(helpBaseUrl() + QStringLiteral("help/cm.html"), this); });
    Cmd_Close = button(Pict_TOP, "Cmd_Close", QStringLiteral("閉じる"), QRect(1100, 8, 80, 28));
    connect(Cmd_Close, &QPushButton::clicked, this, &QWidget::close);
    onEscape(this, [this] {
        // While a call shows, Esc does not close the window: it was meant for a box or pop-up just
        // closed, and the call comes to the front instead.
        if (!ModalWatch::openPopups().isEmpty())
            CallKeyboard::frontNewest();
        else
            close();
    });
}

// How the panes tell the window: it moves the others and holds the shown customer.
void F01_CUST_MAIN::connectPanes()
{
    connect(m_search, &CustSearchPane::picked, this, &F01_CUST_MAIN::showCustomer);
    connect(m_search, &CustSearchPane::searchClicked, this, &F01_CUST_MAIN::Cmd_SR_Click);
    connect(m_search, &CustSearchPane::clearClicked, this, &F01_CUST_MAIN::Cmd_SRCLS_Click);
    connect(m_search, &CustSearchPane::editWanted, m_record, &CustRecordPane::editIfOffered);
    connect(m_record, &CustRecordPane::modeChanged, this, &F01_CUST_MAIN::recordModeChanged);
    connect(m_record, &CustRecordPane::cancelled, this, [this] {
        m_memo->show();
        Cust_ViewMode();
    });
    connect(m_record, &CustRecordPane::saved, this, &F01_CUST_MAIN::customerSaved);
    connect(m_record, &CustRecordPane::deleted, this, &F01_CUST_MAIN::customerDeleted);
    connect(m_record, &CustRecordPane::duplicatesShown, this, [this] { m_Int_CTI_Flg = 0; });
    connect(m_memo, &CustMemoPane::modeChanged, this, &F01_CUST_MAIN::memoModeChanged);
    connect(m_memo, &CustMemoPane::viewModeWanted, this, &F01_CUST_MAIN::Cust_ViewMode);
}

bool F01_CUST_MAIN::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        OpenWebPage(homePageUrl(), this);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int F01_CUST_MAIN::custMode() const
{
    return modeNumber(m_record->mode());
}

int F01_CUST_MAIN::memoMode() const
{
    return modeNumber(m_memo->mode());
}

QString F01_CUST_MAIN::curMemoKnrNo() const
{
    return m_memo->curMemoKnrNo();
}

// ---------------------------------------------------------------------------------------------
// Load and close

void F01_CUST_MAIN::Form_Load()
{
    setWindowTitle(windowCaption(QStringLiteral("顧客管理メイン画面")));
    findChild<QLabel *>(QStringLiteral("StatusBar1_Panel1"))->setText(versionText());
    findChild<QLabel *>(QStringLiteral("StatusBar1_Panel2"))->setText(QStringLiteral("顧客管理メイン"));
    All_Clear();
    const QString freeLabel
        = masterCache().freeItemLabel.isEmpty() ? QStringLiteral("フリー項目") : masterCache().freeItemLabel;
    m_record->setFreeItemLabel(freeLabel);
    m_search->setFreeItemLabel(freeLabel);
    if (!isOneCustomer()) {
        m_wait->load();
        return;
    }

    CurCustNo = QString::number(globals().selCustNo);
    narrowForOneCustomer();
    if (m_Int_CTI_Flg == 2) {
        m_record->startAdd(m_Str_CTI_NewNo);
    } else {
        m_STR_SR_SQL = oneCustSql(CurCustNo.toLongLong());
        SR_List_View(m_STR_SR_SQL);
    }
}

void F01_CUST_MAIN::narrowForOneCustomer()
{
    m_search->hide();
    const int narrower = tw(4400);
    m_record->move(tw(35), m_record->y());
    m_memo->move(m_memo->x() - narrower, m_memo->y());
    Cmd_Close->move(tw(8700), Cmd_Close->y());
    Cmd_HELP->move(tw(8700) - 40, Cmd_HELP->y());
    Pict_TOP->resize(Pict_TOP->width() - narrower, Pict_TOP->height());
    StatusBar1->resize(StatusBar1->width() - narrower, StatusBar1->height());
    setFixedSize(width() - narrower, height());
    cmd_CTI->hide();
}

void F01_CUST_MAIN::showEvent(QShowEvent *event)
{
    openWindows().insert(this); // also a window shown again after a close
    QWidget::showEvent(event);
}

// The panes' controllers asked their close questions before this runs.
void F01_CUST_MAIN::closeEvent(QCloseEvent *event)
{
    // The window releases the lock it took. The program's other locks (a release that failed
    // left them) go only when no other customer window is open, as one of those may be editing.
    // The staff code's locks that this program did not take stay: the same login may be editing
    // on another PC. A failure keeps the window open without a message.
    const bool lastWindow = openWindows().size() == 1 && openWindows().contains(this);
    try {
        if (const std::optional<qint64> edited = m_record->editedCustNo())
            clearCustLock(*edited, globals().loginChagCD);
        if (lastWindow)
            clearMyCustLocks(globals().loginChagCD);
    } catch (...) {
        event->ignore();
        return;
    }
    openWindows().remove(this);
    m_record->endEditClaim();
    CurCustNo.clear();
    m_memo->forgetMemo();
    // A name box closed with the focus ends its reading capture here, into this window's own
    // reading box, which closes with it unsaved.
    m_record->endNameEntry();
    m_wait->release();
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// The panes together

void F01_CUST_MAIN::All_Clear()
{
    m_search->clear();
    CUST_init();
}

void F01_CUST_MAIN::CUST_init()
{
    m_record->prepare();
    m_memo->clear();
    Cust_ViewLook();
}

// Both panes in view mode without a customer, every pane enabled.
void F01_CUST_MAIN::Cust_ViewLook()
{
    m_record->showEmpty();
    m_memo->toViewMode();
    m_search->setSearchEnabled(true);
    for (QWidget *w :
        {static_cast<QWidget *>(m_record), static_cast<QWidget *>(m_memo), static_cast<QWidget *>(m_search)})
        w->setEnabled(true);
}

// Back to view mode from either pane, with the shown customer loaded again as stored.
void F01_CUST_MAIN::Cust_ViewMode()
{
    m_record->releaseEditLock();
    Cust_ViewLook();
    if (!CurCustNo.isEmpty() && CurCustNo != QLatin1String("0")) {
        SR_List_View(m_STR_SR_SQL);
        if (m_search->rowCount() == 0 || m_search->focusList())
            return;
    }
    // Otherwise the keyboard stays, or, where its button hid, went to the one in its place or
    // the first box (OpeningFocus): not to 閉じる, where a Space would close the window.
}

// While a customer is added or edited the memo pane is hidden and the search pane disabled;
// view mode comes back through Cust_ViewLook.
void F01_CUST_MAIN::recordModeChanged(FormMode mode)
{
    if (mode == FormMode::View)
        return;
    if (mode == FormMode::Add) {
        m_memo->clear();
        m_search->setSearchEnabled(false);
    }
    m_memo->hide();
    m_memo->setEnabled(false);
    m_search->setEnabled(false);
}

void F01_CUST_MAIN::memoModeChanged(FormMode mode)
{
    if (mode == FormMode::View)
        return;
    m_record->hideRecordButtons();
    m_record->setEnabled(false);
    m_search->setEnabled(false);
}

void F01_CUST_MAIN::customerSaved(qint64 custNo, bool added)
{
    Cust_ViewLook();
    m_memo->show();
    CurCustNo = QString::number(custNo);
    if (added) {
        All_Clear();
        m_STR_SR_SQL = newCustSql(custNo);
        m_search->setNumberSummary(CurCustNo);
    }
    SR_List_View(m_STR_SR_SQL);
}

void F01_CUST_MAIN::customerDeleted()
{
    CurCustNo.clear();
    if (m_subWinFlg != 0) {
        close();
        return;
    }
    Cust_ViewMode();
    SR_List_View(m_STR_SR_SQL);
}

// ---------------------------------------------------------------------------------------------
// Result list

void F01_CUST_MAIN::SR_List_View(const BoundSql &sql)
{
    if (sql.isEmpty())
        return;
    const int rows = m_search->fill(sql);
    if (rows < 0)
        return;
    if (rows == 0) {
        CurCustNo = QStringLiteral("0");
        CUST_init();
        return;
    }
    m_search->select(CurCustNo);
}

void F01_CUST_MAIN::showCustomer(const QString &custNo)
{
    bool gone = false;
    guarded(this, kWin, QStringLiteral("Lsv_SRList_ItemClick"), [this, &custNo, &gone] {
        CurCustNo = custNo;
        if (m_record->load(CurCustNo.toLongLong()))
            m_memo->load(CurCustNo.toLongLong());
        else
            gone = true;
    });
    if (gone)
        listAgainWithoutVanished();
}

// The picked customer was deleted on another PC: the list is read again without it and the
// customer the pane still shows is chosen again (the first row when none is listed), so the
// highlight never stays on a customer that is not shown.
void F01_CUST_MAIN::listAgainWithoutVanished()
{
    if (m_listingAgain || !m_search->isVisibleTo(this))
        return;
    const QScopedValueRollback again(m_listingAgain, true);
    CurCustNo = QString::number(m_record->shownCustNo());
    SR_List_View(m_STR_SR_SQL);
}

void F01_CUST_MAIN::Cmd_SR_Click()
{
    m_Int_OK_Flg = 0;
    const std::optional<BoundSql> sql = m_search->askConditions();
    if (!sql)
        return;
    m_STR_SR_SQL = *sql;
    m_Int_OK_Flg = 1;
    SR_List_View(m_STR_SR_SQL);
}

void F01_CUST_MAIN::Cmd_SRCLS_Click()
{
    CurCustNo = QStringLiteral("0");
    m_STR_SR_SQL = BoundSql();
    All_Clear();
}

// ---------------------------------------------------------------------------------------------
// Caller-ID wait mode

void F01_CUST_MAIN::setRingScoutPath(const QString &path)
{
    CustWaitMode::setRingScoutPath(path);
}

bool F01_CUST_MAIN::isWaiting() const
{
    return m_wait->isWaiting();
}

void F01_CUST_MAIN::ringa_OnPhoneDetect(::ringscout::IPhoneNumber *PhoneNumber)
{
    m_wait->ringa_OnPhoneDetect(PhoneNumber);
}

void F01_CUST_MAIN::ringa_OnCommError(std::int32_t CommErrCode)
{
    m_wait->ringa_OnCommError(CommErrCode);
}

void F01_CUST_MAIN::ringa_OnError(const QString &Msg)
{
    m_wait->ringa_OnError(Msg);
}

} // namespace tolva::customer
