/*
 * Runs one prepared mail at a time on a worker thread. begin hands over a job with a fresh
 * DataGate under m_mutex, and loop takes it and delivers outside the lock. The outcome or
 * exception is posted back under the same mutex, and outcomeWithin consumes it. The destructor
 * stops the loop and joins the thread.
 */
#include "mail/MailSendThread.h"

#include <chrono>
#include <limits>

namespace tolva::mail {

MailSendThread::MailSendThread(const MailSender &sender, int boundMs)
    : m_sender(sender), m_boundMs(boundMs), m_thread([this] { loop(); })
{ }

MailSendThread::~MailSendThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        // The loop checks m_stop only between jobs, so a running delivery is aborted through its
        // gate before join.
        if (m_gate)
            m_gate->abort();
    }
    m_changed.notify_all();
    m_thread.join();
}

void MailSendThread::begin(PreparedMail mail)
{
    {
        std::lock_guard lock(m_mutex);
        m_gate = std::make_shared<DataGate>(m_boundMs);
        m_job = std::move(mail);
        // Clearing the last outcome keeps outcomeWithin from returning the previous mail's result
        // for this one.
        m_done.reset();
        m_error = nullptr;
    }
    m_changed.notify_all();
}

bool MailSendThread::go()
{
    return m_gate->go();
}

SendOutcome MailSendThread::outcome()
{
    std::optional<SendOutcome> out;
    while (!out)
        out = outcomeWithin(std::numeric_limits<int>::max());
    return *out;
}

std::optional<SendOutcome> MailSendThread::outcomeWithin(int ms)
{
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_done || m_error; }))
        return std::nullopt;
    // The delivery's exception is rethrown once on the waiting thread and cleared.
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return std::exchange(m_done, std::nullopt);
}

void MailSendThread::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_job; });
        if (m_stop)
            return;
        // Clearing m_job keeps the wait predicate from running the same mail again.
        const PreparedMail mail = *std::exchange(m_job, std::nullopt);
        const std::shared_ptr<DataGate> gate = m_gate;
        lock.unlock();
        // The outcome goes to the run as soon as the server has answered the mail: the goodbye
        // to the server (QUIT and its answer) follows while the run writes the history row.
        bool told = false;
        // deliver may report early through its callback; told keeps the later return from posting
        // a second outcome.
        const auto tell = [&](std::optional<SendOutcome> out, std::exception_ptr error) {
            std::lock_guard told_lock(m_mutex);
            m_done = std::move(out);
            m_error = error;
            told = true;
            m_changed.notify_all();
        };
        try {
            const SendOutcome out
                = m_sender.deliver(mail, gate.get(), [&](const SendOutcome &o) { tell(o, nullptr); });
            if (!told)
                tell(out, nullptr);
        } catch (...) {
            if (!told)
                tell(std::nullopt, std::current_exception());
        }
        lock.lock();
    }
}

} // namespace tolva::mail
