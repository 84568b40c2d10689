// A calendar that the real program reads again on its worker thread reaches
// the store while the program's time stands still or is set back: the wait
// before worker items are merged is counted on a monotonic clock, not on
// the date the program shows.
#include "AppHarness.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "PluginInterface.h"
#include "XServerProbe.h"

#include <string>
#include <vector>

namespace
{
// Gives "now" back to the real clock however the case ends.
struct Unpin
{
    ~Unpin() { CClock::SetNow(wxDateTime()); }
};

std::string Calendar(const std::vector<const char*>& uids, const wxDateTime& start)
{
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle//Test//EN\r\n";
    for (const char* uid : uids)
        text += std::string("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTAMP:20300101T000000Z\r\nDTSTART:" +
                start.Format("%Y%m%dT%H%M00").ToStdString() + "\r\nSUMMARY:" + uid + "\r\nEND:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}
} // namespace

TEST(AppCalendarRead, ItemsReachTheStoreWhileTheClockIsPinnedOrSetBack)
{
    struct Case
    {
        const char* name;
        wxTimeSpan shift; // where "now" is pinned, from the wall clock
    };
    const Case cases[] = {
        {"pinned to the start of its minute", wxTimeSpan()},
        {"set back an hour", wxTimeSpan::Hours(-1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxDateTime now = wxDateTime::Now() + c.shift;
        now.SetSecond(0);
        now.SetMillisecond(0);
        const wxDateTime start = now + wxTimeSpan::Hours(2);
        AppHarness harness;
        Unpin unpin;
        const wxString file = harness.m_Settings + "Default.ics";
        ASSERT_TRUE(WriteFile(file, Calendar({}, start)));
        ASSERT_TRUE(harness.Start());
        CClock::SetNow(now);
        // The calendar changes and is read again, as when its file monitor
        // notices a change: the reload's own merge runs before the worker
        // hands the items in, so the control window's tick has to merge
        // them.
        ASSERT_TRUE(WriteFile(file, Calendar({"first", "second", "third"}, start)));
        Vantorelle_ReloadComponents("Default");
        CCalendarManager* store = wxGetApp().m_CalendarManager;
        ASSERT_NE(store, nullptr);
        // Stored, not only waiting to be merged.
        EXPECT_TRUE(xprobe::WaitFor(
            [&]
            {
                return store->m_Components.count("first") && store->m_Components.count("second") &&
                       store->m_Components.count("third");
            },
            20000));
    }
}
