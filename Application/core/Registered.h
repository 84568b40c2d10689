#pragma once

#include <atomic>

// The one object that serves an interface for the whole program: the
// application registers itself (or one of its parts) at start-up, a test
// its fake; null until then and after it is taken back. Atomic, as worker
// threads read some of these while the main thread registers.
template <class Interface>
class CRegistered
{
public:
    static Interface* Get() { return c_Object.load(); }
    static void Set(Interface* object) { c_Object.store(object); }

private:
    static inline std::atomic<Interface*> c_Object{nullptr};
};
