// Work split over the shared pool's threads: every share number is called
// at most once, share 0 on the calling thread, the common supply is worked
// off whole, and nothing is called after the call returns, also when calls
// come from several threads at once or from inside a share.
#include "ParallelWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
// One call over `items` items: each item is taken once from the common
// supply. Gives the sum of the items' numbers; the shares called go to
// `shares`, and whether share 0 ran on the calling thread to `zeroHere`.
long long SumOnThreads(unsigned threads, int items, std::multiset<unsigned>& shares, bool& zeroHere)
{
    std::atomic<int> next{0};
    std::atomic<long long> sum{0};
    std::mutex noting;
    const std::thread::id caller = std::this_thread::get_id();
    zeroHere = false;
    RunOnThreads(threads,
                 [&](unsigned share)
                 {
                     {
                         std::lock_guard<std::mutex> lock(noting);
                         shares.insert(share);
                         if (share == 0)
                             zeroHere = std::this_thread::get_id() == caller;
                     }
                     for (int i = next++; i < items; i = next++)
                         sum += i;
                 });
    return sum;
}

long long Expected(int items)
{
    return static_cast<long long>(items) * (items - 1) / 2;
}
} // namespace

TEST(ParallelWork, EveryItemIsTakenOnceAndEveryShareCalledAtMostOnce)
{
    for (unsigned threads : {1u, 2u, 3u, 8u, 16u})
    {
        for (int round = 0; round < 20; round++)
        {
            SCOPED_TRACE(testing::Message() << threads << " threads, round " << round);
            std::multiset<unsigned> shares;
            bool zeroHere = false;
            EXPECT_EQ(SumOnThreads(threads, 10000, shares, zeroHere), Expected(10000));
            EXPECT_TRUE(zeroHere);
            EXPECT_EQ(shares.count(0), 1u);
            for (unsigned share : shares)
            {
                EXPECT_LT(share, threads);
                EXPECT_EQ(shares.count(share), 1u);
            }
        }
    }
}

TEST(ParallelWork, NoShareRunsAfterTheCallReturns)
{
    std::atomic<int> running{0};
    std::atomic<int> after{0};
    for (int round = 0; round < 50; round++)
    {
        std::atomic<bool> returned{false};
        RunOnThreads(8,
                     [&](unsigned)
                     {
                         running++;
                         if (returned)
                             after++;
                         running--;
                     });
        returned = true;
        EXPECT_EQ(running.load(), 0);
    }
    // Give a late share the time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(after.load(), 0);
    EXPECT_EQ(running.load(), 0);
}

TEST(ParallelWork, CallsFromSeveralThreadsAndFromInsideAShareAllFinish)
{
    std::vector<std::thread> callers;
    std::atomic<int> wrong{0};
    for (int caller = 0; caller < 4; caller++)
    {
        callers.emplace_back(
            [&wrong]
            {
                for (int round = 0; round < 20; round++)
                {
                    std::atomic<int> next{0};
                    std::atomic<long long> sum{0};
                    // Each share splits its items again over the pool.
                    RunOnThreads(4,
                                 [&](unsigned)
                                 {
                                     for (int i = next++; i < 64; i = next++)
                                     {
                                         std::multiset<unsigned> shares;
                                         bool zeroHere = false;
                                         if (SumOnThreads(3, 100, shares, zeroHere) != Expected(100) || !zeroHere)
                                             wrong++;
                                         sum += i;
                                     }
                                 });
                    if (sum != Expected(64))
                        wrong++;
                }
            });
    }
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ParallelWork, TheLimitCapsTheThreadsOfEveryCallAndIsLiftedByZero)
{
    struct Case
    {
        unsigned limit;
        unsigned asked;
        unsigned mostShares;
    };
    const Case cases[] = {
        {1, 8, 1}, {1, 1, 1}, {2, 8, 2}, {3, 2, 2}, {0, 4, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", " << c.asked << " threads asked");
        CWorkerPool::LimitThreads(c.limit);
        for (int round = 0; round < 20; round++)
        {
            std::multiset<unsigned> shares;
            bool zeroHere = false;
            EXPECT_EQ(SumOnThreads(c.asked, 10000, shares, zeroHere), Expected(10000));
            EXPECT_TRUE(zeroHere);
            EXPECT_EQ(shares.count(0), 1u);
            for (unsigned share : shares)
                EXPECT_LT(share, c.mostShares);
        }
    }
    CWorkerPool::LimitThreads(0);
}

// The threads for a call are no more than the cores free: the machine's
// cores less the others that run or wait to run, as the system counts them.
TEST(ParallelWork, FreeCoresAreTheCoresLessTheOthersRunning)
{
    struct Case
    {
        const char* loadAverage;
        unsigned cores;
        unsigned free;
    };
    const Case cases[] = {
        {"0.10 0.20 0.30 1/300 4242\n", 8, 8},   // only the caller runs
        {"1.50 1.20 0.90 3/310 4242\n", 8, 6},   // two others
        {"7.90 7.00 6.00 8/400 4242\n", 8, 1},   // seven others: one left
        {"16.1 18.4 17.2 17/1234 99\n", 8, 1},   // more than the cores
        {"16.1 18.4 17.2 40/1234 99\n", 1, 1},   // one core: always one
        {"garbled", 8, 8},                       // nothing said: all cores
        {"0.1 0.2 0.3 0/300 1\n", 4, 4},         // no count: all cores
        {nullptr, 6, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.loadAverage ? c.loadAverage : "(none)");
        EXPECT_EQ(FreeCoresOf(c.loadAverage, c.cores), c.free);
    }
    // Asked for a number of threads, that number is used as it is.
    EXPECT_EQ(ThreadsForFreeCores(100000, 1, 5), 5u);
    EXPECT_GE(ThreadsForFreeCores(100000, 1), 1u);
    EXPECT_EQ(ThreadsForFreeCores(10, 512), 1u);
}
