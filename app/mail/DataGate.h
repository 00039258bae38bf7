#pragma once
#include <condition_variable>
#include <mutex>

// Holds back the end of a mail's data until the caller decides whether the mail may go out.
// The sending thread waits here with the last byte of the message unsent, so the server cannot
// have seen the terminating "." yet: "go" lets the mail end, "abort" drops the connection inside
// DATA (the server accepts nothing), and a sender left waiting longer than the bound gives up on
// its own. The first decision counts.
namespace tolva::mail {

class DataGate
{
public:
    explicit DataGate(int boundMs) : m_boundMs(boundMs) { }
    DataGate(const DataGate &) = delete;
    DataGate &operator=(const DataGate &) = delete;

    // The caller: true when the mail may end (also when the sender has not come to wait yet);
    // false when the sender had already given up or was aborted, so the mail was not sent.
    bool go();
    void abort();

    // The sender, with the last byte held: true for go, false for abort or when the bound ran
    // out first.
    bool awaitGo();
    // True once the caller said abort: the sender stops wherever it is.
    bool aborted() const;

private:
    enum class State { Pending, Go, Abort, GaveUp };
    const int m_boundMs;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Pending;
};

} // namespace tolva::mail
