/*
 * Shows a fixed-size prompt for a click-tracking ID and hands the accepted ID back to the opener.
 * FieldTable creates the ID field and the three buttons from one list, and the buttons are found
 * again by name to wire them. OK runs refusal(), keeps the trimmed text and accepts. Cancel
 * rejects without touching m_str_LWID, and help opens a page under helpBaseUrl(). The destructor
 * drops focus before the child widgets are destroyed.
 */
#include "mail/F63_LW_IN.h"

#include "common/AppGlobals.h"
#include "common/VbColor.h"
#include "common/WebLinks.h"
#include "common/WindowCaption.h"
#include "ui/ErrorBox.h"
#include "ui/FieldTable.h"
#include "ui/Look.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tolva::mail {

F63_LW_IN::F63_LW_IN(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F63_LW_IN"));
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(windowCaption(QStringLiteral("クリック追跡ID入力")));
    setFont(uiFont());
    setBackground(this, vbColor(0xE4DCCB));
    setFixedSize(tw(9060), tw(2310));

    auto *panel = new QWidget(this);
    panel->setGeometry(tw(60), tw(60), tw(8940), tw(2190));
    setBackground(panel, vbColor(0xF0E5BA));
    // Each caption label is made the same way: it is named for lookup, placed by passing its
    // rectangle's four values through tw, and given the shared background. The label is returned
    // so a caller can restyle it, as the red warning below is.
    const auto label = [this](const char *name, const QString &text, QRect twips) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(tw(twips.x()), tw(twips.y()), tw(twips.width()), tw(twips.height()));
        setBackground(l, vbColor(0x9CFFFF));
        return l;
    };
    label("Lbl_Main_Info", QStringLiteral(" ご案内しました、クリック追跡IDを入力してください。"),
        {120, 120, 8820, 300});
    QLabel *warn = label("Label1",
        QStringLiteral(
            " ※クリック追跡IDを間違えますと、クリック追跡機能が正常に動作しませんのでご注意ください。"),
        {120, 420, 8820, 300});
    setTextColor(warn, vbColor(0xFF));

    // The field is declared for alphanumeric input with the input method off and at most 20
    // characters; the first-letter rule is left to refusal().
    FieldRow id;
    id.name = QStringLiteral("Txt_LWID");
    id.at = {2000, 900, 3000, 330};
    id.caption = QStringLiteral("クリック追跡ID");
    id.captionName = QStringLiteral("Lbl_LWID");
    id.captionAt = {240, 930, 1700, 300};
    id.options.kind = InputKind::AlphaNum;
    id.options.ime = ImeMode::Off;
    id.options.maxLength = 20;
    id.column = QStringLiteral("LWID");
    id.toolTip = QStringLiteral("当社からご案内しましたクリック追跡ＩＤを入力します。");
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
            id,
            button("cmd_OK", QStringLiteral("O  K（メール送信開始）"), {3000, 1560, 2700, 450},
                "リンクウォッチャＩＤを保存し、メール一括送信を開始します。"),
            button("cmd_cancel", QStringLiteral("キャンセル"), {6000, 1560, 1500, 450},
                "クリック追跡ＩＤの入力画面を閉じます。（メール一括送信を中断します）"),
            button("Cmd_HELP", QStringLiteral("ヘルプ"), {240, 1560, 900, 450}, ""),
        });
    auto *example = new QLabel(QStringLiteral("例：STOLVA20260401001"), this);
    example->setObjectName(QStringLiteral("Lbl_LW_info"));
    example->setGeometry(tw(5100), tw(930), tw(3700), tw(300));

    // No button is default or auto-default, so pressing Enter in the ID field does not press OK,
    // cancel or help as the dialog's default button.
    for (const char *b : {"cmd_OK", "cmd_cancel", "Cmd_HELP"}) {
        auto *pb = m_fields->get<QPushButton>(QLatin1String(b));
        pb->setAutoDefault(false);
        pb->setDefault(false);
    }
    // OK goes through cmd_OK_Click for the check, while cancel calls reject() directly and leaves
    // m_str_LWID as it was.
    connect(m_fields->get<QPushButton>(QStringLiteral("cmd_OK")), &QPushButton::clicked, this,
        [this] { cmd_OK_Click(); });
    connect(m_fields->get<QPushButton>(QStringLiteral("cmd_cancel")), &QPushButton::clicked, this,
        &QDialog::reject);
    connect(m_fields->get<QPushButton>(QStringLiteral("Cmd_HELP")), &QPushButton::clicked, this,
        [this] { OpenWebPage(helpBaseUrl() + QStringLiteral("help/cl.html"), this); });
    centreOnScreen(this);
}

// The text is trimmed before both checks, so surrounding spaces neither pass as an ID nor hide the
// first letter. Only the first letter is checked, ignoring case. For example, " s123 " trims to
// "s123", whose first letter upper-cases to S and is accepted; "X1" is refused, and "   " is
// refused as empty.
std::optional<QString> F63_LW_IN::refusal(const QString &id)
{
    const QString t = id.trimmed();
    if (t.isEmpty())
        return QStringLiteral("クリック追跡IDが指定されていません。");
    const QChar first = t.at(0).toUpper();
    if (first != QLatin1Char('S') && first != QLatin1Char('P'))
        return QStringLiteral("クリック追跡IDが正しくありません。");
    return std::nullopt;
}

void F63_LW_IN::cmd_OK_Click()
{
    guarded(this, QStringLiteral("F63_LW_IN"), QStringLiteral("cmd_OK_Click"), [this] {
        auto *box = m_fields->get<QLineEdit>(QStringLiteral("Txt_LWID"));
        // On a refusal the message is shown and focus returns to the field, so the dialog stays
        // open for another try. The stored ID is trimmed exactly as the check trimmed it.
        if (const auto message = refusal(box->text())) {
            Services::messages().information(this, globals().appTitle, *message);
            box->setFocus(Qt::OtherFocusReason);
            return;
        }
        m_str_LWID = box->text().trimmed();
        accept();
    });
}

F63_LW_IN::~F63_LW_IN()
{
    // The focused field leaves while its caption label still exists.
    if (QWidget *f = focusWidget())
        f->clearFocus();
}

} // namespace tolva::mail
