/*
 * Maps window names to their shown titles and builds, for any name, a dialog that shows the title
 * over a fixed notice with a close button. knows, names and screenName all read one shared table,
 * and screenName falls back to the name itself, so an unknown name still gets a dialog titled with
 * it. For the company window in first-registration mode the dialog adds a register button. Every
 * other close goes through confirmLeave, which can keep the dialog open.
 */
#include "ui/PlaceholderWindow.h"

#include "common/AppGlobals.h"
#include "common/WindowCaption.h"
#include "ui/Look.h"
#include "ui/Services.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolva {

namespace {
// Built once on first call as a function-local static; two names may share a title, as F01_CUST_SR
// and F13_CUST_SR2 do.
const QHash<QString, QString> &screens()
{
    static const QHash<QString, QString> names {
        {QStringLiteral("F01_CUST_MAIN"), QStringLiteral("顧客情報管理")},
        {QStringLiteral("F13_CUST_SR_INFO"), QStringLiteral("顧客情報検索")},
        {QStringLiteral("F12_MEMO_SR"), QStringLiteral("メモ検索")},
        {QStringLiteral("F06_Schedule"), QStringLiteral("スケジュール")},
        {QStringLiteral("F40_Note"), QStringLiteral("連絡メモ")},
        {QStringLiteral("F20_RIREKI"), QStringLiteral("送信・印刷履歴")},
        {QStringLiteral("F03_EmpMst"), QStringLiteral("従業員マスタ")},
        {QStringLiteral("F31_CompMst"), QStringLiteral("自社・店舗情報")},
        {QStringLiteral("F04_DBBack"), QStringLiteral("データベースバックアップ")},
        {QStringLiteral("F33_GyoMST"), QStringLiteral("マスターデータ更新")},
        {QStringLiteral("F32_ZIPMST"), QStringLiteral("郵便番号マスタ")},
        {QStringLiteral("F52_Import"), QStringLiteral("顧客データインポート")},
        {QStringLiteral("F01_CUST_SR"), QStringLiteral("検索条件指定")},
        {QStringLiteral("F01_Rireki_List"), QStringLiteral("出力履歴一覧")},
        {QStringLiteral("F11_Cust_Check"), QStringLiteral("-顧客一覧-")},
        {QStringLiteral("F13_CUST_SR2"), QStringLiteral("検索条件指定")},
        {QStringLiteral("F21_MailDetA"), QStringLiteral("履歴詳細")},
        {QStringLiteral("F41_Note_IN"), QStringLiteral("連絡メモ入力")},
        {QStringLiteral("F60_HC_Mail"), QStringLiteral("一括メール送信")},
        {QStringLiteral("F61_HC_MailEDIT"), QStringLiteral("メール文面編集")},
        {QStringLiteral("F61_HC_MailSET"), QStringLiteral("メール送信設定")},
        {QStringLiteral("F63_LW_IN"), QStringLiteral("クリック測定ID入力")},
        {QStringLiteral("F70_HC_DM"), QStringLiteral("ＤＭ宛名出力")},
        {QStringLiteral("F80_HC_FAX"), QStringLiteral("FAX送付状出力")},
        {QStringLiteral("F80_HC_FAXEDIT"), QStringLiteral("FAX送付状編集")},
        {QStringLiteral("F93_CTI_Window"), QStringLiteral("CTI Window")},
        {QStringLiteral("P02_DM_Post"), QStringLiteral("ＤＭはがき出力")},
        {QStringLiteral("P02_DM_S_10"), QStringLiteral("ＤＭ宛名出力")},
        {QStringLiteral("P02_DM_S_12"), QStringLiteral("ＤＭ宛名出力")},
        {QStringLiteral("P30_FAX_TYPEA"), QStringLiteral("FAX送付状")},
    };
    return names;
}
} // namespace

bool PlaceholderWindow::knows(const QString &name)
{
    return screens().contains(name);
}

QStringList PlaceholderWindow::names()
{
    // Hash order is unspecified, so the keys are sorted to give callers a stable list.
    QStringList out = screens().keys();
    out.sort();
    return out;
}

QString PlaceholderWindow::screenName(const QString &name)
{
    // Unknown names come back unchanged: screenName("X") is "X".
    return screens().value(name, name);
}

PlaceholderWindow::PlaceholderWindow(const QString &name, QWidget *parent) : QDialog(parent), m_name(name)
{
    setObjectName(name);
    setFont(uiFont(10));
    setWindowTitle(windowCaption(screenName(name)));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(screenName(name) + QStringLiteral("\n\nこの画面は準備中です。"), this);
    text->setObjectName(QStringLiteral("lbl_Placeholder"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    // Decided once at construction, so the buttons stay as built even if compInitMode changes
    // while the dialog is open.
    const bool firstRegistration = name == QLatin1String("F31_CompMst") && globals().compInitMode == 1;
    if (firstRegistration) {
        auto *save = new QPushButton(QStringLiteral("登録"), this);
        save->setObjectName(QStringLiteral("cmd_up"));
        layout->addWidget(save);
        // Clearing compInitMode before accept marks the registration done for the rest of the
        // program; m_done also lets confirmLeave pass without asking.
        connect(save, &QPushButton::clicked, this, [this] {
            globals().compInitMode = 0;
            m_done = true;
            accept();
        });
    }
    auto *close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("Cmd_Close"));
    layout->addWidget(close);
    // Goes through the overridden reject, as Escape and closing the window do, so every way out
    // meets the same check.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(tw(6000), tw(3000));
}

bool PlaceholderWindow::confirmLeave()
{
    // Passes at once once the dialog has ended through the register button or a confirmed close,
    // or when it is not the first-registration company window.
    if (m_done || m_name != QLatin1String("F31_CompMst") || globals().compInitMode != 1)
        return true;
    // Otherwise the yes/no box decides, with Yes passed as its default button.
    return Services::messages().askYesNo(this, globals().appTitle,
        QStringLiteral("自社・自店舗情報が登録されていません。\r\n"
                       "※ご利用される場合、最初に自社・自店舗情報の登録が必要です。\r\n\r\n"
                       "終了してもよろしいですか？"),
        QMessageBox::Yes);
}

void PlaceholderWindow::reject()
{
    // A refused close leaves the dialog open and m_done unset, so the next attempt asks again.
    if (!confirmLeave())
        return;
    // Set before closing so a later reject on the same dialog does not ask a second time.
    m_done = true;
    QDialog::reject();
}

} // namespace tolva
