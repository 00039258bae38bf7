#include "shell/F91_Login_Info.h"

#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/DataFolder.h"
#include "common/ShippedDatabase.h"
#include "common/VbColor.h"
#include "common/WindowCaption.h"
#include "shell/AdminSecrets.h"
#include "shell/ShellLinks.h"
#include "ui/Look.h"
#include "ui/SettingsSave.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace tolva::shell {

namespace {

// The height the box needs to show its whole text without scrolling, its lines wrapped as the
// box wraps them at its width. They are wrapped as beside a scroll bar: the box, laid out first
// at its old height, may keep the narrower layout.
int wholeTextHeight(QPlainTextEdit *box)
{
    box->ensurePolished();
    const QTextDocument *doc = box->document();
    const int frame = box->frameWidth();
    const qreal margin = doc->documentMargin();
    const int width = box->width() - 2 * frame - box->verticalScrollBar()->sizeHint().width();
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(box->wordWrapMode());
    qreal height = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextLayout layout(b.text(), doc->defaultFont());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width - 2 * margin);
            height += line.height();
        }
        layout.endLayout();
    }
    return qCeil(height + 2 * margin) + 2 * frame + 2;
}

} // namespace

F91_Login_Info::F91_Login_Info(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F91_Login_Info"));
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(uiFont(9));
    setWindowTitle(windowCaption(QStringLiteral("はじめに"), false));

    Image1 = new QLabel(globals().appTitle, this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 520, 50);
    Image1->setFont(uiFont(15, true));
    Image1->setIndent(12);
    setBackground(Image1, vbColor(0x5A3A10));
    setTextColor(Image1, Qt::white);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);

    auto *heading = new QLabel(QStringLiteral("「顧客管理システム」のご利用ありがとうございます。"), this);
    heading->setObjectName(QStringLiteral("lbl_Heading"));
    heading->setGeometry(12, 58, 496, 22);
    heading->setFont(uiFont(11, true));
    auto *memo = new QLabel(QStringLiteral("以下の内容をメモに残して保管してください。"), this);
    memo->setObjectName(QStringLiteral("lbl_Memo"));
    memo->setGeometry(12, 82, 496, 20);
    setTextColor(memo, Qt::red);

    Text2 = new QPlainTextEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(12, 106, 496, 210);
    Text2->setReadOnly(true);
    setBackground(Text2, vbColor(0xE9F7FE));
    Text2->setPlainText(instructions());
    // The text is to be kept as a note: all of it shows, the window growing for a longer one
    // (the line a PC without writable settings adds, a long data folder).
    const int bottom = Text2->y() + std::max(Text2->height(), wholeTextHeight(Text2));
    Text2->resize(Text2->width(), bottom - Text2->y());

    Chk_No_Info = new QCheckBox(QStringLiteral("今後このメッセージを表示しない。"), this);
    Chk_No_Info->setObjectName(QStringLiteral("Chk_No_Info"));
    Chk_No_Info->setGeometry(12, bottom + 10, 300, 24);
    cmd_Close = new QPushButton(QStringLiteral("O  K"), this);
    cmd_Close->setObjectName(QStringLiteral("cmd_Close"));
    cmd_Close->setGeometry(398, bottom + 6, 110, 32);
    cmd_Close->setToolTip(QStringLiteral("システムを起動します。"));
    cmd_Close->setDefault(true);
    connect(cmd_Close, &QPushButton::clicked, this, &F91_Login_Info::cmd_Close_Click);
    setFixedSize(520, bottom + 48);
    centreOnScreen(this);
}

QString F91_Login_Info::instructions()
{
    const QString section = QString::fromLatin1(kSectionSetup);
    // A new database's password the settings could not take is still in its file beside the
    // database, as the login's hint shows it.
    const QString stored = AppSettings::get(section, QStringLiteral("DBPATH"));
    QString initial
        = ShippedDatabase::initialPasswordInFile(stored.isEmpty() ? defaultDatabasePath() : stored);
    // The settings keep it past the first start on the PC that ran set-up: shown at the first
    // start only (until a login opened the menu), as the hint.
    if (initial.isEmpty()
        && AppSettings::get(section, QStringLiteral("FIRST"), QStringLiteral("NO")) != QLatin1String("1"))
        initial = AppSettings::get(section, QLatin1String(ShippedDatabase::kInitialPasswordKey));
    // Once the first start is done, it was shown then, and the text says so rather than put a
    // name where the password stood.
    const QString login = initial.isEmpty()
        ? QStringLiteral("　ログインID「1」と管理者の初期パスワードでログインしてください。\r\n"
                         "　初期パスワードは初回起動時に表示しました。\r\n"
                         "　管理者としてログインします。\r\n")
        : QStringLiteral("　ログインID「1」、パスワード「%1」で\r\n"
                         "　ログインしてください。管理者としてログインします。\r\n")
              .arg(initial);
    // Not kept, there is no administrator ID: the panel cannot be opened until the file takes one.
    const QString id = AdminSecrets::adminId();
    const QString panel = id.isEmpty()
        ? QStringLiteral("　ログイン画面の「DB参照↓」ボタンで変更します。\r\n"
                         "　（設定ファイルに書き込めるようになるまでは開けません。）\r\n")
        : QStringLiteral("　ログイン画面の「DB参照↓」ボタンを押し、管理者ID「%1」を入力してください。\r\n")
              .arg(id.toLower());
    const QString folder = QDir::toNativeSeparators(dataFolder()) + QLatin1Char('/');
    // One sentence or clause a line, so the box never breaks a line inside a word.
    return QStringLiteral("■はじめてご利用になる場合\r\n"
                          "%1"
                          "　ログイン後、従業員マスタで従業員（社員）を登録してください。\r\n"
                          "　以後は登録したログインID（社員番号）でログインします。\r\n\r\n"
                          "■データベースの参照先を変更する場合\r\n"
                          "%2"
                          "　データベースファイルをネットワーク上の共有フォルダに置くと、\r\n"
                          "　複数のパソコンで顧客データを共有できます。\r\n\r\n"
                          "■データベースファイルの場所\r\n"
                          "　データベースファイル「CORA-CustData.mdb」は、最初は次のフォルダにあります。\r\n"
                          "　%3")
        .arg(login, panel, folder);
}

void F91_Login_Info::cmd_Close_Click()
{
    // Not saved, this information shows again at the next start, where the tick is set again;
    // its box says so.
    if (Chk_No_Info->isChecked())
        saveSetting(this, QString::fromLatin1(kSectionSetup), QStringLiteral("INIT"), QStringLiteral("1"), {},
            QStringLiteral("次の起動でも、この案内を表示します。") + settingsRepair().then
                + QStringLiteral("、もう一度チェックを付けてください。"));
    accept();
}

// The window's one action has the keyboard: a Space or Enter meant for it ticks nothing. Placed
// as the window shows, after the opening's own choice of a first control.
void F91_Login_Info::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    setAttribute(Qt::WA_KeyboardFocusChange);
    cmd_Close->setFocus(Qt::OtherFocusReason);
}

// Esc works as the OK button; only the close box leaves without writing.
void F91_Login_Info::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmd_Close_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool F91_Login_Info::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        if (isPictureClick(Image1, event))
            openWebPage(homePageUrl(), this);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tolva::shell
