// The relative date texts of list headers, with today pinned to Wednesday
// 10 June 2026 and the week starting on Monday unless a case says otherwise.

#include "Clock.h"
#include "Config.h"
#include "ItemList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The settings are kept by skin and window name. These two names are the pair the tests pass to
// Set, so a value set there applies to this window.
class Window : public IWindowKey
{
public:
    wxString GetSkinName() const override { return "Skin"; }
    wxString GetWindowID() const override { return "List"; }
};

// The time is 15:30 while the fixture's clock stands at 9:00, so the texts must count calendar
// days: 8 June 15:30 is only 41.5 hours back, yet %D gives -2.
wxDateTime June(int day)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Jun, 2026, 15, 30);
}

wxDateTime May(int day)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::May, 2026);
}

class DateTexts : public ::testing::Test
{
protected:
    DateTexts()
    {
        m_Core.m_Config = &m_Config;
        SetCoreServices(&m_Core);
    }
    // The services point into this fixture, so they are withdrawn before its members are
    // destroyed.
    ~DateTexts() override { SetCoreServices(nullptr); }

    wxString Text(const wxDateTime& date, const wxString& format = wxString())
    {
        return CItemList::CreateStringFromDate(date, &m_Window, format);
    }
    void AgeFromStartOfWeek(bool on) { m_Config.m_EventListAgeFromStartOfWeek.Set("Skin", "List", on); }

    FakeCoreServices m_Core;
    CConfig m_Config{false};
    Window m_Window;
    ScopedClock m_Clock{wxDateTime(10, wxDateTime::Jun, 2026, 9, 0)};
};

TEST_F(DateTexts, RelativeNamesByWeekRuleTable)
{
    // The two rules part where the week boundary is nearer than seven days: Monday 15 June is 5
    // days ahead but past Sunday the 14th, so it is "Monday next week" by weeks and plain "Monday"
    // by days. The day right before the week's start, 7 June, is "Last Sunday" under both.
    const struct
    {
        wxDateTime date;
        const char* fromStartOfWeek;
        const char* byDays;
    } cases[] = {
        {June(10), "Today", "Today"},
        {June(11), "Tomorrow", "Tomorrow"},
        {June(9), "Yesterday", "Yesterday"},
        {June(12), "Friday", "Friday"},
        {June(15), "Monday next week", "Monday"},
        {June(17), "Wednesday next week", "Wednesday next week"},
        {June(22), "Monday in 2 weeks", "Monday in 2 weeks"},
        {June(24), "Wednesday in 2 weeks", "Wednesday in 2 weeks"},
        {June(8), "Last Monday", "Last Monday"},
        {June(7), "Last Sunday", "Last Sunday"},
        {June(6), "Saturday last week", "Last Saturday"},
        {June(3), "Wednesday last week", "Wednesday last week"},
        {May(30), "Saturday 2 weeks ago", "Saturday 2 weeks ago"},
    };
    for (const auto& entry : cases)
    {
        // All rows share one config, so each sets the rule anew; the row before left it off.
        AgeFromStartOfWeek(true);
        EXPECT_EQ(Text(entry.date), entry.fromStartOfWeek) << entry.date.FormatISODate();
        AgeFromStartOfWeek(false);
        EXPECT_EQ(Text(entry.date), entry.byDays) << entry.date.FormatISODate();
    }
}

TEST_F(DateTexts, TheFirstWeekdayMovesTheWeekBoundary)
{
    // With Sunday first, Sunday 14 June starts next week and Saturday 13
    // June is still this week.
    m_Config.m_FirstWeekday.Set("Skin", "List", 0);
    EXPECT_EQ(Text(June(13)), "Saturday");
    EXPECT_EQ(Text(June(14)), "Sunday next week");
    // The week now starts on 7 June and the 6th is the day right before it, hence not "Saturday
    // last week" as in the Monday table.
    EXPECT_EQ(Text(June(6)), "Last Saturday");
}

TEST_F(DateTexts, YearBoundariesAreDays)
{
    {
        // Only one hour lies between the two times, but midnight does too. The block ends this
        // clock before the next is made.
        ScopedClock clock(wxDateTime(31, wxDateTime::Dec, 2026, 23, 0));
        EXPECT_EQ(Text(wxDateTime(1, wxDateTime::Jan, 2027)), "Tomorrow");
    }
    ScopedClock clock(wxDateTime(1, wxDateTime::Jan, 2027, 0, 30));
    EXPECT_EQ(Text(wxDateTime(31, wxDateTime::Dec, 2026)), "Yesterday");
}

TEST_F(DateTexts, UserFormatsWithTheListCodes)
{
    // %HE brings its own blank, after "Last" or before "next week", so "%HS%HE" needs none between
    // the codes; for Friday 12 June it is empty. %D is the signed number of days from today, not
    // the date strftime makes of it.
    const struct
    {
        wxDateTime date;
        const char* format;
        const char* text;
    } cases[] = {
        {June(15), "%HS, %d.%m.", "Monday, 15.06."},
        {June(15), "%HF", "Monday next week"},
        {June(15), "%HS%HE", "Monday next week"},
        {June(15), "%D", "5"},
        {June(8), "%HE%HS", "Last Monday"},
        {June(8), "%D", "-2"},
        {June(10), "%HS %B %Y", "Today June 2026"},
        {June(12), "%HE|%HS", "|Friday"},
        // Formats equal to "Default" are the empty format.
        {June(15), "DEFAULT", "Monday next week"},
        {June(15), "default", "Monday next week"},
        // A format's own %1 and %2 are dropped.
        {June(15), "%1x%2%HS", "xMonday"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Text(entry.date, entry.format), entry.text) << entry.format;
}

TEST_F(DateTexts, WithoutSettingsTheDefaultsApply)
{
    SetCoreServices(nullptr);
    // The default is the week rule: counting by days would give "Monday".
    EXPECT_EQ(Text(June(15)), "Monday next week");
    SetCoreServices(&m_Core);
}
} // namespace
