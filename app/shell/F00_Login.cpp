#include "shell/F00_Login.h"

#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/DataFolder.h"
#include "common/Database.h"
#include "common/DbVersion.h"
#include "common/NetSettings.h"
#include "common/ShippedDatabase.h"
#include "common/VbColor.h"
#include "common/WindowCaption.h"
#include "namematch/KanjiTbl.h"
#include "shell/AdminSecrets.h"
#include "shell/F02_MainMenu.h"
#include "shell/SharedLoads.h"
#include "shell/ShellLinks.h"
#include "shell/StaffLogin.h"
#include "shell/WindowService.h"
#include "ui/DbBoxes.h"
#include "ui/FieldBehaviour.h"
#include "ui/FieldTable.h"
#include "ui/LoginPassword.h"
#include "ui/Look.h"
#include "ui/Services.h"
#include "ui/SettingsSave.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace tolva::shell {

namespace {

const QString kSetup = QString::fromLatin1(kSectionSetup);
const QString kPanelHidden = QStringLiteral("DB参照↓(共有）");
const QString kPanelShown = QStringLiteral("DB参照↑(共有）");
constexpr int kWidth = 460;
// VB heights include the caption bar and the frame.
constexpr int kFrame = 30;

struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    void restore()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }
    bool m_on = true;
};

QLabel *label(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setAutoDefault(true);
    // The focus colour of a button: ログイン is the dialog's default button, whose frame the
    // style draws alike with and without the keyboard.
    FieldBehaviour::attach(b);
    return b;
}

} // namespace

F00_Login::F00_Login(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F00_Login"));
    setWindowFlags(
        Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(uiFont(9));
    buildUi();
}

void F00_Login::buildUi()
{
    Image1 = label(this, "Image1", QString(), QRect(0, 0, kWidth, 56));
    setBackground(Image1, vbColor(0x5A3A10));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    auto *banner = label(Image1, "lbl_Banner", globals().appTitle, QRect(12, 4, 300, 26));
    banner->setFont(uiFont(14, true));
    setTextColor(banner, Qt::white);
    lbl_Title = label(Image1, "lbl_Title", QString(), QRect(12, 32, 200, 18));
    setTextColor(lbl_Title, Qt::white);
    lbl_Now = label(Image1, "lbl_Now", QString(), QRect(250, 32, 200, 18));
    lbl_Now->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(lbl_Now, vbColor(0xC0C0C0));

    lbl_Info_F = label(this, "lbl_Info_F", QString(), QRect(4, 58, kWidth - 8, 34));
    lbl_Info_F->setAlignment(Qt::AlignCenter);
    lbl_Info_F->setWordWrap(true);
    setTextColor(lbl_Info_F, Qt::red);

    Pic2 = new QWidget(this);
    Pic2->setObjectName(QStringLiteral("Pic2"));
    Pic2->setGeometry(10, 94, 330, 108);
    // The login boxes keep their text as typed when left: no trimming, no "'" rule; their
    // focus look is the window's own (eventFilter).
    const FieldOptions boxOptions {.maxLength = 8, .focusLook = false, .cleanOnLeave = false};
    FieldOptions idOptions = boxOptions;
    idOptions.kind = InputKind::Digits;
    // The password box's characters and length are shared with the staff window's.
    FieldOptions passOptions = LoginPassword::boxOptions();
    passOptions.focusLook = false;
    passOptions.cleanOnLeave = false;
    m_fields = new FieldTable(Pic2,
        {
            {.name = "txt_ID",
                .at = {1500, 90, 2250, 510},
                .caption = "ログインID",
                .captionName = "lbl_ID",
                .captionAt = {90, 120, 1350, 450},
                .options = idOptions,
                .toolTip = "ログインID（社員ID）を入力してください。"},
            {.name = "txt_Pass",
                .kind = FieldKind::Password,
                .at = {1500, 690, 2250, 420},
                .caption = "パスワード",
                .captionName = "lbl_Pass",
                .captionAt = {90, 690, 1350, 420},
                .options = passOptions,
                .toolTip = "パスワードを入力してください。"},
        });
    lbl_ID = m_fields->get<QLabel>(QStringLiteral("lbl_ID"));
    txt_ID = m_fields->get<QLineEdit>(QStringLiteral("txt_ID"));
    txt_ID->setFont(uiFont(14, true));
    lbl_Pass = m_fields->get<QLabel>(QStringLiteral("lbl_Pass"));
    txt_Pass = m_fields->get<QLineEdit>(QStringLiteral("txt_Pass"));
    lbl_Info = label(Pic2, "lbl_Info", QString(), QRect(6, 80, 320, 22));
    setTextColor(lbl_Info, Qt::red);
    txt_ID->installEventFilter(this);
    txt_Pass->installEventFilter(this);

    cmd_Login = button(this, "cmd_Login", QStringLiteral("ログイン"), QRect(350, 96, 100, 62));
    cmd_Login->setFont(uiFont(12, true));
    cmd_Login->setToolTip(QStringLiteral("顧客管理システムにログインします。"));
    cmd_Close = button(this, "cmd_Close", QStringLiteral("終了"), QRect(350, 164, 100, 36));
    cmd_Close->setToolTip(QStringLiteral("終了します。"));

    cmd_DBview = button(this, "cmd_DBview", kPanelHidden, QRect(10, 214, 140, 28));
    cmd_DBview->setToolTip(QStringLiteral("データベースファイルを変更します。"));
    lbl_DBInfo = label(this, "lbl_DBInfo", QString(), QRect(156, 206, 296, 44));
    lbl_DBInfo->setWordWrap(true); // its texts break after "。", never inside a word
    setTextColor(lbl_DBInfo, Qt::red);

    Pic1 = new QWidget(this);
    Pic1->setObjectName(QStringLiteral("Pic1"));
    Pic1->setGeometry(10, tw(kHeightHidden) - kFrame + 4, kWidth - 20, 84);
    lbl_DBlook = label(Pic1, "lbl_DBlook", QStringLiteral("データベース参照先"), QRect(0, 0, 200, 18));
    lbl_DBPath = label(Pic1, "lbl_DBPath", QString(), QRect(0, 20, 356, 54));
    lbl_DBPath->setFrameShape(QFrame::Box);
    lbl_DBPath->setWordWrap(true);
    setBackground(lbl_DBPath, vbColor(0x9CFFFF));
    cmd_DBLook = button(Pic1, "cmd_DBLook", QStringLiteral("参照"), QRect(362, 20, 78, 54));
    cmd_DBLook->setToolTip(QStringLiteral("データベースファイルの置き場所を指定します。"));

    setTabOrder(txt_ID, txt_Pass);
    setTabOrder(txt_Pass, cmd_Login);
    setTabOrder(cmd_Login, cmd_Close);
    setTabOrder(cmd_Close, cmd_DBview);
    setTabOrder(cmd_DBview, cmd_DBLook);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(30000);
    connect(Timer1, &QTimer::timeout, this, &F00_Login::showNow);

    connect(cmd_Login, &QPushButton::clicked, this, &F00_Login::cmd_Login_Click);
    connect(cmd_Close, &QPushButton::clicked, this, &F00_Login::reject);
    connect(cmd_DBview, &QPushButton::clicked, this, &F00_Login::cmd_DBview_Click);
    connect(cmd_DBLook, &QPushButton::clicked, this, &F00_Login::cmd_DBLook_Click);
    setPanel(false);
}

void F00_Login::load()
{
    setPanel(false);
    centreOnScreen(this);
    setWindowTitle(windowCaption(QStringLiteral("ログイン"), false));
    lbl_Title->setText(QStringLiteral("　Ver ") + programVersion());
    showNow();
    Timer1->start();

    for (QLabel *l : {lbl_DBPath, lbl_DBInfo, lbl_Info, lbl_Info_F})
        l->clear();
    txt_ID->clear();
    txt_Pass->clear();
    globals().custSubWinFlg = 0;

    // The start's own writes: any that cannot be made is told once, before the login goes on
    // without it (a secret or password not kept is not used).
    SettingsWriteReport notKept;
    notKept.note(
        AppSettings::write({{kSetup, QStringLiteral("PATH"), QCoreApplication::applicationDirPath()}}));
    notKept.note(AdminSecrets::ensure());

    // A database made since the last start (by set-up, whoever ran it) starts afresh: its
    // initial password in the first-start information and the hint.
    const QString storedPath = AppSettings::get(kSetup, QStringLiteral("DBPATH"));
    QString why;
    m_initialNotKept = ShippedDatabase::takeOverInitialPassword(
        storedPath.isEmpty() ? defaultDatabasePath() : storedPath, &why);
    if (!m_initialNotKept.isEmpty() && notKept.note(why)) {
        m_initialNotKept.clear();
        notKept.note(AppSettings::write(
            {{kSetup, QStringLiteral("INIT"), QStringLiteral("NO")}, {kSetup, QStringLiteral("FIRST"), {}}}));
    }
    if (storedPath.isEmpty())
        notKept.note(AppSettings::write({{kSetup, QStringLiteral("DBPATH"), defaultDatabasePath()}}));
    m_settingsNotKept = notKept.failed();
    // What to do comes with it, as in the save boxes: the start writes them again next time.
    if (notKept.failed())
        notKept.tell(this,
            QStringLiteral(
                "保存できなかった値は使わずに、このまま続けます（データベース参照先の管理者IDなどは、"
                "設定ファイルに書き込めるようになるまで使えません）。\n")
                + settingsRepair().then
                + QStringLiteral("再起動すると、保存できなかった値を保存して使います。"));
    const QString init = AppSettings::get(kSetup, QStringLiteral("INIT"), QStringLiteral("NO"));
    globals().dataFolder = dataFolder();
    if (init == QLatin1String("NO"))
        runModal(QStringLiteral("F91_Login_Info"), this);

    NetSettings::load();
    setKanjiChk(GetKanjiChkTbl(this));
    checkDBPath();

    if (AppSettings::get(kSetup, QStringLiteral("FIRST"), QStringLiteral("NO")) != QLatin1String("1")
        || !m_initialNotKept.isEmpty())
        lbl_Info_F->setText(firstStartHint());
}

QString F00_Login::firstStartHint() const
{
    // One the settings could not take is still in its file beside the database.
    const QString initial = m_initialNotKept.isEmpty()
        ? AppSettings::get(kSetup, QLatin1String(ShippedDatabase::kInitialPasswordKey))
        : m_initialNotKept;
    QString hint = QStringLiteral("初めてご利用の場合は、ログインID「1」");
    if (!initial.isEmpty())
        hint += QStringLiteral("、パスワード「") + initial + QStringLiteral("」");
    else
        hint += QStringLiteral("と管理者の初期パスワード");
    return hint + QStringLiteral("でログインしてください。（このメッセージは初回のみ表示されます）");
}

void F00_Login::showNow()
{
    lbl_Now->setText(Services::clock().now().toString(QStringLiteral("yyyy年M月d日 H時m分")));
    lbl_Now->update();
}

bool F00_Login::panelShown() const
{
    return cmd_DBview->text() == kPanelShown;
}

bool F00_Login::loginEnabled() const
{
    return txt_ID->isEnabled() && !cmd_Login->isHidden();
}

void F00_Login::setPanel(bool shown)
{
    cmd_DBview->setText(shown ? kPanelShown : kPanelHidden);
    Pic1->setVisible(shown);
    setFixedSize(kWidth, tw(shown ? kHeightShown : kHeightHidden) - kFrame);
}

void F00_Login::disableLogin()
{
    for (QWidget *w : std::initializer_list<QWidget *> {lbl_ID, lbl_Pass, txt_ID, txt_Pass})
        w->setEnabled(false);
    cmd_Login->hide();
}

void F00_Login::enableLogin()
{
    for (QWidget *w : std::initializer_list<QWidget *> {lbl_ID, lbl_Pass, txt_ID, txt_Pass})
        w->setEnabled(true);
    cmd_Login->show();
}

void F00_Login::checkDBPath()
{
    lbl_DBInfo->clear();
    WaitCursor wait;
    QString path = AppSettings::get(kSetup, QStringLiteral("DBPATH"));
    if (path.isEmpty())
        path = defaultDatabasePath(); // written at the start where it could be
    globals().dbPath = path;
    lbl_DBPath->setText(path);

    if (!DBFileCheck(this)) {
        wait.restore();
        lbl_DBInfo->setText(QStringLiteral("データベースへ接続できません。\n参照先を指定してください"));
        disableLogin();
        return;
    }
    // Only the file name is tested, in any letter case; the folder is free.
    if (QFileInfo(path).fileName().toUpper() != QString::fromLatin1(kDatabaseFileName).toUpper()) {
        wait.restore();
        Services::messages().information(this, globals().appTitle,
            QStringLiteral("データベースが見つかりません。\r\n"
                           "正しいデータベースパスを指定してください"));
        lbl_DBInfo->setText(
            QStringLiteral("データベース名が異なります。\n正しいデータベースを指定してください"));
        disableLogin();
        return;
    }
    enableLogin();
}

void F00_Login::chooseDbFile(const QString &startFolder)
{
    const QString file = Services::files().openFile(this,
        QStringLiteral("顧客管理データベースを指定してください。"),
        startFolder + QLatin1Char('/') + QLatin1String(kDatabaseFileName), QStringLiteral("mdbﾌｧｲﾙ(*.mdb)"));
    if (file.isEmpty())
        return;
    // Not saved, the path in force stays (the panel shows it) and the choice can be made again:
    // the panel has no save button, so the box says to choose again.
    if (!saveSetting(this, kSetup, QStringLiteral("DBPATH"), file, {},
            QStringLiteral("データベースの参照先は変わっていません。") + settingsRepair().then
                + QStringLiteral("、もう一度「参照」で選んでください。")))
        return;
    lbl_DBPath->setText(file);
    checkDBPath();
}

void F00_Login::selectDBFile()
{
    chooseDbFile(QCoreApplication::applicationDirPath());
}

void F00_Login::cmd_DBLook_Click()
{
    const QString stored = globals().dbPath;
    const QFileInfo folder(QFileInfo(stored).absolutePath());
    if (stored.isEmpty() || !folder.isDir()) {
        selectDBFile();
        return;
    }
    chooseDbFile(folder.absoluteFilePath());
}

void F00_Login::cmd_DBview_Click()
{
    globals().dbViewOK = 0;
    if (cmd_DBview->text() != kPanelHidden) {
        setPanel(false); // closing the panel needs no ID
        return;
    }
    runModal(QStringLiteral("FS01_DBVIEWID"), this);
    if (globals().dbViewOK != 1)
        return;
    setPanel(true);
}

void F00_Login::cmd_Login_Click()
{
    lbl_Info->clear();
    if (txt_ID->text().trimmed().isEmpty()) {
        lbl_Info->setText(QStringLiteral("ログインIDを入力してください"));
        txt_ID->setFocus();
        return;
    }
    try {
        const DbOpenStatus opened = db().open();
        showDbOpenFailure(this, opened);
        // A busy or unwritable file has had its own box: the login stops here.
        if (opened == DbOpenStatus::Busy || opened == DbOpenStatus::ReadOnly)
            return;
        // A file without one of its tables is as damaged as a truncated one: its box, then
        // the end, before any statement fails on the gap.
        if (opened == DbOpenStatus::Opened && !missingTables().isEmpty()) {
            showDbOpenFailure(this, DbOpenStatus::Unrecognised);
            db().close();
            m_leaving = true;
            endProgram();
            return;
        }
        const LoginResult r = StaffLogin::check(txt_ID->text(), txt_Pass->text());
        if (!r.accepted) {
            lbl_Info->setText(StaffLogin::invalidText());
            cmd_Login->setFocus();
            txt_ID->setFocus();
            txt_ID->selectAll();
            return;
        }
        globals().loginChagCD = r.chagCD;
        globals().loginChagName = r.chagName;
        ShippedDatabase::forgetChangedInitialPassword();

        {
            WaitCursor wait;
            loginLoads();
        }

        m_leaving = true;
        Timer1->stop();
        hide();
        auto *menu = new F02_MainMenu();
        const int boxes = settingsBoxesShown();
        if (menu->load()) {
            menu->show();
            // Written only once the menu is open: a first start that ends in the own-company
            // registration keeps the first-start hint. Not kept, the hint shows again next time;
            // said only when no box told of the settings file at the start or in the menu's load
            // (the own-company registration's), as one box will do.
            SettingsWriteReport notKept;
            const QString firstNotKept
                = AppSettings::write({{kSetup, QStringLiteral("FIRST"), QStringLiteral("1")}});
            notKept.note(firstNotKept);
            // The initial password beside the database goes only now as well, and only once the
            // first start is recorded: until then the next start shows the first-start
            // information again, and a settings file that could not take the password (or was
            // emptied) would leave it without one.
            if (firstNotKept.isEmpty())
                ShippedDatabase::initialPasswordUsed(globals().dbPath);
            if (!m_settingsNotKept && settingsBoxesShown() == boxes)
                notKept.tell(menu, QStringLiteral("次の起動でも、初回の案内を表示します。"));
        } else {
            menu->deleteLater();
        }
        deleteLater();
    } catch (...) {
        // Failures of the connection report themselves; the login then ends the program.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        m_leaving = true;
        endProgram();
    }
}

void F00_Login::reject()
{
    if (m_leaving)
        return;
    m_leaving = true;
    endProgram();
}

bool F00_Login::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        if (isPictureClick(Image1, event))
            openWebPage(homePageUrl(), this);
        return true;
    }
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && (box == txt_ID || box == txt_Pass)) {
        if (event->type() == QEvent::FocusIn) {
            setInputFace(box, QPalette::Base, vbColor(vbcolors::FocusBack));
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut) {
            setInputFace(box, QPalette::Base, vbColor(vbcolors::White));
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tolva::shell
