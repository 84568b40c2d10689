/*
 * Checks how CUtil reads, writes and shifts the properties of libical components, and the texts,
 * flags, file URIs and year counts built on them. A Component parses property lines and owns the
 * result; tests hand its m_Comp to CUtil, then look for exact lines with HasLine or read the
 * values again from a fresh parse. RegistryEnvironment prepares CTimeConverter before the first
 * test, which the lookups of named zones rely on. PropertiesInZone repeats tests under two process
 * zones, because stored times must not depend on the local one. Fake services and calendars supply
 * settings and record messages.
 */
#include "Util.h"

#include "CapturedLog.h"
#include "Config.h"
#include "FakeCalendarAccess.h"
#include "TestSupport.h"
#include "TimeConverter.h"
#include "base64.h"

#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/zstream.h>

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
class RegistryEnvironment : public testing::Environment
{
public:
    // GoogleTest calls this once before the first test and TearDown once after the last, so the
    // tests share one initialized converter.
    void SetUp() override { CTimeConverter::Initialize(); }
    void TearDown() override { CTimeConverter::Clear(); }
};
// The initializer runs before main, early enough for the environment to be registered when the
// tests start. GoogleTest takes ownership of the object, so it must not be deleted here.
testing::Environment* const g_Registry = testing::AddGlobalTestEnvironment(new RegistryEnvironment);

// An owned libical component made from property lines.
struct Component
{
    explicit Component(const std::string& body, const char* kind = "VEVENT")
    {
        // Each line of the body has to bring its own line end, because "END:" is attached directly
        // to it. An empty body is fine.
        std::string text = std::string("BEGIN:") + kind + "\r\n" + body + "END:" + kind + "\r\n";
        m_Comp = icalparser_parse_string(text.c_str());
    }
    ~Component()
    {
        // The pointer is null when the text could not be parsed.
        if (m_Comp)
            icalcomponent_free(m_Comp);
    }
    // A copy would hold the same pointer, and both destructors would free it.
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The component's iCalendar text with line folding undone.
    std::string Text() const
    {
        // The "_r" form returns a buffer that belongs to the caller, so it is copied and then
        // freed.
        char* text = icalcomponent_as_ical_string_r(m_Comp);
        std::string result = text ? text : "";
        free(text);
        std::string unfolded;
        for (size_t i = 0; i < result.size(); i++)
        {
            // libical breaks long lines with a line end and a space. Adding 2 here and 1 in the
            // loop header skips these three characters, so a long property is again one searchable
            // line.
            if (result.compare(i, 3, "\r\n ") == 0)
                i += 2;
            else
                unfolded += result[i];
        }
        return unfolded;
    }
    // A fresh parse of the text, as a file written and read again.
    icalcomponent* Reparsed() const { return icalparser_parse_string(Text().c_str()); }

    // Owned by this object for its whole life. Components from Reparsed() or CloneComponent(), by
    // contrast, have to be freed by the test that asked for them.
    icalcomponent* m_Comp = nullptr;
};

bool HasLine(const Component& comp, const std::string& line)
{
    // The line ends on both sides make this a match of the full line: "PRIORITY:9" is not found in
    // "PRIORITY:90". The BEGIN line ensures that the first property has a line end before it too.
    return comp.Text().find("\r\n" + line + "\r\n") != std::string::npos;
}

long long UtcSeconds(int year, int month, int day, int hour, int minute)
{
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // timegm reads the fields as UTC, whereas mktime would bring in the process zone that the
    // tests vary.
    return static_cast<long long>(timegm(&tm));
}

long long Seconds(const wxDateTime& time)
{
    // wxDateTime counts milliseconds since 1970; the division makes the value comparable with
    // UtcSeconds.
    return time.GetValue().GetValue() / 1000;
}

class PropertiesInZone : public testing::TestWithParam<const char*>
{
protected:
    // Set before the test body runs, so the local date-times built there already use the zone.
    ScopedTimeZone m_Zone{GetParam()};
};
} // namespace

INSTANTIATE_TEST_SUITE_P(LocalZones, PropertiesInZone, testing::Values("Europe/Berlin", "Australia/Sydney"));

TEST(IcalTextProperties, TextsSurviveEveryRoundTrip)
{
    const char* texts[] = {"Plain", "Lunch, then; meet\nnext", "Back\\slash", "Grüße aus 東京"};
    for (const char* utf8 : texts)
    {
        wxString text = wxString::FromUTF8(utf8);
        SCOPED_TRACE(utf8);
        Component event("UID:a\r\n");
        // Editing a text several times must not change it.
        for (int round = 0; round < 3; round++)
        {
            wxString read;
            // Each round writes back what the last one read. If escaping were applied twice or
            // undone only once, the backslashes would pile up from round to round.
            CUtil::SetProperty(event.m_Comp, ICAL_SUMMARY_PROPERTY, text);
            ASSERT_TRUE(CUtil::GetProperty(event.m_Comp, ICAL_SUMMARY_PROPERTY, read));
            EXPECT_EQ(read, text);
            text = read;
        }
        icalcomponent* again = event.Reparsed();
        wxString read;
        EXPECT_TRUE(CUtil::GetProperty(again, ICAL_SUMMARY_PROPERTY, read));
        // Compared with the literal, since the variable has been overwritten by the rounds above.
        EXPECT_EQ(read, wxString::FromUTF8(utf8));
        icalcomponent_free(again);
    }

    // Here the escapes come from a file instead of from SetProperty, so reading is tested without
    // relying on writing.
    Component fromFile("SUMMARY:a\\, b\\; c\\nd\r\nLOCATION:Room 1\r\nDTSTART:20240101T100000Z\r\n");
    wxString read;
    ASSERT_TRUE(CUtil::GetProperty(fromFile.m_Comp, ICAL_SUMMARY_PROPERTY, read));
    EXPECT_EQ(read, "a, b; c\nd");
    // Non-text values come back as written in the file.
    ASSERT_TRUE(CUtil::GetProperty(fromFile.m_Comp, ICAL_DTSTART_PROPERTY, read));
    EXPECT_EQ(read, "20240101T100000Z");
    // A missing property returns false and leaves the output alone, so callers can put a default
    // there beforehand.
    read = "kept";
    EXPECT_FALSE(CUtil::GetProperty(fromFile.m_Comp, ICAL_DESCRIPTION_PROPERTY, read));
    EXPECT_EQ(read, "kept");
}

TEST(IcalTextProperties, SettersReplaceEveryPropertyOfTheKind)
{
    // Two summaries, because a setter that changed just the first would leave "two" behind.
    Component event("SUMMARY:one\r\nSUMMARY:two\r\nURL:http://old\r\n");
    CUtil::SetProperty(event.m_Comp, ICAL_SUMMARY_PROPERTY, wxString("three"));
    EXPECT_EQ(icalcomponent_count_properties(event.m_Comp, ICAL_SUMMARY_PROPERTY), 1);
    EXPECT_TRUE(HasLine(event, "SUMMARY:three"));

    // An empty text removes the property instead of writing one without a value.
    CUtil::SetProperty(event.m_Comp, ICAL_SUMMARY_PROPERTY, wxString());
    EXPECT_FALSE(CUtil::HasProperty(event.m_Comp, ICAL_SUMMARY_PROPERTY));

    // URLs are not TEXT values, so the comma must stay without a backslash.
    CUtil::SetProperty(event.m_Comp, ICAL_URL_PROPERTY, wxString("https://example.org/a?b=c,d"));
    EXPECT_TRUE(HasLine(event, "URL:https://example.org/a?b=c,d")) << event.Text();
    CUtil::SetProperty(event.m_Comp, ICAL_ATTACH_PROPERTY, wxString("file:/tmp/a%20b.txt"));
    EXPECT_TRUE(HasLine(event, "ATTACH:file:/tmp/a%20b.txt")) << event.Text();
    icalproperty* attach = icalcomponent_get_first_property(event.m_Comp, ICAL_ATTACH_PROPERTY);
    ASSERT_NE(attach, nullptr);
    // The attachment has to be stored as a URL; libical can also hold inline data under the same
    // property.
    EXPECT_TRUE(icalattach_get_is_url(icalproperty_get_attach(attach)));

    wxArrayString categories;
    categories.Add("Work");
    // An empty entry is skipped: three entries give two properties, one for each category with a
    // name.
    categories.Add("");
    categories.Add("Birthday party");
    CUtil::SetProperty(event.m_Comp, ICAL_CATEGORIES_PROPERTY, categories);
    EXPECT_EQ(icalcomponent_count_properties(event.m_Comp, ICAL_CATEGORIES_PROPERTY), 2);
    icalcomponent* again = event.Reparsed();
    wxArrayString read;
    // A leftover entry proves that GetAllProperties empties the array before it fills it.
    read.Add("stale");
    CUtil::GetAllProperties(again, ICAL_CATEGORIES_PROPERTY, read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], "Work");
    EXPECT_EQ(read[1], "Birthday party");
    icalcomponent_free(again);

    CUtil::RemoveProperty(event.m_Comp, ICAL_CATEGORIES_PROPERTY);
    EXPECT_FALSE(CUtil::HasProperty(event.m_Comp, ICAL_CATEGORIES_PROPERTY));
}

TEST(IcalTextProperties, CategoriesFromFileOnePerEntry)
{
    // Both forms are valid in a file: several values in one line and several lines. The result is
    // flat and in file order, three entries from two properties.
    Component event("CATEGORIES:Work,Birthday\r\nCATEGORIES:Home\r\n");
    wxArrayString categories;
    CUtil::GetAllProperties(event.m_Comp, ICAL_CATEGORIES_PROPERTY, categories);
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories[0], "Work");
    EXPECT_EQ(categories[1], "Birthday");
    EXPECT_EQ(categories[2], "Home");
}

TEST(IcalIntegerProperties, IntegersAndEnumerations)
{
    Component task("PRIORITY:3\r\nPERCENT-COMPLETE:40\r\nCLASS:PRIVATE\r\nSTATUS:COMPLETED\r\n", "VTODO");
    int value = -1;
    EXPECT_TRUE(CUtil::GetProperty(task.m_Comp, ICAL_PRIORITY_PROPERTY, value));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(CUtil::GetProperty(task.m_Comp, ICAL_PERCENTCOMPLETE_PROPERTY, value));
    EXPECT_EQ(value, 40);
    EXPECT_TRUE(CUtil::GetProperty(task.m_Comp, ICAL_CLASS_PROPERTY, value));
    // Enumerated properties come back as libical's enum number through the same int overload as
    // real integers.
    EXPECT_EQ(value, ICAL_CLASS_PRIVATE);
    EXPECT_TRUE(CUtil::GetProperty(task.m_Comp, ICAL_STATUS_PROPERTY, value));
    EXPECT_EQ(value, ICAL_STATUS_COMPLETED);
    value = 77;
    // As with texts, a missing property leaves the variable as it was.
    EXPECT_FALSE(CUtil::GetProperty(task.m_Comp, ICAL_SEQUENCE_PROPERTY, value));
    EXPECT_EQ(value, 77);

    int priority = 9;
    CUtil::SetProperty(task.m_Comp, ICAL_PRIORITY_PROPERTY, &priority);
    EXPECT_TRUE(HasLine(task, "PRIORITY:9"));
    // An enumeration goes back as its keyword, not as an INTEGER value.
    int confidential = ICAL_CLASS_CONFIDENTIAL;
    // The value is passed by address so that a null pointer can mean "remove".
    CUtil::SetProperty(task.m_Comp, ICAL_CLASS_PROPERTY, &confidential);
    EXPECT_TRUE(HasLine(task, "CLASS:CONFIDENTIAL")) << task.Text();
    icalcomponent* again = task.Reparsed();
    EXPECT_TRUE(CUtil::GetProperty(again, ICAL_CLASS_PROPERTY, value));
    EXPECT_EQ(value, ICAL_CLASS_CONFIDENTIAL);
    icalcomponent_free(again);

    // The cast selects the int version of SetProperty, which a plain nullptr would not name.
    CUtil::SetProperty(task.m_Comp, ICAL_PRIORITY_PROPERTY, static_cast<const int*>(nullptr));
    EXPECT_FALSE(CUtil::HasProperty(task.m_Comp, ICAL_PRIORITY_PROPERTY));
}

TEST_P(PropertiesInZone, DateTimesAreWrittenAndReadBack)
{
    // Needs the converter that RegistryEnvironment has initialized.
    icaltimezone* berlin = CTimeConverter::FindTimeZone("Europe/Berlin", false);
    icaltimezone* sydney = CTimeConverter::FindTimeZone("Australia/Sydney", false);
    // The local date-time here stands for the clock time shown in the zone.
    struct Case
    {
        wxDateTime time;
        bool allDay;
        icaltimezone* zone;
        const char* line;
    };
    // The times lie close to the clock changes but outside the skipped and the repeated hours, so
    // each names one instant in either process zone. A conversion with the offset from the wrong
    // side of the change would be an hour off. The all-day row has a time of 18:00, which must not
    // be written.
    const Case cases[] = {
        {wxDateTime(5, wxDateTime::Mar, 2024, 18, 0), true, berlin, "DTSTART;VALUE=DATE:20240305"},
        {wxDateTime(31, wxDateTime::Mar, 2024, 3, 30), false, berlin,
         "DTSTART;TZID=Europe/Berlin:20240331T033000"},
        {wxDateTime(27, wxDateTime::Oct, 2024, 1, 30), false, berlin,
         "DTSTART;TZID=Europe/Berlin:20241027T013000"},
        {wxDateTime(7, wxDateTime::Apr, 2024, 3, 30), false, sydney,
         "DTSTART;TZID=Australia/Sydney:20240407T033000"},
        {wxDateTime(6, wxDateTime::Oct, 2024, 3, 15), false, sydney,
         "DTSTART;TZID=Australia/Sydney:20241006T031500"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The old value is in UTC and in another year, so anything left of it would show in the
        // count or in the line.
        Component event("DTSTART:19990101T000000Z\r\n");
        CUtil::SetProperty(event.m_Comp, ICAL_DTSTART_PROPERTY, &c.time, c.allDay, c.zone);
        EXPECT_EQ(icalcomponent_count_properties(event.m_Comp, ICAL_DTSTART_PROPERTY), 1);
        EXPECT_TRUE(HasLine(event, c.line)) << event.Text();

        icalcomponent* again = event.Reparsed();
        wxDateTime read;
        // An all-day date belongs to no zone and is read without one; it comes back as local
        // midnight, so its 18:00 is gone.
        ASSERT_TRUE(CUtil::GetProperty(again, ICAL_DTSTART_PROPERTY, read, c.allDay ? nullptr : c.zone));
        if (c.allDay)
            EXPECT_EQ(read.Format("%Y-%m-%d %H:%M"), "2024-03-05 00:00");
        else
            EXPECT_EQ(read, c.time);
        icalcomponent_free(again);
    }

    // Without a zone the instant is written as UTC; a UTC zone gets no TZID.
    wxDateTime instant(wxLongLong(UtcSeconds(2024, 10, 27, 0, 30) * 1000));
    Component event("");
    // 00:30 UTC is 02:30 in Berlin, within the hour that occurs twice that night. The clock fields
    // alone could not tell the two apart, so the instant itself has to be converted.
    CUtil::SetProperty(event.m_Comp, ICAL_LASTMODIFIED_PROPERTY, &instant, false, nullptr);
    EXPECT_TRUE(HasLine(event, "LAST-MODIFIED:20241027T003000Z")) << event.Text();
    wxDateTime read;
    ASSERT_TRUE(CUtil::GetProperty(event.m_Comp, ICAL_LASTMODIFIED_PROPERTY, read, nullptr));
    EXPECT_EQ(read, instant);
    // With a zone given, the fields are taken as the clock time in that zone. 00:30 is therefore
    // written as 00:30Z, whatever the process zone is.
    wxDateTime utcClock(27, wxDateTime::Oct, 2024, 0, 30);
    CUtil::SetProperty(event.m_Comp, ICAL_DTSTAMP_PROPERTY, &utcClock, false,
                       icaltimezone_get_utc_timezone());
    EXPECT_TRUE(HasLine(event, "DTSTAMP:20241027T003000Z")) << event.Text();

    // An invalid or missing date only removes.
    wxDateTime invalid;
    CUtil::SetProperty(event.m_Comp, ICAL_LASTMODIFIED_PROPERTY, &invalid, false, nullptr);
    // The old LAST-MODIFIED must go as well; leaving it would keep a value that the caller meant
    // to replace.
    EXPECT_FALSE(CUtil::HasProperty(event.m_Comp, ICAL_LASTMODIFIED_PROPERTY));
    CUtil::SetProperty(event.m_Comp, ICAL_DTSTAMP_PROPERTY, static_cast<const wxDateTime*>(nullptr), false,
                       nullptr);
    EXPECT_FALSE(CUtil::HasProperty(event.m_Comp, ICAL_DTSTAMP_PROPERTY));
    EXPECT_FALSE(CUtil::GetProperty(event.m_Comp, ICAL_DTSTAMP_PROPERTY, read, nullptr));
}

TEST_P(PropertiesInZone, ExceptionDatesCarryTheirZone)
{
    Component event("DTSTART;TZID=Europe/Berlin:20241026T023000\r\n"
                    "RRULE:FREQ=DAILY;COUNT=5\r\n"
                    "EXDATE;TZID=Europe/Berlin:20241027T023000,20241028T023000\r\n"
                    "EXDATE:20241029T013000Z\r\n"
                    "EXDATE;VALUE=DATE:20241030\r\n");
    CDateArray dates;
    wxDateTime kept;
    // The array holds bare pointers. GetAllProperties has to drop this one without deleting it,
    // because it points to a local variable.
    dates.push_back(&kept); // not ours to delete
    CUtil::GetAllProperties(event.m_Comp, ICAL_EXDATE_PROPERTY, dates, nullptr);
    // One property can hold several dates: 2 + 1 + 1 = 4, in file order.
    ASSERT_EQ(dates.size(), 4u);
    // 02:30 occurs twice on 27 October in Berlin, and the first one, in summer time, is meant:
    // 00:30 UTC. A day later the offset is one hour, so the same clock time is 01:30 UTC.
    EXPECT_EQ(Seconds(*dates[0]), UtcSeconds(2024, 10, 27, 0, 30));
    EXPECT_EQ(Seconds(*dates[1]), UtcSeconds(2024, 10, 28, 1, 30));
    EXPECT_EQ(Seconds(*dates[2]), UtcSeconds(2024, 10, 29, 1, 30));
    // A date without a time becomes midnight in the process zone, so its fields are compared and
    // not a UTC instant.
    EXPECT_EQ(dates[3]->Format("%Y-%m-%d %H:%M"), "2024-10-30 00:00");
    // The dates are allocated for the caller, who has to delete them.
    for (wxDateTime* date : dates)
        delete date;
}

TEST(IcalXProperties, ExactNamesAndEmptyValues)
{
    // Names are compared with their case, and the first exact match supplies the value.
    Component event("X-VANTORELLE-OFFLINE:1\r\nX-Vantorelle-Offline:lower\r\nX-VANTORELLE-OFFLINE:2\r\n");
    EXPECT_EQ(CUtil::GetXProperty(event.m_Comp, "X-VANTORELLE-OFFLINE"), "1");
    EXPECT_EQ(CUtil::GetXProperty(event.m_Comp, "X-Vantorelle-Offline"), "lower");
    EXPECT_EQ(CUtil::GetFirstXProperty(event.m_Comp, "X-NONE"), nullptr);
    // A missing property and an empty one both read as "". GetFirstXProperty tells them apart,
    // since it returns null for the missing one.
    EXPECT_EQ(CUtil::GetXProperty(event.m_Comp, "X-NONE"), "");

    CUtil::SetXProperty(event.m_Comp, "X-VANTORELLE-OFFLINE", "3");
    EXPECT_EQ(CUtil::GetXProperty(event.m_Comp, "X-VANTORELLE-OFFLINE"), "3");
    // Setting replaces both properties of exactly this name with one, while the one in mixed case
    // stays: three become two.
    EXPECT_EQ(icalcomponent_count_properties(event.m_Comp, ICAL_X_PROPERTY), 2);

    // Unlike SetProperty, an empty text is stored here and does not remove the property.
    CUtil::SetXProperty(event.m_Comp, "X-VANTORELLE-CALDAV-ETAG", "");
    ASSERT_NE(CUtil::GetFirstXProperty(event.m_Comp, "X-VANTORELLE-CALDAV-ETAG"), nullptr);
    EXPECT_EQ(CUtil::GetXProperty(event.m_Comp, "X-VANTORELLE-CALDAV-ETAG"), "");
    EXPECT_TRUE(HasLine(event, "X-VANTORELLE-CALDAV-ETAG:")) << event.Text();

    CUtil::SetXProperty(event.m_Comp, "X-MOZ-LASTACK", "20240101T100000Z");
    icalcomponent* again = event.Reparsed();
    EXPECT_EQ(CUtil::GetXProperty(again, "X-MOZ-LASTACK"), "20240101T100000Z");
    icalcomponent_free(again);

    // Removal follows the same exact name, so the spelling in mixed case survives.
    CUtil::RemoveXProperty(event.m_Comp, "X-VANTORELLE-OFFLINE");
    EXPECT_EQ(CUtil::GetFirstXProperty(event.m_Comp, "X-VANTORELLE-OFFLINE"), nullptr);
    EXPECT_EQ(CUtil::GetXProperty(event.m_Comp, "X-Vantorelle-Offline"), "lower");
}

TEST(IcalProperties, CopiesKeepValuesTheLibraryDoesNotKnow)
{
    // These are values for which libical has no enum constant. A copy made through enum values
    // would lose the wording.
    Component item("UID:x\r\nCLASS:CONFIDENTIAL-ISH\r\nSTATUS:X-WAITING\r\nTRANSP:SOMETIMES\r\n"
                   "BEGIN:VALARM\r\nACTION:X-BEEP\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n");
    ASSERT_NE(item.m_Comp, nullptr);
    icalcomponent* copy = CUtil::CloneComponent(item.m_Comp);
    char* text = icalcomponent_as_ical_string_r(copy);
    // The copy's text is not unfolded here. That works because the lines are too short to be
    // folded.
    EXPECT_EQ(std::string(text), item.Text());
    EXPECT_NE(std::string(text).find("CLASS:CONFIDENTIAL-ISH"), std::string::npos);
    free(text);
    icalcomponent_free(copy);
    EXPECT_EQ(CUtil::CloneComponent(nullptr), nullptr);
}

TEST(IcalProperties, UidAndPresence)
{
    Component event("UID:abc-123@host\r\nSUMMARY:\r\n");
    EXPECT_EQ(CUtil::GetGUID(event.m_Comp), "abc-123@host");
    Component noUid("SUMMARY:x\r\n");
    EXPECT_EQ(CUtil::GetGUID(noUid.m_Comp), "");
    EXPECT_TRUE(CUtil::TestProperty(icalcomponent_get_first_property(event.m_Comp, ICAL_UID_PROPERTY)));
    // The property exists but has no value, so TestProperty is false. HasProperty, like
    // TestProperty, accepts null and answers false.
    EXPECT_FALSE(CUtil::TestProperty(icalcomponent_get_first_property(event.m_Comp, ICAL_SUMMARY_PROPERTY)));
    EXPECT_FALSE(CUtil::TestProperty(nullptr));
    EXPECT_FALSE(CUtil::HasProperty(nullptr, ICAL_UID_PROPERTY));
}

TEST(IcalTimeOffset, ShiftsTimesAndPlainWeekdays)
{
    struct Case
    {
        const char* kind;
        const char* body;
        int minutes;
        const char* expected[3]; // lines that must be present afterwards
    };
    // Plain weekdays move along when the shift carries the start over midnight: 23:00 plus 120
    // minutes turns MO,WE into TU,TH. Numbered ones such as 2MO or -1FR stay, as the second Monday
    // plus a day need not be the second Tuesday. Dates without a time do not move, and neither do
    // their weekdays. With -120, SU and SA become SA and FR, listed after -1FR.
    const Case cases[] = {
        // 23:00 on a Monday moves to 01:00 on Tuesday, and so do the weekdays.
        {"VEVENT",
         "DTSTART;TZID=Europe/Berlin:20240101T230000\r\nDTEND;TZID=Europe/Berlin:20240101T233000\r\n"
         "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n",
         120,
         {"DTSTART;TZID=Europe/Berlin:20240102T010000", "DTEND;TZID=Europe/Berlin:20240102T013000",
          "RRULE:FREQ=WEEKLY;BYDAY=TU,TH"}},
        {"VEVENT",
         "DTSTART:20240101T230000Z\r\nRRULE:FREQ=MONTHLY;BYDAY=2MO\r\n",
         120,
         {"DTSTART:20240102T010000Z", "RRULE:FREQ=MONTHLY;BYDAY=2MO", nullptr}},
        {"VEVENT",
         "DTSTART:20240107T010000\r\nRRULE:FREQ=WEEKLY;BYDAY=SU,SA,-1FR\r\n",
         -120,
         {"DTSTART:20240106T230000", "RRULE:FREQ=WEEKLY;BYDAY=-1FR,FR,SA", nullptr}},
        // Across the end of a year.
        {"VEVENT",
         "DTSTART:20241231T230000Z\r\nDTEND:20241231T235900Z\r\n",
         90,
         {"DTSTART:20250101T003000Z", "DTEND:20250101T012900Z", nullptr}},
        {"VEVENT",
         "DTSTART;VALUE=DATE:20240101\r\nDTEND;VALUE=DATE:20240102\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n",
         120,
         {"DTSTART;VALUE=DATE:20240101", "DTEND;VALUE=DATE:20240102", "RRULE:FREQ=WEEKLY;BYDAY=MO"}},
        // A task's weekday follows DUE, not DTSTART.
        {"VTODO",
         "DTSTART:20240101T230000Z\r\nDUE;VALUE=DATE:20240105\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n",
         120,
         {"DTSTART:20240102T010000Z", "DUE;VALUE=DATE:20240105", "RRULE:FREQ=WEEKLY;BYDAY=MO"}},
        {"VTODO",
         "DTSTART:20240101T100000Z\r\nDUE:20240101T230000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n",
         120,
         {"DTSTART:20240101T120000Z", "DUE:20240102T010000Z", "RRULE:FREQ=WEEKLY;BYDAY=TU"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        // The same two lines are added to each row to show that EXDATE and RECURRENCE-ID keep
        // their times.
        Component comp(std::string("UID:x\r\n") + c.body +
                           "EXDATE:20240108T230000Z\r\nRECURRENCE-ID:20240101T230000Z\r\n",
                       c.kind);
        CUtil::AddTimeOffset(comp.m_Comp, c.minutes);
        for (const char* line : c.expected)
        {
            // Rows with fewer than three expected lines fill up with null.
            if (!line)
                continue;
            EXPECT_TRUE(HasLine(comp, line)) << comp.Text();
        }
        EXPECT_TRUE(HasLine(comp, "EXDATE:20240108T230000Z"));
        EXPECT_TRUE(HasLine(comp, "RECURRENCE-ID:20240101T230000Z"));

        // The opposite offset undoes it.
        Component original(std::string("UID:x\r\n") + c.body +
                               "EXDATE:20240108T230000Z\r\nRECURRENCE-ID:20240101T230000Z\r\n",
                           c.kind);
        CUtil::AddTimeOffset(comp.m_Comp, -c.minutes);
        // Compared with a second parse of the same body and not with the raw text, so libical's
        // own way of writing affects both sides alike.
        EXPECT_EQ(comp.Text(), original.Text());
    }
}

TEST(IcalReadOnly, MarkedItemsWarnUnlessSilent)
{
    // Collects the messages that IsReadOnly raises, so that they can be counted.
    FakeCoreServices services;
    Component event("X-VANTORELLE-READONLY:1\r\n");
    // The answer is the same with and without silence; the last argument only decides about the
    // warning.
    EXPECT_TRUE(CUtil::IsReadOnly(event.m_Comp, nullptr, true));
    EXPECT_TRUE(services.m_Messages.empty());
    EXPECT_TRUE(CUtil::IsReadOnly(event.m_Comp, nullptr, false));
    ASSERT_EQ(services.m_Messages.size(), 1u);
    EXPECT_EQ(services.m_Messages[0].m_Kind, "warning");
    EXPECT_EQ(services.m_Messages[0].m_Title, "This is a read only event.");
    EXPECT_EQ(services.m_Messages[0].m_Message, "It's not possible to edit this event with Vantorelle.");

    // The wording follows the component's kind, "task" for a VTODO.
    Component task("X-VANTORELLE-READONLY:1\r\n", "VTODO");
    EXPECT_TRUE(CUtil::IsReadOnly(task.m_Comp, nullptr, false));
    ASSERT_EQ(services.m_Messages.size(), 2u);
    EXPECT_EQ(services.m_Messages[1].m_Kind, "warning");
    EXPECT_EQ(services.m_Messages[1].m_Title, "This is a read only task.");
    EXPECT_EQ(services.m_Messages[1].m_Message, "It's not possible to edit this task with Vantorelle.");

    // The property's value counts, not its presence: "0" leaves the event writable.
    Component writable("X-VANTORELLE-READONLY:0\r\n");
    EXPECT_FALSE(CUtil::IsReadOnly(writable.m_Comp, nullptr, false));
    Component plain("SUMMARY:x\r\n");
    EXPECT_FALSE(CUtil::IsReadOnly(plain.m_Comp, nullptr, false));
    EXPECT_FALSE(CUtil::IsReadOnly(nullptr, nullptr, false));
    // Still two, so the three calls that answered false gave no warning.
    EXPECT_EQ(services.m_Messages.size(), 2u);
}

TEST(IcalTexts, CleanTextRemovesLinkSyntax)
{
    struct Case
    {
        const char* text;
        const char* shown;   // keep-target off
        const char* targets; // keep-target on
    };
    // A link is "[[target][label]]" or just "[[target]]". With a label of "edit" or "editor" it
    // disappears, whichever part is wanted. The last "][" divides the two, so "[[a][b][c]]" has
    // the target "a][b" and the label "c". A closing pair belongs to the nearest opening one
    // before it, and brackets without a partner stay.
    const Case cases[] = {
        {"Call [[/tmp/list.txt][Anna]] now", "Call Anna now", "Call /tmp/list.txt now"},
        {"See [[/tmp/notes.txt]]", "See /tmp/notes.txt", "See /tmp/notes.txt"},
        {"[[x][edit]]", "", ""},
        {"[[x][editor]] here", " here", " here"},
        {"a [[b [[c]] d", "a [[b c d", "a [[b c d"},
        {"x]] y", "x]] y", "x]] y"},
        {"[[open", "[[open", "[[open"},
        {"[[]]", "", ""},
        {"[[a][b][c]]", "c", "a][b"},
        {"[[one]][[two][2]]", "one2", "onetwo"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        wxString text = wxString::FromUTF8(c.text);
        EXPECT_EQ(CUtil::CleanText(text, false), wxString::FromUTF8(c.shown));
        // CleanText changes its argument, so the text has to be set again before the second call.
        text = wxString::FromUTF8(c.text);
        CUtil::CleanText(text, true);
        EXPECT_EQ(text, wxString::FromUTF8(c.targets));
    }
}

TEST(IcalTexts, BriefText)
{
    std::string longText(150, 'a');
    Component longSummary("SUMMARY:" + longText + "\r\n");
    // 97 characters and three dots make 100, the limit for a shortened text.
    EXPECT_EQ(CUtil::GetBriefText(longSummary.m_Comp, true, false), wxString(std::string(97, 'a') + "..."));
    EXPECT_EQ(CUtil::GetBriefText(longSummary.m_Comp, false, false), wxString(longText));

    Component longDescription("DESCRIPTION:" + longText + "\r\n");
    // The description stands in when there is no summary. It is cut to 100 characters even where a
    // summary would be returned in full.
    EXPECT_EQ(CUtil::GetBriefText(longDescription.m_Comp, false, false).length(), 100u);

    Component ampersand("SUMMARY:Tom & Jerry\\, [[http://x][live]]\r\n");
    // With both flags on, the link shrinks to its label and the "&" is doubled, the way wxWidgets
    // labels need it to show a plain one. With both off, as in the next check, the text stays as
    // stored.
    EXPECT_EQ(CUtil::GetBriefText(ampersand.m_Comp, true, true), "Tom && Jerry, live");
    EXPECT_EQ(CUtil::GetBriefText(ampersand.m_Comp, false, false), "Tom & Jerry, [[http://x][live]]");
    Component empty("UID:x\r\n");
    EXPECT_EQ(CUtil::GetBriefText(empty.m_Comp, true, true), "");
    EXPECT_EQ(CUtil::GetBriefText(nullptr, true, true), "");
}

TEST(IcalTexts, ConvertString)
{
    EXPECT_EQ(CUtil::ConvertString(nullptr), "");
    EXPECT_EQ(CUtil::ConvertString(""), "");
    // The literal is split before the "e", which is also a hex digit and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(CUtil::ConvertString("Gr\xC3\xBC\xC3\x9F"
                                   "e"),
              wxString::FromUTF8("Grüße"));
    // Not UTF-8: read as Windows-1252 whatever the process's locale, so a
    // title from a legacy calendar never comes out empty. The bytes that
    // code page leaves undefined keep their Latin-1 meaning.
    struct Case
    {
        const char* bytes;
        const char* utf8;
    };
    // The first row holds the same word as the check above in one-byte form, so both encodings
    // have to lead to the same text.
    const Case cases[] = {
        {"Gr\xFC\xDF"
         "e",
         "Grüße"},
        {"\x80 5 \x96 \x93quoted\x94", "€ 5 – “quoted”"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        // A lone continuation byte and an overlong form are no UTF-8 either.
        {"caf\xC3", "cafÃ"},
        {"\xC0\xAF", "À¯"},
    };
    CapturedLog log;
    for (const Case& c : cases)
        EXPECT_EQ(CUtil::ConvertString(c.bytes), wxString::FromUTF8(c.utf8)) << c.utf8;
    // The fallback covers the bytes of each row, so the message about a failed decoding must not
    // appear.
    EXPECT_FALSE(log.Contains("Failed to decode the string."));
}

TEST(IcalTexts, Utf8IsToldFromLegacyText)
{
    // The right pattern of lead and following bytes is not enough: the surrogate has a valid shape
    // but encodes U+D800, which UTF-8 forbids. Plain ASCII counts as UTF-8.
    const std::pair<std::string, bool> cases[] = {
        {"plain", true},
        {"Gr\xC3\xBC\xC3\x9F", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xED\xA0\x80", false}, // a surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xE2\x82", false}, // cut short
        {"\xFC", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUtil::IsUtf8(c.first.data(), c.first.size()), c.second) << c.first;
}

TEST(IcalTexts, CompressedTextUnpacksToTheComponent)
{
    // The long summary makes libical fold the line and gives the compression something to work on.
    Component event("UID:compressed\r\nSUMMARY:" + std::string(300, 'z') + "\r\n");
    wxString packed = CUtil::ComponentAsCompressedText(event.m_Comp);
    ASSERT_FALSE(packed.empty());
    // The packed text must stay on one line.
    EXPECT_EQ(packed.find('\n'), wxString::npos);

    unsigned char* bytes = nullptr;
    // The decoder allocates the buffer. The memory stream reads from it without a copy, so it may
    // be freed only when unpacking is done.
    size_t size = Curl_base64_decode(packed.ToAscii(), &bytes);
    ASSERT_GT(size, 2u);
    EXPECT_EQ(bytes[0], 0x78); // zlib header
    wxMemoryInputStream compressed(bytes, size);
    wxZlibInputStream zlib(compressed, wxZLIB_ZLIB);
    std::string unpacked;
    char buffer[256];
    // The text can be longer than the buffer, so it is read in pieces until a read delivers
    // nothing.
    while (zlib.Read(buffer, sizeof(buffer)).LastRead() > 0)
        unpacked.append(buffer, zlib.LastRead());
    free(bytes);
    // The raw text of the library is used because the packed form keeps the folded lines, which
    // Component::Text() would join.
    char* text = icalcomponent_as_ical_string_r(event.m_Comp);
    EXPECT_EQ(unpacked, text);
    free(text);
    EXPECT_EQ(CUtil::ComponentAsCompressedText(nullptr), "");
}

TEST(IcalCalendars, CapabilityFlags)
{
    // Has to exist before the calls below, which look up the fake calendars.
    FakeCalendarAccess access;
    FakeCalendar writable;
    FakeCalendar readOnly;
    readOnly.m_ReadOnly = true;
    FakeCalendar disabled;
    disabled.m_Enabled = false;
    FakeCalendar unknownPlugin;
    unknownPlugin.m_PluginName = "Missing";

    EXPECT_EQ(CUtil::GetHandlerEventFlags(FakeCalendarAccess::Calendar(writable)), 0x900042F);
    EXPECT_EQ(CUtil::GetHandlerTaskFlags(FakeCalendarAccess::Calendar(writable)), 0x900244F);
    // Read-only takes away just the bit 0x2: 0x900042F becomes 0x900042D. For tasks, 0x900244F
    // becomes 0x900244D in the same way.
    EXPECT_EQ(CUtil::GetHandlerEventFlags(FakeCalendarAccess::Calendar(readOnly)), 0x900042D);
    EXPECT_EQ(CUtil::GetHandlerFlags(FakeCalendarAccess::Calendar(readOnly), true), 0x900244D);
    // Without a known plugin there are no capabilities at all, the same answer as for a null
    // calendar.
    EXPECT_EQ(CUtil::GetHandlerEventFlags(FakeCalendarAccess::Calendar(unknownPlugin)), 0);
    EXPECT_EQ(CUtil::GetHandlerEventFlags(nullptr), 0);

    Component event("UID:e\r\n");
    Component task("UID:t\r\n", "VTODO");
    // An item in several calendars can do only what all of them allow: 0x900042F & 0x900042D is
    // 0x900042D.
    FakeItem shared{event.m_Comp, {&writable, &readOnly}};
    EXPECT_EQ(CUtil::GetHandlerFlags(FakeCalendarAccess::Item(shared)), 0x900042D);
    // Null and disabled calendars are passed over and do not clear any flags. The component's kind
    // selects the task flags here.
    FakeItem sharedTask{task.m_Comp, {&writable, nullptr, &disabled}};
    EXPECT_EQ(CUtil::GetHandlerFlags(FakeCalendarAccess::Item(sharedTask)), 0x900244F);
    FakeItem allDisabled{event.m_Comp, {&disabled}};
    // With no usable calendar left the result is 0, not the full set that an untouched mask would
    // give.
    EXPECT_EQ(CUtil::GetHandlerFlags(FakeCalendarAccess::Item(allDisabled)), 0);
    FakeItem none{event.m_Comp, {}};
    EXPECT_EQ(CUtil::GetHandlerFlags(FakeCalendarAccess::Item(none)), 0);
}

TEST(IcalFiles, FileUrisRoundTrip)
{
    EXPECT_EQ(CUtil::MakeFileURI("/Users/a b/c.png"), "file:/Users/a%20b/c.png");
    EXPECT_EQ(CUtil::GetFileNameFromURI("file:/Users/a%20b/c.png").GetFullPath(), "/Users/a b/c.png");
    // The percent sign itself has to be encoded: otherwise "100%25 done" would come back as "100%
    // done". "#" and "?" would start a fragment or a query if they were left as they are.
    const char* names[] = {"/tmp/plain.txt", "/tmp/Grüße [1].pdf", "/tmp/100%25 done.txt", "/tmp/50% off.txt",
                           "/tmp/a#b?.txt"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        wxString path = wxString::FromUTF8(name);
        wxString uri = CUtil::MakeFileURI(path);
        EXPECT_TRUE(uri.StartsWith("file:/"));
        EXPECT_EQ(uri.find(' '), wxString::npos);
        EXPECT_EQ(CUtil::GetFileNameFromURI(uri).GetFullPath(), path);
    }
}

TEST_P(PropertiesInZone, YearsSinceTheStart)
{
    FakeCoreServices services;
    CConfig config(false);
    // The settings have to be in place before the first call, as the categories and the form of
    // the number come from them.
    services.m_Config = &config;
    FakeCalendarAccess access;
    FakeCalendar plain;
    FakeCalendar birthdays;
    birthdays.m_VisualCategory = "Anniversary";

    Component birthday("DTSTART;VALUE=DATE:20000310\r\nCATEGORIES:BIRTHDAY\r\n");
    FakeItem item{birthday.m_Comp, {&plain}};
    struct Case
    {
        wxDateTime shown;
        const char* suffix;
    };
    // The number is that of the nearest coming anniversary once it is close: 30 November 2000 is
    // 265 days after the start and 100 before the first anniversary, and already gives 1. A day
    // earlier gives nothing. The time of day does not matter, and dates before the start or
    // invalid ones add no text.
    const Case cases[] = {
        {wxDateTime(10, wxDateTime::Mar, 2010), " (10)"},
        {wxDateTime(10, wxDateTime::Mar, 2010, 18, 0), " (10)"},
        {wxDateTime(30, wxDateTime::Nov, 2000), " (1)"},
        {wxDateTime(29, wxDateTime::Nov, 2000, 23, 59), ""},
        {wxDateTime(1, wxDateTime::Jan, 1999), ""},
        {wxInvalidDateTime, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown.IsValid() ? c.shown.FormatISOCombined() : wxString("invalid"));
        EXPECT_EQ(CUtil::GetYearsFromStart(FakeCalendarAccess::Item(item), c.shown), c.suffix);
    }
    // This setting switches the number to its ordinal form, "10th" for 10.
    config.m_AddYearsForCategories.m_Value = 1;
    EXPECT_EQ(CUtil::GetYearsFromStart(FakeCalendarAccess::Item(item), wxDateTime(10, wxDateTime::Mar, 2010)),
              " (10th)");
    config.m_AddYearsForCategories.m_Value = 0;

    // Other categories count only through the calendar's visual category.
    Component party("DTSTART;VALUE=DATE:20000310\r\nCATEGORIES:Party\r\n");
    FakeItem other{party.m_Comp, {&plain}};
    EXPECT_EQ(
        CUtil::GetYearsFromStart(FakeCalendarAccess::Item(other), wxDateTime(10, wxDateTime::Mar, 2010)), "");
    // One matching calendar is enough, even if it is not the first in the list.
    FakeItem inBirthdays{party.m_Comp, {&plain, &birthdays}};
    EXPECT_EQ(CUtil::GetYearsFromStart(FakeCalendarAccess::Item(inBirthdays),
                                       wxDateTime(10, wxDateTime::Mar, 2010)),
              " (10)");
    // The list replaces the built-in categories: "Party" now counts, and the birthday item checked
    // afterwards no longer does. The empty entries after the semicolons do no harm to the match.
    config.m_AddYearsCategoryList.m_Value = "Party;;";
    EXPECT_EQ(
        CUtil::GetYearsFromStart(FakeCalendarAccess::Item(other), wxDateTime(10, wxDateTime::Mar, 2010)),
        " (10)");
    EXPECT_EQ(CUtil::GetYearsFromStart(FakeCalendarAccess::Item(item), wxDateTime(10, wxDateTime::Mar, 2010)),
              "");

    // Without categories of its own, the calendar's category counts alone.
    Component uncategorized("DTSTART;VALUE=DATE:20000310\r\n");
    FakeItem bare{uncategorized.m_Comp, {&plain}};
    FakeItem bareInBirthdays{uncategorized.m_Comp, {&plain, &birthdays}};
    // Restores a list with "Anniversary", which "Party;;" had left out; without it the calendar's
    // visual category could not match.
    config.m_AddYearsCategoryList.m_Value = "Birthday;Anniversary";
    EXPECT_EQ(CUtil::GetYearsFromStart(FakeCalendarAccess::Item(bare), wxDateTime(10, wxDateTime::Mar, 2010)), "");
    EXPECT_EQ(CUtil::GetYearsFromStart(FakeCalendarAccess::Item(bareInBirthdays),
                                       wxDateTime(10, wxDateTime::Mar, 2010)),
              " (10)");

    Component undated("CATEGORIES:Party\r\n");
    FakeItem noStart{undated.m_Comp, {&plain}};
    EXPECT_EQ(
        CUtil::GetYearsFromStart(FakeCalendarAccess::Item(noStart), wxDateTime(10, wxDateTime::Mar, 2010)),
        "");
}
