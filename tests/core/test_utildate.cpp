/*
 * Checks how CUtil turns dates, times and durations into text and reads them back, mostly through
 * tables of input and expected output. The DateTexts fixture fixes the local zone, the "now" of
 * CClock and a CConfig reached through the fake services, so a test sets its format in m_Config
 * before the CUtil call that reads it. DateTextsInZone repeats the day arithmetic in zones with
 * different clock changes. Local builds the dates from one-based months, and Text turns results
 * into strings so that invalid dates can be compared as well. The suites without a fixture set up
 * neither settings nor a clock.
 */
#include "Util.h"

#include "CapturedLog.h"
#include "Clock.h"
#include "Config.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace
{
// The settings model the texts read, with its built-in defaults.
class DateTexts : public testing::Test
{
protected:
    // The pointer can be set here because both members exist before SetUp runs. GoogleTest builds
    // a new fixture for each test, so a setting changed in one test does not reach the next.
    void SetUp() override { m_Services.m_Config = &m_Config; }

    // The texts that count from today see one zone and one "now" (in the
    // afternoon of 24 December), whenever and wherever the tests run.
    ScopedTimeZone m_LocalZone{"Europe/Berlin"};
    // Members are built in the order of their declaration, so the zone above is in force when
    // these clock fields become an instant. Placed before it, 13:00 would be read in the machine's
    // own zone.
    ScopedClock m_Clock{wxDateTime(24, wxDateTime::Dec, 2026, 13, 0, 0)};
    FakeCoreServices m_Services;
    CConfig m_Config{false};
};

class DateTextsInZone : public DateTexts, public testing::WithParamInterface<const char*>
{
protected:
    // The base class is built first, so this zone takes over from Berlin for the test body. The
    // fixed "now" stays the instant that was computed in Berlin.
    ScopedTimeZone m_Zone{GetParam()};
};

wxDateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // wxDateTime counts months from 0, hence the subtraction: month 3 becomes 2, which is March.
    // The year goes in as given, so 24 means the year 24 and not 2024.
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                      year, static_cast<wxDateTime::wxDateTime_t>(hour),
                      static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

wxString Text(const wxDateTime& date)
{
    // Comparing text gives invalid dates an equal value, "invalid", and makes failures readable.
    // Seconds take part in the comparison, milliseconds do not.
    return date.IsValid() ? date.Format("%Y-%m-%d %H:%M:%S") : wxString("invalid");
}

// The next date on or after today with the given month and day.
wxDateTime NextOccurrence(int month, int day)
{
    wxDateTime today = CClock::Today();
    wxDateTime date = Local(today.GetYear(), month, day);
    // Today itself is kept because only earlier dates move on. With today at 24 December 2026,
    // 12/25 stays in 2026 while 15 April becomes 2027.
    if (date < today)
        date = Local(today.GetYear() + 1, month, day);
    return date;
}
} // namespace

// The two zones lie in opposite hemispheres, so their clocks go forward and back in opposite
// seasons.
INSTANTIATE_TEST_SUITE_P(LocalZones, DateTextsInZone, testing::Values("Europe/Berlin", "Australia/Sydney"));

TEST_F(DateTexts, FormatTimeUsesTheTimeFormat)
{
    // "#" after "%" drops a number's leading zeros, as in the skins' time
    // items; the default format shows the hour without one.
    struct Case
    {
        const char* format;
        const char* morning; // 07:05
        const char* evening; // 17:05
    };
    // An empty format and "Default" both select the default. Unknown codes, a lone "%" and "%#"
    // come out as written, while "%D" vanishes and leaves the space after it. In "%%#H" the first
    // two characters are an escaped percent sign, so the "#" after them is plain text and the
    // result is "%#H".
    const Case cases[] = {
        {"", "7:05", "17:05"},
        {"Default", "7:05", "17:05"},
        {"%#H:%M", "7:05", "17:05"},
        {"%H:%M", "07:05", "17:05"},
        {"%#I:%M %p", "7:05 AM", "5:05 PM"},
        {"%I:%M %p", "07:05 AM", "05:05 PM"},
        {"%#H.%#M Uhr", "7.5 Uhr", "17.5 Uhr"},
        {"%H.%M Uhr", "07.05 Uhr", "17.05 Uhr"},
        {"%%#H %#H", "%#H 7", "%#H 17"},
        {"%#p", "AM", "PM"},
        {"50% %H", "50% 07", "50% 17"},
        {"%D %#H:%M", " 7:05", " 17:05"},
        {"%Q", "%Q", "%Q"},
        {"%", "%", "%"},
        {"%#", "%#", "%#"},
    };
    for (const Case& c : cases)
    {
        // Adds the format to a failure message, since one line of code serves all rows.
        SCOPED_TRACE(c.format);
        // The setting is read again at each call, so changing it between rows is enough.
        m_Config.m_TimeFormat.m_Value = c.format;
        EXPECT_EQ(CUtil::FormatTime(Local(2024, 3, 5, 7, 5)), c.morning);
        EXPECT_EQ(CUtil::FormatTime(Local(2024, 3, 5, 17, 5)), c.evening);
    }

    m_Config.m_TimeFormat.m_Value = "%#H:%M";
    CapturedLog log;
    EXPECT_EQ(CUtil::FormatTime(wxInvalidDateTime), "");
    // The log shows "%H:%M" although "%#H:%M" was set: the "#" is taken out before
    // wxDateTime::Format() sees the format. The failure ends in an empty text, not in an exception
    // for the caller.
    EXPECT_TRUE(log.Contains("wxDateTime::Format() crashed. Format: %H:%M")) << log.All();
}

TEST_F(DateTexts, FormatDateWithRelativeNames)
{
    m_Config.m_DateFormat.m_Value = "%d.%m.%Y";
    const wxDateTime today = CClock::Today();
    // Noon rather than midnight shows that the relative names go by the calendar day and not by an
    // exact match of the time.
    const wxDateTime noon = today + wxTimeSpan::Hours(12);

    EXPECT_EQ(CUtil::FormatDate(noon, true), "today");
    EXPECT_EQ(CUtil::FormatDate(noon + wxDateSpan::Day(), true), "tomorrow");
    EXPECT_EQ(CUtil::FormatDate(noon - wxDateSpan::Day(), true), "yesterday");
    // Same day and month, but another year: the year has to be compared as well, or this would
    // read "today".
    const wxDateTime nextYear = noon + wxDateSpan::Year();
    EXPECT_EQ(CUtil::FormatDate(nextYear, true), nextYear.Format("%d.%m.%Y"));
    EXPECT_EQ(CUtil::FormatDate(noon, false), noon.Format("%d.%m.%Y"));
    EXPECT_EQ(CUtil::FormatDate(Local(2024, 12, 31, 23, 59), true), "31.12.2024");

    // Relative names need both the argument and this setting. With the setting off, passing true
    // still gives the plain date.
    m_Config.m_UseTodayAndTomorrow.m_Value = false;
    EXPECT_EQ(CUtil::FormatDate(noon, true), noon.Format("%d.%m.%Y"));

    m_Config.m_DateFormat.m_Value = "Default";
    // The default is the locale's own date form, so the expected text is computed with "%x"
    // instead of being written out.
    EXPECT_EQ(CUtil::FormatDate(Local(2024, 3, 5), false), Local(2024, 3, 5).Format("%x"));

    struct Case
    {
        const char* format;
        const char* expected; // 5 March 2024
    };
    // The "#" works on the day of the year and the short year too: 5 March 2024 is day 31 + 29 + 5
    // = 65, shown as "65" and not "065".
    const Case cases[] = {
        {"%#d.%#m.", "5.3."},
        {"%d.%m.", "05.03."},
        {"%#d.%#m.%Y", "5.3.2024"},
        {"%#j/%#y", "65/24"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        m_Config.m_DateFormat.m_Value = c.format;
        EXPECT_EQ(CUtil::FormatDate(Local(2024, 3, 5), false), c.expected);
    }
}

TEST(DateFormats, EncodeDateString)
{
    struct Case
    {
        const char* format;
        const char* encoded;
    };
    // A percent sign that begins no known code is doubled, so "50% %d" becomes "50%% %d" and a
    // trailing "a%" becomes "a%%". "%D", "%%D" and "%%HS" are removed, whereas "%HS" stays. An
    // empty text gives a single space, and so does "%%D", which has nothing left after the
    // removal.
    const Case cases[] = {
        {"50% %d", "50%% %d"}, {"%D %d", " %d"}, {"", " "},         {"%%", "%%"},     {"%", "%%"},
        {"%HS", "%HS"},        {"%%HS x", " x"}, {"%Q%y", "%%Q%y"}, {"%%D", " "},     {"%#H:%M", "%#H:%M"},
        {"%HE%HF", "%HE%HF"},  {"%D%HX", "%HX"}, {"a%", "a%%"},     {"%a%A", "%a%A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(CUtil::EncodeDateString(c.format), c.encoded);
    }
}

TEST(DateNames, MonthsAndWeekdays)
{
    // Months count from 1 and weekdays from 0 for Sunday. Numbers outside the range give an empty
    // text on both sides: 0 and 13 for months, -1 and 7 for weekdays.
    EXPECT_EQ(CUtil::GetMonthName(1, false), "January");
    EXPECT_EQ(CUtil::GetMonthName(12, true), "Dec");
    EXPECT_EQ(CUtil::GetMonthName(9, true), "Sep");
    EXPECT_EQ(CUtil::GetMonthName(0, false), "");
    EXPECT_EQ(CUtil::GetMonthName(13, true), "");
    EXPECT_EQ(CUtil::GetWeekdayName(0, false, false, true), "Sunday");
    EXPECT_EQ(CUtil::GetWeekdayName(3, true, false, false), "Wed");
    // The third argument asks for one letter and wins over the second, which asks for the short
    // name: the next line sets both and still gets "T".
    EXPECT_EQ(CUtil::GetWeekdayName(6, false, true, true), "S");
    EXPECT_EQ(CUtil::GetWeekdayName(4, true, true, false), "T");
    EXPECT_EQ(CUtil::GetWeekdayName(7, false, false, false), "");
    EXPECT_EQ(CUtil::GetWeekdayName(-1, true, false, false), "");
}

TEST_F(DateTexts, WeekendDays)
{
    // With the default setting Sunday (0) and Saturday (6) are weekend days. 7 is no weekday and
    // gives false instead of wrapping round to Sunday.
    EXPECT_TRUE(CUtil::IsWeekend(0));
    EXPECT_TRUE(CUtil::IsWeekend(6));
    EXPECT_FALSE(CUtil::IsWeekend(3));
    EXPECT_FALSE(CUtil::IsWeekend(7));

    // Sundays and the second Saturday of each month only.
    m_Config.m_WeekendDays.Set("", "", 0x81);
    // In the mask 0x81 bit 0 stands for Sunday and bit 7 for the second Saturday. The loop visits
    // each day of the leap year 2024 at noon, well away from midnight when the clocks change.
    for (wxDateTime day = Local(2024, 1, 1, 12); day.GetYear() == 2024; day += wxDateSpan::Day())
    {
        SCOPED_TRACE(day.FormatISODate());
        // The second Saturday falls on the 8th to the 14th in any month. In January 2024 the
        // Saturdays are the 6th, 13th, 20th and 27th, so just the 13th counts.
        bool expected = day.GetWeekDay() == wxDateTime::Sun ||
                        (day.GetWeekDay() == wxDateTime::Sat && day.GetDay() >= 8 && day.GetDay() <= 14);
        EXPECT_EQ(CUtil::IsWeekend(day), expected);
    }
    // A bare weekday number cannot tell which Saturday is meant, so the second-Saturday bit does
    // not make 6 a weekend day.
    EXPECT_FALSE(CUtil::IsWeekend(6));
    // Only the default counts, not a window's own value.
    m_Config.m_WeekendDays.Set("Skin", "Window", 0x7F);
    // 0x7F has bit 3 set, so this would be true if the window's value were used. An invalid date,
    // on the next line, is no weekend day either.
    EXPECT_FALSE(CUtil::IsWeekend(3));
    EXPECT_FALSE(CUtil::IsWeekend(wxInvalidDateTime));
}

TEST(DateNumbers, OrdinalNumbers)
{
    struct Case
    {
        int number;
        const char* text;
    };
    // The last two digits decide before the last one does: 11 to 13 and 111 to 113 take "th",
    // while 21 and 101 take "st".
    const Case cases[] = {{1, "1st"},     {2, "2nd"},     {3, "3rd"},      {4, "4th"},     {5, "5th"},
                          {11, "11th"},   {12, "12th"},   {13, "13th"},    {21, "21st"},   {22, "22nd"},
                          {23, "23rd"},   {101, "101st"}, {103, "103rd"},  {111, "111th"}, {112, "112th"},
                          {113, "113th"}, {0, "0th"},     {1000, "1000th"}};
    for (const Case& c : cases)
        EXPECT_EQ(CUtil::GetOrdinalNumber(c.number), c.text) << c.number;
}

TEST(DateNumbers, TruncatedJulianDayNumbers)
{
    // The month counts from 0, as in struct tm, but the year is given in full. Julian days begin
    // at noon, so midnight on 1 January 2000 is 2451544.5, cut to 2451544.
    EXPECT_EQ(CUtil::GetTruncatedJDN(1, 0, 2000), 2451544);
    EXPECT_EQ(CUtil::GetTruncatedJDN(1, 0, 1970), 2440587);
    // Against the calendar arithmetic of the C library, one day a week over
    // four centuries (leap rules of 1700, 1900, 2000 and 2100 included).
    for (long long day = -100000; day < 60000; day += 7)
    {
        time_t seconds = static_cast<time_t>(day * 86400);
        struct tm tm;
        gmtime_r(&seconds, &tm);
        // Day 0 is 1 January 1970, number 2440587, and each later day adds one. ASSERT stops at
        // the first mismatch, which otherwise could repeat for thousands of days.
        ASSERT_EQ(CUtil::GetTruncatedJDN(tm.tm_mday, tm.tm_mon, tm.tm_year + 1900), 2440587 + day)
            << tm.tm_year + 1900 << "-" << tm.tm_mon + 1 << "-" << tm.tm_mday;
    }
}

TEST_F(DateTexts, ReplaceKeywords)
{
    const wxDateTime given = Local(2025, 3, 10, 12);
    struct Case
    {
        const char* text;
        const char* result;
    };
    // Counts are whole units without a sign: 10 March to 1 April is 22 days, so 3 weeks, and the
    // day before gives 1. Adjoining keywords join their results, 1 day and 2 weeks making "12".
    // The impossible 20250230 leaves its keyword as it stands, while 20251301 and a date of seven
    // digits count as the given date and yield 0. Unknown or unclosed keywords stay untouched.
    const Case cases[] = {
        {"[weeks=20250401]", "3"},
        {"[days=20250320] days to go", "10 days to go"},
        {"[years=1980] years", "45 years"},
        {"[months=20240110]", "14"},
        {"[months=20250331]", "0"},
        {"[DAYS=20250309]", "1"},
        {"[daysleft=20250311]", "1"},
        {"[days=20250311][weeks=20250324]", "12"},
        {"[[days=20250311]]", "[1]"},
        {"[nothing]", "[nothing]"},
        {"[day=20250311]", "[day=20250311]"},
        {"[days=20250230]", "[days=20250230]"},
        {"[days=20251301]", "0"},
        {"[days=2025031]", "0"},
        {"[days=20250311", "[days=20250311"},
        {"a]b [x", "a]b [x"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        wxString text = c.text;
        EXPECT_EQ(CUtil::ReplaceKeywords(text, given), c.result);
    }

    // Without "=" the count runs to now.
    wxString text = "[days] days to go, [weeks] weeks";
    wxDateTime inNineDays = CClock::Now() + wxDateSpan::Days(9);
    // Nine days hold one full week; the two days left over are dropped.
    EXPECT_EQ(CUtil::ReplaceKeywords(text, inNineDays), "9 days to go, 1 weeks");
    text = "[years=2000]";
    // An invalid given date is replaced by now, so the count is 2026 - 2000 = 26.
    EXPECT_EQ(CUtil::ReplaceKeywords(text, wxInvalidDateTime),
              wxString::Format("%i", CClock::Now().GetYear() - 2000));
}

TEST_F(DateTexts, ExtractDate)
{
    const wxDateTime given = Local(1999, 6, 15, 10, 30);
    struct Case
    {
        const char* text;
        wxDateTime expected;
    };
    // A bare year replaces just the year and keeps month, day and time of the given date; "YYYY"
    // stands for the current year. A full date comes back at noon. The 30th of February gives an
    // invalid date, but a month of 13, a day or year of zero, or stray letters return the given
    // date unchanged.
    const Case cases[] = {
        {"=YYYY", Local(2026, 6, 15, 10, 30)},
        {"1980", Local(1980, 6, 15, 10, 30)},
        {"=1980", Local(1980, 6, 15, 10, 30)},
        {"20240229", Local(2024, 2, 29, 12)},
        {"20250230", wxInvalidDateTime},
        {"20251301", given},
        {"20250100", given},
        {"00000101", given},
        {"2025ab01", given},
        {"abc", given},
        {"", given},
        {"=", given},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(CUtil::ExtractDate(c.text, given)), Text(c.expected));
    }

    CapturedLog log;
    CUtil::ExtractDate("20251301", given);
    EXPECT_TRUE(log.Contains("Incorrect date format (YYYYMMDD): 20251301")) << log.All();

    // Letters mean the coming date at noon, never a past one (on the day
    // itself the afternoon is past its noon): the next month's when the
    // month is letters, else the next year's.
    const struct
    {
        wxDateTime now;
        // At 11:59 noon is still ahead, so "YYYYMMDD" means today; at 13:00 it means 24 January.
        // "YYYYMM31" stays in December as the 31st is still to come. A written year does not stop
        // the move: "2026MM01" ends in January 2027.
        const char* text;
        wxDateTime expected;
    } coming[] = {
        {Local(2026, 12, 24, 11, 59), "YYYY1224", Local(2026, 12, 24, 12)},
        {Local(2026, 12, 24, 13, 0), "YYYY1224", Local(2027, 12, 24, 12)},
        {Local(2026, 12, 25, 0, 0, 30), "YYYY1224", Local(2027, 12, 24, 12)},
        {Local(2026, 12, 24, 11, 59), "YYYYMMDD", Local(2026, 12, 24, 12)},
        {Local(2026, 12, 24, 13, 0), "YYYYMMDD", Local(2027, 1, 24, 12)},
        {Local(2026, 12, 24, 13, 0), "YYYYMM01", Local(2027, 1, 1, 12)},
        {Local(2026, 12, 24, 13, 0), "YYYYMM31", Local(2026, 12, 31, 12)},
        {Local(2026, 12, 24, 13, 0), "2026MM01", Local(2027, 1, 1, 12)},
        {Local(2026, 12, 31, 23, 59, 50), "YYYY1231", Local(2027, 12, 31, 12)},
    };
    for (const auto& c : coming)
    {
        SCOPED_TRACE(std::string(c.text) + " at " + std::string(Text(c.now).utf8_str()));
        // Each row moves "now" for itself, in place of the fixture's 13:00.
        CClock::SetNow(c.now);
        EXPECT_EQ(Text(CUtil::ExtractDate(c.text, given)), Text(c.expected));
    }
}

TEST_F(DateTexts, Durations)
{
    struct Case
    {
        int minutes;
        const char* text;
    };
    // Parts that are zero are left out, except when the whole duration is zero. Days are the
    // largest unit: 10081 is 7 * 1440 + 1, hence "7 days 1 minute" and no week.
    const Case cases[] = {{0, "0 minutes"}, {1, "1 minute"},          {59, "59 minutes"},
                          {60, "1 hour"},   {61, "1 hour 1 minute"},  {125, "2 hours 5 minutes"},
                          {1440, "1 day"},  {1441, "1 day 1 minute"}, {1500, "1 day 1 hour"},
                          {2880, "2 days"}, {3000, "2 days 2 hours"}, {10081, "7 days 1 minute"}};
    for (const Case& c : cases)
        EXPECT_EQ(CUtil::FormatMinutesToString(c.minutes, false), c.text) << c.minutes;

    m_Config.m_TimeFormat.m_Value = "%H:%M";
    m_Config.m_DateFormat.m_Value = "%Y-%m-%d";
    wxString soon = CUtil::FormatMinutesToString(3 * 1440, true);
    wxDateTime then = CClock::Now() + wxTimeSpan::Minutes(3 * 1440);
    // The end is counted from now: 24 December plus three days gives "3 days (2026-12-27 ",
    // followed by the time.
    EXPECT_TRUE(soon.StartsWith("3 days (" + then.Format("%Y-%m-%d") + " ")) << soon;
    EXPECT_TRUE(soon.EndsWith(")"));
    wxString now = CUtil::FormatMinutesToString(0, true);
    // An end on the same day shows the time alone. The lengths are compared, so a date in the
    // brackets would be noticed whatever the time is.
    EXPECT_EQ(now.length(), wxString("0 minutes (00:00)").length()) << now;
}

TEST_F(DateTexts, ParseTime)
{
    struct Case
    {
        const char* text;
        int hour;
        int minute;
    };
    // Three or four digits are split before the last two, so "930" is 9:30. One or two digits are
    // an hour up to 23 and minutes from there: "24" is 0:24. Values too large are capped, "2500"
    // to hour 23 and "9:75" to minute 59. 12am is hour 0, 12pm stays 12, and a text without digits
    // sets 0:00.
    const Case cases[] = {
        {"9", 9, 0},          {"930", 9, 30},      {"9:30", 9, 30},      {"1230", 12, 30},
        {"45", 0, 45},        {"12am", 0, 0},      {"12pm", 12, 0},      {"7.45 p.m", 19, 45},
        {"2500", 23, 0},      {"9:75", 9, 59},     {"", 0, 0},           {"noon", 0, 0},
        {"8 PM", 20, 0},      {"8:15 A.M", 8, 15}, {"12:34:56", 12, 34}, {"at 7 pm", 19, 0},
        {"11.30 AM", 11, 30}, {"12:05 am", 0, 5},  {"23", 23, 0},        {"24", 0, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        wxDateTime date = Local(2024, 1, 15, 10, 20, 33);
        // Seconds and milliseconds are set to odd values to prove that ParseTime changes nothing
        // but the hour and minute.
        date.SetMillisecond(456);
        CUtil::ParseTime(date, c.text);
        EXPECT_EQ(date.GetHour(), c.hour);
        EXPECT_EQ(date.GetMinute(), c.minute);
        EXPECT_EQ(date.GetSecond(), 33);
        EXPECT_EQ(date.GetMillisecond(), 456);
        EXPECT_EQ(date.FormatISODate(), "2024-01-15");
    }
}

TEST_F(DateTexts, ParseDate)
{
    const wxDateTime today = CClock::Today();
    // Adding 7 before the remainder keeps it from going negative. From Thursday, 24 December 2026,
    // Monday is (1 - 4 + 7) % 7 = 4 days ahead; today's own weekday would give 0 and stay today.
    auto nextWeekday = [&](wxDateTime::WeekDay weekday)
    { return today + wxDateSpan::Days((weekday - today.GetWeekDay() + 7) % 7); };
    // A date far from the others, so a row that expects it proves that nothing was written.
    const wxDateTime unchanged = Local(2001, 2, 3, 4, 5, 6);
    struct Case
    {
        const char* text;
        wxDateTime expected;
    };
    // Dots and hyphens put the day first, slashes the month. A two-digit year is taken literally.
    // An impossible date makes the result invalid, unlike a text without a date, which leaves it
    // alone. Weekday names must stand as words: "Monday," counts, "lemon" and "friday's" do not.
    const Case cases[] = {
        {"lunch tomorrow.", today + wxDateSpan::Day()},
        {"Tomorrow", today + wxDateSpan::Day()},
        {"call today", today},
        {"see you 15.4.", NextOccurrence(4, 15)},
        {"12/25", NextOccurrence(12, 25)},
        {"on 1.2.24", Local(24, 2, 1)},
        {"25-12-2030", Local(2030, 12, 25)},
        {"7/4/2031 fireworks", Local(2031, 7, 4)},
        {"31.2.2025", wxInvalidDateTime},
        {"13/13", wxInvalidDateTime},
        {"meet fri", nextWeekday(wxDateTime::Fri)},
        {"Monday, 9am", nextWeekday(wxDateTime::Mon)},
        {"sun", nextWeekday(wxDateTime::Sun)},
        {"WEDNESDAY", nextWeekday(wxDateTime::Wed)},
        {"no date here", unchanged},
        {"lemon tart", unchanged},
        {"friday's party", unchanged},
        {"", unchanged},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        wxDateTime date = unchanged;
        CUtil::ParseDate(date, c.text);
        EXPECT_EQ(Text(date), Text(c.expected));
    }
}

TEST_P(DateTextsInZone, AddDaysKeepsTheClockTime)
{
    struct Case
    {
        const char* zone;
        wxDateTime start;
        int days;
        const char* expected;
    };
    // A day across a clock change lasts 23 or 25 hours, yet 10:00 stays 10:00. A result inside the
    // skipped hour moves on by an hour, from 02:30 to 03:30. Thirty days from 31 January 2024 end
    // on 1 March, because that February has 29 days.
    const Case cases[] = {
        {"Europe/Berlin", Local(2024, 3, 30, 10), 1, "2024-03-31 10:00:00"},
        {"Europe/Berlin", Local(2024, 10, 26, 10), 1, "2024-10-27 10:00:00"},
        {"Europe/Berlin", Local(2024, 3, 31, 10), -1, "2024-03-30 10:00:00"},
        {"Europe/Berlin", Local(2024, 3, 24, 2, 30), 7, "2024-03-31 03:30:00"},
        {"Europe/Berlin", Local(2024, 10, 20, 2, 30), 7, "2024-10-27 02:30:00"},
        {"Europe/Berlin", Local(2024, 1, 31, 8, 15), 30, "2024-03-01 08:15:00"},
        {"Australia/Sydney", Local(2024, 10, 5, 10), 1, "2024-10-06 10:00:00"},
        {"Australia/Sydney", Local(2024, 4, 6, 10), 1, "2024-04-07 10:00:00"},
        {"Australia/Sydney", Local(2024, 10, 5, 2, 30), 1, "2024-10-06 03:30:00"},
        {"Australia/Sydney", Local(2024, 4, 8, 2, 30), -1, "2024-04-07 02:30:00"},
    };
    for (const Case& c : cases)
    {
        // The start times were built in this run's zone, so rows meant for the other zone would
        // test days without a clock change.
        if (std::string(GetParam()) != c.zone)
            continue;
        SCOPED_TRACE(Text(c.start));
        wxDateTime date = c.start;
        EXPECT_EQ(Text(CUtil::AddDays(date, c.days)), c.expected);
        wxDateTime back = c.start;
        // Subtracting a negative count must equal adding it. The result is read from the argument,
        // which is changed in place.
        CUtil::SubtractDays(back, -c.days);
        EXPECT_EQ(Text(back), c.expected);
    }

    CapturedLog log;
    wxDateTime intoGap =
        GetParam() == std::string("Europe/Berlin") ? Local(2024, 3, 30, 2, 30) : Local(2024, 10, 5, 2, 30);
    CUtil::AddDays(intoGap, 1);
    // One day later 02:30 does not exist in either zone. The hour becomes 3 and the shift is
    // logged.
    EXPECT_EQ(intoGap.GetHour(), 3);
    EXPECT_TRUE(log.Contains("CUtil::AddDays: DST problem. ")) << log.All();

    wxDateTime invalid;
    EXPECT_FALSE(CUtil::AddDays(invalid, 1).IsValid());
    // In Berlin this day has 25 hours: going back by 23:59:59 of elapsed time would end at 01:00,
    // so midnight has to come from the calendar fields.
    wxDateTime evening = Local(2024, 10, 27, 23, 59, 59);
    EXPECT_EQ(Text(CUtil::ResetTime(evening)), "2024-10-27 00:00:00");
}

TEST(DateSorting, CaseInsensitiveCompare)
{
    EXPECT_EQ(CUtil::CaseInsensitiveCompare("Apple", "aPPLE"), 0);
    // By character codes "B" comes before "a", so a negative result here shows that case is
    // ignored. The sign carries the order, as wxArrayString::Sort below needs it.
    EXPECT_LT(CUtil::CaseInsensitiveCompare("apple", "Banana"), 0);
    EXPECT_GT(CUtil::CaseInsensitiveCompare("cherry", "Banana"), 0);
    wxArrayString fruit;
    fruit.Add("banana");
    fruit.Add("Apple");
    fruit.Add("cherry");
    fruit.Sort(CUtil::CaseInsensitiveCompare);
    EXPECT_EQ(fruit[0], "Apple");
    EXPECT_EQ(fruit[2], "cherry");
}
