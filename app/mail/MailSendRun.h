#pragma once
#include "mail/MailSender.h"
#include "mail/MailSetInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The send run after its questions and the run number: the run row, then per recipient the
// expansion, the POP and SMTP calls, the result, the history row, progress and the batch
// pause (one-second sleeps through the clock, each followed by the window's pending events).
// The calls run on a sending thread of the run (MailSendThread), the database stays here.
namespace tolva::mail {

class MailSendThread;

class MailSendRunView
{
public:
    virtual ~MailSendRunView() = default;
    virtual void showInfo(const QString &text) = 0;
    virtual void showProgress(int value) = 0;
    virtual void showRowResult(int row, const QString &text, bool sent) = 0; // row 0-based
    virtual void processEvents() = 0;
    virtual bool cancelRequested() const = 0;
    // Between the steps of a run and while it waits for a mail: the window system's paint
    // events only (the place of a box just answered is drawn again); no input, timers or sockets.
    virtual void keepPainted() { }
};

struct MailRunInput
{
    long runNo = 0;
    MailSetInfo settings;
    QString tplTitle, tplHonbun;
    QList<QStringList> rows; // recipient rows (MailRecipients.h)
    QString clickTrackId;
    QString loginChagCD;
};

struct MailRunResult
{
    int sent = 0;
    int errors = 0;
    bool cancelled = false;
    QString historyError; // a history row failed: the run stopped after that mail
    bool historyBusy = false; // … because another PC kept the file past the wait (or 中止)
    int notReached = 0; // rows the run never came to (after a stop)
    QString passwordRefusal; // stopped: the password would have gone out unencrypted (why)
};

class MailSendRun
{
public:
    MailSendRun(MailRunInput input, MailTransport transport = MailTransport());

    // Writes the run row (throws when it fails, nothing sent) and sends to every row.
    MailRunResult run(MailSendRunView &view);

    static constexpr const char *kSentWithoutHistory = "送信OK（履歴記録エラー）";

private:
    void pause(MailSendRunView &view) const;
    static SendOutcome awaitOutcome(MailSendThread &sending, MailSendRunView &view);
    void writeHistory(MailSendRunView &view, const QStringList &row, const QString &subject,
        const QString &recipient) const;

    MailRunInput m_in;
    MailSender m_sender;
};

} // namespace tolva::mail
