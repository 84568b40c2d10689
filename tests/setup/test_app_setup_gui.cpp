// The real program with its installer and backups: a skin package named on
// the command line, a calendar file dropped on a skin window and one handed
// over by a second start, a backup and a restore that brings a changed
// calendar back, and a restore that runs out of disk space.
#include "AppHarness.h"
#include "BackupHelper.h"
#include "Clock.h"
#include "Config.h"
#include "CalendarManager.h"
#include "ControlWindow.h"
#include "PluginInterface.h"
#include "ProgramDialogs.h"
#include "SkinManager.h"
#include "XServerProbe.h"

#include <wx/dir.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
std::string Narrow(const wxString& text)
{
    return std::string(text.utf8_str());
}

std::string Event(const char* uid, const char* summary)
{
    const wxDateTime today = wxDateTime::Today();
    return std::string("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" +
           Narrow(today.Format("%Y%m%dT090000")) + "\r\nDTEND:" + Narrow(today.Format("%Y%m%dT100000")) +
           "\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
}

std::string Calendar(const std::string& events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle tests//EN\r\n" + events + "END:VCALENDAR\r\n";
}

// A skin package made of a skin folder of the build (its files at the
// archive's root).
bool PackSkin(const wxString& folder, const wxString& package)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files);
    wxFFileOutputStream file(package);
    wxZipOutputStream zip(file);
    for (const wxString& path : files)
    {
        zip.PutNextEntry(path.Mid(folder.length()));
        wxFFileInputStream source(path);
        zip.Write(source);
    }
    return zip.Close() && file.Close();
}

class AppSetup : public testing::Test
{
protected:
    void SetUp() override { RegisterProgramDialogs(); }
    void TearDown() override { SetShellDialogs(nullptr); }

    CCalendarManager* Store() { return wxGetApp().m_CalendarManager; }

    // The headings of the program's boxes shown so far.
    std::vector<wxString> Headings() const
    {
        std::vector<wxString> headings;
        for (const AppHarness::Shown& shown : m_App.m_Shown)
            headings.push_back(shown.heading);
        return headings;
    }

    bool HasHeading(const wxString& heading) const
    {
        for (const AppHarness::Shown& shown : m_App.m_Shown)
            if (shown.heading == heading)
                return true;
        return false;
    }

    AppHarness m_App;
};
} // namespace

TEST_F(AppSetup, InstallFromTheCommandLineOffersTheRefresh)
{
    const wxString package = m_App.m_Root.File("Forest.vtskin");
    ASSERT_TRUE(PackSkin(wxString(VT_BIN_DIR) + "/skins/Prismatica/", package));
    ASSERT_TRUE(m_App.Start({"--install", package}));
    ASSERT_TRUE(xprobe::WaitFor([&] { return HasHeading("The installation was successful!"); }, 20000))
        << m_App.LogText();
    const AppHarness::Shown& shown = m_App.m_Shown.back();
    EXPECT_EQ(shown.text, "The file \"Forest.vtskin\" was installed successfully..\nPlease refresh Vantorelle to "
                          "see the changes.");
    EXPECT_EQ(shown.buttons, std::vector<int>{wxID_OK});
    EXPECT_EQ(ReadFile(m_App.m_Settings + "skins/Forest.vtskin"), ReadFile(package));
    // The refresh that the box asked for finds the new skin.
    CSkinManager* skins = wxGetApp().m_SkinManager;
    ASSERT_NE(skins, nullptr);
    EXPECT_TRUE(xprobe::WaitFor([&] { return skins->m_Names.Index("Forest") != wxNOT_FOUND; }, 20000));
}

TEST_F(AppSetup, AFileDroppedOnASkinWindowIsImported)
{
    ASSERT_TRUE(m_App.Start());
    CCalendarManager* store = Store();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(store->FindHandler("Default"), nullptr);
    const wxString file = m_App.m_Root.File("dropped.ics");
    ASSERT_TRUE(WriteFile(file, Calendar(Event("dropped-1", "Dropped"))));

    // The drop target of a skin window, as the desktop hands it the file.
    wxFileDropTarget* target = nullptr;
    for (wxWindowList::compatibility_iterator node = wxTopLevelWindows.GetFirst(); node && !target;
         node = node->GetNext())
        if (node->GetData()->IsShown())
            target = dynamic_cast<wxFileDropTarget*>(node->GetData()->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString files;
    files.Add(file);
    m_App.m_Shown.clear();
    EXPECT_TRUE(target->OnDropFiles(10, 10, files));
    EXPECT_EQ(Headings(), std::vector<wxString>{"Vantorelle"});
    EXPECT_EQ(m_App.m_Shown.back().text, "Imported 1 items successfully.");
    EXPECT_NE(store->GetComponent("dropped-1"), nullptr);
    EXPECT_TRUE(xprobe::WaitFor([&] { return ReadFile(m_App.m_Settings + "Default.ics").find("dropped-1") !=
                                              std::string::npos; },
                                10000));

    // Two files at once are refused before anything is installed.
    files.Add(file);
    EXPECT_FALSE(target->OnDropFiles(10, 10, files));
    EXPECT_EQ(m_App.m_Shown.size(), 1u);
}

TEST_F(AppSetup, ASecondStartHandsItsImportOver)
{
    ASSERT_TRUE(m_App.Start());
    const wxString file = m_App.m_Root.File("handed.ics");
    ASSERT_TRUE(WriteFile(file, Calendar(Event("handed-1", "Handed over"))));
    const std::string command = std::string(VT_BIN_DIR) + "/vantorelle --config '" + Narrow(m_App.m_Settings) +
                                "' --import '" + Narrow(file) + "' >/dev/null 2>&1";
    std::atomic<bool> done(false);
    int status = -1;
    std::thread second(
        [&]()
        {
            status = system(command.c_str());
            done = true;
        });
    EXPECT_TRUE(xprobe::WaitFor([&] { return done && HasHeading("Vantorelle"); }, 30000)) << m_App.LogText();
    second.join();
    // Handing the commands over is the second start's success.
    EXPECT_EQ(status, 0);
    EXPECT_NE(Store()->GetComponent("handed-1"), nullptr);
}

// A script's backup without a target asks where, in the running program:
// a save dialog titled "Choose the backup path" in the folder of the last
// backup, proposing the day's name. An archive that is there is asked
// about first: No leaves it as it was and shows the dialog again (here
// cancelled); Yes writes the new archive over it.
TEST_F(AppSetup, AScriptsBackupAsksWhereAndBeforeItReplacesAnArchive)
{
    ASSERT_TRUE(WriteFile(m_App.m_Settings + "Default.ics", Calendar(Event("kept-1", "Before"))));
    ASSERT_TRUE(m_App.Start());
    const ScopedClock clock(wxDateTime(3, wxDateTime::May, 2024, 10, 30));
    const wxString folder = m_App.m_Root.File("archives");
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700));
    wxGetApp().m_Config->m_PreviousBackupPath.m_Value = folder;
    const wxString archive = folder + "/kept.zip";
    const std::string before = "an archive from before";
    ASSERT_TRUE(WriteFile(archive, before));
    lua_State* state = wxGetApp().m_LuaState;
    ASSERT_NE(state, nullptr);

    m_App.m_FileAnswers = {archive};
    m_App.m_Answers = {wxID_NO};
    ASSERT_EQ(luaL_dostring(state, "Vantorelle_Backup('')"), 0);
    ASSERT_EQ(m_App.m_FileDialogs.size(), 2u);
    const MadeFileDialog& dialog = m_App.m_FileDialogs[0];
    EXPECT_TRUE(dialog.m_Save);
    EXPECT_EQ(dialog.m_Title, "Choose the backup path");
    EXPECT_EQ(wxFileName::DirName(dialog.m_Folder).GetPath(), folder);
    EXPECT_EQ(dialog.m_File, "Vantorelle2 backup 2024-05-03.zip");
    EXPECT_EQ(dialog.m_Wildcard, "Archive (*.zip)|*.zip");
    ASSERT_EQ(m_App.m_Shown.size(), 1u);
    EXPECT_EQ(m_App.m_Shown[0].heading, "Do you want to overwrite the file?");
    EXPECT_EQ(m_App.m_Shown[0].text, "The file already exists:\n" + archive);
    EXPECT_EQ(m_App.m_Shown[0].buttons, (std::vector<int>{wxID_YES, wxID_NO}));
    EXPECT_EQ(m_App.m_FileDialogs[1].m_File, "kept.zip");
    EXPECT_EQ(ReadFile(archive), before);

    m_App.m_FileAnswers = {archive};
    m_App.m_Answers = {wxID_YES};
    ASSERT_EQ(luaL_dostring(state, "Vantorelle_Backup('')"), 0);
    EXPECT_EQ(m_App.m_FileDialogs.size(), 3u);
    EXPECT_NE(ReadFile(archive), before);
    EXPECT_NE(ReadFile(archive).find("Default.ics"), std::string::npos);
}

TEST_F(AppSetup, ARestoreBringsAChangedCalendarBackAndReloads)
{
    ASSERT_TRUE(WriteFile(m_App.m_Settings + "Default.ics", Calendar(Event("kept-1", "Before"))));
    ASSERT_TRUE(m_App.Start());
    CCalendarManager* store = Store();
    ASSERT_TRUE(xprobe::WaitFor([&] { return store->GetComponent("kept-1") != nullptr; }, 20000));

    const wxString backup = m_App.m_Root.File("backup.zip");
    ASSERT_TRUE(GetShellDialogs()->CreateBackup(backup));

    // The calendar changes outside the program and is read again.
    ASSERT_TRUE(WriteFile(m_App.m_Settings + "Default.ics", Calendar(Event("changed-1", "After"))));
    Vantorelle_ReloadComponents("Default");
    ASSERT_TRUE(xprobe::WaitFor([&] { return Store()->GetComponent("changed-1") != nullptr; }, 20000));

    // The script function restores without asking and reloads everything.
    lua_State* state = wxGetApp().m_LuaState;
    ASSERT_NE(state, nullptr);
    const std::string script = "Vantorelle_Restore(\"" + Narrow(backup) + "\")";
    ASSERT_EQ(luaL_dostring(state, script.c_str()), 0);
    EXPECT_EQ(ReadFile(m_App.m_Settings + "Default.ics"), Calendar(Event("kept-1", "Before")));
    EXPECT_TRUE(xprobe::WaitFor(
        [&]
        {
            CCalendarManager* now = Store();
            return now && now->GetComponent("kept-1") != nullptr && now->GetComponent("changed-1") == nullptr;
        },
        20000))
        << m_App.LogText();
    EXPECT_TRUE(m_App.m_Shown.empty());

    // With a window to ask on (the manager's restore), each file that is
    // there is asked about: "No" keeps it.
    ASSERT_TRUE(WriteFile(m_App.m_Settings + "Default.ics", Calendar(Event("changed-2", "Again"))));
    wxString leftovers;
    EXPECT_TRUE(CBackupHelper::RestoreBackup(wxGetApp().m_ControlWindow, backup, leftovers));
    EXPECT_EQ(leftovers, "");
    ASSERT_FALSE(m_App.m_Shown.empty());
    for (const AppHarness::Shown& shown : m_App.m_Shown)
    {
        EXPECT_EQ(shown.heading, "Do you want to overwrite the file?");
        EXPECT_TRUE(shown.text.StartsWith("The file already exists:\n" + m_App.m_Settings)) << shown.text;
        EXPECT_EQ(shown.buttons, (std::vector<int>{wxID_YES, wxID_NO}));
    }
    EXPECT_EQ(ReadFile(m_App.m_Settings + "Default.ics"), Calendar(Event("changed-2", "Again")));
}

// A start whose settings file is empty offers the latest backup; declined,
// the day's backup written earlier (with the last good settings) must stay.
// Taken, the settings come back and the day's backup is written anew.
TEST(AppSetupStart, AStartWithLostSettingsKeepsTheDaysBackup)
{
    RegisterProgramDialogs();
    struct Unpin
    {
        ~Unpin() { CClock::SetNow(wxDateTime()); }
    } unpin;
    CClock::SetNow(wxDateTime(10, wxDateTime::Mar, 2026, 12));
    // Declining the restore of an empty settings file, a restore that
    // fails (the user is told) and resetting the settings (Ctrl+Shift held
    // at the start) leave the day's backup as it was; a restore that took
    // place lets the start write it anew.
    enum eStart
    {
        DECLINED,
        RESTORED,
        FAILED,
        RESET
    };
    bool (*keys)(int) = CVantorelle::c_IsKeyDown;
    for (eStart start : {DECLINED, RESTORED, FAILED, RESET})
    {
        SCOPED_TRACE(start == DECLINED ? "declined" : start == RESTORED ? "restored" : start == FAILED ? "failed" : "reset");
        const int answer = start == DECLINED ? wxNO : wxYES;
        CVantorelle::c_IsKeyDown = keys;
        // The keys are held while the start looks at them for the reset
        // question only (a held Shift later asks for a developer's check).
        static int looks = 0;
        looks = 0;
        if (start == RESET)
            CVantorelle::c_IsKeyDown = [](int key) { return (key == WXK_SHIFT || key == WXK_CONTROL) && looks++ < 2; };
        AppHarness app;
        const wxString backups = app.m_Settings + "backups/";
        const wxString today = backups + "20260310-Vantorelle2Backup.zip";
        ASSERT_TRUE(wxFileName::Mkdir(backups, 0700, wxPATH_MKDIR_FULL));
        {
            wxFFileOutputStream file(today);
            wxZipOutputStream zip(file);
            zip.PutNextEntry("vantorelle2.ini");
            const std::string settings = "[GlobalSettings]\nAutomaticBackups=5\n";
            zip.Write(settings.data(), settings.size());
            ASSERT_TRUE(zip.Close() && file.Close());
        }
        if (start == FAILED)
        {
            ASSERT_TRUE(WriteFile(today, "damaged: no zip archive any more"));
        }
        const std::string before = ReadFile(today);
        ASSERT_TRUE(WriteFile(app.SettingsFile(), start == RESET ? "[GlobalSettings]\nAutomaticBackups=5\n" : ""));
        app.m_Toolkit.clear();
        app.m_ToolkitAnswer = answer;
        ASSERT_TRUE(app.Start());
        CVantorelle::c_IsKeyDown = keys;
        EXPECT_TRUE(CBackupHelper::WaitForAutomaticBackup());
        ASSERT_FALSE(app.m_Toolkit.empty());
        EXPECT_TRUE(app.m_Toolkit.front().StartsWith(start == RESET ? "Do you want to reset all settings?"
                                                                     : "The settings file is missing or empty."))
            << app.m_Toolkit.front();
        if (start == RESTORED)
            EXPECT_NE(ReadFile(today), before);
        else
            EXPECT_EQ(ReadFile(today), before);
        bool told = false;
        for (const AppHarness::Shown& shown : app.m_Shown)
            told = told || shown.heading == "Restore error!";
        EXPECT_EQ(told, start == FAILED);
    }
    CVantorelle::c_IsKeyDown = keys;
    SetShellDialogs(nullptr);
}

// The built program started twice on a full disk (a file-size limit that
// the day's backup of its calendar runs into, with the last bytes of the
// copy failing only when it is closed): both starts run and quit as asked,
// the backup fails with its reason in the log, and the last good backup,
// the calendar and the backups folder stay as they were.
TEST(AppSetupDisk, TheProgramStartsEveryTimeOnAFullDisk)
{
    TempFolder root;
    const wxString settings = root.Path() + "settings/";
    const wxString backups = settings + "backups/";
    const wxString runtime = root.Path() + "runtime";
    ASSERT_TRUE(wxFileName::Mkdir(backups, 0700, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(runtime, 0700, wxPATH_MKDIR_FULL));
    // Just past the limit below: the copy's whole blocks fit, its tail
    // does not.
    const size_t limit = 256 * 1024;
    std::string events;
    for (int i = 0; events.size() < limit - 2000; ++i)
        events += Event(("day-" + std::to_string(i)).c_str(), "Busy day");
    std::string calendar = Calendar(events);
    const std::string pad = "X-PAD:" + std::string(60, 'x') + "\r\n";
    while (calendar.size() < limit + 1500)
        calendar.insert(calendar.size() - std::string("END:VCALENDAR\r\n").size(), pad);
    ASSERT_TRUE(WriteFile(settings + "Default.ics", calendar));
    ASSERT_TRUE(WriteFile(settings + "vantorelle2.ini",
                          "[GlobalSettings]\nAutomaticBackups=5\nStartupDelaySecs=0\n[Calendars]\nCount=1\n"
                          "[Calendars/Calendar1]\nName=Default\nPlugin=iCalendar Format\nEnabled=1\n"
                          "[iCalendar Format/Default]\nFilename=" + Narrow(settings) + "Default.ics\n"));
    const wxString good = backups + "20000101-Vantorelle2Backup.zip";
    ASSERT_TRUE(WriteFile(good, "the last good backup"));
    const std::string start = "cd '" + Narrow(root.Path()) + "' && XDG_RUNTIME_DIR='" + Narrow(runtime) +
                              "' HOME='" + Narrow(root.Path()) + "' " + VT_BIN_DIR + "/vantorelle --config '" +
                              Narrow(settings) + "' ";
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE(testing::Message() << "start " << run);
        wxRemoveFile(settings + "vantorelle2.log");
        std::atomic<bool> done(false);
        int status = -1;
        std::thread program(
            [&]()
            {
                status = system(("trap '' XFSZ; ulimit -f 256; " + start + ">/dev/null 2>&1").c_str());
                done = true;
            });
        const bool failed = xprobe::WaitFor(
            [&]
            {
                return done.load() ||
                       ReadFile(settings + "vantorelle2.log").find("Unable to create backup file") != std::string::npos;
            },
            60000);
        // Still running: a second start asks it to quit.
        EXPECT_FALSE(done.load()) << ReadFile(settings + "vantorelle2.log");
        system((start + "--execute 'Vantorelle_QuitApplication()' >/dev/null 2>&1").c_str());
        EXPECT_TRUE(xprobe::WaitFor([&] { return done.load(); }, 60000));
        program.join();
        EXPECT_TRUE(failed);
        EXPECT_EQ(status, 0);
        const std::string log = ReadFile(settings + "vantorelle2.log");
        EXPECT_NE(log.find("File too large"), std::string::npos) << log;
        EXPECT_EQ(ReadFile(settings + "Default.ics"), calendar);
        EXPECT_EQ(ReadFile(good), "the last good backup");
        wxArrayString left;
        wxDir::GetAllFiles(backups, &left, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
        EXPECT_EQ(left.size(), 1u) << (left.empty() ? wxString() : left[0]);
    }
}

// The built program restores a backup whose calendar is larger than the
// disk lets it write (a file-size limit, as a full disk): the settings are
// restored, the calendar keeps its old contents whole.
TEST(AppSetupDisk, ARestoreThatRunsOutOfSpaceLeavesTheOldFiles)
{
    TempFolder root;
    const wxString settings = root.Path() + "settings/";
    const wxString runtime = root.Path() + "runtime";
    ASSERT_TRUE(wxFileName::Mkdir(settings, 0700, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(runtime, 0700, wxPATH_MKDIR_FULL));
    const std::string old = Calendar(Event("old-1", "Old"));
    ASSERT_TRUE(WriteFile(settings + "Default.ics", old));
    ASSERT_TRUE(WriteFile(settings + "categories.ini", "[old]\n"));
    // A backup whose calendar is larger than the limit below.
    std::string events;
    for (int i = 0; events.size() < 400000; ++i)
        events += Event(("big-" + std::to_string(i)).c_str(), "Big");
    {
        wxFFileOutputStream file(root.File("backup.zip"));
        wxZipOutputStream zip(file);
        wxZipEntry* categories = new wxZipEntry("categories.ini");
        categories->SetComment("VT:%VTCONFIG%categories.ini");
        zip.PutNextEntry(categories);
        zip.Write("[restored]\n", 11);
        wxZipEntry* calendar = new wxZipEntry("Default/Default.ics");
        calendar->SetComment("VT:%VTCONFIG%Default.ics");
        zip.PutNextEntry(calendar);
        const std::string big = Calendar(events);
        zip.Write(big.data(), big.size());
        ASSERT_TRUE(zip.Close());
    }
    const std::string start = "cd '" + Narrow(root.Path()) + "' && XDG_RUNTIME_DIR='" + Narrow(runtime) +
                              "' HOME='" + Narrow(root.Path()) + "' " + VT_BIN_DIR + "/vantorelle --config '" +
                              Narrow(settings) + "' ";
    // The program starts with the limit and restores; a second start asks
    // it to quit.
    std::atomic<bool> done(false);
    int status = -1;
    std::thread first(
        [&]()
        {
            // As a full disk does, the limit fails the write; the signal
            // that would end the program instead is ignored.
            status = system(("trap '' XFSZ; ulimit -f 256; " + start + "--execute 'Vantorelle_Restore(\"" +
                             Narrow(root.File("backup.zip")) + "\")' >/dev/null 2>&1")
                                .c_str());
            done = true;
        });
    const bool restored = xprobe::WaitFor(
        [&] { return ReadFile(settings + "categories.ini") == "[restored]\n"; }, 60000);
    system((start + "--execute 'Vantorelle_QuitApplication()' >/dev/null 2>&1").c_str());
    EXPECT_TRUE(xprobe::WaitFor([&] { return done.load(); }, 60000));
    first.join();
    EXPECT_TRUE(restored) << ReadFile(settings + "vantorelle2.log");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(settings + "Default.ics"), old);
    EXPECT_NE(ReadFile(settings + "vantorelle2.log").find("Unable to restore the file"), std::string::npos);
}
