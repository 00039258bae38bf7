#pragma once
#include <QString>

#include <optional>

// The sending settings: the one row of M_MailSet, its copy MailSetInfo with defaults
// applied, the checks of the settings window and the statements that store it.
namespace tolva::mail {

struct MailSetInfo
{
    int noDataFlg = 1; // 1: no row yet
    QString mailSV, mailName, mailAddr;
    QString mailPort; // empty for a stored 0
    long mailRNo = 0; // mail text in use; 0 none
    QString mailCnt = QStringLiteral("100");
    QString mailSec = QStringLiteral("10");
    int smtpCheck = 0; // not 0: authenticate
    int smtpType = 0; // 0 POP before SMTP, otherwise SMTP AUTH
    QString popSV, popId, popPass, popPort;
    QString smtpId, smtpPass;
    int smtpAuth = 0; // 0 none, 1 LOGIN, 2 CRAM-MD5, 3 PLAIN
    // A stored password that could not be decrypted (its text above is empty).
    bool popPassUnreadable = false;
    bool smtpPassUnreadable = false;

    bool popBeforeSmtp() const { return smtpCheck != 0 && smtpType == 0; }
    bool smtpAuthOn() const { return smtpCheck != 0 && smtpType != 0; }
    // A password this run needs that could not be read.
    bool neededPasswordUnreadable() const
    {
        return (popBeforeSmtp() && popPassUnreadable) || (smtpAuthOn() && smtpPassUnreadable);
    }

    // The values when no row exists.
    static MailSetInfo noRow();
};

// What the bulk e-mail window shows of the settings.
struct MailSetSummary
{
    QString server, name, address, port;
    QString ninsho; // "あり" / "なし"
    QString ninshoType; // "POP Before SMTP方式", "SMTP AUTH 方式" or empty
    QString interval; // "100件づつ送信後、10秒間待機する。"
    QString noTitle; // "登録メール本文No." or empty
    QString honbunNo; // the number or empty
    static MailSetSummary of(const MailSetInfo &info);
};

// The entries of the settings window, trimmed of ordinary spaces.
struct MailSetForm
{
    QString server, address, name, port, count, seconds;
    bool smtpCheck = false;
    int smtpType = -1; // -1 none selected, 0 POP before SMTP, 1 SMTP AUTH
    QString popServer, popId, popPass, popPort;
    QString smtpId, smtpPass;
    int authType = -1; // -1 none selected, 0 to 3

    enum class Mode { NoAuth, PopBeforeSmtp, SmtpAuth };
    Mode mode() const
    {
        if (!smtpCheck)
            return Mode::NoAuth;
        return smtpType == 0 ? Mode::PopBeforeSmtp : Mode::SmtpAuth;
    }
};

struct MailSetCheckFailure
{
    int number = 0; // the check's place in the order (1 to 18; 0 for the digit checks)
    QString message;
    QString focus; // object name of the control that gets the focus
};

class MailSetStore
{
public:
    // Get_Mail_Set's read: the first row with defaults applied; noRow() when there is none.
    // Throws DbError.
    static MailSetInfo load();

    // The checks of OK, in order; nullopt when the entries may be saved.
    static std::optional<MailSetCheckFailure> check(const MailSetForm &form);

    // Saves checked entries under the write lock: updates the row(s) when any exist,
    // otherwise inserts one, so two PCs saving the first settings at once leave one row.
    // Passwords are stored encrypted. Throws on failure, leaving the table as it was.
    static void save(const MailSetForm &form);

    // Trims the ordinary space only (a full-width space stays).
    static QString trimSpaces(const QString &text);
};

} // namespace tolva::mail
