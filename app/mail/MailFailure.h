#pragma once
#include <QByteArray>
#include <QString>

// What went wrong in a mail call, in the user's words: libcurl's result code and the server's
// refusal (with the command it answered) are sorted into a few classes here, in one place, and
// every text a user reads about a failed call starts with the class's sentence; libcurl's own
// English text follows only as detail in brackets.
namespace tolva::mail {

enum class MailProtocol { Smtp, Pop };

enum class MailFailureKind {
    ServerNotFound, // the host name does not resolve
    CouldNotConnect, // nothing answers on that port
    TimedOut, // the server did not answer in time
    NoEncryption, // encryption required, the server offers none
    Encryption, // TLS handshake or certificate check failed
    SenderRefused, // MAIL FROM refused
    RecipientRefused, // RCPT TO refused
    LoginRefused, // AUTH (POP: USER/PASS) refused
    MessageRefused, // the data refused
    ConnectionLost, // the server closed or broke the connection
    Other,
};

class MailFailure
{
public:
    // curlCode: libcurl's CURLcode; command: the verb of the command the refusal answered
    // ("MAIL", "RCPT", "AUTH", "USER", "PASS", "DATA", …; empty when none was refused).
    static MailFailureKind classify(int curlCode, const QByteArray &command);

    // The sentence that says the class to the user.
    static QString text(MailFailureKind kind, MailProtocol protocol);

    // The text of a failed call: the class's sentence, then the detail in brackets.
    static QString describe(MailFailureKind kind, MailProtocol protocol, const QString &detail);
};

} // namespace tolva::mail
