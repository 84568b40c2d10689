// The alarm window's list with the clock pinned to Wednesday 10 June 2026,
// 09:00 (Europe/Berlin): the "Due in" and "Overdue" texts, the order of the
// listed items under their headers, the rows an item gives, the double
// click and the menu with its snooze choices and the task status entries.

#include "ListTestSupport.h"

#include "CommandIds.h"
#include "ContextMenu.h"
#include "ItemImage.h"
#include "ItemListAlarm.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// These tests drive a CItemListAlarm through fake services. An event goes into the store, its UID
// goes into the alarm window's list of visible alarms, and laying the list out turns both into
// rows. Each listed item gives a header row followed by an item row, and the tests read texts,
// tooltips, menus and opened editors from those. Settings, clock and time zone are shared state of
// the fixture, so they must be set before the layout that is to show them. The due text and the
// sort order are also tested directly, through static functions without a list.
typedef std::vector<wxString> Texts;

struct DueCase
{
    const char* name;
    long minutesFromNow; // the date's distance from now, in seconds when secondsFromNow is set
    // Both distances are added to now, so a case fills one and leaves the other at zero.
    long secondsFromNow;
    bool allDay;
    const char* expected;
};

// Timed texts leave out parts that are zero, so 1440 + 59 minutes reads "1 day 59 minutes", and
// less than a minute either way reads "Due now". All-day texts count whole days: time ahead rounds
// up (1441 minutes give 2 days), time past rounds down (27 hours give 1 day), and the first 24
// hours after the start give no text.
TEST(AlarmDueText, TimedAndAllDayDistances)
{
    const wxDateTime now = Day(2026, 6, 10, 9);
    const DueCase cases[] = {
        {"in 90 minutes", 90, 0, false, " (Due in 1 hour 30 minutes)"},
        {"in one minute", 1, 0, false, " (Due in 1 minute)"},
        {"in exactly two days", 2 * 1440, 0, false, " (Due in 2 days)"},
        {"in 1 day 59 minutes", 1440 + 59, 0, false, " (Due in 1 day 59 minutes)"},
        {"overdue 1 day 2 hours 1 minute", -(1440 + 121), 0, false, " (Overdue 1 day 2 hours 1 minute)"},
        {"overdue 3 hours", -180, 0, false, " (Overdue 3 hours)"},
        {"in 40 seconds", 0, 40, false, " (Due now)"},
        {"40 seconds ago", 0, -40, false, " (Due now)"},
        {"all-day tomorrow seen 6 hours before", 360, 0, true, " (Due in 1 day)"},
        {"all-day in 1 day 1 minute rounds up", 1441, 0, true, " (Due in 2 days)"},
        {"all-day started 10 hours ago", -600, 0, true, ""},
        {"all-day started 1 day 3 hours ago", -(1440 + 180), 0, true, " (Overdue 1 day)"},
        {"all-day started 2 days ago", -2880, 0, true, " (Overdue 2 days)"},
    };
    for (const DueCase& c : cases)
    {
        const wxDateTime date = now + wxTimeSpan::Minutes(c.minutesFromNow) + wxTimeSpan::Seconds(c.secondsFromNow);
        EXPECT_EQ(CItemListAlarm::CreateDueText(date, now, c.allDay), wxString(c.expected)) << c.name;
    }
    // Without a valid date there is no distance to tell, so the text is empty rather than "Due
    // now".
    EXPECT_EQ(CItemListAlarm::CreateDueText(wxInvalidDateTime, now, false), "");
}

TEST(AlarmSorting, InvalidTimesGoLast)
{
    const SortableAlarmItem early{Day(2026, 6, 10, 8), nullptr};
    const SortableAlarmItem late{Day(2026, 6, 10, 9), nullptr};
    const SortableAlarmItem none{wxInvalidDateTime, nullptr};
    EXPECT_TRUE(CItemListAlarm::SortSortableAlarmItem(early, late));
    EXPECT_FALSE(CItemListAlarm::SortSortableAlarmItem(late, early));
    EXPECT_TRUE(CItemListAlarm::SortSortableAlarmItem(late, none));
    EXPECT_FALSE(CItemListAlarm::SortSortableAlarmItem(none, late));
    // Two invalid times compare as equal: a strict order must answer false both ways, or sorting
    // with it would be undefined.
    EXPECT_FALSE(CItemListAlarm::SortSortableAlarmItem(none, none));
}

// The window, skin and services live in the ListFixture base, so they are built before the list
// that points to them and destroyed after it.
class AlarmList : public ::testing::Test, public ListFixture
{
protected:
    AlarmList()
    {
        m_Config.m_TimeFormat.m_Value = "%H:%M";
        // Replaces the "List" that ListFixture set. Setting() writes for the pair "Test" and
        // "Alarm", so the window must carry both names for its settings to be found.
        m_Window.m_WindowID = "Alarm";
        m_List.SetID("alarms");
        m_List.Set("x1", "0");
        m_List.Set("y1", "0");
        m_List.Set("w", "400");
        // Group 0 holds the item rows and group 1 the header rows; each gets a template row and a
        // visible text record.
        for (unsigned group : {0u, 1u})
        {
            m_List.SetGroupItem(group, TemplateRow(&m_Skin, &m_Window, group, wxString::Format("g%u", group)));
            m_List.GetGroupAppearances().AddAppearanceItem(static_cast<int>(group), Record());
        }
        m_Alarms.m_HasAlarmWindow = true;
    }
    // An event with a display alarm 15 minutes before its start.
    void Event(const std::string& uid, const std::string& summary, const std::string& start,
               const std::string& end, const std::string& extra = "")
    {
        // The extra properties go before the VALARM, so that they belong to the event and not to
        // its alarm. Add() supplies the closing END:VEVENT.
        Add(uid, summary,
            "DTSTART;TZID=Europe/Berlin:" + start + "\r\nDTEND;TZID=Europe/Berlin:" + end + "\r\n" + extra +
                "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n");
        // Being in the store does not list an event; its UID must also be among the visible
        // alarms. Tests that use AddCalendarText directly add the UID themselves.
        m_Alarms.m_Visible.Add(uid);
    }
    // Takes a pointer to a member of CConfig, so one helper switches any boolean setting, and only
    // for this window.
    void Setting(CConfigSetting<bool> CConfig::*setting, bool value)
    {
        (m_Config.*setting).Set("Test", "Alarm", value);
    }
    Texts Build()
    {
        // The layout is what builds the rows, so a changed setting or alarm list shows only after
        // another Build().
        LayOut(&m_List, 400);
        return RowTexts(m_List);
    }
    void Snoozes(std::initializer_list<std::pair<int, bool>> choices)
    {
        // Each pair is the number of minutes and whether they count back from the item's time
        // (true) instead of from now.
        for (const auto& choice : choices)
        {
            SnoozeTime* snooze = new SnoozeTime;
            snooze->minutes = choice.first;
            snooze->relative = choice.second;
            m_Config.m_SnoozeTimeList.push_back(snooze);
        }
    }
    // The menu's entries as "id text", separators as "--", submenus as
    // "> text".
    static Texts Entries(wxMenu* menu)
    {
        Texts entries;
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            if (item->IsSeparator())
                entries.push_back("--");
            else if (item->IsSubMenu())
                entries.push_back("> " + item->GetItemLabelText());
            else
                entries.push_back(wxString::Format("%i ", item->GetId()) + item->GetItemLabelText());
        }
        return entries;
    }
    wxPoint PointOn(CItemGroupItem* row)
    {
        // The row's text rectangle is relative to the list, so the list's own position is added to
        // get window coordinates. The row must have been laid out; two pixels more put the point
        // inside the text.
        return m_List.GetRect().GetPosition() + row->GetTextRect().GetPosition() + wxPoint(2, 2);
    }

    // The zone stands before the clock because members are initialised in this order and Day()
    // makes a local time: 09:00 must be read as Berlin time.
    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Day(2026, 6, 10, 9)};
    CItemListAlarm m_List{&m_Skin, &m_Window};
};

TEST_F(AlarmList, ItemsInOccurrenceOrderUnderTheirHeaders)
{
    // The later event is stored first, so the expected order can only come from sorting by time.
    Event("late", "Review", "20260610T103000", "20260610T113000", "LOCATION:Room 4\r\n");
    Event("early", "Standup", "20260610T093000", "20260610T094500");
    Setting(&CConfig::m_AlarmShowDueToEvent, false);
    EXPECT_EQ(Build(), (Texts{"Today", "09:30 - 09:45 Standup", "Today", "10:30 - 11:30 Review (Room 4)"}));
    // Header and item alternate, 1 then 0 for each event, even though both events share the same
    // day.
    EXPECT_EQ(RowGroups(m_List), (std::vector<int>{1, 0, 1, 0}));
    // Both rows of a pair carry the item's UID; only the item row has the
    // component.
    EXPECT_EQ(m_List.GetRows()[0]->GetKey(), "early");
    EXPECT_EQ(m_List.GetRows()[1]->GetKey(), "early");
    EXPECT_EQ(m_List.GetRowComponent(0), nullptr);
    ASSERT_NE(m_List.GetRowComponent(1), nullptr);
    EXPECT_EQ(CUtil::GetGUID(m_List.GetRowComponent(1)->m_Component), "early");
}

TEST_F(AlarmList, SeparatorsStandBetweenPairsOnly)
{
    CItemImage* separator = new CItemImage(&m_Skin, &m_Window);
    wxArrayInt padding;
    m_List.SetSeparator(separator, padding);
    Event("a", "One", "20260610T093000", "20260610T094500");
    Event("b", "Two", "20260610T103000", "20260610T104500");
    Setting(&CConfig::m_AlarmShowDueToEvent, false);
    // Two pairs give one separator: none between a header and its item, and none before the first
    // or after the last pair.
    EXPECT_EQ(Build(), (Texts{"Today", "09:30 - 09:45 One", "--", "Today", "10:30 - 10:45 Two"}));
}

TEST_F(AlarmList, HeadersTellTheTimeUntilTheOccurrence)
{
    Event("soon", "Call", "20260610T103000", "20260610T110000");
    // From 09:00 to the start at 10:30 are 90 minutes; the distance runs to the event, not to its
    // alarm at 10:15.
    EXPECT_EQ(Build(), (Texts{"Today (Due in 1 hour 30 minutes)", "10:30 - 11:00 Call"}));

    // The window's own flag and the alarm window's (too many alarms) both
    // take the text away.
    m_Alarms.m_Visible.Clear();
    m_Alarms.m_Visible.Add("soon");
    Setting(&CConfig::m_AlarmShowDueToEvent, false);
    EXPECT_EQ(Build(), (Texts{"Today", "10:30 - 11:00 Call"}));
}

class HidingAlarmServices : public AlarmTestServices
{
public:
    bool HidesAlarmDueText(const IWindowKey*) const override { return true; }
};

TEST_F(AlarmList, AlarmWindowWithManyAlarmsHidesTheDueText)
{
    Event("soon", "Call", "20260610T103000", "20260610T110000");
    // Its base constructor registers it in place of m_Alarms, so the answers Event() stored there
    // no longer count and are given again here. The destructor clears the registration, so the
    // list must be built within this scope. The window's own setting stays on, which leaves this
    // answer as the only reason for the missing text.
    HidingAlarmServices hiding;
    hiding.m_HasAlarmWindow = true;
    hiding.m_Visible.Add("soon");
    EXPECT_EQ(Build(), (Texts{"Today", "10:30 - 11:00 Call"}));
}

TEST_F(AlarmList, TextsFollowTheWindowsSettings)
{
    Event("e", "Review", "20260610T103000", "20260610T113000", "LOCATION:Room 4\r\n");
    Setting(&CConfig::m_AlarmShowDueToEvent, false);
    struct Case
    {
        CConfigSetting<bool> CConfig::*setting;
        bool value;
        const char* expected;
    };
    // The settings add up from case to case, so the order matters: the third expects a bare
    // "Review" because both times are already off.
    const Case cases[] = {
        {&CConfig::m_AlarmShowEndTime, false, "10:30 Review (Room 4)"},
        {&CConfig::m_AlarmShowStartTime, false, "Review (Room 4)"},
        {&CConfig::m_AlarmShowLocation, false, "Review"},
        {&CConfig::m_AlarmShowCalendar, true, "Review [Home]"},
    };
    for (const Case& c : cases)
    {
        Setting(c.setting, c.value);
        // The last row is the item row, since the header comes before it.
        EXPECT_EQ(Build().back(), c.expected);
    }
}

// A weekly series kept in Berlin whose alarmed occurrence lies in winter,
// on a machine in UTC: the row shows that occurrence's own times (an hour
// later than the first one's, in October), and its tooltip names the
// occurrence.
TEST_F(AlarmList, AnOccurrenceOfASeriesShowsItsOwnClockTime)
{
    // These two hide the fixture's zone and clock for this test. The zone again comes first, so
    // that 08:00 is read as UTC.
    ScopedTimeZone utc("UTC");
    ScopedClock clock(Day(2026, 12, 24, 8));
    // The services report no tooltip window by default.
    m_Services.m_HasTooltipWindow = true;
    // Last week's alarm was dismissed.
    m_StoreServices.m_Dismissed["weekly"] = Day(2026, 12, 17, 12);
    // 10:00 in Berlin is 08:00 UTC on 1 October but 09:00 UTC on 24 December, after summer time
    // has ended. With the clock at 08:00 UTC the occurrence is thus one hour away.
    Event("weekly", "Weekly", "20261001T100000", "20261001T110000", "RRULE:FREQ=WEEKLY\r\n");
    EXPECT_EQ(Build(), (Texts{"Today (Due in 1 hour)", "09:00 - 10:00 Weekly"}));
    m_List.AddTooltips();
    ASSERT_EQ(m_List.GetTooltips().size(), 1u);
    ASSERT_EQ(m_List.GetTooltips()[0]->m_Texts.size(), 1u);
    // Only the occurrence tooltip of the test services writes a time of day, so this text shows
    // that the occurrence's start was handed over. The pair of rows gives a single tooltip.
    EXPECT_EQ(m_List.GetTooltips()[0]->m_Texts[0]->m_Text, "2026-12-24 09:00");
}

TEST_F(AlarmList, MissingAndEmptyItemsGiveNoRows)
{
    Event("kept", "Kept", "20260610T103000", "20260610T113000");
    m_Alarms.m_Visible.Add("deleted-meanwhile");
    // An item whose text is empty: a task without summary, times or
    // location.
    AddCalendarText("BEGIN:VTODO\r\nUID:blank\r\nEND:VTODO\r\n");
    m_Alarms.m_Visible.Add("blank");
    Setting(&CConfig::m_AlarmShowDueToEvent, false);
    // Neither the unknown UID nor the blank task leaves a header behind.
    EXPECT_EQ(Build(), (Texts{"Today", "10:30 - 11:30 Kept"}));
}

TEST_F(AlarmList, DoubleClickOpensTheEditorFromEitherRow)
{
    Event("e", "Review", "20260610T103000", "20260610T113000");
    Build();
    // The header row has no component, yet it opens the same editor; both rows carry the UID as
    // their key.
    for (CItemGroupItem* row : m_List.GetRows())
    {
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        const wxPoint point = PointOn(row);
        click.m_x = point.x;
        click.m_y = point.y;
        EXPECT_EQ(m_List.OnLeftDoubleClick(click), EVENT_NONE);
    }
    ASSERT_EQ(m_Services.m_Opened.size(), 2u);
    EXPECT_EQ(m_Services.m_Opened[0].m_Uid, "e");
    EXPECT_EQ(m_Services.m_Opened[1].m_Uid, "e");
}

TEST_F(AlarmList, EventMenuOffersSnoozeChoicesAndDismiss)
{
    // The choices are in place before the menu is made, which gives them the consecutive ids from
    // 600 in list order.
    Snoozes({{1, false}, {5, false}, {10, true}});
    Event("e", "Review", "20260610T103000", "20260610T113000");
    Build();
    wxString title;
    // The caller owns the returned menu. Row 1 is the item row.
    std::unique_ptr<CContextMenu> menu(m_List.GetContextMenu(PointOn(m_List.GetRows()[1]), title));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(title, "Alarm");
    const Texts entries = Entries(menu.get());
    // Three snooze entries and the seven compared below make ten; the check also keeps begin() + 3
    // within the vector.
    ASSERT_GE(entries.size(), 10u);
    EXPECT_TRUE(entries[0].StartsWith("600 Snooze ")) << entries[0];
    EXPECT_TRUE(entries[1].StartsWith("601 Snooze ")) << entries[1];
    EXPECT_TRUE(entries[2].StartsWith("602 Snooze ")) << entries[2];
    EXPECT_TRUE(entries[2].EndsWith(" before target")) << entries[2];
    EXPECT_FALSE(entries[1].EndsWith(" before target")) << entries[1];
    EXPECT_EQ(Texts(entries.begin() + 3, entries.end()),
              (Texts{"--", "177 Dismiss", "--", "118 Edit...", "1001 Move to next day", "--", "119 Delete"}));

    // The menu's context names the item and its alarmed occurrence.
    EXPECT_EQ(m_Services.m_Context.m_MenuGUIDs, wxArrayString(1, "e"));
    // The date is the start of the occurrence, with its time, and not just the day shown in the
    // header.
    EXPECT_EQ(m_Services.m_Context.m_MenuDate, Day(2026, 6, 10, 10, 30));
    EXPECT_EQ(m_Services.m_Context.m_MenuText, "Test::Alarm");
}

TEST_F(AlarmList, TaskMenuCarriesTheStatusEntries)
{
    AddCalendarText("BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Report\r\nSTATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\n"
                    "DUE;TZID=Europe/Berlin:20260610T100000\r\n"
                    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VTODO\r\n");
    m_Alarms.m_Visible.Add("t");
    Build();
    ASSERT_EQ(m_List.GetRows().size(), 2u);
    wxString title;
    std::unique_ptr<CContextMenu> menu(m_List.GetContextMenu(PointOn(m_List.GetRows()[1]), title));
    ASSERT_NE(menu, nullptr);
    const Texts entries = Entries(menu.get());
    // No snooze choices are configured here, so the menu starts with the separator before Dismiss.
    EXPECT_EQ(entries, (Texts{"--", "177 Dismiss", "--", "1002 None", "157 Needs Action", "> In Progress",
                              "169 Completed", "171 Cancelled", "--", "106 Edit...", "1001 Move to next day", "--",
                              "107 Delete"}));

    // The percentages submenu checks the task's own step.
    wxMenuItem* progress = menu->GetMenuItems()[5];
    ASSERT_TRUE(progress->IsSubMenu());
    wxMenu* percentages = progress->GetSubMenu();
    ASSERT_EQ(percentages->GetMenuItemCount(), 11u);
    for (size_t i = 0; i < 11; ++i)
    {
        wxMenuItem* item = percentages->GetMenuItems()[i];
        EXPECT_EQ(item->GetId(), ID_STATUS_IN_PROGRESS + static_cast<int>(i));
        // There are eleven steps of ten percent, from 0 to 100, so the task's 40 percent is entry
        // 4 and no other entry is checked.
        EXPECT_EQ(item->IsChecked(), i == 4) << i;
    }
}

TEST_F(AlarmList, NoMenuBesideTheRows)
{
    Event("e", "Review", "20260610T103000", "20260610T113000");
    Build();
    wxString title;
    // The point lies far below the two rows, where the list returns no menu at all instead of an
    // empty one.
    std::unique_ptr<CContextMenu> menu(m_List.GetContextMenu(wxPoint(5, 5000), title));
    EXPECT_EQ(menu, nullptr);
}

TEST_F(AlarmList, GroupPrefixesAddressTheirAppearances)
{
    m_List.Set("header.element", "big");
    // Prefixes ignore case: what is set through "ITEM." is read back through "item.", and the
    // header's value stays apart from it.
    m_List.Set("ITEM.element", "small");
    EXPECT_EQ(m_List.Get("header.element"), "big");
    EXPECT_EQ(m_List.Get("item.element"), "small");
    EXPECT_EQ(m_List.GetGroupAppearances().Get(CItemListAlarm::GROUP_HEADER, "element"), "big");
}
} // namespace
