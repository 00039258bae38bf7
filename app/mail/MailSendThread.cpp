#include "mail/MailSendThread.h"

namespace tolva::mail {

MailSendThread::MailSendThread(const MailSender &sender, int boundMs)
    : m_sender(sender), m_boundMs(boundMs), m_thread([this] { loop(); })
{ }

MailSendThread::~MailSendThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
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
        m_gate = std::make_unique<DataGate>(m_boundMs);
        m_job = std::move(mail);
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
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_done || m_error; });
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return *std::exchange(m_done, std::nullopt);
}

void MailSendThread::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_job; });
        if (m_stop)
            return;
        const PreparedMail mail = *std::exchange(m_job, std::nullopt);
        DataGate *gate = m_gate.get();
        lock.unlock();
        std::optional<SendOutcome> out;
        std::exception_ptr error;
        try {
            out = m_sender.deliver(mail, gate);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        m_done = std::move(out);
        m_error = error;
        m_changed.notify_all();
    }
}

} // namespace tolva::mail
