// The rules of the editor's alarm rows, recurrence page and attachment row
// that need no window, as tables: triggers as amounts and back, VALARMs
// written and read, rules built from and read into every page shape, the
// monthly choices, EXDATEs, thumbnails and attachment names.
#include "AlarmRules.h"
#include "AttachmentRules.h"
#include "RecurrenceRules.h"
#include "TestSupport.h"
#include "TimeConverter.h"
#include "Util.h"

#include <gtest/gtest.h>

#include <libical/ical.h>

#include <memory>
#include <string>

namespace
{
// Fills the CTimeConverter registry once before the first test and empties it after the last. The
// zone lookups further down, such as FindTimeZone("Europe/Berlin"), happen between these two
// calls, so no test sets the registry up for itself.
class RegistryEnvironment : public testing::Environment
{
public:
    void SetUp() override { CTimeConverter::Initialize(); }
    void TearDown() override { CTimeConverter::Clear(); }
};
// The static initializer registers the environment before main runs, which is early enough because
// googletest wants it before RUN_ALL_TESTS. Googletest takes ownership of the object and deletes
// it, so nothing here may do so.
testing::Environment* const g_Registry = testing::AddGlobalTestEnvironment(new RegistryEnvironment);

std::string Text(const wxString& text)
{
    // The std::string copies the bytes while the temporary UTF-8 buffer still lives. Keeping only
    // the pointer would leave it dangling after this statement.
    return std::string(text.utf8_str());
}

// Months are given as people write them, 1 to 12, while wxDateTime counts from 0, so March goes in
// as 3 and becomes 2. The result is a moment in the machine's zone, so a test that sets a zone
// must do so before it calls this.
wxDateTime At(int year, int month, int day, int hour = 0, int minute = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute));
}

// The rule as libical writes it; an expected text goes through the same
// reader and writer, so that only the meaning is compared.
std::string RuleText(const icalrecurrencetype& rule)
{
    // The _r variant returns a buffer that belongs to the caller, hence the free below. The text
    // is copied first, and a null result becomes empty text because a std::string may not be built
    // from null.
    char* text = icalrecurrencetype_as_string_r(const_cast<icalrecurrencetype*>(&rule));
    const std::string result = text ? text : "";
    free(text);
    return result;
}

std::string Canonical(const std::string& text)
{
    return RuleText(icalrecurrencetype_from_string(text.c_str()));
}

// A built rule as libical reads it back (which orders the weekdays).
std::string Built(const icalrecurrencetype& rule)
{
    return Canonical(RuleText(rule));
}

// Owns one parsed libical component for the length of a scope. m_Comp is null when the text does
// not parse. Properties fetched from it stay its property, so they may be used only while this
// object lives and must not be freed separately.
struct Component
{
    explicit Component(const std::string& text) : m_Comp(icalparser_parse_string(text.c_str())) {}
    ~Component()
    {
        if (m_Comp)
            icalcomponent_free(m_Comp);
    }
    // A copy would hold the same pointer, and the second destructor would free the component
    // again.
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    icalcomponent* m_Comp;
};

// An all-day start is a bare date without a zone, so the day shown and the day written are the
// same and no weekday shift can arise between them.
RecurrenceRules::Anchor AllDay(const wxDateTime& day)
{
    RecurrenceRules::Anchor anchor;
    anchor.m_Shown = day;
    anchor.m_Written = day;
    anchor.m_AllDay = true;
    return anchor;
}

// Days are numbered as in wxDateTime, with 0 for Sunday and 6 for Saturday. MonthlyChoices takes
// this function as its test for a day off, which keeps its table independent of any work week set
// elsewhere.
bool Weekend(int day)
{
    return day == 0 || day == 6;
}
} // namespace

// ---- alarms ----

TEST(AlarmTrigger, OffsetsReadAsTheLargestUnitThatDividesThem)
{
    // A trigger is negative before the start, while a row's amount is positive before it, so the
    // sign flips: 600 seconds reads as -10 minutes. -90000 divides by 3600 but not by 86400 and
    // gives 25 hours, not days. Zero would divide by each unit and stays in minutes, and -30, less
    // than a minute, is cut to 0.
    const struct
    {
        int seconds;
        int amount;
        int unit;
    } cases[] = {
        {-5400, 90, AlarmRules::UNIT_MINUTES}, {-7200, 2, AlarmRules::UNIT_HOURS},
        {-172800, 2, AlarmRules::UNIT_DAYS},   {0, 0, AlarmRules::UNIT_MINUTES},
        {-3600, 1, AlarmRules::UNIT_HOURS},    {-86400, 1, AlarmRules::UNIT_DAYS},
        {600, -10, AlarmRules::UNIT_MINUTES},  {-30, 0, AlarmRules::UNIT_MINUTES},
        {-90000, 25, AlarmRules::UNIT_HOURS},  {-2592000, 30, AlarmRules::UNIT_DAYS},
    };
    for (const auto& c : cases)
    {
        const AlarmRules::Amount amount = AlarmRules::FromTrigger(c.seconds);
        EXPECT_EQ(amount.m_Amount, c.amount) << c.seconds;
        EXPECT_EQ(amount.m_Unit, c.unit) << c.seconds;
    }
}

// The reverse of FromTrigger, with an optional cap. Four weeks are 28 * 86400 = 2419200 seconds:
// with the limit 30 days shrink to that value, and 28 days just reach it. An alarm after the
// start, -10 minutes giving +600, passes through the limit unchanged.
TEST(AlarmTrigger, RowsWriteTheirOffsetAndOnlineCalendarsStopAtFourWeeks)
{
    const struct
    {
        int amount;
        int unit;
        bool limit;
        int seconds;
    } cases[] = {
        {90, AlarmRules::UNIT_MINUTES, false, -5400}, {2, AlarmRules::UNIT_HOURS, false, -7200},
        {30, AlarmRules::UNIT_DAYS, false, -2592000}, {30, AlarmRules::UNIT_DAYS, true, -2419200},
        {28, AlarmRules::UNIT_DAYS, true, -2419200},  {-10, AlarmRules::UNIT_MINUTES, true, 600},
        {0, AlarmRules::UNIT_MINUTES, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlarmRules::ToTrigger(c.amount, c.unit, c.limit), c.seconds) << c.amount << " " << c.unit;
}

// Writes a row, checks the raw text and then reads that text back. The sound has three states: a
// file gives ATTACH, silence gives the NOSOUND property, and an empty sound that is not silent
// gives neither, which the first and fourth rows check between them.
TEST(AlarmValarm, EveryKindOfRowIsReadBackAsItWasWritten)
{
    const struct
    {
        int amount;
        int unit;
        int type;
        const char* sound;
        bool silent;
        const char* mustHave;
        const char* mustNotHave;
    } cases[] = {
        {15, AlarmRules::UNIT_MINUTES, 0, "", false, "X-VANTORELLE-ALARM-TYPE:alert", "ATTACH"},
        {2, AlarmRules::UNIT_HOURS, 1, "/home/u/bell.wav", false, "ATTACH:/home/u/bell.wav", "NOSOUND"},
        {3, AlarmRules::UNIT_DAYS, 2, "", true, "X-VANTORELLE-ALARM-NOSOUND:1", "ATTACH"},
        {-10, AlarmRules::UNIT_MINUTES, 0, "", false, "TRIGGER:PT10M", "NOSOUND"},
        {1, AlarmRules::UNIT_DAYS, 1, "/home/u/Glöckchen.wav", false, "X-VANTORELLE-ALARM-TYPE:email", "NOSOUND"},
    };
    for (const auto& c : cases)
    {
        icalcomponent* alarm = AlarmRules::NewAlarm(c.amount, c.unit, c.type, wxString::FromUTF8(c.sound), c.silent,
                                                    false, false);
        // libical hands out a buffer from its own temporary ring, so the text is copied into a
        // string. After that the alarm can be freed and the checks below work on the text alone.
        const std::string text = icalcomponent_as_ical_string(alarm);
        icalcomponent_free(alarm);
        // The action is AUDIO for each type of row. The type itself travels in the X property, so
        // a reader that went by ACTION could not tell an email row from an alert.
        EXPECT_NE(text.find("ACTION:AUDIO"), std::string::npos) << text;
        EXPECT_NE(text.find(c.mustHave), std::string::npos) << text;
        EXPECT_EQ(text.find(c.mustNotHave), std::string::npos) << text;
        // Parsing the text again, instead of reading the component NewAlarm returned, also covers
        // what serializing does to the values, such as the path with an umlaut in the last row.
        Component read(text);
        const AlarmRules::Row row = AlarmRules::ReadAlarm(read.m_Comp);
        EXPECT_EQ(row.m_Amount.m_Amount, c.amount) << text;
        EXPECT_EQ(row.m_Amount.m_Unit, c.unit) << text;
        EXPECT_EQ(row.m_Type, c.type) << text;
        EXPECT_EQ(Text(row.m_Sound), c.sound) << text;
        EXPECT_EQ(row.m_Silent, c.silent) << text;
    }
}

TEST(AlarmValarm, AlarmsOfOtherProgramsReadAsWellAsTheRowCanShowThem)
{
    // The unit column uses plain numbers: 0 for minutes, 1 for hours and 2 for days. The type
    // comes from the X property, whatever the case of its letters, and is 0 where that property is
    // absent, even for a DISPLAY alarm.
    const struct
    {
        const char* alarm;
        int amount;
        int unit;
        int type;
        const char* sound;
    } cases[] = {
        // A display alarm's attachment is no sound.
        {"ACTION:DISPLAY\r\nTRIGGER:-PT30M\r\nATTACH:/tmp/x.wav\r\nDESCRIPTION:Hi\r\n", 30, 0, 0, ""},
        // An absolute trigger and no trigger read as 0 minutes.
        {"ACTION:AUDIO\r\nTRIGGER;VALUE=DATE-TIME:20260312T090000Z\r\n", 0, 0, 0, ""},
        {"ACTION:AUDIO\r\n", 0, 0, 0, ""},
        {"ACTION:AUDIO\r\nTRIGGER:-P2D\r\nX-VANTORELLE-ALARM-TYPE:SMS\r\n", 2, 2, 2, ""},
        {"ACTION:EMAIL\r\nTRIGGER;RELATED=END:-PT1H\r\nX-VANTORELLE-ALARM-TYPE:Email\r\n", 1, 1, 1, ""},
    };
    for (const auto& c : cases)
    {
        // Each table text ends its last line with CRLF, so END:VALARM can follow directly. A new
        // row without that ending would run into the END line and spoil the component.
        Component alarm(std::string("BEGIN:VALARM\r\n") + c.alarm + "END:VALARM\r\n");
        ASSERT_NE(alarm.m_Comp, nullptr) << c.alarm;
        const AlarmRules::Row row = AlarmRules::ReadAlarm(alarm.m_Comp);
        EXPECT_EQ(row.m_Amount.m_Amount, c.amount) << c.alarm;
        EXPECT_EQ(row.m_Amount.m_Unit, c.unit) << c.alarm;
        EXPECT_EQ(row.m_Type, c.type) << c.alarm;
        EXPECT_EQ(Text(row.m_Sound), c.sound) << c.alarm;
    }
}

TEST(AlarmValarm, AlarmsTheRowCannotHoldAreToldAsTheyAre)
{
    // Only the absolute trigger depends on the machine's zone. It has to be fixed before the table
    // and the expected local time are used.
    ScopedTimeZone zone("Europe/Berlin");
    // Empty text means the row can hold the alarm exactly, which takes a fitting reference point,
    // a whole number of minutes and an amount within the control. -PT999H is not a whole number of
    // days and stays 999 hours, which fits. -PT1000H is one too many, and -PT90S is no whole
    // minute, so it is told in seconds.
    const struct
    {
        const char* trigger;
        bool task;
        bool taskStarts; // the task has a DTSTART
        const char* text; // empty: the row shows it
    } cases[] = {
        {"TRIGGER:-PT15M", false, false, ""},
        {"TRIGGER:-P2D", true, false, ""},
        {"TRIGGER:PT10M", false, false, ""},
        {"TRIGGER:-PT999H", false, false, ""},
        // The spin control holds -999 to 999 in the row's unit.
        {"TRIGGER:-PT1000H", false, false, "1000 hours before the event starts."},
        {"TRIGGER:PT1000M", false, false, "1000 minutes after the event starts."},
        {"TRIGGER:-PT1000H", true, false, "1000 hours before the task is due."},
        // A row counts from an event's start, or from a task's due time:
        // the form a task's row writes, with or without a start.
        {"TRIGGER;RELATED=END:-PT5M", false, false, "5 minutes before the event ends."},
        {"TRIGGER;RELATED=END:PT2H", false, false, "2 hours after the event ends."},
        {"TRIGGER;RELATED=END:-P1D", true, false, ""},
        {"TRIGGER;RELATED=END:-PT15M", true, true, ""},
        {"TRIGGER;RELATED=END:-PT90S", true, true, "90 seconds before the task is due."},
        // Without RELATED a task's trigger counts from its start when it has
        // one, from its due time when not.
        {"TRIGGER:-PT15M", true, true, "15 minutes before the task starts."},
        {"TRIGGER;RELATED=START:PT1H", true, true, "1 hour after the task starts."},
        {"TRIGGER;RELATED=START:-PT1H", true, false, ""},
        {"TRIGGER:-PT90S", false, false, "90 seconds before the event starts."},
        // An absolute trigger is a moment, shown in local time.
        {"TRIGGER;VALUE=DATE-TIME:20260312T070000Z", false, false, "At "},
    };
    for (const auto& c : cases)
    {
        Component alarm(std::string("BEGIN:VALARM\r\nACTION:AUDIO\r\n") + c.trigger + "\r\nEND:VALARM\r\n");
        ASSERT_NE(alarm.m_Comp, nullptr) << c.trigger;
        const std::string text = Text(AlarmRules::FixedText(alarm.m_Comp, c.task, c.taskStarts));
        if (std::string(c.text) == "At ")
        {
            // 07:00 UTC on 12 March is 08:00 in Berlin, because summer time starts there only at
            // the end of that month.
            const wxDateTime local = At(2026, 3, 12, 8, 0);
            // The expected sentence is put together with CUtil's own formatting, as the table
            // cannot know how dates and times are written. The entry "At " therefore only marks
            // this case and is not the whole text.
            EXPECT_EQ(text, "At " + Text(CUtil::FormatDate(local, false)) + " " + Text(CUtil::FormatTime(local)) + ".");
        }
        else
            EXPECT_EQ(text, c.text) << c.trigger << (c.task ? " (task)" : "") << (c.taskStarts ? " (start)" : "");
    }
    // Without a trigger there is nothing to tell.
    Component bare("BEGIN:VALARM\r\nACTION:AUDIO\r\nEND:VALARM\r\n");
    EXPECT_TRUE(AlarmRules::FixedText(bare.m_Comp, false).empty());
}

TEST(AlarmLimits, TheChosenCalendarsDecideHowManyRowsThereMayBe)
{
    // The order of the flags matters. The first calendar chooses between 1 and 5 rows, so {0,
    // 0x400} gives 1 and {0x400, 0} gives 5. A 0x800 in either place overrides that with 0, and an
    // empty list gives 1.
    const struct
    {
        std::vector<int> flags;
        int rows;
    } cases[] = {
        {{}, 1},
        {{0x400}, 5},
        {{0}, 1},
        {{0x800}, 0},
        {{0x800, 0}, 0},
        {{0, 0x400}, 1},
        {{0x400, 0}, 5},
        {{0x400, 0x800}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlarmRules::MaxAlarmCount(c.flags), c.rows) << ::testing::PrintToString(c.flags);
}

// ---- recurrence ----

TEST(RecurrenceRule, EveryPageShapeIsWrittenAndReadBack)
{
    ScopedTimeZone zone("Europe/Berlin");
    using namespace RecurrenceRules;
    // Frequencies are 0 daily, 1 weekly, 2 monthly and 3 yearly. A monthly value of -1 means that
    // no monthly choice applies. Two rows may share an anchor: 31 March 2026 is both the fifth and
    // the last Tuesday, so only the page's choice decides between BYDAY=5TU and BYDAY=-1TU.
    struct Case
    {
        const char* name;
        wxDateTime anchor;
        int frequency;
        std::vector<int> weekdays;
        int monthly;
        int end;
        const char* rule;
    };
    const Case cases[] = {
        {"daily", At(2026, 3, 12), 0, {}, -1, END_NEVER, "FREQ=DAILY;INTERVAL=2"},
        {"daily five times", At(2026, 3, 12), 0, {}, -1, END_COUNT, "FREQ=DAILY;COUNT=5;INTERVAL=2"},
        {"weekly", At(2026, 3, 11), 1, {1, 3}, -1, END_NEVER, "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE"},
        {"monthly same day", At(2026, 3, 12), 2, {}, MONTHLY_SAME_DAY, END_NEVER, "FREQ=MONTHLY;INTERVAL=2"},
        {"second Thursday", At(2026, 3, 12), 2, {}, MONTHLY_NTH_WEEKDAY, END_NEVER,
         "FREQ=MONTHLY;INTERVAL=2;BYDAY=2TH"},
        {"fifth Tuesday", At(2026, 3, 31), 2, {}, MONTHLY_NTH_WEEKDAY, END_NEVER, "FREQ=MONTHLY;INTERVAL=2;BYDAY=5TU"},
        {"last Tuesday", At(2026, 3, 31), 2, {}, MONTHLY_LAST_WEEKDAY, END_NEVER,
         "FREQ=MONTHLY;INTERVAL=2;BYDAY=-1TU"},
        {"first weekday", At(2026, 3, 2), 2, {}, MONTHLY_FIRST_WORKDAY, END_NEVER,
         "FREQ=MONTHLY;INTERVAL=2;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1"},
        {"last weekday", At(2026, 3, 31), 2, {}, MONTHLY_LAST_WORKDAY, END_NEVER,
         "FREQ=MONTHLY;INTERVAL=2;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"},
        {"last day", At(2026, 3, 31), 2, {}, MONTHLY_LAST_DAY, END_NEVER, "FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=-1"},
        {"yearly", At(2026, 3, 12), 3, {}, -1, END_NEVER, "FREQ=YEARLY;INTERVAL=2;BYMONTH=3;BYMONTHDAY=12"},
        {"until a day", At(2026, 3, 12), 0, {}, -1, END_UNTIL, "FREQ=DAILY;UNTIL=20260630;INTERVAL=2"},
    };
    for (const Case& c : cases)
    {
        Page page;
        page.m_Repeat = true;
        page.m_Interval = 2;
        page.m_Frequency = c.frequency;
        for (int day : c.weekdays)
            page.m_Weekdays[day] = true;
        // A weekly page carries the weekday of its start, because PageShowsRule turns down a BYDAY
        // list without it, as the BYDAY=MO case for a Thursday start shows further down. For other
        // frequencies the flag is cleared.
        page.m_Weekdays[c.anchor.GetWeekDay()] = c.frequency == 1;
        page.m_Monthly = c.monthly;
        page.m_End = c.end;
        // Count and end date are filled in for each case, though m_End selects at most one of
        // them. This also proves that BuildRule ignores the values of the ends not chosen: a rule
        // with END_NEVER must come out without COUNT and UNTIL.
        page.m_Count = 5;
        page.m_Until = At(2026, 6, 30);
        const Anchor anchor = AllDay(c.anchor);
        const icalrecurrencetype rule = BuildRule(page, anchor);
        EXPECT_EQ(Built(rule), Canonical(c.rule)) << c.name;

        // Reads the rule as BuildRule left it, not the canonical copy, so the two functions are
        // tested directly against each other with the same anchor.
        const Page read = ReadRule(rule, anchor);
        EXPECT_TRUE(read.m_Repeat) << c.name;
        EXPECT_EQ(read.m_Frequency, c.frequency) << c.name;
        EXPECT_EQ(read.m_Interval, 2) << c.name;
        EXPECT_EQ(read.m_End, c.end) << c.name;
        if (c.frequency == 2)
            EXPECT_EQ(read.m_Monthly, c.monthly) << c.name;
        // Weekday flags belong to weekly rules alone. A monthly BYDAY=MO,TU,WE,TH,FR must not
        // leave ticks in the weekly part of the page.
        for (int day = 0; day < 7; day++)
            EXPECT_EQ(read.m_Weekdays[day], c.frequency == 1 && page.m_Weekdays[day]) << c.name << " " << day;
        if (c.end == END_UNTIL)
            EXPECT_TRUE(read.m_Until.IsSameDate(At(2026, 6, 30))) << c.name;
        // What the page writes must also count as something the page can show whole.
        EXPECT_TRUE(PageShowsRule(rule, anchor)) << c.name;
    }
}

TEST(RecurrenceRule, TheEndOfATimedRuleIsTheLastDaysEndInUtcOrFloating)
{
    ScopedTimeZone zone("Europe/Berlin");
    using namespace RecurrenceRules;
    Page page;
    page.m_Repeat = true;
    page.m_Frequency = 0;
    page.m_End = END_UNTIL;
    page.m_Until = At(2026, 6, 30);
    Anchor anchor;
    // The start is 14:00 on Berlin's clock and 13:00 as written, that is, in UTC. The two fields
    // differ by the offset in March, which is one hour.
    anchor.m_Shown = At(2026, 3, 12, 14, 0);
    anchor.m_Written = At(2026, 3, 12, 13, 0);
    // The last day ends at 23:59:59 in Berlin, where June is two hours ahead of UTC, hence
    // 21:59:59Z. Using the start's offset of one hour would give 22:59:59Z, so the offset has to
    // be that of the end day.
    EXPECT_EQ(Built(BuildRule(page, anchor)), Canonical("FREQ=DAILY;UNTIL=20260630T215959Z"));
    anchor.m_Written = anchor.m_Shown;
    anchor.m_Floating = true;
    // A floating start has no zone to convert from, so UNTIL is the plain end of the day without
    // the Z.
    EXPECT_EQ(Built(BuildRule(page, anchor)), Canonical("FREQ=DAILY;UNTIL=20260630T235959"));

    // A start shown in its own zone ends at the end of that zone's day,
    // whatever the machine's zone, and is read back on that day.
    icaltimezone* sydney = CTimeConverter::FindTimeZone("Australia/Sydney", false);
    ASSERT_NE(sydney, nullptr);
    anchor.m_Floating = false;
    anchor.m_ShownZone = sydney;
    const icalrecurrencetype rule = BuildRule(page, anchor);
    // Sydney is ten hours ahead of UTC in June, so its day ends at 13:59:59Z. m_ShownZone takes
    // precedence over the machine's zone here, which would have given 21:59:59Z.
    EXPECT_EQ(Built(rule), Canonical("FREQ=DAILY;UNTIL=20260630T135959Z"));
    EXPECT_TRUE(ReadRule(rule, anchor).m_Until.IsSameDate(At(2026, 6, 30)));
}

TEST(RecurrenceRule, WeekdaysOfAUtcStartThatLiesOnTheDayBeforeAreShiftedBothWays)
{
    // Monday 00:30 at UTC+2 is Sunday 22:30 in UTC.
    ScopedTimeZone zone("Etc/GMT-2");
    using namespace RecurrenceRules;
    // BYDAY counts in the zone the start is written in, so weekdays chosen on the shown clock move
    // by the distance between the two dates. Here that is one day back: 1 (Monday) becomes 0 (SU)
    // and 5 (Friday) becomes 4 (TH). ReadRule adds the day again, so the page ticks Monday and
    // Friday.
    Anchor anchor;
    anchor.m_Shown = At(2026, 3, 16, 0, 30);
    anchor.m_Written = At(2026, 3, 15, 22, 30);
    Page page;
    page.m_Repeat = true;
    page.m_Frequency = 1;
    page.m_Weekdays[1] = true; // Monday
    page.m_Weekdays[5] = true; // Friday
    const icalrecurrencetype rule = BuildRule(page, anchor);
    EXPECT_EQ(Built(rule), Canonical("FREQ=WEEKLY;BYDAY=SU,TH"));
    const Page read = ReadRule(rule, anchor);
    for (int day = 0; day < 7; day++)
        EXPECT_EQ(read.m_Weekdays[day], day == 1 || day == 5) << day;
    EXPECT_TRUE(PageShowsRule(rule, anchor));

    // The same clock time without the shift (a start written in its zone).
    anchor.m_Written = anchor.m_Shown;
    // With both dates equal the shift is zero, although the start is just as close to midnight as
    // before.
    EXPECT_EQ(Built(BuildRule(page, anchor)), Canonical("FREQ=WEEKLY;BYDAY=MO,FR"));
}

TEST(RecurrenceRule, RulesThePageCannotShowWholeAreToldApart)
{
    ScopedTimeZone zone("Europe/Berlin");
    using namespace RecurrenceRules;
    // Thursday 12 March 2026, the second Thursday.
    const Anchor anchor = AllDay(At(2026, 3, 12));
    // A rule is shown whole only if nothing would be lost or changed on the page. BYDAY=3TH is
    // read as "nth weekday" but not shown, because a start on the second Thursday stands for 2TH.
    // A WKST=SU, a second month or an hour list has no field at all. An hourly rule has no
    // matching frequency and reads as not repeating.
    const struct
    {
        const char* rule;
        bool shown;
        bool repeat;
        int monthly;
        int end;
    } cases[] = {
        {"FREQ=DAILY", true, true, -1, END_NEVER},
        {"FREQ=WEEKLY", true, true, -1, END_NEVER},
        {"FREQ=WEEKLY;BYDAY=TH,SA", true, true, -1, END_NEVER},
        {"FREQ=WEEKLY;BYDAY=MO", false, true, -1, END_NEVER},
        {"FREQ=WEEKLY;BYDAY=TH;WKST=SU", false, true, -1, END_NEVER},
        {"FREQ=MONTHLY;BYDAY=2TH", true, true, MONTHLY_NTH_WEEKDAY, END_NEVER},
        {"FREQ=MONTHLY;BYDAY=3TH", false, true, MONTHLY_NTH_WEEKDAY, END_NEVER},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=2", false, true, -1, END_NEVER},
        {"FREQ=MONTHLY;BYMONTH=1,7", false, true, MONTHLY_SAME_DAY, END_NEVER},
        {"FREQ=MONTHLY;BYMONTHDAY=12,26", false, true, MONTHLY_SAME_DAY, END_NEVER},
        {"FREQ=YEARLY", true, true, -1, END_NEVER},
        {"FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=12", true, true, -1, END_NEVER},
        {"FREQ=YEARLY;BYMONTH=3,9", false, true, -1, END_NEVER},
        {"FREQ=HOURLY;INTERVAL=6", false, false, -1, END_NEVER},
        {"FREQ=DAILY;BYHOUR=9,17", false, true, -1, END_NEVER},
        {"FREQ=DAILY;COUNT=4", true, true, -1, END_COUNT},
        {"FREQ=DAILY;UNTIL=20260401", true, true, -1, END_UNTIL},
    };
    for (const auto& c : cases)
    {
        const icalrecurrencetype rule = icalrecurrencetype_from_string(c.rule);
        EXPECT_EQ(PageShowsRule(rule, anchor), c.shown) << c.rule;
        // ReadRule also fills a page for rules that cannot be shown, with the parts it recognizes:
        // BYMONTHDAY=12,26 comes back as "same day". Its result alone does not tell that something
        // was dropped, so PageShowsRule has to be asked as well.
        const Page page = ReadRule(rule, anchor);
        EXPECT_EQ(page.m_Repeat, c.repeat) << c.rule;
        if (page.m_Frequency == 2)
            EXPECT_EQ(page.m_Monthly, c.monthly) << c.rule;
        EXPECT_EQ(page.m_End, c.end) << c.rule;
    }
}

TEST(RecurrenceMonthly, TheAnchorDateDecidesWhichChoicesAreOffered)
{
    using namespace RecurrenceRules;
    // MonthlyChoices returns a set of bits in which the bit number is the value of the MONTHLY_
    // constant, so several choices can be offered at once.
    const int same = 1 << MONTHLY_SAME_DAY, nth = 1 << MONTHLY_NTH_WEEKDAY, last = 1 << MONTHLY_LAST_WEEKDAY,
              firstWork = 1 << MONTHLY_FIRST_WORKDAY, lastWork = 1 << MONTHLY_LAST_WORKDAY,
              lastDay = 1 << MONTHLY_LAST_DAY;
    // A weekday is the last of its kind when seven days later is another month: 29 + 7 passes 31
    // May, 10 + 7 stays in March. The first workday needs only days off before it: Monday 3 August
    // 2026 follows a Saturday and a Sunday and qualifies, while Tuesday 3 March follows a working
    // Monday and does not. Same day and nth weekday are offered in each row.
    const struct
    {
        const char* name;
        wxDateTime day;
        int choices;
    } cases[] = {
        {"Wednesday the 31st", At(2025, 12, 31), same | nth | last | lastWork | lastDay},
        {"the 10th", At(2026, 3, 10), same | nth},
        {"Monday the 3rd after a weekend", At(2026, 8, 3), same | nth | firstWork},
        {"Tuesday the 3rd", At(2026, 3, 3), same | nth},
        {"Monday the 2nd after a Sunday", At(2026, 3, 2), same | nth | firstWork},
        {"Friday the 29th before a weekend", At(2026, 5, 29), same | nth | last | lastWork},
        {"Saturday the 1st", At(2026, 8, 1), same | nth},
        {"Sunday the 31st", At(2026, 5, 31), same | nth | last | lastDay},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonthlyChoices(c.day, Weekend), c.choices) << c.name;
}

// Gives the property's line without its line ending, so that it can be compared with a table
// entry. Null becomes empty text, which lets a missing property show up as a failed comparison.
std::string PropertyText(icalproperty* property)
{
    if (!property)
        return std::string();
    std::string text = icalproperty_as_ical_string(property);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

TEST(RecurrenceException, NewExceptionsNameTheOccurrenceOfTheShownDayInTheStartsOwnForm)
{
    // The machine's zone plays no part: the page shows the start's own
    // clock (a UTC start the clock of the zone the editor shows it in).
    for (const char* machine : {"UTC", "Pacific/Auckland", "America/Los_Angeles"})
    {
        // Set inside the loop, ahead of the table, because the table's dates are moments in the
        // current zone. A table shared between the passes would show other days and hours after
        // the zone changes.
        ScopedTimeZone zone(machine);
        const struct
        {
            const char* start;
            wxDateTime shown;   // the start as the fields show it
            wxDateTime written; // its clock as DTSTART holds it
            bool allDay;
            wxDateTime day; // the exception day the page lists
            const char* exdate;
        } cases[] = {
            {"DTSTART;VALUE=DATE:20260312", At(2026, 3, 12), At(2026, 3, 12), true, At(2026, 3, 19),
             "EXDATE;VALUE=DATE:20260319"},
            {"DTSTART:20260312T130000Z", At(2026, 3, 12, 14, 0), At(2026, 3, 12, 13, 0), false,
             At(2026, 3, 19), "EXDATE:20260319T130000Z"},
            {"DTSTART:20260312T140000", At(2026, 3, 12, 14, 0), At(2026, 3, 12, 14, 0), false,
             At(2026, 3, 19), "EXDATE:20260319T140000"},
            {"DTSTART;TZID=Europe/Berlin:20261203T083000", At(2026, 12, 3, 8, 30), At(2026, 12, 3, 8, 30),
             false, At(2026, 12, 31), "EXDATE;TZID=Europe/Berlin:20261231T083000"},
            {"DTSTART;TZID=America/New_York:20260312T090000", At(2026, 3, 12, 9, 0), At(2026, 3, 12, 9, 0),
             false, At(2026, 3, 19), "EXDATE;TZID=America/New_York:20260319T090000"},
            // Shown on Friday 10:30 in Auckland, written Thursday 21:30 UTC.
            {"DTSTART:20260604T223000Z", At(2026, 6, 5, 10, 30), At(2026, 6, 4, 22, 30), false,
             At(2026, 6, 12), "EXDATE:20260611T223000Z"},
        };
        for (const auto& c : cases)
        {
            Component event(std::string("BEGIN:VEVENT\r\nUID:x\r\n") + c.start + "\r\nEND:VEVENT\r\n");
            // The property stays with the event. NewException takes it as the model for the form
            // of the result: a date, UTC, floating or with the same TZID.
            icalproperty* start = icalcomponent_get_first_property(event.m_Comp, ICAL_DTSTART_PROPERTY);
            ASSERT_NE(start, nullptr) << c.start;
            RecurrenceRules::Anchor anchor;
            anchor.m_Shown = c.shown;
            anchor.m_Written = c.written;
            anchor.m_AllDay = c.allDay;
            // The day comes from the page and the clock from m_Written, moved by the days between
            // shown and written date. With a start shown on 5 June and written on 4 June, the
            // listed 12 June becomes 11 June at 22:30 UTC.
            icalproperty* exdate = RecurrenceRules::NewException(start, c.day, anchor);
            EXPECT_EQ(PropertyText(exdate), c.exdate) << c.start << " on " << machine;
            // The new property has not been added to any component, so it still belongs to the
            // caller.
            if (exdate)
                icalproperty_free(exdate);
        }
    }
}

TEST(RecurrenceException, ExceptionsThatNamedAnOccurrenceMoveWithTheStartOthersStayAsWritten)
{
    // Far from the zones in the table on purpose: a conversion that used the machine's clock by
    // mistake would land on another day or hour.
    ScopedTimeZone zone("Pacific/Auckland");
    // The events have no RRULE, so whether an exclusion names an occurrence is judged by its clock
    // in the old start's zone and by not lying before that start. 06:30 UTC on 1 July is 08:30 in
    // Berlin and matches a June start at 08:30. The same exclusion lies before a start in October
    // and is kept.
    const struct
    {
        const char* oldStart;
        const char* newStart;
        const char* exdate;
        const char* moved;
    } cases[] = {
        // Half an hour later in the start's own zone, across a change of
        // daylight saving time between the start and the exception.
        {"DTSTART;TZID=Europe/Berlin:20261015T083000", "DTSTART;TZID=Europe/Berlin:20261015T090000",
         "EXDATE;TZID=Europe/Berlin:20261119T083000", "EXDATE;TZID=Europe/Berlin:20261119T090000"},
        // An exclusion in UTC that names 08:30 in Berlin is written like the
        // new start.
        {"DTSTART;TZID=Europe/Berlin:20260615T083000", "DTSTART;TZID=Europe/Berlin:20260615T090000",
         "EXDATE:20260701T063000Z", "EXDATE;TZID=Europe/Berlin:20260701T090000"},
        // One day later: the exclusion moves a day.
        {"DTSTART;TZID=Europe/Berlin:20261015T083000", "DTSTART;TZID=Europe/Berlin:20261016T083000",
         "EXDATE;TZID=Europe/Berlin:20261203T083000", "EXDATE;TZID=Europe/Berlin:20261204T083000"},
        // Names no occurrence (another time, or before the start): kept.
        {"DTSTART;TZID=Europe/Berlin:20261015T083000", "DTSTART;TZID=Europe/Berlin:20261015T090000",
         "EXDATE:20260701T063000Z", "EXDATE:20260701T063000Z"},
        {"DTSTART;TZID=Europe/Berlin:20261015T083000", "DTSTART;TZID=Europe/Berlin:20261015T090000",
         "EXDATE;TZID=Europe/Berlin:20261210T070000", "EXDATE;TZID=Europe/Berlin:20261210T070000"},
        {"DTSTART;TZID=Europe/Berlin:20261015T083000", "DTSTART;TZID=Europe/Berlin:20261015T090000",
         "EXDATE;TZID=Europe/Berlin:20261008T083000", "EXDATE;TZID=Europe/Berlin:20261008T083000"},
        // The start unchanged: the exclusion as it was written.
        {"DTSTART;TZID=Europe/Berlin:20260615T083000", "DTSTART;TZID=Europe/Berlin:20260615T083000",
         "EXDATE:20260701T063000Z", "EXDATE:20260701T063000Z"},
        // In UTC the day before the day Sydney's clock shows.
        {"DTSTART;TZID=Australia/Sydney:20260924T083000", "DTSTART;TZID=Australia/Sydney:20260924T091500",
         "EXDATE:20261231T213000Z", "EXDATE;TZID=Australia/Sydney:20270101T091500"},
        // UTC and floating series.
        {"DTSTART:20260604T223000Z", "DTSTART:20260604T233000Z", "EXDATE:20260618T223000Z",
         "EXDATE:20260618T233000Z"},
        {"DTSTART:20261001T083000", "DTSTART:20261001T090000", "EXDATE:20261015T083000",
         "EXDATE:20261015T090000"},
        // Dates move by days; a timed series made all-day and back.
        {"DTSTART;VALUE=DATE:20260604", "DTSTART;VALUE=DATE:20260605", "EXDATE;VALUE=DATE:20260618",
         "EXDATE;VALUE=DATE:20260619"},
        {"DTSTART;TZID=Europe/Berlin:20260604T083000", "DTSTART;VALUE=DATE:20260604",
         "EXDATE;TZID=Europe/Berlin:20260618T083000", "EXDATE;VALUE=DATE:20260618"},
        {"DTSTART;VALUE=DATE:20260604", "DTSTART:20260605T091500Z", "EXDATE;VALUE=DATE:20260618",
         "EXDATE:20260619T091500Z"},
    };
    for (const auto& c : cases)
    {
        Component event(std::string("BEGIN:VEVENT\r\nUID:x\r\n") + c.oldStart + "\r\n" + c.exdate +
                        "\r\nEND:VEVENT\r\n");
        Component moved(std::string("BEGIN:VEVENT\r\nUID:x\r\n") + c.newStart + "\r\nEND:VEVENT\r\n");
        icalproperty* oldStart = icalcomponent_get_first_property(event.m_Comp, ICAL_DTSTART_PROPERTY);
        icalproperty* exdate = icalcomponent_get_first_property(event.m_Comp, ICAL_EXDATE_PROPERTY);
        icalproperty* newStart = icalcomponent_get_first_property(moved.m_Comp, ICAL_DTSTART_PROPERTY);
        ASSERT_TRUE(oldStart && exdate && newStart) << c.exdate;
        // The old start is passed as a time, since it only serves to compare and to measure the
        // shift in days. The new one is passed as a property because its VALUE and TZID also set
        // the form of the result. From 4 June to 5 June 09:15 UTC, the date 18 June becomes 19
        // June at 09:15 UTC.
        icalproperty* result =
            RecurrenceRules::MovedException(exdate, CTimeConverter::GetPropertyTime(oldStart), newStart);
        EXPECT_EQ(PropertyText(result), c.moved) << c.oldStart << " -> " << c.newStart << " " << c.exdate;
        // The result is a property of its own even where the exclusion is kept as written. Were it
        // the exdate itself, it would be freed here and once more with the event.
        if (result)
            icalproperty_free(result);
    }
}

TEST(RecurrenceException, AnExceptionIsListedOnTheDayTheFieldsClockShows)
{
    ScopedTimeZone zone("Pacific/Auckland");
    icaltimezone* berlin = CTimeConverter::FindTimeZone("Europe/Berlin", false);
    ASSERT_NE(berlin, nullptr);
    // 20:00 in Berlin is the next morning in Auckland.
    const icaltimetype evening = CTimeConverter::IcalTimeFromFields(2026, 12, 10, 20, 0, 0, berlin);
    // With a zone given, the day is read on that zone's clock, so 20:00 in Berlin stays on the
    // 10th.
    EXPECT_TRUE(RecurrenceRules::ShownDay(evening, berlin).IsSameDate(At(2026, 12, 10)));
    // Without a zone the machine's clock counts: 20:00 in Berlin is 19:00 UTC and 08:00 on the
    // 11th in Auckland, thirteen hours ahead in December.
    EXPECT_TRUE(RecurrenceRules::ShownDay(evening, nullptr).IsSameDate(At(2026, 12, 11)));
    // A bare date and, below, a floating time name no zone, so their day is taken as it stands,
    // even at 23:00.
    EXPECT_TRUE(
        RecurrenceRules::ShownDay(icaltime_from_string("20261210"), berlin).IsSameDate(At(2026, 12, 10)));
    EXPECT_TRUE(RecurrenceRules::ShownDay(icaltime_from_string("20261210T230000"), berlin)
                    .IsSameDate(At(2026, 12, 10)));
}

TEST(RecurrenceException, AddingAnExceptionMovesThePickerToTheNextOccurrence)
{
    // The given day serves as the start of the rule, and the answer is the next day the rule
    // yields after it. A step may cross a month, 30 March plus 3 days being 2 April, or change the
    // day number, 31 January to 28 February. COUNT=1 is used up by the day itself and leaves an
    // invalid date.
    const struct
    {
        const char* rule;
        wxDateTime day;
        wxDateTime next;
    } cases[] = {
        {"FREQ=WEEKLY;BYDAY=TH", At(2026, 3, 12), At(2026, 3, 19)},
        {"FREQ=DAILY;INTERVAL=3", At(2026, 3, 30), At(2026, 4, 2)},
        {"FREQ=MONTHLY;BYMONTHDAY=-1", At(2026, 1, 31), At(2026, 2, 28)},
        {"FREQ=DAILY;COUNT=1", At(2026, 3, 12), wxInvalidDateTime},
    };
    for (const auto& c : cases)
    {
        const wxDateTime next = RecurrenceRules::NextOccurrence(icalrecurrencetype_from_string(c.rule), c.day);
        // Validity is compared first, as IsSameDate has a meaning only for valid dates. The case
        // without a next occurrence ends with this check.
        EXPECT_EQ(next.IsValid(), c.next.IsValid()) << c.rule;
        if (c.next.IsValid())
            EXPECT_TRUE(next.IsSameDate(c.next)) << c.rule << " " << next.FormatISODate();
    }
}

// ---- attachments ----

TEST(AttachmentName, StoredVersionsAreShownUnderTheirOwnName)
{
    // The name is cut at the tilde along with all that follows, so "report~2.pdf" loses its
    // extension too. A backslash before the tilde makes it part of the name and is itself dropped:
    // the C++ text "a\\~b.pdf" is a\~b.pdf. In "~1" the cut would leave nothing, so the name stays
    // whole.
    const struct
    {
        const char* file;
        const char* shown;
    } cases[] = {
        {"report.pdf~2", "report.pdf"}, {"report~2.pdf", "report"}, {"a\\~b.pdf", "a~b.pdf"},
        {"plain.txt", "plain.txt"},     {"~1", "~1"},               {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(AttachmentRules::DisplayName(c.file)), c.shown) << c.file;
}

TEST(AttachmentName, ANameFromAnItemNamesNoOtherFolder)
{
    // Checks properties of the result, not an exact spelling, so the replacement for a separator
    // may change freely. What must hold is that the name is not empty, even for "" and "..", and
    // has no slash, backslash or double dot anywhere.
    for (const char* name : {"../../.bashrc", "a/b.txt", "..", "c\\..\\d", ""})
    {
        const wxString safe = AttachmentRules::SafeFileName(name);
        EXPECT_FALSE(safe.empty()) << name;
        EXPECT_EQ(safe.Find('/'), wxNOT_FOUND) << name;
        EXPECT_EQ(safe.Find('\\'), wxNOT_FOUND) << name;
        EXPECT_EQ(safe.Find(".."), wxNOT_FOUND) << name;
    }
    // An ordinary name passes unchanged, including its space and its single dot.
    EXPECT_EQ(Text(AttachmentRules::SafeFileName("photo 1.jpg")), "photo 1.jpg");
}

TEST(AttachmentThumbnail, TheLongerSideShrinksToTheEdgeOfTheSetting)
{
    const struct
    {
        int setting;
        // Settings 0 to 3 double the edge from 32 to 256 pixels. Values outside that range, such
        // as 7 or -1, fall back to 64.
        int edge;
    } edges[] = {{0, 32}, {1, 64}, {2, 128}, {3, 256}, {7, 64}, {-1, 64}};
    for (const auto& e : edges)
        EXPECT_EQ(AttachmentRules::ThumbnailEdge(e.setting), e.edge) << e.setting;

    // Both sides are scaled by the same factor and fractions are cut: 300x200 at edge 32 gives 200
    // * 32 / 300 = 21.3, so 21. For 5000x10 the short side would come to 0 and is raised to 1, as
    // an image needs at least one pixel. Images smaller than the edge, like 20x10, are not
    // enlarged.
    const struct
    {
        wxSize image;
        int edge;
        wxSize thumbnail;
    } cases[] = {
        {wxSize(1000, 500), 64, wxSize(64, 32)}, {wxSize(500, 1000), 64, wxSize(32, 64)},
        {wxSize(100, 100), 64, wxSize(64, 64)},  {wxSize(20, 10), 64, wxSize(20, 10)},
        {wxSize(300, 200), 32, wxSize(32, 21)},  {wxSize(5000, 10), 64, wxSize(64, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttachmentRules::ThumbnailSize(c.image, c.edge), c.thumbnail)
            << c.image.GetWidth() << "x" << c.image.GetHeight();

    // Extensions are given without the dot and compared whole, without regard to case. Neither a
    // beginning such as "jpe" nor a longer word such as "pngx" counts.
    for (const char* extension : {"png", "JPG", "jpeg", "Png"})
        EXPECT_TRUE(AttachmentRules::HasThumbnail(extension)) << extension;
    for (const char* extension : {"gif", "jpe", "", "pngx"})
        EXPECT_FALSE(AttachmentRules::HasThumbnail(extension)) << extension;
}
