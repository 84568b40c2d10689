// The calendar handler base: its defaults, the capability check that the
// editors use, and copying a calendar's options.
#include "CalendarHandler.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>

// The handler gets a null config here, so these defaults come from construction alone. Name and
// plug-in name are the only values taken from the arguments.
TEST(CalendarHandler, NewHandlerHasTheDefaultOptions)
{
    CCalendarHandler handler(nullptr, L"Home", L"iCalendar Format");
    EXPECT_EQ(handler.m_Name, "Home");
    EXPECT_EQ(handler.m_PluginName, "iCalendar Format");
    EXPECT_TRUE(handler.m_Enabled);
    EXPECT_FALSE(handler.m_ReadOnly);
    EXPECT_FALSE(handler.m_SuppressAlarms);
    EXPECT_EQ(handler.m_TimeOffset, 0);
    EXPECT_TRUE(handler.m_VisualCategory.empty());
    EXPECT_TRUE(handler.m_DefaultAlarm.empty());
    EXPECT_TRUE(handler.m_TimeZone.empty());
}

TEST(CalendarHandler, BaseOperationsRefuseStorageWork)
{
    CCalendarHandler handler(nullptr, L"Home", L"iCalendar Format");
    CIcalComponentArray batch;
    EXPECT_FALSE(handler.Read());
    EXPECT_FALSE(handler.Write(batch));
    EXPECT_FALSE(handler.Remove(batch));
    EXPECT_FALSE(handler.Import(batch, "/tmp/x.ics"));
    EXPECT_FALSE(handler.Export(batch, "/tmp/x.ics"));
    EXPECT_FALSE(handler.CanImport("/tmp/x.ics"));
    EXPECT_FALSE(handler.SaveAttachment("/a", "/b"));
    EXPECT_EQ(handler.Duplicate(), nullptr);
    EXPECT_EQ(handler.GetSettings(false), nullptr);
    // The expected answer is true here, unlike the storage calls above, so a base handler does not
    // report failure for this step.
    EXPECT_TRUE(handler.RunPreSettingsAction(false, nullptr));
    wxString text = "in";
    EXPECT_TRUE(handler.RunSettingsAction(text).empty());
    EXPECT_TRUE(handler.GetWizardButtonText().empty());
    handler.SetEnabled(false);
    EXPECT_FALSE(handler.m_Enabled);
}

// A calendar is valid when flags & required equals required. For example 0x2D & 0x22 gives 0x20,
// which lacks 0x02 and fails, while a required value of 0 passes with any flags, even 0.
TEST(CalendarHandler, IsValidCalendarNeedsEveryRequiredBit)
{
    struct Case
    {
        int flags;
        int required;
        bool valid;
    };
    const Case cases[] = {
        {0x2F, 0x22, true},         {0x2D, 0x22, false},
        {0x900042F, 0x0, true},     {0x0, 0x0, true},
        {0x0, 0x2, false},          {0x900244F, 0x2042, true},
        {0x900042F, 0x2042, false}, {0x900042F, 0x8000000, true},
        {0x100, 0x101, false},
    };
    CCalendarHandler handler(nullptr, L"Home", L"iCalendar Format");
    for (const Case& c : cases)
        EXPECT_EQ(handler.IsValidCalendar(c.flags, c.required), c.valid)
            << std::hex << c.flags << " / " << c.required;
}

TEST(CalendarHandler, DuplicateDataCopiesEveryOption)
{
    // Style 0 asks for neither a local nor a global file, so the config lives in memory only. It
    // is declared before both handlers because they keep its address.
    wxFileConfig config(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, 0);
    CCalendarHandler source(&config, L"Work", L"iCalendar Format");
    // Each value set below differs from the default checked in the first test, so an option that
    // DuplicateData skipped would show up in the copy.
    source.m_Enabled = false;
    source.m_ReadOnly = true;
    source.m_VisualCategory = "Blue";
    source.m_SuppressAlarms = true;
    source.m_DefaultAlarm = "-PT15M";
    source.m_TimeOffset = -90;
    source.m_TimeZone = "Europe/Helsinki";

    CCalendarHandler copy(nullptr, L"Other", L"Other plug-in");
    copy.DuplicateData(&source);
    // The config is compared by address: the copy shares the source's object and replaces its own
    // null pointer. Name and plug-in name are overwritten too.
    EXPECT_EQ(copy.GetConfig(), &config);
    EXPECT_EQ(copy.m_Name, "Work");
    EXPECT_EQ(copy.m_PluginName, "iCalendar Format");
    EXPECT_FALSE(copy.m_Enabled);
    EXPECT_TRUE(copy.m_ReadOnly);
    EXPECT_EQ(copy.m_VisualCategory, "Blue");
    EXPECT_TRUE(copy.m_SuppressAlarms);
    EXPECT_EQ(copy.m_DefaultAlarm, "-PT15M");
    EXPECT_EQ(copy.m_TimeOffset, -90);
    EXPECT_EQ(copy.m_TimeZone, "Europe/Helsinki");
}
