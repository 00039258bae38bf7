#pragma once
#include "callerid/RingScout.h"

#include <atomic>
#include <cstring>
#include <strings.h>

namespace tolva::ringscout {

// Live objects and server locks of the library; it may be unloaded when both are zero.
std::atomic<int> &liveObjects();
std::atomic<int> &serverLocks();

// Identities are GUID texts, whose letters may come in either case.
inline bool sameId(const char *a, const char *b)
{
    return a && b && strcasecmp(a, b) == 0;
}

// Reference counting of one object that implements Interface (with IID iid).
template <class Interface>
class RefCounted : public Interface
{
public:
    RefCounted() { ++liveObjects(); }
    virtual ~RefCounted() { --liveObjects(); }
    RefCounted(const RefCounted &) = delete;
    RefCounted &operator=(const RefCounted &) = delete;

    std::uint32_t addRef() override { return ++m_refs; }
    std::uint32_t release() override
    {
        const std::uint32_t n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

protected:
    ::ringscout::HResult queryFor(const char *ownIid, const char *iid, void **out)
    {
        if (!out)
            return ::ringscout::kEPointer;
        *out = nullptr;
        if (sameId(iid, ownIid) || sameId(iid, ::ringscout::kIID_IUnknown)) {
            *out = static_cast<Interface *>(this);
            addRef();
            return ::ringscout::kSOk;
        }
        return ::ringscout::kENoInterface;
    }

private:
    std::atomic<std::uint32_t> m_refs {1};
};

} // namespace tolva::ringscout
