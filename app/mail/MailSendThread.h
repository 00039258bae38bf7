#pragma once
#include "mail/DataGate.h"
#include "mail/MailSender.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The send run's sending thread: one mail at a time (its POP login too), each with a gate before
// its end of data, so a mail can be begun while the run's own thread is still busy with the row
// before and end only when the run comes to it. The database stays with the run's thread. The
// thread ends with the object, which aborts a mail still waiting for go: the server then accepts
// nothing of it.
namespace tolva::mail {

class MailSendThread
{
public:
    // boundMs: how long a begun mail waits for go before it gives up.
    MailSendThread(const MailSender &sender, int boundMs);
    ~MailSendThread();
    MailSendThread(const MailSendThread &) = delete;
    MailSendThread &operator=(const MailSendThread &) = delete;

    // Begins a mail; the one before must have been collected with outcome().
    void begin(PreparedMail mail);
    // Lets the mail end; false when it had already given up waiting (nothing was sent; its
    // outcome is still to be collected).
    bool go();
    // Waits for the mail's outcome (rethrows what the sending threw).
    SendOutcome outcome();
    // The same, waiting at most ms: nothing when the mail has not ended by then.
    std::optional<SendOutcome> outcomeWithin(int ms);

private:
    void loop();

    const MailSender &m_sender;
    const int m_boundMs;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Of the current mail; replaced only by begin(). Shared: the mail before may still be
    // saying goodbye to its server with its own gate.
    std::shared_ptr<DataGate> m_gate;
    std::optional<PreparedMail> m_job;
    std::optional<SendOutcome> m_done;
    std::exception_ptr m_error;
    bool m_stop = false;
    std::thread m_thread; // last: starts when the rest is in place
};

} // namespace tolva::mail
