// Script functions for the alarms on screen, on a real alarm window over a
// store whose items carry due and coming alarms: the shown UIDs, dismissing
// (written into the item through the store) and snoozing.
#include "../items/ItemTestSupport.h"
#include "AlarmManager.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "LuaTestHarness.h"
#include "PluginManager.h"
#include "SkinServices.h"
#include "StoreCalendarAccess.h"
#include "FakeStoreServices.h"
#include "TimeConverter.h"
#include "WindowAlarm.h"
#include "WindowServices.h"
#include "XServerProbe.h"

#include <gtest/gtest.h>

#include <libical/ical.h>

namespace
{
// Three events of 10 March 2030, at 10:30, 10:40 and 12:00 in Berlin: at
// 10:00 the alarms of the first two are due, the third's only at 11:30.
const char* const c_Items[] = {
    "BEGIN:VEVENT\r\nUID:alarm-a\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Bank\r\n"
    "DTSTART:20300310T093000Z\r\nDTEND:20300310T100000Z\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Bank\r\nTRIGGER:-PT60M\r\nEND:VALARM\r\nEND:VEVENT\r\n",
    "BEGIN:VEVENT\r\nUID:alarm-b\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Dentist\r\n"
    "DTSTART:20300310T094000Z\r\nDTEND:20300310T100000Z\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Dentist\r\nTRIGGER:-PT45M\r\nEND:VALARM\r\nEND:VEVENT\r\n",
    "BEGIN:VEVENT\r\nUID:alarm-c\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Lunch\r\n"
    "DTSTART:20300310T110000Z\r\nDTEND:20300310T120000Z\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Lunch\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\nEND:VEVENT\r\n",
};

// The smallest skin description the fixture needs: an info block and no windows. SetUp hands it to
// AddSkin as skin.xml and builds the alarm window on the skin that comes back.
const char* const c_Skin = R"SKIN(<skin version="1.0"><info><author>A</author></info></skin>)SKIN";

// The store as the alarm window reaches it through the items' services.
class StoreItemServices : public FakeItemServices
{
public:
    CCalendarManager* GetCalendarManager() const override { return m_Store; }
    // Borrowed. It stays null until SetUp points it at the fixture's own store.
    CCalendarManager* m_Store = nullptr;
};

// The skin set and the alarm state as the windows ask for them.
class AlarmWindowServices : public IWindowServices
{
public:
    SkinData* GetSkinData() const override { return m_SkinData; }
    CWindowManager* GetWindowManager() const override { return nullptr; }
    wxString GetWindowTitle() const override { return "Vantorelle"; }
    void RedrawAll(bool, bool) override {}
    bool RedrawOne(CWindowContainer*, bool, wxPoint&) override { return false; }
    bool IsRedrawingAll() const override { return false; }
    CAlarmManager* GetAlarmManager() const override { return m_Alarms; }

    // Borrowed from the harness, whose m_App owns the skin set. SetUp fetches it after AddSkin.
    SkinData* m_SkinData = nullptr;
    CAlarmManager* m_Alarms = nullptr;
};

// Alarm sounds are never played.
class SilentSound : public IAlarmSoundSink
{
public:
    // Reports success, so a caller sees a sound that started, without any audio output.
    bool Play(const wxString&, bool) override { return true; }
    void Stop() override {}
};

// Puts a real alarm window, store and alarm state under a clock standing at 10:00. The tests act
// through scripts in m_Lua and read the outcome back from m_Alarms, from the window's list or from
// the item text.
class LuaAlarms : public testing::Test
{
protected:
    // The order matters: the global services are registered first, then the store is filled, and
    // only then is the window created, because it collects its alarms from the items already
    // stored.
    void SetUp() override
    {
        CTimeConverter::Initialize();
        CWindowAlarm::SetSoundSink(&m_Sound);
        SetSkinServices(&m_SkinServices);
        SetWindowServices(&m_WindowServices);
        SetStoreServices(&m_StoreServices);
        SetCalendarAccess(&m_Access);
        m_ItemServices.m_Store = &m_Store;
        m_WindowServices.m_Alarms = &m_Alarms;
        m_Lua.m_App.m_Store = &m_Store;
        m_Alarms.ReloadAlarms();
        // Two minutes, unlike any duration the tests pass themselves, so a snooze until 10:02 can
        // only come from this default.
        m_Lua.m_Settings.Model().m_AlarmDefaultSnoozeTime.m_Value = 120;

        for (const char* text : c_Items)
            m_Store.AddComponent(icalcomponent_new_from_string(text), CHandlerArray(), CCalendarManager::ADD_OVERWRITE);
        bool written = true;
        m_Store.FlushComponents(written);

        CSkin* skin = m_Lua.AddSkin("Dusk", {{"skin.xml", c_Skin}});
        ASSERT_NE(skin, nullptr);
        SkinData* skins = m_Lua.m_App.m_SkinData.get();
        m_WindowServices.m_SkinData = skins;
        m_Window = new CWindowAlarm(skin);
        m_Window->Create();
        // The fixture never deletes the window itself. It is entered in the skin set, which
        // TearDown lets go of first.
        skins->m_Alarm = m_Window;
        // Start minus trigger gives 10:30 - 60 min = 9:30 for alarm-a, 10:40 - 45 min = 9:55 for
        // alarm-b and 12:00 - 30 min = 11:30 for alarm-c. At 10:00 only the first two have passed.
        m_Window->ExtractAlarmsFromComponents();
        m_Window->Step();
        m_Lua.Refresh();
    }
    // The skin set goes and the store is emptied while the services are still registered. The
    // global pointers are cleared afterwards, since they point at members that are destroyed once
    // this returns.
    void TearDown() override
    {
        m_Lua.m_App.m_SkinData.reset();
        m_Lua.m_App.m_Store = nullptr;
        m_Store.Clear(wxString(), true);
        SetStoreServices(nullptr);
        SetCalendarAccess(nullptr);
        SetWindowServices(nullptr);
        SetSkinServices(nullptr);
        CWindowAlarm::SetSoundSink(nullptr);
        CTimeConverter::Clear();
        xprobe::Pump();
    }

    // A local time on the day of the events. The items are written in UTC, one hour behind Berlin
    // in March before summer time: 093000Z is At(10, 30).
    wxDateTime At(int hour, int minute, int second = 0)
    {
        return wxDateTime(10, wxDateTime::Mar, 2030, hour, minute, second);
    }
    // Looks only for the name of the property, not for its value. The UID is pasted into a quoted
    // Lua string, so it must hold no single quote.
    std::string Acknowledged(const std::string& uid)
    {
        const std::string text = m_Lua.Eval("Vantorelle_GetComponent('" + uid + "')");
        return text.find("X-VANTORELLE-LASTALARMACK") != std::string::npos ? "acknowledged" : "open";
    }

    // Zone and clock stay the first members: the clock's 10:00 is a local time and has to be built
    // after the zone is set, and both outlive everything declared below.
    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{wxDateTime(10, wxDateTime::Mar, 2030, 10, 0, 0)};
    LuaHarness m_Lua;
    StoreItemServices m_ItemServices;
    DeletingSkinServices m_SkinServices;
    AlarmWindowServices m_WindowServices;
    SilentSound m_Sound;
    CPluginManager m_Plugins;
    CAlarmManager m_Alarms;
    // Takes the addresses of the two members above, which therefore have to be declared before it.
    FakeStoreServices m_StoreServices{&m_Plugins, &m_Alarms};
    CStoreCalendarAccess m_Access{&m_Plugins};
    CCalendarManager m_Store;
    CWindowAlarm* m_Window = nullptr;
};
} // namespace

TEST_F(LuaAlarms, ScriptsListAndDismissTheShownAlarms)
{
    EXPECT_EQ(m_Lua.Eval("table.concat(Vantorelle_GetAlarmItems(), ',')"), "alarm-a,alarm-b")
        << "the due alarms in the window's order; the coming one is not shown";

    ASSERT_TRUE(m_Lua.Run("Vantorelle_DismissAlarm('alarm-a')"));
    EXPECT_EQ(m_Lua.Eval("table.concat(Vantorelle_GetAlarmItems(), ',')"), "alarm-b");
    EXPECT_EQ(Acknowledged("alarm-a"), "acknowledged") << "written into the item through the store";
    EXPECT_EQ(Acknowledged("alarm-b"), "open");

    // Only alarm-b is still shown here, so it is the one the empty UID reaches.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_DismissAlarm('')"));
    EXPECT_EQ(m_Lua.Eval("#Vantorelle_GetAlarmItems()"), "0") << "an empty UID dismisses every shown alarm";
    EXPECT_EQ(Acknowledged("alarm-b"), "acknowledged");
    EXPECT_EQ(Acknowledged("alarm-c"), "open") << "an alarm not yet shown stays";
}

TEST_F(LuaAlarms, SnoozingTakesSecondsTheDefaultOrTheTimeBeforeTheStart)
{
    struct Case
    {
        const char* call;
        const char* uid;
        wxDateTime until;
    };
    // The rows run in order on the same two alarms with the clock fixed at 10:00. Fractions are
    // cut off: 90.9 gives 90 seconds, 10:01:30. What leaves less than one second (0, 0.5, -5)
    // takes the default, 10:02. With true, the 300 seconds count back from the start, 10:40 to
    // 10:35. The number 1 is not taken for true, so it counts from now, 10:05.
    const Case cases[] = {
        {"Vantorelle_SnoozeAlarm('alarm-a', 90.9)", "alarm-a", At(10, 1, 30)},
        {"Vantorelle_SnoozeAlarm('alarm-a', 0)", "alarm-a", At(10, 2)},
        {"Vantorelle_SnoozeAlarm('alarm-a', 0.5)", "alarm-a", At(10, 2)},
        {"Vantorelle_SnoozeAlarm('alarm-a', -5)", "alarm-a", At(10, 2)},
        {"Vantorelle_SnoozeAlarm('alarm-b', 300, true)", "alarm-b", At(10, 35)},
        {"Vantorelle_SnoozeAlarm('alarm-b', 300, 1)", "alarm-b", At(10, 5)},
        {"Vantorelle_SnoozeAlarm('alarm-b', 300, false)", "alarm-b", At(10, 5)},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(m_Lua.Run(c.call)) << c.call;
        EXPECT_EQ(m_Alarms.GetAlarmSnoozeTime(c.uid).FormatISOCombined(), c.until.FormatISOCombined()) << c.call;
        // Looks at the first entry only. Once both alarms are snoozed the list is empty, its first
        // entry is nil, and the comparison still gives false.
        EXPECT_EQ(m_Lua.Eval(std::string("Vantorelle_GetAlarmItems()[1] == '") + c.uid + "'"), "false")
            << "a snoozed alarm leaves the window: " << c.call;
    }
    EXPECT_EQ(Acknowledged("alarm-a"), "open") << "snoozing writes nothing into the item";

    CapturedLog log;
    // Beyond a hundred years a snooze lasts a hundred years; a number that
    // is no number snoozes nothing.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SnoozeAlarm('alarm-a', 1e300)"));
    // The limit is 100 years of 365.25 days at 86400 seconds each. It does not fit a signed 32-bit
    // number, hence the LL.
    EXPECT_EQ(m_Alarms.GetAlarmSnoozeTime("alarm-a").FormatISOCombined(),
              (At(10, 0) + wxTimeSpan::Seconds(3155760000LL)).FormatISOCombined());
    EXPECT_TRUE(log.Contains("WARNING: Lua_SnoozeAlarm(): The time is longer than 3155760000 seconds")) << log.All();
    // In Lua 0/0 is NaN. Both forms are refused, so the 10:05 set by the last row of the table
    // remains.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SnoozeAlarm('alarm-b', 0/0)\nVantorelle_SnoozeAlarm('alarm-b', -0/0, true)"));
    EXPECT_EQ(m_Alarms.GetAlarmSnoozeTime("alarm-b").FormatISOCombined(), At(10, 5).FormatISOCombined());
    EXPECT_TRUE(log.Contains("WARNING: Lua_SnoozeAlarm(): The time is not a number.")) << log.All();
    // Unlike in dismissing, an empty UID does not stand for all alarms here.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SnoozeAlarm('', 300)"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_SnoozeAlarm(): The GUID parameter is missing."));
    EXPECT_FALSE(m_Lua.Run("Vantorelle_SnoozeAlarm('alarm-c')")) << "the seconds are required";
}
