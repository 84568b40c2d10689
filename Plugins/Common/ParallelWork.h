#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// Work split over several threads for one call: a worker that has many
// independent items to go through (the items of a large calendar file) uses
// the machine's other cores for it and carries on alone afterwards.

// How many threads to use for `items` items, the calling thread included:
// 1 below `perThread` items, at most one for each `perThread` items and at
// most as many as the machine has cores. `wanted` other than 0 is used as
// it is.
inline unsigned ThreadsFor(size_t items, size_t perThread, unsigned wanted = 0)
{
    if (wanted > 0)
        return wanted;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max<size_t>(1, std::min(cores, items / std::max<size_t>(perThread, 1))));
}

// Calls work(0) .. work(threads - 1) at the same time, work(0) on the
// calling thread, and returns when all have returned. A thread that cannot
// be started leaves its share to the others: `work` must take what is left
// from a common supply (an atomic index), not a fixed share.
template <typename Work>
void RunOnThreads(unsigned threads, Work work)
{
    std::vector<std::thread> others;
    for (unsigned t = 1; t < threads; t++)
    {
        try
        {
            others.emplace_back([&work, t] { work(t); });
        }
        catch (...)
        {
            break;
        }
    }
    work(0);
    for (std::thread& other : others)
        other.join();
}
