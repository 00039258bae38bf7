#pragma once
#include "mail/DataGate.h"
#include "mail/MailFailure.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// SMTP sending and the POP login of POP before SMTP, on libcurl. STARTTLS (POP: STLS) is used
// whenever the server offers it, with the peer and its host name verified; a call that carries a
// password needs it unless plain passwords are allowed. The environment's proxy variables never
// apply. Every call returns "" or an error text that never holds a password: what went wrong in
// Japanese (MailFailure), then libcurl's text and the server's refusal as detail.
namespace tolva::mail {

struct MailServer
{
    QString host;
    QString port; // digits; empty or 0: the protocol's standard port
};

// SMTP AUTH mechanism as stored in Mail_smtp_Auth.
enum SmtpAuthMechanism { AuthStrongest = 0, AuthLogin = 1, AuthCramMd5 = 2, AuthPlain = 3 };

struct SmtpCredentials
{
    QString user;
    QString password;
    int mechanism = AuthStrongest; // 0 the strongest the server offers, 1 LOGIN, 2 CRAM-MD5, 3 PLAIN
};

struct MailTransportOptions
{
    QString caFile; // PEM file of trusted CAs; empty: the system's store
    bool tlsRequired = false; // refuse a server that offers no STARTTLS/STLS
    bool plainPasswordAllowed = false; // a password may go over a connection without TLS
    int timeoutMs = 60000; // per call, connection included
    int heldDataMs = 1000; // the longest a held end of data (sendMail with a gate) waits for go

    // SETUP/MAIL_CA_FILE, SETUP/MAIL_TLS_REQUIRED, SETUP/MAIL_PLAIN_PASSWORD, SETUP/MAIL_TIMEOUT.
    static MailTransportOptions fromSettings();
};

class MailTransport
{
public:
    explicit MailTransport(MailTransportOptions options = MailTransportOptions::fromSettings());

    // One SMTP transaction: envelope sender and recipient are bare addresses; message is
    // the complete message with CR LF line ends. Credentials only for SMTP AUTH. With a gate,
    // the last byte of the message waits for the gate's decision; an abort, or no decision
    // within the gate's bound, ends the call with the mail not accepted. resultReady, when
    // given, gets the result as soon as the server has answered the mail, and the call returns
    // without waiting for the goodbye (QUIT): the transport's closing thread says it, waiting
    // for its answer at most the time-out, with only a few connections at a time; the
    // transport's last copy says the goodbyes left without waiting for their answers.
    QString sendMail(const MailServer &server, const QString &envelopeFrom, const QString &recipient,
        const std::optional<SmtpCredentials> &credentials, const QByteArray &message,
        DataGate *gate = nullptr, const std::function<void(const QString &)> &resultReady = {}) const;

    // POP before SMTP: a POP3 login followed by STAT.
    QString popLogin(const MailServer &server, const QString &user, const QString &password) const;

    const MailTransportOptions &options() const { return m_options; }

    // The error text of a call that stopped because the server offered no encryption and the
    // call would have sent a password; it names the protocol's command and the setting that
    // allows it.
    static QString plainPasswordRefusal(MailProtocol protocol);

    // True when text is exactly one plain address (local part, "@", domain; no blanks,
    // separators, brackets, line breaks or control characters) of at most 254 characters.
    static bool isSingleAddress(const QString &text);

private:
    class Closing;
    MailTransportOptions m_options;
    std::shared_ptr<Closing> m_closing; // shared by the copies
};

} // namespace tolva::mail
