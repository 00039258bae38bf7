/*
 * Reads, checks and writes the single sending-settings row. load() reads the first M_MailSet row
 * with text columns coalesced, replaces zero or missing counts and ports with defaults, and
 * decrypts both passwords, flagging any that fail; noRow() gives the values when the table is
 * empty. check() runs the settings window's entries through an ordered series of checks and stops
 * at the first failure, returning its number, message and the control to focus. save() writes
 * entries that check() has passed inside one transaction, inserting a row into an empty table and
 * otherwise updating every row, with passwords encrypted. MailSetSummary::of turns a loaded
 * MailSetInfo into display texts.
 */
#include "mail/MailSetInfo.h"

#include "common/Database.h"
#include "mail/MailSecret.h"

#include <QRegularExpression>

namespace tolva::mail {

namespace {

bool isDigits(const QString &text)
{
    // Compiled once; at least one ASCII digit and nothing else, so "" and " 12" both fail.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// A stored number as text: "" for NULL.
QString numberText(const QVariant &v)
{
    // NULL gives "" so callers can tell a missing value from a stored 0.
    if (v.isNull())
        return {};
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // A value that converts to an integer is rewritten plainly, so a stored 587 gives "587";
    // otherwise the trimmed text is kept.
    return ok ? QString::number(n) : v.toString().trimmed();
}

int numberOf(const QVariant &v)
{
    // NULL reads as 0, which the settings treat as off or as POP before SMTP.
    return v.isNull() ? 0 : v.toInt();
}

// Like the "*" pattern of the address check: "*@*.*" needs an "@" followed later by a ".".
bool addressLooksValid(const QString &a)
{
    if (a.startsWith(QLatin1Char('@')) || a.endsWith(QLatin1Char('@')))
        return false;
    const qsizetype at = a.indexOf(QLatin1Char('@'));
    // The at >= 0 test matters: with no "@", indexOf from position 0 would find any dot and pass.
    return at >= 0 && a.indexOf(QLatin1Char('.'), at + 1) > at;
}

} // namespace

MailSetInfo MailSetInfo::noRow()
{
    MailSetInfo i;
    // With no row, SMTP AUTH on port 587 is preset, while count and seconds keep the member
    // defaults 100 and 10.
    i.noDataFlg = 1;
    i.mailPort = QStringLiteral("587");
    i.smtpCheck = 1;
    i.smtpType = 1;
    return i;
}

MailSetSummary MailSetSummary::of(const MailSetInfo &info)
{
    MailSetSummary s;
    s.server = info.mailSV;
    s.name = info.mailName;
    s.address = info.mailAddr;
    s.port = info.mailPort;
    s.ninsho = info.smtpCheck != 0 ? QStringLiteral("あり") : QStringLiteral("なし");
    // The type text is set only with authentication on and a type of 0 or 1; any other type leaves
    // it empty.
    if (info.smtpCheck != 0) {
        if (info.smtpType == 0)
            s.ninshoType = QStringLiteral("POP Before SMTP方式");
        else if (info.smtpType == 1)
            s.ninshoType = QStringLiteral("SMTP AUTH 方式");
    }
    // The count and seconds texts are joined exactly as stored, without checking that they are
    // numbers.
    s.interval
        = info.mailCnt + QStringLiteral("件づつ送信後、") + info.mailSec + QStringLiteral("秒間待機する。");
    // A text number of 0 means none is chosen, so both texts stay empty.
    if (info.mailRNo != 0) {
        s.noTitle = QStringLiteral("登録メール本文No.");
        s.honbunNo = QString::number(info.mailRNo);
    }
    return s;
}

QString MailSetStore::trimSpaces(const QString &text)
{
    // Only U+0020 is trimmed, from both ends: "  a b  " gives "a b", an all-space text gives "",
    // and tabs and full-width spaces stay.
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

MailSetInfo MailSetStore::load()
{
    // LIMIT 1 reads only the first row, even where several exist. Text columns are coalesced to
    // '', but numeric columns stay NULL so numberText and numberOf can tell a missing value apart.
    const RowSet rows = db().select(
        BoundSql("SELECT COALESCE(Mail_SV,'') AS Mail_SV1, COALESCE(Mail_Name,'') AS Mail_Name1,"
                 " COALESCE(Mail_Addr,'') AS Mail_Addr1, Mail_Port AS Mail_Port1, Mail_Cnt AS Mail_Cnt1,"
                 " Mail_Sec AS Mail_Sec1, MAIL_R_No AS MAIL_R_No1, Mail_smtp_Check AS Mail_smtp_Check1,"
                 " Mail_smtp_Type AS Mail_smtp_Type1, COALESCE(Mail_pop_SV,'') AS Mail_pop_SV1,"
                 " COALESCE(Mail_pop_id,'') AS Mail_pop_id1, COALESCE(Mail_pop_pass,'') AS Mail_pop_pass1,"
                 " Mail_pop_port AS Mail_pop_port1, COALESCE(Mail_smpt_id,'') AS Mail_smpt_id1,"
                 " COALESCE(Mail_smpt_pass,'') AS Mail_smpt_pass1, Mail_smtp_Auth AS Mail_smtp_Auth1"
                 " FROM M_MailSet LIMIT 1"));
    if (rows.isEmpty())
        return MailSetInfo::noRow();

    MailSetInfo i;
    i.noDataFlg = 0;
    i.mailSV = rows.text(0, QStringLiteral("Mail_SV1"));
    i.mailName = rows.text(0, QStringLiteral("Mail_Name1"));
    i.mailAddr = rows.text(0, QStringLiteral("Mail_Addr1"));
    const QString port = numberText(rows.value(0, QStringLiteral("Mail_Port1")));
    // A stored 0 or NULL both leave the port empty.
    i.mailPort = port == QStringLiteral("0") ? QString() : port;
    // A NULL text number reads as 0, meaning none chosen.
    i.mailRNo = rows.value(0, QStringLiteral("MAIL_R_No1")).toLongLong();
    const QString cnt = numberText(rows.value(0, QStringLiteral("Mail_Cnt1")));
    // An empty or zero count falls back to "100", and seconds likewise to "10".
    i.mailCnt = cnt.isEmpty() || cnt == QStringLiteral("0") ? QStringLiteral("100") : cnt;
    const QString sec = numberText(rows.value(0, QStringLiteral("Mail_Sec1")));
    i.mailSec = sec.isEmpty() || sec == QStringLiteral("0") ? QStringLiteral("10") : sec;
    i.smtpCheck = numberOf(rows.value(0, QStringLiteral("Mail_smtp_Check1")));
    i.smtpType = numberOf(rows.value(0, QStringLiteral("Mail_smtp_Type1")));
    i.popSV = rows.text(0, QStringLiteral("Mail_pop_SV1"));
    i.popId = rows.text(0, QStringLiteral("Mail_pop_id1"));
    const QString popPort = numberText(rows.value(0, QStringLiteral("Mail_pop_port1")));
    // Only a stored 0 becomes "110"; a NULL POP port gives "", which is not "0", so it stays
    // empty.
    i.popPort = popPort == QStringLiteral("0") ? QStringLiteral("110") : popPort;
    i.smtpId = rows.text(0, QStringLiteral("Mail_smpt_id1"));
    i.smtpAuth = numberOf(rows.value(0, QStringLiteral("Mail_smtp_Auth1")));

    // A password MailSecret cannot decrypt reads as empty and sets its unreadable flag, which
    // neededPasswordUnreadable() then checks.
    const auto readSecret = [](const QString &stored, bool *unreadable) {
        const std::optional<QString> plain = MailSecret::decrypt(stored);
        *unreadable = !plain.has_value();
        return plain.value_or(QString());
    };
    i.popPass = readSecret(rows.text(0, QStringLiteral("Mail_pop_pass1")), &i.popPassUnreadable);
    i.smtpPass = readSecret(rows.text(0, QStringLiteral("Mail_smpt_pass1")), &i.smtpPassUnreadable);
    return i;
}

std::optional<MailSetCheckFailure> MailSetStore::check(const MailSetForm &in)
{
    const auto fail = [](int n, const QString &message, const char *focus) {
        return std::optional<MailSetCheckFailure>(
            MailSetCheckFailure {n, message, QString::fromLatin1(focus)});
    };
    // The checks use trimmed copies; the sender name is never checked.
    const QString server = trimSpaces(in.server);
    const QString address = trimSpaces(in.address);
    const QString port = trimSpaces(in.port);
    const QString count = trimSpaces(in.count);
    const QString seconds = trimSpaces(in.seconds);

    // The first failing check is returned, so an empty server is reported even when every other
    // entry is also wrong.
    if (server.isEmpty())
        return fail(1, QStringLiteral("メール送信サーバー(SMTP)が指定されていません。"), "Txt_Mail_SV");
    if (address.isEmpty())
        return fail(2, QStringLiteral("送信元メールアドレスが指定されていません。"), "Txt_Mail_Addr");
    if (!addressLooksValid(address))
        return fail(3,
            QStringLiteral("送信元メールアドレスが正しくありません。\r\n"
                           "送信元メールアドレスを正しく入力してください。"),
            "Txt_Mail_Addr");
    if (port.isEmpty())
        return fail(4, QStringLiteral("送信サーバーポート番号(SMTP)が指定されていません。"), "Txt_Mail_Port");
    if (count.isEmpty())
        return fail(5, QStringLiteral("メール送信間隔(件数)が指定されていません。"), "txt_cnt");
    if (seconds.isEmpty())
        return fail(6, QStringLiteral("メール送信間隔(間隔秒)が指定されていません。"), "txt_sec");
    // Pasted text can bypass the digit keys; numbers are stored as numbers.
    if (!isDigits(port))
        return fail(
            0, QStringLiteral("送信サーバーポート番号(SMTP)は半角数字で入力してください。"), "Txt_Mail_Port");
    // The digit checks all carry number 0 and run only after every required entry is non-empty.
    if (!isDigits(count))
        return fail(0, QStringLiteral("メール送信間隔(件数)は半角数字で入力してください。"), "txt_cnt");
    if (!isDigits(seconds))
        return fail(0, QStringLiteral("メール送信間隔(間隔秒)は半角数字で入力してください。"), "txt_sec");
    // Long digit runs compare as numbers without overflowing.
    const auto value = [](const QString &digits) {
        // Leading zeros go but one digit stays ("000" gives "0", "007" gives 7); more than nine
        // digits maps to 2^40, above every limit, so "99999999999" fails the count limit instead
        // of overflowing.
        QString d = digits;
        while (d.size() > 1 && d.startsWith(QLatin1Char('0')))
            d.remove(0, 1);
        return d.size() > 9 ? qlonglong(1) << 40 : d.toLongLong();
    };
    // Count must be 1 to 100 and seconds at least 5, with no upper bound: a count of "101" fails
    // check 8 and seconds "3" fails check 10.
    if (value(count) == 0)
        return fail(7, QStringLiteral("送信件数に0件は設定できません。"), "txt_cnt");
    if (value(count) > 100)
        return fail(8, QStringLiteral("送信件数が多すぎます。"), "txt_cnt");
    if (value(seconds) == 0)
        return fail(9, QStringLiteral("送信間隔に0秒は設定できません。"), "txt_sec");
    if (value(seconds) < 5)
        return fail(10, QStringLiteral("送信間隔が短すぎます。"), "txt_sec");

    // POP fields are checked only with authentication on and type 0; an unset type skips this and
    // fails check 15 instead.
    if (in.smtpCheck && in.smtpType == 0) {
        if (trimSpaces(in.popServer).isEmpty())
            return fail(11, QStringLiteral("POPサーバーが指定されていません。"), "Txt_Mail_pop_SV");
        if (trimSpaces(in.popId).isEmpty())
            return fail(12, QStringLiteral("POPアカウントIDが指定されていません。"), "Txt_Mail_pop_id");
        if (trimSpaces(in.popPass).isEmpty())
            return fail(13, QStringLiteral("POPパスワードが指定されていません。"), "Txt_Mail_pop_pass");
        const QString popPort = trimSpaces(in.popPort);
        if (popPort.isEmpty())
            return fail(14, QStringLiteral("POPポート番号が指定されていません。"), "Txt_Mail_pop_port");
        if (!isDigits(popPort))
            return fail(
                0, QStringLiteral("POPポート番号は半角数字で入力してください。"), "Txt_Mail_pop_port");
    }
    if (in.smtpCheck && in.smtpType != 0 && in.smtpType != 1)
        return fail(15, QStringLiteral("認証方式が指定されていません。"), "Opt_smtp_type_0");
    if (in.smtpCheck && in.smtpType == 1) {
        if (trimSpaces(in.smtpId).isEmpty())
            return fail(16, QStringLiteral("SMTPアカウントIDが指定されていません。"), "Txt_Mail_smpt_id");
        if (trimSpaces(in.smtpPass).isEmpty())
            return fail(17, QStringLiteral("SMTPパスワードが指定されていません。"), "Txt_Mail_smpt_pass");
        // The mechanism must be 0 to 3, the range credentials() later accepts.
        if (in.authType < 0 || in.authType > 3)
            return fail(18, QStringLiteral("SMTP AUTH 認証方式が指定されていません。"), "Opt_AuthType_0");
    }
    // With authentication off, the POP and SMTP entries are never looked at.
    return std::nullopt;
}

void MailSetStore::save(const MailSetForm &in)
{
    using Mode = MailSetForm::Mode;
    // Any type other than 0 counts as SMTP AUTH here; check() has already refused other types when
    // authentication is on.
    const Mode mode = in.mode();
    const QString name = trimSpaces(in.name);
    // An empty name is stored as NULL.
    const QVariant nameValue = name.isEmpty() ? QVariant() : QVariant(name);
    const QVariant null;

    // The row count, password clearing and writes all share this transaction, committed only at
    // the end.
    Transaction tx;
    // More than one row still takes the update path, whose statements have no WHERE and so rewrite
    // every row.
    const bool rowExists = db().scalar(BoundSql("SELECT COUNT(*) FROM M_MailSet")).toInt() > 0;

    // Every save replaces both stored passwords, so clear them first: a key that has to be
    // made anew then never leaves an older value that no key can read.
    const auto storedSecret = [&](const QString &plain) -> QVariant {
        const QString p = trimSpaces(plain);
        // The callback handed to encrypt clears both password columns in every row, then reports
        // whether any row still holds a password whose first six characters equal
        // MailSecret::kMarker; when it runs is left to MailSecret.
        return MailSecret::encrypt(p, [&] {
            db().exec(BoundSql("UPDATE M_MailSet SET Mail_pop_pass = NULL, Mail_smpt_pass = NULL"));
            return db().scalar(BoundSql("SELECT COUNT(*) FROM M_MailSet WHERE substr(Mail_pop_pass,1,6) = ?"
                                        " OR substr(Mail_smpt_pass,1,6) = ?",
                                   {QString::fromLatin1(MailSecret::kMarker),
                                       QString::fromLatin1(MailSecret::kMarker)}))
                       .toInt()
                > 0;
        });
    };

    // Check is 0 only without authentication, and type is 1 only for SMTP AUTH.
    const QVariant check = mode == Mode::NoAuth ? 0 : 1;
    const QVariant type = mode == Mode::SmtpAuth ? 1 : 0;
    const bool pop = mode == Mode::PopBeforeSmtp;
    const bool smtp = mode == Mode::SmtpAuth;
    // Fields of the other modes are bound as NULL, and auth is 0 outside SMTP AUTH, so switching
    // mode clears the old mode's values.
    const QVariant popSV = pop ? QVariant(trimSpaces(in.popServer)) : null;
    const QVariant popId = pop ? QVariant(trimSpaces(in.popId)) : null;
    // Only the password of the chosen mode is encrypted; without authentication encrypt is never
    // called.
    const QVariant popPass = pop ? storedSecret(in.popPass) : null;
    const QVariant popPort = pop ? QVariant(trimSpaces(in.popPort).toLongLong()) : null;
    const QVariant smtpId = smtp ? QVariant(trimSpaces(in.smtpId)) : null;
    const QVariant smtpPass = smtp ? storedSecret(in.smtpPass) : null;
    const QVariant auth = smtp ? in.authType : 0;

    // The eight shared values, in the column order of every statement; a digit run too long for
    // qlonglong converts to 0.
    const QVariantList lead {trimSpaces(in.server), nameValue, trimSpaces(in.address),
        trimSpaces(in.port).toLongLong(), trimSpaces(in.count).toLongLong(),
        trimSpaces(in.seconds).toLongLong(), check, type};
    // An empty table gets one new row with every column.
    if (!rowExists) {
        db().exec(BoundSql("INSERT INTO M_MailSet (Mail_SV,Mail_Name,Mail_Addr,Mail_Port,Mail_Cnt,"
                           "Mail_Sec,Mail_smtp_Check,Mail_smtp_Type,Mail_pop_SV,Mail_pop_id,"
                           "Mail_pop_pass,Mail_pop_port,Mail_smpt_id,Mail_smpt_pass,Mail_smtp_Auth)"
                           " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            lead + QVariantList {popSV, popId, popPass, popPort, smtpId, smtpPass, auth}));
    } else if (smtp) {
        // SMTP AUTH keeps the POP port as it was.
        db().exec(BoundSql("UPDATE M_MailSet SET Mail_SV = ?, Mail_Name = ?, Mail_Addr = ?,"
                           " Mail_Port = ?, Mail_Cnt = ?, Mail_Sec = ?, Mail_smtp_Check = ?,"
                           " Mail_smtp_Type = ?, Mail_pop_SV = ?, Mail_pop_id = ?, Mail_pop_pass = ?,"
                           " Mail_smpt_id = ?, Mail_smpt_pass = ?, Mail_smtp_Auth = ?",
            lead + QVariantList {popSV, popId, popPass, smtpId, smtpPass, auth}));
    } else {
        // This path also writes the POP port, so turning authentication off sets it to NULL; only
        // SMTP AUTH keeps it.
        db().exec(BoundSql("UPDATE M_MailSet SET Mail_SV = ?, Mail_Name = ?, Mail_Addr = ?,"
                           " Mail_Port = ?, Mail_Cnt = ?, Mail_Sec = ?, Mail_smtp_Check = ?,"
                           " Mail_smtp_Type = ?, Mail_pop_SV = ?, Mail_pop_id = ?, Mail_pop_pass = ?,"
                           " Mail_pop_port = ?, Mail_smpt_id = ?, Mail_smpt_pass = ?, Mail_smtp_Auth = ?",
            lead + QVariantList {popSV, popId, popPass, popPort, smtpId, smtpPass, auth}));
    }
    // Nothing is kept unless this commit is reached.
    tx.commit();
}

} // namespace tolva::mail
