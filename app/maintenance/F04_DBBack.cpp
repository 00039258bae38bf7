/*
 * A dialog that copies the shared database file into a folder the user picks, through
 * DatabaseBackup::run. The constructor lays the controls out at fixed positions and leaves Start
 * disabled. Cmd_DBLook_Click chooses the folder and turns Start on. Cmd_DBBack_Click closes the
 * shared connection, checks the source and the folder, asks for confirmation, runs the copy with
 * lock-wait feedback, reports the outcome and remembers the folder. The connection is opened again
 * at the end of a successful run; done() reconnects it for every other ending.
 */
#include "maintenance/F04_DBBack.h"

#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/Database.h"
#include "maintenance/DatabaseBackup.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/LockWaitFeedback.h"
#include "ui/Look.h"
#include "ui/Services.h"
#include "ui/SettingsSave.h"
#include "ui/ShellRoutines.h"
#include "ui/WindowChrome.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace tolva {

namespace {
// Used as the dialog's object name and as the window name that guarded and showStandardError
// receive.
const QString kWindow = QStringLiteral("F04_DBBack");
// The settings key, under kSectionSetup, for the last backup folder. It is read to start the
// folder chooser there and written only after a Done outcome.
const QString kKey = QStringLiteral("DBBKPATH");
} // namespace

F04_DBBack::F04_DBBack(QWidget *parent) : QDialog(parent)
{
    setObjectName(kWindow);
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_chrome = new WindowChrome(this,
        {.screenName = QStringLiteral("データベースバックアップ"),
            .title = QStringLiteral("データベースバックアップ"),
            .helpPage = QStringLiteral("help/es.html#es0102"),
            .closeTip = QStringLiteral("データベースバックアップ画面を閉じます。"),
            .width = 640,
            .height = 420,
            .background = 0xD8C8B8});
    // Every horizontal position below comes from the dialog's width as it stands once the chrome
    // exists. y walks down from the chrome's content top, one block at a time.
    const int w = width();
    int y = m_chrome->contentTop() + 10;

    auto *info = new QLabel(
        QStringLiteral(
            "データベースのバックアップ先を指定して、「開始」ボタンでバックアップが実行されます。"),
        this);
    info->setObjectName(QStringLiteral("Lbl_Info"));
    info->setGeometry(10, y, w - 20, 30);
    info->setAlignment(Qt::AlignCenter);
    setBackground(info, vbColor(0xC0FFFF));
    y += 40;

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Pic1"));
    panel->setGeometry(10, y, w - 20, 110);
    setBackground(panel, vbColor(0xE0E0E0));
    auto *look = new QLabel(QStringLiteral("データベースバックアップ先"), panel);
    look->setObjectName(QStringLiteral("lbl_DBlook"));
    look->setGeometry(10, 8, 300, 20);
    look->setFont(uiFont(9, true));
    setTextColor(look, vbColor(0x800000));
    lbl_DBPath = new QLabel(panel);
    lbl_DBPath->setObjectName(QStringLiteral("lbl_DBPath"));
    lbl_DBPath->setGeometry(10, 32, w - 130, 26);
    lbl_DBPath->setFrameShape(QFrame::Box);
    setBackground(lbl_DBPath, Qt::white);
    Cmd_DBLook = new QPushButton(QStringLiteral("参照"), panel);
    Cmd_DBLook->setObjectName(QStringLiteral("Cmd_DBLook"));
    Cmd_DBLook->setGeometry(w - 112, 30, 80, 30);
    Cmd_DBLook->setToolTip(QStringLiteral("データベースバックアップ先を指定します。（フォルダ指定）"));
    Cmd_DBLook->setAutoDefault(false);
    Cmd_DBBack = new QPushButton(QStringLiteral("開　　始"), panel);
    Cmd_DBBack->setObjectName(QStringLiteral("Cmd_DBBack"));
    // Centres the 200-wide button in the panel, whose width is w - 20. For a width of 640 that
    // gives 310 - 100 = 210.
    Cmd_DBBack->setGeometry((w - 20) / 2 - 100, 66, 200, 36);
    Cmd_DBBack->setFont(uiFont(12, true));
    Cmd_DBBack->setToolTip(QStringLiteral("バックアップを開始します。"));
    Cmd_DBBack->setAutoDefault(false);
    // Stays off until the folder chooser returns a folder, so Cmd_DBBack_Click normally sees a
    // non-empty label.
    Cmd_DBBack->setEnabled(false);
    y += 120;

    auto *heading = new QLabel(QStringLiteral("【データベース復元方法】"), this);
    heading->setObjectName(QStringLiteral("Lbl_Fukugen"));
    heading->setGeometry(10, y, w - 20, 22);
    heading->setAlignment(Qt::AlignCenter);
    setBackground(heading, vbColor(0x80C0FF));
    y += 24;
    auto *restore = new QLabel(
        QStringLiteral(
            "　●バックアップしたデータベースは、「CORA-CustData.mdb.バックアップ実行日時."
            "BK」で保存されます。\n"
            "　●データベースを復元するには、バックアップしたファイルを[CORA-CustData.mdb]に名前を変更して\n"
            "　　 データベース指定先に上書きコピーしてください。\n"
            "　　※データベース指定先は、ログイン画面の[DB参照]で確認できます。"),
        this);
    restore->setObjectName(QStringLiteral("Lbl_Fukugen_Info"));
    restore->setGeometry(10, y, w - 20, 76);
    restore->setFrameShape(QFrame::Box);
    setBackground(restore, vbColor(0xC0FFFF));

    connect(Cmd_DBLook, &QPushButton::clicked, this, [this] {
        guarded(this, kWindow, QStringLiteral("Cmd_DBLook_Click"), [this] { Cmd_DBLook_Click(); });
    });
    connect(Cmd_DBBack, &QPushButton::clicked, this, [this] {
        guarded(this, kWindow, QStringLiteral("Cmd_DBBack_Click"), [this] { Cmd_DBBack_Click(); });
    });
    centreOnScreen(this);
}

// Opens the chooser at the remembered folder. A cancel returns an empty string, which turns Start
// off but leaves the last chosen path in the label.
void F04_DBBack::Cmd_DBLook_Click()
{
    const QString folder = BrowseForFolder(this, QStringLiteral("データベースバックアップ先 フォルダ指定"),
        AppSettings::get(QString::fromLatin1(kSectionSetup), kKey));
    if (folder.isEmpty()) {
        Cmd_DBBack->setEnabled(false);
        return;
    }
    lbl_DBPath->setText(folder);
    Cmd_DBBack->setEnabled(true);
}

// The order matters: the connection is closed, then the source and the target are checked, then
// the user confirms, and only then does the copy run. Each early return leaves the connection
// closed for done() to restore.
void F04_DBBack::Cmd_DBBack_Click()
{
    const QString folder = lbl_DBPath->text();
    if (folder.isEmpty())
        return;
    if (db().isOpen())
        db().close();

    auto &boxes = Services::messages();
    if (!DBFileCheck(this)) {
        boxes.information(this, QStringLiteral("コピー元のデータベース確認エラー"),
            QStringLiteral("コピー元のデータベースが確認できません。\n"
                           "データベースが参照できるか確認してください。"));
        Cmd_DBLook->setFocus();
        return;
    }
    // The label may hold a folder chosen earlier that has since gone away, so it is checked again
    // here.
    if (!QFileInfo(folder).isDir()) {
        boxes.information(this, QStringLiteral("フォルダー参照エラー"),
            QStringLiteral("コピー先のフォルダが参照できません。\nフォルダを正しく指定してください。"));
        Cmd_DBLook->setFocus();
        return;
    }
    if (!boxes.askYesNo(this, QStringLiteral("バックアップ処理実行確認"),
            QStringLiteral("データベースのバックアップを行ないます。\n"
                           "他の端末で使用していないかを確認してください。\n"
                           "バックアップを実行してもよろしいですか？")))
        return;

    // Taken once, so the copy's dated name (yyyyMMddHHmmss) comes from a single moment read
    // through the services clock.
    const QDateTime when = Services::clock().now();
    // The copy may wait for another PC's lock: the answered question goes from the window first,
    // and a longer wait shows and can be given up as a statement's does.
    showLockWaitStarting();
    // m_waitMs defaults to 30000 and can be changed through setLockWaitMs. lockWaitStep is the
    // Waiting callback: when it returns false, the copy gives up with GivenUp.
    const auto result = DatabaseBackup::run(globals().dbPath, folder, when, m_waitMs, lockWaitStep);
    endLockWait();
    // The cursor is restored before any result box opens, so every branch below shows its box with
    // the normal cursor.
    QApplication::restoreOverrideCursor();
    switch (result.outcome) {
    // The user gave up waiting for the lock. Nothing was written, so no box is shown.
    case DatabaseBackup::Outcome::GivenUp:
        return;
    case DatabaseBackup::Outcome::Refused:
        boxes.critical(this, QStringLiteral("バックアップ実行エラー"),
            QStringLiteral("バックアップを実行できません。\n他の端末で使用していないかご確認してください。"
                           "また、バックアップ先が書き込み可能かご確認ください。"));
        return;
    case DatabaseBackup::Outcome::WriteLeftOver:
        boxes.critical(this, QStringLiteral("バックアップ実行エラー"),
            QStringLiteral("バックアップを実行できません。\n"
                           "他の端末で中断された書き込みが残っていますが、"
                           "データベースに書き込みできないため取り消せません。\n"
                           "データベースのフォルダーとファイルに書き込みできるかご確認のうえ、"
                           "再度実行してください。"));
        return;
    // Every outcome other than the three named cases goes to the standard error box, with
    // DatabaseBackup's error text.
    case DatabaseBackup::Outcome::Failed:
        showStandardError(this, kWindow, QStringLiteral("Cmd_DBBack_Click"), result.error);
        return;
    case DatabaseBackup::Outcome::Done:
        break;
    }
    // The folder is remembered to start the next chooser there; one not remembered is said
    // with the backup in one box.
    if (saveSetting(this, QString::fromLatin1(kSectionSetup), kKey, folder,
            QStringLiteral("バックアップは正常に終りました。"),
            QStringLiteral("バックアップ先のフォルダは記憶されていません。次回は「参照」で、このフォルダを選"
                           "び直してください。\n")
                + settingsRepair().when + QStringLiteral("、次のバックアップから記憶します。")))
        boxes.information(
            this, QStringLiteral("バックアップ処理終了"), QStringLiteral("バックアップが正常に終りました。"));
    // Reopens the database only after a Done outcome; the early returns above rely on done()
    // instead.
    DBOpen(this);
}

// Each way the dialog ends (accept, reject, the title-bar close) passes through done. Because
// DBConnect runs before QDialog::done, the connection is back before finished is emitted and
// before exec returns.
void F04_DBBack::done(int result)
{
    // A backup attempt may have left the shared connection closed.
    DBConnect(this);
    QDialog::done(result);
}

} // namespace tolva
