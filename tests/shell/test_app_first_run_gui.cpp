// The settings file before the program reads it and the first run: a new
// settings folder gets the default calendar, the skin that fits the desktop
// and its windows on the screen; the large-skin offer on wide screens;
// portable use; a damaged, a read-only or an unwanted settings file.
#include "AppHarness.h"
#include "Config.h"
#include "ControlWindow.h"
#include "Displays.h"
#include "SkinData.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"
#include "XServerProbe.h"

#include <wx/fileconf.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace
{
// HOME for the life of the object.
struct ScopedHome
{
    explicit ScopedHome(const wxString& home)
    {
        const char* previous = getenv("HOME");
        m_Had = previous != nullptr;
        if (previous)
            m_Previous = previous;
        wxFileName::Mkdir(home + "/.config", 0700, wxPATH_MKDIR_FULL);
        setenv("HOME", home.utf8_str(), 1);
    }
    ~ScopedHome()
    {
        if (m_Had)
            setenv("HOME", m_Previous.c_str(), 1);
        else
            unsetenv("HOME");
    }
    bool m_Had = false;
    std::string m_Previous;
};

// Reads the settings file as it is on disk now.
struct OnDisk
{
    explicit OnDisk(const wxString& path) : file(wxEmptyString, wxEmptyString, path) {}
    wxString Read(const wxString& key) { return file.Read(key, "<none>"); }
    wxFileConfig file;
};

// Composited or plain desktop for the life of the object.
struct Desktop
{
    explicit Desktop(bool composited) { CWindowImplOSX::SetCompositedOverride(composited ? 1 : 0); }
    ~Desktop() { CWindowImplOSX::SetCompositedOverride(-1); }
};
} // namespace

TEST(FirstRun, NewFolderGetsCalendarSkinAndWindowsOnTheScreen)
{
    for (const bool composited : {false, true})
    {
        Desktop desktop(composited);
        AppHarness harness;
        ASSERT_TRUE(harness.Start());
        const wxString skin = composited ? "Duskline4" : "Prismatica";

        OnDisk disk(harness.SettingsFile());
        EXPECT_EQ(disk.Read("/GlobalSettings/FirstRun"), "0");
        EXPECT_EQ(disk.Read("/Calendars/Count"), "1");
        EXPECT_EQ(disk.Read("/Calendars/Calendar1/Name"), "Default");
        EXPECT_EQ(disk.Read("/Calendars/Calendar1/Plugin"), "iCalendar Format");
        EXPECT_EQ(disk.Read("/iCalendar Format/Default/Filename"), harness.m_Settings + "Default.ics");
        EXPECT_EQ(disk.Read("/ActiveSkins/Window1/Name"), "Alarm");
        EXPECT_EQ(disk.Read("/ActiveSkins/Window4/Name"), "Today");
        EXPECT_EQ(disk.Read("/ActiveSkins/Window5/Skin"), skin);
        EXPECT_EQ(disk.Read("/DefaultSettings/TransparencyType"), composited ? "2" : "1");

        CVantorelle& app = wxGetApp();
        ASSERT_NE(app.m_SkinData, nullptr);
        ASSERT_FALSE(app.m_SkinData->m_Windows.empty());
        const wxRect screen = CDisplays::GetMainGeometry();
        for (CWindowContainer* window : app.m_SkinData->m_Windows)
        {
            EXPECT_EQ(window->GetSkinName(), skin);
            const unsigned long xid = window->GetImpl().GetXWindow();
            ASSERT_TRUE(xprobe::WaitFor([xid] { return xprobe::QueryWindow(xid).mapped; }))
                << window->GetWindowID();
            const wxRect rect = xprobe::QueryWindow(xid).rect;
            EXPECT_TRUE(screen.Contains(rect)) << window->GetWindowID();
        }
    }
}

// Settings made by hand that list the windows of a skin but no places for
// them: the start lays them out apart from each other as a first start
// does (not each at its skin's place, on top of each other), and a later
// start keeps the places a user gave them.
TEST(FirstRun, HandMadeSettingsWithoutPlacesGetTheFirstStartLayout)
{
    Desktop desktop(false);
    AppHarness harness;
    ASSERT_TRUE(WriteFile(harness.m_Settings + "Mine.ics",
                          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle//Test//EN\r\nEND:VCALENDAR\r\n"));
    std::string ini = "[GlobalSettings]\nFirstRun=0\n[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Mine\n"
                      "Plugin=iCalendar Format\nEnabled=1\n[iCalendar Format/Mine]\nFilename=" +
                      std::string((harness.m_Settings + "Mine.ics").utf8_str()) + "\n";
    const char* names[] = {"Alarm", "Tooltip", "TrayIcon", "Today", "Calendar", "Clock", "Event List", "Schedule", "Todo List"};
    ini += "[ActiveSkins]\nCount=9\n";
    for (int i = 0; i < 9; ++i)
        ini += "[ActiveSkins/Window" + std::to_string(i + 1) + "]\nSkin=Prismatica\nName=" + names[i] + "\n";
    ASSERT_TRUE(WriteFile(harness.SettingsFile(), ini));

    const auto places = [](std::vector<wxString>& ids)
    {
        CVantorelle& app = wxGetApp();
        std::vector<wxRect> rects;
        std::vector<CWindowContainer*> windows(app.m_SkinData->m_Windows.begin(), app.m_SkinData->m_Windows.end());
        app.m_ControlWindow->ShowTodayWindow(false);
        windows.push_back(app.m_SkinData->m_Today);
        for (CWindowContainer* window : windows)
        {
            const unsigned long xid = window->GetImpl().GetXWindow();
            EXPECT_TRUE(xprobe::WaitFor([xid] { return xprobe::QueryWindow(xid).mapped; })) << window->GetWindowID();
            rects.push_back(xprobe::QueryWindow(xid).rect);
            ids.push_back(window->GetWindowID());
        }
        return rects;
    };

    ASSERT_TRUE(harness.Start());
    ASSERT_NE(wxGetApp().m_SkinData, nullptr);
    ASSERT_NE(wxGetApp().m_SkinData->m_Today, nullptr);
    std::vector<wxString> ids;
    const std::vector<wxRect> first = places(ids);
    ASSERT_GE(first.size(), 5u);
    const wxRect screen = CDisplays::GetMainGeometry();
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_TRUE(screen.Contains(first[i])) << ids[i];
        for (size_t j = i + 1; j < first.size(); ++j)
            EXPECT_FALSE(first[i].Intersects(first[j])) << ids[i] << " and " << ids[j] << " overlap";
    }
    harness.Stop();

    ASSERT_TRUE(harness.Start());
    std::vector<wxString> again;
    EXPECT_EQ(places(again), first);
}

TEST(FirstRun, ANewUserGetsAnEmptyCalendarPrivateFilesAndAQuietLog)
{
    AppHarness harness;
    // The folder the program makes itself (no --config): the user's alone.
    ScopedHome home(harness.m_Root.Path() + "home");
    harness.m_ConfigFolder = wxString();
    ASSERT_TRUE(harness.Start());
    CVantorelle& app = wxGetApp();
    const wxString settings = app.GetPath(PATH_SETTINGS);
    EXPECT_EQ(settings, harness.m_Root.Path() + "home/.config/.vantorelle2/");
    struct stat info;
    ASSERT_EQ(stat(settings.fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((settings + "vantorelle2.ini").fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The calendar is there from the start: a valid calendar with nothing
    // in it, the user's alone.
    const std::string calendar = ReadFile(settings + "Default.ics");
    EXPECT_EQ(calendar.find("BEGIN:VCALENDAR"), 0u) << calendar;
    EXPECT_NE(calendar.find("VERSION:2.0"), std::string::npos) << calendar;
    EXPECT_NE(calendar.find("END:VCALENDAR"), std::string::npos) << calendar;
    EXPECT_EQ(calendar.find("BEGIN:VEVENT"), std::string::npos) << calendar;
    ASSERT_EQ(stat((settings + "Default.ics").fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Read without a word of complaint.
    const wxString log = settings + "vantorelle2.log";
    ASSERT_TRUE(xprobe::WaitFor(
        [&] { return wxString::FromUTF8(ReadFile(log).c_str()).Contains("Read 0 VEVENTs and 0 VTODOs"); }, 10000))
        << ReadFile(log);
    harness.Stop();
    for (const wxString& line : wxSplit(wxString::FromUTF8(ReadFile(log).c_str()), '\n'))
    {
        // The backup rotation is not part of this build yet; its stand-in
        // says so at every start.
        if (line.Contains("Not available yet: automatic backups"))
            continue;
        EXPECT_FALSE(line.Contains("WARNING: ") || line.Contains("ERROR: ")) << line;
    }
    ASSERT_EQ(stat((settings + "vantorelle2.ini").fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(FirstRun, AnExistingCalendarFileIsLeftAsItIs)
{
    AppHarness harness;
    const std::string mine = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Mine//EN\r\nBEGIN:VEVENT\r\nUID:kept\r\n"
                             "DTSTAMP:20260101T000000Z\r\nDTSTART:20260102T100000Z\r\nSUMMARY:Kept\r\nEND:VEVENT\r\n"
                             "END:VCALENDAR\r\n";
    ASSERT_TRUE(WriteFile(harness.m_Settings + "Default.ics", mine));
    ASSERT_TRUE(harness.Start());
    harness.Stop();
    EXPECT_EQ(ReadFile(harness.m_Settings + "Default.ics"), mine);
}

TEST(FirstRun, WideCompositedScreensAreOfferedTheLargeSkin)
{
    Desktop desktop(true);
    struct Case
    {
        int width;
        bool asked;
    };
    for (const Case& c : {Case{1920, false}, Case{1921, true}})
    {
        const std::vector<CDisplays::Area> areas = {{wxRect(0, 0, c.width, 1080), wxRect(0, 0, c.width, 1050)}};
        CDisplays::SetAreas(&areas);
        AppHarness harness;
        harness.m_Answers = {wxID_YES};
        ASSERT_TRUE(harness.Start());
        CDisplays::SetAreas(nullptr);
        const bool asked = !harness.m_Shown.empty() && harness.m_Shown[0].heading == "Use large default skin?";
        EXPECT_EQ(asked, c.asked) << c.width;
        harness.Stop();
        OnDisk disk(harness.SettingsFile());
        EXPECT_EQ(disk.Read("/Variables/Duskline4/Large"), c.asked ? "1" : "<none>") << c.width;
        EXPECT_EQ(disk.Read("/DefaultSettings/FontScale"), c.asked ? "150" : "100") << c.width;
    }
}

TEST(FirstRun, PortableUseNamesTheCalendarFileByItselfOnly)
{
    AppHarness harness;
    ASSERT_TRUE(harness.Start());
    CVantorelle& app = wxGetApp();
    // The settings folder is the program folder.
    const wxString program = app.m_ProgramPath;
    app.m_ProgramPath = app.m_ConfigPath;
    app.SetupInitialConfig(false);
    app.m_ProgramPath = program;
    EXPECT_EQ(wxConfigBase::Get()->Read("/iCalendar Format/Default/Filename", wxEmptyString), "Default.ics");
}

TEST(FirstRun, DamagedSettingsFileIsReportedAndKept)
{
    AppHarness harness;
    const std::string damaged("\x00\x01[Glob\xff\xfe\x00al]\nbroken", 20);
    ASSERT_TRUE(WriteFile(harness.SettingsFile(), damaged));
    ASSERT_TRUE(harness.Start());
    ASSERT_EQ(harness.m_Toolkit.size(), 1u);
    EXPECT_TRUE(harness.m_Toolkit[0].StartsWith("The configuration file is damaged:"));
    // The program runs with its defaults and the first run's choices ...
    EXPECT_NE(wxGetApp().m_SkinData, nullptr);
    harness.Stop();
    // ... and the file is as it was.
    EXPECT_EQ(ReadFile(harness.SettingsFile()), damaged);
}

TEST(FirstRun, ReadOnlySettingsFileIsReportedAndTolerated)
{
    AppHarness harness;
    ASSERT_TRUE(WriteFile(harness.SettingsFile(), "[GlobalSettings]\nFirstRun=0\nMaxAlarmWidth=456\n"));
    chmod(harness.SettingsFile().fn_str(), 0400);
    ASSERT_TRUE(harness.Start());
    ASSERT_EQ(harness.m_Toolkit.size(), 1u);
    EXPECT_TRUE(harness.m_Toolkit[0].StartsWith("The configuration file is not writable:"));
    EXPECT_EQ(wxGetApp().m_Config->m_MaxAlarmWidth.m_Value, 456);
}

TEST(FirstRun, ShiftAndControlAtStartOfferTheReset)
{
    bool (*saved)(int) = CVantorelle::c_IsKeyDown;
    CVantorelle::c_IsKeyDown = [](int key) { return key == WXK_SHIFT || key == WXK_CONTROL; };
    for (const int answer : {wxYES, wxNO})
    {
        AppHarness harness;
        ASSERT_TRUE(WriteFile(harness.SettingsFile(), "[GlobalSettings]\nFirstRun=0\nMaxAlarmWidth=456\n"));
        harness.m_ToolkitAnswer = answer;
        // With debugging on, a held Shift key asks for the toolkit's
        // assertion check; that is not what this test is about.
        harness.m_Debug = false;
        ASSERT_TRUE(harness.Start());
        ASSERT_FALSE(harness.m_Toolkit.empty());
        EXPECT_TRUE(harness.m_Toolkit[0].StartsWith("Do you want to reset all settings?"));
        CConfig* config = wxGetApp().m_Config;
        EXPECT_EQ(config->m_MaxAlarmWidth.m_Value, answer == wxYES ? CConfig(false).m_MaxAlarmWidth.m_Value : 456);
    }
    CVantorelle::c_IsKeyDown = saved;
}

TEST(FirstRun, ASettingsFolderNamedOnTheCommandLineIsMade)
{
    AppHarness harness;
    harness.m_ConfigFolder = harness.m_Root.File("new/settings/");
    ASSERT_TRUE(harness.Start());
    EXPECT_TRUE(harness.m_Toolkit.empty()) << harness.m_Toolkit.front();
    struct stat info;
    ASSERT_EQ(stat(harness.m_Root.File("new/settings").fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(wxFileName::FileExists(harness.m_Root.File("new/settings/vantorelle2.ini")));
    EXPECT_TRUE(wxFileName::FileExists(harness.m_Root.File("new/settings/Default.ics")));
}

TEST(FirstRun, ASettingsFolderThatCannotBeMadeEndsTheStart)
{
    AppHarness harness;
    // A folder below a plain file cannot be made, whoever asks.
    ASSERT_TRUE(WriteFile(harness.m_Root.File("plain"), "x"));
    harness.m_ConfigFolder = harness.m_Root.File("plain/deeper/");
    EXPECT_FALSE(harness.Start());
    ASSERT_FALSE(harness.m_Toolkit.empty());
    EXPECT_TRUE(harness.m_Toolkit.back().StartsWith("Unable to create configuration file:"));
}
