/*
 * Builds and runs the network settings window. buildUi lays out fixed-position widgets and a
 * FieldTable whose mode option, proxy flag option and proxy name are bound to the three setting
 * keys, and the constructor loads the settings in force through ShowNetSettings. Opt_Pro_Click
 * keeps the proxy box in step with the proxy choice. cmd_save_Click checks the entries, writes all
 * three with saveSettings and only then replaces netSettings() in memory.
 */
#include "ui/F92_Net_Info.h"

#include "common/AppGlobals.h"
#include "common/NetSettings.h"
#include "common/VbColor.h"
#include "common/WebLinks.h"
#include "common/WindowCaption.h"
#include "ui/ErrorBox.h"
#include "ui/EscapeShortcut.h"
#include "ui/FieldTable.h"
#include "ui/Look.h"
#include "ui/Services.h"
#include "ui/SettingsSave.h"
#include "ui/ShellRoutines.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>

namespace tolva {

namespace {

// Window width in pixels; the top bar, title bar, notices, save button and status bar are all
// placed from it.
constexpr int kWidth = 540;
// Colours are given as 0xBBGGRR values and turned into QColor by vbColor.
constexpr std::uint32_t kPanelBack = 0xFFE6EA;
constexpr std::uint32_t kOptionBack = 0xFED8C9;
constexpr std::uint32_t kNoticeBack = 0xC0FFFF;
constexpr std::uint32_t kTitleBack = 0x004000;
constexpr std::uint32_t kTitleText = 0xE0E0E0;
constexpr std::uint32_t kBoxDisabled = 0xE0E0E0;

// Sets one palette role on one widget; the palette is copied, changed and set back, so other roles
// keep their values.
void setRole(QWidget *w, QPalette::ColorRole role, std::uint32_t bbggrr)
{
    QPalette p = w->palette();
    p.setColor(role, vbColor(bbggrr));
    w->setPalette(p);
}

void fill(QWidget *w, std::uint32_t bbggrr)
{
    setRole(w, QPalette::Window, bbggrr);
    w->setAutoFillBackground(true);
}

QLabel *label(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    return l;
}

} // namespace

F92_Net_Info::F92_Net_Info(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F92_Net_Info"));
    // Gives a fixed-size window with minimize and close buttons but no maximize button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    fill(this, kPanelBack);
    // buildUi must run first, because every step below uses m_fields or Txt_Pro, which it creates.
    buildUi();

    // Load: caption and status bar, every option cleared, the proxy box off, then the
    // settings in force.
    setWindowTitle(windowCaption(QStringLiteral("通信設定")));
    m_fields->clear();
    setProxyBox(false, QString());
    ShowNetSettings();
    centreOnScreen(this);
}

void F92_Net_Info::buildUi()
{
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Pic_Top"));
    top->setGeometry(0, 0, kWidth, 44);
    fill(top, vbcolors::White);
    auto *banner = label(top, "Image_Banner", globals().appTitle, QRect(10, 6, 360, 32));
    QFont bf = banner->font();
    bf.setPointSizeF(13);
    bf.setBold(true);
    banner->setFont(bf);
    Cmd_Close = new QToolButton(top);
    Cmd_Close->setObjectName(QStringLiteral("Cmd_Close"));
    Cmd_Close->setText(QStringLiteral("閉じる"));
    Cmd_Close->setToolTip(QStringLiteral("閉じます"));
    Cmd_Close->setGeometry(kWidth - 80, 8, 70, 28);
    connect(Cmd_Close, &QToolButton::clicked, this, &QWidget::close);
    // Esc closes the window as the close button does, though an open pop-up takes Esc first.
    onEscape(this, [this] { close(); });

    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("Pic_Title"));
    titleBar->setGeometry(0, 44, kWidth, 26);
    fill(titleBar, kTitleBack);
    lbl_Title = label(titleBar, "lbl_Title", QStringLiteral("通信設定"), QRect(10, 0, 300, 26));
    setRole(lbl_Title, QPalette::WindowText, kTitleText);
    QFont tf = lbl_Title->font();
    tf.setBold(true);
    lbl_Title->setFont(tf);
    Cmd_HELP = new QToolButton(titleBar);
    Cmd_HELP->setObjectName(QStringLiteral("Cmd_HELP"));
    Cmd_HELP->setText(QStringLiteral("？"));
    Cmd_HELP->setGeometry(kWidth - 32, 2, 24, 22);
    // The help button opens the help page under the configured help base, with this window as
    // parent.
    connect(Cmd_HELP, &QToolButton::clicked, this,
        [this] { OpenWebPage(helpBaseUrl() + QStringLiteral("help/es.html"), this); });

    auto notice = [this](const char *name, const QString &text, QRect g) {
        QLabel *l = label(this, name, text, g);
        l->setFrameShape(QFrame::Box);
        l->setMargin(1); // the text keeps off the border
        l->setWordWrap(true);
        fill(l, kNoticeBack);
        return l;
    };
    notice("Lbl_Info",
        QStringLiteral("　バージョンアップ、クリック追跡サービスなどの機能は、\nインターネットに接続して"
                       "データを取得します。"),
        QRect(15, 80, kWidth - 30, 40));
    notice("Lbl_Info3", QStringLiteral("　通信設定は、各パソコンごとに行ってください。"),
        QRect(15, 124, kWidth - 30, 22));

    // The fields; geometry in twips. Bound "columns" are the three settings.
    const QString hint = QStringLiteral("（Type Aで接続できない場合は、Type B、Cをご指定ください）");
    const QString portHint
        = QStringLiteral("（ポートを指定する場合は、サーバ名の後に\":xx\"と認指定してください。）");
    // Field rects are in twips, and multiplying pixels by 15 converts them: (540 − 145) × 15 =
    // 5925 twips wide for the type hint. The option and text fields are bound to the setting keys
    // that load, value and record use.
    m_fields = new FieldTable(this,
        {
            {.name = "Opt_Type",
                .kind = FieldKind::Options,
                .at = {1950, 2370, 1650, 360},
                .caption = "通信モード",
                .captionName = "Lbl_type",
                .captionAt = {225, 2370, 1650, 360},
                .column = QString::fromLatin1(kKeyNetMode),
                .items = {"Type A", "Type B", "Type C"},
                .itemStep = {1800, 0}},
            {.name = "lbl_type_info",
                .kind = FieldKind::Label,
                .at = {1950, 2760, (kWidth - 145) * 15, 300},
                .text = hint},
            {.name = "Opt_Pro",
                .kind = FieldKind::Options,
                .at = {1950, 3240, 1650, 360},
                .caption = "プロキシサーバ",
                .captionName = "Lbl_Pro",
                .captionAt = {225, 3240, 1650, 360},
                .column = QString::fromLatin1(kKeyNetProxyFlg),
                .items = {"指定なし", "指定する"},
                .itemStep = {1800, 0}},
            {.name = "Txt_Pro",
                .at = {1950, 3750, 4500, 360},
                .caption = "プロキシサーバ名",
                .captionName = "Lbl_Pro_Name",
                .captionAt = {225, 3750, 1650, 360},
                .options = {.maxLength = 50, .keepQuote = true},
                .column = QString::fromLatin1(kKeyNetProxy),
                .toolTip = "プロキシサーバを指定します。"},
            {.name = "Lbl_Pro_INFO",
                .kind = FieldKind::Label,
                .at = {225, 4140, (kWidth - 30) * 15, 300},
                .text = portHint},
        });
    Lbl_type = m_fields->get<QLabel>(QStringLiteral("Lbl_type"));
    Lbl_Pro = m_fields->get<QLabel>(QStringLiteral("Lbl_Pro"));
    Lbl_Pro_Name = m_fields->get<QLabel>(QStringLiteral("Lbl_Pro_Name"));
    Txt_Pro = m_fields->get<QLineEdit>(QStringLiteral("Txt_Pro"));
    const QList<QRadioButton *> types = m_fields->options(QStringLiteral("Opt_Type"));
    const QList<QRadioButton *> proxies = m_fields->options(QStringLiteral("Opt_Pro"));
    // Index order follows the items order: Opt_Type[1] is Type B and Opt_Pro[1] is 指定する.
    for (int i = 0; i < 3; ++i)
        Opt_Type[i] = types.at(i);
    for (int i = 0; i < 2; ++i) {
        Opt_Pro[i] = proxies.at(i);
        // This uses clicked, not toggled, so only a user's choice runs Opt_Pro_Click; load and
        // setChecked do not.
        connect(Opt_Pro[i], &QRadioButton::clicked, this, &F92_Net_Info::Opt_Pro_Click);
    }
    // The options in bold on their own colour.
    for (QRadioButton *o : types + proxies) {
        QFont f = o->font();
        f.setBold(true);
        o->setFont(f);
        setRole(o, QPalette::Button, kOptionBack);
        fill(o, kOptionBack);
    }

    cmd_save = new QPushButton(QStringLiteral("設定を保存する"), this);
    cmd_save->setObjectName(QStringLiteral("cmd_save"));
    cmd_save->setToolTip(QStringLiteral("通信設定情報を保存します"));
    cmd_save->setGeometry(kWidth - 175, 308, 160, 32);
    cmd_save->setAutoDefault(true); // Enter on the focused button saves, as a click does
    // guarded turns an exception from cmd_save_Click into the standard error box titled
    // F92_Net_Info(cmd_save_Click) instead of letting it reach Qt.
    connect(cmd_save, &QPushButton::clicked, this, [this] {
        guarded(this, QStringLiteral("F92_Net_Info"), QStringLiteral("cmd_save_Click"),
            [this] { cmd_save_Click(); });
    });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The screen name keeps clear of the window's right edge, as beside a size grip.
    StatusBar1->setContentsMargins(0, 0, 6, 0);
    StatusBar1->setGeometry(0, 352, kWidth, 22);
    auto *panel1 = new QLabel(versionText(), StatusBar1);
    panel1->setObjectName(QStringLiteral("StatusBar1_Panel1"));
    auto *panel2 = new QLabel(QStringLiteral("通信設定"), StatusBar1);
    panel2->setObjectName(QStringLiteral("StatusBar1_Panel2"));
    // Stretch 1 lets the version panel take the spare width, which pushes the screen name to the
    // right.
    StatusBar1->addWidget(panel1, 1);
    StatusBar1->addWidget(panel2);

    setFixedSize(kWidth, 374);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void F92_Net_Info::setProxyBox(bool enabled, const QString &text)
{
    Txt_Pro->setText(text);
    // Callers pass an empty text when disabling, so a switched-off proxy box shows nothing.
    setRole(Txt_Pro, QPalette::Base, enabled ? vbcolors::White : kBoxDisabled);
    Txt_Pro->setEnabled(enabled);
}

void F92_Net_Info::ShowNetSettings()
{
    const NetSettings &s = netSettings();
    // Only a flag of exactly 1 turns the proxy on; any other stored value shows 指定なし with an
    // empty, disabled box.
    const bool proxy = s.netProxyFlg == 1;
    // A stored mode of 1 or 2 picks Type B or Type C; any other value, such as 0 or 5, falls back
    // to Type A.
    m_fields->load({{QString::fromLatin1(kKeyNetMode),
                        s.netMode == 1       ? 1
                            : s.netMode == 2 ? 2
                                             : 0},
        {QString::fromLatin1(kKeyNetProxyFlg), proxy ? 1 : 0},
        {QString::fromLatin1(kKeyNetProxy), proxy ? s.netProxy : QString()}});
    setProxyBox(proxy, proxy ? s.netProxy : QString());
}

// Runs on a user's click on either proxy option, and enables the box only for 指定する.
void F92_Net_Info::Opt_Pro_Click()
{
    // Choosing the proxy again brings back the proxy in force, not what was typed before.
    if (Opt_Pro[0]->isChecked())
        setProxyBox(false, QString());
    else
        setProxyBox(true, netSettings().netProxy);
}

// The proxy reaches libcurl and the request: no control characters, an HTTP proxy only,
// a port that exists. Empty when the text is usable.
static QString proxyProblem(const QString &proxy)
{
    // Any character below 0x20, and DEL, is refused, so a line break cannot reach the request.
    for (const QChar c : proxy)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("プロキシサーバ名に改行や制御文字は使えません。");
    QString rest = proxy;
    // A scheme is optional; when given, it must be http or https in any letter case, and it is
    // stripped before the host.
    if (const int sep = proxy.indexOf(QStringLiteral("://")); sep >= 0) {
        const QString scheme = proxy.left(sep).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return QStringLiteral("プロキシサーバには HTTP のプロキシ（http://）を指定してください。");
        rest = proxy.mid(sep + 3);
    }
    // Everything from the first slash on is dropped, leaving only host and port.
    rest = rest.section(QLatin1Char('/'), 0, 0);
    const int close = rest.lastIndexOf(QLatin1Char(']'));
    const int colon = rest.lastIndexOf(QLatin1Char(':'));
    // The port is checked only when a colon follows the last ], for a bracketed address or a host
    // with a single colon. Example: proxy:8080 gives port 8080 and is accepted, while proxy:0 and
    // proxy:70000 are refused. An unbracketed ::1 has several colons and gets no port check.
    if (colon > close && (rest.startsWith(QLatin1Char('[')) || rest.count(QLatin1Char(':')) == 1)) {
        bool ok = false;
        const int port = rest.mid(colon + 1).toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return QStringLiteral("プロキシサーバのポート番号は 1～65535 で指定してください。");
    }
    // An empty host, as in :8080, is refused, and so is an unbracketed ::1, whose text before the
    // first colon is empty; a bracketed address counts as a host.
    if (rest.section(QLatin1Char(':'), 0, 0).isEmpty() && !rest.startsWith(QLatin1Char('[')))
        return QStringLiteral("プロキシサーバ名を指定してください。");
    return {};
}

void F92_Net_Info::cmd_save_Click()
{
    const QString mode = QString::fromLatin1(kKeyNetMode), flag = QString::fromLatin1(kKeyNetProxyFlg);
    // A negative value is treated as no choice, so the first option is checked instead; for the
    // proxy, the box is also updated to match.
    if (m_fields->value(mode).toInt() < 0)
        Opt_Type[0]->setChecked(true);
    if (m_fields->value(flag).toInt() < 0) {
        Opt_Pro[0]->setChecked(true);
        Opt_Pro_Click();
    }
    // record() is read after those defaults are applied, so it holds the defaulted choices.
    const QVariantMap entered = m_fields->record();
    const QString proxy = entered.value(QString::fromLatin1(kKeyNetProxy)).toString().trimmed();
    // The trimmed name is the one both checked and saved, so spaces around it never reach the
    // settings.
    if (Opt_Pro[1]->isChecked() && proxy.isEmpty()) {
        Services::messages().warning(
            this, globals().appTitle, QStringLiteral("プロキシサーバ名を指定してください。"));
        Txt_Pro->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (Opt_Pro[1]->isChecked()) {
        if (const QString problem = proxyProblem(proxy); !problem.isEmpty()) {
            Services::messages().warning(this, globals().appTitle, problem);
            Txt_Pro->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Any nonzero flag is stored as 1, and the mode is stored as its option index, 0 to 2 for Type
    // A to Type C.
    NetSettings s;
    s.netMode = entered.value(mode).toInt();
    s.netProxyFlg = entered.value(flag).toInt() == 0 ? 0 : 1;
    s.netProxy = proxy;
    // Written first, all three at once: a save that fails leaves the settings in force and the
    // entries in the window.
    if (!saveSettings(this, NetSettings::changes(s)))
        return;
    // Only from here on do later readers of netSettings(), such as Opt_Pro_Click, see the new
    // proxy.
    netSettings() = s;
    Services::messages().information(this, globals().appTitle, QStringLiteral("通信設定を保存しました。"));
}

} // namespace tolva
