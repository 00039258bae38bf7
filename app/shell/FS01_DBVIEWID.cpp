/*
 * Builds and runs the administrator-ID prompt. A FieldTable makes the captioned ID box; the OK and
 * Cancel buttons, a red message label and a rich-text notes panel are then placed by hand. OK
 * checks the typed ID with AdminSecrets::isAdminId: a match sets globals().dbViewOK to 1 and
 * accepts, anything else writes a message and puts focus back in the box. Cancel rejects and
 * leaves dbViewOK unchanged. An event filter on the ID box swaps its background on focus in and
 * out and selects its text on entry.
 */
#include "shell/FS01_DBVIEWID.h"

#include "common/AppGlobals.h"
#include "common/VbColor.h"
#include "common/WindowCaption.h"
#include "shell/AdminSecrets.h"
#include "ui/FieldTable.h"
#include "ui/Look.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tolva::shell {

FS01_DBVIEWID::FS01_DBVIEWID(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FS01_DBVIEWID"));
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(uiFont(9));
    setWindowTitle(versionText() + QStringLiteral(" (IDチェック)"));

    // Own look: the box turns yellow (&HFFFF) while focused (eventFilter); no key filter, no
    // trimming.
    m_fields = new FieldTable(this,
        {
            {.name = "Txt_ID",
                .at = {2790, 180, 900, 420},
                .caption = "管理IDを入力してください",
                .captionName = "Lbl_ID",
                .captionAt = {180, 210, 2550, 360},
                .options = {.focusLook = false, .cleanOnLeave = false},
                .toolTip = "データベース参照用の管理IDを入力します。"},
        });
    // Both widgets are looked up by the names given in the table entry above, so these strings
    // must match it.
    Lbl_ID = m_fields->get<QLabel>(QStringLiteral("Lbl_ID"));
    Txt_ID = m_fields->get<QLineEdit>(QStringLiteral("Txt_ID"));
    // At most two characters, so a blank typed in front of the ID leaves room for only one more
    // character.
    Txt_ID->setMaxLength(2);
    Cmd_OK = new QPushButton(QStringLiteral("O K"), this);
    Cmd_OK->setObjectName(QStringLiteral("Cmd_OK"));
    Cmd_OK->setGeometry(256, 10, 80, 30);
    Cmd_OK->setToolTip(QStringLiteral("データベース状況（接続先）を参照します。"));
    Cmd_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cmd_Cancel->setObjectName(QStringLiteral("Cmd_Cancel"));
    Cmd_Cancel->setGeometry(342, 10, 80, 30);
    Cmd_Cancel->setToolTip(QStringLiteral("データベース情報参照を取り消します。"));
    Lbl_Info = new QLabel(this);
    Lbl_Info->setObjectName(QStringLiteral("Lbl_Info"));
    Lbl_Info->setGeometry(12, 46, 410, 20);
    setTextColor(Lbl_Info, Qt::red);

    auto *notes = new QLabel(this);
    notes->setObjectName(QStringLiteral("lbl_Notes"));
    notes->setGeometry(12, 72, 410, 120);
    notes->setWordWrap(true);
    notes->setTextFormat(Qt::RichText);
    setBackground(notes, Qt::white);
    notes->setText(
        QStringLiteral("<b>共有機能をご利用される前に、必ずご確認ください。</b><br><font color=\"#0000ff\">"
                       "１．データベースファイルへの書き込み権限があるか確認してください。<br>"
                       "２．参照先のフォルダが、書き込み可能に設定されているかを確認してください。<br>"
                       "３．ネットワークで参照される場合は、パソコンからネットワーク共有フォルダが参照できる"
                       "かを確認してください。"
                       "</font>"));
    // Together with MSWindowsFixedSizeDialogHint, this keeps the user from resizing the dialog.
    setFixedSize(434, 202);

    // Without this, eventFilter would never see the box's focus events and the focus colouring
    // would not happen.
    Txt_ID->installEventFilter(this);
    // With autoDefault set, Enter on a focused button presses that button.
    Cmd_OK->setAutoDefault(true);
    Cmd_Cancel->setAutoDefault(true);

    connect(Cmd_OK, &QPushButton::clicked, this, &FS01_DBVIEWID::Cmd_OK_Click);
    connect(Cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    centreOnScreen(this);
}

void FS01_DBVIEWID::Cmd_OK_Click()
{
    // Cleared first, so a message from an earlier attempt does not stay up after a new press.
    Lbl_Info->clear();
    // A box holding only blanks counts as empty here, although the ID check below does not trim.
    if (Txt_ID->text().trimmed().isEmpty()) {
        Txt_ID->setFocus();
        Lbl_Info->setText(QStringLiteral("IDを入力してください"));
        return;
    }
    // Upper-cased but not trimmed: a blank around the ID makes it wrong.
    if (AdminSecrets::isAdminId(Txt_ID->text().toUpper())) {
        // Set before accept(), so the caller finds the flag already set when exec() returns.
        globals().dbViewOK = 1;
        accept();
        return;
    }
    Lbl_Info->setText(QStringLiteral("管理者IDが違います"));
    Txt_ID->setFocus();
}

bool FS01_DBVIEWID::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Txt_ID) {
        if (event->type() == QEvent::FocusIn) {
            setBackground(Txt_ID, vbColor(0x00FFFF));
            // Deferred to the event loop, so the selection is made after the focus change has been
            // fully handled.
            QTimer::singleShot(0, Txt_ID, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut) {
            setBackground(Txt_ID, Qt::white);
        }
    }
    // The event is never consumed: the line edit still gets its own focus events.
    return QDialog::eventFilter(watched, event);
}

} // namespace tolva::shell
