// The event box: its text from the window's settings, its editor on a
// double click and its menu.
#include "CalendarItemSupport.h"
#include "Clock.h"
#include "CommandIds.h"
#include "ContextMenu.h"
#include "ItemScheduleEvent.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class ScheduleEventBox : public testing::Test
{
protected:
    ScheduleEventBox() : m_Zone("Europe/Berlin"), m_Clock(Date(2024, 3, 13, 8))
    {
        f.Add(Vevent("m", "Meeting", "DTSTART:20240313T090000\r\nDTEND:20240313T103000\r\nLOCATION:Room 1\r\n"),
              {f.m_Home, f.m_Work});
        f.Add(Vevent("h", "Holiday", "DTSTART;VALUE=DATE:20240313\r\nDTEND;VALUE=DATE:20240314\r\n"));
        f.Add(Vevent("r", "Weekly", "DTSTART:20240313T120000\r\nDTEND:20240313T130000\r\nRRULE:FREQ=WEEKLY\r\n"));
        f.Add("BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Task\r\nDUE:20240313T170000\r\nEND:VTODO\r\n");
    }
    // A 300 x 40 box for the item, its text built.
    std::unique_ptr<CItemScheduleEvent> Box(const char* uid)
    {
        auto box = std::make_unique<CItemScheduleEvent>(&f.m_Skin, &f.m_Window);
        LayOut(box.get(), 0, 0, 300, 40);
        box->SetAppearances(CAppearanceItemArray{FontRecord()});
        box->SetComponent(f.m_Store.GetComponent(uid));
        box->SetDate(Date(2024, 3, 13));
        box->CreateText(Date(2024, 3, 13));
        return box;
    }
    void Show(CConfigSetting<bool> CConfig::*setting, bool on) { (f.m_Config.*setting).Set("Test", "Calendar", on); }

    ScopedTimeZone m_Zone;
    ScopedClock m_Clock;
    CalendarItemFixture f;
};

TEST_F(ScheduleEventBox, TextPartsFollowTheWindowsSettings)
{
    const wxString nine = CUtil::FormatTime(Date(2024, 3, 13, 9));
    const wxString half = CUtil::FormatTime(Date(2024, 3, 13, 10, 30));
    struct Case
    {
        const char* m_Uid;
        bool m_Start, m_End, m_Location, m_Calendar;
        wxString m_Text;
    };
    const Case cases[] = {
        {"m", false, false, false, false, "Meeting"},
        {"m", true, false, false, false, nine + " Meeting"},
        {"m", true, true, true, false, nine + " - " + half + " Meeting (Room 1)"},
        {"m", false, true, false, false, "Meeting"}, // the end needs the start
        {"m", false, false, false, true, "Meeting [Home, Work]"},
        {"h", true, true, false, false, "Holiday"}, // all-day: no times
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Text);
        Show(&CConfig::m_ScheduleShowStartTime, c.m_Start);
        Show(&CConfig::m_ScheduleShowEndTime, c.m_End);
        Show(&CConfig::m_ScheduleShowLocation, c.m_Location);
        Show(&CConfig::m_ScheduleShowCalendar, c.m_Calendar);
        EXPECT_EQ(Box(c.m_Uid)->GetText(), c.m_Text);
    }
    // Without descriptions the box shows its background only.
    Show(&CConfig::m_ScheduleShowDescriptions, false);
    std::unique_ptr<CItemScheduleEvent> box = Box("m");
    EXPECT_TRUE(box->GetText().empty());
    f.m_Font->m_Drawn.clear();
    wxBitmap canvas(300, 40, 32);
    box->Draw(canvas);
    EXPECT_TRUE(f.m_Font->m_Drawn.empty());
}

TEST_F(ScheduleEventBox, DoubleClicksOpenTheItemsOwnEditor)
{
    for (const char* uid : {"m", "t"})
    {
        f.m_Services.m_Opened.clear();
        EXPECT_EQ(Box(uid)->OnLeftDoubleClick(Mouse(wxEVT_LEFT_DCLICK, 10, 10)), EVENT_HANDLED_2);
        ASSERT_EQ(f.m_Services.m_Opened.size(), 1u);
        EXPECT_EQ(f.m_Services.m_Opened[0].m_Kind, *uid == 't' ? "task" : "event");
        EXPECT_EQ(f.m_Services.m_Opened[0].m_Uid, uid);
    }
    CItemScheduleEvent empty(&f.m_Skin, &f.m_Window);
    EXPECT_EQ(empty.OnLeftDoubleClick(Mouse(wxEVT_LEFT_DCLICK, 10, 10)), EVENT_NONE);
}

TEST_F(ScheduleEventBox, MenusOfferMovingOnlyWhatCanMove)
{
    struct Case
    {
        const char* m_Uid;
        std::vector<int> m_Ids;
    };
    const Case cases[] = {
        {"m", {ID_NEW_EVENT, ID_EDIT_EVENT, ID_MOVE_TO_NEXT_DAY, ID_DELETE_EVENT}},
        {"r", {ID_NEW_EVENT, ID_EDIT_EVENT, ID_DELETE_EVENT}}, // a series does not move
        {"t", {ID_NEW_TODO, ID_EDIT_TODO, ID_MOVE_TO_NEXT_DAY, ID_DELETE_TODO}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Uid);
        wxString title;
        std::unique_ptr<CContextMenu> menu(Box(c.m_Uid)->GetContextMenu(wxPoint(5, 5), title));
        ASSERT_NE(menu, nullptr);
        std::vector<int> ids;
        for (wxMenuItem* item : menu->GetMenuItems())
            ids.push_back(item->GetId());
        EXPECT_EQ(ids, c.m_Ids);
        ASSERT_EQ(f.m_Services.m_Context.m_MenuGUIDs.size(), 1u);
        EXPECT_EQ(f.m_Services.m_Context.m_MenuGUIDs[0], c.m_Uid);
        EXPECT_EQ(f.m_Services.m_Context.m_MenuDate, Date(2024, 3, 13));
    }
    // Without an item: New event, with Edit and Delete disabled.
    CItemScheduleEvent empty(&f.m_Skin, &f.m_Window);
    wxString title;
    std::unique_ptr<CContextMenu> menu(empty.GetContextMenu(wxPoint(5, 5), title));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsEnabled(ID_NEW_EVENT));
    EXPECT_FALSE(menu->IsEnabled(ID_EDIT_EVENT));
    EXPECT_FALSE(menu->IsEnabled(ID_DELETE_EVENT));
    EXPECT_EQ(menu->FindItem(ID_MOVE_TO_NEXT_DAY), nullptr);
}
} // namespace
