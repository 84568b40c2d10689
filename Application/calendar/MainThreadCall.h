#pragma once

#include <functional>

// Runs `work` on the main thread and returns once it has run. On the main
// thread it runs at once; on any other thread it is queued to the control
// window and the caller waits until the main thread's event loop has run
// it. False when it did not run: there is no control window, or the window
// was destroyed (or dropped its queue) with the request still waiting.
//
// The caller blocks meanwhile: it must hold no lock that the main thread
// may wait for, and the main thread must keep handling the control
// window's queue (or drop it) before it waits for a worker to end.
bool RunOnMainThread(const std::function<void()>& work);
