// The rows the manager builds from the store in its three instance modes:
// a weekly event with an exception, single events in the past and now, an
// all-day event, tasks with and without dates, and alarms.
#include "../calendar/StoreTestSupport.h"
#include "../shell/ShellTestSupport.h"
#include "Clock.h"
#include "DialogNewManager.h"
#include "RowBuilder.h"
#include "TimeConverter.h"
#include "Util.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
wxDateTime Local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute));
}

std::string Task(const std::string& uid, const std::string& summary, const std::string& body)
{
    return "BEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\n" + body + "END:VTODO\r\n";
}

std::string When(const wxDateTime& time)
{
    return time.IsValid() ? std::string(time.FormatISOCombined().utf8_str()) : "-";
}

std::string Join(const wxArrayString& texts)
{
    return std::string(wxJoin(texts, '|').utf8_str());
}

// Every field of a row, for comparing rows made in different ways.
std::string Describe(const ListBoxComponent* row)
{
    std::string alarms;
    for (const auto& time : row->alarmTimes)
        alarms += (time ? When(*time) : "null") + " ";
    return std::string((row->guid + "/" + row->parentGuid + "/" + row->summary + "/" + row->location + "/" +
                        row->url + "/" + row->description + "/" + row->attachment)
                           .utf8_str()) +
           " start " + When(row->start) + " end " + When(row->end) + " created " + When(row->created) +
           " modified " + When(row->modified) + " completed " + When(row->completed) + " dismissed " +
           When(row->dismissTime) + " snoozed " + When(row->snoozeTime) + " alarms " + Join(row->alarmTexts) +
           " at " + alarms + " calendars " + Join(row->calendars) + " categories " + Join(row->categories) +
           " allday " + std::to_string(row->allDay) + " recurrence " + std::to_string(row->recurrence) +
           " priority " + std::to_string(row->priority) + " status " + std::to_string(row->status) +
           " percent " + std::to_string(row->percent) + " class " + std::to_string(row->classification) +
           " depth " + std::to_string(row->depth) + " parent " +
           (row->parent ? std::string(row->parent->guid.utf8_str()) : "-");
}

std::vector<std::string> Describe(const CListBoxComponentArray& rows)
{
    std::vector<std::string> all;
    for (const ListBoxComponent* row : rows)
        all.push_back(Describe(row));
    return all;
}

class ManagerContent : public testing::Test, protected StoreFixture
{
protected:
    void SetUp() override
    {
        m_Application.m_Store = &m_Store;
        ASSERT_TRUE(Add(Event("weekly", "Weekly",
                              "DTSTART:20260210T140000\r\nDTEND:20260210T150000\r\nRRULE:FREQ=WEEKLY\r\n"
                              "EXDATE:20260317T140000\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\n"
                              "END:VALARM\r\n"),
                        {m_A}));
        ASSERT_TRUE(Add(Event("counted", "Counted", "DTSTART:20260106T100000\r\nDTEND:20260106T110000\r\n"
                                                     "RRULE:FREQ=WEEKLY;COUNT=3\r\n"),
                        {m_A}));
        ASSERT_TRUE(Add(Event("past", "Past", "DTSTART:20260310T120000\r\nDTEND:20260310T130000\r\n"), {m_A}));
        ASSERT_TRUE(Add(Event("now", "Now", "DTSTART:20260310T140000\r\nDTEND:20260310T150000\r\n"), {m_B}));
        ASSERT_TRUE(Add(Event("may", "May", "DTSTART;VALUE=DATE:20260503\r\nDTEND;VALUE=DATE:20260505\r\n"), {m_A}));
        ASSERT_TRUE(Add(Task("monthly", "Monthly",
                             "DUE:20260201T090000\r\nRRULE:FREQ=MONTHLY\r\nSTATUS:NEEDS-ACTION\r\nPRIORITY:1\r\n"),
                        {m_A}));
        ASSERT_TRUE(Add(Task("undated", "Undated", "CATEGORIES:Home,Garden\r\n"), {m_A}));
        ASSERT_TRUE(Add(Task("child", "Child", "RELATED-TO:undated\r\nDUE:20260301T090000\r\n"), {m_A}));
        ASSERT_TRUE(Add(Task("lost", "Lost", "RELATED-TO:nobody\r\n"), {m_A}));
        ASSERT_TRUE(Flush());
    }
    void TearDown() override
    {
        for (auto& rows : m_Made)
            for (ListBoxComponent* row : rows)
                delete row;
    }

    // Rows made by a builder that makes one item's row at a time, each to
    // be completed later.
    CListBoxComponentArray RowsInSteps(icalcomponent_kind kind, bool current, bool upcoming)
    {
        CRowBuilder builder(kind, current, upcoming, false);
        size_t steps = 0;
        while (!builder.Make(1))
            steps++;
        EXPECT_EQ(steps + 1, builder.GetItemCount());
        m_Made.push_back(builder.Take());
        return m_Made.back();
    }

    // The rows of the kind in the mode, by UID.
    std::map<std::string, ListBoxComponent*> Rows(icalcomponent_kind kind, bool current, bool upcoming)
    {
        m_Made.push_back(CDialogNewManager::CreateListItems(kind, current, upcoming));
        std::map<std::string, ListBoxComponent*> rows;
        for (ListBoxComponent* row : m_Made.back())
            rows[std::string(row->guid.utf8_str())] = row;
        return rows;
    }

    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Local(2026, 3, 10, 14, 30)};
    FakeShellApplication m_Application;
    std::vector<CListBoxComponentArray> m_Made;
};
} // namespace

TEST_F(ManagerContent, AWeeklyEventInEachMode)
{
    const wxTimeSpan hour = wxTimeSpan::Hour();
    auto original = Rows(ICAL_VEVENT_COMPONENT, false, false);
    ASSERT_TRUE(original.count("weekly"));
    EXPECT_EQ(original["weekly"]->start, Local(2026, 2, 10, 14, 0));
    EXPECT_EQ(original["weekly"]->end - original["weekly"]->start, hour);
    EXPECT_EQ(original["weekly"]->recurrence, ICAL_WEEKLY_RECURRENCE);

    // Current: the occurrence that is not over yet (it runs now).
    auto current = Rows(ICAL_VEVENT_COMPONENT, true, false);
    EXPECT_EQ(current["weekly"]->start, Local(2026, 3, 10, 14, 0));
    EXPECT_EQ(current["weekly"]->end, Local(2026, 3, 10, 15, 0));

    // Upcoming: the next one still to begin, passing over the exception.
    auto upcoming = Rows(ICAL_VEVENT_COMPONENT, true, true);
    ASSERT_TRUE(upcoming.count("weekly"));
    EXPECT_EQ(upcoming["weekly"]->start, Local(2026, 3, 24, 14, 0));
    EXPECT_EQ(upcoming["weekly"]->end, Local(2026, 3, 24, 15, 0));
}

TEST_F(ManagerContent, PastItemsLeaveOnlyTheUpcomingList)
{
    auto original = Rows(ICAL_VEVENT_COMPONENT, false, false);
    auto current = Rows(ICAL_VEVENT_COMPONENT, true, false);
    auto upcoming = Rows(ICAL_VEVENT_COMPONENT, true, true);
    for (const char* uid : {"past", "now", "counted"})
    {
        EXPECT_TRUE(original.count(uid)) << uid;
        EXPECT_TRUE(current.count(uid)) << uid;
    }
    EXPECT_FALSE(upcoming.count("past"));
    EXPECT_FALSE(upcoming.count("counted"));
    EXPECT_TRUE(upcoming.count("now"));
    // A series that ended stays at its first occurrence in the current list.
    EXPECT_EQ(current["counted"]->start, Local(2026, 1, 6, 10, 0));
    EXPECT_EQ(original["past"]->start, current["past"]->start);
}

TEST_F(ManagerContent, RowsCarryTheItemsFields)
{
    auto events = Rows(ICAL_VEVENT_COMPONENT, false, false);
    // An all-day event names its last day.
    ASSERT_TRUE(events.count("may"));
    EXPECT_TRUE(events["may"]->allDay);
    EXPECT_EQ(events["may"]->start, Local(2026, 5, 3));
    EXPECT_EQ(events["may"]->end, Local(2026, 5, 4));
    EXPECT_EQ(events["may"]->status, ICAL_STATUS_NONE);
    EXPECT_EQ(events["now"]->calendars, wxArrayString(1, "B"));
    ASSERT_EQ(events["weekly"]->alarmTexts.size(), 1u);
    EXPECT_EQ(events["weekly"]->alarmTexts[0], CUtil::FormatMinutesToString(15, false));
    EXPECT_EQ(events["weekly"]->alarmTimes.size(), 1u);
    EXPECT_FALSE(events.count("monthly"));

    auto tasks = Rows(ICAL_VTODO_COMPONENT, false, false);
    EXPECT_EQ(tasks.size(), 4u);
    EXPECT_EQ(tasks["monthly"]->priority, 1);
    EXPECT_EQ(tasks["monthly"]->status, ICAL_STATUS_NEEDSACTION);
    EXPECT_EQ(tasks["undated"]->categories.size(), 2u);
    EXPECT_EQ(tasks["child"]->parent, tasks["undated"]);
    EXPECT_EQ(tasks["child"]->depth, 1);
    EXPECT_EQ(tasks["lost"]->parent, nullptr);
    EXPECT_EQ(tasks["lost"]->depth, 0);
}

TEST_F(ManagerContent, TasksWithOnlyADueTimeOrNoDates)
{
    auto original = Rows(ICAL_VTODO_COMPONENT, false, false);
    EXPECT_EQ(original["monthly"]->end, Local(2026, 2, 1, 9, 0));
    EXPECT_FALSE(original["monthly"]->start.IsValid());
    // The due time moves to the first occurrence not yet due.
    auto current = Rows(ICAL_VTODO_COMPONENT, true, false);
    EXPECT_EQ(current["monthly"]->end, Local(2026, 4, 1, 9, 0));
    // A task without dates is listed in every mode; a past due one is
    // not upcoming.
    auto upcoming = Rows(ICAL_VTODO_COMPONENT, true, true);
    EXPECT_TRUE(upcoming.count("undated"));
    EXPECT_TRUE(current.count("undated"));
    EXPECT_FALSE(upcoming.count("child"));
    EXPECT_EQ(upcoming["monthly"]->end, Local(2026, 4, 1, 9, 0));
}

TEST_F(ManagerContent, RowsMadeInStepsAndCompletedLaterAreTheWholeRows)
{
    // The window makes its rows an item at a time and reads what a row only
    // draws or filters by when it is needed: the rows end up the same.
    const struct
    {
        icalcomponent_kind kind;
        bool current;
        bool upcoming;
    } modes[] = {{ICAL_VEVENT_COMPONENT, false, false}, {ICAL_VEVENT_COMPONENT, true, false},
                 {ICAL_VEVENT_COMPONENT, true, true},   {ICAL_VTODO_COMPONENT, false, false},
                 {ICAL_VTODO_COMPONENT, true, false},   {ICAL_VTODO_COMPONENT, true, true}};
    for (const auto& mode : modes)
    {
        m_Made.push_back(CDialogNewManager::CreateListItems(mode.kind, mode.current, mode.upcoming));
        const CListBoxComponentArray whole = m_Made.back();
        ASSERT_FALSE(whole.empty());
        CListBoxComponentArray steps = RowsInSteps(mode.kind, mode.current, mode.upcoming);
        for (ListBoxComponent* row : whole)
            EXPECT_TRUE(row->IsComplete());
        for (ListBoxComponent* row : steps)
        {
            EXPECT_FALSE(row->IsComplete());
            row->Complete();
            EXPECT_TRUE(row->IsComplete());
        }
        EXPECT_EQ(Describe(steps), Describe(whole)) << mode.kind << mode.current << mode.upcoming;
    }
}

TEST_F(ManagerContent, ARowCompletedAfterTheStoreChangedReadsTheItemKeptUnderItsUid)
{
    CRowBuilder builder(ICAL_VEVENT_COMPONENT, false, false, false);
    builder.Make(1);
    EXPECT_FALSE(builder.IsOutdated());
    builder.Make(builder.GetItemCount());
    CListBoxComponentArray rows = builder.Take();
    m_Made.push_back(rows);
    std::map<std::string, ListBoxComponent*> byUid;
    for (ListBoxComponent* row : rows)
        byUid[std::string(row->guid.utf8_str())] = row;
    ASSERT_TRUE(byUid.count("now") && byUid.count("past"));

    // A builder that has not read every item must begin again once the
    // store changed: its items may be gone.
    CRowBuilder unfinished(ICAL_VEVENT_COMPONENT, false, false, false);
    unfinished.Make(1);
    ASSERT_TRUE(Add(Event("now", "Now", "DTSTART:20260310T140000\r\nDTEND:20260310T150000\r\nLOCATION:Hall\r\n"),
                    {m_B}, CCalendarManager::ADD_OVERWRITE));
    ASSERT_TRUE(Flush());
    ASSERT_TRUE(m_Store.DeleteComponent(wxString("past"), nullptr, true, true));
    EXPECT_TRUE(unfinished.IsOutdated());

    // The rows made before read the item the store keeps now; a row whose
    // item is gone keeps what it had.
    byUid["now"]->Complete();
    EXPECT_EQ(byUid["now"]->location, "Hall");
    byUid["past"]->Complete();
    EXPECT_TRUE(byUid["past"]->IsComplete());
    EXPECT_EQ(byUid["past"]->summary, "Past");
    EXPECT_TRUE(byUid["past"]->calendars.IsEmpty());
}
