#include "mail/MailSendRun.h"

#include "common/Clock.h"
#include "common/Database.h"
#include "common/DbError.h"
#include "mail/MailRecipients.h"
#include "mail/MailSendThread.h"
#include "mail/MailTexts.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <optional>

namespace tolva::mail {

namespace {

struct RowTexts
{
    QString recipient, subject, body;
};

} // namespace

MailSendRun::MailSendRun(MailRunInput input, MailTransport transport)
    : m_in(std::move(input)), m_sender(m_in.settings, std::move(transport))
{ }

void MailSendRun::pause(MailSendRunView &view) const
{
    const int seconds = m_in.settings.mailSec.trimmed().toInt();
    for (int k = seconds; k >= 1; --k) {
        view.showInfo(m_in.settings.mailSec + QStringLiteral("秒間 一時停止します。(残り ")
            + QString::number(k) + QStringLiteral("秒)"));
        Clock::instance().sleepMs(1000);
        view.processEvents();
    }
}

SendOutcome MailSendRun::awaitOutcome(MailSendThread &sending, MailSendRunView &view)
{
    // The window stays painted while the mail is out, in short steps.
    for (;;) {
        view.keepPainted();
        if (std::optional<SendOutcome> out = sending.outcomeWithin(50))
            return *out;
    }
}

void MailSendRun::writeHistory(
    MailSendRunView &view, const QStringList &row, const QString &subject, const QString &recipient) const
{
    // Another PC holding the file is waited for in short steps with the window's events in
    // between, so the cancel button answers during the wait; the wait ends where a statement's
    // own wait would.
    constexpr int kSayWaitAfterMs = 2000;
    bool said = false;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            Database::NoLockWait noWait;
            MailRunRows::insertRecipient(m_in.runNo, row.value(RcCustNo), subject, recipient,
                m_in.loginChagCD, Clock::instance().now());
            return;
        } catch (const DbError &e) {
            if (!e.isBusy() || waited.elapsed() >= db().busyTimeoutMs())
                throw;
        }
        // A longer wait says what it waits for. The mail went out: its row is waited for even
        // when the run is cancelled meanwhile.
        if (!said && waited.elapsed() >= kSayWaitAfterMs) {
            said = true;
            view.showInfo(QStringLiteral("他のパソコンがデータを使用中です。終わるまでお待ちください。"));
        }
        view.processEvents();
        QThread::msleep(50);
    }
}

MailRunResult MailSendRun::run(MailSendRunView &view)
{
    MailRunResult result;
    const MailSetInfo &s = m_in.settings;
    bool ok = false;
    const int batch = s.mailCnt.trimmed().toInt(&ok);
    if (!ok || batch < 1)
        throw std::runtime_error(
            QStringLiteral("メール送信間隔(件数)が正しくありません。(%1)").arg(s.mailCnt).toStdString());
    s.mailSec.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("メール送信間隔(間隔秒)が正しくありません。(%1)").arg(s.mailSec).toStdString());

    MailRunRows::insertRun({m_in.runNo, m_in.tplTitle, m_in.tplHonbun, s.mailAddr, m_in.loginChagCD,
                               s.mailPort, s.mailCnt, s.mailSec, m_in.clickTrackId},
        Clock::instance().now());

    const auto textsOf = [this](int r) {
        const QStringList &row = m_in.rows.at(r);
        return RowTexts {MailSender::recipientText(row.value(RcAddress)),
            Replace_Mail_Marker(m_in.tplTitle, row), Replace_Mail_Marker(m_in.tplHonbun, row)};
    };
    const MailTransportOptions &options = m_sender.transport().options();
    const int holdMs = std::max(1, std::min(options.heldDataMs, options.timeoutMs / 4));

    // Each mail goes out on the sending thread. After a mail was sent, the next one is begun
    // while this thread writes the history row (its journal syncs take about as long as a
    // mail), but its end of data waits until the row is in and the run goes on to it without a
    // pause; every way out of the run before that aborts it.
    MailSendThread sending(m_sender, holdMs);
    bool held = false; // row r's mail was begun during the row before
    RowTexts texts;
    int batchCounter = 0;
    const int n = int(m_in.rows.size());
    for (int r = 0; r < n; ++r) {
        // A cancel confirmed during a pause sends nothing more.
        if (r > 0 && view.cancelRequested()) {
            result.cancelled = true;
            return result;
        }
        const QStringList &row = m_in.rows.at(r);
        if (!held)
            texts = textsOf(r);
        view.showInfo(QStringLiteral("メール送信中(%1/%2)").arg(r + 1).arg(n));

        // A held mail that waited too long gave up with nothing sent: the row goes out afresh.
        if (!held || !sending.go()) {
            if (held)
                awaitOutcome(sending, view);
            sending.begin(
                m_sender.prepare(texts.recipient, texts.subject, texts.body, Clock::instance().now()));
            sending.go();
        }
        held = false;
        // While the mail ends, the next one is composed when it is to be begun early.
        RowTexts nextTexts;
        std::optional<PreparedMail> next;
        if (r + 1 < n && batchCounter != batch - 1) {
            nextTexts = textsOf(r + 1);
            next = m_sender.prepare(
                nextTexts.recipient, nextTexts.subject, nextTexts.body, Clock::instance().now());
        }
        const SendOutcome out = awaitOutcome(sending, view);
        if (out.sent) {
            ++result.sent;
            const RowTexts sent = texts;
            if (next) {
                sending.begin(std::move(*next));
                held = true;
                texts = nextTexts;
            }
            try {
                writeHistory(view, row, sent.subject, sent.recipient);
                view.showRowResult(r, out.resultText, true);
            } catch (const DbError &e) {
                // The mail went out: it counts as sent, and the run stops here.
                view.showRowResult(r, QString::fromUtf8(kSentWithoutHistory), true);
                view.showProgress(r + 1);
                result.historyError = e.message();
                result.historyBusy = e.isBusy();
                result.notReached = n - (r + 1);
                return result;
            }
        } else {
            ++result.errors;
            view.showRowResult(r, out.resultText, false);
            // Every further mail would meet the same server: the run stops.
            if (!out.passwordRefusal.isEmpty()) {
                view.showProgress(r + 1);
                result.passwordRefusal = out.passwordRefusal;
                return result;
            }
        }
        view.showProgress(r + 1);
        if (view.cancelRequested()) {
            result.cancelled = true;
            return result;
        }
        if (batchCounter == batch - 1) {
            pause(view);
            batchCounter = 0;
        } else {
            ++batchCounter;
        }
    }
    result.cancelled = view.cancelRequested();
    return result;
}

} // namespace tolva::mail
