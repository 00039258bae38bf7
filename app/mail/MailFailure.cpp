/*
 * Turns a failed mail call into one message for the user. classify picks a class, and a command
 * the server refused outranks libcurl's result code. text gives that class's sentence, naming
 * either the POP server or the mail server by protocol. describe appends the caller's detail in
 * full-width brackets when there is any.
 */
#include "mail/MailFailure.h"

#include <curl/curl.h>

namespace tolva::mail {

MailFailureKind MailFailure::classify(int curlCode, const QByteArray &command)
{
    // A server's refusal says more than libcurl's code, which is SEND_ERROR for a refused
    // MAIL FROM and RCPT TO alike.
    if (command == "MAIL")
        return MailFailureKind::SenderRefused;
    if (command == "RCPT")
        return MailFailureKind::RecipientRefused;
    // USER, PASS and APOP are POP login verbs and AUTH is the SMTP one, so all four give
    // LoginRefused whatever code libcurl reported.
    if (command == "AUTH" || command == "USER" || command == "PASS" || command == "APOP")
        return MailFailureKind::LoginRefused;
    if (command == "DATA")
        return MailFailureKind::MessageRefused;

    // Only reached when the command is empty or an unlisted verb. Any code not listed below,
    // including values outside CURLcode, gives Other.
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return MailFailureKind::ServerNotFound;
    case CURLE_COULDNT_CONNECT:
        return MailFailureKind::CouldNotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return MailFailureKind::TimedOut;
    case CURLE_LOGIN_DENIED:
        return MailFailureKind::LoginRefused;
    case CURLE_USE_SSL_FAILED:
        return MailFailureKind::NoEncryption;
    // All of these TLS and certificate codes share the Encryption sentence, so the exact code
    // reaches the user only through the detail passed to describe.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return MailFailureKind::Encryption;
    // SEND_ERROR lands here only when no MAIL or RCPT refusal was named, because those returned
    // earlier.
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return MailFailureKind::ConnectionLost;
    default:
        return MailFailureKind::Other;
    }
}

QString MailFailure::text(MailFailureKind kind, MailProtocol protocol)
{
    const bool pop = protocol == MailProtocol::Pop;
    const QString server = pop ? QStringLiteral("POPサーバー") : QStringLiteral("メールサーバー");
    switch (kind) {
    case MailFailureKind::ServerNotFound:
        return server + QStringLiteral("が見つかりませんでした。サーバー名をご確認ください。");
    case MailFailureKind::CouldNotConnect:
        return server + QStringLiteral("に接続できませんでした。サーバー名とポート番号をご確認ください。");
    case MailFailureKind::TimedOut:
        return server + QStringLiteral("から応答がなく、時間切れになりました。");
    case MailFailureKind::NoEncryption:
        return server + QStringLiteral("が暗号化された接続に対応していません。");
    case MailFailureKind::Encryption:
        return server + QStringLiteral("と暗号化された接続ができませんでした。（証明書を確認できません）");
    case MailFailureKind::SenderRefused:
        return QStringLiteral("送信元のメールアドレスがサーバーに拒否されました。");
    case MailFailureKind::RecipientRefused:
        return QStringLiteral("宛先のメールアドレスがサーバーに拒否されました。");
    case MailFailureKind::LoginRefused:
        return QStringLiteral("ユーザー名またはパスワードが") + server + QStringLiteral("に拒否されました。");
    case MailFailureKind::MessageRefused:
        return QStringLiteral("メールの内容がサーバーに拒否されました。");
    case MailFailureKind::ConnectionLost:
        return server + QStringLiteral("との接続が切れました。");
    // Other breaks out so it shares the fallback below with any value outside the enum. That
    // fallback names the failed call instead of a cause: a POP login that failed, or a mail that
    // was not sent.
    case MailFailureKind::Other:
        break;
    }
    return pop ? QStringLiteral("POPサーバーにログインできませんでした。")
               : QStringLiteral("メールを送信できませんでした。");
}

QString MailFailure::describe(MailFailureKind kind, MailProtocol protocol, const QString &detail)
{
    const QString head = text(kind, protocol);
    // An empty detail gives the sentence alone. TimedOut over SMTP with the detail "Timeout was
    // reached" gives メールサーバーから応答がなく、時間切れになりました。（Timeout was reached）.
    return detail.isEmpty() ? head : head + QStringLiteral("（") + detail + QStringLiteral("）");
}

} // namespace tolva::mail
