// Alarms of stored items and their next due times; task status and
// sub-tasks.
#include "StoreTestSupport.h"

#include "AlarmManager.h"
#include "Clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{
std::string Stamp(const wxDateTime& time)
{
    time_t seconds = static_cast<time_t>(time.GetValue().GetValue() / 1000);
    struct tm utc;
    gmtime_r(&seconds, &utc);
    char text[32];
    strftime(text, sizeof(text), "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// The local time on the day that lies the given number of calendar days
// from the day given (not a count of 24 hours: days of a clock change have
// 23 or 25).
wxDateTime At(const wxDateTime& day, int days, int hour, int minute = 0)
{
    wxDateTime at = day + wxDateSpan::Days(days);
    at.Set(at.GetDay(), at.GetMonth(), at.GetYear(), static_cast<wxDateTime::wxDateTime_t>(hour),
           static_cast<wxDateTime::wxDateTime_t>(minute));
    return at;
}

wxString Text(const wxDateTime& time)
{
    return time.IsValid() ? time.Format("%Y-%m-%d %H:%M %Z") : wxString("invalid");
}
} // namespace

TEST(StoreAlarms, OwnAndDefaultAlarmsRelativeToStartAndEnd)
{
    ScopedTimeZone zone("Europe/Berlin");
    // Two days before the clocks go forward.
    ScopedClock clock(wxDateTime(27, wxDateTime::Mar, 2026, 10, 20, 30));
    StoreFixture f;
    f.m_A->m_DefaultAlarm = "-15";
    wxDateTime start = CClock::Now() + wxTimeSpan::Days(2);
    start.SetSecond(0);
    start.SetMillisecond(0);
    wxDateTime end = start + wxTimeSpan::Hours(2);
    f.Add(Event("x", "x",
                "DTSTART:" + Stamp(start) + "\nDTEND:" + Stamp(end) +
                    "\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM\n"
                    "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER;RELATED=END:-PT5M\nATTACH:file:///tmp/"
                    "a.wav\nEND:VALARM\n"
                    "BEGIN:VALARM\nACTION:X-OWN\nTRIGGER:-PT1M\nEND:VALARM\n"),
          {f.m_A});
    f.Flush();
    CalendarComponent* item = f.Stored("x");
    ASSERT_EQ(item->m_Alarms.size(), 3u);
    EXPECT_EQ(item->m_Alarms[0]->m_AlarmTime, start - wxTimeSpan::Minutes(15));
    EXPECT_EQ(item->m_Alarms[0]->m_Offset, -900);
    EXPECT_EQ(item->m_Alarms[1]->m_AlarmTime, end - wxTimeSpan::Minutes(5));
    EXPECT_EQ(item->m_Alarms[1]->m_SoundFile, "file:///tmp/a.wav");
    EXPECT_EQ(item->m_Alarms[2]->m_AlarmTime, start - wxTimeSpan::Minutes(15));
    EXPECT_EQ(item->m_NextAlarmOccurrence, start);
}

// What a relative trigger counts from: an event's start, or its end with
// RELATED=END (also across a change of the clocks); a task's due time with
// RELATED=END, the form the program writes; a task's trigger without
// RELATED (or with RELATED=START) from its DTSTART when it has one, as RFC
// 5545 reads it, and from its due time when it has none.
TEST(StoreAlarms, TriggersCountFromTheEndTheirRelationNames)
{
    ScopedTimeZone zone("Europe/Berlin");
    // A Friday; the clocks go forward on Sunday 29 March.
    ScopedClock clock(wxDateTime(27, wxDateTime::Mar, 2026, 12, 0));
    const std::string starts = "DTSTART;TZID=Europe/Berlin:20260330T090000\n";
    const std::string due = "DUE;TZID=Europe/Berlin:20260330T170000\n";
    auto alarm = [](const std::string& trigger)
    { return "BEGIN:VALARM\nACTION:DISPLAY\n" + trigger + "\nEND:VALARM\n"; };
    const wxDateTime start(30, wxDateTime::Mar, 2026, 9, 0);
    const wxDateTime end(30, wxDateTime::Mar, 2026, 17, 0);
    const struct Case
    {
        const char* name;
        std::string text;
        wxDateTime expected;
    } cases[] = {
        {"task, due", "BEGIN:VTODO\nUID:t\n" + starts + due + alarm("TRIGGER;RELATED=END:-PT15M") + "END:VTODO\n",
         end - wxTimeSpan::Minutes(15)},
        {"task, start", "BEGIN:VTODO\nUID:t\n" + starts + due + alarm("TRIGGER:-PT15M") + "END:VTODO\n",
         start - wxTimeSpan::Minutes(15)},
        {"task, named start",
         "BEGIN:VTODO\nUID:t\n" + starts + due + alarm("TRIGGER;RELATED=START:PT1H") + "END:VTODO\n",
         start + wxTimeSpan::Hours(1)},
        {"task without start", "BEGIN:VTODO\nUID:t\n" + due + alarm("TRIGGER:-PT15M") + "END:VTODO\n",
         end - wxTimeSpan::Minutes(15)},
        {"task without start, due", "BEGIN:VTODO\nUID:t\n" + due + alarm("TRIGGER;RELATED=END:-PT1H") + "END:VTODO\n",
         end - wxTimeSpan::Hours(1)},
        {"event, end",
         Event("t", "t", starts + "DURATION:PT8H\n" + alarm("TRIGGER;RELATED=END:-PT15M")),
         end - wxTimeSpan::Minutes(15)},
        // Weekly from Monday 2 March, 10:00 to 11:00 in Berlin: the next
        // occurrence (30 March) lies after the change of the clocks.
        {"weekly event, end",
         Event("t", "t",
               "DTSTART;TZID=Europe/Berlin:20260302T100000\nDTEND;TZID=Europe/Berlin:20260302T110000\n"
               "RRULE:FREQ=WEEKLY\n" + alarm("TRIGGER;RELATED=END:-PT5M")),
         wxDateTime(30, wxDateTime::Mar, 2026, 10, 55)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        // Every alarm until now is dismissed.
        f.m_Services.m_Dismissed["t"] = CClock::Now();
        f.Add(c.text, {f.m_A});
        f.Flush();
        CalendarComponent* item = f.Stored("t");
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->m_Alarms.size(), 1u);
        EXPECT_EQ(Text(item->m_Alarms[0]->m_AlarmTime), Text(c.expected));
    }
}

TEST(StoreAlarms, AbsoluteTriggerFiresAtItsStatedTime)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(wxDateTime(24, wxDateTime::Oct, 2026, 23, 30, 15));
    StoreFixture f;
    wxDateTime start = CClock::Now() + wxTimeSpan::Days(3);
    start.SetMillisecond(0);
    wxDateTime stated = CClock::Now() + wxTimeSpan::Days(1);
    stated.SetMillisecond(0);
    f.Add(Event("x", "x",
                "DTSTART:" + Stamp(start) + "\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER;VALUE=DATE-TIME:" +
                    Stamp(stated) + "\nEND:VALARM\n"),
          {f.m_A});
    f.Flush();
    ASSERT_EQ(f.Stored("x")->m_Alarms.size(), 1u);
    EXPECT_EQ(f.Stored("x")->m_Alarms[0]->m_AlarmTime, stated);
}

TEST(StoreAlarms, SuppressedCalendarsGiveNoAlarms)
{
    StoreFixture f;
    f.m_A->m_SuppressAlarms = true;
    f.Add(Event("x", "x",
                "DTSTART:20990101T100000Z\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM\n"),
          {f.m_A});
    f.Flush();
    EXPECT_TRUE(f.Stored("x")->m_Alarms.empty());
}

TEST(StoreAlarms, OldEventsAlarmOnlyWithinTheLookBackDays)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(wxDateTime(16, wxDateTime::Jun, 2026, 0, 0, 30));
    StoreFixture f;
    wxDateTime tenDays = CClock::Now() - wxTimeSpan::Days(10);
    wxDateTime threeDays = CClock::Now() - wxTimeSpan::Days(3);
    f.Add(Event("old", "old", "DTSTART:" + Stamp(tenDays) + "\n"), {f.m_A});
    f.Add(Event("recent", "recent", "DTSTART:" + Stamp(threeDays) + "\n"), {f.m_A});
    f.Flush();
    EXPECT_FALSE(CCalendarManager::GetNextAlarmTime(f.Stored("old"), 0).IsValid());
    EXPECT_TRUE(CCalendarManager::GetNextAlarmTime(f.Stored("recent"), 0).IsValid());
}

TEST(StoreAlarms, DailyAlarmSkipsDismissedAndExcludedDays)
{
    ScopedTimeZone zone("America/New_York");
    // An ordinary morning; the eve of each of the year's clock changes and
    // three days after them (the series began five days back, across the
    // change); the eve of the change in autumn is 31 October.
    const wxDateTime mornings[] = {
        wxDateTime(16, wxDateTime::Jun, 2026, 8, 0), wxDateTime(7, wxDateTime::Mar, 2026, 8, 0),
        wxDateTime(11, wxDateTime::Mar, 2026, 8, 0), wxDateTime(31, wxDateTime::Oct, 2026, 8, 0),
        wxDateTime(4, wxDateTime::Nov, 2026, 8, 0),
    };
    for (const wxDateTime& morning : mornings)
    {
        SCOPED_TRACE(Text(morning));
        ScopedClock clock(morning);
        StoreFixture f;
        const wxDateTime today = CClock::Today();
        f.Add(Event("d", "d",
                    std::string(At(today, -5, 10).Format("DTSTART:%Y%m%dT%H%M%S\n").utf8_str()) +
                        "RRULE:FREQ=DAILY\n" +
                        std::string(At(today, 0, 10).Format("EXDATE:%Y%m%dT%H%M%S\n").utf8_str())),
              {f.m_A});
        // Yesterday's occurrence was dismissed; today's is excluded.
        f.m_Services.m_Dismissed["d"] = At(today, -1, 12);
        f.Flush();
        EXPECT_EQ(Text(CCalendarManager::GetNextAlarmTime(f.Stored("d"), -600)), Text(At(today, 1, 9, 50)));
    }
}

// A master's next alarm passes over the occurrence an exception took away,
// and the exception alarms at its own time, whichever of the two arrives
// first; an exception without a master keeps its alarms.
TEST(StoreAlarms, ExceptionsMoveTheirOccurrencesAlarm)
{
    ScopedTimeZone zone("Europe/Berlin");
    // An ordinary morning and the eves of the clock changes.
    for (const wxDateTime& morning :
         {wxDateTime(16, wxDateTime::Jun, 2026, 8, 0), wxDateTime(28, wxDateTime::Mar, 2026, 8, 0),
          wxDateTime(24, wxDateTime::Oct, 2026, 8, 0)})
    {
        SCOPED_TRACE(Text(morning));
        ScopedClock clock(morning);
        const wxDateTime today = CClock::Today();
        const wxDateTime tomorrow = today + wxDateSpan::Day();
        const std::string alarm = "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT10M\nEND:VALARM\n";
        const std::string master =
            Event("d", "daily",
                  std::string((today - wxDateSpan::Days(2)).Format("DTSTART:%Y%m%dT100000\n").utf8_str()) +
                      "RRULE:FREQ=DAILY\n" + alarm);
        const std::string moved =
            Event("d", "moved",
                  std::string(tomorrow.Format("RECURRENCE-ID:%Y%m%dT100000\n").utf8_str()) +
                      std::string(tomorrow.Format("DTSTART:%Y%m%dT150000\n").utf8_str()) + alarm);
        const std::string exceptionUid = std::string(tomorrow.Format("d%Y%m%dT100000").utf8_str());
        enum Order
        {
            MasterFirst,
            ExceptionFirst,
            ExceptionLater,
            NoMaster
        };
        struct Case
        {
            const char* name;
            Order order;
        } cases[] = {{"master first", MasterFirst},
                     {"exception first", ExceptionFirst},
                     {"exception in a later flush", ExceptionLater},
                     {"no master", NoMaster}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            StoreFixture f;
            // Today's occurrence is dismissed: the next one of the master is tomorrow's.
            f.m_Services.m_Dismissed["d"] = At(today, 0, 23);
            if (c.order == ExceptionFirst)
                f.Add(moved, {f.m_A});
            if (c.order != NoMaster)
                f.Add(master, {f.m_A});
            if (c.order == ExceptionLater)
                f.Flush();
            if (c.order != ExceptionFirst)
                f.Add(moved, {f.m_A});
            f.Flush();

            CalendarComponent* exception = f.Stored(exceptionUid.c_str());
            ASSERT_NE(exception, nullptr);
            ASSERT_EQ(exception->m_Alarms.size(), 1u);
            EXPECT_EQ(Text(exception->m_Alarms[0]->m_AlarmTime), Text(At(today, 1, 14, 50)));
            if (c.order == NoMaster)
                continue;
            CalendarComponent* series = f.Stored("d");
            ASSERT_NE(series, nullptr);
            ASSERT_EQ(series->m_Alarms.size(), 1u);
            EXPECT_EQ(Text(series->m_Alarms[0]->m_AlarmTime), Text(At(today, 2, 9, 50)));
        }
    }
}

// The next occurrence of a sparse series is found however far ahead it
// lies within the 12,000 days looked through: a month, years, decades.
TEST(StoreAlarms, NextAlarmOfSparseSeriesFarAhead)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(wxDateTime(16, wxDateTime::Jun, 2026, 12, 0));
    const wxDateTime today = CClock::Today();
    struct Case
    {
        const char* name;
        int interval;    // years between occurrences
        int yearsBefore; // the first occurrence, before today's date
        int daysAhead;   // ... and after it
    } cases[] = {
        {"every year, 45 days ahead", 1, 1, 45},
        {"every 7 years, 6 years ahead", 7, 1, 10},
        {"every 31 years, 30 years ahead", 31, 1, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxDateTime start = At(today + wxDateSpan::Days(c.daysAhead) - wxDateSpan::Years(c.yearsBefore), 0, 9);
        wxDateTime next = start + wxDateSpan::Years(c.interval);
        ASSERT_EQ(start.GetDay(), next.GetDay());
        StoreFixture f;
        f.Add(Event("s", "s",
                    std::string(start.Format("DTSTART:%Y%m%dT%H%M%S\n").utf8_str()) +
                        "RRULE:FREQ=YEARLY;INTERVAL=" + std::to_string(c.interval) +
                        "\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT10M\nEND:VALARM\n"),
              {f.m_A});
        f.Flush();
        CalendarComponent* item = f.Stored("s");
        ASSERT_EQ(item->m_Alarms.size(), 1u);
        EXPECT_EQ(item->m_Alarms[0]->m_AlarmTime, next - wxTimeSpan::Minutes(10));
        EXPECT_EQ(item->m_NextAlarmOccurrence, next);
    }
}

// A series that ended long ago gives no alarm, unless an RDATE or the
// days near a date UNTIL still hold an occurrence to come.
TEST(StoreAlarms, EndedSeriesAlarmOnlyForOccurrencesStillToCome)
{
    ScopedTimeZone zone("Pacific/Auckland");
    // Just after midnight, just before it, and the eves of the clock
    // changes (April and September there).
    for (const wxDateTime& now :
         {wxDateTime(16, wxDateTime::Jun, 2026, 0, 0, 30), wxDateTime(15, wxDateTime::Jun, 2026, 23, 59, 50),
          wxDateTime(4, wxDateTime::Apr, 2026, 8, 0), wxDateTime(26, wxDateTime::Sep, 2026, 8, 0)})
    {
        SCOPED_TRACE(Text(now));
        ScopedClock clock(now);
        const wxDateTime today = CClock::Today();
        const wxDateTime later = At(today, 3, 9);
        const wxDateTime lastDay = today - wxDateSpan::Days(5);
        const wxDateTime firstDay = today - wxDateSpan::Days(10);
        // Of the days up to UNTIL, the first whose alarm lies within the
        // seven days looked back from now (which day that is depends on
        // the hour).
        wxDateTime firstAlarmed = firstDay;
        while (firstAlarmed - wxTimeSpan::Minutes(10) <= now - wxTimeSpan::Days(7))
            firstAlarmed += wxDateSpan::Day();
        const std::string start = "DTSTART:20200106T090000\n";
        const std::string alarm = "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT10M\nEND:VALARM\n";
        struct Case
        {
            const char* name;
            std::string body;
            wxDateTime expected;
        } cases[] = {
            {"until", start + "RRULE:FREQ=DAILY;UNTIL=20200301T000000Z\n", wxInvalidDateTime},
            {"count", start + "RRULE:FREQ=WEEKLY;COUNT=20\n", wxInvalidDateTime},
            {"rdate",
             start + "RRULE:FREQ=DAILY;UNTIL=20200301T000000Z\n" +
                 std::string(later.Format("RDATE:%Y%m%dT%H%M%S\n").utf8_str()),
             later - wxTimeSpan::Minutes(10)},
            {"date-until",
             std::string(firstDay.Format("DTSTART;VALUE=DATE:%Y%m%d\n").utf8_str()) +
                 std::string(lastDay.Format("RRULE:FREQ=DAILY;UNTIL=%Y%m%d\n").utf8_str()),
             firstAlarmed - wxTimeSpan::Minutes(10)},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            StoreFixture f;
            f.Add(Event(c.name, c.name, c.body + alarm), {f.m_A});
            f.Flush();
            CalendarComponent* item = f.Stored(c.name);
            ASSERT_EQ(item->m_Alarms.size(), 1u);
            EXPECT_EQ(Text(item->m_Alarms[0]->m_AlarmTime), Text(c.expected));
        }
    }
}

TEST(StoreTasks, StatusReadsCompletionOfRecurringTasks)
{
    StoreFixture f;
    f.Add("BEGIN:VTODO\nUID:a\nSTATUS:NEEDS-ACTION\nCOMPLETED:20240101T000000Z\nEND:VTODO\n", {f.m_A});
    f.Add("BEGIN:VTODO\nUID:b\nDUE:20240101T100000Z\nCOMPLETED:20240101T120000Z\nEND:VTODO\n", {f.m_A});
    f.Add(
        "BEGIN:VTODO\nUID:c\nDUE:20240101T100000Z\nRRULE:FREQ=DAILY\nCOMPLETED:20240103T120000Z\nEND:VTODO\n",
        {f.m_A});
    f.Add("BEGIN:VTODO\nUID:d\nSUMMARY:x\nEND:VTODO\n", {f.m_A});
    f.Flush();
    EXPECT_EQ(CCalendarManager::GetComponentStatus(f.Stored("a")), ICAL_STATUS_NEEDSACTION);
    EXPECT_EQ(CCalendarManager::GetComponentStatus(f.Stored("b")), ICAL_STATUS_COMPLETED);
    EXPECT_EQ(CCalendarManager::GetComponentStatus(f.Stored("c")), ICAL_STATUS_NEEDSACTION);
    EXPECT_EQ(CCalendarManager::GetComponentStatus(f.Stored("d")), static_cast<icalproperty_status>(0));
}

TEST(StoreTasks, SettingStatuses)
{
    icalcomponent* task = icalcomponent_new_from_string("BEGIN:VTODO\nUID:t\nSTATUS:COMPLETED\n"
                                                        "COMPLETED:20240101T000000Z\nEND:VTODO\n");
    CCalendarManager::SetComponentStatus(task, ICAL_STATUS_NONE, 0, wxInvalidDateTime, nullptr);
    EXPECT_EQ(icalcomponent_get_first_property(task, ICAL_STATUS_PROPERTY), nullptr);
    EXPECT_EQ(icalcomponent_get_first_property(task, ICAL_COMPLETED_PROPERTY), nullptr);
    CCalendarManager::SetComponentStatus(task, ICAL_STATUS_INPROCESS, 40, wxInvalidDateTime, nullptr);
    EXPECT_EQ(icalproperty_get_percentcomplete(
                  icalcomponent_get_first_property(task, ICAL_PERCENTCOMPLETE_PROPERTY)),
              40);
    CCalendarManager::SetComponentStatus(task, ICAL_STATUS_COMPLETED, 0, wxInvalidDateTime, nullptr);
    icaltimetype completed =
        icalproperty_get_completed(icalcomponent_get_first_property(task, ICAL_COMPLETED_PROPERTY));
    EXPECT_TRUE(icaltime_is_utc(completed));
    icalcomponent_free(task);
}

// A one-off task that is not completed has no completion date or 100 %
// left for other programs to read as done; a recurring task keeps its
// COMPLETED, which says which occurrences are done.
TEST(StoreTasks, AStatusOtherThanCompletedTakesTheCompletionOfAOneOffTask)
{
    const std::string done = "STATUS:COMPLETED\nCOMPLETED:20240101T000000Z\nPERCENT-COMPLETE:100\n";
    const struct
    {
        const char* name;
        std::string body;
        icalproperty_status status;
        bool completedKept;
        const char* percent; // PERCENT-COMPLETE afterwards, "" for none
    } cases[] = {
        {"needs action", done, ICAL_STATUS_NEEDSACTION, false, ""},
        {"cancelled", done, ICAL_STATUS_CANCELLED, false, ""},
        {"in process", done, ICAL_STATUS_INPROCESS, false, "30"},
        {"none", done, ICAL_STATUS_NONE, false, ""},
        {"a progress below 100 stays", "STATUS:NEEDS-ACTION\nPERCENT-COMPLETE:60\n", ICAL_STATUS_CANCELLED, false,
         "60"},
        {"recurring", "RRULE:FREQ=DAILY\n" + done, ICAL_STATUS_NEEDSACTION, true, "100"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        icalcomponent* task = icalcomponent_new_from_string(
            ("BEGIN:VTODO\nUID:t\nDUE:20240101T100000Z\n" + c.body + "END:VTODO\n").c_str());
        CCalendarManager::SetComponentStatus(task, c.status, 30, wxInvalidDateTime, nullptr);
        EXPECT_EQ(icalcomponent_get_first_property(task, ICAL_COMPLETED_PROPERTY) != nullptr, c.completedKept);
        icalproperty* percent = icalcomponent_get_first_property(task, ICAL_PERCENTCOMPLETE_PROPERTY);
        EXPECT_EQ(percent ? std::to_string(icalproperty_get_percentcomplete(percent)) : std::string(), c.percent);
        icalcomponent_free(task);
    }
    // Completed: a progress becomes 100, none is added.
    for (const char* body : {"PERCENT-COMPLETE:40\n", ""})
    {
        icalcomponent* task =
            icalcomponent_new_from_string((std::string("BEGIN:VTODO\nUID:t\n") + body + "END:VTODO\n").c_str());
        CCalendarManager::SetComponentStatus(task, ICAL_STATUS_COMPLETED, 0, wxInvalidDateTime, nullptr);
        icalproperty* percent = icalcomponent_get_first_property(task, ICAL_PERCENTCOMPLETE_PROPERTY);
        EXPECT_EQ(percent ? icalproperty_get_percentcomplete(percent) : -1, *body ? 100 : -1) << body;
        icalcomponent_free(task);
    }
}

TEST(StoreTasks, CompletingARecurringTaskCompletesEveryOccurrenceUpToNow)
{
    // At 08:00, a daily task due at 10:00 whose DUE lies five days back.
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(wxDateTime(15, wxDateTime::Mar, 2025, 8, 0));
    icalcomponent* task = icalcomponent_new_from_string("BEGIN:VTODO\nUID:t\nDTSTART:20250310T090000\n"
                                                        "DUE:20250310T100000\nRRULE:FREQ=DAILY\nEND:VTODO\n");
    CCalendarManager::SetComponentStatus(task, ICAL_STATUS_COMPLETED, 0, CClock::Now(), nullptr);
    // COMPLETED is yesterday 10:00, written in UTC.
    icalproperty* completed = icalcomponent_get_first_property(task, ICAL_COMPLETED_PROPERTY);
    ASSERT_NE(completed, nullptr);
    EXPECT_STREQ(icaltime_as_ical_string(icalproperty_get_completed(completed)), "20250314T090000Z");
    EXPECT_EQ(icalcomponent_count_properties(task, ICAL_COMPLETED_PROPERTY), 1);
    // The task opens again today at 10:00, and its start moves with it.
    EXPECT_EQ(CCalendarManager::CalculateDueTime(task, nullptr), wxDateTime(15, wxDateTime::Mar, 2025, 10, 0));
    StoreFixture f;
    f.m_Store.AddComponent(task, {f.m_A}, 0);
    f.Flush();
    EXPECT_EQ(CCalendarManager::GetComponentStatus(f.Stored("t")), ICAL_STATUS_NEEDSACTION);
    EXPECT_EQ(CCalendarManager::CalculateTaskStartTime(f.Stored("t"), wxInvalidDateTime),
              wxDateTime(15, wxDateTime::Mar, 2025, 9, 0));

    // A task that recurs by dates alone completes the same way.
    icalcomponent* dated = icalcomponent_new_from_string(
        "BEGIN:VTODO\nUID:u\nDUE:20250312T100000\nRDATE:20250320T100000\nEND:VTODO\n");
    CCalendarManager::SetComponentStatus(dated, ICAL_STATUS_COMPLETED, 0, CClock::Now(), nullptr);
    EXPECT_STREQ(icaltime_as_ical_string(icalproperty_get_completed(
                     icalcomponent_get_first_property(dated, ICAL_COMPLETED_PROPERTY))),
                 "20250312T090000Z");
    EXPECT_EQ(CCalendarManager::CalculateDueTime(dated, nullptr), wxDateTime(20, wxDateTime::Mar, 2025, 10, 0));
    icalcomponent_free(dated);
}

TEST(StoreAlarms, DatesAloneMakeASeriesWithAlarms)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(wxDateTime(15, wxDateTime::Mar, 2025, 8, 0));
    StoreFixture f;
    f.Add(Event("d", "d",
                "DTSTART:20250310T100000\nRDATE:20250316T100000,20250320T100000\n"
                "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT10M\nDESCRIPTION:x\nEND:VALARM\n"),
          {f.m_A});
    f.Flush();
    // The first occurrence's alarm still waits to be seen; once it is
    // dismissed, the next date's alarm follows.
    EXPECT_EQ(CCalendarManager::GetNextAlarmTime(f.Stored("d"), -600),
              wxDateTime(10, wxDateTime::Mar, 2025, 9, 50));
    f.m_Services.m_Dismissed["d"] = wxDateTime(10, wxDateTime::Mar, 2025, 12, 0);
    EXPECT_EQ(CCalendarManager::GetNextAlarmTime(f.Stored("d"), -600),
              wxDateTime(16, wxDateTime::Mar, 2025, 9, 50));
}

TEST(StoreTasks, SubTasksFollowRelatedToAndEndOnCycles)
{
    StoreFixture f;
    f.Add("BEGIN:VTODO\nUID:root\nRELATED-TO:leaf\nEND:VTODO\n", {f.m_A});
    f.Add("BEGIN:VTODO\nUID:child\nRELATED-TO:root\nEND:VTODO\n", {f.m_A});
    f.Add("BEGIN:VTODO\nUID:leaf\nRELATED-TO:child\nEND:VTODO\n", {f.m_A});
    f.Add("BEGIN:VTODO\nUID:self\nRELATED-TO:self\nEND:VTODO\n", {f.m_A});
    f.Add("BEGIN:VTODO\nUID:other\nRELATED-TO:ROOT\nEND:VTODO\n", {f.m_A});
    f.Flush();
    EXPECT_TRUE(f.m_Store.HasSubTasks("root"));
    EXPECT_FALSE(f.m_Store.HasSubTasks("nothing"));
    wxArrayString direct = f.m_Store.GetSubTaskGuids("root", false);
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(direct[0], "child");
    wxArrayString all = f.m_Store.GetSubTaskGuids("root", true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], "child");
    EXPECT_EQ(all[1], "leaf");
    EXPECT_TRUE(f.m_Store.GetSubTaskGuids("self", true).empty());
}

// The alarm list of a set of items: one entry per pending alarm, by time,
// equal times by UID whatever order the items come in; items whose alarms
// are over are passed over.
TEST(StoreAlarms, AlarmListIsOrderedByTimeAndThenByUid)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(wxDateTime(1, wxDateTime::Mar, 2025, 0, 0));
    StoreFixture f;
    const std::string alarm = "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM\n";
    f.Add(Event("b", "b", "DTSTART:20250310T090000\n" + alarm), {f.m_A});
    f.Add(Event("a", "a", "DTSTART:20250310T090000\n" + alarm), {f.m_A});
    f.Add(Event("c", "c", "DTSTART:20250309T090000\n" + alarm + alarm), {f.m_A});
    f.Add(Event("over", "over", "DTSTART:20250201T090000\n" + alarm), {f.m_A});
    f.Flush();
    for (const std::vector<const char*>& order :
         std::vector<std::vector<const char*>>{{"b", "a", "c", "over"}, {"over", "a", "c", "b"}})
    {
        std::vector<CalendarComponent*> items;
        for (const char* uid : order)
            items.push_back(f.Stored(uid));
        CAlarmArray alarms;
        CAlarmManager::CollectAlarms(items, nullptr, alarms);
        std::vector<std::string> listed;
        for (AlarmComponent* entry : alarms)
        {
            listed.push_back(std::string(entry->m_GUID.utf8_str()) + " " +
                             std::string(entry->m_Time.FormatISOCombined(' ').utf8_str()));
            delete entry;
        }
        EXPECT_EQ(listed, (std::vector<std::string>{"c 2025-03-09 08:45:00", "c 2025-03-09 08:45:00",
                                                    "a 2025-03-10 08:45:00", "b 2025-03-10 08:45:00"}));
    }
}
