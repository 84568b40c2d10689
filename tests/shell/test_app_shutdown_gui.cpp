// What the program does with calendar writes that still wait when it quits
// or when a full settings refresh drops the calendars: they are written.
#include "AppHarness.h"
#include "CalendarHandler.h"
#include "CalendarManager.h"

#include <libical/ical.h>

namespace
{
// Hands the store a new event for the default calendar, to be written
// back, without merging it: the write waits in the store's queue.
void QueueNewEvent(const char* uid)
{
    CVantorelle& app = wxGetApp();
    CCalendarHandler* calendar = app.m_CalendarManager->FindHandler("Default");
    ASSERT_NE(calendar, nullptr);
    const std::string text = std::string("BEGIN:VEVENT\r\nUID:") + uid +
                             "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240105T100000Z\r\n"
                             "DTEND:20240105T110000Z\r\nSUMMARY:Queued\r\nEND:VEVENT\r\n";
    icalcomponent* event = icalcomponent_new_from_string(text.c_str());
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(app.m_CalendarManager->AddComponent(event, CHandlerArray{calendar}, 3));
}
} // namespace

TEST(Shutdown, QuittingWritesTheQueuedWrites)
{
    AppHarness harness;
    ASSERT_TRUE(harness.Start());
    QueueNewEvent("queued-at-quit@vantorelle.test");
    harness.Stop();
    const std::string calendar = ReadFile(harness.m_Settings + "Default.ics");
    EXPECT_NE(calendar.find("UID:queued-at-quit@vantorelle.test"), std::string::npos);
}

TEST(Shutdown, FullRefreshWritesTheQueuedWritesBeforeDroppingTheCalendars)
{
    AppHarness harness;
    ASSERT_TRUE(harness.Start());
    QueueNewEvent("queued-at-refresh@vantorelle.test");
    ASSERT_TRUE(wxGetApp().RefreshSettings(true));
    const std::string calendar = ReadFile(harness.m_Settings + "Default.ics");
    EXPECT_NE(calendar.find("UID:queued-at-refresh@vantorelle.test"), std::string::npos);
}
