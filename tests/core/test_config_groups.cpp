// The settings file's other groups: calendars and their handlers, hot keys,
// active skin windows, custom task positions, categories, snooze times,
// manager columns, skin variables, and the per-window accessors by role.
#include "CalendarHandlerFactory.h"
#include "ConfigTestSupport.h"

#include <wx/stdpaths.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// This program does not link the calendar layer, so the handler the
// settings model passes around opaquely is a stand-in here.
class CCalendarHandler
{
public:
    wxString m_PluginName;
};

namespace
{
// Names that the settings file would take apart or change: path separators,
// path navigation inside a name, INI syntax, quoting, environment variables.
const wchar_t* const c_AwkwardNames[] = {
    L"a/b",   L"/lead",  L"trail/",      L"x]y",           L"[z",    L"k=v",      L" lead",
    L"#hash", L";semi",  L"back\\slash", L"\u00fc \u00df", L"$HOME", L"${HOME}x", L"\"q\"",
    L"..x",   L"a/../b", L"_#FS#_x",
};

// The component store as the settings model sees it: makes a handler for
// the plug-ins it serves and records what it was asked.
class FakeFactory : public ICalendarHandlerFactory
{
public:
    // Holds copies of the arguments, so a test can examine them after Load has returned.
    struct Call
    {
        CalendarItem m_Calendar;
        wxString m_Plugin;
        wxString m_Path; // the configuration's current group at the call
    };

    CCalendarHandler* CreateHandler(const CalendarItem& calendar, const wxString& pluginName) override
    {
        // Recorded before the plug-in is looked up, so refused requests count as calls too, and
        // before the path is changed below, so m_Path is what the model had set.
        m_Calls.push_back({calendar, pluginName, wxConfigBase::Get()->GetPath()});
        if (m_WanderOff)
            wxConfigBase::Get()->SetPath("/Somewhere/Else");
        // The comparison is case-sensitive. A plug-in not in the list, or an empty name, gives
        // null, which the model has to cope with.
        if (m_Plugins.Index(pluginName, true) == wxNOT_FOUND)
            return nullptr;
        // The factory owns the handlers. Each is allocated on its own, so the raw pointers handed
        // out stay valid when the vector grows.
        m_Handlers.push_back(std::make_unique<CCalendarHandler>());
        m_Handlers.back()->m_PluginName = pluginName;
        return m_Handlers.back().get();
    }
    wxString GetPluginName(const CCalendarHandler* handler) const override { return handler->m_PluginName; }
    wxArrayString GetPluginNames() const override { return m_Plugins; }

    // Makes a handler for a test's own rows without recording a call or checking the name, so
    // m_Calls holds only what the model asked for.
    CCalendarHandler* Make(const wxString& plugin)
    {
        m_Handlers.push_back(std::make_unique<CCalendarHandler>());
        m_Handlers.back()->m_PluginName = plugin;
        return m_Handlers.back().get();
    }

    wxArrayString m_Plugins;
    std::vector<Call> m_Calls;
    std::vector<std::unique_ptr<CCalendarHandler>> m_Handlers;
    // Behaves like a handler that forgets to go back to the root.
    bool m_WanderOff = false;
};

class ConfigGroups : public ConfigModelFixture
{
protected:
    void SetUp() override
    {
        m_Factory.m_Plugins.Add("iCalendar Format");
        m_Factory.m_Plugins.Add("Other");
        // Registered before the base fixture is set up, so it is already in place for anything
        // that runs there. TearDown goes the opposite way and clears the pointer last, while
        // m_Factory still exists.
        SetCalendarHandlerFactory(&m_Factory);
        ConfigModelFixture::SetUp();
    }
    void TearDown() override
    {
        ConfigModelFixture::TearDown();
        SetCalendarHandlerFactory(nullptr);
    }
    // Writes what the file configuration holds and opens it again from disk.
    void Reopen()
    {
        // The flush is checked first: otherwise a failed save would show up later as a puzzling
        // wrong value.
        ASSERT_TRUE(m_File->Flush());
        Open();
    }
    // Paths given without a leading slash are relative to the current group, so the configuration
    // has to be at its root. The fallback tells an absent entry from an empty one.
    wxString Read(const wxString& path)
    {
        wxConfigBase* config = wxConfigBase::Get();
        // Expansion is switched off so that a stored "$HOME" is returned as it stands in the file,
        // and switched on again for the code that follows.
        config->SetExpandEnvVars(false);
        const wxString value = config->Read(path, "<missing>");
        config->SetExpandEnvVars(true);
        return value;
    }

    FakeFactory m_Factory;
};

// Sets just the name and handler, and the other fields keep the defaults of CalendarItem.
CalendarItem Row(const wxString& name, CCalendarHandler* handler)
{
    CalendarItem row;
    row.m_Name = name;
    row.m_Handler = handler;
    return row;
}
} // namespace

TEST_F(ConfigGroups, CalendarsMakeOneHandlerEachInOrderAtTheRoot)
{
    // The count is 4 but there are three groups, and the second names a plug-in that the factory
    // does not serve. This gives two good calendars, one refused and one made up of defaults.
    OpenWith("[Calendars]\nCount=4\n"
             "[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\nEnabled=0\nReadOnly=1\n"
             "SuppressAlarms=1\nDefaultAlarm=-PT15M\nVisualCategory=Work\nTimeOffset=-90\n"
             "TimeZone=Europe/Helsinki\n"
             "[Calendars/Calendar2]\nName=Remote\nPlugin=Unknown\n"
             "[Calendars/Calendar3]\nName=$HOME/x\nPlugin=Other\n");
    // The factory now leaves the configuration in another group after every call. The next
    // calendar is still read correctly only if the model does not rely on the group it left
    // behind.
    m_Factory.m_WanderOff = true;
    m_Model->Load(false);

    // Refused calendars are included, so all four show up here.
    ASSERT_EQ(m_Factory.m_Calls.size(), 4u);
    const CalendarItem& home = m_Factory.m_Calls[0].m_Calendar;
    EXPECT_EQ(home.m_Name, "Home");
    EXPECT_EQ(m_Factory.m_Calls[0].m_Plugin, "iCalendar Format");
    EXPECT_FALSE(home.m_Enabled);
    EXPECT_TRUE(home.m_ReadOnly);
    EXPECT_TRUE(home.m_SuppressAlarms);
    EXPECT_EQ(home.m_DefaultAlarm, "-PT15M");
    EXPECT_EQ(home.m_VisualCategory, "Work");
    EXPECT_EQ(home.m_TimeOffset, -90);
    EXPECT_EQ(home.m_TimeZone, "Europe/Helsinki");
    // Missing entries take the defaults: a calendar without "Enabled" is on.
    const CalendarItem& other = m_Factory.m_Calls[2].m_Calendar;
    EXPECT_EQ(other.m_Name, "$HOME/x"); // not expanded
    EXPECT_TRUE(other.m_Enabled);
    EXPECT_FALSE(other.m_ReadOnly);
    EXPECT_EQ(other.m_TimeOffset, 0);
    // A count beyond the groups present gives a calendar of defaults.
    EXPECT_EQ(m_Factory.m_Calls[3].m_Calendar.m_Name, "");
    EXPECT_EQ(m_Factory.m_Calls[3].m_Plugin, "");
    // GetPath returns an empty string at the root, not "/".
    for (const FakeFactory::Call& call : m_Factory.m_Calls)
        EXPECT_EQ(call.m_Path, "") << "handlers are made at the root";

    // The unknown plug-ins are left out with a warning.
    const wxArrayString expected = wxSplit("Home;$HOME/x", ';', 0);
    EXPECT_EQ(m_Model->m_CalendarNames, expected);
    EXPECT_NE(Log().find("Unable to create handler for \"Remote\""), std::string::npos);
    // Looking for the absent fourth group must not create it.
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("Calendars/Calendar4"));

    // A refresh that keeps the handlers makes none and lists every name.
    m_Factory.m_WanderOff = false;
    m_Factory.m_Calls.clear();
    // The calls above moved the current group about, so this load is given a known starting point.
    wxConfigBase::Get()->SetPath("/");
    m_Model->Load(true);
    EXPECT_TRUE(m_Factory.m_Calls.empty());
    // The closing ";" yields a fourth, empty name, for the calendar that has no group. Remote is
    // listed too, because no handler was asked for and so none was refused.
    EXPECT_EQ(m_Model->m_CalendarNames, wxSplit("Home;Remote;$HOME/x;", ';', 0));
}

TEST_F(ConfigGroups, CalendarsWithoutARegisteredFactoryAreSkipped)
{
    // Undoes the registration made in SetUp. A missing factory must lead to the same warning as an
    // unknown plug-in, not to a null pointer being used.
    SetCalendarHandlerFactory(nullptr);
    OpenWith("[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n");
    m_Model->Load(false);
    EXPECT_TRUE(m_Model->m_CalendarNames.empty());
    EXPECT_NE(Log().find("Unable to create handler for \"Home\""), std::string::npos);
}

TEST_F(ConfigGroups, EnableCalendarStopsAtTheFirstNamelessGroup)
{
    // Calendar3 has no name and ends the search, so Calendar4 is out of reach although the count
    // includes it.
    const std::string text = "[Calendars]\nCount=4\n"
                             "[Calendars/Calendar1]\nName=Home\n"
                             "[Calendars/Calendar2]\nName=Work\nEnabled=1\n"
                             "[Calendars/Calendar3]\nPlugin=x\n"
                             "[Calendars/Calendar4]\nName=Late\nEnabled=1\n";
    OpenWith(text);
    m_Model->EnableCalendar("Work", false);
    EXPECT_EQ(Read("Calendars/Calendar2/Enabled"), "0");
    // A calendar passed over on the way must not gain an entry.
    EXPECT_EQ(Read("Calendars/Calendar1/Enabled"), "<missing>");

    m_Model->EnableCalendar("Late", false);    // after the nameless group
    m_Model->EnableCalendar("work", true);     // names match exactly
    m_Model->EnableCalendar("Unknown", false); // not configured
    m_Model->EnableCalendar("", false);        // no calendar has no name
    EXPECT_EQ(Read("Calendars/Calendar4/Enabled"), "1");
    // Still 0: had "work" matched "Work", the call above would have set it to 1.
    EXPECT_EQ(Read("Calendars/Calendar2/Enabled"), "0");
    EXPECT_EQ(Read("Calendars/Calendar3/Enabled"), "<missing>");
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("Calendars/Calendar5"));
}

TEST_F(ConfigGroups, EnableCalendarOnAFileWithoutCalendarsWritesNothing)
{
    m_Model->EnableCalendar("Home", true);
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("Calendars"));
    // Shows that nothing was touched at all, not even by writing an empty group.
    EXPECT_FALSE(m_File->HasUnsavedChanges());
}

TEST_F(ConfigGroups, SaveCalendarsRewritesTheGroupAndDropsDeletedCalendarsSettings)
{
    // Of five calendars, Home and Work stay while Gone, "a/b" and ".." go. Gone has settings under
    // both plug-ins although it belongs to the first, and [Other/a] is the parent of the group for
    // "a/b", with an entry of its own.
    OpenWith("[Calendars]\nCount=5\n"
             "[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
             "[Calendars/Calendar2]\nName=Gone\nPlugin=iCalendar Format\n"
             "[Calendars/Calendar3]\nName=Work\nPlugin=iCalendar Format\n"
             "[Calendars/Calendar4]\nName=a/b\nPlugin=Other\n"
             "[Calendars/Calendar5]\nName=..\nPlugin=Other\n"
             "[iCalendar Format/Home]\nFilename=home.ics\n"
             "[iCalendar Format/Gone]\nFilename=gone.ics\n"
             "[iCalendar Format/Work]\nFilename=work.ics\n"
             "[Other/Gone]\nx=1\n"
             "[Other/a/b]\nx=2\n"
             "[Other/a]\nkeep=1\n"
             "[Other]\nkeep=1\n");
    // This fills m_CalendarNames without making handlers. SaveCalendars needs those names to tell
    // which calendars have disappeared from the rows it is given.
    m_Model->Load(true);
    ASSERT_EQ(m_Model->m_CalendarNames.size(), 5u);

    CalendarItem home = Row("Home", m_Factory.Make("iCalendar Format"));
    home.m_Enabled = false;
    home.m_ReadOnly = true;
    home.m_SuppressAlarms = true;
    home.m_DefaultAlarm = "-PT5M";
    home.m_VisualCategory = "$HOME";
    home.m_TimeOffset = 30;
    home.m_TimeZone = "America/New_York";
    CalendarItem work = Row("WORK", m_Factory.Make("iCalendar Format")); // case differs: kept
    CalendarItem added = Row("New/One", m_Factory.Make("Other"));
    m_Model->SaveCalendars({&home, &work, &added});

    wxConfigBase* config = wxConfigBase::Get();
    EXPECT_FALSE(config->HasGroup("iCalendar Format/Gone"));
    // Gone's settings are removed under every plug-in the factory lists, not just the one the
    // calendar was using.
    EXPECT_FALSE(config->HasGroup("Other/Gone"));
    // A slash in a calendar's name leads to a nested group here. The group is removed, but its
    // parent must survive, as checked below.
    EXPECT_FALSE(config->HasGroup("Other/a/b"));
    EXPECT_TRUE(config->HasGroup("iCalendar Format/Home"));
    EXPECT_TRUE(config->HasGroup("iCalendar Format/Work"));
    // Deleting the group of a calendar named ".." must not take its
    // plug-in's whole group with it.
    EXPECT_EQ(Read("Other/keep"), "1");
    EXPECT_EQ(Read("Other/a/keep"), "1");
    // The names stay as loaded until the next load.
    EXPECT_EQ(m_Model->m_CalendarNames.size(), 5u);

    Reopen();
    EXPECT_EQ(Read("Calendars/Count"), "3");
    // The old file had groups up to Calendar5, and those beyond the new count of 3 must not
    // linger.
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("Calendars/Calendar4"));
    m_Model->Load(false);
    // Load(true) and Make record nothing, so these three calls all come from the load just above.
    ASSERT_EQ(m_Factory.m_Calls.size(), 3u);
    const CalendarItem& back = m_Factory.m_Calls[0].m_Calendar;
    EXPECT_EQ(back.m_Name, "Home");
    EXPECT_FALSE(back.m_Enabled);
    EXPECT_TRUE(back.m_ReadOnly);
    EXPECT_TRUE(back.m_SuppressAlarms);
    EXPECT_EQ(back.m_DefaultAlarm, "-PT5M");
    // Stored and read back as plain text, with no expansion on either side.
    EXPECT_EQ(back.m_VisualCategory, "$HOME");
    EXPECT_EQ(back.m_TimeOffset, 30);
    EXPECT_EQ(back.m_TimeZone, "America/New_York");
    EXPECT_EQ(m_Factory.m_Calls[1].m_Calendar.m_Name, "WORK");
    // The name is an entry's value here and not part of a path, so its slash needs no special
    // treatment.
    EXPECT_EQ(m_Factory.m_Calls[2].m_Calendar.m_Name, "New/One");
    EXPECT_EQ(m_Factory.m_Calls[2].m_Plugin, "Other");
}

TEST_F(ConfigGroups, SaveCalendarsNeverDeletesAPluginGroupForANamelessCalendar)
{
    OpenWith("[Calendars]\nCount=1\n[Calendars/Calendar1]\nPlugin=Other\n"
             "[iCalendar Format/Home]\nFilename=home.ics\n");
    m_Model->Load(true);
    ASSERT_EQ(m_Model->m_CalendarNames, wxArrayString(1, ""));
    // With no rows, the nameless calendar counts as deleted. The path of a plug-in followed by an
    // empty name would be the plug-in's own group, and with it every calendar's settings.
    m_Model->SaveCalendars({});
    // Home was not among the loaded names, so its settings are left alone even though no row
    // mentions it.
    EXPECT_EQ(Read("iCalendar Format/Home/Filename"), "home.ics");
    EXPECT_EQ(Read("Calendars/Count"), "0");
}

TEST_F(ConfigGroups, HotkeysAndActiveSkinsRoundTripAwkwardTexts)
{
    CHotkeyArray hotkeys;
    CSkinConfigArray skins;
    for (const wchar_t* name : c_AwkwardNames)
    {
        // Key codes run upwards from 65, so a record that comes back in the wrong place is noticed
        // even if its text is right.
        hotkeys.push_back(new HotkeyDefinition{static_cast<int>(hotkeys.size()) + 65, 3, name});
        skins.push_back(new SkinConfig{name, wxString(name) + ".2"});
    }
    // Hotkeys are saved first, so the flush that comes with saving the skins carries both lists to
    // disk.
    m_Model->SaveHotkeys(hotkeys);
    m_Model->SaveActiveSkins(skins);
    // Saving the skins flushes: they are on disk without a further save.
    Open();
    m_Model->Load(false);

    // The sizes are asserted before the loop, which indexes both lists in step.
    ASSERT_EQ(m_Model->m_Hotkeys.size(), hotkeys.size());
    ASSERT_EQ(m_Model->m_ActiveSkins.size(), skins.size());
    for (size_t i = 0; i < hotkeys.size(); ++i)
    {
        EXPECT_EQ(m_Model->m_Hotkeys[i]->KeyCode, hotkeys[i]->KeyCode);
        EXPECT_EQ(m_Model->m_Hotkeys[i]->Modifier, 3);
        EXPECT_EQ(m_Model->m_Hotkeys[i]->Function, hotkeys[i]->Function);
        EXPECT_EQ(m_Model->m_ActiveSkins[i]->Skin, skins[i]->Skin);
        EXPECT_EQ(m_Model->m_ActiveSkins[i]->Name, skins[i]->Name);
    }
    // The test made these records and frees them itself, so the model must not hold on to the
    // pointers it was given.
    for (HotkeyDefinition* hotkey : hotkeys)
        delete hotkey;
    for (SkinConfig* skin : skins)
        delete skin;

    // Fewer records than before: the old groups go.
    m_Model->SaveHotkeys({});
    EXPECT_EQ(Read("Hotkeys/Count"), "0");
    // Writing a count of 0 is not enough: a numbered group left behind would come back to life
    // once the count grew again.
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("Hotkeys/Hotkey1"));
}

TEST_F(ConfigGroups, SaveActiveSkinsAcceptsTheModelsOwnList)
{
    // These records live on the stack, so a model that kept their addresses would be left with
    // dangling pointers after the test.
    SkinConfig first{"Duskline4", "Calendar"};
    SkinConfig second{"Prismatica", "Event List.1"};
    m_Model->SaveActiveSkins({&first, &second});
    ASSERT_EQ(m_Model->m_ActiveSkins.size(), 2u);
    EXPECT_NE(m_Model->m_ActiveSkins[0], &first); // copies

    // The argument is the very list that the call replaces. The records have to be copied before
    // the old list is let go, or there would be nothing left to save.
    m_Model->SaveActiveSkins(m_Model->m_ActiveSkins);
    ASSERT_EQ(m_Model->m_ActiveSkins.size(), 2u);
    EXPECT_EQ(m_Model->m_ActiveSkins[1]->Skin, "Prismatica");
    EXPECT_EQ(m_Model->m_ActiveSkins[1]->Name, "Event List.1");
    EXPECT_EQ(Read("ActiveSkins/Window2/Name"), "Event List.1");
}

TEST_F(ConfigGroups, HotkeysAndSkinsWithMissingGroupsReadAsDefaults)
{
    // Hotkey1 and the one skin group are absent. The gap still takes up a place, filled with
    // defaults, so Hotkey2 stays second in the list.
    OpenWith("[Hotkeys]\nCount=2\n[Hotkeys/Hotkey2]\nKeyCode=70\nFunction=Global_ShowMonth\n"
             "[ActiveSkins]\nCount=1\n");
    m_Model->Load(false);
    ASSERT_EQ(m_Model->m_Hotkeys.size(), 2u);
    EXPECT_EQ(m_Model->m_Hotkeys[0]->KeyCode, 0);
    EXPECT_EQ(m_Model->m_Hotkeys[0]->Function, "");
    EXPECT_EQ(m_Model->m_Hotkeys[1]->KeyCode, 70);
    EXPECT_EQ(m_Model->m_Hotkeys[1]->Modifier, 0);
    EXPECT_EQ(m_Model->m_Hotkeys[1]->Function, "Global_ShowMonth");
    ASSERT_EQ(m_Model->m_ActiveSkins.size(), 1u);
    EXPECT_EQ(m_Model->m_ActiveSkins[0]->Skin, "");

    // A second load starts again from empty lists.
    m_Model->Load(false);
    // Still 2 and not 4, as a load replaces the lists and does not add to them.
    EXPECT_EQ(m_Model->m_Hotkeys.size(), 2u);
    EXPECT_EQ(m_Model->m_ActiveSkins.size(), 1u);
}

TEST_F(ConfigGroups, CustomTodoPositions)
{
    OpenWith("[CustomTodoPositions]\n"
             "abc_#FS#_def@host=3\n"
             "plain=12abc\n"
             "negative=-2\n"
             "junk=x7\n"
             "big=99999999999\n");
    m_Model->Load(false);
    // A position is the stored number times 16777216 (2 to the 24th), so 3 gives 50331648. The
    // number is read from its leading digits: "12abc" is 12 and "x7" is 0, while 99999999999 is
    // held at 2147483647. An unknown UID gives -1. In the file "_#FS#_" stands for a slash, so
    // asking for a UID that contains that text itself finds nothing.
    struct Case
    {
        const char* uid;
        long long position;
    } cases[] = {
        {"abc/def@host", 50331648LL},
        {"abc/def@host  \t", 50331648LL}, // trailing blanks are not part of a UID
        {"abc_#FS#_def@host", -1},
        {"plain", 12LL * 16777216},
        {"negative", -2LL * 16777216},
        {"junk", 0},
        {"big", 2147483647LL * 16777216},
        {"missing", -1},
        {" plain", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Model->GetCustomTodoPosition(c.uid), c.position) << c.uid;

    // Positions survive a load of a file that no longer has them.
    OpenWith("");
    m_Model->Load(false);
    EXPECT_EQ(m_Model->GetCustomTodoPosition("plain"), 12LL * 16777216);
}

TEST_F(ConfigGroups, CategoriesComeFromDefaultCategories)
{
    m_Model->Load(false);
    // With no entry in the file, the built-in list supplies these 34 names.
    EXPECT_EQ(m_Model->GetCategories().size(), 34u);
    EXPECT_EQ(m_Model->GetCategories().count("Follow Up"), 1u);

    OpenWith("[GlobalSettings]\nDefaultCategories=;Work;;Home;Work;\n");
    m_Model->Load(false);
    // Empty parts are skipped and the second Work merges with the first, which leaves Home and
    // Work.
    EXPECT_EQ(m_Model->GetCategories().size(), 2u);
    m_Model->AddCategory("Home");
    m_Model->AddCategory("Sport");
    // Home was there already, so adding two names raises the count by just one.
    EXPECT_EQ(m_Model->GetCategories().size(), 3u);
    // Not written back: the stored form stays DefaultCategories.
    EXPECT_EQ(m_Model->m_DefaultCategories.m_Value, ";Work;;Home;Work;");
}

TEST_F(ConfigGroups, SnoozeTimes)
{
    m_Model->Load(false);
    // Each pair is the minutes and whether the time is relative. The same number may occur in both
    // kinds, as 1, 10 and 60 do, so the flag has to be compared as well.
    const std::vector<std::pair<int, bool>> defaults = {{1, false},  {5, false},   {10, false}, {30, false},
                                                        {60, false}, {120, false}, {0, true},   {1, true},
                                                        {10, true},  {60, true}};
    ASSERT_EQ(m_Model->m_SnoozeTimeList.size(), defaults.size());
    for (size_t i = 0; i < defaults.size(); ++i)
    {
        EXPECT_EQ(m_Model->m_SnoozeTimeList[i]->minutes, defaults[i].first) << i;
        EXPECT_EQ(m_Model->m_SnoozeTimeList[i]->relative, defaults[i].second) << i;
    }

    // Empty parts yield no entry, and a trailing "r" marks a time as relative.
    OpenWith("[GlobalSettings]\nSnoozeTimes=;;5;10r;\n");
    m_Model->Load(false);
    ASSERT_EQ(m_Model->m_SnoozeTimeList.size(), 2u);
    EXPECT_EQ(m_Model->m_SnoozeTimeList[0]->minutes, 5);
    EXPECT_FALSE(m_Model->m_SnoozeTimeList[0]->relative);
    EXPECT_EQ(m_Model->m_SnoozeTimeList[1]->minutes, 10);
    EXPECT_TRUE(m_Model->m_SnoozeTimeList[1]->relative);

    // Unlike empty parts, malformed ones are kept: "r" becomes a relative 0, "x" an absolute 0,
    // and "15rr" a relative 15.
    OpenWith("[GlobalSettings]\nSnoozeTimes=r;x;15rr\n");
    m_Model->Load(false);
    ASSERT_EQ(m_Model->m_SnoozeTimeList.size(), 3u);
    EXPECT_EQ(m_Model->m_SnoozeTimeList[0]->minutes, 0);
    EXPECT_TRUE(m_Model->m_SnoozeTimeList[0]->relative);
    EXPECT_EQ(m_Model->m_SnoozeTimeList[1]->minutes, 0);
    EXPECT_FALSE(m_Model->m_SnoozeTimeList[1]->relative);
    EXPECT_EQ(m_Model->m_SnoozeTimeList[2]->minutes, 15);
    EXPECT_TRUE(m_Model->m_SnoozeTimeList[2]->relative);
}

TEST_F(ConfigGroups, ManagerColumnsAreOrderedByPosAndWrittenByIndex)
{
    // The file configuration enumerates groups by name, so the names here
    // are in file order as well.
    OpenWith("[ManagerColumns/Event/Category]\nSize=200\nType=1\nPos=2\n"
             "[ManagerColumns/Event/Due]\nSize=80\nPos=0\n"
             "[ManagerColumns/Event/Location]\nPos=2\n"
             "[ManagerColumns/Event/Start]\nPos=1\nType=4\n"
             "[ManagerColumns/Todo/Due]\nPos=5\n");
    m_Model->Load(false);
    std::vector<wxString> names;
    for (const ManagerColumn* column : m_Model->m_EventColumns)
        names.push_back(column->name);
    // Due has Pos 0 and Start has 1. Category and Location share Pos 2, and such a tie keeps the
    // order of the file.
    EXPECT_EQ(names, (std::vector<wxString>{"Due", "Start", "Category", "Location"}));
    EXPECT_EQ(m_Model->m_EventColumns[2]->Size, 200);
    EXPECT_EQ(m_Model->m_EventColumns[2]->Type, 1);
    EXPECT_EQ(m_Model->m_EventColumns[3]->Size, 0);
    // Loading sorts the columns but leaves their Pos as read. New numbers are given out on
    // writing.
    EXPECT_EQ(m_Model->m_EventColumns[3]->Pos, 2);
    ASSERT_EQ(m_Model->m_TodoColumns.size(), 1u);

    m_Model->m_TodoColumns.push_back(new ManagerColumn{"a/b", 10, 2, 9});
    m_Model->WriteManagerColumns();
    Reopen();
    EXPECT_EQ(Read("ManagerColumns/Event/Due/Pos"), "0");
    EXPECT_EQ(Read("ManagerColumns/Event/Start/Pos"), "1");
    EXPECT_EQ(Read("ManagerColumns/Event/Category/Pos"), "2");
    // Location was read with Pos 2 and is written as 3, its index in the sorted list, so the tie
    // is gone from the file.
    EXPECT_EQ(Read("ManagerColumns/Event/Location/Pos"), "3");
    EXPECT_EQ(Read("ManagerColumns/Event/Category/Size"), "200");
    m_Model->Load(false);
    ASSERT_EQ(m_Model->m_TodoColumns.size(), 2u);
    EXPECT_EQ(m_Model->m_TodoColumns[1]->name, "a/b");
    EXPECT_EQ(m_Model->m_TodoColumns[1]->Size, 10);
    // The place in the list decides what is written: this column is second and comes back with Pos
    // 1, whatever numbers it was created with.
    EXPECT_EQ(m_Model->m_TodoColumns[1]->Pos, 1);
}

TEST_F(ConfigGroups, VariablesRoundTripAwkwardNamesAndValues)
{
    for (const wchar_t* text : c_AwkwardNames)
    {
        const wxString name(text);
        // An empty window name stores the value for the skin as a whole. The prefixes "global" and
        // "window" show which of the two values a later read has found.
        m_Model->WriteVariable(name, "", name, "global " + name);
        m_Model->WriteVariable(name, name + ".1", name, "window " + name);
    }
    Reopen();
    // Load is not called on this model, so the values must come from the reopened configuration
    // and not from anything kept in memory.
    CConfig fresh(false);
    for (const wchar_t* text : c_AwkwardNames)
    {
        const wxString name(text);
        EXPECT_EQ(fresh.ReadVariable(name, "", name), "global " + name) << name;
        EXPECT_EQ(fresh.ReadVariable(name, name + ".1", name), "window " + name) << name;
        // A window without a value of its own gives an empty string. It does not fall back on the
        // value stored for the whole skin.
        EXPECT_EQ(fresh.ReadVariable(name, name + ".2", name), "") << name;
    }
    // A variable whose name holds "/" is an entry of its group, not a group.
    EXPECT_EQ(Read("Variables/a_#FS#_b/a_#FS#_b"), "global a/b");
}

TEST_F(ConfigGroups, VariablesThatCannotBeStoredAreRefusedNotMisplaced)
{
    // A valid neighbour, which a misplaced write would overwrite: a window named "." would lead
    // straight back to the group of Skin.
    m_Model->WriteVariable("Skin", "", "Width", "120");
    // As parts of a path, "." means the same group and ".." the one above, so "Variables/../Width"
    // would end up at the root.
    for (const wxString& skin : {wxString(""), wxString("."), wxString("..")})
    {
        m_Model->WriteVariable(skin, "", "Width", "1");
        // An empty window name is valid and means the whole skin, so the round for the empty name
        // tries ".." here instead.
        m_Model->WriteVariable("Skin", skin.empty() ? wxString("..") : skin, "Width", "2");
        EXPECT_EQ(m_Model->ReadVariable(skin, "", "Width"), "");
    }
    m_Model->WriteVariable("Skin", "", "", "3");
    EXPECT_EQ(m_Model->ReadVariable("Skin", "", "Width"), "120");
    // This and the next check look where the names would have led: ".." as a skin to the root, and
    // "." as a skin or ".." as a window to Variables itself.
    EXPECT_EQ(Read("Width"), "<missing>");
    EXPECT_EQ(Read("Variables/Width"), "<missing>");
    EXPECT_NE(Log().find("cannot be stored"), std::string::npos);

    // Reading never creates groups.
    EXPECT_EQ(m_Model->ReadVariable("Other", "Calendar", "Width"), "");
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("Variables/Other"));
}

TEST_F(ConfigGroups, DialogGeometryIsStoredPerDialogAndSaved)
{
    // A dialog that has nothing stored reports -1 for both coordinates.
    EXPECT_EQ(m_Model->GetDialogPosition("Dialog", "Options"), wxPoint(-1, -1));
    EXPECT_EQ(m_Model->GetDialogSize("Dialog", "Options"), wxSize(-1, -1));
    // The negative coordinate must come back as it is and not be taken for "not set".
    m_Model->SetDialogPosition("Dialog", "Options", wxPoint(-40, 300));
    m_Model->SetDialogSize("Dialog", "Options", wxSize(640, 480));
    m_Model->SetDialogPosition("Dialog", "Event/Editor", wxPoint(5, 6));
    EXPECT_EQ(m_Model->GetDialogPosition("Dialog", "Options"), wxPoint(-40, 300));
    EXPECT_EQ(m_Model->GetDialogSize("Dialog", "Options"), wxSize(640, 480));
    // One point is kept as separate settings for X and Y, with the same two names as the key.
    EXPECT_EQ(m_Model->m_WindowPositionX.Get("Dialog", "Options"), -40);
    EXPECT_EQ(m_Model->m_WindowSizeY.Get("Dialog", "Options"), 480);
    EXPECT_EQ(m_Model->GetDialogPosition("Dialog", "Other"), wxPoint(-1, -1));

    // The test doesn't flush the file itself before opening it again: writing the geometry out is
    // left to Save.
    m_Model->Save(true);
    Open();
    CConfig fresh(false);
    fresh.Load(false);
    EXPECT_EQ(fresh.GetDialogPosition("Dialog", "Options"), wxPoint(-40, 300));
    EXPECT_EQ(fresh.GetDialogSize("Dialog", "Options"), wxSize(640, 480));
    EXPECT_EQ(fresh.GetDialogPosition("Dialog", "Event/Editor"), wxPoint(5, 6));
}

TEST_F(ConfigGroups, DefaultPathsKeepTheUsersChoice)
{
    EXPECT_EQ(m_Model->GetDefaultPath("AlarmFile"), "");
    m_Model->SetDefaultPath("AlarmFile", "/home/me/sounds");
    // Run after the user's choice on purpose: it fills in the paths that are not set yet and must
    // leave AlarmFile alone.
    m_Model->SetDefaultPaths();
    EXPECT_EQ(m_Model->GetDefaultPath("AlarmFile"), "/home/me/sounds");
    const wxStandardPaths& paths = wxStandardPaths::Get();
    EXPECT_EQ(m_Model->GetDefaultPath("Attachment"), paths.GetUserDir(wxStandardPaths::Dir_Documents));
    EXPECT_EQ(m_Model->GetDefaultPath("CalendarFile"), paths.GetUserDir(wxStandardPaths::Dir_Documents));
    // The default is stored as a value, so it is more than a fallback worked out on reading.
    EXPECT_TRUE(m_Model->m_DefaultPath.HasValue("Path", "CalendarFile"));
    EXPECT_EQ(m_Model->GetDefaultPath("Unknown"), "");
}

TEST_F(ConfigGroups, TodoListSortingPrimaryAndSecondary)
{
    // The last argument selects the primary order when true and the secondary when false. Both are
    // set for one window, so a mix-up of the two would show below.
    m_Model->SetTodoListSorting("Skin", "Todo List", TODO_SORT_PRIORITY, true);
    m_Model->SetTodoListSorting("Skin", "Todo List", TODO_SORT_DUE_DATE, false);
    EXPECT_EQ(m_Model->GetTodoListSorting("Skin", "Todo List", true), TODO_SORT_PRIORITY);
    EXPECT_EQ(m_Model->GetTodoListSorting("Skin", "Todo List", false), TODO_SORT_DUE_DATE);
    // The secondary order has a setting of its own, which holds the sort order as a plain number,
    // 2 for the due date.
    EXPECT_EQ(m_Model->m_TodoListSorting2.Get("Skin", "Todo List"), 2);
    // A window with nothing stored is sorted alphabetically.
    EXPECT_EQ(m_Model->GetTodoListSorting("Skin", "Other", true), TODO_SORT_ALPHABETICAL);
}
