#pragma once

#include <wx/datetime.h>

#include <atomic>

// The program's "now". Everything that asks for the current date or time,
// or for elapsed milliseconds (ticks, fades, holds, double-click timing),
// asks here, so that tests can pin the clock and move it by hand.
class CClock
{
public:
    // The current local time; the pinned time when one is set.
    static wxDateTime Now();
    // Midnight of Now()'s day.
    static wxDateTime Today();
    // Milliseconds on a clock that never goes backwards; the pinned count
    // when one is set. Intervals the main thread measures and tests drive
    // by hand: ticks, fades, holds, and the one-second wait before items
    // handed in by the calendar workers are merged.
    static long long Millis();
    // Milliseconds on the system's monotonic clock, time asleep included;
    // never pinned. For the waits that worker threads sit out on their own
    // (the start-up delay, refresh and retry times): a test that pins the
    // program's time, or a user who sets the system clock back, must not
    // hold the calendars up.
    static long long SteadyMillis();
    // Milliseconds on a clock that stands still while the computer sleeps;
    // the pinned count when one is set. Set against the wall clock (Now),
    // it tells that the computer slept.
    static long long AwakeMillis();

    // Tests: pin "now" (an invalid time goes back to the real clock). Only
    // the date and time of day stand still: elapsed time (Millis unless it
    // is pinned too, SteadyMillis always) runs on.
    static void SetNow(const wxDateTime& now);
    // Tests: pin the millisecond count (a negative count goes back to the
    // real clock).
    static void SetMillis(long long millis);
    // Tests: moves both pinned values by the span (only those pinned).
    static void Advance(long long millis);
    static bool IsPinned();

private:
    static wxDateTime c_Now;
    // Read by worker threads (items handed to the store are stamped with it).
    static std::atomic<long long> c_Millis;
};

// Pins the clock for the life of the object and unpins it afterwards.
class ScopedClock
{
public:
    explicit ScopedClock(const wxDateTime& now, long long millis = 1000000)
    {
        CClock::SetNow(now);
        CClock::SetMillis(millis);
    }
    ~ScopedClock()
    {
        CClock::SetNow(wxDateTime());
        CClock::SetMillis(-1);
    }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};
