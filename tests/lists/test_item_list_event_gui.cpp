// The event list on a week of fixture events, with today pinned to
// Wednesday 10 June 2026, 09:00 (Europe/Berlin): row texts and headers under
// the three ways of grouping multi-day events, midnight splits, empty days,
// the order of rows, events held by their alarms, the redraw of ended
// events, double clicks, the menu, the day queries a rebuild saves, and the
// rows a rebuild keeps while nothing they are made of changed.

#include "ListTestSupport.h"

#include "CommandIds.h"
#include "ContextMenu.h"
#include "ItemImage.h"
#include "ItemListEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace
{
// Builds event lists over fixture events under a pinned clock and zone and checks the rows, menus,
// editors and redraws that result. A test fills the store, adjusts settings for the window
// "Test::List", and calls Build, which lays the list out and returns its row texts. EventList
// covers builds that finish within one layout, and also which rows, measurements and day queries a
// repeated build saves. SteppedEventList makes the window lay out on request, so that a rebuild
// runs through ContinueBuild while the former rows stay up. Lists made fresh from the same store
// and settings serve as the reference for lists that kept their rows.
typedef std::vector<wxString> Texts;

class EventList : public ::testing::Test, public ListFixture
{
protected:
    // Only the empty, header and item groups get a template here. Today's header and past items
    // therefore appear in groups 1 and 2 until a test adds templates for them.
    EventList()
    {
        // Two-digit hours whatever the default format does.
        m_Config.m_TimeFormat.m_Value = "%H:%M";
        m_List.SetID("events");
        m_List.Set("x1", "0");
        m_List.Set("y1", "0");
        m_List.Set("w", "400");
        // Header and item rows only, as a plain skin has them.
        Template(CItemListEvent::GROUP_EMPTY);
        Template(CItemListEvent::GROUP_HEADER);
        Template(CItemListEvent::GROUP_ITEM);
    }

    void Template(unsigned group) { Template(m_List, group); }
    // Takes the list as a parameter so that a reference list can get the same templates as m_List.
    // Each group needs both a row template and an appearance record.
    void Template(CItemListEvent& list, unsigned group)
    {
        list.SetGroupItem(group, TemplateRow(&m_Skin, &m_Window, group, wxString::Format("g%u", group)));
        list.GetGroupAppearances().AddAppearanceItem(static_cast<int>(group), Record());
    }
    // The names "Test" and "List" are the skin and window under which the list looks its settings
    // up; a value set for another pair would not reach it.
    void Setting(CConfigSetting<int> CConfig::*setting, int value) { (m_Config.*setting).Set("Test", "List", value); }
    void Setting(CConfigSetting<bool> CConfig::*setting, bool value)
    {
        (m_Config.*setting).Set("Test", "List", value);
    }
    Texts Build()
    {
        LayOut(&m_List, 400);
        return RowTexts(m_List);
    }
    // Returns the first row with exactly this text, or null. A later Build may replace the row, so
    // look it up again after the list has changed.
    CItemGroupItem* RowWithText(const wxString& text)
    {
        for (CItemGroupItem* row : m_List.GetRows())
            if (row->GetText() == text)
                return row;
        return nullptr;
    }
    // A point inside the row's text, in the window.
    wxPoint PointOn(CItemGroupItem* row)
    {
        // The text rectangle is relative to the list, so the list's own position is added; two
        // pixels more keep the point off the border.
        const wxRect text = row->GetTextRect();
        return m_List.GetRect().GetPosition() + text.GetPosition() + wxPoint(2, 2);
    }

    // The order of these members matters: the zone is in place before the clock is pinned, and
    // both before the list is built. Destruction runs the other way, so the list goes first.
    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Day(2026, 6, 10, 9)};
    CItemListEvent m_List{&m_Skin, &m_Window};
};

TEST_F(EventList, AWeekOfEventsUnderTheirDayHeaders)
{
    AddFile("week.ics");
    // Trip runs over three days and has one header with the day count. On Friday the all-day
    // Holiday comes before the timed events, and the two reviews at 09:00 are ordered by text
    // without regard to case. The night shift stays one row under a two-day header.
    EXPECT_EQ(Build(), (Texts{"Today", "10:00 - 11:00 Meeting (Room 1)", "Tomorrow (3 days)", "Trip", "Friday",
                              "Holiday", "09:00 - 10:00 Alpha review", "09:00 - 10:00 beta review",
                              "Monday next week (2 days)", "22:00 - 02:00 Night shift"}));
    EXPECT_EQ(RowGroups(m_List), (std::vector<int>{1, 2, 1, 2, 1, 2, 2, 2, 1, 2}));
    // The status is 2 while events are listed and 1 when only the empty text shows.
    EXPECT_EQ(m_List.GetSmartHideStatus(), 2);
    // Ten rows, but four of them are headers, which leaves six events.
    EXPECT_EQ(m_List.Get("count"), "6");
    // Item rows carry their UID and the day they are listed under; the
    // meeting's URL gives its row a link button.
    CItemGroupItem* meeting = m_List.GetRows()[1];
    EXPECT_EQ(meeting->GetKey(), "meeting");
    EXPECT_EQ(meeting->GetDate(), Day(2026, 6, 10));
    ASSERT_EQ(meeting->GetItems().size(), 1u);
    EXPECT_EQ(meeting->GetItems()[0]->GetID(), "linkbutton");
    // A header carries its day as well, in its data.
    EXPECT_EQ(m_List.GetRows()[0]->GetData().GetDateTime(), Day(2026, 6, 10));
}

// A series with several occurrences on one day (two hours of a daily rule,
// a rule and a date) lists each of them, under each way of grouping.
TEST_F(EventList, EveryOccurrenceOfADayIsListed)
{
    // Two hours a day with COUNT=4 give 09:00 and 17:00 on the 10th and again on the 11th, then
    // the series ends.
    Add("twice", "Twice", "DTSTART:20260610T090000\r\nDTEND:20260610T093000\r\nRRULE:FREQ=DAILY;BYHOUR=9,17;COUNT=4\r\n");
    // The extra date takes its length from the first occurrence: 12:00 to 13:00 lasts an hour, so
    // 20:00 ends at 21:00.
    Add("dated", "Dated", "DTSTART:20260611T120000\r\nDTEND:20260611T130000\r\nRDATE:20260611T200000\r\n");
    for (const int grouping : {0, 1, 2})
    {
        SCOPED_TRACE(grouping);
        // No occurrence crosses midnight, so the three ways of grouping must give the same rows.
        Setting(&CConfig::m_EventListGroupMultidayEvents, grouping);
        EXPECT_EQ(Build(), (Texts{"Today", "09:00 - 09:30 Twice", "17:00 - 17:30 Twice", "Tomorrow",
                                  "09:00 - 09:30 Twice", "12:00 - 13:00 Dated", "17:00 - 17:30 Twice",
                                  "20:00 - 21:00 Dated"}));
    }
    // Each row's tooltip is that of its own occurrence.
    m_Services.m_HasTooltipWindow = true;
    // Tooltips are made by a call of their own after the layout, with the tooltip window flag set
    // before it. Headers get none: eight rows give six tooltips.
    m_List.AddTooltips();
    std::vector<wxString> tooltips;
    for (const TooltipClient* record : m_List.GetTooltips())
        tooltips.push_back(record->m_Texts[0]->m_Header + " " + record->m_Texts[0]->m_Text);
    EXPECT_EQ(tooltips, (Texts{"twice 2026-06-10 09:00", "twice 2026-06-10 17:00", "twice 2026-06-11 09:00",
                               "dated 2026-06-11 12:00", "twice 2026-06-11 17:00", "dated 2026-06-11 20:00"}));
}

TEST_F(EventList, TimesLocationAndCalendarsFollowTheSettings)
{
    // The event belongs to two calendars, so that the calendar text has to join two names.
    Add("a", "Call", "DTSTART:20260610T100000\r\nDTEND:20260610T110000\r\nLOCATION:Desk\r\n", {m_Home, m_Work});
    // An end time is shown only together with a start time: the third case asks for the end alone
    // and gets neither. Location stands in round brackets, calendars in square ones.
    const struct
    {
        bool start, end, location, calendar;
        const char* text;
    } cases[] = {
        {true, true, true, false, "10:00 - 11:00 Call (Desk)"},
        {true, false, true, false, "10:00 Call (Desk)"},
        {false, true, false, false, "Call"},
        {true, true, false, true, "10:00 - 11:00 Call [Home, Work]"},
    };
    for (const auto& entry : cases)
    {
        Setting(&CConfig::m_EventListShowStartTime, entry.start);
        Setting(&CConfig::m_EventListShowEndTime, entry.end);
        Setting(&CConfig::m_EventListShowLocation, entry.location);
        Setting(&CConfig::m_EventListShowCalendar, entry.calendar);
        const Texts texts = Build();
        // The header is row 0, so the event's text is at index 1; the ASSERT stops the test before
        // a shorter list is indexed.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1], entry.text);
    }
}

// Times are formatted once per time of day while the time format shows
// only the time of day; a format that shows the day formats every time.
TEST_F(EventList, TimeTextsFollowTheTimeFormat)
{
    // Both events share their times of day and differ only in the date, so a text wrongly reused
    // from one for the other becomes visible below.
    Add("a", "First", "DTSTART:20260610T100000\r\nDTEND:20260610T110000\r\n");
    Add("b", "Second", "DTSTART:20260611T100000\r\nDTEND:20260611T110000\r\n");
    EXPECT_EQ(Build(), (Texts{"Today", "10:00 - 11:00 First", "Tomorrow", "10:00 - 11:00 Second"}));
    // With the day in the format, 10:00 reads "10/10" on the 10th and "11/10" on the 11th. A text
    // remembered by time of day alone would put "10/10" under Tomorrow, too.
    m_Config.m_TimeFormat.m_Value = "%d/%H";
    EXPECT_EQ(Build(), (Texts{"Today", "10/10 - 10/11 First", "Tomorrow", "11/10 - 11/11 Second"}));
    // The flag in "%#H" still leaves a format that shows only the time of day. Texts made with the
    // former format must not come back.
    m_Config.m_TimeFormat.m_Value = "%#H.%M";
    EXPECT_EQ(Build(), (Texts{"Today", "10.00 - 11.00 First", "Tomorrow", "10.00 - 11.00 Second"}));
}

TEST_F(EventList, AThreeDayAllDayEventUnderEachGroupFormat)
{
    // The end date of an all-day event is exclusive: from the 11th to the 14th covers the 11th,
    // 12th and 13th, Thursday to Saturday.
    Add("trip", "Trip", "DTSTART;VALUE=DATE:20260611\r\nDTEND;VALUE=DATE:20260614\r\n");
    // Value 2 puts the number of days into a single header, 1 the first and last day, and 0
    // repeats the event under each of its days.
    Setting(&CConfig::m_EventListGroupMultidayEvents, 2);
    EXPECT_EQ(Build(), (Texts{"Tomorrow (3 days)", "Trip"}));
    Setting(&CConfig::m_EventListGroupMultidayEvents, 1);
    EXPECT_EQ(Build(), (Texts{"Tomorrow - Saturday", "Trip"}));
    Setting(&CConfig::m_EventListGroupMultidayEvents, 0);
    EXPECT_EQ(Build(), (Texts{"Tomorrow", "Trip", "Friday", "Trip", "Saturday", "Trip"}));
}

TEST_F(EventList, AnEventOverMidnightIsSplitUnderEveryDayFormat)
{
    // The 15th is a Monday. Split by day, the first part is cut off at 23:59 and the second starts
    // at 00:00; the other ways of grouping keep one row with the real times.
    Add("night", "Night shift", "DTSTART:20260615T220000\r\nDTEND:20260616T020000\r\n");
    Setting(&CConfig::m_EventListGroupMultidayEvents, 0);
    EXPECT_EQ(Build(), (Texts{"Monday next week", "22:00 - 23:59 Night shift", "Tuesday next week",
                              "00:00 - 02:00 Night shift"}));
}

TEST_F(EventList, EmptyDaysGetAHeaderAndNoRow)
{
    Add("a", "Call", "DTSTART:20260611T100000\r\nDTEND:20260611T110000\r\n");
    Setting(&CConfig::m_EventListShowEmptyDays, true);
    // Today plus two further days gives Wednesday to Friday. The event is on Thursday, so the days
    // on both sides of it are empty and show just their headers.
    Setting(&CConfig::m_EventListShowFutureEvents, 2);
    EXPECT_EQ(Build(), (Texts{"Today", "Tomorrow", "10:00 - 11:00 Call", "Friday"}));
    // The count is four for a single event and equals the number of rows here, whereas a list
    // without empty days leaves its headers out.
    EXPECT_EQ(m_List.Get("count"), "4");
}

TEST_F(EventList, WithoutEventsTheEmptyTextShows)
{
    m_List.Set("empty.text", "Nothing planned");
    EXPECT_EQ(Build(), (Texts{"Nothing planned"}));
    // Group 0 is the row of the empty text. It comes from a template like the others, which is why
    // the fixture sets one for it.
    EXPECT_EQ(RowGroups(m_List), (std::vector<int>{0}));
    EXPECT_EQ(m_List.GetSmartHideStatus(), 1);
    // With the setting off, a list without events has no rows, not a row with an empty text.
    Setting(&CConfig::m_ShowEmptyListText, false);
    EXPECT_TRUE(Build().empty());
}

TEST_F(EventList, ReverseSortingReversesDaysAndRows)
{
    AddFile("week.ics");
    Setting(&CConfig::m_EventListReverseSorting, true);
    // Two days after today end the range on Friday, so Monday's night shift is left out. Within
    // Friday the order is turned round as well: beta, Alpha, and the all-day Holiday last.
    Setting(&CConfig::m_EventListShowFutureEvents, 2);
    EXPECT_EQ(Build(), (Texts{"Friday", "09:00 - 10:00 beta review", "09:00 - 10:00 Alpha review", "Holiday",
                              "Tomorrow (3 days)", "Trip", "Today", "10:00 - 11:00 Meeting (Room 1)"}));
}

TEST_F(EventList, PastTodayAndSeparatorGroupsWhenTheSkinHasThem)
{
    AddFile("week.ics");
    // With these templates the list leaves the plain groups: today's header moves to group 5 and
    // an ended event to group 4.
    Template(CItemListEvent::GROUP_PAST_ITEM);
    Template(CItemListEvent::GROUP_TODAY_HEADER);
    Template(CItemListEvent::GROUP_TODAY_ITEM);
    // The separator becomes a row of its own with the text "--" and group 0. It stands between
    // today's part and the days after it.
    m_List.SetSeparator(new CItemImage(&m_Skin, &m_Window), wxArrayInt());
    Setting(&CConfig::m_EventListShowFutureEvents, 1);
    // The meeting has ended by noon.
    CClock::SetNow(Day(2026, 6, 10, 12));
    EXPECT_EQ(Build(), (Texts{"Today", "10:00 - 11:00 Meeting (Room 1)", "--", "Tomorrow (3 days)", "Trip"}));
    EXPECT_EQ(RowGroups(m_List), (std::vector<int>{5, 4, 0, 1, 2}));
    // Hiding past events takes the meeting away, and with it today's header and the separator,
    // which would have nothing above it.
    Setting(&CConfig::m_EventListHidePastEvents, true);
    EXPECT_EQ(Build(), (Texts{"Tomorrow (3 days)", "Trip"}));
}

TEST_F(EventList, EventsHeldByTheirAlarmShowBeforeTheRange)
{
    AddFile("week.ics");
    // Zero future days leaves today as the whole range, so any earlier day in the result comes
    // from an alarm.
    Setting(&CConfig::m_EventListShowFutureEvents, 0);
    // The alarm's occurrence is Monday the 8th, two days before the range; its date decides the
    // header the event is held under.
    m_Store.GetComponent("old")->m_NextAlarmOccurrence = Day(2026, 6, 8, 10);
    // An alarm that exists is not enough to hold its event. It must also be visible in the alarm
    // window or snoozed, so the first build lists the meeting alone.
    m_Alarms.m_HasAlarmWindow = true;
    m_Alarms.m_Alarms.Add("old");
    EXPECT_EQ(Build(), (Texts{"Today", "10:00 - 11:00 Meeting (Room 1)"}));

    m_Alarms.m_Visible.Add("old");
    EXPECT_EQ(Build(), (Texts{"Last Monday", "10:00 - 11:00 Old review", "Today", "10:00 - 11:00 Meeting (Room 1)"}));
    // The item's own occurrence is left as the day query set it.
    EXPECT_FALSE(m_Store.GetComponent("old")->m_OccurrenceStart == Day(2026, 6, 8, 10));

    // A snoozed alarm holds it too; hidden past events or a today-only
    // list do not show it.
    m_Alarms.m_Visible.Clear();
    m_Alarms.m_Snoozed["old"] = Day(2026, 6, 10, 9, 30);
    EXPECT_EQ(Build().size(), 4u);
    // A today-only list leaves out the held event and all headers, so one row remains of the four.
    m_List.SetTodayOnly(true);
    EXPECT_EQ(Build(), (Texts{"10:00 - 11:00 Meeting (Room 1)"}));
    m_List.SetTodayOnly(false);
    Setting(&CConfig::m_EventListHidePastEvents, true);
    EXPECT_EQ(Build(), (Texts{"Today", "10:00 - 11:00 Meeting (Room 1)"}));
}

TEST_F(EventList, DismissedEventsCanBeHidden)
{
    Add("a", "Call", "DTSTART:20260610T100000\r\nDTEND:20260610T110000\r\n");
    // What counts is whether the dismissal comes after the start: 10:05 is later than 10:00 and
    // hides the event, 09:50 is earlier and leaves it.
    m_StoreServices.m_Dismissed["a"] = Day(2026, 6, 10, 10, 5);
    // Without the setting a dismissed event stays listed: its header and its row.
    EXPECT_EQ(Build().size(), 2u);
    Setting(&CConfig::m_EventListHideDismissed, true);
    EXPECT_TRUE(Build().empty());
    // Dismissed before the start: still shown.
    m_StoreServices.m_Dismissed["a"] = Day(2026, 6, 10, 9, 50);
    EXPECT_EQ(Build().size(), 2u);
}

TEST_F(EventList, AnEndedEventRedrawsEverythingAtMostOnceAMinute)
{
    // The clock stands inside the event before the list is built, so its end at 11:00 is still
    // ahead for the list.
    CClock::SetNow(Day(2026, 6, 10, 10, 30));
    Add("a", "Call", "DTSTART:20260610T100000\r\nDTEND:20260610T110000\r\n");
    Build();
    EXPECT_EQ(m_List.OnTimer(), EVENT_NONE);

    // The list is deliberately not built again from here on. It keeps holding the ended event, and
    // OnTimer has to limit its own requests.
    CClock::SetNow(Day(2026, 6, 10, 11, 1));
    EXPECT_EQ(m_List.OnTimer(), EVENT_REDRAW_ALL);
    EXPECT_EQ(m_List.GetLastTimerRedraw(), Day(2026, 6, 10, 11, 1));
    // 30 seconds later the list was not rebuilt: a redraw loop.
    CClock::SetNow(Day(2026, 6, 10, 11, 1) + wxTimeSpan::Seconds(30));
    EXPECT_EQ(m_List.OnTimer(), EVENT_NONE);
    // This is 61 seconds after the last redraw at 11:01, just past the one-minute limit.
    CClock::SetNow(Day(2026, 6, 10, 11, 2) + wxTimeSpan::Seconds(1));
    EXPECT_EQ(m_List.OnTimer(), EVENT_REDRAW_ALL);

    // Within five minutes of a calendar clear the list waits.
    m_List.ClearEvents("Work");
    // The calendar was cleared at 11:02:01, so 11:05 is within the five minutes, although more
    // than a minute has passed since the last redraw.
    CClock::SetNow(Day(2026, 6, 10, 11, 5));
    EXPECT_EQ(m_List.OnTimer(), EVENT_NONE);
}

TEST_F(EventList, DoubleClicksOpenTheRightEditor)
{
    AddFile("week.ics");
    Build();
    CItemGroupItem* meeting = RowWithText("10:00 - 11:00 Meeting (Room 1)");
    CItemGroupItem* friday = RowWithText("Friday");
    ASSERT_TRUE(meeting && friday);

    // An item row opens its event, a header a new event on its day, and a point below the rows a
    // new event at the current time. The three calls below must stay in this order, since m_Opened
    // is read by position.
    EXPECT_EQ(m_List.OnLeftDoubleClick(MouseAt(wxEVT_LEFT_DCLICK, PointOn(meeting).x, PointOn(meeting).y)),
              EVENT_NONE);
    m_List.OnLeftDoubleClick(MouseAt(wxEVT_LEFT_DCLICK, PointOn(friday).x, PointOn(friday).y));
    m_List.OnLeftDoubleClick(MouseAt(wxEVT_LEFT_DCLICK, 5, 5000));
    ASSERT_EQ(m_Services.m_Opened.size(), 3u);
    EXPECT_EQ(m_Services.m_Opened[0].m_Uid, "meeting");
    EXPECT_EQ(m_Services.m_Opened[0].m_Date, Day(2026, 6, 10));
    EXPECT_FALSE(m_Services.m_Opened[0].m_DateOnly);
    EXPECT_EQ(m_Services.m_Opened[0].m_Window, "");
    // A new event has an empty UID. It passes the window's name along, which an existing event
    // leaves empty.
    EXPECT_EQ(m_Services.m_Opened[1].m_Uid, "");
    EXPECT_EQ(m_Services.m_Opened[1].m_Date, Day(2026, 6, 12));
    EXPECT_TRUE(m_Services.m_Opened[1].m_DateOnly);
    EXPECT_EQ(m_Services.m_Opened[1].m_Window, "Test::List");
    // The click below the rows takes date and time from the clock, hence 09:00 and not midnight.
    EXPECT_EQ(m_Services.m_Opened[2].m_Date, Day(2026, 6, 10, 9));

    // The meeting is deleted meanwhile: its row opens nothing.
    m_Store.DeleteComponent("meeting", nullptr, true, true);
    m_List.OnLeftDoubleClick(MouseAt(wxEVT_LEFT_DCLICK, PointOn(meeting).x, PointOn(meeting).y));
    EXPECT_EQ(m_Services.m_Opened.size(), 3u);
}

// The menu as (id, enabled, checked) rows; separators as id 0.
std::vector<std::tuple<int, bool, bool>> Describe(wxMenu* menu)
{
    std::vector<std::tuple<int, bool, bool>> items;
    // The checked state is asked only of entries that can be checked; plain commands and
    // separators report false. A separator counts as enabled.
    for (wxMenuItem* item : menu->GetMenuItems())
        items.push_back(std::make_tuple(item->IsSeparator() ? 0 : item->GetId(), item->IsEnabled(),
                                        item->IsCheckable() && item->IsChecked()));
    return items;
}

TEST_F(EventList, TheMenuOffersTheEventCommandsForTheRowUnderThePointer)
{
    AddFile("week.ics");
    // Without an occurrence of its alarm that is still to be dismissed, the menu would have no
    // dismiss entry.
    m_Store.GetComponent("meeting")->m_NextAlarmOccurrence = Day(2026, 6, 10, 10);
    Setting(&CConfig::m_EventListReverseSorting, false);
    // Turned on to see one entry checked. The meeting survives the setting because it is only
    // 09:00 and the meeting ends at 11:00.
    Setting(&CConfig::m_EventListHidePastEvents, true);
    Build();
    CItemGroupItem* meeting = RowWithText("10:00 - 11:00 Meeting (Room 1)");
    ASSERT_NE(meeting, nullptr);
    // A date far from the meeting's, so that the check below proves GetContextMenu wrote the
    // context.
    m_Services.m_Context.m_MenuDate = Day(2000, 1, 1);

    wxString title;
    std::unique_ptr<CContextMenu> menu(m_List.GetContextMenu(PointOn(meeting), title));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(title, "Event list");
    typedef std::vector<std::tuple<int, bool, bool>> Items;
    // The checked entry is the setting turned on above; the other switches are off. Moving to the
    // next day is offered because the meeting does not recur.
    EXPECT_EQ(Describe(menu.get()),
              (Items{{ID_NEW_EVENT, true, false},
                     {ID_EDIT_EVENT, true, false},
                     {ID_MOVE_TO_NEXT_DAY, true, false},
                     {ID_DELETE_EVENT, true, false},
                     {0, true, false},
                     {ID_DISMISS_ALARM, true, false},
                     {0, true, false},
                     {ID_EVENTLIST_HIDE_DISMISSED, true, false},
                     {ID_EVENTLIST_HIDE_PAST, true, true},
                     {0, true, false},
                     {ID_EVENTLIST_REVERSE_SORTING, true, false},
                     {ID_EVENTLIST_SHOW_EMPTY_DAYS, true, false}}));
    EXPECT_EQ(m_Services.m_Context.m_MenuGUIDs, wxArrayString(1, "meeting"));
    EXPECT_EQ(m_Services.m_Context.m_MenuDate, Day(2026, 6, 10));
    EXPECT_EQ(m_Services.m_Context.m_MenuSkin, "Test");
    EXPECT_EQ(m_Services.m_Context.m_MenuWindow, "List");
    EXPECT_EQ(m_Services.m_Context.m_MenuText, "Test::List");

    // A dismissed alarm, and then a header: no dismiss entry; without an
    // item edit and delete are disabled and the context keeps its item.
    m_StoreServices.m_Dismissed["meeting"] = Day(2026, 6, 10, 10, 5);
    // The alarm was dismissed at 10:05, after its occurrence at 10:00. The dismiss entry goes
    // together with its separator, so twelve entries become ten.
    menu.reset(m_List.GetContextMenu(PointOn(meeting), title));
    EXPECT_EQ(Describe(menu.get()).size(), 10u);
    menu.reset(m_List.GetContextMenu(PointOn(m_List.GetRows()[0]), title));
    const Items items = Describe(menu.get());
    // On a header the entry for moving to the next day is missing as well, which leaves nine, and
    // delete moves up to index 2.
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[1], std::make_tuple(static_cast<int>(ID_EDIT_EVENT), false, false));
    EXPECT_EQ(items[2], std::make_tuple(static_cast<int>(ID_DELETE_EVENT), false, false));
    EXPECT_EQ(m_Services.m_Context.m_MenuGUIDs, wxArrayString(1, "meeting"));
}

TEST_F(EventList, ARecurringEventIsNotOfferedToMoveToTheNextDay)
{
    // The rule has no end, so the two days listed show one occurrence each.
    Add("daily", "Standup", "DTSTART:20260610T093000\r\nDTEND:20260610T094500\r\nRRULE:FREQ=DAILY\r\n");
    Setting(&CConfig::m_EventListShowFutureEvents, 1);
    EXPECT_EQ(Build(), (Texts{"Today", "09:30 - 09:45 Standup", "Tomorrow", "09:30 - 09:45 Standup"}));
    wxString title;
    std::unique_ptr<CContextMenu> menu(m_List.GetContextMenu(PointOn(m_List.GetRows()[1]), title));
    for (const auto& item : Describe(menu.get()))
        EXPECT_NE(std::get<0>(item), ID_MOVE_TO_NEXT_DAY);
}

TEST_F(EventList, ARebuildWithNothingChangedAsksTheStoreNothing)
{
    AddFile("week.ics");
    const Texts first = Build();
    // The counter is shared by all event lists and is not reset between tests, so only differences
    // from this value mean anything.
    const unsigned long queries = CItemListEvent::GetDayQueryCount();
    // Another query moves the items' current occurrences meanwhile.
    CComponentArray other;
    // The current occurrence is stored in the items themselves. A query for the 20th changes it
    // under the list, which must still show the occurrences it gathered itself.
    m_Store.GetComponent(other, Day(2026, 6, 20), 2, nullptr);
    EXPECT_EQ(Build(), first);
    EXPECT_EQ(CItemListEvent::GetDayQueryCount(), queries);

    // A change of the store, of the day or of the filter asks again.
    Add("new", "New", "DTSTART:20260610T150000\r\nDTEND:20260610T160000\r\n");
    // Today already has its header, so the new event adds exactly one row.
    EXPECT_EQ(Build().size(), first.size() + 1);
    // A build that does ask makes seven day queries here. Each change below adds another seven,
    // giving 14 and then 21 in all.
    EXPECT_EQ(CItemListEvent::GetDayQueryCount(), queries + 7);
    m_Config.m_ExcludedCalendars.Set("Test", "List", wxString("Home"));
    EXPECT_TRUE(Build().empty());
    EXPECT_EQ(CItemListEvent::GetDayQueryCount(), queries + 14);
    m_Config.m_ExcludedCalendars.Set("Test", "List", wxString());
    // The filter is taken off and the day changes before a single Build, so both changes together
    // cost one round of seven queries.
    CClock::SetNow(Day(2026, 6, 11, 9));
    Build();
    EXPECT_EQ(CItemListEvent::GetDayQueryCount(), queries + 21);
}

TEST_F(EventList, ClearingACalendarDropsOnlyItsOwnEntries)
{
    // The store reaches the lists registered here. Without this line Clear would not touch m_List,
    // as no Build follows it.
    m_StoreServices.m_Lists.push_back(&m_List);
    Add("w", "Work only", "DTSTART:20260610T100000\r\nDTEND:20260610T110000\r\n", {m_Work});
    Add("b", "Both", "DTSTART:20260610T120000\r\nDTEND:20260610T130000\r\n", {m_Work, m_Home});
    Build();
    ASSERT_EQ(m_List.GetItems().size(), 2u);
    // The first event belongs to Work alone and goes. The second is in Home, too, and must stay;
    // the count follows at once.
    m_Store.Clear("Work", false);
    ASSERT_EQ(m_List.GetItems().size(), 1u);
    EXPECT_EQ(m_List.GetItems()[0]->m_Uid, "b");
    EXPECT_EQ(m_List.Get("count"), "1");
}

TEST_F(EventList, ATodayOnlyListHasNoHeaders)
{
    AddFile("week.ics");
    m_List.SetTodayOnly(true);
    // A separator is set to show that a today-only list makes no row for it.
    m_List.SetSeparator(new CItemImage(&m_Skin, &m_Window), wxArrayInt());
    Add("b", "Lunch", "DTSTART:20260610T120000\r\nDTEND:20260610T130000\r\n");
    EXPECT_EQ(Build(), (Texts{"10:00 - 11:00 Meeting (Room 1)", "12:00 - 13:00 Lunch"}));
    // The copy takes over the today-only flag but none of the gathered events, which it has to
    // collect in a layout of its own. The caller owns it.
    std::unique_ptr<CItemListEvent> copy(static_cast<CItemListEvent*>(m_List.Duplicate()));
    EXPECT_TRUE(copy->IsTodayOnly());
    EXPECT_TRUE(copy->GetItems().empty());
}

TEST_F(EventList, GroupPropertiesReachTheGroupAppearances)
{
    // A property for a group without an appearance does not create one; the group has to be given
    // its record first.
    m_List.Set("todayheader.element", "font");
    EXPECT_FALSE(m_List.GetGroupAppearances().HasAppearance(CItemListEvent::GROUP_TODAY_HEADER));
    // Group prefixes and property names are matched without regard to case.
    m_List.Set("HEADER.color", "10,20,30");
    EXPECT_EQ(m_List.Get("header.color"), "10,20,30");
    EXPECT_EQ(m_List.Get("item.element"), "font");
    m_List.Set("empty.text", "None");
    EXPECT_EQ(m_List.Get("EMPTY.TEXT"), "None");
}
// What a layout of the list shows: each row's text, group, rectangle and
// date, the list's height, and the window's substitutes it left.
struct Shown
{
    Texts m_Texts;
    std::vector<int> m_Groups;
    std::vector<wxRect> m_Rects;
    // One entry for each row; a row without a valid date has "-", so positions still match the
    // other vectors.
    Texts m_Dates;
    int m_Height;
    std::map<wxString, wxString> m_Substitutes;
};

Shown ShownBy(CItemListEvent& list, ListTestWindow& window, int width)
{
    // Substitutes of an earlier layout would otherwise remain, and a layout that failed to set one
    // would go unnoticed.
    window.m_Substitutes.clear();
    LayOut(&list, width);
    // Rectangles and dates start empty and are filled in the loop below, in the order of the rows.
    Shown shown{RowTexts(list), RowGroups(list), {}, {}, list.GetTextHeight(), window.m_Substitutes};
    for (CItemGroupItem* row : list.GetRows())
    {
        shown.m_Rects.push_back(row->GetRect());
        shown.m_Dates.push_back(row->GetDate().IsValid() ? row->GetDate().Format("%Y%m%d") : wxString("-"));
    }
    return shown;
}

TEST_F(EventList, ARebuildWithNothingChangedKeepsItsRows)
{
    AddFile("week.ics");
    Build();
    // Pointers are compared, not texts: the rows and entries must be the very same objects after
    // the second Build.
    const std::vector<CItemGroupItem*> rows = m_List.GetRows();
    const std::vector<const SortableEventItem*> items(m_List.GetItems().begin(), m_List.GetItems().end());
    const int measured = m_Font->m_Measurements;
    const unsigned long queries = CItemListEvent::GetDayQueryCount();

    Build();
    EXPECT_EQ(m_List.GetRows(), rows);
    EXPECT_EQ(std::vector<const SortableEventItem*>(m_List.GetItems().begin(), m_List.GetItems().end()), items);
    // An unchanged count shows that no text was fitted to its width again.
    EXPECT_EQ(m_Font->m_Measurements, measured);
    EXPECT_EQ(CItemListEvent::GetDayQueryCount(), queries);
    EXPECT_EQ(m_List.GetSmartHideStatus(), 2);
}

// How often a text holding the word was measured since the count began.
int Measured(const FixedTextElement& font, size_t from, const wxString& word)
{
    int count = 0;
    // Starts at the given position in the font's log, so measurements made before the change in
    // question are not counted.
    for (size_t i = from; i < font.m_Measured.size(); i++)
        if (font.m_Measured[i].Contains(word))
            count++;
    return count;
}

TEST_F(EventList, AReusedRowKeepsItsFittedTextWhileTextLookAndWidthStay)
{
    AddFile("week.ics");
    Build();
    // Another event in the store: the list is built again, the meeting's
    // row is reused as it was.
    size_t from = m_Font->m_Measured.size();
    Add("new", "New", "DTSTART:20260612T150000\r\nDTEND:20260612T160000\r\n");
    Build();
    ASSERT_NE(RowWithText("10:00 - 11:00 Meeting (Room 1)"), nullptr);
    EXPECT_EQ(Measured(*m_Font, from, "Meeting"), 0);
    // The counterpart to the check above: the log does record texts that have to be fitted.
    EXPECT_GT(Measured(*m_Font, from, "New"), 0);

    // Its text, its look, the list's width and the skin's font each fit it
    // again.
    const struct
    {
        const char* name;
        // Kept as a function, so that the change runs after the position in the log was taken.
        std::function<void()> change;
    } changes[] = {
        {"the text", [this] { Setting(&CConfig::m_EventListShowLocation, false); }},
        {"the look", [this] { m_List.Set("item.padding", "1,1,1,1"); }},
        {"the width", [this] { m_List.Set("w", "300"); }},
        {"the font", [this] { m_Skin.Set("font", "unused", "1"); }},
    };
    for (const auto& entry : changes)
    {
        SCOPED_TRACE(entry.name);
        from = m_Font->m_Measured.size();
        entry.change();
        Build();
        EXPECT_GT(Measured(*m_Font, from, "Meeting"), 0);
    }
}

// After each change the list that kept its rows whenever it could shows
// what a new list built from nothing shows.
TEST_F(EventList, AKeptListShowsWhatANewListShows)
{
    AddFile("week.ics");
    // Gives templates to the groups the fixture's constructor leaves out, so that changes of the
    // clock also move rows between groups.
    for (unsigned group = CItemListEvent::GROUP_PAST_HEADER; group < CItemListEvent::GROUP_COUNT; group++)
        Template(group);
    m_List.SetSeparator(new CItemImage(&m_Skin, &m_Window), wxArrayInt());
    m_Alarms.m_HasAlarmWindow = true;
    m_Alarms.m_Alarms.Add("old");
    // Width and padding are remembered outside the table because the new list must be given the
    // same values. Any further change made to m_List itself needs the same care.
    int width = 400;
    bool padded = false;
    const struct
    {
        const char* name;
        // The changes build on each other: each one starts from the state the former left. The
        // clock going back needs the ended meeting before it, and the entry that shows all days
        // undoes the one before it.
        std::function<void()> change;
    } changes[] = {
        {"nothing", [] {}},
        {"the meeting ends", [] { CClock::SetNow(Day(2026, 6, 10, 11, 30)); }},
        {"the clock goes back", [] { CClock::SetNow(Day(2026, 6, 10, 10, 30)); }},
        {"the next day", [] { CClock::SetNow(Day(2026, 6, 11, 9)); }},
        {"a setting", [this] { Setting(&CConfig::m_EventListShowLocation, false); }},
        {"a new event", [this] { Add("new", "New", "DTSTART:20260612T150000\r\nDTEND:20260612T160000\r\n"); }},
        {"the alarm window shows an old event",
         [this]
         {
             m_Store.GetComponent("old")->m_NextAlarmOccurrence = Day(2026, 6, 8, 10);
             m_Alarms.m_Visible.Add("old");
         }},
        {"the alarm's occurrence moves",
         [this] { m_Store.GetComponent("old")->m_NextAlarmOccurrence = Day(2026, 6, 9, 10); }},
        {"dismissed events hidden",
         [this]
         {
             // The 1st is before the trip starts on the 11th, so the trip stays in spite of the
             // setting. The next entry dismisses it at 01:00 on the 11th, after its start, and it
             // goes.
             m_StoreServices.m_Dismissed["trip"] = Day(2026, 6, 1);
             Setting(&CConfig::m_EventListHideDismissed, true);
         }},
        {"an event dismissed", [this] { m_StoreServices.m_Dismissed["trip"] = Day(2026, 6, 11, 1); }},
        {"today only", [this] { m_List.SetTodayOnly(true); }},
        {"all days again", [this] { m_List.SetTodayOnly(false); }},
        {"a narrower list",
         [this, &width]
         {
             width = 90;
             m_List.Set("w", "90");
         }},
        {"a group's look",
         [this, &padded]
         {
             // Must be set together with the property; otherwise the new list would be built
             // without the padding and the two would differ for the wrong reason.
             padded = true;
             m_List.Set("item.padding", "2,3,4,5");
         }},
        {"the font",
         [this]
         {
             // The width is changed directly in the test's font, so a property of the skin's font
             // is set after it as the change the list takes notice of.
             m_Font->m_Width = 7;
             m_Skin.Set("font", "unused", "1");
         }},
        {"a row moved by a script",
         [this]
         {
             // The new list is made from the templates and knows nothing of this move, so the kept
             // list must not let it show after its next layout. A failing ASSERT leaves only the
             // lambda.
             CItem* row = m_List.FindID(m_List.GetRows()[1]->GetID() + ".1");
             ASSERT_NE(row, nullptr);
             row->Set("x1", "40");
         }},
    };
    for (const auto& entry : changes)
    {
        SCOPED_TRACE(entry.name);
        entry.change();
        // Taken before the new list exists, so nothing the new list does to the shared store or
        // window can help the kept one.
        const Shown kept = ShownBy(m_List, m_Window, width);

        CItemListEvent fresh(&m_Skin, &m_Window);
        fresh.SetID("events");
        fresh.Set("x1", "0");
        fresh.Set("y1", "0");
        fresh.Set("w", wxString::Format("%i", width));
        // Covers all groups, matching what the constructor and the loop above gave m_List
        // together.
        for (unsigned group = 0; group < CItemListEvent::GROUP_COUNT; group++)
            Template(fresh, group);
        if (padded)
            fresh.Set("item.padding", "2,3,4,5");
        // Read from m_List because two of the changes switch it.
        fresh.SetTodayOnly(m_List.IsTodayOnly());
        fresh.SetSeparator(new CItemImage(&m_Skin, &m_Window), wxArrayInt());
        const Shown made = ShownBy(fresh, m_Window, width);

        EXPECT_EQ(kept.m_Texts, made.m_Texts);
        EXPECT_EQ(kept.m_Groups, made.m_Groups);
        EXPECT_EQ(kept.m_Rects, made.m_Rects);
        EXPECT_EQ(kept.m_Dates, made.m_Dates);
        EXPECT_EQ(kept.m_Height, made.m_Height);
        EXPECT_EQ(kept.m_Substitutes, made.m_Substitutes);
        // The list is built once more with nothing changed in between.
        EXPECT_EQ(ShownBy(m_List, m_Window, width).m_Rects, kept.m_Rects);
    }
}
} // namespace

// Declared ahead for a stepped test. It stands outside the unnamed namespace like its definition
// further down; inside it this would declare a different function.
void Replace(ListFixture& fixture, const std::string& uid, const std::string& summary, const std::string& body);

// A list in a window that lays it out again on request, gathering a day per
// step.
class SteppedEventList : public EventList
{
protected:
    // With no time allowed, a step ends as soon as it can, and with an item limit of zero even the
    // small test store is built in steps. Both values are static and hold for all event lists.
    SteppedEventList()
    {
        m_Window.m_LaysOutOnRequest = true;
        CItemListEvent::c_StepMs = 0;
        CItemListEvent::c_StepItems = 0;
    }
    // Puts the shared limits back; later tests in the same program would otherwise build in steps,
    // too.
    ~SteppedEventList() override
    {
        CItemListEvent::c_StepMs = m_StepMs;
        CItemListEvent::c_StepItems = m_StepItems;
    }

    // Runs the steps of the build under way until it asks for a layout;
    // the steps it took.
    int Finish()
    {
        // Requests are compared with the count at entry, as earlier ones may already be there. The
        // loop also ends when the build stops without asking, and the limit of 100 keeps a stuck
        // build from hanging the test.
        const int requests = m_Window.m_LayoutRequests;
        int steps = 0;
        while (m_List.IsBuilding() && m_Window.m_LayoutRequests == requests && steps < 100)
        {
            m_List.ContinueBuild();
            steps++;
        }
        return steps;
    }
    // What a new list built at once shows now.
    Texts AtOnce()
    {
        // Switched off while the reference list is laid out, so that it builds completely in one
        // go, and switched on again before returning. The list must get the same templates and
        // width as m_List, or the comparison means nothing.
        m_Window.m_LaysOutOnRequest = false;
        CItemListEvent other(&m_Skin, &m_Window);
        other.SetID("events");
        other.Set("x1", "0");
        other.Set("y1", "0");
        other.Set("w", "400");
        for (unsigned group : {CItemListEvent::GROUP_EMPTY, CItemListEvent::GROUP_HEADER, CItemListEvent::GROUP_ITEM})
            Template(other, group);
        LayOut(&other, 400);
        m_Window.m_LaysOutOnRequest = true;
        return RowTexts(other);
    }

    // Member initializers run before the constructor's body, so these hold the original limits
    // although the body overwrites them.
    const int m_StepMs = CItemListEvent::c_StepMs;
    const size_t m_StepItems = CItemListEvent::c_StepItems;
};

TEST_F(SteppedEventList, TheShownRowsStayUntilTheStepsAreDone)
{
    AddFile("week.ics");
    // Nothing shown yet: the first build is made at once.
    const Texts first = Build();
    ASSERT_FALSE(m_List.IsBuilding());
    ASSERT_EQ(first, AtOnce());

    Add("new", "New", "DTSTART:20260612T150000\r\nDTEND:20260612T160000\r\n");
    // Taken from a separate list while m_List has not yet noticed the new event, so it tells in
    // advance what the steps must arrive at.
    const Texts expected = AtOnce();
    ASSERT_NE(expected, first);
    // This layout starts the build but still shows the old rows.
    EXPECT_EQ(Build(), first);
    EXPECT_TRUE(m_List.IsBuilding());
    // A redraw between two steps lays out the same rows.
    m_List.ContinueBuild();
    EXPECT_EQ(Build(), first);
    // Neither starting the build nor a step in the middle may ask for a layout; only the finished
    // build does, once.
    EXPECT_EQ(m_Window.m_LayoutRequests, 0);

    EXPECT_GE(Finish(), 2);
    EXPECT_EQ(m_Window.m_LayoutRequests, 1);
    // The new rows appear with the layout that answers the request, not with the last step.
    EXPECT_EQ(Build(), expected);
    EXPECT_FALSE(m_List.IsBuilding());
    // Built: laid out again, it stands.
    EXPECT_EQ(Build(), expected);
    EXPECT_FALSE(m_List.IsBuilding());
}

// What happens between two steps of a build after a change of the
// window's settings, and what the list shows once the build is done.
TEST_F(SteppedEventList, AChangeDuringABuildIsShownAtItsEnd)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool dropped;       // the build under way is dropped at once
        // Together with the flag above this separates three outcomes: a changed setting lets the
        // build go on, a new event drops it and asks for a layout, and a cleared calendar drops it
        // without asking.
        int layoutRequests; // the layouts the list asks for at once
    };
    const Case cases[] = {
        {"a newer setting", [this] { Setting(&CConfig::m_EventListShowEndTime, false); }, false, 0},
        {"the setting back", [this] { Setting(&CConfig::m_EventListShowLocation, true); }, false, 0},
        {"a new event", [this] { Add("late", "Late", "DTSTART:20260613T200000\r\nDTEND:20260613T210000\r\n"); },
         true, 1},
        {"a cleared calendar", [this] { m_Store.Clear("Work", false); }, true, 0},
    };
    // Needed for the case that clears a calendar, which reaches the list through this
    // registration.
    m_StoreServices.m_Lists.push_back(&m_List);
    Add("w", "Work", "DTSTART:20260610T100000\r\nDTEND:20260610T110000\r\nLOCATION:Desk\r\n", {m_Work});
    Add("h", "Home", "DTSTART:20260611T100000\r\nDTEND:20260611T110000\r\nLOCATION:Sofa\r\n", {m_Home});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Undoes the settings of the former case. Build, Finish and Build again then bring the
        // list to rest: start, run the steps, show the result.
        Setting(&CConfig::m_EventListShowEndTime, true);
        Setting(&CConfig::m_EventListShowLocation, true);
        Build();
        Finish();
        const Texts before = Build();
        ASSERT_FALSE(m_List.IsBuilding());
        ASSERT_EQ(before, AtOnce());

        // This setting starts the build that the change of the case then interrupts.
        Setting(&CConfig::m_EventListShowLocation, false);
        EXPECT_EQ(Build(), before);
        ASSERT_TRUE(m_List.IsBuilding());
        m_List.ContinueBuild();
        c.change();
        // Taken after the change, so only what the next step asks for is counted.
        const int requests = m_Window.m_LayoutRequests;
        m_List.ContinueBuild();
        EXPECT_EQ(m_List.IsBuilding(), !c.dropped);
        EXPECT_EQ(m_Window.m_LayoutRequests, requests + c.layoutRequests);
        const Texts expected = AtOnce();
        // Laid out again: the rows shown stay unless the change made them
        // stand again.
        EXPECT_EQ(Build(), before);
        // After the location is switched back the shown rows already match the settings; in the
        // other cases this completes a build with the change in it.
        Finish();
        EXPECT_EQ(Build(), expected);
        EXPECT_FALSE(m_List.IsBuilding());
    }
}

// A build that ends with the rows shown asks for no layout, and the next
// layout finds it standing; rows that differ in one text are shown.
TEST_F(SteppedEventList, OnlyABuildWithOtherRowsAsksForALayout)
{
    AddFile("week.ics");
    Build();
    const Texts before = Build();
    const std::vector<CItemGroupItem*> rows = m_List.GetRows();
    // Next year: outside the days listed.
    Add("far", "Far", "DTSTART:20270612T150000\r\nDTEND:20270612T160000\r\n");
    // The event cannot show, but the store has changed, so a build starts all the same and has to
    // find out that its rows are equal.
    EXPECT_EQ(Build(), before);
    ASSERT_TRUE(m_List.IsBuilding());
    const int requests = m_Window.m_LayoutRequests;
    Finish();
    EXPECT_FALSE(m_List.IsBuilding());
    EXPECT_EQ(m_Window.m_LayoutRequests, requests);
    // The entries replaced and the rows never shown are freed in steps.
    EXPECT_TRUE(m_List.IsFreeing());
    // ContinueBuild also does the freeing once the build is done, so it must be called on while
    // IsFreeing holds. This asks for no layout either.
    for (int steps = 0; m_List.IsFreeing() && steps < 100; steps++)
        m_List.ContinueBuild();
    EXPECT_FALSE(m_List.IsFreeing());
    EXPECT_EQ(m_Window.m_LayoutRequests, requests);
    const unsigned long queries = CItemListEvent::GetDayQueryCount();
    EXPECT_EQ(Build(), before);
    // The rows shown before are kept as objects and the equal new ones are discarded.
    EXPECT_EQ(m_List.GetRows(), rows);
    EXPECT_EQ(CItemListEvent::GetDayQueryCount(), queries);
    // Although the old rows stay, their components must be those the store holds now. Headers have
    // an empty key and no component to compare.
    for (size_t i = 0; i < rows.size(); i++)
    {
        if (!rows[i]->GetKey().empty())
            EXPECT_EQ(m_List.GetRowComponent(i), m_Store.GetComponent(rows[i]->GetKey()));
    }

    // The same rows but for one text.
    Add("near", "Near", "DTSTART:20260611T150000\r\nDTEND:20260611T160000\r\n");
    Build();
    Finish();
    // Only the summary differs; day, time and number of rows stay the same, so the comparison of
    // rows has to look at the text.
    Replace(*this, "near", "Nearer", "DTSTART:20260611T150000\r\nDTEND:20260611T160000\r\n");
    const Texts expected = AtOnce();
    Build();
    // Counted after Build, so that the one request expected is that of the finished build.
    const int requestsBefore = m_Window.m_LayoutRequests;
    Finish();
    EXPECT_EQ(m_Window.m_LayoutRequests, requestsBefore + 1);
    EXPECT_EQ(Build(), expected);
}

TEST_F(SteppedEventList, ASmallStoreBuildsAtOnce)
{
    // Far above the number of stored items, so no steps are used even though the window would
    // allow them. The destructor restores the limit.
    CItemListEvent::c_StepItems = 1000;
    AddFile("week.ics");
    Build();
    Add("new", "New", "DTSTART:20260612T150000\r\nDTEND:20260612T160000\r\n");
    EXPECT_EQ(Build(), AtOnce());
    EXPECT_FALSE(m_List.IsBuilding());
}

// Replaces the stored item of the UID, as another program's change does.
void Replace(ListFixture& fixture, const std::string& uid, const std::string& summary, const std::string& body)
{
    // END:VEVENT is appended directly, so the body must end with a line break of its own.
    icalcomponent* item = icalparser_parse_string(
        ("BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\n" + body + "END:VEVENT\r\n").c_str());
    // The UID is already in the store; the overwrite flag lets this item take its place. The flush
    // below brings the change in before the function returns.
    fixture.m_Store.AddComponent(item, CHandlerArray{fixture.m_Home}, CCalendarManager::ADD_OVERWRITE);
    bool written = true;
    fixture.m_Store.FlushComponents(written);
}

// The elements of the row's look, in order.
std::vector<wxString> LookOf(const CItemGroupItem* row)
{
    // Names are collected, not record pointers, so that the looks of two rows can be equal
    // although each has records of its own.
    std::vector<wxString> elements;
    for (const AppearanceItem* record : row->GetAppearances())
        elements.push_back(record->element);
    return elements;
}

TEST_F(EventList, EveryRowHasALookOfItsOwnWithOrWithoutACategoryLook)
{
    m_Skin.AddElement(new FixedTextElement("red", 10, 12), true);
    // Ties the look to the category name; of the three events only the first carries it.
    m_Skin.GetCategoryAppearances().AddAppearanceItems("Red", CAppearanceItemArray{Record("red")});
    Add("r", "Red one", "DTSTART:20260610T100000\r\nDTEND:20260610T110000\r\nCATEGORIES:Red\r\n");
    Add("p", "Plain one", "DTSTART:20260610T120000\r\nDTEND:20260610T130000\r\n");
    Add("q", "Plain two", "DTSTART:20260610T140000\r\nDTEND:20260610T150000\r\n");
    Build();
    CItemGroupItem* red = RowWithText("10:00 - 11:00 Red one");
    CItemGroupItem* plain = RowWithText("12:00 - 13:00 Plain one");
    CItemGroupItem* other = RowWithText("14:00 - 15:00 Plain two");
    ASSERT_TRUE(red && plain && other);
    const std::vector<wxString> plainLook = LookOf(plain);
    EXPECT_EQ(LookOf(other), plainLook);
    EXPECT_NE(LookOf(red), plainLook);
    EXPECT_NE(std::find(LookOf(red).begin(), LookOf(red).end(), "red"), LookOf(red).end());
    // Rows do not share the records of their looks.
    for (const AppearanceItem* record : plain->GetAppearances())
        EXPECT_EQ(std::find(other->GetAppearances().begin(), other->GetAppearances().end(), record),
                  other->GetAppearances().end());

    // The category taken off: the row gets the plain look, the others keep
    // theirs.
    Replace(*this, "r", "Red one", "DTSTART:20260610T100000\r\nDTEND:20260610T110000\r\n");
    // One header for today and the three events, as before: only the look changes.
    EXPECT_EQ(Build().size(), 4u);
    // Looked up again, since the build may have made a new row for the changed event.
    red = RowWithText("10:00 - 11:00 Red one");
    ASSERT_TRUE(red);
    EXPECT_EQ(LookOf(red), plainLook);
    EXPECT_EQ(LookOf(RowWithText("12:00 - 13:00 Plain one")), plainLook);
}

// After the store merged a change, the list tells whether its window must be
// laid out again: only when it listed one of the changed events or may list
// it now.
TEST_F(EventList, ShowsAChangeOnlyOfEventsItListsOrMayList)
{
    AddFile("week.ics");
    Build();
    const struct
    {
        const char* name;
        std::function<void()> change;
        // The cases build on each other: next year's event must be added before its deletion can
        // be tested. The endless daily series reaches the listed week and counts, while the one
        // with COUNT=3 ended on 3 January 2025 and does not.
        bool shows;
    } cases[] = {
        {"a listed event changed",
         [&] { Add("meeting", "Meeting moved", "DTSTART:20260610T150000\r\nDTEND:20260610T160000\r\n"); }, true},
        {"an event of next year added",
         [&] { Add("next-year", "Next year", "DTSTART:20270610T100000\r\nDTEND:20270610T110000\r\n"); }, false},
        {"an event of tomorrow added",
         [&] { Add("tomorrow", "Tomorrow", "DTSTART:20260611T100000\r\nDTEND:20260611T110000\r\n"); }, true},
        {"a daily series of last year without end added",
         [&] { Add("daily", "Daily", "DTSTART:20250101T070000\r\nDTEND:20250101T073000\r\nRRULE:FREQ=DAILY\r\n"); },
         true},
        {"a series that ended last year added",
         [&]
         {
             Add("ended", "Ended",
                 "DTSTART:20250101T070000\r\nDTEND:20250101T073000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n");
         },
         false},
        {"a task added",
         [&] { AddCalendarText("BEGIN:VTODO\r\nUID:task\r\nSUMMARY:Task\r\nDUE:20260611T100000\r\nEND:VTODO\r\n"); },
         false},
        {"a listed event deleted",
         [&]
         {
             wxArrayString uids;
             uids.Add("meeting");
             m_Store.DeleteComponents(uids);
         },
         true},
        {"an event it did not list deleted",
         [&]
         {
             wxArrayString uids;
             uids.Add("next-year");
             m_Store.DeleteComponents(uids);
         },
         false},
        {"the calendar cleared", [&] { m_Store.Clear("Home", false); }, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Empties the record of changes, so that the list is asked only about those of this case.
        m_Store.TakeChanges();
        c.change();
        // Asked before Build, while the list still holds what it showed before the change; that is
        // how a deleted event is still known as listed.
        EXPECT_EQ(m_List.ShowsChanged(m_Store.TakeChanges()), c.shows);
        // Brings the list up to date, so that the next case is judged against what is listed now.
        Build();
    }
}

