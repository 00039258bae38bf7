#include "ui/F92_Net_Info.h"

#include "common/AppGlobals.h"
#include "ui/ErrorBox.h"
#include "ui/FieldBehaviour.h"
#include "common/NetSettings.h"
#include "common/WebLinks.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"
#include "common/VbColor.h"
#include "common/WebLinks.h"
#include "common/WindowCaption.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>

namespace tolva {

namespace {

constexpr int kWidth = 540;
constexpr std::uint32_t kPanelBack = 0xFFE6EA;
constexpr std::uint32_t kOptionBack = 0xFED8C9;
constexpr std::uint32_t kNoticeBack = 0xC0FFFF;
constexpr std::uint32_t kTitleBack = 0x004000;
constexpr std::uint32_t kTitleText = 0xE0E0E0;
constexpr std::uint32_t kBoxDisabled = 0xE0E0E0;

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

// Clears every option of a group (an exclusive group cannot be emptied otherwise).
void clearGroup(QButtonGroup *group)
{
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

F92_Net_Info::F92_Net_Info(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F92_Net_Info"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    fill(this, kPanelBack);
    buildUi();

    // Load: caption and status bar, every option cleared, the proxy box off, then the
    // settings in force.
    setWindowTitle(windowCaption(QStringLiteral("通信設定")));
    clearGroup(m_typeGroup);
    clearGroup(m_proGroup);
    setProxyBox(false, QString());
    ShowNetSettings();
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
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);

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
    connect(Cmd_HELP, &QToolButton::clicked, this,
            [this] { OpenWebPage(helpBaseUrl() + QStringLiteral("help/es.html"), this); });

    auto notice = [this](const char *name, const QString &text, QRect g) {
        QLabel *l = label(this, name, text, g);
        l->setFrameShape(QFrame::Box);
        l->setWordWrap(true);
        fill(l, kNoticeBack);
        return l;
    };
    notice("Lbl_Info",
           QStringLiteral("　バージョンアップ、クリック追跡サービスなどの機能は、インターネットに接続して"
                          "データを取得します。"),
           QRect(15, 80, kWidth - 30, 40));
    notice("Lbl_Info3", QStringLiteral("　通信設定は、各パソコンごとに行ってください。"),
           QRect(15, 124, kWidth - 30, 22));

    auto caption = [this](const char *name, const QString &text, QRect g) {
        QLabel *l = label(this, name, text, g);
        setRole(l, QPalette::WindowText, vbcolors::CaptionNormal);
        return l;
    };
    auto option = [this](const QString &name, const QString &text, QRect g) {
        auto *o = new QRadioButton(text, this);
        o->setObjectName(name);
        o->setGeometry(g);
        QFont f = o->font();
        f.setBold(true);
        o->setFont(f);
        setRole(o, QPalette::Button, kOptionBack);
        fill(o, kOptionBack);
        return o;
    };

    Lbl_type = caption("Lbl_type", QStringLiteral("通信モード"), QRect(15, 158, 110, 24));
    m_typeGroup = new QButtonGroup(this);
    const QString typeNames[3] = {QStringLiteral("Type A"), QStringLiteral("Type B"),
                                  QStringLiteral("Type C")};
    for (int i = 0; i < 3; ++i) {
        Opt_Type[i] = option(QStringLiteral("Opt_Type_%1").arg(i), typeNames[i],
                             QRect(130 + i * 120, 158, 110, 24));
        m_typeGroup->addButton(Opt_Type[i], i);
        FieldBehaviour::attach(Opt_Type[i], {.captionLabel = Lbl_type});
    }
    label(this, "lbl_type_info",
          QStringLiteral("（Type Aで接続できない場合は、Type B、Cをご指定ください）"),
          QRect(130, 184, kWidth - 145, 20));

    Lbl_Pro = caption("Lbl_Pro", QStringLiteral("プロキシサーバ"), QRect(15, 216, 110, 24));
    m_proGroup = new QButtonGroup(this);
    const QString proNames[2] = {QStringLiteral("指定なし"), QStringLiteral("指定する")};
    for (int i = 0; i < 2; ++i) {
        Opt_Pro[i] = option(QStringLiteral("Opt_Pro_%1").arg(i), proNames[i],
                            QRect(130 + i * 120, 216, 110, 24));
        m_proGroup->addButton(Opt_Pro[i], i);
        FieldBehaviour::attach(Opt_Pro[i], {.captionLabel = Lbl_Pro});
        connect(Opt_Pro[i], &QRadioButton::clicked, this, &F92_Net_Info::Opt_Pro_Click);
    }

    Lbl_Pro_Name = caption("Lbl_Pro_Name", QStringLiteral("プロキシサーバ名"), QRect(15, 250, 110, 24));
    Txt_Pro = new QLineEdit(this);
    Txt_Pro->setObjectName(QStringLiteral("Txt_Pro"));
    Txt_Pro->setGeometry(130, 250, 300, 24);
    Txt_Pro->setToolTip(QStringLiteral("プロキシサーバを指定します。"));
    FieldBehaviour::attach(Txt_Pro, {.maxLength = 50, .captionLabel = Lbl_Pro_Name});
    label(this, "Lbl_Pro_INFO",
          QStringLiteral("（ポートを指定する場合は、サーバ名の後に\":xx\"と認指定してください。）"),
          QRect(15, 276, kWidth - 30, 20));

    cmd_save = new QPushButton(QStringLiteral("設定を保存する"), this);
    cmd_save->setObjectName(QStringLiteral("cmd_save"));
    cmd_save->setToolTip(QStringLiteral("通信設定情報を保存します"));
    cmd_save->setGeometry(kWidth - 175, 308, 160, 32);
    cmd_save->setAutoDefault(true); // Enter on the focused button saves, as a click does
    connect(cmd_save, &QPushButton::clicked, this, [this] {
        guarded(this, QStringLiteral("F92_Net_Info"), QStringLiteral("cmd_save_Click"),
                [this] { cmd_save_Click(); });
    });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, 352, kWidth, 22);
    auto *panel1 = new QLabel(versionText(), StatusBar1);
    panel1->setObjectName(QStringLiteral("StatusBar1_Panel1"));
    auto *panel2 = new QLabel(QStringLiteral("通信設定"), StatusBar1);
    panel2->setObjectName(QStringLiteral("StatusBar1_Panel2"));
    StatusBar1->addWidget(panel1, 1);
    StatusBar1->addWidget(panel2);

    setFixedSize(kWidth, 374);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void F92_Net_Info::setProxyBox(bool enabled, const QString &text)
{
    Txt_Pro->setText(text);
    setRole(Txt_Pro, QPalette::Base, enabled ? vbcolors::White : kBoxDisabled);
    Txt_Pro->setEnabled(enabled);
}

void F92_Net_Info::ShowNetSettings()
{
    const NetSettings &s = netSettings();
    clearGroup(m_typeGroup);
    Opt_Type[s.netMode == 1 ? 1 : s.netMode == 2 ? 2 : 0]->setChecked(true);
    clearGroup(m_proGroup);
    if (s.netProxyFlg == 1) {
        Opt_Pro[1]->setChecked(true);
        setProxyBox(true, s.netProxy);
    } else {
        Opt_Pro[0]->setChecked(true);
        setProxyBox(false, QString());
    }
}

void F92_Net_Info::Opt_Pro_Click()
{
    // Choosing the proxy again brings back the proxy in force, not what was typed before.
    if (Opt_Pro[0]->isChecked())
        setProxyBox(false, QString());
    else
        setProxyBox(true, netSettings().netProxy);
}

void F92_Net_Info::cmd_save_Click()
{
    if (!m_typeGroup->checkedButton())
        Opt_Type[0]->setChecked(true);
    if (!m_proGroup->checkedButton()) {
        Opt_Pro[0]->setChecked(true);
        Opt_Pro_Click();
    }
    const QString proxy = Txt_Pro->text().trimmed();
    if (Opt_Pro[1]->isChecked() && proxy.isEmpty()) {
        Services::messages().warning(this, globals().appTitle,
                                     QStringLiteral("プロキシサーバ名を指定してください。"));
        Txt_Pro->setFocus(Qt::OtherFocusReason);
        return;
    }
    NetSettings s;
    s.netMode = m_typeGroup->checkedId();
    s.netProxyFlg = Opt_Pro[0]->isChecked() ? 0 : 1;
    s.netProxy = proxy;
    NetSettings::save(s);
    Services::messages().information(this, globals().appTitle,
                                     QStringLiteral("通信設定を保存しました。"));
}

} // namespace tolva
