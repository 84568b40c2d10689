// The month calendar's day menu, double clicks, day clicks and the wheel.
#include "CalendarItemSupport.h"
#include "Clock.h"
#include "ContextMenu.h"
#include "ItemCalendar.h"
#include "ItemScheduleEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
// "id label" of every entry, submenu entries indented; separators "-".
std::vector<std::string> Entries(wxMenu* menu, const std::string& indent = "")
{
    std::vector<std::string> entries;
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
        {
            entries.push_back(indent + "-");
            continue;
        }
        // A submenu's own entry is written with id -1, whatever id the menu item carries, so
        // expected lists read "-1 Delete". The other entries show the real command id.
        const int id = item->GetSubMenu() ? -1 : item->GetId();
        entries.push_back(indent + std::to_string(id) + " " + std::string(item->GetItemLabelText().utf8_str()));
        // The recursion puts a submenu's entries directly after their parent, two spaces deeper
        // for each level, so one flat list checks both order and nesting.
        if (item->GetSubMenu())
            for (const std::string& entry : Entries(item->GetSubMenu(), indent + "  "))
                entries.push_back(entry);
    }
    return entries;
}

// Builds the array that m_MenuGUIDs is compared with. The comparison covers the order as well as
// the contents.
wxArrayString Texts(std::initializer_list<const char*> texts)
{
    wxArrayString result;
    for (const char* text : texts)
        result.Add(text);
    return result;
}

// Holds one calendar over a fake skin, window, store and services, on a fixed clock of 1 March
// 2024, 08:00 Berlin time. A test adds its events, calls Lay and then reads the menu or sends
// mouse events. Events added after Lay need another Lay, as the tests do it.
class CalendarMenu : public testing::Test
{
protected:
    CalendarMenu() : m_Zone("Europe/Berlin"), m_Clock(Date(2024, 3, 1, 8))
    {
        f.ShowMonth(2024, 3);
        // The store keeps alarms of the last days only, counted from the
        // real clock.
        f.m_Config.m_HideFromAlarmAfterDays.m_Value = 100000;
    }

    // Replaces the calendar with a new one on each call. With boxes, the template box has its
    // second corner measured from the cell's top right: X2 = 0 is the right edge and Y2 = 50 is 50
    // pixels down. So on 5 March a box fills y 100 to 149 and the lower half of the cell stays
    // free.
    void Lay(bool boxes = false)
    {
        m_Calendar = std::make_unique<CItemCalendar>(&f.m_Skin, &f.m_Window);
        // The script events report this ID as their "calendar" parameter;
        // APressTellsTheScriptTheDay relies on it.
        m_Calendar->SetID("month");
        if (boxes)
        {
            CItemScheduleEvent* box = new CItemScheduleEvent(&f.m_Skin, &f.m_Window);
            for (int index : {CItem::COORD_X1, CItem::COORD_Y1, CItem::COORD_X2})
                box->SetCoordinate(index, "0", "0");
            box->SetCoordinate(CItem::COORD_Y2, "50", "50");
            box->SetOrigin2(ALIGN_TOP_RIGHT);
            m_Calendar->SetItems(CALENDAR_EVENTBAR, CItemArray{box});
        }
        LayOut(m_Calendar.get(), 0, 0, 700, 600); // 5 March: cell (100, 100)
    }
    // The menu of 5 March, or nothing.
    std::vector<std::string> MenuOfTheFifth(bool always = false)
    {
        wxString text;
        std::unique_ptr<CContextMenu> menu(m_Calendar->GetContextMenu(wxPoint(150, 150), text, always));
        // "none" stands for a null menu, so that it can't be mistaken for a menu without entries.
        return menu ? Entries(menu.get()) : std::vector<std::string>{"none"};
    }

    // The order of these members matters. The zone must be set before m_Clock's start time is
    // computed, and m_Calendar, declared last, is destroyed first, while the skin and window in f
    // that it points to still exist.
    ScopedTimeZone m_Zone;
    ScopedClock m_Clock;
    CalendarItemFixture f;
    std::unique_ptr<CItemCalendar> m_Calendar;
};

TEST_F(CalendarMenu, OneItem)
{
    f.Add(Vevent("one", "Dentist", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"
                                   "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"));
    Lay();
    // Edit ids count up from 200 and delete ids from 300, by the item's place in the day. The
    // alarm is due at 09:45 on 5 March, 15 minutes before the start, and hasn't been dismissed, so
    // its entry appears.
    EXPECT_EQ(MenuOfTheFifth(), (std::vector<std::string>{"200 Edit \"Dentist\"", "1001 Move to next day", "-",
                                                          "177 Dismiss alarm", "-", "300 Delete \"Dentist\"", "-",
                                                          "102 New event", "105 New task"}));
    // Building the menu also fills this context: the items listed, the day and the window they
    // belong to.
    const ItemMenuContext& context = f.m_Services.m_Context;
    EXPECT_EQ(context.m_MenuGUIDs, Texts({"one"}));
    EXPECT_TRUE(context.m_MenuDate.IsSameDate(Date(2024, 3, 5)));
    EXPECT_EQ(context.m_MenuText, "Test::Calendar");
    EXPECT_EQ(static_cast<int>(context.m_MenuGrouping), 9);
    EXPECT_TRUE(context.m_MenuGroupValue.GetDateTime().IsSameDate(Date(2024, 3, 5)));
}

TEST_F(CalendarMenu, RecurringOrDismissedItemsLoseTheirEntries)
{
    f.Add(Vevent("one", "Weekly", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\nRRULE:FREQ=WEEKLY\r\n"));
    Lay();
    EXPECT_EQ(MenuOfTheFifth(), (std::vector<std::string>{"200 Edit \"Weekly\"", "-", "300 Delete \"Weekly\"", "-",
                                                          "102 New event", "105 New task"}));
    // Empties the store, so that the second half sees a day with one item again.
    f.m_Store.Clear(wxString(), false);
    // Dismissed at 09:50, after the alarm's 09:45, so the dismiss entry goes. The event doesn't
    // recur and keeps its move entry.
    f.m_StoreServices.m_Dismissed["two"] = Date(2024, 3, 5, 9, 50);
    f.Add(Vevent("two", "Dentist", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"
                                   "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"));
    Lay();
    EXPECT_EQ(MenuOfTheFifth(), (std::vector<std::string>{"200 Edit \"Dentist\"", "1001 Move to next day", "-",
                                                          "300 Delete \"Dentist\"", "-", "102 New event",
                                                          "105 New task"}));
}

TEST_F(CalendarMenu, SeveralItemsGetADeleteSubmenu)
{
    f.Add(Vevent("a", "A", "DTSTART:20240305T080000\r\nDTEND:20240305T090000\r\n"));
    f.Add(Vevent("b", "", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"));
    f.Add(Vevent("c", "C", "DTSTART:20240305T120000\r\nDTEND:20240305T130000\r\n"));
    Lay();
    EXPECT_EQ(MenuOfTheFifth(),
              (std::vector<std::string>{"200 Edit \"A\"", "201 Edit \"*Empty*\"", "202 Edit \"C\"", "-", "-1 Delete",
                                        "  300 A", "  301 *Empty*", "  302 C", "  -", "  101 Delete all", "-",
                                        "102 New event", "105 New task"}));
    // The UIDs stand in the order of the ids: 201 and 301 both mean index 1, "b". Sorting one
    // without the other would make a command act on the wrong item.
    EXPECT_EQ(f.m_Services.m_Context.m_MenuGUIDs, Texts({"a", "b", "c"}));
}

TEST_F(CalendarMenu, AnEmptyBriefTextInTheSingleDeleteEntry)
{
    f.Add(Vevent("b", "", "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\nRRULE:FREQ=DAILY\r\n"));
    Lay();
    EXPECT_EQ(MenuOfTheFifth(), (std::vector<std::string>{"200 Edit \"*Empty*\"", "-", "300 Delete \"\"", "-",
                                                          "102 New event", "105 New task"}));
}

TEST_F(CalendarMenu, EmptyDaysAndEventBoxes)
{
    Lay();
    // A marker: when no menu is offered, the context must keep what it held before.
    f.m_Services.m_Context.m_MenuGUIDs.Add("left as it was");
    EXPECT_EQ(MenuOfTheFifth(), std::vector<std::string>{"none"});
    EXPECT_EQ(f.m_Services.m_Context.m_MenuGUIDs, Texts({"left as it was"}));
    EXPECT_EQ(MenuOfTheFifth(true), (std::vector<std::string>{"102 New event", "105 New task"}));
    // With event boxes the day menu is not offered: over an empty part of a
    // day there is no calendar menu.
    f.Add(Vevent("a", "A", "DTSTART:20240305T080000\r\nDTEND:20240305T090000\r\n"));
    Lay(true);
    EXPECT_EQ(MenuOfTheFifth(), std::vector<std::string>{"none"});
    wxString text;
    // y = 120 lies inside the box, while the y = 150 used by MenuOfTheFifth is the first row below
    // it.
    std::unique_ptr<CContextMenu> box(m_Calendar->GetContextMenu(wxPoint(150, 120), text));
    ASSERT_TRUE(box);
    EXPECT_EQ(Entries(box.get()).front(), "102 New event");
}

TEST_F(CalendarMenu, AtMostAHundredEntriesOfEachKindAndDeleteAllTakesTheWholeDay)
{
    for (int i = 0; i < 120; i++)
        f.Add(Vevent("e" + std::to_string(1000 + i), "E" + std::to_string(1000 + i),
                     "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n"));
    Lay();
    wxString text;
    std::unique_ptr<CContextMenu> menu(m_Calendar->GetContextMenu(wxPoint(150, 150), text));
    ASSERT_TRUE(menu);
    int edits = 0;
    int deletes = 0;
    for (const std::string& entry : Entries(menu.get()))
    {
        // atoi skips the indent of submenu entries, gives -1 for the "Delete" parent and 0 for
        // separators, so none of these count as an edit or a delete.
        const int id = atoi(entry.c_str());
        edits += id >= 200 && id < 300;
        deletes += id >= 300 && id < 400;
        // An uncapped list would run past its range: item 100 would get edit id 300, which is the
        // first delete id, and delete id 400.
        EXPECT_TRUE(id < 400 || id == 1001) << entry;
    }
    EXPECT_EQ(edits, 100);
    EXPECT_EQ(deletes, 100);
    // The commands find the listed entries by their place; "Delete all"
    // takes every item of the day.
    const wxArrayString& uids = f.m_Services.m_Context.m_MenuGUIDs;
    ASSERT_EQ(uids.size(), 120u);
    // A set drops duplicates, so 120 distinct UIDs prove that no item is repeated in place of
    // another.
    std::set<wxString> distinct(uids.begin(), uids.end());
    EXPECT_EQ(distinct.size(), 120u);
}

TEST_F(CalendarMenu, DoubleClicks)
{
    f.Add(Vevent("a", "A", "DTSTART:20240305T080000\r\nDTEND:20240305T090000\r\n"));
    // Action 0 opens the menu on a day with items and a new item on an empty day; 1 shows the menu
    // even on an empty day; 2 opens a new item even on a day with items; 3 does neither.
    struct Case
    {
        int m_Action;
        wxPoint m_At;
        int m_Popups;
        size_t m_Opened;
    };
    // 5 March has an item, 6 March none.
    const Case cases[] = {
        {0, wxPoint(150, 150), 1, 0}, {0, wxPoint(250, 150), 0, 1}, {1, wxPoint(250, 150), 1, 0},
        {2, wxPoint(150, 150), 0, 1}, {3, wxPoint(150, 150), 0, 0},
    };
    Lay();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Action);
        // The recorders add up over clicks, so they are reset for each case.
        f.m_Window.m_Popups = 0;
        f.m_Services.m_Opened.clear();
        f.m_Config.m_DoubleClickCalendarAction.Set(wxString(), wxString(), c.m_Action);
        EXPECT_EQ(m_Calendar->OnLeftDoubleClick(Mouse(wxEVT_LEFT_DCLICK, c.m_At.x, c.m_At.y)), EVENT_NONE);
        EXPECT_EQ(f.m_Window.m_Popups, c.m_Popups);
        ASSERT_EQ(f.m_Services.m_Opened.size(), c.m_Opened);
        if (c.m_Popups)
        {
            EXPECT_EQ(f.m_Window.m_PopupPoint, c.m_At - wxPoint(0, 20));
        }
        if (c.m_Opened)
        {
            const RecordingItemServices::Opened& opened = f.m_Services.m_Opened[0];
            // An empty UID means that no existing item was opened; the date passes the clicked day
            // without a time.
            EXPECT_EQ(opened.m_Uid, "");
            EXPECT_TRUE(opened.m_DateOnly);
            EXPECT_TRUE(opened.m_Date.IsSameDate(c.m_At.x < 200 ? Date(2024, 3, 5) : Date(2024, 3, 6)));
            EXPECT_EQ(opened.m_Window, "Test::Calendar");
        }
    }
    // Every double click told the script which day it was.
    ASSERT_FALSE(f.m_Window.m_LuaEvents.empty());
    EXPECT_EQ(f.m_Window.m_LuaEvents.back().first, 1003);
}

TEST_F(CalendarMenu, DoubleClicksOnEventBoxesOpenTheirItem)
{
    f.Add(Vevent("a", "A", "DTSTART:20240305T080000\r\nDTEND:20240305T090000\r\n"));
    // Action 3 opens nothing in DoubleClicks, but with event boxes both clicks still open
    // something: the one at y = 120 the box's item, the one at y = 170 a new item for the day.
    f.m_Config.m_DoubleClickCalendarAction.Set(wxString(), wxString(), 3);
    Lay(true);
    m_Calendar->OnLeftDoubleClick(Mouse(wxEVT_LEFT_DCLICK, 150, 120));
    m_Calendar->OnLeftDoubleClick(Mouse(wxEVT_LEFT_DCLICK, 150, 170));
    ASSERT_EQ(f.m_Services.m_Opened.size(), 2u);
    EXPECT_EQ(f.m_Services.m_Opened[0].m_Uid, "a");
    EXPECT_EQ(f.m_Services.m_Opened[1].m_Uid, "");
    EXPECT_TRUE(f.m_Services.m_Opened[1].m_Date.IsSameDate(Date(2024, 3, 5)));
}

TEST_F(CalendarMenu, APressTellsTheScriptTheDay)
{
    Lay();
    m_Calendar->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 150, 150));
    ASSERT_EQ(f.m_Window.m_LuaEvents.size(), 1u);
    EXPECT_EQ(f.m_Window.m_LuaEvents[0].first, 1002);
    CStringMap parameters = f.m_Window.m_LuaEvents[0].second;
    EXPECT_EQ(parameters["date"], "05-03-2024");
    EXPECT_EQ(parameters["calendar"], "month");
    // Outside every shown day nothing is sent.
    m_Calendar->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 50, 50));
    // (50, 50) is the cell of 26 February, which is not shown without an appearance for the days
    // of other months, so the count stays at one.
    EXPECT_EQ(f.m_Window.m_LuaEvents.size(), 1u);
}

TEST_F(CalendarMenu, TheWheelStepsTheMonthOncePerQuarterSecond)
{
    Lay();
    f.m_Config.m_CalendarWheelScroll.Set(wxString(), wxString(), 1);
    EXPECT_EQ(m_Calendar->OnMouseWheel(Mouse(wxEVT_MOUSEWHEEL, 150, 150, 120)), EVENT_REDRAW_MONTH);
    EXPECT_TRUE(f.m_Services.m_DisplayDate.IsSameDate(Date(2024, 4, 1)));
    CClock::Advance(100);
    EXPECT_EQ(m_Calendar->OnMouseWheel(Mouse(wxEVT_MOUSEWHEEL, 150, 150, 120)), EVENT_NONE);
    // Now 300 ms after the accepted step but only 200 ms after the ignored one: an ignored turn
    // must not restart the wait.
    CClock::Advance(200);
    EXPECT_EQ(m_Calendar->OnMouseWheel(Mouse(wxEVT_MOUSEWHEEL, 150, 150, -120)), EVENT_REDRAW_MONTH);
    EXPECT_TRUE(f.m_Services.m_DisplayDate.IsSameDate(Date(2024, 3, 1)));
}
} // namespace
