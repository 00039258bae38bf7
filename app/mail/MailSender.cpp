/*
 * Turns one recipient's texts into a composed mail and sends it through the transport, with a POP
 * login first when the settings ask for one. send() is prepare() followed by deliver(): prepare()
 * strips a surrounding angle-bracket pair and composes the bytes with the stored sender name and
 * address, and deliver() does the POP login, checks the gate, then hands the SMTP exchange to the
 * transport. Failures come back as a SendOutcome with a prefixed error text, and a refusal equal
 * to the transport's plain-password refusal text is also copied into passwordRefusal.
 */
#include "mail/MailSender.h"

#include "mail/MailMessage.h"

namespace tolva::mail {

MailSender::MailSender(const MailSetInfo &settings, MailTransport transport)
    : m_settings(settings), m_transport(std::move(transport))
{ }

QString MailSender::recipientText(const QString &address)
{
    // Brackets are removed anywhere in the text, not only at the ends, so "<a@b>" and "a@b" both
    // give "<a@b>", and "a<b>@c" gives "<ab@c>".
    QString bare = address;
    bare.remove(QLatin1Char('<'));
    bare.remove(QLatin1Char('>'));
    return QLatin1Char('<') + bare + QLatin1Char('>');
}

std::optional<SmtpCredentials> MailSender::credentials(const MailSetInfo &s)
{
    // No credentials when SMTP AUTH is off or the stored mechanism is outside 0 to 3.
    if (!s.smtpAuthOn() || s.smtpAuth < 0 || s.smtpAuth > 3)
        return std::nullopt;
    return SmtpCredentials {s.smtpId, s.smtpPass, s.smtpAuth};
}

SendOutcome MailSender::send(
    const QString &recipient, const QString &subject, const QString &body, const QDateTime &when) const
{
    return deliver(prepare(recipient, subject, body, when));
}

PreparedMail MailSender::prepare(
    const QString &recipient, const QString &subject, const QString &body, const QDateTime &when) const
{
    QString to = recipient;
    // Only a pair at both ends is stripped: "<a@b>" becomes "a@b", while "<a@b" is kept whole.
    if (to.startsWith(QLatin1Char('<')) && to.endsWith(QLatin1Char('>')))
        to = to.mid(1, to.size() - 2);
    MailContent content;
    content.fromName = m_settings.mailName;
    content.fromAddress = m_settings.mailAddr;
    content.to = to;
    content.subject = subject;
    content.body = body;
    content.date = when;
    return {to, MailMessage::compose(content).bytes};
}

namespace {

SendOutcome smtpOutcome(const QString &error)
{
    SendOutcome out;
    // An empty error text means the server accepted the mail.
    if (!error.isEmpty()) {
        out.resultText = QStringLiteral("送信エラー : ") + error;
        // Only an error equal to the transport's SMTP plain-password refusal also fills
        // passwordRefusal.
        if (error == MailTransport::plainPasswordRefusal(MailProtocol::Smtp))
            out.passwordRefusal = error;
        return out;
    }
    out.sent = true;
    out.resultText = QStringLiteral("送信OK");
    return out;
}

} // namespace

SendOutcome MailSender::deliver(
    const PreparedMail &mail, DataGate *gate, const std::function<void(const SendOutcome &)> &ready) const
{
    SendOutcome out;
    if (m_settings.popBeforeSmtp()) {
        const QString pop = m_transport.popLogin(
            {m_settings.popSV, m_settings.popPort}, m_settings.popId, m_settings.popPass);
        // A failed POP login returns before any SMTP connection, with sent still false.
        if (!pop.isEmpty()) {
            out.resultText = QStringLiteral("POP before SMTP送信エラー(POP認証) : ") + pop;
            if (pop == MailTransport::plainPasswordRefusal(MailProtocol::Pop))
                out.passwordRefusal = pop;
            return out;
        }
    }
    if (gate && gate->aborted())
        return out; // the caller has stopped: nothing more goes out, and nobody reads this
    std::function<void(const QString &)> answered;
    // Without ready, answered stays empty and the transport gets no early callback.
    if (ready)
        answered = [&ready](const QString &error) { ready(smtpOutcome(error)); };
    return smtpOutcome(m_transport.sendMail({m_settings.mailSV, m_settings.mailPort}, m_settings.mailAddr,
        mail.to, credentials(m_settings), mail.bytes, gate, answered));
}

} // namespace tolva::mail
