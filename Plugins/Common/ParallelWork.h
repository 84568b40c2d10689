#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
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

// The cores free for more work, given the system's count of the threads
// that run or wait to run (the fourth field of /proc/loadavg, "running/all",
// whose first number counts the thread that asks): the machine's cores less
// the others of those, at least one. All cores when the text says nothing.
inline unsigned FreeCoresOf(const char* loadAverage, unsigned cores)
{
    double lastMinute = 0;
    double lastFive = 0;
    double lastFifteen = 0;
    unsigned running = 0;
    unsigned all = 0;
    if (!loadAverage ||
        sscanf(loadAverage, "%lf %lf %lf %u/%u", &lastMinute, &lastFive, &lastFifteen, &running, &all) != 5 ||
        running == 0)
        return cores;
    return running >= cores ? 1 : cores - running + 1;
}

// The cores free for more work now (see FreeCoresOf).
inline unsigned FreeCores()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    char text[128] = {};
    FILE* file = fopen("/proc/loadavg", "r");
    if (!file)
        return cores;
    const bool read = fgets(text, sizeof text, file) != nullptr;
    fclose(file);
    return FreeCoresOf(read ? text : nullptr, cores);
}

// ThreadsFor, on a busy machine no more than the cores free now: threads
// beyond those would not finish sooner (the others' threads hold the
// cores) but each would spend more processor time on the same work, as
// threads that share cores and caches do.
inline unsigned ThreadsForFreeCores(size_t items, size_t perThread, unsigned wanted = 0)
{
    if (wanted > 0)
        return wanted;
    const unsigned threads = ThreadsFor(items, perThread);
    // One thread needs no look at the machine.
    return threads > 1 ? std::min(threads, FreeCores()) : threads;
}

// The threads that RunOnThreads hands its shares to. They are started as
// calls first need them and then kept, each asleep on a condition until a
// share is offered: a thread started and ended for every call costs about a
// millisecond of processor time, and a thread kept keeps its memory arena
// and caches warm for the next read of a calendar. Never destroyed: its
// threads sleep until the process ends.
class CWorkerPool
{
public:
    // The shares of one call: numbers m_Next up to m_End are not taken yet.
    class Batch
    {
    public:
        template <typename Work>
        Batch(Work& work, unsigned count)
            : m_Call([](void* context, unsigned share) { (*static_cast<Work*>(context))(share); }), m_Work(&work),
              m_Next(1), m_End(count)
        {
        }

    private:
        friend class CWorkerPool;
        void (*m_Call)(void*, unsigned);
        void* m_Work;
        unsigned m_Next;
        unsigned m_End;
        unsigned m_Running = 0;
    };

    static CWorkerPool& Shared()
    {
        static CWorkerPool* pool = new CWorkerPool;
        return *pool;
    }

    // The most threads a call of RunOnThreads uses, the calling thread
    // included; 0 for no limit. With 1 every call runs its work on the
    // calling thread alone: what the work costs without the pool, to hold
    // the pool's processor time against.
    static void LimitThreads(unsigned most) { Limit().store(most, std::memory_order_relaxed); }
    static unsigned Limited(unsigned threads)
    {
        const unsigned most = Limit().load(std::memory_order_relaxed);
        return most > 0 ? std::min(threads, most) : threads;
    }

    // Offers the batch's shares to the pool's threads, starting threads
    // until there are as many as shares (as far as the system lets it).
    void Offer(Batch& batch)
    {
        const unsigned shares = batch.m_End - batch.m_Next;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Batches.push_back(&batch);
            while (m_Threads < shares)
            {
                try
                {
                    std::thread([this] { Serve(); }).detach();
                }
                catch (...)
                {
                    break;
                }
                m_Threads++;
            }
        }
        m_Offered.notify_all();
    }
    // Takes back the shares that no thread took yet and waits until the
    // others are done.
    void Finish(Batch& batch)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Batches.erase(std::remove(m_Batches.begin(), m_Batches.end(), &batch), m_Batches.end());
        batch.m_End = batch.m_Next;
        m_Done.wait(lock, [&batch] { return batch.m_Running == 0; });
    }

private:
    CWorkerPool() = default;

    static std::atomic<unsigned>& Limit()
    {
        static std::atomic<unsigned> most{0};
        return most;
    }

    void Serve()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        while (true)
        {
            m_Offered.wait(lock, [this] { return !m_Batches.empty(); });
            Batch& batch = *m_Batches.front();
            const unsigned share = batch.m_Next++;
            if (batch.m_Next == batch.m_End)
                m_Batches.pop_front();
            batch.m_Running++;
            lock.unlock();
            batch.m_Call(batch.m_Work, share);
            lock.lock();
            if (--batch.m_Running == 0)
                m_Done.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Offered;
    std::condition_variable m_Done;
    // Batches with shares left, in the order they were offered.
    std::deque<Batch*> m_Batches;
    unsigned m_Threads = 0;
};

// Calls work(0) .. work(threads - 1) at the same time, work(0) on the
// calling thread, and returns when all that were called have returned. The
// other shares go to the threads of the shared pool; a share that no thread
// took by the time work(0) returns is not called at all, and neither is one
// for a thread that could not be started: `work` must take what is left
// from a common supply (an atomic index), not a fixed share. The pool's
// limit (CWorkerPool::LimitThreads) caps `threads`.
template <typename Work>
void RunOnThreads(unsigned threads, Work work)
{
    threads = CWorkerPool::Limited(threads);
    if (threads <= 1)
    {
        work(0);
        return;
    }
    CWorkerPool::Batch batch(work, threads);
    CWorkerPool& pool = CWorkerPool::Shared();
    pool.Offer(batch);
    work(0);
    pool.Finish(batch);
}
