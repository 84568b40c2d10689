/*
 * Supplies the wall-clock time and three millisecond counts, and lets a pinned value replace the
 * real clock. The date and the count are pinned separately: an invalid c_Now or a c_Millis of -1
 * means the real clock is in use. SteadyMillis ignores both pins.
 */
#include "Clock.h"

#include <chrono>
#include <time.h>

wxDateTime CClock::c_Now;
std::atomic<long long> CClock::c_Millis{-1};

wxDateTime CClock::Now()
{
    return c_Now.IsValid() ? c_Now : wxDateTime::Now();
}

wxDateTime CClock::Today()
{
    return c_Now.IsValid() ? wxDateTime(c_Now).ResetTime() : wxDateTime::Today();
}

long long CClock::Millis()
{
    // Read once, so that the test and the result use the same value even if another thread changes
    // the count. Zero is a valid pinned count.
    const long long pinned = c_Millis;
    return pinned >= 0 ? pinned : SteadyMillis();
}

long long CClock::SteadyMillis()
{
#ifdef CLOCK_BOOTTIME
    // Unlike the plain monotonic clock this one runs on while the computer
    // sleeps, so a wait that spans a sleep ends on time after the wake.
    struct timespec now;
    // 2 s and 345678901 ns give 2345 ms.
    if (clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
#endif
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

long long CClock::AwakeMillis()
{
    const long long pinned = c_Millis;
    if (pinned >= 0)
        return pinned;
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) == 0)
        return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return SteadyMillis();
}

void CClock::SetNow(const wxDateTime& now)
{
    c_Now = now;
}

void CClock::SetMillis(long long millis)
{
    c_Millis = millis < 0 ? -1 : millis;
}

void CClock::Advance(long long millis)
{
    if (c_Now.IsValid())
        c_Now += wxTimeSpan::Milliseconds(millis);
    if (c_Millis >= 0)
        c_Millis += millis;
}

bool CClock::IsPinned()
{
    return c_Now.IsValid() || c_Millis >= 0;
}
