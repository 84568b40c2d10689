#include "TimeConverter.h"

#include "CapturedLog.h"
#include "FakeCalendarAccess.h"
#include "TestSupport.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The registry is process-wide: fill it once for the whole program.
class RegistryEnvironment : public testing::Environment
{
public:
    void SetUp() override { CTimeConverter::Initialize(); }
    void TearDown() override { CTimeConverter::Clear(); }
};
testing::Environment* const g_Registry = testing::AddGlobalTestEnvironment(new RegistryEnvironment);

long long UtcSeconds(int year, int month, int day, int hour, int minute, int second = 0)
{
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<long long>(timegm(&tm));
}

long long Seconds(const wxDateTime& time)
{
    return time.GetValue().GetValue() / 1000;
}

// An owned libical component parsed from lines joined with CRLF.
struct Component
{
    explicit Component(const std::string& text) : m_Comp(icalparser_parse_string(text.c_str())) {}
    ~Component()
    {
        if (m_Comp)
            icalcomponent_free(m_Comp);
    }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    icalcomponent* m_Comp;
};

std::string Event(const std::string& body, const char* kind = "VEVENT")
{
    return std::string("BEGIN:") + kind + "\r\nUID:test\r\n" + body + "END:" + kind + "\r\n";
}

icaltimetype Zoned(const char* text, const char* tzid)
{
    icaltimetype time = icaltime_from_string(text);
    time.zone = tzid ? CTimeConverter::FindTimeZone(tzid, false) : nullptr;
    return time;
}

// A zone named only by a calendar file: New York's rules under a made-up
// name, so that no built-in zone can stand in for it.
std::string OwnZoneCalendar(const std::string& tzid)
{
    return std::string("BEGIN:VCALENDAR\r\n"
                       "VERSION:2.0\r\n"
                       "PRODID:-//test//test//EN\r\n"
                       "BEGIN:VTIMEZONE\r\n"
                       "TZID:") +
           tzid +
           "\r\n"
           "BEGIN:DAYLIGHT\r\n"
           "TZOFFSETFROM:-0500\r\n"
           "TZOFFSETTO:-0400\r\n"
           "DTSTART:20070311T020000\r\n"
           "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
           "END:DAYLIGHT\r\n"
           "BEGIN:STANDARD\r\n"
           "TZOFFSETFROM:-0400\r\n"
           "TZOFFSETTO:-0500\r\n"
           "DTSTART:20071104T020000\r\n"
           "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
           "END:STANDARD\r\n"
           "END:VTIMEZONE\r\n"
           "BEGIN:VEVENT\r\n"
           "UID:own-zone\r\n"
           "DTSTART;TZID=" +
           tzid +
           ":20240310T023000\r\n"
           "DTEND;TZID=" +
           tzid +
           ":20241103T013000\r\n"
           "END:VEVENT\r\n"
           "END:VCALENDAR\r\n";
}

// Tests that must hold whatever the machine's zone: run in a northern and a
// southern zone, whose daylight-saving changes fall in opposite halves of
// the year.
class ConverterInZone : public testing::TestWithParam<const char*>
{
protected:
    ScopedTimeZone m_Zone{GetParam()};
};
} // namespace

INSTANTIATE_TEST_SUITE_P(LocalZones, ConverterInZone, testing::Values("Europe/Berlin", "Australia/Sydney"));

TEST(TimeZoneRegistry, BuiltInZonesUsePlainLocationNames)
{
    icaltimezone* byLocation = CTimeConverter::FindTimeZone("Europe/Helsinki", false);
    ASSERT_NE(byLocation, nullptr);
    EXPECT_STREQ(icaltimezone_get_tzid(byLocation), "Europe/Helsinki");
    EXPECT_EQ(CTimeConverter::FindTimeZone("Europe/Helsinki", true), byLocation);
    // The zone's VTIMEZONE carries the same TZID, so what is written with it
    // reads back to the same zone.
    icalcomponent* vtimezone = icaltimezone_get_component(byLocation);
    ASSERT_NE(vtimezone, nullptr);
    icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
    ASSERT_NE(tzid, nullptr);
    EXPECT_STREQ(icalproperty_get_tzid(tzid), "Europe/Helsinki");
    EXPECT_NE(CTimeConverter::FindTimeZone("America/Argentina/Buenos_Aires", false), nullptr);
    EXPECT_EQ(CTimeConverter::FindTimeZone("Nowhere/Special", false), nullptr);
    EXPECT_EQ(CTimeConverter::FindTimeZone("", false), nullptr);
}

TEST(TimeZoneRegistry, ZoneOfDateProperty)
{
    struct Case
    {
        const char* line;
        const char* zone;   // location of the expected zone, "UTC", or null
        const char* logged; // expected debug line, or null
    };
    const Case cases[] = {
        {"DTSTART;TZID=Europe/Helsinki:20240101T100000", "Europe/Helsinki", nullptr},
        {"DTSTART;TZID=/freeassociation.sourceforge.net/Europe/Helsinki:20240101T100000", "Europe/Helsinki",
         nullptr},
        {"DTSTART;TZID=/vendor/id/Europe/Helsinki:20240101T100000", "Europe/Helsinki", nullptr},
        {"DTSTART;TZID=/vendor/America/Argentina/Buenos_Aires:20240101T100000", nullptr,
         "Unable to find timezone: /vendor/America/Argentina/Buenos_Aires"},
        {"DTSTART;TZID=Nowhere:20240101T100000", nullptr,
         "Unable to find timezone: Nowhere (not enough parts)"},
        {"DTSTART;TZID=Mars/Olympus:20240101T100000", nullptr, "Unable to find timezone: Mars/Olympus"},
        {"DTSTART:20240101T100000Z", "UTC", nullptr},
        {"DTSTART:20240101T100000", nullptr, nullptr},
        {"DTSTART;VALUE=DATE:20240101", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        Component event(Event(std::string(c.line) + "\r\n"));
        ASSERT_NE(event.m_Comp, nullptr);
        CapturedLog log;
        icaltimezone* zone = CTimeConverter::GetTimeZoneFromDateTime(event.m_Comp, ICAL_DTSTART_PROPERTY);
        icaltimezone* expected = nullptr;
        if (c.zone)
            expected = std::string(c.zone) == "UTC" ? icaltimezone_get_utc_timezone()
                                                    : CTimeConverter::FindTimeZone(c.zone, false);
        EXPECT_EQ(zone, expected);
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged)) << log.All();
        }
        EXPECT_EQ(CTimeConverter::GetTimeZoneFromDateTime(event.m_Comp, ICAL_DUE_PROPERTY), nullptr);
    }
}

TEST(TimeZoneRegistry, CheckForTimeZoneTakesStartThenEndThenDue)
{
    Component onlyEnd(Event("DTSTART:20240101T100000\r\nDTEND;TZID=Asia/Tokyo:20240101T120000\r\n"));
    EXPECT_EQ(CTimeConverter::CheckForTimeZone(onlyEnd.m_Comp),
              CTimeConverter::FindTimeZone("Asia/Tokyo", false));
    Component task(Event("DUE;TZID=America/Sao_Paulo:20240101T120000\r\n", "VTODO"));
    EXPECT_EQ(CTimeConverter::CheckForTimeZone(task.m_Comp),
              CTimeConverter::FindTimeZone("America/Sao_Paulo", false));
    Component both(
        Event("DTSTART;TZID=Asia/Tokyo:20240101T100000\r\nDTEND;TZID=Europe/Paris:20240101T120000\r\n"));
    EXPECT_EQ(CTimeConverter::CheckForTimeZone(both.m_Comp),
              CTimeConverter::FindTimeZone("Asia/Tokyo", false));
    Component none(Event("SUMMARY:x\r\n"));
    EXPECT_EQ(CTimeConverter::CheckForTimeZone(none.m_Comp), nullptr);
}

TEST(TimeZoneRegistry, AddedZoneKeepsTheFirstRegistration)
{
    Component calendar(OwnZoneCalendar("Head Office"));
    icalcomponent* vtimezone = icalcomponent_get_first_component(calendar.m_Comp, ICAL_VTIMEZONE_COMPONENT);
    ASSERT_NE(vtimezone, nullptr);

    icaltimezone* given = icaltimezone_new();
    icaltimezone_set_component(given, icalcomponent_new_clone(vtimezone));
    CTimeConverter::AddTimeZone("Registry Test Zone", given);
    CTimeConverter::AddTimeZone("", given);
    icaltimezone* registered = CTimeConverter::FindTimeZone("Registry Test Zone", true);
    ASSERT_NE(registered, nullptr);
    EXPECT_NE(registered, given);
    // The registry keeps its own copy: the caller's zone may go.
    icaltimezone_free(given, 1);

    icaltimezone* other = icaltimezone_new();
    icaltimezone_set_component(other, icalcomponent_new_clone(vtimezone));
    CTimeConverter::AddTimeZone("Registry Test Zone", other);
    icaltimezone_free(other, 1);
    EXPECT_EQ(CTimeConverter::FindTimeZone("Registry Test Zone", true), registered);
    ASSERT_NE(icaltimezone_get_component(registered), nullptr);
    icaltimetype noon = icaltime_from_string("20240701T120000");
    noon.zone = registered;
    EXPECT_EQ(Seconds(CTimeConverter::DateTimeFromIcalTime(noon, nullptr)), UtcSeconds(2024, 7, 1, 16, 0));
}

TEST_P(ConverterInZone, ZonedAndUtcTimesBecomeTheRightInstant)
{
    struct Case
    {
        const char* time;
        const char* zone;
        long long utc;
    };
    const Case cases[] = {
        {"20240115T120000", "Europe/Berlin", UtcSeconds(2024, 1, 15, 11, 0)},
        {"20240715T120000", "Europe/Berlin", UtcSeconds(2024, 7, 15, 10, 0)},
        // Skipped hour: the offset before the gap, so 03:30 summer time.
        {"20240331T023000", "Europe/Berlin", UtcSeconds(2024, 3, 31, 1, 30)},
        // Repeated hour: the first of the two, still summer time.
        {"20241027T023000", "Europe/Berlin", UtcSeconds(2024, 10, 27, 0, 30)},
        {"20241027T033000", "Europe/Berlin", UtcSeconds(2024, 10, 27, 2, 30)},
        {"20241006T023000", "Australia/Sydney", UtcSeconds(2024, 10, 5, 16, 30)},
        {"20240407T023000", "Australia/Sydney", UtcSeconds(2024, 4, 6, 15, 30)},
        {"20240407T033000", "Australia/Sydney", UtcSeconds(2024, 4, 6, 17, 30)},
        {"20240115T090000", "Australia/Sydney", UtcSeconds(2024, 1, 14, 22, 0)},
        // Beyond 2037 the zones' rules still hold: summer and winter time.
        {"20450701T120000", "Europe/Berlin", UtcSeconds(2045, 7, 1, 10, 0)},
        {"20451201T120000", "Europe/Berlin", UtcSeconds(2045, 12, 1, 11, 0)},
        {"20680325T023000", "Europe/Berlin", UtcSeconds(2068, 3, 25, 1, 30)},
        {"20680326T120000", "Europe/Berlin", UtcSeconds(2068, 3, 26, 10, 0)},
        {"20900115T090000", "Australia/Sydney", UtcSeconds(2090, 1, 14, 22, 0)},
        {"20241027T013000Z", nullptr, UtcSeconds(2024, 10, 27, 1, 30)},
        {"20240331T010000Z", nullptr, UtcSeconds(2024, 3, 31, 1, 0)},
        {"19500601T120000Z", nullptr, UtcSeconds(1950, 6, 1, 12, 0)},
        {"20450601T120000Z", nullptr, UtcSeconds(2045, 6, 1, 12, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.time) + " " + (c.zone ? c.zone : ""));
        icaltimetype time = c.zone ? Zoned(c.time, c.zone) : icaltime_from_string(c.time);
        if (c.zone)
        {
            ASSERT_NE(time.zone, nullptr);
        }
        wxDateTime result = CTimeConverter::DateTimeFromIcalTime(time, nullptr);
        ASSERT_TRUE(result.IsValid());
        EXPECT_EQ(Seconds(result), c.utc);
        icaltimetype utc = CTimeConverter::ToUtc(time);
        EXPECT_TRUE(icaltime_is_utc(utc));
        EXPECT_EQ(icaltime_as_timet(utc), c.utc);
    }
}

TEST_P(ConverterInZone, DisplayZoneShowsItsClockTime)
{
    struct Case
    {
        const char* time;
        const char* zone; // zone of the time, null for UTC or floating
        const char* display;
        const char* shown; // local clock fields expected
    };
    const Case cases[] = {
        {"20241027T003000Z", nullptr, "Europe/Berlin", "2024-10-27 02:30"},
        {"20241027T013000Z", nullptr, "Europe/Berlin", "2024-10-27 02:30"},
        {"20241027T023000Z", nullptr, "Europe/Berlin", "2024-10-27 03:30"},
        {"20240406T153000Z", nullptr, "Australia/Sydney", "2024-04-07 02:30"},
        {"20240406T163000Z", nullptr, "Australia/Sydney", "2024-04-07 02:30"},
        // Sydney's first 02:30 on its last summer-time night is 15:30 UTC.
        {"20240407T023000", "Australia/Sydney", "Europe/Berlin", "2024-04-06 17:30"},
        {"20240331T023000", "Europe/Berlin", "America/New_York", "2024-03-30 21:30"},
        {"20240331T023000", "Europe/Berlin", "Europe/Berlin", "2024-03-31 03:30"},
        // A floating time keeps its clock time in any zone.
        {"20240115T093000", nullptr, "Asia/Tokyo", "2024-01-15 09:30"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.time) + " in " + c.display);
        icaltimetype time = c.zone ? Zoned(c.time, c.zone) : icaltime_from_string(c.time);
        icaltimezone* display = CTimeConverter::FindTimeZone(c.display, false);
        ASSERT_NE(display, nullptr);
        wxDateTime shown = CTimeConverter::DateTimeFromIcalTime(time, display);
        ASSERT_TRUE(shown.IsValid());
        EXPECT_EQ(shown.Format("%Y-%m-%d %H:%M"), c.shown);
    }
}

TEST_P(ConverterInZone, FloatingAndDateValuesUseTheLocalClock)
{
    const std::string local = GetParam();
    struct Case
    {
        const char* zone;
        const char* time;
        long long utc;
    };
    const Case cases[] = {
        {"Europe/Berlin", "20240115T090000", UtcSeconds(2024, 1, 15, 8, 0)},
        // The local clock skips 02:30: it means 03:30 summer time.
        {"Europe/Berlin", "20240331T023000", UtcSeconds(2024, 3, 31, 1, 30)},
        {"Europe/Berlin", "20241027T023000", UtcSeconds(2024, 10, 27, 0, 30)},
        {"Europe/Berlin", "20240331", UtcSeconds(2024, 3, 30, 23, 0)},
        {"Australia/Sydney", "20240115T090000", UtcSeconds(2024, 1, 14, 22, 0)},
        {"Australia/Sydney", "20241006T023000", UtcSeconds(2024, 10, 5, 16, 30)},
        {"Australia/Sydney", "20240407T023000", UtcSeconds(2024, 4, 6, 15, 30)},
        {"Australia/Sydney", "20241006", UtcSeconds(2024, 10, 5, 14, 0)},
    };
    for (const Case& c : cases)
    {
        if (local != c.zone)
            continue;
        SCOPED_TRACE(c.time);
        wxDateTime result = CTimeConverter::DateTimeFromIcalTime(icaltime_from_string(c.time), nullptr);
        ASSERT_TRUE(result.IsValid());
        EXPECT_EQ(Seconds(result), c.utc);
        // A display zone does not move a floating time or a date.
        wxDateTime shown = CTimeConverter::DateTimeFromIcalTime(
            icaltime_from_string(c.time), CTimeConverter::FindTimeZone("Asia/Tokyo", false));
        EXPECT_EQ(Seconds(shown), c.utc);
    }
}

TEST(TimeConverter, DateWhoseMidnightIsSkipped)
{
    // Brazil moved its clocks from 00:00 to 01:00 on 4 November 2018.
    ScopedTimeZone zone("America/Sao_Paulo");
    wxDateTime day = CTimeConverter::DateTimeFromIcalTime(icaltime_from_string("20181104"), nullptr);
    ASSERT_TRUE(day.IsValid());
    EXPECT_EQ(day.Format("%Y-%m-%d %H:%M"), "2018-11-04 01:00");
    icaltimetype back = CTimeConverter::IcalTimeFromDateTime(day, true, nullptr);
    EXPECT_STREQ(icaltime_as_ical_string(back), "20181104");
}

TEST_P(ConverterInZone, ZoneClockTimesRoundTrip)
{
    const char* zones[] = {"Europe/Berlin", "Australia/Sydney", "America/New_York"};
    const char* times[] = {"20240330T233000", "20240331T033000", "20241027T013000", "20241027T033000",
                           "20240406T230000", "20240407T013000", "20240407T040000", "20241006T033000",
                           "20241231T235959", "20240229T120000"};
    for (const char* zoneName : zones)
    {
        icaltimezone* zone = CTimeConverter::FindTimeZone(zoneName, false);
        for (const char* text : times)
        {
            SCOPED_TRACE(std::string(zoneName) + " " + text);
            icaltimetype time = icaltime_from_string(text);
            time.zone = zone;
            wxDateTime shown = CTimeConverter::DateTimeFromIcalTime(time, zone);
            icaltimetype back = CTimeConverter::IcalTimeFromDateTime(shown, false, zone);
            EXPECT_EQ(back.zone, zone);
            EXPECT_FALSE(back.is_date);
            EXPECT_STREQ(icaltime_as_ical_string(back), text);
        }
    }
}

// An instant's clock time in a zone is libical's conversion to that zone,
// hour by hour through years with changes, on both sides of each change,
// whatever the process's own zone.
TEST_P(ConverterInZone, ZoneFieldsAreLibicalsConversion)
{
    const char* zones[] = {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu",
                           "UTC"};
    for (const char* zoneName : zones)
    {
        icaltimezone* zone = strcmp(zoneName, "UTC") == 0 ? icaltimezone_get_utc_timezone()
                                                          : CTimeConverter::FindTimeZone(zoneName, false);
        ASSERT_NE(zone, nullptr) << zoneName;
        for (long long utc = 1672531200; utc < 1735689600; utc += 3599)
        {
            icaltimetype expected =
                icaltime_from_timet_with_zone(static_cast<time_t>(utc), 0, icaltimezone_get_utc_timezone());
            expected = icaltime_convert_to_zone(expected, zone);
            int year, month, day, hour, minute, second;
            CTimeConverter::GetZoneFields(wxDateTime(wxLongLong(utc * 1000 + 999)), zone, year, month, day,
                                          hour, minute, second);
            const int got[] = {year, month, day, hour, minute, second};
            const int want[] = {expected.year, expected.month,  expected.day,
                                expected.hour, expected.minute, expected.second};
            ASSERT_TRUE(std::equal(got, got + 6, want)) << zoneName << " at " << utc;
        }
    }
}

TEST_P(ConverterInZone, LocalDateTimesBecomeUtcOrDates)
{
    // An instant without a zone is written as UTC, inside and outside the
    // range of 32-bit seconds.
    struct Case
    {
        long long utc;
        const char* text;
    };
    const Case cases[] = {
        {UtcSeconds(2024, 3, 31, 1, 30), "20240331T013000Z"},
        {UtcSeconds(2024, 10, 27, 0, 30), "20241027T003000Z"},
        {UtcSeconds(2040, 5, 6, 7, 8, 9), "20400506T070809Z"},
        {UtcSeconds(1960, 1, 2, 3, 4, 5), "19600102T030405Z"},
        {0, "19700101T000000Z"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        wxDateTime time(wxLongLong(c.utc * 1000 + 250));
        icaltimetype result = CTimeConverter::IcalTimeFromDateTime(time, false, nullptr);
        EXPECT_TRUE(icaltime_is_utc(result));
        EXPECT_STREQ(icaltime_as_ical_string(result), c.text);
        EXPECT_EQ(Seconds(CTimeConverter::DateTimeFromIcalTime(result, nullptr)), c.utc);
    }

    // The local day of a late evening, with no zone.
    wxDateTime evening(5, wxDateTime::Mar, 2024, 23, 30);
    icaltimetype date = CTimeConverter::IcalTimeFromDateTime(evening, true, nullptr);
    EXPECT_TRUE(date.is_date);
    EXPECT_EQ(date.zone, nullptr);
    EXPECT_STREQ(icaltime_as_ical_string(date), "20240305");
    wxDateTime midnight = CTimeConverter::DateTimeFromIcalTime(date, nullptr);
    EXPECT_EQ(midnight.Format("%Y-%m-%d %H:%M:%S"), "2024-03-05 00:00:00");

    // With a zone, the local clock fields are labelled, not converted.
    icaltimezone* tokyo = CTimeConverter::FindTimeZone("Asia/Tokyo", false);
    icaltimetype labelled = CTimeConverter::IcalTimeFromDateTime(evening, false, tokyo);
    EXPECT_EQ(labelled.zone, tokyo);
    EXPECT_STREQ(icaltime_as_ical_string(labelled), "20240305T233000");
}

TEST(TimeConverter, NoTimeStaysNoTime)
{
    EXPECT_FALSE(CTimeConverter::DateTimeFromIcalTime(icaltime_null_time(), nullptr).IsValid());
    icaltimetype broken = icaltime_from_string("20241027T013000");
    broken.month = 13;
    EXPECT_FALSE(CTimeConverter::DateTimeFromIcalTime(broken, nullptr).IsValid());
    EXPECT_TRUE(
        icaltime_is_null_time(CTimeConverter::IcalTimeFromDateTime(wxInvalidDateTime, false, nullptr)));
    EXPECT_TRUE(
        icaltime_is_null_time(CTimeConverter::IcalTimeFromDateTime(wxInvalidDateTime, true, nullptr)));
}

TEST_P(ConverterInZone, ZoneDefinedOnlyByTheFile)
{
    // Each run registers the zone anew, under a name of its own.
    const std::string tzid = std::string("Head Office ") + GetParam();
    Component calendar(OwnZoneCalendar(tzid));
    ASSERT_NE(calendar.m_Comp, nullptr);
    icalcomponent* inFile = icalcomponent_get_first_component(calendar.m_Comp, ICAL_VEVENT_COMPONENT);
    bool allDay = true;

    // Inside its calendar libical finds the VTIMEZONE itself.
    wxDateTime start = CTimeConverter::GetStartTime(inFile, nullptr, allDay);
    EXPECT_FALSE(allDay);
    EXPECT_EQ(Seconds(start), UtcSeconds(2024, 3, 10, 7, 30)); // skipped 02:30 at -05:00

    // The store keeps items apart from their calendar: then only the
    // registry can place the TZID, once the reader has registered it.
    icalcomponent* item = icalcomponent_new_clone(inFile);
    wxDateTime floating = CTimeConverter::GetStartTime(item, nullptr, allDay);
    EXPECT_EQ(floating.Format("%Y-%m-%d %H:%M"), "2024-03-10 02:30");

    icalcomponent* vtimezone = icalcomponent_get_first_component(calendar.m_Comp, ICAL_VTIMEZONE_COMPONENT);
    icaltimezone* fromFile = icaltimezone_new();
    icaltimezone_set_component(fromFile, icalcomponent_new_clone(vtimezone));
    CTimeConverter::AddTimeZone(wxString::FromUTF8(tzid), fromFile);
    icaltimezone_free(fromFile, 1);

    EXPECT_EQ(Seconds(CTimeConverter::GetStartTime(item, nullptr, allDay)), UtcSeconds(2024, 3, 10, 7, 30));
    // Repeated 01:30 on 3 November: the first, at -04:00.
    EXPECT_EQ(Seconds(CTimeConverter::GetEndTime(item, nullptr, allDay)), UtcSeconds(2024, 11, 3, 5, 30));
    EXPECT_EQ(CTimeConverter::CheckForTimeZone(item),
              CTimeConverter::FindTimeZone(wxString::FromUTF8(tzid), true));
    icalcomponent_free(item);
}

TEST_P(ConverterInZone, UnknownZoneIsReadAsFloating)
{
    Component event(Event("DTSTART;TZID=Mars/Olympus:20240115T093000\r\n"
                          "DTEND;TZID=Mars/Olympus:20240115T103000\r\n"));
    CapturedLog log;
    bool allDay = true;
    wxDateTime start = CTimeConverter::GetStartTime(event.m_Comp, nullptr, allDay);
    ASSERT_TRUE(start.IsValid());
    EXPECT_FALSE(allDay);
    EXPECT_EQ(start.Format("%Y-%m-%d %H:%M"), "2024-01-15 09:30");
    EXPECT_TRUE(log.Contains("Unable to find timezone: Mars/Olympus")) << log.All();
    wxDateTime shown =
        CTimeConverter::GetEndTime(event.m_Comp, CTimeConverter::FindTimeZone("Asia/Tokyo", false), allDay);
    EXPECT_EQ(shown.Format("%H:%M"), "10:30");
}

TEST_P(ConverterInZone, RecurrenceIdAndExdateGetTheirZone)
{
    Component event(Event("DTSTART;TZID=Europe/Berlin:20241027T023000\r\n"
                          "RRULE:FREQ=DAILY;COUNT=3\r\n"
                          "EXDATE;TZID=Europe/Berlin:20241028T023000\r\n"
                          "RECURRENCE-ID;TZID=Europe/Berlin:20241027T023000\r\n"));
    icalproperty* rid = icalcomponent_get_first_property(event.m_Comp, ICAL_RECURRENCEID_PROPERTY);
    icaltimetype recurrence = CTimeConverter::GetPropertyTime(rid);
    ASSERT_NE(recurrence.zone, nullptr);
    bool allDay = false;
    EXPECT_EQ(CTimeConverter::DateTimeFromIcalTime(recurrence, nullptr),
              CTimeConverter::GetStartTime(event.m_Comp, nullptr, allDay));
    EXPECT_EQ(Seconds(CTimeConverter::DateTimeFromIcalTime(recurrence, nullptr)),
              UtcSeconds(2024, 10, 27, 0, 30));

    icalproperty* exdate = icalcomponent_get_first_property(event.m_Comp, ICAL_EXDATE_PROPERTY);
    icaltimetype excluded = CTimeConverter::GetPropertyTime(exdate);
    EXPECT_EQ(Seconds(CTimeConverter::DateTimeFromIcalTime(excluded, nullptr)),
              UtcSeconds(2024, 10, 28, 1, 30));

    EXPECT_TRUE(icaltime_is_null_time(CTimeConverter::GetPropertyTime(nullptr)));
    icalproperty* rrule = icalcomponent_get_first_property(event.m_Comp, ICAL_RRULE_PROPERTY);
    EXPECT_TRUE(icaltime_is_null_time(CTimeConverter::GetPropertyTime(rrule)));
}

TEST_P(ConverterInZone, StartAndEndOfItems)
{
    FakeCalendarAccess access;
    FakeCalendar plain;
    FakeCalendar newYork;
    newYork.m_TimeZone = "America/New_York";

    {
        // All-day event without an end lasts its day.
        Component event(Event("DTSTART;VALUE=DATE:20240305\r\n"));
        FakeItem item{event.m_Comp, {&plain}};
        wxDateTime start, end;
        bool allDay = false;
        EXPECT_TRUE(
            CTimeConverter::GetStartAndEndTimes(FakeCalendarAccess::Item(item), start, end, allDay, false));
        EXPECT_TRUE(allDay);
        EXPECT_EQ(start.Format("%Y-%m-%d %H:%M"), "2024-03-05 00:00");
        EXPECT_EQ(end.Format("%Y-%m-%d %H:%M"), "2024-03-06 00:00");
    }
    {
        // A task with only DUE: no start is made up.
        Component task(Event("DUE:20240305T100000Z\r\n", "VTODO"));
        FakeItem item{task.m_Comp, {&plain}};
        wxDateTime start, end;
        bool allDay = true;
        EXPECT_TRUE(
            CTimeConverter::GetStartAndEndTimes(FakeCalendarAccess::Item(item), start, end, allDay, false));
        EXPECT_FALSE(start.IsValid());
        EXPECT_FALSE(allDay);
        EXPECT_EQ(Seconds(end), UtcSeconds(2024, 3, 5, 10, 0));
    }
    {
        Component nothing(Event("SUMMARY:none\r\n"));
        FakeItem item{nothing.m_Comp, {}};
        wxDateTime start, end;
        bool allDay = true;
        EXPECT_FALSE(
            CTimeConverter::GetStartAndEndTimes(FakeCalendarAccess::Item(item), start, end, allDay, false));
        EXPECT_TRUE(allDay);
    }
    {
        // A calendar's zone shows its clock times; the editor's own-zone
        // choice shows the item's; DURATION ends carry the start's zone.
        Component event(Event("DTSTART;TZID=Europe/Berlin:20240715T180000\r\nDURATION:PT90M\r\n"));
        FakeItem item{event.m_Comp, {&plain, &newYork}};
        wxDateTime start, end;
        bool allDay = true;
        ASSERT_TRUE(
            CTimeConverter::GetStartAndEndTimes(FakeCalendarAccess::Item(item), start, end, allDay, false));
        EXPECT_FALSE(allDay);
        EXPECT_EQ(start.Format("%Y-%m-%d %H:%M"), "2024-07-15 12:00");
        EXPECT_EQ(end.Format("%Y-%m-%d %H:%M"), "2024-07-15 13:30");
        EXPECT_EQ(CTimeConverter::FindTimeZone(FakeCalendarAccess::Item(item)),
                  CTimeConverter::FindTimeZone("America/New_York", false));

        ASSERT_TRUE(
            CTimeConverter::GetStartAndEndTimes(FakeCalendarAccess::Item(item), start, end, allDay, true));
        EXPECT_EQ(start.Format("%H:%M"), "18:00");
        EXPECT_EQ(end.Format("%H:%M"), "19:30");
    }
    {
        // A calendar zone that names nothing known: the machine's zone.
        FakeCalendar unknown;
        unknown.m_TimeZone = "Atlantis/Capital";
        Component event(Event("DTSTART:20240715T100000Z\r\n"));
        FakeItem item{event.m_Comp, {&unknown, &newYork}};
        EXPECT_EQ(CTimeConverter::FindTimeZone(FakeCalendarAccess::Item(item)), nullptr);
        wxDateTime start, end;
        bool allDay = false;
        ASSERT_TRUE(
            CTimeConverter::GetStartAndEndTimes(FakeCalendarAccess::Item(item), start, end, allDay, false));
        EXPECT_EQ(Seconds(start), UtcSeconds(2024, 7, 15, 10, 0));
        EXPECT_EQ(Seconds(end), UtcSeconds(2024, 7, 15, 10, 0));
        EXPECT_EQ(CTimeConverter::GetTimeZoneFromTime(FakeCalendarAccess::Item(item)),
                  icaltimezone_get_utc_timezone());
    }
}

// Calendar workers add zones while the main thread looks zones up. Run in
// the sanitizer build to catch a registry that is changed under a reader.
TEST(TimeZoneRegistry, AdditionsAndLookupsFromSeveralThreads)
{
    Component calendar(OwnZoneCalendar("Head Office"));
    icalcomponent* vtimezone = icalcomponent_get_first_component(calendar.m_Comp, ICAL_VTIMEZONE_COMPONENT);

    // libical components keep iteration state: nothing is shared between
    // the threads but the registry.
    std::vector<icaltimezone*> zones;
    for (int writer = 0; writer < 2; writer++)
    {
        zones.push_back(icaltimezone_new());
        icaltimezone_set_component(zones.back(), icalcomponent_new_clone(vtimezone));
    }

    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int writer = 0; writer < 2; writer++)
        threads.emplace_back(
            [&, writer]
            {
                icaltimezone* zone = zones[writer];
                for (int i = 0; i < 200; i++)
                    CTimeConverter::AddTimeZone(wxString::Format("Thread Zone %d", (i * 7 + writer) % 250),
                                                zone);
                icaltimezone_free(zone, 1);
            });
    for (int reader = 0; reader < 2; reader++)
        threads.emplace_back(
            [&]
            {
                Component event(Event("DTSTART;TZID=/vendor/id/Europe/Helsinki:20240101T100000\r\n"));
                icaltimezone* helsinki = CTimeConverter::FindTimeZone("Europe/Helsinki", false);
                for (int i = 0; i < 500; i++)
                {
                    if (CTimeConverter::FindTimeZone("Europe/Helsinki", false) != helsinki ||
                        CTimeConverter::GetTimeZoneFromDateTime(event.m_Comp, ICAL_DTSTART_PROPERTY) !=
                            helsinki)
                        failed = true;
                    CTimeConverter::FindTimeZone(wxString::Format("Thread Zone %d", i % 250), true);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(failed);
    EXPECT_NE(CTimeConverter::FindTimeZone("Thread Zone 7", true), nullptr);
}

// Built-in zones are made when first asked for. Threads that ask for the
// same untouched zone at once, by location, by tzid or through an item's
// vendor-prefixed TZID, all get the one zone, with its own rules; a file's
// zone under a built-in name, added before anyone asked for that name, does
// not take the built-in zone's place.
TEST(TimeZoneRegistry, BuiltInZonesMadeOnFirstLookUp)
{
    CTimeConverter::Initialize();
    Component calendar(OwnZoneCalendar("Asia/Kolkata"));
    icalcomponent* vtimezone = icalcomponent_get_first_component(calendar.m_Comp, ICAL_VTIMEZONE_COMPONENT);
    icaltimezone* fromFile = icaltimezone_new();
    icaltimezone_set_component(fromFile, icalcomponent_new_clone(vtimezone));
    CTimeConverter::AddTimeZone("Asia/Kolkata", fromFile);
    icaltimezone_free(fromFile, 1);
    EXPECT_EQ(
        Seconds(CTimeConverter::DateTimeFromIcalTime(Zoned("20240115T120000", "Asia/Kolkata"), nullptr)),
        UtcSeconds(2024, 1, 15, 6, 30));

    struct Case
    {
        const char* zone;
        const char* clock;
        long long utc;
    };
    const Case cases[] = {
        {"Asia/Kathmandu", "20240115T120000", UtcSeconds(2024, 1, 15, 6, 15)},
        {"Pacific/Chatham", "20240115T120000", UtcSeconds(2024, 1, 14, 22, 15)},
        {"America/St_Johns", "20240715T120000", UtcSeconds(2024, 7, 15, 14, 30)},
        {"Australia/Lord_Howe", "20240715T120000", UtcSeconds(2024, 7, 15, 1, 30)},
    };
    const int c_Threads = 6;
    std::vector<std::vector<icaltimezone*>> seen(c_Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < c_Threads; t++)
        threads.emplace_back(
            [&, t]
            {
                for (const Case& c : cases)
                {
                    const std::string line =
                        std::string("DTSTART;TZID=/vendor/id/") + c.zone + ":" + c.clock + "\r\n";
                    Component event(Event(line));
                    switch (t % 3)
                    {
                    case 0:
                        seen[t].push_back(CTimeConverter::FindTimeZone(c.zone, false));
                        break;
                    case 1:
                        seen[t].push_back(CTimeConverter::FindTimeZone(c.zone, true));
                        break;
                    default:
                        seen[t].push_back(
                            CTimeConverter::GetTimeZoneFromDateTime(event.m_Comp, ICAL_DTSTART_PROPERTY));
                        break;
                    }
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < std::size(cases); i++)
    {
        SCOPED_TRACE(cases[i].zone);
        icaltimezone* zone = CTimeConverter::FindTimeZone(cases[i].zone, true);
        ASSERT_NE(zone, nullptr);
        EXPECT_STREQ(icaltimezone_get_tzid(zone), cases[i].zone);
        for (int t = 0; t < c_Threads; t++)
            EXPECT_EQ(seen[t][i], zone) << "thread " << t;
        EXPECT_EQ(
            Seconds(CTimeConverter::DateTimeFromIcalTime(Zoned(cases[i].clock, cases[i].zone), nullptr)),
            cases[i].utc);
    }
}

// Reloading frees every registered zone and loads them again; under the
// sanitizer build this shows that no zone is freed twice or kept dangling.
TEST(TimeZoneRegistry, ReloadGivesAFreshRegistry)
{
    CTimeConverter::AddTimeZone("Only Until Reload", CTimeConverter::FindTimeZone("Asia/Tokyo", false));
    ASSERT_NE(CTimeConverter::FindTimeZone("Only Until Reload", true), nullptr);
    CTimeConverter::Initialize();
    EXPECT_EQ(CTimeConverter::FindTimeZone("Only Until Reload", true), nullptr);
    icaltimezone* berlin = CTimeConverter::FindTimeZone("Europe/Berlin", false);
    ASSERT_NE(berlin, nullptr);
    EXPECT_EQ(
        Seconds(CTimeConverter::DateTimeFromIcalTime(Zoned("20240331T023000", "Europe/Berlin"), nullptr)),
        UtcSeconds(2024, 3, 31, 1, 30));
    CTimeConverter::Clear();
    EXPECT_EQ(CTimeConverter::FindTimeZone("Europe/Berlin", false), nullptr);
    CTimeConverter::Initialize();
    EXPECT_NE(CTimeConverter::FindTimeZone("Europe/Berlin", false), nullptr);
}

// Every half hour of whole years, in zones with one-hour, half-hour and no
// daylight saving, against the C library's own conversion: zoned clock times
// to instants (clock times that are skipped or happen twice are left to the
// cases above) and instants to the clock of a display zone. Conversions keep
// per-week offsets, so the sweep crosses every change of offset and the days
// around it.
TEST(TimeConverter, WholeYearsAgreeWithTheCLibrary)
{
    struct Sample
    {
        long long m_Clock; // the zone's clock fields read as UTC
        long long m_Utc;
    };
    const char* const zones[] = {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata",
                                 "America/Santiago"};
    const long long first = UtcSeconds(2023, 12, 25, 0, 0);
    const long long last = UtcSeconds(2025, 1, 5, 0, 0);
    for (const char* zoneName : zones)
    {
        SCOPED_TRACE(zoneName);
        std::vector<Sample> samples;
        {
            ScopedTimeZone zone(zoneName);
            for (long long utc = first; utc < last; utc += 1800)
            {
                time_t t = static_cast<time_t>(utc);
                struct tm local = {};
                localtime_r(&t, &local);
                samples.push_back({static_cast<long long>(timegm(&local)), utc});
            }
        }
        ScopedTimeZone utcZone("UTC");
        icaltimezone* zone = CTimeConverter::FindTimeZone(zoneName, false);
        ASSERT_NE(zone, nullptr);
        int mismatches = 0;
        for (size_t i = 0; i < samples.size() && mismatches < 5; i++)
        {
            const Sample& sample = samples[i];
            // Instant -> clock time of the display zone.
            icaltimetype utc = icaltime_from_timet_with_zone(static_cast<time_t>(sample.m_Utc), 0,
                                                             icaltimezone_get_utc_timezone());
            wxDateTime shown = CTimeConverter::DateTimeFromIcalTime(utc, zone);
            if (Seconds(shown) != sample.m_Clock)
            {
                ADD_FAILURE() << "instant " << sample.m_Utc << " shown as " << Seconds(shown) << ", expected "
                              << sample.m_Clock;
                mismatches++;
            }
            // Clock time -> instant, where the clock time happens exactly once.
            int seen = 0;
            for (size_t j = (i > 10 ? i - 10 : 0); j < std::min(samples.size(), i + 10); j++)
                seen += samples[j].m_Clock == sample.m_Clock;
            if (seen != 1)
                continue;
            icaltimetype clock =
                icaltime_from_timet_with_zone(static_cast<time_t>(sample.m_Clock), 0, nullptr);
            clock.zone = zone;
            wxDateTime instant = CTimeConverter::DateTimeFromIcalTime(clock, nullptr);
            if (Seconds(instant) != sample.m_Utc)
            {
                ADD_FAILURE() << "clock " << sample.m_Clock << " became " << Seconds(instant) << ", expected "
                              << sample.m_Utc;
                mismatches++;
            }
            EXPECT_EQ(icaltime_as_timet(CTimeConverter::ToUtc(clock)), sample.m_Utc);
        }
    }
}

// Local conversions keep the offsets of the process's zone: every half hour
// of whole years, floating clock times and the local fields of instants agree
// with the toolkit's own conversion, in zones switched one after the other
// (what was kept for one zone must not serve the next).
TEST(TimeConverter, LocalConversionsAgreeWithTheToolkitAcrossZoneChanges)
{
    const char* const zones[] = {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Europe/Berlin",
                                 "UTC"};
    for (const char* zoneName : zones)
    {
        SCOPED_TRACE(zoneName);
        ScopedTimeZone zone(zoneName);
        int mismatches = 0;
        for (long long utc = UtcSeconds(2023, 12, 25, 0, 0);
             utc < UtcSeconds(2025, 1, 5, 0, 0) && mismatches < 5; utc += 1800)
        {
            const wxDateTime instant(wxLongLong(utc * 1000));
            const wxDateTime::Tm tm = instant.GetTm();
            int year, month, day, hour, minute, second;
            CTimeConverter::GetLocalFields(instant, year, month, day, hour, minute, second);
            if (year != tm.year || month != tm.mon + 1 || day != tm.mday || hour != tm.hour ||
                minute != tm.min)
            {
                ADD_FAILURE() << "fields of " << utc << ": " << year << "-" << month << "-" << day << " "
                              << hour << ":" << minute;
                mismatches++;
            }
            icaltimetype floating = icaltime_null_time();
            floating.year = tm.year;
            floating.month = tm.mon + 1;
            floating.day = tm.mday;
            floating.hour = tm.hour;
            floating.minute = tm.min;
            const wxDateTime expected(tm.mday, tm.mon, tm.year, tm.hour, tm.min, 0);
            const wxDateTime read = CTimeConverter::DateTimeFromIcalTime(floating, nullptr);
            if (read != expected)
            {
                ADD_FAILURE() << "floating " << tm.year << "-" << tm.mon + 1 << "-" << tm.mday << " "
                              << tm.hour << ":" << tm.min << " became " << Seconds(read) << ", toolkit "
                              << Seconds(expected);
                mismatches++;
            }
        }
    }
}

// Whole days later and earlier, at the same local clock time, as the toolkit
// adds them: across daylight-saving changes, month and year ends, with
// milliseconds, in zones switched one after the other.
TEST(TimeConverter, AddingLocalDaysAgreesWithTheToolkit)
{
    const char* const zones[] = {"Europe/Berlin", "Australia/Lord_Howe", "America/Santiago"};
    const int counts[] = {1, -1, 7, 30, -45, 366, 0};
    for (const char* zoneName : zones)
    {
        SCOPED_TRACE(zoneName);
        ScopedTimeZone zone(zoneName);
        int mismatches = 0;
        for (long long utc = UtcSeconds(2023, 12, 20, 0, 0);
             utc < UtcSeconds(2025, 1, 10, 0, 0) && mismatches < 5; utc += 3 * 3600 + 1234)
        {
            const wxDateTime time(wxLongLong(utc * 1000 + 250));
            for (int days : counts)
            {
                const wxDateTime expected = time + wxDateSpan::Days(days);
                const wxDateTime added = CTimeConverter::AddLocalDays(time, days);
                if (added != expected)
                {
                    ADD_FAILURE() << utc << " + " << days << " days: " << added.GetValue().GetValue()
                                  << ", toolkit " << expected.GetValue().GetValue();
                    mismatches++;
                }
            }
        }
    }
}

// A converter for the times of one zone (or for floating times and dates)
// keeps the offset of the week it last converted in; it must give what the
// general conversion gives. Each kind of time is walked as a series steps,
// day after day at one clock time (within a skipped or repeated hour too),
// and then in strides that go back and forth across weeks, through years of
// changes in zones where the change falls at 02:00, at 00:00 (a date's
// midnight is skipped) and by half an hour. Fields out of their ranges, a
// time of another kind and years the offsets do not serve go the general
// way.
TEST(TimeConverter, ClockConverterAgreesWithTheGeneralConversion)
{
    struct Kind
    {
        const char* m_Zone; // a tzid, "UTC", or null for floating times and dates
        bool m_Date;
    };
    const Kind kinds[] = {{"Europe/Berlin", false},
                          {"America/Sao_Paulo", false},
                          {"UTC", false},
                          {nullptr, false},
                          {nullptr, true}};
    const char* const localZones[] = {"Europe/Berlin", "America/Sao_Paulo", "Australia/Lord_Howe"};
    const int timesOfDay[] = {0, 2 * 3600 + 30 * 60, 23 * 3600 + 59 * 60 + 59};
    const long long firstDay = UtcSeconds(2017, 12, 25, 0, 0) / 86400;
    const long long lastDay = UtcSeconds(2019, 3, 10, 0, 0) / 86400;
    const auto timeOf = [](const Kind& kind, long long clock)
    {
        icaltimetype time = icaltime_from_timet_with_zone(static_cast<time_t>(clock), kind.m_Date, nullptr);
        if (kind.m_Zone && !kind.m_Date)
            time.zone = std::string(kind.m_Zone) == "UTC" ? icaltimezone_get_utc_timezone()
                                                          : CTimeConverter::FindTimeZone(kind.m_Zone, false);
        return time;
    };
    for (const char* localZone : localZones)
    {
        ScopedTimeZone local(localZone);
        for (const Kind& kind : kinds)
        {
            SCOPED_TRACE(std::string(localZone) + ", " + (kind.m_Zone ? kind.m_Zone : "floating") +
                         (kind.m_Date ? " date" : ""));
            const icaltimezone* zone = timeOf(kind, 0).zone;
            int mismatches = 0;
            const auto check = [&](CClockConverter& converter, long long clock)
            {
                const icaltimetype time = timeOf(kind, clock);
                const wxDateTime expected = CTimeConverter::DateTimeFromIcalTime(time, nullptr);
                const wxDateTime byFields = converter.FromIcalTime(time);
                const wxDateTime byClock =
                    converter.FromClock(time, kind.m_Date ? clock / 86400 * 86400 : clock);
                if (mismatches < 5 && (byFields != expected || byClock != expected))
                {
                    ADD_FAILURE() << icaltime_as_ical_string(time) << ": " << Seconds(byFields) << " and "
                                  << Seconds(byClock) << ", expected " << Seconds(expected);
                    mismatches++;
                }
            };
            for (int timeOfDay : timesOfDay)
            {
                CClockConverter converter(zone);
                for (long long day = firstDay; day <= lastDay; day++)
                    check(converter, day * 86400 + timeOfDay);
            }
            CClockConverter converter(zone);
            for (long long day = firstDay + 400; day > firstDay; day -= 37)
            {
                check(converter, day * 86400 + 3600);
                check(converter, (day + 40) * 86400 + 7200);
            }
        }
    }

    ScopedTimeZone local("Europe/Berlin");
    icaltimezone* berlin = CTimeConverter::FindTimeZone("Europe/Berlin", false);
    struct Odd
    {
        const char* m_Time;
        icaltimezone* m_Zone;
        icaltimezone* m_ConverterZone;
    };
    const Odd odd[] = {
        {"20240331T023000", berlin, berlin},   {"20240229T100000", berlin, berlin},
        {"20241231T235960", nullptr, nullptr}, {"20241231T235960", berlin, berlin},
        {"20240501T100000", berlin, nullptr},  {"20240501T100000", nullptr, berlin},
        {"20240501", nullptr, berlin},         {"19700601T120000", nullptr, nullptr},
        {"20370601", nullptr, nullptr},        {"20370601T120000", berlin, berlin},
        {"30010101T120000", berlin, berlin},   {"20240101T000000Z", nullptr, nullptr},
    };
    for (const Odd& c : odd)
    {
        SCOPED_TRACE(c.m_Time);
        icaltimetype time = icaltime_from_string(c.m_Time);
        if (!icaltime_is_utc(time))
            time.zone = c.m_Zone;
        CClockConverter converter(c.m_ConverterZone);
        EXPECT_EQ(converter.FromIcalTime(time), CTimeConverter::DateTimeFromIcalTime(time, nullptr));
    }
    // Fields libical leaves as they are.
    for (const auto& fields : {std::vector<int>{2024, 4, 31, 10, 0, 0},
                               {2024, 13, 1, 10, 0, 0},
                               {2024, 5, 1, 24, 0, 0},
                               {2024, 5, 1, 10, 60, 0},
                               {2024, 5, 1, -1, 0, 0}})
    {
        for (icaltimezone* zone : {berlin, static_cast<icaltimezone*>(nullptr)})
        {
            icaltimetype time = icaltime_null_time();
            time.year = fields[0];
            time.month = fields[1];
            time.day = fields[2];
            time.hour = fields[3];
            time.minute = fields[4];
            time.second = fields[5];
            time.zone = zone;
            CClockConverter converter(zone);
            EXPECT_EQ(converter.FromIcalTime(time), CTimeConverter::DateTimeFromIcalTime(time, nullptr))
                << fields[0] << "-" << fields[1] << "-" << fields[2] << " " << fields[3] << ":" << fields[4];
        }
    }
}

namespace
{
// A change of a zone's offset: from the instant m_Utc on, m_After instead of
// m_Before.
struct OffsetChange
{
    long long m_Utc;
    int m_Before;
    int m_After;
};

// The changes from `from` to `until` of an offset function of UTC seconds,
// found hour by hour and then to the second.
template <class Offset>
std::vector<OffsetChange> ChangesOf(const Offset& offsetAt, long long from, long long until)
{
    std::vector<OffsetChange> changes;
    int previous = offsetAt(from);
    for (long long hour = from + 3600; hour <= until; hour += 3600)
    {
        const int current = offsetAt(hour);
        if (current == previous)
            continue;
        long long low = hour - 3600, high = hour;
        while (high - low > 1)
        {
            const long long middle = low + (high - low) / 2;
            (offsetAt(middle) == previous ? low : high) = middle;
        }
        changes.push_back({high, previous, offsetAt(high)});
        previous = offsetAt(high);
        hour = high;
    }
    return changes;
}

int LibicalOffset(icaltimezone* zone, long long utc)
{
    icaltimetype time =
        icaltime_from_timet_with_zone(static_cast<time_t>(utc), 0, icaltimezone_get_utc_timezone());
    int isDaylight = 0;
    return icaltimezone_get_utc_offset_of_utc_time(zone, &time, &isDaylight);
}

int CLibraryOffset(long long utc)
{
    const time_t t = static_cast<time_t>(utc);
    struct tm local = {};
    localtime_r(&t, &local);
    return static_cast<int>(local.tm_gmtoff);
}

// Instants and clock times (seconds read as UTC) to convert: every hour from
// `from` to `until`, every minute of the three hours either side of each
// change, and the seconds at each end of what a change skips or repeats.
void SamplesAround(const std::vector<OffsetChange>& changes, long long from, long long until,
                   std::vector<long long>& instants, std::vector<long long>& clocks)
{
    for (long long hour = from; hour < until; hour += 3600)
    {
        instants.push_back(hour);
        clocks.push_back(hour);
    }
    for (const OffsetChange& change : changes)
    {
        for (long long minute = -180; minute <= 180; minute++)
        {
            instants.push_back(change.m_Utc + minute * 60);
            clocks.push_back(change.m_Utc + change.m_Before + minute * 60);
        }
        for (long long edge : {-1, 0, 1})
        {
            instants.push_back(change.m_Utc + edge);
            clocks.push_back(change.m_Utc + change.m_Before + edge);
            clocks.push_back(change.m_Utc + change.m_After + edge);
        }
    }
}

// A zone that moves its clocks more than once within a week: in March on to
// +02:00, +03:00 and back to +02:00 within six days (read once a day, the
// week shows +01:00, then +02:00, then +03:00), in October to +03:00 for six
// hours and then to +01:00 (once a day: +02:00, then +01:00). The offsets
// either side of those weeks do not tell where they change.
std::string SeveralChangesInAWeekZone()
{
    return "BEGIN:VTIMEZONE\r\n"
           "TZID:Several Changes In A Week\r\n"
           "BEGIN:STANDARD\r\n"
           "DTSTART:19700101T000000\r\n"
           "TZOFFSETFROM:+0100\r\n"
           "TZOFFSETTO:+0100\r\n"
           "END:STANDARD\r\n"
           "BEGIN:DAYLIGHT\r\n"
           "DTSTART:20240301T020000\r\n"
           "TZOFFSETFROM:+0100\r\n"
           "TZOFFSETTO:+0200\r\n"
           "END:DAYLIGHT\r\n"
           "BEGIN:DAYLIGHT\r\n"
           "DTSTART:20240304T020000\r\n"
           "TZOFFSETFROM:+0200\r\n"
           "TZOFFSETTO:+0300\r\n"
           "END:DAYLIGHT\r\n"
           "BEGIN:DAYLIGHT\r\n"
           "DTSTART:20240307T020000\r\n"
           "TZOFFSETFROM:+0300\r\n"
           "TZOFFSETTO:+0200\r\n"
           "END:DAYLIGHT\r\n"
           "BEGIN:DAYLIGHT\r\n"
           "DTSTART:20241010T140000\r\n"
           "TZOFFSETFROM:+0200\r\n"
           "TZOFFSETTO:+0300\r\n"
           "END:DAYLIGHT\r\n"
           "BEGIN:STANDARD\r\n"
           "DTSTART:20241010T210000\r\n"
           "TZOFFSETFROM:+0300\r\n"
           "TZOFFSETTO:+0100\r\n"
           "END:STANDARD\r\n"
           "END:VTIMEZONE\r\n";
}
} // namespace

// Conversions in the weeks around a change of offset take the change's
// instant from the kept offsets of the week. Every hour of a few years, and
// every minute and the exact ends of each skipped or repeated stretch, must
// convert as without them: in zones whose changes fall at 02:00, at midnight
// (Santiago, Sao Paulo), a minute after it (St John's, Gaza until 2011), by
// half an hour (Lord Howe), in the southern half of the year, and in a zone
// that changes several times within a week. As a zone of items, instants
// show the clock libical gives and clock times become the instant RFC 5545
// asks for (a skipped one counts with the offset before the gap, a repeated
// one is the first); as the process's own zone, the toolkit's conversions
// are the reference.
TEST(TimeConverter, WeeksWithAChangeAgreeWithTheGeneralConversion)
{
    {
        Component vtimezone(SeveralChangesInAWeekZone());
        ASSERT_NE(vtimezone.m_Comp, nullptr);
        icaltimezone* ownZone = icaltimezone_new();
        ASSERT_TRUE(icaltimezone_set_component(ownZone, icalcomponent_new_clone(vtimezone.m_Comp)));
        CTimeConverter::AddTimeZone("Several Changes In A Week", ownZone);
        icaltimezone_free(ownZone, 1);
    }
    struct ZoneYears
    {
        const char* m_Zone;
        int m_FirstYear;
        int m_LastYear;
        bool m_Local; // also tried as the process's zone (a tzdata name)
    };
    const ZoneYears zones[] = {
        {"Europe/Berlin", 2023, 2024, true},       {"America/New_York", 2006, 2007, true},
        {"Australia/Lord_Howe", 2023, 2024, true}, {"America/Santiago", 2015, 2016, true},
        {"America/Sao_Paulo", 2018, 2019, true},   {"America/St_Johns", 2010, 2011, true},
        {"Asia/Gaza", 2010, 2011, true},           {"Several Changes In A Week", 2024, 2024, false}};
    for (const ZoneYears& years : zones)
    {
        SCOPED_TRACE(years.m_Zone);
        const long long from = UtcSeconds(years.m_FirstYear, 1, 1, 0, 0);
        const long long until = UtcSeconds(years.m_LastYear + 1, 1, 1, 0, 0);
        icaltimezone* zone = CTimeConverter::FindTimeZone(years.m_Zone, false);
        ASSERT_NE(zone, nullptr);
        {
            // As a zone of items; the process's zone is UTC, so that a shown
            // clock time reads as its seconds.
            ScopedTimeZone utcZone("UTC");
            const auto offsetAt = [zone](long long utc) { return LibicalOffset(zone, utc); };
            const std::vector<OffsetChange> changes = ChangesOf(offsetAt, from - 86400, until + 86400);
            EXPECT_GE(changes.size(), years.m_Local ? 1u : 5u);
            std::vector<long long> instants, clocks;
            SamplesAround(changes, from, until, instants, clocks);
            int mismatches = 0;
            for (long long utc : instants)
            {
                const icaltimetype time = icaltime_from_timet_with_zone(static_cast<time_t>(utc), 0,
                                                                        icaltimezone_get_utc_timezone());
                const long long shown = Seconds(CTimeConverter::DateTimeFromIcalTime(time, zone));
                if (shown != utc + offsetAt(utc) && mismatches++ < 5)
                    ADD_FAILURE() << "instant " << utc << " shown as " << shown << ", libical "
                                  << utc + offsetAt(utc);
            }
            // The general conversion takes a zone to change at most once
            // within a day either side of a clock time: around two changes
            // closer than that, only instants are compared.
            const auto nearCloseChanges = [&changes](long long clock)
            {
                for (size_t i = 1; i < changes.size(); i++)
                {
                    if (changes[i].m_Utc - changes[i - 1].m_Utc < 86400 &&
                        clock > changes[i - 1].m_Utc - 2 * 86400 && clock < changes[i].m_Utc + 2 * 86400)
                        return true;
                }
                return false;
            };
            CClockConverter converter(zone);
            for (long long clock : clocks)
            {
                if (nearCloseChanges(clock))
                    continue;
                int offset = offsetAt(from - 86400);
                for (const OffsetChange& change : changes)
                {
                    if (clock < change.m_Utc + std::max(change.m_Before, change.m_After))
                        break;
                    offset = change.m_After;
                }
                icaltimetype time = icaltime_from_timet_with_zone(static_cast<time_t>(clock), 0, nullptr);
                time.zone = zone;
                const long long toUtc = icaltime_as_timet(CTimeConverter::ToUtc(time));
                const long long general = Seconds(CTimeConverter::DateTimeFromIcalTime(time, nullptr));
                const long long byConverter = Seconds(converter.FromIcalTime(time));
                if ((toUtc != clock - offset || general != clock - offset || byConverter != clock - offset) &&
                    mismatches++ < 5)
                    ADD_FAILURE() << "clock " << icaltime_as_ical_string(time) << ": " << toUtc << ", "
                                  << general << " and " << byConverter << ", expected " << clock - offset;
            }
        }
        if (!years.m_Local)
            continue;
        ScopedTimeZone local(years.m_Zone);
        const std::vector<OffsetChange> changes = ChangesOf(CLibraryOffset, from - 86400, until + 86400);
        EXPECT_FALSE(changes.empty());
        std::vector<long long> instants, clocks;
        SamplesAround(changes, from, until, instants, clocks);
        int mismatches = 0;
        for (long long utc : instants)
        {
            const wxDateTime instant(wxLongLong(utc * 1000 + 250));
            const wxDateTime::Tm tm = instant.GetTm();
            int year, month, day, hour, minute, second;
            CTimeConverter::GetLocalFields(instant, year, month, day, hour, minute, second);
            if ((year != tm.year || month != tm.mon + 1 || day != tm.mday || hour != tm.hour ||
                 minute != tm.min || second != tm.sec) &&
                mismatches++ < 5)
                ADD_FAILURE() << "fields of " << utc << ": " << year << "-" << month << "-" << day << " "
                              << hour << ":" << minute << ":" << second;
            for (int days : {1, -1, 7, -7})
            {
                const wxDateTime added = CTimeConverter::AddLocalDays(instant, days);
                const wxDateTime expected = instant + wxDateSpan::Days(days);
                if (added != expected && mismatches++ < 5)
                    ADD_FAILURE() << utc << " + " << days << " days: " << added.GetValue().GetValue()
                                  << ", toolkit " << expected.GetValue().GetValue();
            }
        }
        CClockConverter converter(nullptr);
        for (long long clock : clocks)
        {
            const icaltimetype floating =
                icaltime_from_timet_with_zone(static_cast<time_t>(clock), 0, nullptr);
            const wxDateTime expected(static_cast<wxDateTime::wxDateTime_t>(floating.day),
                                      static_cast<wxDateTime::Month>(floating.month - 1), floating.year,
                                      static_cast<wxDateTime::wxDateTime_t>(floating.hour),
                                      static_cast<wxDateTime::wxDateTime_t>(floating.minute),
                                      static_cast<wxDateTime::wxDateTime_t>(floating.second));
            const wxDateTime read = CTimeConverter::DateTimeFromIcalTime(floating, nullptr);
            const wxDateTime converted = converter.FromIcalTime(floating);
            if ((read != expected || converted != expected) && mismatches++ < 5)
                ADD_FAILURE() << "floating " << icaltime_as_ical_string(floating) << ": " << Seconds(read)
                              << " and " << Seconds(converted) << ", toolkit " << Seconds(expected);
        }
    }
}

// UTC times are made without libical within the years it is asked about
// most: they must be libical's own to the last member, from 1970 to the end
// of 32-bit seconds, across month, year and leap-day ends.
TEST(TimeConverter, UtcTimesAreLibicalsOwn)
{
    std::vector<long long> instants = {0, 951782399, 951868799, 2147483646}; // 2000-02-28/29 ends
    for (long long seconds = 0; seconds < 2147483646; seconds += 3 * 86400 + 3607)
        instants.push_back(seconds);
    int mismatches = 0;
    for (long long seconds : instants)
    {
        const icaltimetype made = CTimeConverter::IcalTimeFromDateTime(
            wxDateTime(wxLongLong(seconds * 1000 + 999)), false, nullptr);
        const icaltimetype libical =
            icaltime_from_timet_with_zone(static_cast<time_t>(seconds), 0, icaltimezone_get_utc_timezone());
        if (mismatches < 5 && memcmp(&made, &libical, sizeof made) != 0)
        {
            ADD_FAILURE() << seconds << ": " << icaltime_as_ical_string(made) << ", libical "
                          << icaltime_as_ical_string(libical);
            mismatches++;
        }
    }
}

// Threads that convert at once share the weeks any of them worked out: a
// thread started afresh, whose own weeks are all unknown, converts as the
// thread that worked them out did, in both directions and across the
// changes of offset; after the registry is made anew (its zones may come
// back at the addresses of the old ones), what was worked out before is
// not taken for them.
TEST(TimeConverter, ThreadsConvertAlikeWithTheWeeksOthersWorkedOut)
{
    ScopedTimeZone local("Europe/Berlin");
    const char* const zones[] = {"America/New_York", "Australia/Lord_Howe", "Asia/Kolkata"};
    const long long first = UtcSeconds(2024, 1, 1, 0, 0);
    const long long last = UtcSeconds(2025, 1, 1, 0, 0);
    for (int round = 0; round < 2; round++)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        CTimeConverter::Initialize();
        // Clock seconds shown and instants read back, for every zone and the
        // process's own, as one thread works them out.
        auto convert = [&]
        {
            std::vector<long long> results;
            for (const char* zoneName : zones)
            {
                icaltimezone* zone = CTimeConverter::FindTimeZone(zoneName, false);
                for (long long utc = first; utc < last; utc += 4 * 3600 + 7)
                {
                    icaltimetype instant = icaltime_from_timet_with_zone(static_cast<time_t>(utc), 0,
                                                                         icaltimezone_get_utc_timezone());
                    const wxDateTime shown = CTimeConverter::DateTimeFromIcalTime(instant, zone);
                    results.push_back(Seconds(shown));
                    icaltimetype clock = icaltime_convert_to_zone(instant, zone);
                    results.push_back(Seconds(CTimeConverter::DateTimeFromIcalTime(clock, nullptr)));
                    int year, month, day, hour, minute, second;
                    CTimeConverter::GetLocalFields(wxDateTime(wxLongLong(utc * 1000)), year, month, day, hour,
                                                   minute, second);
                    results.push_back(((year * 100 + month) * 100 + day) * 1000000LL + hour * 10000 + minute * 100 +
                                      second);
                }
            }
            return results;
        };
        const std::vector<long long> alone = convert();
        std::vector<std::vector<long long>> seen(4);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < seen.size(); t++)
            threads.emplace_back([&seen, &convert, t] { seen[t] = convert(); });
        for (std::thread& thread : threads)
            thread.join();
        for (size_t t = 0; t < seen.size(); t++)
            EXPECT_TRUE(seen[t] == alone) << "thread " << t;
    }
}
