// The texts records share for ties: equal texts are one, and each holder
// keeps reading its own while the others change or go.

#include "CalendarComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
const wxString& Text(const CSharedText& text)
{
    return text;
}

// Whether two holders hold the one string.
bool Same(const CSharedText& first, const CSharedText& second)
{
    return &Text(first) == &Text(second);
}
} // namespace

TEST(SharedText, EqualTextsAreOneAndOutliveTheirOtherHolders)
{
    auto first = std::make_unique<CSharedText>();
    *first = wxString("team meeting");
    CSharedText second;
    second = wxString("team meeting");
    CSharedText other;
    other = wxString("standup");
    EXPECT_TRUE(Same(*first, second));
    EXPECT_FALSE(Same(*first, other));

    CSharedText copy(*first);
    EXPECT_TRUE(Same(copy, *first));
    first.reset();
    second = wxString("standup");
    EXPECT_TRUE(Same(second, other));
    EXPECT_EQ(Text(copy), "team meeting");

    CSharedText moved(std::move(copy));
    EXPECT_EQ(Text(moved), "team meeting");
    EXPECT_EQ(Text(copy), "");
    copy = moved;
    moved = wxString();
    EXPECT_EQ(Text(moved), "");
    EXPECT_EQ(Text(copy), "team meeting");
    copy = CSharedText();

    // Nobody holds it now: set again, it reads as before.
    CSharedText again;
    again = wxString("team meeting");
    EXPECT_EQ(Text(again), "team meeting");
    EXPECT_EQ(Text(other), "standup");
}

// The threads that hand items in, the main thread and the freeing thread set
// and drop texts at the same time.
TEST(SharedText, ThreadsSetAndDropTheSameTextsAtOnce)
{
    const wxString texts[] = {"yoga", "standup", "code review"};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
    {
        threads.emplace_back(
            [&texts, t]
            {
                std::vector<CSharedText> held(64);
                for (int round = 0; round < 2000; round++)
                {
                    CSharedText& text = held[(round * 7 + t) % held.size()];
                    if (round % 5 == 0)
                        text = CSharedText();
                    else
                        text = texts[(round + t) % 3];
                }
                for (size_t i = 0; i < held.size(); i++)
                {
                    const wxString& read = Text(held[i]);
                    EXPECT_TRUE(read.empty() || read == texts[0] || read == texts[1] || read == texts[2])
                        << read;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    CSharedText after;
    after = texts[1];
    EXPECT_EQ(Text(after), "standup");
}

// Texts set on several threads at once are still one string for each text,
// whichever thread set it first, and a text every thread dropped is kept
// again when set anew.
TEST(SharedText, EqualTextsSetOnSeveralThreadsAreOne)
{
    const int threadCount = 4;
    const int textCount = 300;
    std::vector<std::vector<CSharedText>> held(threadCount, std::vector<CSharedText>(textCount));
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; t++)
    {
        threads.emplace_back(
            [&held, t]
            {
                // Each thread goes through the texts in its own order.
                for (int n = 0; n < textCount; n++)
                {
                    const int i = (n * 7 + t * 31) % textCount;
                    held[t][i] = wxString::Format("text %d", i);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < textCount; i++)
    {
        EXPECT_EQ(Text(held[0][i]), wxString::Format("text %d", i));
        for (int t = 1; t < threadCount; t++)
            EXPECT_TRUE(Same(held[0][i], held[t][i])) << "text " << i << ", thread " << t;
        if (i > 0)
            EXPECT_FALSE(Same(held[0][i], held[0][i - 1])) << "text " << i;
    }
    held.clear();
    CSharedText again;
    again = wxString("text 5");
    EXPECT_EQ(Text(again), "text 5");
}
