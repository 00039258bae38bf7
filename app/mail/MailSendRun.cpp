#include "mail/MailSendRun.h"

#include "common/Clock.h"
#include "common/Database.h"
#include "common/DbError.h"
#include "mail/MailRecipients.h"
#include "mail/MailTexts.h"

#include <QElapsedTimer>
#include <QThread>

namespace tolva::mail {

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

void MailSendRun::writeHistory(
    MailSendRunView &view, const QStringList &row, const QString &subject, const QString &recipient) const
{
    // Another PC holding the file is waited for in short steps with the window's events in
    // between, so the cancel button answers during the wait; the wait ends where a statement's
    // own wait would.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            Database::NoLockWait noWait;
            MailRunRows::insertRecipient(
                m_in.runNo, row.value(RcCustNo), subject, recipient, m_in.loginChagCD, Clock::instance().now());
            return;
        } catch (const DbError &e) {
            if (!e.isBusy() || waited.elapsed() >= db().busyTimeoutMs())
                throw;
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

    int batchCounter = 0;
    const int n = int(m_in.rows.size());
    for (int r = 0; r < n; ++r) {
        // A cancel confirmed during a pause sends nothing more.
        if (r > 0 && view.cancelRequested()) {
            result.cancelled = true;
            return result;
        }
        const QStringList &row = m_in.rows.at(r);
        const QString recipient = MailSender::recipientText(row.value(RcAddress));
        const QString subject = Replace_Mail_Marker(m_in.tplTitle, row);
        const QString body = Replace_Mail_Marker(m_in.tplHonbun, row);
        view.showInfo(QStringLiteral("メール送信中(%1/%2)").arg(r + 1).arg(n));

        const SendOutcome out = m_sender.send(recipient, subject, body, Clock::instance().now());
        if (out.sent) {
            ++result.sent;
            try {
                writeHistory(view, row, subject, recipient);
                view.showRowResult(r, out.resultText, true);
            } catch (const DbError &e) {
                // The mail went out: it counts as sent, and the run stops here.
                view.showRowResult(r, QString::fromUtf8(kSentWithoutHistory), true);
                view.showProgress(r + 1);
                result.historyError = e.message();
                result.notReached = n - (r + 1);
                return result;
            }
        } else {
            ++result.errors;
            view.showRowResult(r, out.resultText, false);
            // Every further mail would meet the same server: the run stops.
            if (out.passwordRefused) {
                view.showProgress(r + 1);
                result.passwordRefused = true;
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
