/*
 * Edits the mail sending settings. buildUi has a FieldTable build the boxes, check box, option
 * groups and buttons, then adds example and note labels around them. applyEnabling ties the rest
 * to Chk_Smtp and Opt_smtp_type: ticked with the first option opens the POP group, ticked with the
 * second opens the SMTP group, and anything else leaves both grey. Every toggle of either control
 * reruns it. fill loads a MailSetInfo into the table, form reads the values back with spaces
 * trimmed, and cmd_OK_Click checks that form through MailSetStore, saves it and accepts.
 */
#include "mail/F61_HC_MailSET.h"

#include "common/AppGlobals.h"
#include "common/VbColor.h"
#include "common/WebLinks.h"
#include "common/WindowCaption.h"
#include "ui/ErrorBox.h"
#include "ui/FieldTable.h"
#include "ui/Look.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tolva::mail {

namespace {

// Colours passed through vbColor; kGrey marks a closed POP or SMTP box, and kText is the colour of
// every label that makeLabel makes.
constexpr quint32 kBack = 0xF0E5BA;
constexpr quint32 kInfoBack = 0x9CFFFF;
constexpr quint32 kGrey = 0xE0E0E0;
constexpr quint32 kText = 0x404040;

// The boxes of each group, used both to open or grey them in applyEnabling and to blank them in
// fill.
const char *const kPopBoxes[]
    = {"Txt_Mail_pop_SV", "Txt_Mail_pop_id", "Txt_Mail_pop_pass", "Txt_Mail_pop_port"};
const char *const kSmtpBoxes[] = {"Txt_Mail_smpt_id", "Txt_Mail_smpt_pass"};

// Unlike the table rows, a label's rectangle is passed through tw here before placing.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, QRect twips)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(tw(twips.x()), tw(twips.y()), tw(twips.width()), tw(twips.height()));
    setTextColor(l, vbColor(kText));
    return l;
}

// Builds a text row whose data column has the same name as the box; digits switches the input kind
// to Digits.
FieldRow box(const char *name, QRect at, const char *caption, const char *captionName, QRect captionAt,
    int maxLength, const char *tip, bool digits = false, FieldKind kind = FieldKind::Text)
{
    FieldRow s;
    s.name = QLatin1String(name);
    s.kind = kind;
    s.at = at;
    s.caption = QString::fromUtf8(caption);
    s.captionName = QLatin1String(captionName);
    s.captionAt = captionAt;
    s.options.maxLength = maxLength;
    s.options.ime = ImeMode::Off;
    s.options.kind = digits ? InputKind::Digits : InputKind::Any;
    // Servers, addresses, accounts and passwords are used as typed; only the name is cleaned.
    s.options.keepQuote = true;
    s.column = QLatin1String(name);
    s.toolTip = QString::fromUtf8(tip);
    return s;
}

} // namespace

F61_HC_MailSET::F61_HC_MailSET(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F61_HC_MailSET"));
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(windowCaption(QStringLiteral("メール送信設定")));
    setFont(uiFont());
    // The dialog's colour only: its text boxes stay white (Base) from the start.
    QPalette look = palette();
    look.setColor(QPalette::Window, vbColor(kBack));
    setPalette(look);
    setAutoFillBackground(true);
    setFixedSize(tw(9100), tw(8100));
    buildUi();
    // The check box starts unticked.
    applyEnabling();
    centreOnScreen(this);
}

void F61_HC_MailSET::buildUi()
{
    QLabel *info = makeLabel(
        this, "Lbl_Main_Info", QStringLiteral("メール送信の設定を行なってください。"), {120, 120, 8860, 300});
    setBackground(info, vbColor(kInfoBack));
    QLabel *info2 = makeLabel(this, "Lbl_Main_Info2",
        QStringLiteral("※一部のSSL認証のメールには対応しておりません。(gmail、softbankなど）"),
        {120, 450, 8860, 300});
    setBackground(info2, vbColor(kInfoBack));
    info2->setFont(uiFont(9, true));
    for (QLabel *l : {info, info2})
        l->setContentsMargins(4, 0, 4, 0); // the texts clear of their faces' edges

    // The frames lie under the boxes the table makes afterwards; their top line runs just
    // below the option captions, never through them.
    Frm_Pop = new QFrame(this);
    Frm_Pop->setObjectName(QStringLiteral("Frm_Pop"));
    Frm_Pop->setFrameShape(QFrame::Box);
    // Both frames share the same top and height, so the two groups line up side by side.
    Frm_Pop->setGeometry(tw(120), tw(2940), tw(4350), tw(2660));
    Frm_SMTP = new QFrame(this);
    Frm_SMTP->setObjectName(QStringLiteral("Frm_SMTP"));
    Frm_SMTP->setFrameShape(QFrame::Box);
    Frm_SMTP->setGeometry(tw(4600), tw(2940), tw(4380), tw(2660));
    auto *pic = new QWidget(this);
    pic->setObjectName(QStringLiteral("Pic_AuthType"));
    pic->setGeometry(tw(5900), tw(4260), tw(2900), tw(1260));

    FieldRow check;
    check.name = QStringLiteral("Chk_Smtp");
    check.kind = FieldKind::Check;
    check.at = {120, 2220, 2250, 330}; // ends before the note beside it
    check.text = QStringLiteral("メール送信認証を行う");
    check.column = QStringLiteral("Chk_Smtp");
    check.toolTip = QStringLiteral("メール送信前に認証を行う場合はチェックします。");
    FieldRow type;
    type.name = QStringLiteral("Opt_smtp_type");
    type.kind = FieldKind::Options;
    type.at = {240, 2640, 2600, 280};
    type.items = {QStringLiteral("POP before SMTP方式"), QStringLiteral("SMTP AUTH 方式")};
    type.itemStep = {4480, 0};
    type.column = QStringLiteral("Opt_smtp_type");
    FieldRow auth;
    auth.name = QStringLiteral("Opt_AuthType");
    auth.kind = FieldKind::Options;
    auth.at = {5960, 4290, 2700, 290};
    auth.items = {QStringLiteral("指定なし(通常)"), QStringLiteral("AUTH LOGIN"),
        QStringLiteral("AUTH CRAM-MD5"), QStringLiteral("AUTH PLAIN")};
    auth.itemStep = {0, 300};
    auth.column = QStringLiteral("Opt_AuthType");

    FieldRow name = box("Txt_Mail_Name", {2600, 1740, 3600, 330}, "送信元の名前", "Lbl_Mail_Name",
        {120, 1770, 2400, 300}, 30, "送信元の名前（メール送信元アドレスに表示されます）を入力します。");
    // Only the sender name takes IME input and has its quotes cleaned, unlike the other rows from
    // box().
    name.options.ime = ImeMode::On;
    name.options.keepQuote = false;
    FieldRow sec = box(
        "txt_sec", {5300, 6170, 600, 330}, "", "", {}, 4, "送信間隔調整（待機時間）を指定します。", true);
    // txt_sec has no caption of its own (both names are empty); it is tied to txt_cnt's caption
    // label, Lbl_Mail_Cnt.
    sec.captionLabels = {QStringLiteral("Lbl_Mail_Cnt")};

    // Button rows set no column, only a place, a text and a tip.
    const auto button = [](const char *n, const QString &text, QRect at, const char *tip) {
        FieldRow b;
        b.name = QLatin1String(n);
        b.kind = FieldKind::Button;
        b.at = at;
        b.text = text;
        b.toolTip = QString::fromUtf8(tip);
        return b;
    };

    m_fields = new FieldTable(this,
        {
            box("Txt_Mail_SV", {2600, 900, 3600, 330}, "メール送信サーバ(SMTP)", "Lbl_Mail_SV",
                {120, 930, 2400, 300}, 50, "メール送信サーバを指定します。（SMTPサーバ）"),
            box("Txt_Mail_Addr", {2600, 1320, 3600, 330}, "送信元メールアドレス", "Lbl_Mail_Addr",
                {120, 1350, 2400, 300}, 50, "送信元メールアドレスを入力します。（返信アドレスになります）"),
            name,
            check,
            type,
            box("Txt_Mail_pop_SV", {2000, 3060, 2300, 330}, "POPサーバー", "Lbl_Mail_pop_SV",
                {240, 3090, 1700, 300}, 50, "POPサーバを指定します。"),
            box("Txt_Mail_pop_id", {2000, 3480, 2300, 330}, "アカウント(ID)", "Lbl_Mail_pop_id",
                {240, 3510, 1700, 300}, 50, "POPアカウントＩＤを指定します。"),
            box("Txt_Mail_pop_pass", {2000, 3900, 2300, 330}, "パスワード", "Lbl_Mail_pop_pass",
                {240, 3930, 1700, 300}, 50, "ＰＯＰパスワードを指定します。", false, FieldKind::Password),
            box("Txt_Mail_pop_port", {2580, 4320, 700, 330}, "受信サーバポート番号(POP)", "Lbl_Mail_pop_port",
                {240, 4350, 2310, 300}, 5,
                "送信サーバポート番号を指定します。プロバイダなどにご確認ください。", true),
            box("Txt_Mail_smpt_id", {6200, 3060, 2600, 330}, "アカウント(ID)", "Lbl_Mail_smpt_id",
                {4720, 3090, 1400, 300}, 50, "SMPTアカウントＩＤを指定します。"),
            box("Txt_Mail_smpt_pass", {6200, 3480, 2600, 330}, "パスワード", "Lbl_Mail_smpt_pass",
                {4720, 3510, 1400, 300}, 50, "SMPTパスワードを指定します。", false, FieldKind::Password),
            auth,
            box("Txt_Mail_Port", {2600, 5750, 900, 330}, "送信サーバポート番号(SMTP)", "Lbl_Mail_Port",
                {120, 5780, 2440, 300}, 5,
                "送信サーバポート番号を指定します。プロバイダなどにご確認ください。", true),
            box("txt_cnt", {2600, 6170, 700, 330}, "メール送信間隔", "Lbl_Mail_Cnt", {120, 6200, 2400, 300},
                5, "送信間隔調整（送信件数）を指定します。", true),
            sec,
            button("cmd_OK", QStringLiteral("O  K（保存して終了）"), {3000, 7400, 2700, 450},
                "メール送信設定内容を保存じ、画面を閉じます。"),
            button("cmd_cancel", QStringLiteral("キャンセル"), {6000, 7400, 1500, 450},
                "メール送信設定画面を閉じます。"),
            button("Cmd_HELP", QStringLiteral("ヘルプ"), {120, 7400, 900, 450}, ""),
        });

    makeLabel(this, "Lbl_Mail_SV_info", QStringLiteral("例：smtp.example.jp"), {6300, 930, 2700, 300});
    makeLabel(this, "Lbl_Mail_Addr_info", QStringLiteral("例：info@example.jp"), {6300, 1350, 2700, 300});
    makeLabel(this, "Lbl_Mail_Name_info", QStringLiteral("例：株式会社 サンプル"), {6300, 1770, 2700, 300});
    makeLabel(this, "Lbl_SMTP_INFO",
        QStringLiteral("（認証の方式などは、プロバイダ、レンタルサーバなどに確認してください）"),
        {2500, 2250, 6500, 300});
    makeLabel(this, "Label1", QStringLiteral("例：110"), {3360, 4350, 1000, 300});
    QLabel *l2 = makeLabel(this, "Label2",
        QStringLiteral("※受信用のアカウントとパスワードを指定してください。"), {4650, 3900, 4300, 300});
    l2->setWordWrap(true);
    // The two notes are set a size smaller, each on one line of the room it has.
    l2->setFont(uiFont(8));
    makeLabel(this, "lbl_AuthType", QStringLiteral("認証方式"), {4720, 4320, 1100, 300});
    makeLabel(this, "Lbl_Mail_Port_info",
        QStringLiteral("※送信エラーになる場合は、レンタルサーバなどに確認してください。"),
        {3600, 5780, 5400, 300})
        ->setFont(uiFont(8));
    makeLabel(this, "lbl_info2", QStringLiteral("件づつ送信後に、"), {3350, 6200, 1900, 300});
    makeLabel(this, "lbl_info3", QStringLiteral("秒間待機する。"), {5950, 6200, 1600, 300});
    QLabel *l4 = makeLabel(this, "lbl_info4", QStringLiteral("※100件以内、5秒間以上で設定してください。"),
        {2600, 6590, 6000, 300});
    setTextColor(l4, vbColor(0xC0));
    // Hidden until fill finds a stored password that could not be read.
    lbl_PassNotice = makeLabel(this, "lbl_PassNotice",
        QStringLiteral("※保存されているパスワードを読み出せませんでした。"
                       "パスワードを入力し直してください。"),
        {120, 6950, 8860, 300});
    setTextColor(lbl_PassNotice, vbColor(0xFF));
    lbl_PassNotice->hide();

    Chk_Smtp = m_fields->get<QCheckBox>(QStringLiteral("Chk_Smtp"));
    Chk_Smtp->setFont(uiFont(9, true));
    // Each option toggle reruns applyEnabling, so switching the type moves the open group at once.
    for (QRadioButton *o : m_fields->options(QStringLiteral("Opt_smtp_type"))) {
        o->raise();
        connect(o, &QRadioButton::toggled, this, [this] { applyEnabling(); });
    }
    m_fields->options(QStringLiteral("Opt_smtp_type"))
        .at(0)
        ->setToolTip(QStringLiteral("送信前にPOP認証を行う場合はこちらを指定します。"));
    m_fields->options(QStringLiteral("Opt_smtp_type"))
        .at(1)
        ->setToolTip(QStringLiteral("送信前にSMTP認証を行う場合はこちらを指定します。"));
    // Code that ticks the box runs the rule too, not only a click.
    connect(Chk_Smtp, &QCheckBox::toggled, this, [this] { applyEnabling(); });

    // With no default button, Enter in a box does not trigger OK and save the settings.
    for (const char *b : {"cmd_OK", "cmd_cancel", "Cmd_HELP"}) {
        auto *pb = m_fields->get<QPushButton>(QLatin1String(b));
        pb->setAutoDefault(false);
        pb->setDefault(false);
    }
    connect(m_fields->get<QPushButton>(QStringLiteral("cmd_OK")), &QPushButton::clicked, this,
        [this] { cmd_OK_Click(); });
    connect(m_fields->get<QPushButton>(QStringLiteral("cmd_cancel")), &QPushButton::clicked, this,
        &QDialog::reject);
    connect(m_fields->get<QPushButton>(QStringLiteral("Cmd_HELP")), &QPushButton::clicked, this,
        [this] { OpenWebPage(helpBaseUrl() + QStringLiteral("help/ma.html#ma0103"), this); });
}

void F61_HC_MailSET::applyEnabling()
{
    const bool ticked = Chk_Smtp->isChecked();
    // -1 means neither option is set, as fill leaves it when authentication is off; ticked with -1
    // opens neither group.
    const int type = m_fields->value(QStringLiteral("Opt_smtp_type")).toInt();
    const bool pop = ticked && type == 0;
    const bool smtp = ticked && type == 1;
    // The type options follow the check box alone, whatever type is chosen.
    for (QRadioButton *o : m_fields->options(QStringLiteral("Opt_smtp_type")))
        o->setEnabled(ticked);
    Frm_Pop->setEnabled(pop);
    Frm_SMTP->setEnabled(smtp);

    // Only widgets the table knows are touched; a name it lacks is skipped.
    const auto side = [this](const QStringList &names, bool on) {
        for (const QString &n : names)
            if (QWidget *w = m_fields->widget(n))
                w->setEnabled(on);
    };
    side({"Lbl_Mail_pop_SV", "Lbl_Mail_pop_id", "Lbl_Mail_pop_pass", "Lbl_Mail_pop_port"}, pop);
    side({"Lbl_Mail_smpt_id", "Lbl_Mail_smpt_pass"}, smtp);
    // Label1 is the POP port example and is greyed along with the POP group.
    for (const char *n : {"Label1"})
        if (QWidget *w = findChild<QWidget *>(QLatin1String(n)))
            w->setEnabled(pop);
    for (const char *n : {"Label2", "lbl_AuthType"})
        if (QWidget *w = findChild<QWidget *>(QLatin1String(n)))
            w->setEnabled(smtp);
    for (QRadioButton *o : m_fields->options(QStringLiteral("Opt_AuthType")))
        o->setEnabled(smtp);
    // Each name here is a table row; its background turns white when open and kGrey when closed.
    for (const char *n : kPopBoxes) {
        QWidget *b = m_fields->widget(QLatin1String(n));
        b->setEnabled(pop);
        setBackground(b, vbColor(pop ? vbcolors::White : kGrey));
    }
    for (const char *n : kSmtpBoxes) {
        QWidget *b = m_fields->widget(QLatin1String(n));
        b->setEnabled(smtp);
        setBackground(b, vbColor(smtp ? vbcolors::White : kGrey));
    }
}

// Loads stored settings into the table; an empty port, count or interval shows 25, 100 or 10.
void F61_HC_MailSET::fill(const MailSetInfo &i)
{
    const auto set
        = [this](const char *column, const QVariant &v) { m_fields->setValue(QLatin1String(column), v); };
    set("Txt_Mail_SV", i.mailSV);
    set("Txt_Mail_Name", i.mailName);
    set("Txt_Mail_Addr", i.mailAddr);
    set("Txt_Mail_Port", i.mailPort.isEmpty() ? QStringLiteral("25") : i.mailPort);
    set("txt_cnt", i.mailCnt.isEmpty() ? QStringLiteral("100") : i.mailCnt);
    set("txt_sec", i.mailSec.isEmpty() ? QStringLiteral("10") : i.mailSec);
    // With authentication on, any nonzero stored type selects SMTP AUTH, and an auth value outside
    // 0..3 leaves no auth option chosen. With it off, the group boxes are blanked, the auth choice
    // is reset to 0 and the type is left unset at -1.
    if (i.smtpCheck != 0) {
        set("Chk_Smtp", 1);
        set("Opt_smtp_type", i.smtpType != 0 ? 1 : 0);
        set("Txt_Mail_pop_SV", i.popSV);
        set("Txt_Mail_pop_id", i.popId);
        set("Txt_Mail_pop_pass", i.popPass);
        set("Txt_Mail_pop_port", i.popPort);
        set("Txt_Mail_smpt_id", i.smtpId);
        set("Txt_Mail_smpt_pass", i.smtpPass);
        set("Opt_AuthType", i.smtpAuth >= 0 && i.smtpAuth <= 3 ? i.smtpAuth : -1);
    } else {
        for (const char *n : kPopBoxes)
            set(n, QString());
        for (const char *n : kSmtpBoxes)
            set(n, QString());
        set("Opt_AuthType", 0);
        set("Opt_smtp_type", -1);
    }
    // Called explicitly because setting the values may leave the check box unchanged, and then no
    // toggled signal fires.
    applyEnabling();
    // An unreadable stored password stays empty and is asked for again.
    lbl_PassNotice->setVisible(
        (i.popBeforeSmtp() && i.popPassUnreadable) || (i.smtpAuthOn() && i.smtpPassUnreadable));
    m_Int_NoData_Flg = i.noDataFlg;
}

MailSetForm F61_HC_MailSET::form() const
{
    // Every text passes through MailSetStore::trimSpaces, passwords included.
    const auto text = [this](const char *n) {
        return MailSetStore::trimSpaces(m_fields->value(QLatin1String(n)).toString());
    };
    MailSetForm f;
    f.server = text("Txt_Mail_SV");
    f.address = text("Txt_Mail_Addr");
    f.name = text("Txt_Mail_Name");
    f.port = text("Txt_Mail_Port");
    f.count = text("txt_cnt");
    f.seconds = text("txt_sec");
    f.smtpCheck = Chk_Smtp->isChecked();
    // May be -1 when no type has been chosen.
    f.smtpType = m_fields->value(QStringLiteral("Opt_smtp_type")).toInt();
    f.popServer = text("Txt_Mail_pop_SV");
    f.popId = text("Txt_Mail_pop_id");
    f.popPass = text("Txt_Mail_pop_pass");
    f.popPort = text("Txt_Mail_pop_port");
    f.smtpId = text("Txt_Mail_smpt_id");
    f.smtpPass = text("Txt_Mail_smpt_pass");
    f.authType = m_fields->value(QStringLiteral("Opt_AuthType")).toInt();
    return f;
}

void F61_HC_MailSET::cmd_OK_Click()
{
    guarded(this, QStringLiteral("F61_HC_MailSET"), QStringLiteral("cmd_OK_Click"), [this] {
        const MailSetForm f = form();
        // A failure carries a message and the name of the row to focus; if the table has no widget
        // by that name the focus stays put, and the dialog stays open either way.
        if (const auto failure = MailSetStore::check(f)) {
            Services::messages().information(this, globals().appTitle, failure->message);
            if (QWidget *w = m_fields->widget(failure->focus))
                w->setFocus(Qt::OtherFocusReason);
            return;
        }
        // If save throws, the lambda ends here, so neither the message nor accept() runs.
        MailSetStore::save(f);
        Services::messages().information(
            this, globals().appTitle, QStringLiteral("メール送信設定を保存しました。"));
        // exec() returns Accepted only after the settings were saved.
        accept();
    });
}

F61_HC_MailSET::~F61_HC_MailSET()
{
    // The focused field leaves while its caption label still exists.
    if (QWidget *f = focusWidget())
        f->clearFocus();
}

} // namespace tolva::mail
