// The per-window settings record read from and written into the settings
// model: override semantics of the window level and click-through, the list
// flags that also become defaults, the tray icon's actions, and the writing
// back of a confirmed settings dialog (a window's variables under its id,
// the global ones under the skin).
#include "ConfigFile.h"
#include "DialogOptions.h"
#include "OptionsTestSupport.h"
#include "TestSupport.h"
#include "WindowImplOSX.h"
#include "Variable.h"

#include <wx/config.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Checks how a window's settings travel from the configuration model into an editable CTreeData
// record and back. The fixture's Read fills a record for a window of "Skin"; the tests then
// compare its fields, or change them and pass the record to CDialogOptions::WriteSkinSettings.
// Results are checked through the model m_Model and, for removed overrides, through m_File as
// well. Values are looked up per skin and window, with fallback to a default when the window has
// no override, so the tests tell a stored value from an inherited one. GoogleTest constructs a new
// fixture object for each test.
class WindowSettingsRecord : public testing::Test, protected SettingsModel
{
protected:

    CTreeData Read(const wxString& window)
    {
        CTreeData record;
        CDialogOptions::FillTreeData(&record, "Skin", window);
        return record;
    }
};
} // namespace

TEST_F(WindowSettingsRecord, WindowIdSplitsIntoNameAndInstance)
{
    struct Case
    {
        const char* id;
        const char* window;
        int instance;
    };
    // Only a numeric part after the dot counts as an instance: "Calendar.2" gives "Calendar" and
    // 2. With "x" or nothing after the dot, the whole id stays the window name and the instance is
    // 0.
    const Case cases[] = {{"Calendar.2", "Calendar", 2}, {"Calendar.x", "Calendar.x", 0},
                          {"Calendar.", "Calendar.", 0}, {"Calendar", "Calendar", 0}};
    for (const Case& c : cases)
    {
        const CTreeData record = Read(c.id);
        EXPECT_EQ(record.m_Window, c.window) << c.id;
        EXPECT_EQ(record.m_Instance, c.instance) << c.id;
        EXPECT_EQ(record.m_Skin, "Skin");
        // The id must be rebuilt exactly, so instance 0 adds no suffix: "Calendar" must not come
        // back as "Calendar.0".
        EXPECT_EQ(record.GetWindowId(), c.id);
    }
}

TEST_F(WindowSettingsRecord, LevelAndClickThroughOverridesReadAndWriteBack)
{
    CConfig& c = *m_Model;
    // Empty skin and window names address the default that windows without an override fall back
    // to. Click-through defaults to on, so window A's stored "off" differs from having no
    // override.
    c.m_WindowPosition.Set("", "", POSITION_NORMAL);
    c.m_ClickThrough.Set("", "", true);
    struct Case
    {
        const char* window;
        int storedPosition; // -1: no override
        int storedClickThrough; // -1: none, 0 off, 1 on
        int recordPosition;
        int recordClickThrough;
    };
    // The record keeps 0 for "no override", so stored levels are shifted by one: 0 becomes 1 and 3
    // becomes 4. Click-through is 1 for on and 2 for off.
    const Case cases[] = {
        {"A", 0, 0, 1, 2},
        {"B", 3, 1, 4, 1},
        {"C", -1, -1, 0, 0},
    };
    for (const Case& k : cases)
    {
        if (k.storedPosition >= 0)
            c.m_WindowPosition.Set("Skin", k.window, k.storedPosition);
        if (k.storedClickThrough >= 0)
            c.m_ClickThrough.Set("Skin", k.window, k.storedClickThrough == 1);
        CTreeData record = Read(k.window);
        EXPECT_EQ(record.m_WindowPosition, k.recordPosition) << k.window;
        EXPECT_EQ(record.m_ClickThrough, k.recordClickThrough) << k.window;
        // Written back unchanged, the overrides stay what they were.
        CDialogOptions::WriteSkinSettings(&record, "Skin", k.window);
        // HasValue is needed here because Get also answers from the default, which would hide an
        // override wrongly created for window C.
        EXPECT_EQ(c.m_WindowPosition.HasValue("Skin", k.window), k.storedPosition >= 0) << k.window;
        EXPECT_EQ(c.m_ClickThrough.HasValue("Skin", k.window), k.storedClickThrough >= 0) << k.window;
        if (k.storedPosition >= 0)
        {
            EXPECT_EQ(c.m_WindowPosition.Get("Skin", k.window), k.storedPosition);
        }
        if (k.storedClickThrough >= 0)
        {
            EXPECT_EQ(c.m_ClickThrough.Get("Skin", k.window), k.storedClickThrough == 1);
        }
    }

    // 0 removes the override, in memory and in the file: the default
    // applies again.
    c.Save(true);
    // Without this check, the later tests for missing entries would also pass if nothing had ever
    // reached the file.
    ASSERT_TRUE(m_File->HasEntry("OverriddenSettings/Skin/A/WindowPosition"));
    CTreeData record = Read("A");
    record.m_WindowPosition = 0;
    record.m_ClickThrough = 0;
    CDialogOptions::WriteSkinSettings(&record, "Skin", "A");
    EXPECT_FALSE(c.m_WindowPosition.HasValue("Skin", "A"));
    EXPECT_FALSE(c.m_ClickThrough.HasValue("Skin", "A"));
    EXPECT_EQ(c.m_WindowPosition.Get("Skin", "A"), POSITION_NORMAL);
    // No second Save comes before this, so the write itself has to take the entries out of the
    // file.
    EXPECT_FALSE(m_File->HasEntry("OverriddenSettings/Skin/A/WindowPosition"));
    EXPECT_FALSE(m_File->HasEntry("OverriddenSettings/Skin/A/ClickThrough"));
}

TEST_F(WindowSettingsRecord, ListFlagsBecomeDefaultsOnlyForWindowsWithThatList)
{
    CConfig& c = *m_Model;
    // Explicit overrides for "Plain" make it possible to see that later changes of the default
    // don't reach it.
    c.m_TodoListHideCompleted.Set("Skin", "Plain", false);
    c.m_EventListShowEmptyDays.Set("Skin", "Plain", false);

    CTreeData tasks = Read("Tasks");
    // This flag makes the write take the to-do settings into account; the record for "Plain" below
    // is written without setting it.
    tasks.m_HasTodoList = true;
    tasks.m_TodoListHideCompleted = true;
    tasks.m_TodoListSorting = TODO_SORT_PRIORITY;
    tasks.m_TodoListSorting2 = TODO_SORT_CALENDAR;
    CDialogOptions::WriteSkinSettings(&tasks, "Skin", "Tasks");
    EXPECT_TRUE(c.m_TodoListHideCompleted.Get("Skin", "Tasks"));
    EXPECT_EQ(c.GetTodoListSorting("Skin", "Tasks", true), TODO_SORT_PRIORITY);
    // The last argument selects the sort key: true for the first, false for the second.
    EXPECT_EQ(c.GetTodoListSorting("Skin", "Tasks", false), TODO_SORT_CALENDAR);
    // Another window without an override follows the last written window.
    EXPECT_TRUE(c.m_TodoListHideCompleted.Get("Skin", "Other"));
    // A window with its own override keeps it.
    EXPECT_FALSE(c.m_TodoListHideCompleted.Get("Skin", "Plain"));

    // A window without lists leaves every list setting alone.
    CTreeData plain = Read("Plain");
    plain.m_TodoListHideCompleted = true;
    plain.m_EventListShowEmptyDays = true;
    CDialogOptions::WriteSkinSettings(&plain, "Skin", "Plain");
    EXPECT_FALSE(c.m_TodoListHideCompleted.Get("Skin", "Plain"));
    EXPECT_FALSE(c.m_EventListShowEmptyDays.Get("Skin", "Plain"));

    CTreeData events = Read("Events");
    events.m_HasEventList = true;
    events.m_EventListShowEmptyDays = true;
    CDialogOptions::WriteSkinSettings(&events, "Skin", "Events");
    // "Elsewhere" was never written, so true can only come from the default that writing "Events"
    // changed.
    EXPECT_TRUE(c.m_EventListShowEmptyDays.Get("Skin", "Elsewhere"));
}

TEST_F(WindowSettingsRecord, FiltersAndScaleRoundTrip)
{
    CConfig& c = *m_Model;
    // The filter is a semicolon-separated list whose empty parts are dropped: "Home;;Work;" yields
    // just "Home" and "Work".
    c.m_IncludedCalendars.Set("Skin", "W", "Home;;Work;");
    c.m_ExcludedCategories.Set("Skin", "W", "Holiday");
    c.m_WindowScale.Set("Skin", "W", 150);
    CTreeData record = Read("W");
    EXPECT_EQ(record.m_IncludedCalendars, wxArrayString(2, std::vector<wxString>{"Home", "Work"}.data()));
    EXPECT_EQ(record.m_ExcludedCategories.size(), 1u);
    EXPECT_EQ(record.m_WindowScale, 150);
    EXPECT_EQ(CDialogOptions::GetWindowIconId(&record), 7);
    record.m_IncludedCalendars.clear();
    record.m_ExcludedCategories.clear();
    // The icon depends on the record's current contents, not on the stored settings: clearing both
    // filters changes it from 7 to 6 before anything is written.
    EXPECT_EQ(CDialogOptions::GetWindowIconId(&record), 6);
    CDialogOptions::WriteSkinSettings(&record, "Skin", "W");
    // An emptied list is written as an empty string and replaces the earlier filter.
    EXPECT_EQ(c.m_IncludedCalendars.Get("Skin", "W"), "");
    EXPECT_EQ(c.m_ExcludedCategories.Get("Skin", "W"), "");
}

TEST_F(WindowSettingsRecord, TrayIconActionsAndElement)
{
    CConfig& c = *m_Model;
    EXPECT_TRUE(CDialogOptions::GetActions("Skin", "Calendar").empty());
    c.WriteVariable("Skin", "TrayIcon", "LeftClickAction", "Toggle()");
    c.WriteVariable("Skin", "TrayIcon", "DoubleClickAction", "Older()");
    c.WriteVariable("Skin", "TrayIcon", "DoubleLeftClickAction", "Newer()");
    // The lower-case name shows that the tray icon's window is matched regardless of case.
    CStringMap actions = CDialogOptions::GetActions("Skin", "trayicon");
    // Unset actions are listed too, with empty values. The size is checked before the lookups
    // because operator[] would add a missing key.
    EXPECT_EQ(actions.size(), 6u);
    EXPECT_EQ(actions["LeftClickAction"], "Toggle()");
    EXPECT_EQ(actions["MiddleClickAction"], "");
    // Both double-click names are set, and the value of DoubleClickAction, "Older()", is reported
    // under DoubleLeftClickAction.
    EXPECT_EQ(actions["DoubleLeftClickAction"], "Older()");

    // The older name keeps deciding even after the newer one was written.
    CTreeData record = Read("TrayIcon");
    record.m_Actions["DoubleLeftClickAction"] = "Changed()";
    record.m_TrayIconElement = "tray.ring";
    CDialogOptions::WriteSkinSettings(&record, "Skin", "TrayIcon");
    EXPECT_EQ(CDialogOptions::GetActions("Skin", "TrayIcon")["DoubleLeftClickAction"], "Older()");
    // The new value is stored under its own name, although GetActions still reports the older one.
    EXPECT_EQ(c.ReadVariable("Skin", "TrayIcon", "DoubleLeftClickAction"), "Changed()");
    // The element is the skin's, kept as the setting's default.
    EXPECT_EQ(c.m_TrayIconElement.Get("Skin", ""), "tray.ring");
    EXPECT_EQ(Read("TrayIcon").m_TrayIconElement, "tray.ring");
    // Other windows' records leave the element empty even though the skin has one.
    EXPECT_EQ(Read("Calendar").m_TrayIconElement, "");
}

TEST_F(WindowSettingsRecord, VariablesGoUnderTheWindowId)
{
    // The record receives only this object's address, so the variable is declared first and
    // outlives the record.
    Variable variable;
    variable.name = "Days";
    variable.value = "3";
    CTreeData record = Read("Schedule.2");
    record.m_Variables.push_back(&variable);
    CDialogOptions::WriteSkinSettings(&record, "Skin", "Schedule.2");
    // The full id, including the instance, is the key; the lookup with an empty window name below
    // must not find the value.
    EXPECT_EQ(m_Model->ReadVariable("Skin", "Schedule.2", "Days"), "3");
    EXPECT_EQ(m_Model->ReadVariable("Skin", "", "Days"), "");
}
