// Quick add: lines of free text turned into events and tasks, under more
// than one user-interface language setting and local time zone; texts that
// name nothing or an impossible time give no item; what is made is valid
// iCalendar.
#include "QuickAdd.h"
#include "Clock.h"

#include "CalendarTestSupport.h"
#include "Config.h"
#include "ConfigFile.h"
#include "TestSupport.h"

#include "ComponentTemplate.h"

#include <wx/config.h>
#include <wx/intl.h>
#include <wx/regex.h>

#include <gtest/gtest.h>

#include <libical/ical.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Owns a parsed item.
struct Item
{
    // Takes ownership of the component. Null is accepted, so the result of a parse that gave no
    // item can be wrapped as well.
    explicit Item(icalcomponent* comp = nullptr) : m_Comp(comp) {}
    ~Item()
    {
        if (m_Comp)
            icalcomponent_free(m_Comp);
    }
    // Copying is off because two owners would free the same component twice.
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;
    icalcomponent* m_Comp;
};

// Gives the first property of the kind as text, and "" for a null component, a missing property or
// a missing value. The tables can therefore write "" for "not there". The text is copied at once
// because libical hands out temporary memory.
std::string Value(icalcomponent* comp, icalproperty_kind kind)
{
    icalproperty* prop = comp ? icalcomponent_get_first_property(comp, kind) : nullptr;
    if (!prop)
        return "";
    const char* text = icalproperty_get_value_as_string(prop);
    return text ? text : "";
}

// Joins every property of the kind in order, so two CATEGORIES lines "work" and "home" read
// "work,home". Unlike Value it needs a component that is not null. The first/next calls share one
// cursor inside the component, so loops over the same component must not be nested.
std::string AllValues(icalcomponent* comp, icalproperty_kind kind)
{
    std::string joined;
    for (icalproperty* prop = icalcomponent_get_first_property(comp, kind); prop;
         prop = icalcomponent_get_next_property(comp, kind))
    {
        if (!joined.empty())
            joined += ",";
        joined += icalproperty_get_value_as_string(prop);
    }
    return joined;
}

// The last argument of 0 turns escaping off: the names are joined just as they are, with a
// semicolon between them.
std::string Joined(const wxArrayString& names)
{
    return std::string(wxJoin(names, ';', 0).utf8_str());
}

std::string DateText(const wxDateTime& date)
{
    return std::string(date.Format("%Y%m%d").utf8_str());
}

// FromUTF8 gives an empty string for bytes it cannot decode. Empty input would look the same as
// that failure, so it is let through first.
bool IsUtf8(const std::string& bytes)
{
    return bytes.empty() || !wxString::FromUTF8(bytes.data(), bytes.size()).empty();
}

// What a written item must satisfy whatever the text was.
void ExpectValidICalendar(icalcomponent* comp)
{
    // A failed ASSERT leaves only this helper, not the test that called it. The tests therefore
    // assert the pointer themselves before they call it and read on.
    ASSERT_NE(comp, nullptr);
    const icalcomponent_kind kind = icalcomponent_isa(comp);
    EXPECT_TRUE(kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT);

    // The form of a random (version 4) UUID in lower case: the third group starts with 4 and the
    // fourth with 8, 9, a or b.
    wxRegEx uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    EXPECT_TRUE(uuid.Matches(wxString::FromUTF8(Value(comp, ICAL_UID_PROPERTY))))
        << Value(comp, ICAL_UID_PROPERTY);
    for (icalproperty_kind stamp : {ICAL_DTSTAMP_PROPERTY, ICAL_LASTMODIFIED_PROPERTY})
    {
        const std::string text = Value(comp, stamp);
        // A UTC stamp such as 20260616T120000Z has 8 digits, a T, 6 digits and a Z, which makes 16
        // characters.
        ASSERT_EQ(text.size(), 16u) << text;
        EXPECT_EQ(text.back(), 'Z') << text;
        // The DTSTAMP getter also serves LAST-MODIFIED here, as both properties hold a date-time
        // value.
        const icaltimetype time = icalproperty_get_dtstamp(icalcomponent_get_first_property(comp, stamp));
        const time_t seconds = icaltime_as_timet(time);
        // The program's "now", to the second.
        EXPECT_EQ(static_cast<long long>(seconds), static_cast<long long>(CClock::Now().GetTicks())) << text;
    }

    // Times are floating clock times or dates, and an end lies after its
    // start with the same value type.
    icalproperty* startProp = icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY);
    // The end of an event is DTEND, that of a task is DUE; the checks below treat them alike.
    icalproperty* endProp = icalcomponent_get_first_property(
        comp, kind == ICAL_VEVENT_COMPONENT ? ICAL_DTEND_PROPERTY : ICAL_DUE_PROPERTY);
    for (icalproperty* prop : {startProp, endProp})
    {
        // Either can be missing: a task may have no start, and an event such as "lunch 12pm" has
        // no end.
        if (!prop)
            continue;
        // No TZID here and no UTC mark below: together they make the time a floating one, read as
        // local clock time wherever it is opened.
        EXPECT_EQ(icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER), nullptr);
        const icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(prop));
        EXPECT_TRUE(icaltime_is_valid_time(time));
        EXPECT_FALSE(icaltime_is_utc(time));
        EXPECT_GE(time.year, 1);
        EXPECT_LE(time.year, 3000);
    }
    if (startProp && endProp)
    {
        const icaltimetype start = icalvalue_get_datetime(icalproperty_get_value(startProp));
        const icaltimetype end = icalvalue_get_datetime(icalproperty_get_value(endProp));
        EXPECT_EQ(start.is_date, end.is_date);
        // Strictly before: an end equal to the start fails too, which is why "call 10:00-10:00"
        // must produce no end at all.
        EXPECT_LT(icaltime_compare(start, end), 0)
            << icaltime_as_ical_string(start) << " " << icaltime_as_ical_string(end);
    }
    // Only an event must have a start; a task like "task call Bob !1" carries neither start nor
    // due time.
    if (kind == ICAL_VEVENT_COMPONENT)
    {
        EXPECT_NE(startProp, nullptr);
    }

    if (icalproperty* rule = icalcomponent_get_first_property(comp, ICAL_RRULE_PROPERTY))
    {
        // A rule without INTERVAL reads back as 1 and one without COUNT as 0, so "FREQ=DAILY"
        // passes both checks.
        const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        EXPECT_GE(recurrence.interval, 1);
        EXPECT_GE(recurrence.count, 0);
    }

    // The text reads back as the same item and is UTF-8 throughout.
    char* text = icalcomponent_as_ical_string(comp);
    ASSERT_NE(text, nullptr);
    // Copied because the text lives in memory that libical manages and reuses, and more libical
    // calls follow.
    const std::string written = text;
    EXPECT_TRUE(IsUtf8(written));
    icalcomponent* back = icalparser_parse_string(written.c_str());
    ASSERT_NE(back, nullptr);
    // The parser does not fail on a line it cannot read but leaves an error property in the
    // component; this counts those.
    EXPECT_EQ(icalcomponent_count_errors(back), 0) << written;
    EXPECT_EQ(Value(back, ICAL_UID_PROPERTY), Value(comp, ICAL_UID_PROPERTY));
    icalcomponent_free(back);
}

// The model the parser reads, a settings file behind it, and the
// user-interface language setting the case runs under.
struct LanguageSetting
{
    const char* name;
    int language;
    const char* dateFormat;
    const char* timeFormat;
};

// The two settings differ in day and month order and in 12 or 24 hour times. The same table of
// texts runs under both and must give the same items, so the reading may not depend on them.
const LanguageSetting c_Languages[] = {
    {"EnglishUS", wxLANGUAGE_ENGLISH_US, "%m/%d/%Y", "%I:%M %p"},
    {"German", wxLANGUAGE_GERMAN, "%d.%m.%Y", "%H:%M"},
};

class QuickAddBase : public testing::Test
{
protected:
    void SetUp() override
    {
        m_File = std::make_unique<CConfigFile>(m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini");
        // The global pointer only borrows the file; m_File keeps the ownership.
        wxConfigBase::Set(m_File.get());
        m_Services.m_Config = &m_Config;
    }
    // The global pointer is cleared before m_File deletes the object with the other members, so it
    // never points to a destroyed configuration.
    void TearDown() override { wxConfigBase::Set(nullptr); }

    void UseLanguage(const LanguageSetting& setting)
    {
        m_Config.SetLanguage(setting.language);
        m_Config.m_DateFormat.m_Value = setting.dateFormat;
        m_Config.m_TimeFormat.m_Value = setting.timeFormat;
        m_Config.m_UseTodayAndTomorrow.m_Value = true;
    }

    // Parses the text; `today` is the local date the parse ran on.
    icalcomponent* Parse(const wxString& text, wxDateTime& today)
    {
        // Read from the same fixed clock in the same zone as the parse. At 12:00 UTC on 16 June it
        // is already 02:00 on the 17th in Kiritimati but 05:00 on the 16th in Los Angeles, so the
        // expected dates have to follow this value.
        today = CClock::Today();
        // The caller owns the component that comes back and wraps it in an Item. The calendar
        // names found in the text arrive in m_Calendars.
        return CQuickAdd::ParseString(text, m_Calendars);
    }

    // The moment of every parse: 16 June 2026 at noon in UTC (the day
    // before or after in some of the zones the cases run in).
    ScopedClock m_Clock{wxDateTime(static_cast<time_t>(1781611200))};
    FakeCoreServices m_Services;
    std::unique_ptr<CConfigFile> m_File;
    CConfig m_Config{false};
    wxArrayString m_Calendars;
};

// Expected dates are written relative to the day of the parse:
//   "d+N"     today plus N days
//   "wd:N"    the next weekday N (0 Sunday), today included
//   "next:M-D" the next M-D on or after today
//   "month:M-D" M-D this year, next year when the month has passed
//   anything else is taken as written; a "T..." suffix is kept.
std::string Expand(const std::string& pattern, const wxDateTime& today)
{
    if (pattern.empty())
        return pattern;
    // Splits at the T: "d+1T090000" becomes the date "d+1" and the rest "T090000". This works
    // because none of the prefixes contains a capital T.
    const size_t clock = pattern.find('T');
    const std::string date = pattern.substr(0, clock);
    const std::string rest = clock == std::string::npos ? "" : pattern.substr(clock);
    wxDateTime result = today;
    // A search with rfind from position 0 tests for a prefix. For weekdays, adding 7 before the
    // remainder keeps the step between 0 and 6: on Tuesday 16 June 2026 (weekday 2), "wd:1" gives
    // (1 - 2 + 7) % 7 = 6 and so Monday the 22nd, while "wd:2" gives 0 and stays on today.
    if (date.rfind("d+", 0) == 0)
        result += wxDateSpan::Days(std::stoi(date.substr(2)));
    else if (date.rfind("wd:", 0) == 0)
        result += wxDateSpan::Days((std::stoi(date.substr(3)) - today.GetWeekDay() + 7) % 7);
    else if (date.rfind("next:", 0) == 0 || date.rfind("month:", 0) == 0)
    {
        // The two prefixes differ in length, 6 characters for "month:" and 5 for "next:", and in
        // the rule that picks the year.
        const bool byMonth = date[0] == 'm';
        const std::string md = date.substr(byMonth ? 6 : 5);
        const int month = std::stoi(md.substr(0, md.find('-')));
        const int day = std::stoi(md.substr(md.find('-') + 1));
        // wxDateTime counts months from 0, so the 1-based month of the pattern is lowered by one.
        result = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day),
                            static_cast<wxDateTime::Month>(month - 1), today.GetYear());
        // On 16 June 2026 "next:5-1" is over and moves to 2027, while a date equal to today stays.
        // The "month:" form compares months alone: "month:3-5" moves to 2027, but 1 June would
        // stay in 2026 although that day has passed.
        if (byMonth ? month < today.GetMonth() + 1 : result < today)
            result = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day),
                                static_cast<wxDateTime::Month>(month - 1), today.GetYear() + 1);
    }
    else
        return pattern;
    return DateText(result) + rest;
}

// The fields with a default let a row stop after its last interesting value. The test compares
// them all the same, so a row that leaves out the location also demands that the item has none.
struct Case
{
    const char* text;
    const char* kind; // "VEVENT" or "VTODO"
    const char* summary;
    const char* start; // DTSTART as written, "" for none
    const char* end;   // DTEND of an event or DUE of a task, "" for none
    const char* rule = "";
    const char* location = "";
    const char* categories = "";
    const char* url = "";
    const char* priority = "";
    const char* calendars = "";
};

// Rows worth knowing: with a slash the month comes first (3/4 is 4 March), with dots or dashes the
// day (3.4 is 3 April, 10-12-2024 is 10 December), and a bare "3-4" is a range of hours.
// Priorities !1 and !3 become 1 and 9 on a task, while "party !2" stays text because an event
// takes none. Likewise "for 10 times" is a count only next to "every"; alone it stays in the
// summary.
const Case c_Cases[] = {
    {"event 10:00-11:30 meeting", "VEVENT", "meeting", "d+0T100000", "d+0T113000"},
    {"task call Bob !1", "VTODO", "call Bob", "", "", "", "", "", "", "1"},
    {"TODO pay rent 1.5. !3", "VTODO", "pay rent", "", "next:5-1", "", "", "", "", "9"},
    {"Task report FRIDAY", "VTODO", "report", "", "wd:5"},
    {"task write up tomorrow 9:00-11:00", "VTODO", "write up", "d+1T090000", "d+1T110000"},
    {"task ring back at 3pm", "VTODO", "ring back", "", "d+0T150000"},
    {"lunch 12pm", "VEVENT", "lunch", "d+0T120000", ""},
    {"party 12am", "VEVENT", "party", "d+0T000000", ""},
    {"dinner at 7 pm", "VEVENT", "dinner", "d+0T190000", ""},
    {"shop at 7", "VEVENT", "shop", "d+0T070000", ""},
    {"work from 9am to 5PM", "VEVENT", "work", "d+0T090000", "d+0T170000"},
    {"visit 3/4", "VEVENT", "visit", "next:3-4", "+1"},
    {"visit 3.4", "VEVENT", "visit", "next:4-3", "+1"},
    {"x 3-4", "VEVENT", "x", "d+0T030000", "d+0T040000"},
    {"meeting 10-12-2024", "VEVENT", "meeting", "20241210", "20241211"},
    {"trip 29.2.2028 at 8:15", "VEVENT", "trip", "20280229T081500", ""},
    {"dentist 5 march", "VEVENT", "dentist", "month:3-5", "+1"},
    {"dentist march 5", "VEVENT", "dentist", "month:3-5", "+1"},
    {"dentist 5 MARCH 2030", "VEVENT", "dentist", "20300305", "20300306"},
    {"fair 17 sep 2031 10:00-12:00", "VEVENT", "fair", "20310917T100000", "20310917T120000"},
    // The last day whose all-day end libical can still write.
    {"far off 30.12.3000", "VEVENT", "far off", "30001230", "30001231"},
    {"late 31.12.3000 21:00 for 2 hours", "VEVENT", "late", "30001231T210000", "30001231T230000"},
    {"call mom tomorrow", "VEVENT", "call mom", "d+1", "d+2"},
    {"lunch.today", "VEVENT", "lunch", "d+0", "d+1"},
    {"meeting on monday", "VEVENT", "meeting", "wd:1", "+1"},
    {"yoga sun", "VEVENT", "yoga", "wd:0", "+1"},
    {"meeting 9:00 for 2 hours", "VEVENT", "meeting", "d+0T090000", "d+0T110000"},
    {"holiday tomorrow for 3 days", "VEVENT", "holiday", "d+1", "d+4"},
    {"gym every 2 weeks for 10 times", "VEVENT", "gym", "d+0", "d+1", "FREQ=WEEKLY;COUNT=10;INTERVAL=2"},
    {"event standup 9:15 every day", "VEVENT", "standup", "d+0T091500", "", "FREQ=DAILY"},
    {"read for 10 times", "VEVENT", "read for 10 times", "d+0", "d+1"},
    {"party !2", "VEVENT", "party !2", "d+0", "d+1"},
    {"#work #home [Home Calendar] @office", "VEVENT", "", "d+0", "d+1", "", "office", "work,home", "", "",
     "Home Calendar"},
    {"see https://example.com/a?b=1 later", "VEVENT", "see later", "d+0", "d+1", "", "", "",
     "https://example.com/a?b=1"},
    {"lunch with Ann tomorrow at 12:30 for 1 hour @cafe #Private", "VEVENT", "lunch with Ann", "d+1T123000",
     "d+1T133000", "", "cafe", "Private"},
    {"lunch   with    Ann  ", "VEVENT", "lunch with Ann", "d+0", "d+1"},
    // Keywords are English whatever the language: these stay in the summary.
    {"Treffen morgen", "VEVENT", "Treffen morgen", "d+0", "d+1"},
    {"Rendez-vous demain", "VEVENT", "Rendez-vous demain", "d+0", "d+1"},
    // A range that ends before it starts runs past midnight.
    {"night shift 22:00-6:00", "VEVENT", "night shift", "d+0T220000", "d+1T060000"},
    // An empty range is no range: the event has no end.
    {"call 10:00-10:00", "VEVENT", "call", "d+0T100000", ""},
};

class QuickAddCases : public QuickAddBase,
                      public testing::WithParamInterface<std::tuple<const char*, LanguageSetting>>
{
protected:
    // As a member it takes effect before SetUp runs and lasts until the fixture is destroyed, so
    // each step of a test sees the same local zone.
    ScopedTimeZone m_Zone{std::get<0>(GetParam())};
};

// Test names may hold only letters, digits and underscores, so "Europe/Berlin" with the German
// setting becomes "Europe_Berlin_German".
std::string CaseName(const testing::TestParamInfo<QuickAddCases::ParamType>& info)
{
    std::string zone = std::get<0>(info.param);
    for (char& c : zone)
    {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have.
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return zone + "_" + std::get<1>(info.param).name;
}

// Three zones times two settings give six runs of each parameterized test. On the fixed clock the
// local date is 17 June in Kiritimati and 16 June in the other two, so an item dated by the UTC
// day would show up.
INSTANTIATE_TEST_SUITE_P(ZonesAndLanguages, QuickAddCases,
                         testing::Combine(testing::Values("Europe/Berlin", "Pacific/Kiritimati",
                                                          "America/Los_Angeles"),
                                          testing::ValuesIn(c_Languages)),
                         CaseName);

TEST_P(QuickAddCases, TextBecomesItem)
{
    UseLanguage(std::get<1>(GetParam()));
    for (const Case& c : c_Cases)
    {
        SCOPED_TRACE(c.text);
        wxDateTime today;
        Item item(Parse(wxString::FromUTF8(c.text), today));
        ASSERT_NE(item.m_Comp, nullptr);
        icalcomponent* comp = item.m_Comp;
        ExpectValidICalendar(comp);
        // The kind also decides below whether the expected end is looked up as DTEND or as DUE.
        const bool event = std::string(c.kind) == "VEVENT";
        EXPECT_EQ(icalcomponent_isa(comp), event ? ICAL_VEVENT_COMPONENT : ICAL_VTODO_COMPONENT);
        EXPECT_EQ(Value(comp, ICAL_SUMMARY_PROPERTY), c.summary);
        // Expanded before the end, because an end of "+1" is counted from this date and not from
        // today.
        const std::string start = Expand(c.start, today);
        EXPECT_EQ(Value(comp, ICAL_DTSTART_PROPERTY), start);
        // "+1": the day after an all-day start.
        std::string end = c.end;
        if (end == "+1")
        {
            wxDateTime startDate;
            // Reads the start back as a plain date, so "+1" fits all-day rows only. For "visit
            // 3/4" on 16 June 2026 the start is 20270304 and the end 20270305.
            ASSERT_TRUE(startDate.ParseFormat(wxString(start), "%Y%m%d")) << start;
            end = DateText(startDate + wxDateSpan::Day());
        }
        else
            end = Expand(end, today);
        EXPECT_EQ(Value(comp, event ? ICAL_DTEND_PROPERTY : ICAL_DUE_PROPERTY), end);
        EXPECT_EQ(Value(comp, ICAL_RRULE_PROPERTY), c.rule);
        EXPECT_EQ(Value(comp, ICAL_LOCATION_PROPERTY), c.location);
        EXPECT_EQ(AllValues(comp, ICAL_CATEGORIES_PROPERTY), c.categories);
        EXPECT_EQ(Value(comp, ICAL_URL_PROPERTY), c.url);
        EXPECT_EQ(Value(comp, ICAL_PRIORITY_PROPERTY), c.priority);
        EXPECT_EQ(Joined(m_Calendars), c.calendars);
    }
}

TEST_P(QuickAddCases, NonsenseGivesNoItem)
{
    UseLanguage(std::get<1>(GetParam()));
    // An impossible part rejects the whole text: "visit 31.02.2025" does not become an event named
    // after its own text. Some entries sit just past an accepted one. An all-day event on
    // 30.12.3000 works, but one on 31.12.3000 would end on 1 January 3001, and two hours from
    // 23:00 that evening end in 3001 as well. The last text is one character over the limit.
    const std::vector<wxString> texts = {
        "",
        "   ",
        "\t\r\n",
        " ;,.-/ :: -- ",
        "@ # ! [ ] ( )",
        // Bytes that are not UTF-8 do not decode to any text.
        wxString::FromUTF8("\xff\xfe\xc3\x28 \xa0\xa1"),
        "31.02.",
        "visit 31.02.2025",
        "visit 2/30",
        "dentist 31 april",
        "x 3.4.0",
        "at 25:61",
        "meeting 25:61",
        "meeting 12:75",
        "dinner 13pm",
        "lunch 10:00-24:30",
        "meeting 24:00",
        // A month name alone names no day.
        "dentist march",
        "gym every 99999 days",
        "nap for 99999999 days",
        "nap for 99999999999999999999999 hours",
        // libical writes a year after 3000 as zeros: the item would lose its
        // start or end on the way to the file.
        "party 1.1.3001",
        "party 1/1/9999",
        "party 5 march 3001",
        "party 31.12.3000",
        "late 31.12.3000 23:00 for 2 hours",
        "task due 31.12.9999 !1",
        wxString(CQuickAdd::MaxTextLength + 1, 'a'),
    };
    MemoryLog log;
    for (const wxString& text : texts)
    {
        // Cut to 60 characters so that the overlong text does not fill the failure message.
        SCOPED_TRACE(std::string(text.Left(60).utf8_str()));
        wxDateTime today;
        // A leftover from an earlier call: the parser has to empty the list even when it returns
        // no item, or the caller would act on calendars the text never named.
        m_Calendars.Add("left over");
        Item item(Parse(text, today));
        // The streamed text is built only when the check fails, so libical is not asked to print a
        // null component here.
        EXPECT_EQ(item.m_Comp, nullptr) << icalcomponent_as_ical_string(item.m_Comp);
        EXPECT_TRUE(m_Calendars.empty());
    }
}

TEST_F(QuickAddBase, UnusualCharactersGiveValidText)
{
    ScopedTimeZone zone("Europe/Berlin");
    wxString surrogate = "memo ";
    // Half of a surrogate pair is no character and has no UTF-8 form. It must vanish from the
    // summary, leaving "memo x", and not spoil the item.
    surrogate += wxUniChar(0xD800);
    surrogate += "x";
    // The summary is compared as UTF-8 bytes: Latin-1 E9 turns into C3 A9. Tabs and line breaks
    // count as blanks, so "tab", "and" and "new line" end up one space apart.
    const struct
    {
        wxString text;
        std::string summary;
    } cases[] = {
        // Bytes read as Latin-1 are characters like any other.
        {wxString("caf\xe9 \xff", wxConvISO8859_1), "caf\xc3\xa9 \xc3\xbf"},
        {surrogate, "memo x"},
        {wxString::FromUTF8("Besprechung \xc3\xbc\x62\x65r \xe2\x82\xac \xf0\x9f\x8e\x89"),
         "Besprechung \xc3\xbc\x62\x65r \xe2\x82\xac \xf0\x9f\x8e\x89"},
        {"tab\tand\nnew line", "tab and new line"},
        {wxString::FromUTF8("\xe4\xbc\x9a\xe8\xad\xb0"), "\xe4\xbc\x9a\xe8\xad\xb0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.summary);
        wxDateTime today;
        Item item(Parse(c.text, today));
        ASSERT_NE(item.m_Comp, nullptr);
        ExpectValidICalendar(item.m_Comp);
        EXPECT_EQ(Value(item.m_Comp, ICAL_SUMMARY_PROPERTY), c.summary);
    }
}

TEST_F(QuickAddBase, LongTextUpToTheLimitIsAnItem)
{
    ScopedTimeZone zone("Europe/Berlin");
    // Many phrases that each take a pass over the whole text.
    wxString text;
    // Adds 3 characters while they still fit, which gives MaxTextLength / 3 phrases rounded down.
    // That is the number of categories expected below, so repeated names are not merged.
    while (text.length() + 3 <= CQuickAdd::MaxTextLength)
        text += "#a ";
    wxDateTime today;
    Item item(Parse(text, today));
    ASSERT_NE(item.m_Comp, nullptr);
    ExpectValidICalendar(item.m_Comp);
    EXPECT_EQ(icalcomponent_count_properties(item.m_Comp, ICAL_CATEGORIES_PROPERTY),
              static_cast<int>(CQuickAdd::MaxTextLength / 3));
    // Each phrase was taken out of the text, so nothing is left to become a summary.
    EXPECT_EQ(Value(item.m_Comp, ICAL_SUMMARY_PROPERTY), "");

    // A single word of exactly the allowed length must survive uncut; the nonsense test covers the
    // length one above it.
    Item words(Parse(wxString('w', CQuickAdd::MaxTextLength), today));
    ASSERT_NE(words.m_Comp, nullptr);
    EXPECT_EQ(Value(words.m_Comp, ICAL_SUMMARY_PROPERTY).size(), CQuickAdd::MaxTextLength);
}

TEST_F(QuickAddBase, DefaultDurationSetsTheEnd)
{
    ScopedTimeZone zone("America/Los_Angeles");
    // The configured minutes are added to the end the text gives, or to the start if it gives
    // none. With 30, "9:00 for 2 hours" ends at 11:30 and plain "9:00" at 9:30; with 90, 23:00
    // runs to 00:30 the next day. With -15 the event gets no end at all, because that end would
    // lie before its start.
    const struct
    {
        int minutes;
        const char* text;
        const char* start;
        const char* end;
    } cases[] = {
        {0, "meeting 9:00 for 2 hours", "d+0T090000", "d+0T110000"},
        {30, "meeting 9:00 for 2 hours", "d+0T090000", "d+0T113000"},
        {30, "meeting 9:00", "d+0T090000", "d+0T093000"},
        {-15, "meeting 9:00", "d+0T090000", ""},
        {90, "late 23:00", "d+0T230000", "d+1T003000"},
        // An all-day item lasts its day whatever the duration in minutes.
        {30, "call mom tomorrow", "d+1", "d+2"},
        {0, "call mom tomorrow for 2 hours", "d+1", "d+2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.minutes));
        // Set before each parse, because the parser takes the duration from the model and not from
        // an argument.
        m_Config.m_DefaultEventDuration.m_Value = c.minutes;
        wxDateTime today;
        Item item(Parse(c.text, today));
        ASSERT_NE(item.m_Comp, nullptr);
        ExpectValidICalendar(item.m_Comp);
        EXPECT_EQ(Value(item.m_Comp, ICAL_DTSTART_PROPERTY), Expand(c.start, today));
        EXPECT_EQ(Value(item.m_Comp, ICAL_DTEND_PROPERTY), Expand(c.end, today));
    }
}

TEST_F(QuickAddBase, PastDatesMoveToNextYear)
{
    ScopedTimeZone zone("Europe/Berlin");
    const wxDateTime today = CClock::Today();
    const wxDateTime yesterday = today - wxDateSpan::Day();
    const wxDateTime monthStart = wxDateTime(1, today.GetMonth(), today.GetYear());
    wxDateTime parsedOn;

    // A day-and-month date before today is next year's; today stays.
    for (const wxDateTime& date : {yesterday, today})
    {
        // The text leaves the year out, as in "trip 15.06.", so the parser has to choose it. On 16
        // June 2026 that one lands in 2027 and "trip 16.06." in 2026.
        const wxString text = date.Format("trip %d.%m.");
        Item item(Parse(text, parsedOn));
        ASSERT_NE(item.m_Comp, nullptr);
        wxDateTime expected = date;
        if (date < parsedOn)
            expected.Add(wxDateSpan::Year());
        EXPECT_EQ(Value(item.m_Comp, ICAL_DTSTART_PROPERTY), DateText(expected)) << text;
    }

    // With a month name, a past day of the current month stays in this year.
    const wxString name = wxDateTime::GetEnglishMonthName(monthStart.GetMonth());
    // On the fixed clock this reads "trip 1 June" and must give 20260601, though that day has
    // passed; written with dots as day and month it would move to 2027. The English month name is
    // used because the parser's keywords are English.
    Item item(Parse(wxString::Format("trip 1 %s", name), parsedOn));
    ASSERT_NE(item.m_Comp, nullptr);
    EXPECT_EQ(Value(item.m_Comp, ICAL_DTSTART_PROPERTY), DateText(monthStart));
}

// Both parses see the same text at the same frozen moment, so an identifier derived from text or
// time alone would come out twice.
TEST_F(QuickAddBase, EveryItemHasItsOwnIdentifier)
{
    wxDateTime today;
    Item first(Parse("one", today));
    Item second(Parse("one", today));
    ASSERT_NE(first.m_Comp, nullptr);
    ASSERT_NE(second.m_Comp, nullptr);
    EXPECT_NE(Value(first.m_Comp, ICAL_UID_PROPERTY), Value(second.m_Comp, ICAL_UID_PROPERTY));
}

// The user's "quickadd" templates: the model owns what is stored in it.
class QuickAddTemplates : public QuickAddBase
{
protected:
    // Stores a new template under the lower-case key "quickadd", whatever its display name, in the
    // map for events or for tasks. The returned pointer stays usable for filling in fields because
    // the map holds the same object. Tests call this at most once for each kind.
    ComponentTemplate* AddTemplate(bool isEvent)
    {
        auto* preset = new ComponentTemplate;
        preset->Name = "QuickAdd";
        (isEvent ? m_Config.m_EventTemplates : m_Config.m_TodoTemplates)["quickadd"] = preset;
        return preset;
    }

    // The pointers belong to the component, so they may be used only while the Item that owns it
    // is alive.
    std::vector<icalcomponent*> Alarms(icalcomponent* comp)
    {
        std::vector<icalcomponent*> alarms;
        for (icalcomponent* alarm = icalcomponent_get_first_component(comp, ICAL_VALARM_COMPONENT); alarm;
             alarm = icalcomponent_get_next_component(comp, ICAL_VALARM_COMPONENT))
            alarms.push_back(alarm);
        return alarms;
    }

    ScopedTimeZone m_Zone{"Europe/Berlin"};
};

wxArrayInt Ints(std::initializer_list<int> values)
{
    wxArrayInt array;
    for (int value : values)
        array.Add(value);
    return array;
}

wxArrayString Texts(std::initializer_list<const char*> values)
{
    wxArrayString array;
    for (const char* value : values)
        array.Add(value);
    return array;
}

TEST_F(QuickAddTemplates, EventTakesTheTemplateFields)
{
    ComponentTemplate* preset = AddTemplate(true);
    preset->Summary = "From the template";
    preset->Location = "Room 1";
    preset->Description = "Agenda";
    preset->Busy = false;
    preset->Sensitivity = 1;
    // The empty name between the two semicolons is dropped, so the item gets just the categories
    // Work and Team.
    preset->Categories = "Work;;Team";
    preset->Calendars = "Office;Home";
    // The alarm lists run in parallel, one index for each alarm. The second list gives the unit:
    // 15 with 0 is minutes (-PT15M), 2 with 1 is hours (-PT2H) and 1 with 2 is days (-P1D).
    preset->AlarmTime = Ints({15, 2, 1});
    preset->AlarmChoise = Ints({0, 1, 2});
    preset->AlarmFile = Texts({"", "/sounds/bell.wav", ""});
    // These two lists may be shorter than the others. Methods 1 and 3 become "email" and "none";
    // the third alarm has no entry, so it still exists but carries neither a type nor a no-sound
    // mark.
    preset->AlarmMethod = Ints({1, 3});
    preset->AlarmNoSound = Ints({0, 1});

    wxDateTime today;
    // The whole text is used up by the date, which leaves the summary empty and lets the
    // template's take its place.
    Item plain(Parse("tomorrow", today));
    ASSERT_NE(plain.m_Comp, nullptr);
    ExpectValidICalendar(plain.m_Comp);
    EXPECT_EQ(Value(plain.m_Comp, ICAL_SUMMARY_PROPERTY), "From the template");
    EXPECT_EQ(Value(plain.m_Comp, ICAL_LOCATION_PROPERTY), "Room 1");
    EXPECT_EQ(Value(plain.m_Comp, ICAL_DESCRIPTION_PROPERTY), "Agenda");
    EXPECT_EQ(Value(plain.m_Comp, ICAL_TRANSP_PROPERTY), "TRANSPARENT");
    EXPECT_EQ(Value(plain.m_Comp, ICAL_CLASS_PROPERTY), "PRIVATE");
    EXPECT_EQ(AllValues(plain.m_Comp, ICAL_CATEGORIES_PROPERTY), "Work,Team");
    EXPECT_EQ(Joined(m_Calendars), "Office;Home");

    const std::vector<icalcomponent*> alarms = Alarms(plain.m_Comp);
    ASSERT_EQ(alarms.size(), 3u);
    const char* triggers[] = {"-PT15M", "-PT2H", "-P1D"};
    const char* types[] = {"email", "none", ""};
    for (size_t i = 0; i < alarms.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Value(alarms[i], ICAL_ACTION_PROPERTY), "AUDIO");
        EXPECT_EQ(Value(alarms[i], ICAL_TRIGGER_PROPERTY), triggers[i]);
        EXPECT_EQ(std::string(CUtil::GetXProperty(alarms[i], "X-VANTORELLE-ALARM-TYPE").utf8_str()),
                  types[i]);
        // Only the second alarm has the mark set. The first has an explicit 0, which writes no
        // property, just like a missing entry.
        EXPECT_EQ(CUtil::GetXProperty(alarms[i], "X-VANTORELLE-ALARM-NOSOUND"), i == 1 ? "1" : "");
        EXPECT_EQ(Value(alarms[i], ICAL_ATTACH_PROPERTY), i == 1 ? "/sounds/bell.wav" : "");
    }

    // What the text names replaces the template's.
    Item named(Parse("lunch #Private [Family] @cafe", today));
    ASSERT_NE(named.m_Comp, nullptr);
    EXPECT_EQ(Value(named.m_Comp, ICAL_SUMMARY_PROPERTY), "lunch");
    EXPECT_EQ(Value(named.m_Comp, ICAL_LOCATION_PROPERTY), "cafe");
    EXPECT_EQ(AllValues(named.m_Comp, ICAL_CATEGORIES_PROPERTY), "Private");
    EXPECT_EQ(Joined(m_Calendars), "Family");
    // Summary, location, categories and calendars gave way to the text, but the alarms still come
    // from the template.
    EXPECT_EQ(Alarms(named.m_Comp).size(), 3u);
}

TEST_F(QuickAddTemplates, AlarmListsOfDifferentLengthsGiveNoAlarms)
{
    ComponentTemplate* preset = AddTemplate(true);
    // Two times and two units but only one file: the required lists do not match, so all alarms
    // are dropped, including the first, for which each list has an entry.
    preset->AlarmTime = Ints({15, 30});
    preset->AlarmChoise = Ints({0, 0});
    preset->AlarmFile = Texts({""});
    wxDateTime today;
    Item item(Parse("meeting", today));
    ASSERT_NE(item.m_Comp, nullptr);
    EXPECT_TRUE(Alarms(item.m_Comp).empty());
}

TEST_F(QuickAddTemplates, EachKindUsesItsOwnTemplate)
{
    // Only the task template exists. The event below must keep an empty summary and not borrow
    // from it, while the task takes it.
    AddTemplate(false)->Summary = "task template";
    wxDateTime today;
    Item event(Parse("tomorrow", today));
    ASSERT_NE(event.m_Comp, nullptr);
    EXPECT_EQ(Value(event.m_Comp, ICAL_SUMMARY_PROPERTY), "");
    Item task(Parse("task tomorrow", today));
    ASSERT_NE(task.m_Comp, nullptr);
    EXPECT_EQ(Value(task.m_Comp, ICAL_SUMMARY_PROPERTY), "task template");
}

// The template's alarms are before an event's start and before a task's
// due time: the task's trigger says RELATED=END, which other programs need
// to count it from there.
TEST_F(QuickAddTemplates, ATasksAlarmsCountFromItsDueTime)
{
    // Both kinds get the same 15-minute alarm, so any difference between the two triggers comes
    // from the kind of item.
    for (bool isEvent : {true, false})
    {
        ComponentTemplate* preset = AddTemplate(isEvent);
        preset->AlarmTime = Ints({15});
        preset->AlarmChoise = Ints({0});
        preset->AlarmFile = Texts({""});
    }
    wxDateTime today;
    const struct
    {
        const char* text;
        const char* trigger;
    } cases[] = {{"tomorrow", "TRIGGER:-PT15M"}, {"task tomorrow", "TRIGGER;RELATED=END:-PT15M"}};
    for (const auto& c : cases)
    {
        Item item(Parse(c.text, today));
        ASSERT_NE(item.m_Comp, nullptr) << c.text;
        const std::vector<icalcomponent*> alarms = Alarms(item.m_Comp);
        ASSERT_EQ(alarms.size(), 1u) << c.text;
        // The whole line is needed because RELATED is a parameter, which Value would not show. The
        // written form ends in a line break, so the comparison cuts it off first.
        const std::string written =
            icalproperty_as_ical_string(icalcomponent_get_first_property(alarms[0], ICAL_TRIGGER_PROPERTY));
        EXPECT_EQ(written.substr(0, written.find_first_of("\r\n")), c.trigger) << c.text;
    }
}

TEST_F(QuickAddTemplates, TaskTakesPriorityStatusAndDisplay)
{
    ComponentTemplate* preset = AddTemplate(false);
    preset->ShowInCalendar = true;
    // Template priorities run the other way from iCalendar's: 3, 2, 1 and 0 become 1, 5, 9 and 0.
    // A "!3" in the text replaces the template's and gives 9. Progress is written only for status
    // 1, in process, and 250 is capped at 100.
    const struct
    {
        int priority;
        int status;
        int progress;
        const char* text;
        const char* expectedPriority;
        const char* expectedStatus;
        const char* expectedPercent;
    } cases[] = {
        {3, 0, 0, "task a", "1", "NEEDS-ACTION", ""},    {2, 1, 40, "task a", "5", "IN-PROCESS", "40"},
        {1, 1, 250, "task a", "9", "IN-PROCESS", "100"}, {0, 2, 0, "task a", "0", "COMPLETED", ""},
        {0, 3, 0, "task a", "0", "CANCELLED", ""},       {3, 0, 0, "task a !3", "9", "NEEDS-ACTION", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.priority) + "/" + std::to_string(c.status));
        // The model holds this same object, so changing it in place is enough for the next parse
        // to see the new values.
        preset->Priority = c.priority;
        preset->Status = c.status;
        preset->Progress = c.progress;
        wxDateTime today;
        Item item(Parse(c.text, today));
        ASSERT_NE(item.m_Comp, nullptr);
        ExpectValidICalendar(item.m_Comp);
        EXPECT_EQ(Value(item.m_Comp, ICAL_PRIORITY_PROPERTY), c.expectedPriority);
        EXPECT_EQ(Value(item.m_Comp, ICAL_STATUS_PROPERTY), c.expectedStatus);
        EXPECT_EQ(Value(item.m_Comp, ICAL_PERCENTCOMPLETE_PROPERTY), c.expectedPercent);
        EXPECT_EQ(CUtil::GetXProperty(item.m_Comp, "X-VANTORELLE-SHOWINCALENDAR"), "1");
    }
}

// The rule's weekdays and dates are those DTSTART shows: quick-add times
// are floating clock times, so no shift to UTC applies, whatever the zone.
class QuickAddTemplateRules : public QuickAddBase, public testing::WithParamInterface<const char*>
{
protected:
    ScopedTimeZone m_Zone{GetParam()};
};

// A shift to UTC would move the weekday in these zones: 8:00 on Wednesday 15 January is still
// Tuesday evening in UTC for Sydney, and 23:30 is already Thursday for Honolulu. The rules must
// say Wednesday in all of them.
INSTANTIATE_TEST_SUITE_P(Zones, QuickAddTemplateRules,
                         testing::Values("Australia/Sydney", "Europe/Berlin", "Pacific/Honolulu"));

TEST_P(QuickAddTemplateRules, RepeatingTemplateGivesARule)
{
    auto* preset = new ComponentTemplate;
    m_Config.m_EventTemplates["quickadd"] = preset;
    preset->Repeat = true;
    // 2031-01-15 is a Wednesday, the third of its month.
    const struct
    {
        // The values 0 to 3 select daily, weekly, monthly and yearly.
        int type;
        // One bit for each weekday with Sunday as bit 0: 0x0A has bits 1 and 3, Monday and
        // Wednesday; 0x41 has bits 0 and 6, Sunday and Saturday. The value is used for weekly
        // rules only.
        int weekly;
        // For monthly rules: 0 is the plain rule, 1 the same weekday counted from the start of the
        // month (3WE), 2 the last such weekday (-1WE), 3 and 4 the first and last working day, and
        // 5 the last day of the month. The ordinal and weekday come from the item's start, the
        // 15th.
        int monthly;
        // Both 0 and 1 write no INTERVAL, since every single period is the default; 2 writes
        // INTERVAL=2.
        int interval;
        // With 0 the rule has no end and the number of times is ignored; with 1 that number
        // becomes COUNT, as in COUNT=5.
        int end;
        int times;
        const char* text;
        const char* rule;
    } cases[] = {
        {0, 0, 0, 1, 0, 1, "x 15.1.2031 at 8:00", "FREQ=DAILY"},
        {0, 0, 0, 0, 1, 5, "x 15.1.2031 at 8:00", "FREQ=DAILY;COUNT=5"},
        {1, 0x0A, 0, 2, 0, 1, "x 15.1.2031 at 8:00", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE"},
        {1, 0x41, 0, 1, 0, 1, "x 15.1.2031 at 23:30", "FREQ=WEEKLY;BYDAY=SU,SA"},
        {1, 0x0A, 0, 1, 0, 1, "x 15.1.2031", "FREQ=WEEKLY;BYDAY=MO,WE"},
        {2, 0, 0, 1, 0, 1, "x 15.1.2031 at 8:00", "FREQ=MONTHLY"},
        {2, 0, 1, 1, 0, 1, "x 15.1.2031 at 8:00", "FREQ=MONTHLY;BYDAY=3WE"},
        {2, 0, 2, 1, 0, 1, "x 15.1.2031 at 8:00", "FREQ=MONTHLY;BYDAY=-1WE"},
        {2, 0, 3, 1, 0, 1, "x 15.1.2031 at 8:00", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1"},
        {2, 0, 4, 1, 0, 1, "x 15.1.2031 at 8:00", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"},
        {2, 0, 5, 1, 0, 1, "x 15.1.2031 at 8:00", "FREQ=MONTHLY;BYMONTHDAY=-1"},
        {3, 0, 0, 1, 0, 1, "x 15.1.2031 at 23:30", "FREQ=YEARLY;BYMONTHDAY=15;BYMONTH=1"},
        // A rule in the text replaces the template's.
        {1, 0x0A, 0, 1, 0, 1, "x 15.1.2031 every 3 days", "FREQ=DAILY;INTERVAL=3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " type " + std::to_string(c.type) + "/" +
                     std::to_string(c.monthly));
        preset->RepeatType = c.type;
        preset->WeeklyDays = c.weekly;
        preset->MonthlySelection = c.monthly;
        preset->RepeatCount = c.interval;
        preset->RepeatEnd = c.end;
        preset->RepeatTimes = c.times;
        wxDateTime today;
        Item item(Parse(c.text, today));
        ASSERT_NE(item.m_Comp, nullptr);
        ExpectValidICalendar(item.m_Comp);
        // Exactly one rule: one given in the text takes the template's place and is not added next
        // to it. Value alone would not notice, since it reads just the first.
        EXPECT_EQ(icalcomponent_count_properties(item.m_Comp, ICAL_RRULE_PROPERTY), 1);
        EXPECT_EQ(Value(item.m_Comp, ICAL_RRULE_PROPERTY), c.rule);
    }
}

TEST(QuickAddTime, CreateTimeReadsTheTexts)
{
    // Blanks around the texts and the case of am and pm do not matter. With am, 12 becomes hour 0;
    // with pm, 12 stays 12 and 1 becomes 13. Empty texts and texts that are no number count as 0.
    const struct
    {
        const char* hour;
        const char* minute;
        const char* ampm;
        int expectedHour;
        int expectedMinute;
    } cases[] = {
        {"7", "30", "", 7, 30},  {" 12 ", "", "am", 0, 0},   {"12", "05", "PM", 12, 5},
        {"1", "", "pm ", 13, 0}, {"11", "59", "Am", 11, 59}, {"", "", "", 0, 0},
        {"x", "y", "", 0, 0},
    };
    for (const auto& c : cases)
    {
        // Starts from a plain date marked as UTC, so the checks below can show that CreateTime
        // turns it into a time of day and removes the zone, making it floating.
        icaltimetype time = icaltime_from_string("20250102");
        time.zone = icaltimezone_get_utc_timezone();
        CQuickAdd::CreateTime(c.hour, c.minute, c.ampm, time);
        EXPECT_EQ(time.hour, c.expectedHour) << c.hour << c.ampm;
        EXPECT_EQ(time.minute, c.expectedMinute) << c.minute;
        EXPECT_EQ(time.is_date, 0);
        EXPECT_EQ(time.zone, nullptr);
        // Packs the date into one number, 2025 * 10000 + 1 * 100 + 2 = 20250102, to show that
        // setting the time leaves the day alone.
        EXPECT_EQ(time.year * 10000 + time.month * 100 + time.day, 20250102);
    }
}
} // namespace
