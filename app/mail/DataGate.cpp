/*
 * Settles the gate's state under one mutex: go or abort decides a pending gate and wakes the
 * sender, and awaitGo waits up to the bound, then records GaveUp.
 */
#include "mail/DataGate.h"

#include <chrono>

namespace tolva::mail {

bool DataGate::go()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Pending)
            m_state = State::Go;
        // A repeated go after Go still returns true; after Abort or GaveUp it returns false.
        if (m_state != State::Go)
            return false;
    }
    m_changed.notify_all();
    return true;
}

void DataGate::abort()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state != State::Pending)
            return;
        m_state = State::Abort;
    }
    m_changed.notify_all();
}

bool DataGate::awaitGo()
{
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(
            lock, std::chrono::milliseconds(m_boundMs), [this] { return m_state != State::Pending; }))
        m_state = State::GaveUp;
    return m_state == State::Go;
}

bool DataGate::aborted() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Abort;
}

} // namespace tolva::mail
