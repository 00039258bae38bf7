/*
 * Runs each HTTP or HTTPS fetch on its own libcurl easy handle. perform sets up the handle from an
 * HttpRequest, gathers the body through a write callback and polls an optional cancel flag through
 * the progress callback. A failure becomes a Japanese message followed by libcurl's own text.
 * performProcessingEvents runs perform on a worker thread while a local QEventLoop keeps the
 * caller's events moving, and it holds back deferred deletions until the wait ends.
 */
#include "common/HttpTransport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>
#include <thread>

namespace tolva {

namespace {

// Runs curl_global_init exactly once, even when several threads make their first request at the
// same moment.
void ensureCurlInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What went wrong, in the user's words, before libcurl's own text.
QString failureText(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("サーバーが見つかりませんでした。");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("プロキシサーバーが見つかりませんでした。");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("サーバーに接続できませんでした。");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("サーバーから応答がなく、時間切れになりました。");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return QStringLiteral("サーバーと暗号化された接続ができませんでした。（証明書を確認できません）");
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("サーバーの転送先に接続できませんでした。");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("サーバーとの接続が途中で切れました。");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("通信を中止しました。");
    default:
        return QStringLiteral("サーバーからデータを取得できませんでした。");
    }
}

// Returning size * count tells libcurl that every byte was taken; a smaller number would make it
// abort the transfer with a write error.
size_t appendBody(char *data, size_t size, size_t count, void *userdata)
{
    auto *body = static_cast<QByteArray *>(userdata);
    body->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// libcurl calls this again and again during the transfer. A nonzero result aborts it with
// CURLE_ABORTED_BY_CALLBACK, which perform reports as cancelled; a null flag never aborts.
int checkCancel(void *clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *cancel = static_cast<const std::atomic_bool *>(clientp);
    return cancel && cancel->load() ? 1 : 0;
}

// While the caller waits, an object deleted "later" (a window closed with WA_DeleteOnClose)
// would be deleted inside the waiting loop, under the caller that is still running on it.
// Hold such deletions and hand them back to the event loop once the wait is over.
class DeferredDeletes : public QObject
{
public:
    DeferredDeletes()
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    ~DeferredDeletes() override
    {
        // The filter is removed before deleteLater is posted again, so those new events reach the
        // loop instead of being caught a second time.
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeEventFilter(this);
        for (const QPointer<QObject> &o : std::as_const(m_held))
            if (o)
                o->deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true swallows the event, so the object lives on. The helper's own deletion
        // passes through. A held QPointer turns null if the object dies some other way, and the
        // destructor skips it.
        if (event->type() != QEvent::DeferredDelete || watched == this)
            return false;
        m_held << QPointer<QObject>(watched);
        return true;
    }

private:
    QList<QPointer<QObject>> m_held;
};

} // namespace

QString HttpTransport::proxyUrl(const QString &proxy)
{
    const QString text = proxy.trimmed();
    if (text.isEmpty())
        return {};
    const QString withScheme = text.contains(QStringLiteral("://")) ? text : QStringLiteral("http://") + text;
    QUrl url(withScheme, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return withScheme; // let libcurl report what it cannot use
    if (url.port() < 0)
        url.setPort(80);
    return url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

HttpResponse HttpTransport::perform(const HttpRequest &request, const std::atomic_bool *cancel)
{
    ensureCurlInit();
    HttpResponse response;
    CURL *curl = curl_easy_init();
    if (!curl) {
        response.error = QStringLiteral("HTTP の初期化に失敗しました。");
        return response;
    }

    const QByteArray url = request.url.trimmed().toUtf8();
    const QByteArray proxy = proxyUrl(request.proxy).toUtf8();
    // An https page may only redirect to https; an http page to either.
    const bool secure = url.toLower().startsWith("https:");

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // The choice rests on the starting URL only, so each later redirect is checked against that
    // first scheme.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
    // Explicit proxy and no bypass list: the environment's proxy variables never apply.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Both limits get the same value: the connect phase alone may use the whole budget, and the
    // total still caps it.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeoutMs));
    // Timeouts must not rely on signals, because this runs on worker threads started by
    // performProcessingEvents.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(
        curl, CURLOPT_HTTP_VERSION, request.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    if (!request.userAgent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.constData());

    // The list must outlive curl_easy_perform; it is freed only after the transfer, together with
    // the handle.
    curl_slist *headers = nullptr;
    for (const QByteArray &h : request.headers)
        headers = curl_slist_append(headers, h.constData());
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    if (cancel) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &checkCancel);
        // The const_cast only fits the void pointer; checkCancel only reads the flag.
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic_bool *>(cancel));
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }

    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // The status and final URL are read even after a failure; the status stays 0 when no answer
    // arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char *effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    response.status = status;
    response.effectiveUrl = effective ? QString::fromUtf8(effective) : QString();
    // A 404 still counts as completed; statusOk is what checks the status range.
    if (rc == CURLE_OK) {
        response.completed = true;
    } else {
        response.timedOut = rc == CURLE_OPERATION_TIMEDOUT;
        response.cancelled = rc == CURLE_ABORTED_BY_CALLBACK;
        response.error = failureText(rc) + QStringLiteral("（")
            + QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc)) + QStringLiteral("）");
        // Partial data from a broken transfer is never returned.
        response.body.clear();
    }

    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

HttpResponse HttpTransport::performProcessingEvents(const HttpRequest &request)
{
    ensureCurlInit();
    std::atomic_bool cancel = false;
    std::atomic_bool done = false;
    HttpResponse response;
    // held is built before the loop starts and destroyed after the join, so deletions caught
    // during the wait are posted again only once the call is over.
    DeferredDeletes held;
    QEventLoop loop;

    // The lambda captures these locals by reference, and the join keeps them alive. The queued
    // quit runs on the caller's thread; if the worker finishes before exec starts, the quit waits
    // in the queue and ends the loop at once.
    std::thread worker([&] {
        response = perform(request, &cancel);
        done = true;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    // exec() returns early only when the application leaves all its event loops:
    // abort the transfer rather than keep a quitting program waiting.
    if (!done)
        cancel = true;
    worker.join();
    return response;
}

} // namespace tolva
