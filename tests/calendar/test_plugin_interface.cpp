// The exports that plug-in code calls: what they post to the control
// window, what they hand to the store, and their small conversions.
#include "CalendarFileSupport.h"
#include "CalendarHandler.h"
#include "CalendarTestSupport.h"
#include "Clock.h"
#include "Config.h"
#include "PluginInterface.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

// The five calls come from a worker and the receiver handles them on the test's thread, so the
// test covers both the layout of each request and the fact that queue order equals call order.
TEST(PluginInterface, PostsRequestsToTheControlWindowInOrder)
{
    FakeCoreServices services;
    TestReceiver receiver;
    services.m_ControlWindow = &receiver;

    // Posted from another thread, handled on this one.
    std::thread worker(
        []
        {
            Vantorelle_Message("Title\nText", 0x204, true);
            Vantorelle_ReloadComponents("Work");
            // An empty value still leaves its separator, so the posted text is "Section;Key;" and
            // not "Section;Key".
            Vantorelle_WriteSetting("Section", "Key", "");
            Vantorelle_SetTrayStatus(2, "Work");
            Vantorelle_EventWritten(false, "Work");
        });
    worker.join();
    // An assertion, since the checks below index up to r[4] and would read past the end if a
    // request were missing.
    ASSERT_TRUE(WaitFor(receiver, [&] { return receiver.m_Requests.size() == 5; }));
    const std::vector<TestReceiver::Request>& r = receiver.m_Requests;
    EXPECT_EQ(r[0].id, 2002);
    EXPECT_EQ(r[0].text, "Title\nText");
    EXPECT_EQ(r[0].extraLong, 0x204);
    EXPECT_EQ(r[1].id, 2004);
    EXPECT_EQ(r[1].text, "Work");
    EXPECT_EQ(r[2].id, 2005);
    EXPECT_EQ(r[2].text, "Section;Key;");
    EXPECT_EQ(r[3].id, 2010);
    EXPECT_EQ(r[3].integer, 2);
    EXPECT_EQ(r[4].id, 2011);
    EXPECT_EQ(r[4].extraLong, 0);
}

TEST(PluginInterface, HandsItemsToTheStoreShiftedByTheCalendarsOffset)
{
    ScopedTimeZone zone("UTC");
    TestStore store;
    CCalendarHandler calendar(nullptr, L"Work", L"iCalendar Format");
    // The offset counts minutes: 60 moves the 10:00 UTC start to 11:00 in the stored item.
    calendar.m_TimeOffset = 60;

    icalcomponent* item = MakeEvent("shifted-1");
    icalcomponent_set_dtstart(item, icaltime_from_string("20250310T100000Z"));
    Vantorelle_AddComponent(item, &calendar, 0);
    // Without a calendar nothing happens and the caller keeps the item.
    icalcomponent* kept = MakeEvent("kept-1");
    Vantorelle_AddComponent(kept, nullptr, 0);
    // A removal also arrives at the store as an item, told apart by its flag: 6 here, against the
    // 0 passed through by the add above.
    Vantorelle_RemoveComponent(MakeEvent("gone-1"), &calendar);
    icalcomponent_free(kept);

    ASSERT_EQ(store.Count(), 2u);
    EXPECT_STREQ(icaltime_as_ical_string(icalcomponent_get_dtstart(store.m_Items[0])), "20250310T110000Z");
    EXPECT_EQ(store.m_Flags[0], 0);
    EXPECT_EQ(store.m_Flags[1], 6);
}

TEST(PluginInterface, Conversions)
{
    // The space stays as it is while the percent sign and the slash are escaped; letters outside
    // ASCII are kept too, as the third case shows.
    EXPECT_EQ(Vantorelle_UrlEncode("a b%c/d"), "a b%25c%2Fd");
    EXPECT_EQ(Vantorelle_UrlEncode("50%"), "50%25");
    EXPECT_EQ(Vantorelle_UrlEncode(wxString::FromUTF8("ä:@")), wxString::FromUTF8("ä%3A%40"));

    wxString digest;
    Vantorelle_CalculateMD5(reinterpret_cast<const unsigned char*>("abc"), 3, digest);
    EXPECT_EQ(digest, "900150983cd24fb0d6963f7d28e17f72");

    wxString first;
    wxString second;
    Vantorelle_CreateGUID(first);
    Vantorelle_CreateGUID(second);
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
}

TEST(PluginInterface, PathsBelongToTheCallingThread)
{
    FakeCoreServices services;
    // The worker asks for a different path through the same export. The string behind this pointer
    // must not change, which it would if all threads shared one buffer.
    wxString* mine = Vantorelle_GetPath(9);
    wxString other;
    std::thread worker([&] { other = *Vantorelle_GetPath(10); });
    worker.join();
    EXPECT_EQ(*mine, services.GetPath(9));
    EXPECT_TRUE(mine->EndsWith("/"));
}

TEST(PluginInterface, TheStartupDelayCountsOnTheSteadyClockWhateverTheDate)
{
    FakeCoreServices services;
    CConfig config(false);
    config.m_StartupDelaySecs.m_Value = 5;
    services.m_Config = &config;
    // The program's date is pinned far from the system's: the delay does
    // not follow it.
    ScopedClock clock(wxDateTime(1, wxDateTime::Jan, 2001, 0, 0));
    const long long now = CClock::SteadyMillis() / 1000;
    const struct
    {
        // With a delay of 5 the boundary itself counts as passed. If a second ticks over during
        // the test, 3 becomes 4 and 5 becomes 6, so neither result changes.
        long long startedAgo;
        bool passed;
    } cases[] = {{0, false}, {3, false}, {5, true}, {3600, true}};
    for (const auto& c : cases)
    {
        services.m_StartTime = now - c.startedAgo;
        EXPECT_EQ(Vantorelle_HasStartupDelayPassed(), c.passed) << c.startedAgo;
    }
    // The configuration is destroyed before the services, so the pointer to it is cleared first.
    services.m_Config = nullptr;
}
