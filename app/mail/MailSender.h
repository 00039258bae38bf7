#pragma once
#include "mail/MailSetInfo.h"
#include "mail/MailTransport.h"

#include <QDateTime>
#include <QString>

#include <functional>

// One recipient of a send run: the POP login of POP before SMTP when the settings ask for
// it, then the composed mail through the transport. The texts are those of the run: the
// recipient "<" address ">", the sender from name and address, the expanded subject and body.
namespace tolva::mail {

struct SendOutcome
{
    bool sent = false;
    QString resultText; // "送信OK" or the row's error text
    QString passwordRefusal; // the server offered no encryption for the password: why not sent
};

// A mail composed for one recipient, ready to go out from any thread.
struct PreparedMail
{
    QString to; // bare address
    QByteArray bytes;
};

class MailSender
{
public:
    MailSender(const MailSetInfo &settings, MailTransport transport = MailTransport());

    // "<" + the address with every "<" and ">" removed + ">".
    static QString recipientText(const QString &address);
    // Credentials only when authentication and SMTP AUTH are both on and the mechanism is
    // 0 to 3; another stored mechanism sends none.
    static std::optional<SmtpCredentials> credentials(const MailSetInfo &settings);

    SendOutcome send(
        const QString &recipient, const QString &subject, const QString &body, const QDateTime &when) const;

    // send() in two halves: composing, and the POP login and the mail (with a gate, its end of
    // data waits for the gate's decision). deliver() touches only the transport and this
    // object's copies, so it may run on a thread of its own.
    // With ready, the outcome is also handed there as soon as the server has answered the mail,
    // before the connection's goodbye.
    PreparedMail prepare(
        const QString &recipient, const QString &subject, const QString &body, const QDateTime &when) const;
    SendOutcome deliver(const PreparedMail &mail, DataGate *gate = nullptr,
        const std::function<void(const SendOutcome &)> &ready = {}) const;

    const MailSetInfo &settings() const { return m_settings; }
    const MailTransport &transport() const { return m_transport; }

private:
    MailSetInfo m_settings;
    MailTransport m_transport;
};

} // namespace tolva::mail
