#pragma once

#include <functional>

// Tells when the computer woke from sleep. It listens on the system bus for
// logind's "PrepareForSleep" signal (sent with true before the computer
// sleeps and with false after it woke) and calls back on the main loop
// after a wake. Where no system bus answers it says nothing; the caller has
// its own fallback (a jump of the wall clock between two ticks).
class CSleepMonitor
{
public:
    using Callback = std::function<void()>;

    // Starts listening (the bus is reached without blocking the caller);
    // a second start replaces the callback.
    static void Start(const Callback& resumed);
    static void Stop();
    // True once the signal is subscribed to.
    static bool IsListening();
};
