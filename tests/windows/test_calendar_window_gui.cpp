// A calendar window made from a skin, on the X server, over a store with
// events in two other time zones: read back from the screen, and written to
// "calendar-window.png" in the working folder for a person to look at.
#include "CalendarManager.h"
#include "Clock.h"
#include "ItemCalendar.h"
#include "ItemScheduleEvent.h"
#include "ItemServices.h"
#include "PluginManager.h"
#include "SkinXML.h"
#include "SkinXMLWindows.h"
#include "StoreCalendarAccess.h"
#include "StoreServices.h"
#include "TimeConverter.h"
#include "WindowContainer.h"
#include "WindowTestSupport.h"
#include "XServerProbe.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <libical/ical.h>

#include <memory>

namespace
{
const char* const c_Skin = R"(<?xml version="1.0" encoding="UTF-8"?>
<skin version="1.0">
  <elements>
    <gradient id="background" color1="38,50,72,255" color2="16,22,34,255" direction="VERTICAL"/>
    <solid id="cell" color="255,255,255,18"/>
    <solid id="weekend" color="255,190,120,30"/>
    <solid id="today" color="90,150,255,120"/>
    <solid id="box" color="70,130,220,210"/>
    <solid id="trip" color="60,170,110,220"/>
    <font id="title" size="14" weight="BOLD"/>
    <font id="day" size="9" weight="BOLD"/>
    <font id="small" size="7"/>
  </elements>
  <window id="Calendar" w="720" h="560">
    <image id="back" element="background" scaling="STRETCH" x="0" y="0" w="720" h="560"/>
    <month id="month" element="title" color="235,240,250,255" align="TOP-LEFT" x="24" y="14" w="300" h="30"/>
    <year id="year" element="title" color="150,170,200,255" align="TOP-RIGHT" x="396" y="14" w="300" h="30"/>
    <calendar id="grid" x="20" y="56" w="680" h="490" layout="GRID">
      <weekdays height="26"><appearance element="small" color="160,180,210,255" align="CENTER"/></weekdays>
      <weeknums width="30"><appearance element="small" color="110,125,150,255" align="CENTER"/></weeknums>
      <days><appearance element="cell" scaling="STRETCH" margins="0,0,0,0" layer="0"/>
            <appearance element="day" color="230,235,245,255" align="TOP-LEFT" offset="5,3" layer="1"/></days>
      <exdays><appearance element="day" color="90,100,120,255" align="TOP-LEFT" offset="5,3" layer="1"/></exdays>
      <weekends><appearance element="weekend" scaling="STRETCH" layer="0"/>
                <appearance element="day" color="255,200,160,255" align="TOP-LEFT" offset="5,3" layer="1"/></weekends>
      <today><appearance element="today" scaling="STRETCH" layer="0" priority="5"/></today>
      <events><appearance element="day" color="255,225,120,255" align="TOP-LEFT" offset="5,3" layer="1" priority="2"/></events>
      <eventtext element="box" scaling="STRETCH" x1="0" y1="0" x2="0" y2="1" origin2="BOTTOM-RIGHT"
                 textmargins="3,1,3,0" areamargins="2,22,2,2" maxheight="16">
        <appearance element="small" color="255,255,255,255" align="TOP-LEFT"/>
      </eventtext>
      <category id="Travel"><appearance element="trip" target="64" priority="10"/></category>
    </calendar>
  </window>
</skin>
)";

class CalendarServices : public IItemServices, public IStoreServices
{
public:
    CalendarServices() { m_Plugins.RescanPlugins(); }
    wxDateTime GetDisplayDate() const override { return m_Display; }
    void SetDisplayMonth(const wxDateTime& date) override { m_Display = date; }
    bool HasTooltipWindow() const override { return false; }
    TooltipClient* GetCurrentTooltip() const override { return nullptr; }
    void DisableTooltip() override {}
    void EnableTooltip(bool) override {}
    TooltipClient* CreateTooltip(CComponentArray&, IItemWindow*, const wxRect&, const wxDateTime&) override
    {
        return nullptr;
    }
    ItemMenuContext* GetMenuContext() override { return &m_Context; }
    void SetMenuDate(const wxDateTime&) override {}
    void OpenEventDialog(const wxString&, const wxDateTime*, bool, const wxString&, const wxDateTime*) override {}
    void OpenTodoDialog(const wxString&, eTodoListSorting, const wxVariant*, const wxString&,
                        const wxString&) override
    {
    }
    void ExecuteAction(const Action*) override {}
    CCalendarManager* GetCalendarManager() const override { return m_Store; }
    CTaskManager* GetTaskManager() const override { return nullptr; }

    CPluginManager* GetPluginManager() const override { return const_cast<CPluginManager*>(&m_Plugins); }
    void NotifyLists(const wxString&) override {}
    void ExtractAlarmsFromComponents() override {}
    void RemoveAlarm(const wxString&) override {}
    void NotifyManager() override {}
    wxDateTime GetAlarmDismissTime(const CalendarComponent*) override { return wxDateTime(); }
    void SetAlarmSnoozeTime(const wxDateTime&, const wxString&) override {}
    CStringMap GetAllCategories() override { return CStringMap(); }

    wxDateTime m_Display;
    ItemMenuContext m_Context;
    CCalendarManager* m_Store = nullptr;
    CPluginManager m_Plugins;
};

const char* const c_Events[] = {
    // New York and Tokyo: shown at this zone's times.
    "BEGIN:VEVENT\r\nUID:ny\r\nSUMMARY:Stand-up NY\r\nDTSTART;TZID=America/New_York:20240304T100000\r\n"
    "DTEND;TZID=America/New_York:20240304T103000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH\r\nEND:VEVENT\r\n",
    "BEGIN:VEVENT\r\nUID:tokyo\r\nSUMMARY:Call Tokyo\r\nDTSTART;TZID=Asia/Tokyo:20240313T090000\r\n"
    "DTEND;TZID=Asia/Tokyo:20240313T100000\r\nEND:VEVENT\r\n",
    "BEGIN:VEVENT\r\nUID:trip\r\nSUMMARY:Trip to Lisbon\r\nCATEGORIES:Travel\r\nDTSTART;VALUE=DATE:20240320\r\n"
    "DTEND;VALUE=DATE:20240326\r\nEND:VEVENT\r\n",
    "BEGIN:VEVENT\r\nUID:dentist\r\nSUMMARY:Dentist\r\nDTSTART:20240314T083000\r\nDTEND:20240314T090000\r\n"
    "END:VEVENT\r\n",
};

// The services around a calendar window: settings, the window services,
// a store with the events above in one calendar, the displayed month.
class CalendarWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        CTimeConverter::Initialize();
        SetCalendarAccess(&m_Access);
        SetStoreServices(&m_Calendar);
        m_Home = m_Store.CreateHandler("Home", "iCalendar Format");
        ASSERT_NE(m_Home, nullptr);
        for (const char* text : c_Events)
            m_Store.AddComponent(icalcomponent_new_from_string(text), CHandlerArray{m_Home}, 0);
        bool written = true;
        m_Store.FlushComponents(written);
        m_Calendar.m_Store = &m_Store;
        m_Calendar.m_Display = wxDateTime(1, wxDateTime::Mar, 2024);
        SetItemServices(&m_Calendar);
        SetSkinWindowFactory(&m_Factory);
    }
    void TearDown() override
    {
        m_Window.reset();
        m_Reader.reset();
        SetSkinWindowFactory(nullptr);
        SetItemServices(nullptr);
        SetStoreServices(nullptr);
        SetCalendarAccess(nullptr);
        m_Store.Clear(wxString(), true);
    }
    // The skin's "Calendar" window, shown at (100, 100) and drawn.
    CWindowContainer* Open(const wxString& skinFile, const wxString& skinName)
    {
        m_Reader = std::make_unique<CSkinXML>(skinFile, skinName, false);
        EXPECT_TRUE(m_Reader->LoadSkin(false));
        m_Reader->ReadElements();
        m_Reader->ReadColors();
        m_Reader->ReadCategories(false);
        m_Window.reset(m_Reader->CreateWindow("Calendar"));
        if (!m_Window)
            return nullptr;
        EXPECT_TRUE(m_Window->Initialize(false));
        m_Window->Move(wxPoint(100, 100));
        m_Window->ShowWindow(false);
        m_Window->RedrawWindow(false, true);
        const unsigned long xid = m_Window->GetImpl().GetXWindow();
        EXPECT_TRUE(xprobe::WaitFor([&] { return xprobe::QueryWindow(xid).mapped; }));
        xprobe::PumpFor(300);
        return m_Window.get();
    }
    // Writes what the screen shows of the window to the working folder.
    void Shoot(const wxString& name)
    {
        const wxRect shown(wxPoint(100, 100), m_Window->GetSize());
        EXPECT_TRUE(xprobe::SaveScreen(shown, wxFileName::GetCwd() + "/" + name));
    }

    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{wxDateTime(14, wxDateTime::Mar, 2024, 12)};
    WindowTestServices m_Services;
    CalendarServices m_Calendar;
    CStoreCalendarAccess m_Access{&m_Calendar.m_Plugins};
    CCalendarManager m_Store;
    CCalendarHandler* m_Home = nullptr;
    CSkinXMLWindowFactory m_Factory;
    std::unique_ptr<CSkinXML> m_Reader;
    std::unique_ptr<CWindowContainer> m_Window;
};
} // namespace

namespace
{
// Pixels of a cell whose blue (or red) is strong and well above their red
// (or blue).
int ClearPixels(const wxImage& shot, const wxRect& cell, bool blue)
{
    int count = 0;
    for (int y = cell.y; y < cell.GetBottom() && y < shot.GetHeight(); y++)
        for (int x = cell.x; x < cell.GetRight() && x < shot.GetWidth(); x++)
        {
            const int strong = blue ? shot.GetBlue(x, y) : shot.GetRed(x, y);
            const int other = blue ? shot.GetRed(x, y) : shot.GetBlue(x, y);
            if (strong > 150 && strong - other > 60)
                count++;
        }
    return count;
}

// Pixels of a cell that are clearly blue: the default skins' accent, in
// which the day numbers of days with events are written.
int BluePixels(const wxImage& shot, const wxRect& cell)
{
    return ClearPixels(shot, cell, true);
}

// Pixels of a cell that are clearly red: Prismatica's holiday colour.
int RedPixels(const wxImage& shot, const wxRect& cell)
{
    return ClearPixels(shot, cell, false);
}

// Where the GRID calendar draws the cell of a day of March 2024.
wxRect MarchCell(CItemCalendar* grid, int day)
{
    const wxRect first = grid->GetFirstDayRect();
    const int n = (wxDateTime(day, wxDateTime::Mar, 2024) - grid->GetFirstDrawnDate()).GetDays();
    return wxRect(first.x + (n % 7) * first.width, first.y + (n / 7) * first.height, first.width,
                  first.height);
}
} // namespace

// The program's default calendar windows, Prismatica for desktops like
// this one (plain Xvfb draws no per-pixel alpha), Duskline4 for composited
// ones: the days with events are marked on the screen, the others not.
TEST_F(CalendarWindow, TheDefaultSkinsCalendarWindows)
{
    struct Case
    {
        const char* m_Skin;
        const char* m_Shot;
    };
    const Case cases[] = {
        {"Prismatica", "calendar-window.png"},
        {"Duskline4", "calendar-window-duskline4.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Skin);
        CWindowContainer* window =
            Open(wxString(VT_SOURCE_DIR "/Resources/skins/") + c.m_Skin + "/skin.xml", c.m_Skin);
        ASSERT_NE(window, nullptr);
        CItemCalendar* grid = dynamic_cast<CItemCalendar*>(window->FindItem("calendar"));
        ASSERT_NE(grid, nullptr);
        // The New York stand-up on Mondays and Thursdays, Tokyo's call (01:00
        // here on 13 March), the trip, the dentist.
        const int withEvents[] = {4, 7, 11, 13, 18, 20, 25, 28};
        const int without[] = {5, 6, 12, 19, 26, 27};
        for (int day : withEvents)
            EXPECT_FALSE(grid->GetComponentsForDay(wxDateTime(day, wxDateTime::Mar, 2024)).empty()) << day;
        for (int day : without)
            EXPECT_TRUE(grid->GetComponentsForDay(wxDateTime(day, wxDateTime::Mar, 2024)).empty()) << day;
        Shoot(c.m_Shot);

        wxImage shot;
        ASSERT_TRUE(shot.LoadFile(wxFileName::GetCwd() + "/" + c.m_Shot, wxBITMAP_TYPE_PNG));
        for (int day : withEvents)
            EXPECT_GT(BluePixels(shot, MarchCell(grid, day)), 4) << day;
        for (int day : without)
            EXPECT_EQ(BluePixels(shot, MarchCell(grid, day)), 0) << day;
        m_Window.reset();
        m_Reader.reset();
    }
}

// A series of the skin's "Holiday" category marks each of its days in the
// category's colour, and a changed series is drawn as it is now.
TEST_F(CalendarWindow, CategoryLookOfASeriesFollowsItsChange)
{
    const auto holiday = [&](const char* categories)
    {
        const std::string text = std::string("BEGIN:VEVENT\r\nUID:days-off\r\nSUMMARY:Days off\r\n") +
                                 categories +
                                 "DTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240306\r\n"
                                 "RRULE:FREQ=DAILY;COUNT=2\r\nEND:VEVENT\r\n";
        m_Store.AddComponent(icalcomponent_new_from_string(text.c_str()), CHandlerArray{m_Home}, 0);
        bool written = true;
        m_Store.FlushComponents(written);
    };
    holiday("CATEGORIES:Holiday\r\n");
    CWindowContainer* window =
        Open(wxString(VT_SOURCE_DIR "/Resources/skins/Prismatica/skin.xml"), "Prismatica");
    ASSERT_NE(window, nullptr);
    CItemCalendar* grid = dynamic_cast<CItemCalendar*>(window->FindItem("calendar"));
    ASSERT_NE(grid, nullptr);
    // Red and blue pixels of 5 and 6 March on the screen.
    const auto looks = [&](const char* name, int red[2], int blue[2])
    {
        Shoot(name);
        wxImage shot;
        ASSERT_TRUE(shot.LoadFile(wxFileName::GetCwd() + "/" + name, wxBITMAP_TYPE_PNG));
        for (int i = 0; i < 2; i++)
        {
            red[i] = RedPixels(shot, MarchCell(grid, 5 + i));
            blue[i] = BluePixels(shot, MarchCell(grid, 5 + i));
        }
    };
    // The ring that marks a day with events is red too: the holiday's red
    // number comes on top of it.
    int red[2][2] = {};
    int blue[2][2] = {};
    looks("calendar-holiday.png", red[0], blue[0]);
    holiday("");
    window->RedrawWindow(false, true);
    xprobe::PumpFor(300);
    looks("calendar-holiday-gone.png", red[1], blue[1]);
    for (int i = 0; i < 2; i++)
    {
        SCOPED_TRACE(5 + i);
        EXPECT_EQ(blue[0][i], 0);
        EXPECT_GT(red[0][i], red[1][i] + 20);
        EXPECT_GT(blue[1][i], 4);
    }
}

// A calendar with event boxes: the boxes show the events' times here.
TEST_F(CalendarWindow, EventBoxesOnTheScreen)
{
    m_Services.m_Config.m_ScheduleShowStartTime.Set(wxString(), wxString(), true);
    const wxString folder = m_Services.m_Core.GetPath(PATH_SETTINGS) + "Calendars";
    wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(WriteFile(folder + "/skin.xml", c_Skin));
    CWindowContainer* window = Open(folder + "/skin.xml", "Calendars");
    ASSERT_NE(window, nullptr);
    CItemCalendar* grid = dynamic_cast<CItemCalendar*>(window->FindItem("grid"));
    ASSERT_NE(grid, nullptr);
    // The boxes: the New York stand-up at 16:00 here (a box shows its
    // series' time of day), Tokyo's call at 1:00 (the default time format
    // drops the hour's leading zero), the trip across a row end
    // in two boxes; the stand-up's occurrences after New York's change to
    // summer time (10 March) start at 15:00 here.
    std::vector<wxString> texts;
    int laterStandUps = 0;
    for (CItem* item : grid->GetEventBoxes())
    {
        CItemScheduleEvent* box = static_cast<CItemScheduleEvent*>(item);
        texts.push_back(box->GetText());
        if (box->GetText() == "16:00 Stand-up NY" && box->GetDate().GetDay() > 10)
        {
            EXPECT_EQ(box->GetDate().GetHour(), 15);
            laterStandUps++;
        }
    }
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "16:00 Stand-up NY"), 10);
    EXPECT_EQ(laterStandUps, 6);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1:00 Call Tokyo"), texts.end());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Trip to Lisbon"), 2);

    // Today's cell (14 March) is tinted blue on the screen.
    const wxRect first = grid->GetFirstDayRect();
    const wxPoint today(100 + first.x + 3 * first.width + first.width - 8,
                        100 + first.y + 2 * first.height + first.height / 2);
    const wxColour tint = xprobe::ScreenPixel(today.x, today.y);
    EXPECT_GT(tint.Blue(), tint.Red() + 30) << xprobe::Describe(tint);

    Shoot("calendar-window-boxes.png");
}

namespace
{
// A month calendar with red event boxes inside a group, or as the one copy
// of a copy group, placed 60 and 80 pixels into the window.
wxString SkinWithCalendarIn(const wxString& opening, const wxString& closing)
{
    return wxString(R"(<?xml version="1.0" encoding="UTF-8"?>
<skin version="1.0">
  <elements>
    <solid id="paper" color="240,240,240,255"/>
    <solid id="box" color="255,0,0,255"/>
    <font id="day" size="9"/>
  </elements>
  <window id="Calendar" w="720" h="560">
    <image id="back" element="paper" scaling="STRETCH" x="0" y="0" w="720" h="560"/>
    )") + opening + R"(
      <calendar id="grid" x="0" y="0" w="600" h="420" layout="GRID">
        <days><appearance element="day" color="40,40,40,255" align="TOP-LEFT" layer="1"/></days>
        <eventtext element="box" scaling="STRETCH" x1="0" y1="0" x2="0" y2="0" origin2="BOTTOM-RIGHT"
                   areamargins="2,22,2,2" maxheight="10"/>
      </calendar>
    )" + closing + R"(
  </window>
</skin>
)";
}
} // namespace

// Event boxes and day cells of a calendar in a group share one frame: on the
// screen the boxes lie in their days, a press on a drawn box takes it up,
// and so after the store changed and the calendar gathered again while it
// was drawn.
TEST_F(CalendarWindow, EventBoxesOfACalendarInAGroupLieInTheirDays)
{
    struct Case
    {
        const char* what;
        const char* opening;
        const char* closing;
        const char* id;
    };
    const Case cases[] = {
        {"group", R"(<group id="frame" x="60" y="80" w="600" h="420">)", "</group>", "grid"},
        {"copy group", R"(<copygroup id="frame" x="60" y="80" w="600" h="420" xcount="1" ycount="1">)",
         "</copygroup>", "grid.1.1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString folder = m_Services.m_Core.GetPath(PATH_SETTINGS) + "Grouped";
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(WriteFile(folder + "/skin.xml", SkinWithCalendarIn(c.opening, c.closing).ToStdString()));
        CWindowContainer* window = Open(folder + "/skin.xml", "Grouped");
        ASSERT_NE(window, nullptr);
        CItemCalendar* grid = dynamic_cast<CItemCalendar*>(window->FindItem(c.id));
        ASSERT_NE(grid, nullptr);

        // The screen's cell of a day: the calendar's own cell moved by the
        // group and the window.
        const auto onScreen = [&](int day)
        {
            wxRect cell = MarchCell(grid, day);
            cell.Offset(wxPoint(100 + 60, 100 + 80));
            return cell;
        };
        const auto redIn = [](const wxRect& rect)
        {
            return xprobe::CountScreenPixels(rect, [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; });
        };
        const auto boxesInTheirDays = [&](const char* when)
        {
            SCOPED_TRACE(when);
            // The dentist on the 14th, the call to Tokyo on the 13th; the
            // 12th (a Tuesday without stand-up) has none.
            EXPECT_GT(redIn(onScreen(14)), 50);
            EXPECT_GT(redIn(onScreen(13)), 50);
            EXPECT_EQ(redIn(onScreen(12)), 0);
            // Nothing red above or left of the group.
            EXPECT_EQ(redIn(wxRect(100, 100, 720, 80)), 0);
            EXPECT_EQ(redIn(wxRect(100, 180, 60, 420)), 0);
        };
        boxesInTheirDays("first drawing");

        // The store drops and replaces items: the next drawing gathers again.
        m_Store.AddComponent(icalcomponent_new_from_string("BEGIN:VEVENT\r\nUID:lunch\r\nSUMMARY:Lunch\r\n"
                                                           "DTSTART:20240327T120000\r\nDTEND:20240327T130000\r\n"
                                                           "END:VEVENT\r\n"),
                             CHandlerArray{m_Home}, 0);
        bool written = true;
        m_Store.FlushComponents(written);
        window->RedrawWindow(false, true);
        xprobe::PumpFor(300);
        boxesInTheirDays("after gathering while drawing");
        EXPECT_GT(redIn(onScreen(27)), 50);

        // A press on the dentist's box as drawn takes the box up.
        const wxRect day = onScreen(14);
        const wxPoint press(day.x + day.width / 2, day.y + 22 + 4);
        ASSERT_TRUE(xprobe::XDoTool(wxString::Format("mousemove %i %i", press.x, press.y)));
        xprobe::PumpFor(150);
        ASSERT_TRUE(xprobe::XDoTool("mousedown 1"));
        EXPECT_TRUE(xprobe::WaitFor([&] { return grid->IsDragging(); }));
        ASSERT_TRUE(xprobe::XDoTool("mouseup 1"));
        xprobe::PumpFor(200);
        xprobe::XDoTool("mousemove 1900 1060");
        m_Window.reset();
        m_Reader.reset();
        m_Store.RemoveComponentFromManager(m_Store.GetComponent("lunch"));
    }
}
