// The settings refresh through the real start-up: the refresh step that
// tells the next start how far a refresh got, the crash box and its three
// answers, the default-skin question, the language, the settings dump with
// its secrets masked, a fresh script state per refresh, refreshes asked
// for while one runs, and the due alarms across a refresh that keeps the
// calendars.
#include "Action.h"
#include "AppHarness.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "ConfigFile.h"
#include "SkinData.h"
#include "WindowAlarm.h"
#include "XServerProbe.h"

#include <wx/config.h>
#include <wx/intl.h>
#include <wx/tokenzr.h>

#include <libical/ical.h>
#include <lua.hpp>

namespace
{
int CountOf(const wxString& text, const wxString& part)
{
    int count = 0;
    size_t at = 0;
    while ((at = text.find(part, at)) != wxString::npos)
    {
        ++count;
        at += part.length();
    }
    return count;
}

// Alarm sounds are recorded, never played.
class RecordedSound : public IAlarmSoundSink
{
public:
    RecordedSound() { CWindowAlarm::SetSoundSink(this); }
    ~RecordedSound() override { CWindowAlarm::SetSoundSink(nullptr); }
    bool Play(const wxString& path, bool) override
    {
        m_Played.push_back(path);
        return true;
    }
    void Stop() override {}
    std::vector<wxString> m_Played;
};

// The program's clock stands where the test puts it; the toolkit's
// millisecond counter keeps running.
class PinnedNow
{
public:
    explicit PinnedNow(const wxDateTime& now) { CClock::SetNow(now); }
    ~PinnedNow() { CClock::SetNow(wxDateTime()); }
    void Set(const wxDateTime& now) { CClock::SetNow(now); }
};

wxArrayString Sorted(wxArrayString uids)
{
    uids.Sort();
    return uids;
}

const char* const c_UserSettings = "[GlobalSettings]\nRefreshStep=%i\nMaxAlarmWidth=456\nFirstRun=0\n"
                                   "[Calendars]\nCount=0\n";
} // namespace

TEST(AppRefresh, EachStepOfTheRefreshIsInTheFileBeforeTheNextBegins)
{
    AppHarness harness;
    ASSERT_TRUE(harness.Start());
    const wxString log = harness.LogText();
    const size_t one = log.find("Refresh step 1");
    const size_t two = log.find("Refresh step 2");
    const size_t zero = log.find("Refresh step 0");
    ASSERT_NE(one, wxString::npos);
    ASSERT_NE(two, wxString::npos);
    ASSERT_NE(zero, wxString::npos);
    // The skins load between 1 and 2; the scripts and drawing come after 2.
    EXPECT_LT(one, log.find("Creating window"));
    EXPECT_LT(log.find("Creating window"), two);
    EXPECT_LT(two, log.find("--------LUA GLOBALS--------"));
    EXPECT_LT(log.find("--------LUA GLOBALS--------"), zero);
    wxFileConfig file(wxEmptyString, wxEmptyString, harness.SettingsFile());
    EXPECT_EQ(file.ReadLong("/GlobalSettings/RefreshStep", -1), 0);
}

TEST(AppRefresh, CrashAfterTheSkinsOffersResetAndKeepWritesNothing)
{
    AppHarness harness;
    ASSERT_TRUE(WriteFile(harness.SettingsFile(), wxString::Format(c_UserSettings, 2).ToStdString()));
    const std::string before = ReadFile(harness.SettingsFile());
    std::string whileAsked;
    std::vector<int> buttons;
    CDialogMessage::SetAnswerHook([&](CDialogMessage& box) -> int {
        if (box.GetMessageTitle(0) != "Startup error!")
            return wxID_NO;
        const wxArrayInt ids = box.GetButtonIds();
        buttons.assign(ids.begin(), ids.end());
        // Pressed as the user presses it: the box stores its place.
        wxWindow* keep = box.FindWindow(wxID_NO);
        wxCommandEvent click(wxEVT_BUTTON, wxID_NO);
        click.SetEventObject(keep);
        keep->GetEventHandler()->ProcessEvent(click);
        whileAsked = ReadFile(harness.SettingsFile());
        return box.GetReturnCode();
    });
    ASSERT_TRUE(harness.Start());
    EXPECT_EQ(buttons, std::vector<int>({5103, 5100, 5104}));
    // Answered before the settings were read: nothing was written.
    EXPECT_EQ(whileAsked, before);
    harness.Stop();
    // The user's own values are still there, and the default-skin question
    // of a crash while loading the skins was not asked.
    const std::string after = ReadFile(harness.SettingsFile());
    EXPECT_NE(after.find("MaxAlarmWidth=456"), std::string::npos);
    EXPECT_EQ(harness.LogText().Find("not able to load the selected skin"), wxNOT_FOUND);
}

TEST(AppRefresh, ResetAfterACrashStartsOverWithTheDefaults)
{
    AppHarness harness;
    ASSERT_TRUE(WriteFile(harness.SettingsFile(), wxString::Format(c_UserSettings, 2).ToStdString()));
    harness.m_Answers = {wxID_YES};
    ASSERT_TRUE(harness.Start());
    ASSERT_FALSE(harness.m_Shown.empty());
    EXPECT_EQ(harness.m_Shown[0].heading, "Startup error!");
    CVantorelle& app = wxGetApp();
    EXPECT_EQ(app.m_Config->m_MaxAlarmWidth.m_Value, CConfig(false).m_MaxAlarmWidth.m_Value);
    // The reset is a first run: the default calendar is configured again.
    EXPECT_EQ(app.m_Config->m_CalendarNames.size(), 1u);
    EXPECT_FALSE(app.m_Config->m_FirstRun.m_Value);
}

TEST(AppRefresh, BackupThatCannotBeUsedBringsTheBoxBack)
{
    AppHarness harness;
    ASSERT_TRUE(WriteFile(harness.SettingsFile(), wxString::Format(c_UserSettings, 2).ToStdString()));
    // Use backup (no backup can be restored in this build), then Keep.
    harness.m_Answers = {wxID_OK, wxID_OK, wxID_NO};
    ASSERT_TRUE(harness.Start());
    std::vector<wxString> headings;
    for (const AppHarness::Shown& shown : harness.m_Shown)
        headings.push_back(shown.heading);
    ASSERT_GE(headings.size(), 3u);
    EXPECT_EQ(headings[0], "Startup error!");
    EXPECT_NE(headings[1], "Startup error!");
    EXPECT_EQ(headings[2], "Startup error!");
}

TEST(AppRefresh, CrashWhileLoadingTheSkinsOffersTheDefaultSkin)
{
    for (const int answer : {wxID_YES, wxID_NO})
    {
        AppHarness harness;
        const std::string settings = wxString::Format(c_UserSettings, 1).ToStdString() +
                                     "[ActiveSkins]\nCount=1\n[ActiveSkins/Window1]\nSkin=Prismatica\nName=Clock\n";
        ASSERT_TRUE(WriteFile(harness.SettingsFile(), settings));
        harness.m_Answers = {answer};
        ASSERT_TRUE(harness.Start());
        ASSERT_FALSE(harness.m_Shown.empty());
        EXPECT_EQ(harness.m_Shown[0].heading, "Startup error!");
        EXPECT_EQ(harness.m_Shown[0].buttons, std::vector<int>({5103, 5104}));
        const CSkinConfigArray& active = wxGetApp().m_Config->m_ActiveSkins;
        if (answer == wxID_YES)
        {
            // The default skin's windows replace the selection.
            ASSERT_GE(active.size(), 5u);
            EXPECT_EQ(active[0]->Name, "Alarm");
            EXPECT_EQ(active[3]->Name, "Today");
        }
        else
        {
            ASSERT_EQ(active.size(), 1u);
            EXPECT_EQ(active[0]->Name, "Clock");
        }
    }
}

TEST(AppRefresh, LanguageComesFromTheSettings)
{
    AppHarness harness;
    ASSERT_TRUE(WriteFile(harness.SettingsFile(), "[GlobalSettings]\nLanguageName=de\nFirstRun=0\n"));
    ASSERT_TRUE(harness.Start());
    ASSERT_NE(wxGetApp().m_Locale, nullptr);
    EXPECT_EQ(wxGetApp().m_Locale->GetLanguage(), wxLANGUAGE_GERMAN);
    EXPECT_NE(harness.LogText().Find("Language: German"), wxNOT_FOUND);
}

TEST(AppRefresh, SettingsDumpMasksSecrets)
{
    struct Case
    {
        wxString line;
        wxString logged;
    };
    const Case cases[] = {
        {"ClientSecret=abc", "<REMOVED FROM LOG> (len: 16)"},
        {"Password=hunter2", "Password=<REMOVED FROM LOG>"},
        {"  RefreshToken=xyz", "<REMOVED FROM LOG> (len: 18)"},
        {"x=access_token", "<REMOVED FROM LOG> (len: 14)"},
        {"ApiKey=", "<REMOVED FROM LOG> (len: 7)"},
        {"Format=%d.%m.", "Format=%%d.%%m."},
        {"Plain=1", "Plain=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVantorelle::MaskSettingsLine(c.line), c.logged) << c.line;

    AppHarness harness;
    ASSERT_TRUE(WriteFile(harness.SettingsFile(),
                          "[GlobalSettings]\nFirstRun=0\n[Google]\nClientSecret=very-secret-value\nPassword=pw123\n"));
    ASSERT_TRUE(harness.Start());
    const wxString log = harness.LogText();
    EXPECT_NE(log.Find("--------SETTINGS--------"), wxNOT_FOUND);
    EXPECT_NE(log.Find("<REMOVED FROM LOG> (len: 30)"), wxNOT_FOUND);
    EXPECT_EQ(log.Find("very-secret-value"), wxNOT_FOUND);
    EXPECT_EQ(log.Find("pw123"), wxNOT_FOUND);
}

TEST(AppRefresh, EveryRefreshMakesANewScriptState)
{
    AppHarness harness;
    ASSERT_TRUE(harness.Start());
    CVantorelle& app = wxGetApp();
    ASSERT_NE(app.m_LuaState, nullptr);
    lua_pushboolean(app.m_LuaState, 1);
    lua_setglobal(app.m_LuaState, "LeftByTheOldState");
    ASSERT_TRUE(app.RefreshSettings(false));
    lua_State* state = app.m_LuaState;
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(lua_getglobal(state, "LeftByTheOldState"), LUA_TNIL);
    lua_pop(state, 1);
    // The common scripts and the program's functions are there again.
    EXPECT_EQ(lua_getglobal(state, "Global_ShowMonth"), LUA_TFUNCTION);
    EXPECT_EQ(lua_getglobal(state, "Vantorelle_Refresh"), LUA_TFUNCTION);
    lua_pop(state, 2);
}

TEST(AppRefresh, RefreshesAskedForDuringARefreshWaitForItAndMerge)
{
    AppHarness harness;
    ASSERT_TRUE(WriteFile(harness.SettingsFile(), wxString::Format(c_UserSettings, 2).ToStdString()));
    bool answeredDuringRefresh = false;
    CDialogMessage::SetAnswerHook([&](CDialogMessage& box) -> int {
        CVantorelle& app = wxGetApp();
        // Inside the refresh: both are queued, and the full one wins.
        EXPECT_TRUE(app.IsBusy());
        EXPECT_TRUE(app.RefreshSettings(false));
        EXPECT_TRUE(app.RefreshSettings(true));
        answeredDuringRefresh = true;
        return wxID_NO;
    });
    ASSERT_TRUE(harness.Start());
    CDialogMessage::SetAnswerHook(nullptr);
    ASSERT_TRUE(answeredDuringRefresh);
    EXPECT_EQ(CountOf(harness.LogText(), "Refresh step 0"), 1);
    harness.Pump();
    const wxString log = harness.LogText();
    EXPECT_EQ(CountOf(log, "Refresh step 0"), 2);
    // The queued one was the full refresh: the calendars were read again.
    EXPECT_EQ(CountOf(log, "Available plugins:"), 2);
    harness.Pump();
    EXPECT_EQ(CountOf(harness.LogText(), "Refresh step 0"), 2);
}

TEST(AppRefresh, ActionsThatCameBeforeTheScriptsRunOnceTheyAreThere)
{
    AppHarness harness;
    CVantorelle& app = wxGetApp();
    ASSERT_EQ(app.m_LuaState, nullptr);
    Action early;
    early.m_Name = "Vantorelle_SetOption";
    for (const char* argument : {"GlobalSettings", "MaxAlarmWidth", "321"})
        early.m_Arguments.Add(argument);
    app.ExecuteAction(&early);
    ASSERT_TRUE(harness.Start());
    // The script function writes the option into the settings file's object.
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/GlobalSettings/MaxAlarmWidth", 0), 321);

    // A function that does not exist is logged and changes nothing.
    Action missing;
    missing.m_Name = "Global_NoSuchFunction";
    app.ExecuteAction(&missing);
    EXPECT_NE(harness.LogText().Find("Running function \"Global_NoSuchFunction\" failed:"), wxNOT_FOUND);
}

TEST(AppRefresh, DueAlarmsStayShownWithoutSoundingAgainWhenTheCalendarsAreKept)
{
    RecordedSound sound;
    ScopedTimeZone zone("Europe/Berlin");
    const wxDateTime now(16, wxDateTime::Jun, 2026, 10, 44, 0);
    PinnedNow clock(now);
    AppHarness harness;
    ASSERT_TRUE(harness.Start());
    CVantorelle& app = wxGetApp();
    CWindowAlarm* before = app.m_SkinData->m_Alarm;
    ASSERT_NE(before, nullptr);

    // The alarms of "bank" and "dentist" fell due ten minutes ago; that of
    // "lunch" falls due in five.
    const std::pair<const char*, int> events[] = {{"bank", 20}, {"dentist", 20}, {"lunch", 35}};
    for (const auto& event : events)
    {
        const std::string text =
            std::string("BEGIN:VEVENT\r\nUID:") + event.first + "\r\nDTSTAMP:20300101T000000Z\r\nDTSTART:" +
            (now + wxTimeSpan::Minutes(event.second)).Format("%Y%m%dT%H%M00").ToStdString() +
            "\r\nSUMMARY:" + event.first +
            "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\nEND:VEVENT\r\n";
        app.m_CalendarManager->AddComponent(icalcomponent_new_from_string(text.c_str()), CHandlerArray(),
                                            CCalendarManager::ADD_OVERWRITE);
    }
    bool written = true;
    app.m_CalendarManager->FlushComponents(written);
    before->Step();
    ASSERT_EQ(Sorted(before->GetVisibleAlarmGUIDs()), wxSplit("bank,dentist", ','));
    ASSERT_TRUE(xprobe::WaitFor([&] { return before->GetImpl().IsShown(); }));
    const size_t heard = sound.m_Played.size();
    ASSERT_GE(heard, 1u);

    ASSERT_TRUE(app.RefreshSettings(false));
    CWindowAlarm* after = app.m_SkinData->m_Alarm;
    ASSERT_NE(after, nullptr);
    ASSERT_NE(after, before);
    // The old window neither checks nor shows any more.
    EXPECT_FALSE(before->IsCheckTimerRunning());
    EXPECT_FALSE(before->GetImpl().IsShown());
    // The new window knows every pending alarm and shows the due ones at
    // once.
    EXPECT_EQ(Sorted(after->GetAlarmGUIDs()), wxSplit("bank,dentist,lunch", ','));
    EXPECT_EQ(Sorted(after->GetVisibleAlarmGUIDs()), wxSplit("bank,dentist", ','));
    EXPECT_TRUE(xprobe::WaitFor([&] { return after->GetImpl().IsShown(); }));
    // Its checks do not announce them again.
    after->Step();
    EXPECT_EQ(sound.m_Played.size(), heard);
    EXPECT_EQ(Sorted(after->GetVisibleAlarmGUIDs()), wxSplit("bank,dentist", ','));

    // An alarm that falls due after the refresh sounds as before.
    clock.Set(now + wxTimeSpan::Minutes(6));
    after->Step();
    EXPECT_EQ(sound.m_Played.size(), heard + 1);
    EXPECT_EQ(Sorted(after->GetVisibleAlarmGUIDs()), wxSplit("bank,dentist,lunch", ','));
}

namespace
{
// What the global list "marks" of the script state holds, joined by ",".
wxString Marks()
{
    lua_State* state = wxGetApp().m_LuaState;
    wxString text;
    if (!state)
        return text;
    lua_getglobal(state, "marks");
    if (lua_istable(state, -1))
        for (lua_Integer i = 1; i <= luaL_len(state, -1); ++i)
        {
            lua_rawgeti(state, -1, i);
            text += (text.empty() ? "" : ",") + wxString::FromUTF8(lua_tostring(state, -1));
            lua_pop(state, 1);
        }
    lua_pop(state, 1);
    return text;
}
} // namespace

TEST(AppRefresh, AWindowsCreateActionRunsAfterTheRefreshAndItsInitActionAtItsLayout)
{
    // A skin of one window whose two actions leave marks in the script
    // state, which a script of the settings folder keeps.
    AppHarness harness;
    ASSERT_TRUE(WriteFile(harness.SettingsFile(), "[GlobalSettings]\nFirstRun=0\n[Calendars]\nCount=0\n"
                                                  "[ActiveSkins]\nCount=1\n[ActiveSkins/Window1]\nSkin=Marks\n"
                                                  "Name=Main\n"));
    wxFileName::Mkdir(harness.m_Settings + "skins/Marks", 0700, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(harness.m_Settings + "scripts", 0700, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(WriteFile(harness.m_Settings + "skins/Marks/skin.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin version=\"1.0\">\n"
                          "  <info><version>1</version><author>Test</author><comment>Marks</comment></info>\n"
                          "  <window id=\"Main\" default=\"1\" w=\"60\" h=\"40\"\n"
                          "          oncreate=\"Global_Mark(create, #WINDOW#)\" oninit=\"Global_Mark(init, #ID#)\"/>\n"
                          "</skin>\n"));
    ASSERT_TRUE(WriteFile(harness.m_Settings + "scripts/marks.lua",
                          "marks = {}\n"
                          "function Global_Mark(what, window) marks[#marks + 1] = what .. ' ' .. window end\n"));
    ASSERT_TRUE(harness.Start());
    ASSERT_NE(wxGetApp().m_SkinData, nullptr);
    ASSERT_EQ(wxGetApp().m_SkinData->m_Windows.size(), 1u);
    // The window's layout during the refresh ran "oninit" once; "oncreate"
    // came after the refresh had drawn everything.
    EXPECT_EQ(Marks(), "init Main,create Marks::Main");

    // The next refresh, in its new script state: the same again.
    ASSERT_TRUE(wxGetApp().RefreshSettings(false));
    EXPECT_EQ(Marks(), "init Main,create Marks::Main");

    // Each later layout of the window runs "oninit" again, and nothing else.
    wxGetApp().RedrawAll(false, false);
    EXPECT_EQ(Marks(), "init Main,create Marks::Main,init Main");
}
