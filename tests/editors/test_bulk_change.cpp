// Bulk field changes on single items, without a window: the time
// arithmetic, the copy of another type, and the rule of each row.
#include "BulkChange.h"
#include "Clock.h"
#include "TestSupport.h"
#include "TimeConverter.h"
#include "Util.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace BulkChange;

namespace
{
// Renders a time as its iCalendar text, followed by the zone's location when the time has a zone
// other than UTC, so one expected string checks both the clock time and the zone: "20240310T113000
// Europe/Berlin". A UTC time is told by its trailing Z, and a date or floating time stands alone.
std::string Text(icaltimetype time)
{
    std::string text = icaltime_as_ical_string(time);
    if (time.zone && !icaltime_is_utc(time))
        text += std::string(" ") + icaltimezone_get_location(const_cast<icaltimezone*>(time.zone));
    return text;
}

// Owns a parsed component for the length of a test and frees it at the end. The pointer is lent to
// CreateNewComponent and ApplyFields, so it must not be freed elsewhere or used after this object
// is gone.
struct Component
{
    explicit Component(const std::string& text) : m_Component(icalcomponent_new_from_string(text.c_str())) {}
    ~Component() { icalcomponent_free(m_Component); }
    icalcomponent* m_Component;
};

// The lines of the component's text, without the stamps.
std::vector<std::string> Lines(icalcomponent* component)
{
    std::vector<std::string> lines;
    std::string text = icalcomponent_as_ical_string(component);
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        // Steps over the two characters of the line break. Where the last line has none, end is
        // the text's size, so at passes it and the loop stops. libical folds long content lines,
        // and a folded remainder counts as a line of its own here, so expected lines have to be
        // short.
        at = end + 2;
    }
    return lines;
}

// Compares whole lines, parameters included, so "DTSTART:20260312" does not match a start that
// carries a TZID. The lines of nested components such as alarms are searched too.
bool Has(icalcomponent* component, const std::string& line)
{
    const std::vector<std::string> lines = Lines(component);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Returns the first line of that property, or an empty string when there is none, which is how the
// tests ask for absence. The character after the name must be a colon or semicolon, so a longer
// name with the same beginning does not match.
std::string Property(icalcomponent* component, const std::string& name)
{
    for (const std::string& line : Lines(component))
        if (line.compare(0, name.size(), name) == 0 && (line[name.size()] == ':' || line[name.size()] == ';'))
            return line;
    return std::string();
}

class BulkChangeRules : public testing::Test
{
protected:
    void SetUp() override
    {
        // The zone is set before the clock because wxDateTime builds its moment from local fields:
        // 10 March 2026, 10:05 has to mean Berlin time. The converter starts last, with both in
        // place.
        m_Zone = std::make_unique<ScopedTimeZone>("Europe/Berlin");
        m_Clock = std::make_unique<ScopedClock>(wxDateTime(10, wxDateTime::Mar, 2026, 10, 5));
        CTimeConverter::Initialize();
    }
    // Runs before the members are destroyed, so the converter is cleared while the fixed zone and
    // clock still hold.
    void TearDown() override { CTimeConverter::Clear(); }

    std::unique_ptr<ScopedTimeZone> m_Zone;
    std::unique_ptr<ScopedClock> m_Clock;
};

// Each row moves a time by an amount of a unit and compares the text. Hours carry into the next
// day (23:30Z plus one is 00:30Z on the 11th), and months carry over years: 25 months back from
// January 2024 is 24 to January 2022 and one more to December 2021. The last row passes unit 7 and
// expects the date unchanged.
TEST_F(BulkChangeRules, RelativeTimesMoveByTheirUnit)
{
    icaltimezone* berlin = icaltimezone_get_builtin_timezone("Europe/Berlin");
    icaltimetype zoned = icaltime_from_string("20240310T093000");
    zoned = icaltime_set_timezone(&zoned, berlin);
    const struct
    {
        const char* start;
        bool zone;
        int amount;
        int unit;
        const char* expected;
    } cases[] = {
        {"20240310T093000", true, 2, UNIT_HOURS, "20240310T113000 Europe/Berlin"},
        {"20240310T093000", true, -90, UNIT_MINUTES, "20240310T080000 Europe/Berlin"},
        {"20240310T093000", true, -13, UNIT_MONTHS, "20230210T093000 Europe/Berlin"},
        {"20240310T093000", true, 1, UNIT_YEARS, "20250310T093000 Europe/Berlin"},
        {"20240310T233000Z", false, 1, UNIT_HOURS, "20240311T003000Z"},
        {"20240310", false, -10, UNIT_DAYS, "20240229"},
        // The day of the month stays, unless the month is shorter.
        {"20240331T120000Z", false, 1, UNIT_MONTHS, "20240430T120000Z"},
        {"20240131", false, 1, UNIT_MONTHS, "20240229"},
        {"20240229", false, 1, UNIT_YEARS, "20250228"},
        {"20240115", false, -1, UNIT_MONTHS, "20231215"},
        {"20241215", false, 1, UNIT_MONTHS, "20250115"},
        {"20240115", false, -25, UNIT_MONTHS, "20211215"},
        {"20240115", false, 3, 7, "20240115"},
    };
    for (const auto& c : cases)
    {
        // Text without a Z parses as a time without a zone, so the rows that expect Berlin get the
        // zone attached first. The others stay UTC times or plain dates.
        icaltimetype time = icaltime_from_string(c.start);
        if (c.zone)
            time = icaltime_set_timezone(&time, berlin);
        EXPECT_EQ(Text(GetRelativeTime(time, c.amount, c.unit)), c.expected) << c.start << " " << c.amount;
    }
}

// Converts an event to a task and that task back to an event. Properties that belong to one type
// only are dropped or renamed, while the unknown X-OWN line must survive.
TEST_F(BulkChangeRules, AnEventBecomesATaskWithANewUidAndItsEndAsTheDue)
{
    Component event("BEGIN:VEVENT\r\nUID:e1\r\nDTSTAMP:20260101T000000Z\r\n"
                    "DTSTART;TZID=Europe/Berlin:20260312T090000\r\nDTEND;TZID=Europe/Berlin:20260312T100000\r\n"
                    "SUMMARY:Plan\r\nTRANSP:OPAQUE\r\nSTATUS:CONFIRMED\r\nX-OWN:1\r\n"
                    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nDESCRIPTION:x\r\nEND:VALARM\r\nEND:VEVENT\r\n");
    Request request;
    request.m_Rows[ROW_TYPE] = true;
    request.m_ToTask = true;
    icalcomponent* copy = nullptr;
    ASSERT_TRUE(CreateNewComponent(event.m_Component, request, &copy));
    // The copy belongs to the caller. Holding it here frees it also when a later ASSERT leaves the
    // test early.
    std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> owned(copy, icalcomponent_free);
    EXPECT_EQ(icalcomponent_isa(copy), ICAL_VTODO_COMPONENT);
    const wxString uid = CUtil::GetGUID(copy);
    EXPECT_FALSE(uid.empty());
    // The copy needs its own UID because the old item and the new one can be in the store side by
    // side until the calendar has written the copy.
    EXPECT_NE(uid, "e1");
    // The due keeps the end's zone; what a task cannot have is left out.
    EXPECT_EQ(Property(copy, "DUE"), "DUE;TZID=Europe/Berlin:20260312T100000");
    EXPECT_EQ(Property(copy, "DTEND"), "");
    EXPECT_EQ(Property(copy, "TRANSP"), "");
    EXPECT_EQ(Property(copy, "STATUS"), "");
    EXPECT_TRUE(Has(copy, "X-OWN:1"));
    EXPECT_EQ(icalcomponent_get_first_component(copy, ICAL_VALARM_COMPONENT), nullptr);

    // And back: the due becomes the end.
    Request back;
    back.m_Rows[ROW_TYPE] = true;
    back.m_ToTask = false;
    icalcomponent* event2 = nullptr;
    ASSERT_TRUE(CreateNewComponent(copy, back, &event2));
    EXPECT_EQ(Property(event2, "DTEND"), "DTEND;TZID=Europe/Berlin:20260312T100000");
    EXPECT_EQ(Property(event2, "DUE"), "");
    icalcomponent_free(event2);
}

// An event needs a start, so a task that has none gets today as an all-day date. The fixture's
// clock makes that 10 March 2026.
TEST_F(BulkChangeRules, ATaskWithoutAStartBecomesAnEventOfToday)
{
    Component task("BEGIN:VTODO\r\nUID:t1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Loose\r\n"
                   "COMPLETED:20260101T100000Z\r\nPERCENT-COMPLETE:100\r\nEND:VTODO\r\n");
    Request request;
    // m_ToTask is left at its default here, which asks for an event.
    request.m_Rows[ROW_TYPE] = true;
    icalcomponent* copy = nullptr;
    ASSERT_TRUE(CreateNewComponent(task.m_Component, request, &copy));
    EXPECT_EQ(Property(copy, "DTSTART"), "DTSTART;VALUE=DATE:20260310");
    EXPECT_EQ(Property(copy, "COMPLETED"), "");
    EXPECT_EQ(Property(copy, "PERCENT-COMPLETE"), "");
    icalcomponent_free(copy);

    // Without the type row the copy is a clone.
    Request keep;
    keep.m_ToTask = false;
    // False does not mean failure: it says that the type did not change. The copy is still made,
    // keeps the UID t1 and has to be freed by the caller.
    ASSERT_FALSE(CreateNewComponent(task.m_Component, keep, &copy));
    EXPECT_EQ(CUtil::GetGUID(copy), "t1");
    icalcomponent_free(copy);
}

// Applies one request at a time to a fresh copy of the same task, then looks for whole lines that
// must be there and for property names that must be gone. A case that leaves something behind
// cannot affect the next.
TEST_F(BulkChangeRules, EachRowWritesItsField)
{
    // The task starts out completed, repeating with an exception date, and with two categories, so
    // the rows under test have something to replace or remove.
    const std::string task = "BEGIN:VTODO\r\nUID:t2\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Old\r\n"
                             "DTSTART:20260312T080000Z\r\nSTATUS:COMPLETED\r\nCOMPLETED:20260305T101500Z\r\n"
                             "RRULE:FREQ=DAILY\r\nEXDATE:20260313T080000Z\r\nCATEGORIES:A,B\r\nEND:VTODO\r\n";
    const struct
    {
        const char* name;
        std::function<void(Request&)> set;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"empty summary", [](Request& r) { r.m_Rows[ROW_SUMMARY] = true; }, {}, {"SUMMARY"}},
        {"priority low", [](Request& r) { r.m_Rows[ROW_PRIORITY] = true; r.m_Priority = 1; }, {"PRIORITY:9"}, {}},
        {"priority high", [](Request& r) { r.m_Rows[ROW_PRIORITY] = true; r.m_Priority = 3; }, {"PRIORITY:1"}, {}},
        {"needs action",
         [](Request& r) { r.m_Rows[ROW_STATUS] = true; r.m_Status = 1; },
         {"STATUS:NEEDS-ACTION"},
         {"COMPLETED"}},
        {"in process",
         [](Request& r) { r.m_Rows[ROW_STATUS] = true; r.m_Status = 2; r.m_Percent = 40; },
         {"STATUS:IN-PROCESS", "PERCENT-COMPLETE:40"},
         {"COMPLETED"}},
        {"recurrence off",
         [](Request& r) { r.m_Rows[ROW_RECURRENCE] = true; r.m_Repeat = false; r.m_Frequency = 1; },
         {},
         {"RRULE", "EXDATE"}},
        {"weekly five times",
         [](Request& r)
         {
             // Frequency 1 is weekly and repeat end 1 takes the count. The old exception date has
             // to go with the old rule.
             r.m_Rows[ROW_RECURRENCE] = true;
             r.m_Repeat = true;
             r.m_Frequency = 1;
             r.m_Interval = 2;
             r.m_RepeatEnd = 1;
             r.m_Count = 5;
         },
         {"RRULE:FREQ=WEEKLY;COUNT=5;INTERVAL=2"},
         {"EXDATE"}},
        {"until a day, as a UTC time like the start",
         [](Request& r)
         {
             r.m_Rows[ROW_RECURRENCE] = true;
             r.m_Repeat = true;
             r.m_Frequency = 0;
             r.m_RepeatEnd = 2;
             // The day counts to its end in Berlin: 20 March 23:59:59 is 22:59:59 UTC, because
             // summer time has not begun yet. The limit is in UTC since the start is.
             r.m_Until = wxDateTime(20, wxDateTime::Mar, 2026);
         },
         {"RRULE:FREQ=DAILY;UNTIL=20260320T225959Z"},
         {}},
        {"categories",
         [](Request& r) { r.m_Rows[ROW_CATEGORIES] = true; r.m_Categories.Add("Work"); },
         {"CATEGORIES:Work"},
         {}},
        {"no categories", [](Request& r) { r.m_Rows[ROW_CATEGORIES] = true; }, {}, {"CATEGORIES"}},
        {"show in calendar",
         [](Request& r) { r.m_Rows[ROW_SHOW_IN_CALENDAR] = true; r.m_ShowInCalendar = true; },
         {"X-VANTORELLE-SHOWINCALENDAR:1"},
         {}},
        {"private", [](Request& r) { r.m_Rows[ROW_SENSITIVITY] = true; r.m_Sensitivity = 1; }, {"CLASS:PRIVATE"}, {}},
        {"start removed",
         [](Request& r) { r.m_Rows[ROW_START] = true; r.m_Start.m_Mode = TIME_REMOVE; },
         {},
         {"DTSTART"}},
        // No due: the end moves from the start as it was.
        {"due from the start",
         [](Request& r)
         {
             // Both rows are ticked, and the order matters: the start goes from 12 to 13 March,
             // but the due is 12 March 08:00 plus two hours, so 10:00 on the 12th. Counting from
             // the new start would give the 13th.
             r.m_Rows[ROW_START] = true;
             r.m_Start.m_Mode = TIME_RELATIVE;
             r.m_Start.m_Amount = 1;
             r.m_Start.m_Unit = UNIT_DAYS;
             r.m_Rows[ROW_END] = true;
             r.m_End.m_Mode = TIME_RELATIVE;
             r.m_End.m_Amount = 2;
             r.m_End.m_Unit = UNIT_HOURS;
         },
         {"DTSTART:20260313T080000Z", "DUE:20260312T100000Z"},
         {}},
        {"start absolute in the zone",
         [](Request& r)
         {
             r.m_Rows[ROW_START] = true;
             // No mode is set, so the default applies, which takes the absolute time. It is
             // written in the zone handed to ApplyFields and replaces the UTC form of the old
             // start.
             r.m_Start.m_Absolute = wxDateTime(1, wxDateTime::Apr, 2026, 9, 0);
         },
         {"DTSTART;TZID=Europe/Berlin:20260401T090000"},
         {}},
        {"all day", [](Request& r) { r.m_Rows[ROW_TIME_TYPE] = true; r.m_AllDay = true; }, {"DTSTART;VALUE=DATE:20260312"}, {}},
    };
    icaltimezone* berlin = CTimeConverter::FindTimeZone("Europe/Berlin", true);
    ASSERT_NE(berlin, nullptr);
    for (const auto& c : cases)
    {
        Component item(task);
        Request request;
        // Matches the item's own kind, as the type row is not ticked. It is set before the case's
        // function, which could override it.
        request.m_ToTask = true;
        c.set(request);
        ApplyFields(item.m_Component, request, berlin);
        for (const std::string& line : c.present)
            EXPECT_TRUE(Has(item.m_Component, line)) << c.name << ": " << line << "\n"
                                                      << icalcomponent_as_ical_string(item.m_Component);
        for (const std::string& name : c.absent)
            EXPECT_EQ(Property(item.m_Component, name), "") << c.name << ": " << name;
    }
}

TEST_F(BulkChangeRules, TheBusyRowSetsTheFirstTranspAndTheAlarmRowEmptiesTheAlarms)
{
    Component event("BEGIN:VEVENT\r\nUID:e3\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260312T080000Z\r\n"
                    "DURATION:PT1H\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nDESCRIPTION:x\r\n"
                    "END:VALARM\r\nEND:VEVENT\r\n");
    Request request;
    request.m_Rows[ROW_BUSY] = true;
    request.m_Busy = false;
    request.m_Rows[ROW_ALARMS] = true;
    // The event has no DTEND, so its end is worked out first: 08:00Z plus the duration of one hour
    // is 09:00Z, and the 30 minutes make it 09:30Z.
    request.m_Rows[ROW_END] = true;
    request.m_End.m_Mode = TIME_RELATIVE;
    request.m_End.m_Amount = 30;
    request.m_End.m_Unit = UNIT_MINUTES;
    ApplyFields(event.m_Component, request, nullptr);
    EXPECT_TRUE(Has(event.m_Component, "TRANSP:TRANSPARENT"));
    EXPECT_EQ(icalcomponent_get_first_component(event.m_Component, ICAL_VALARM_COMPONENT), nullptr);
    // The end the duration gave, moved; DTEND replaces DURATION.
    EXPECT_TRUE(Has(event.m_Component, "DTEND:20260312T093000Z"));
    EXPECT_EQ(Property(event.m_Component, "DURATION"), "");
}

// Pins the plug-in flag that switches off each row. Zero means that no flag takes the row away, as
// for the summary and the status.
TEST_F(BulkChangeRules, TheRowsThatCalendarsTakeAway)
{
    const struct
    {
        int row;
        int bit;
    } cases[] = {{ROW_RECURRENCE, 0x100}, {ROW_ALARMS, 0x800}, {ROW_CATEGORIES, 0x1000}, {ROW_LOCATION, 0x4000},
                 {ROW_URL, 0x8000},       {ROW_START, 0x10000}, {ROW_BUSY, 0x20000},     {ROW_DESCRIPTION, 0x40000},
                 {ROW_PRIORITY, 0x100000}, {ROW_SHOW_IN_CALENDAR, 0x200000}, {ROW_SENSITIVITY, 0x400000},
                 {ROW_SUMMARY, 0},        {ROW_END, 0},         {ROW_STATUS, 0},         {ROW_TIME_TYPE, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RowRestriction(c.row), c.bit) << c.row;
}
} // namespace
