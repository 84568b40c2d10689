// Backup archives and their restore, with the real store and iCalendar file
// calendars: what an archive holds and records, the rotation of the
// automatic backups (the program's own files only), the calendars copied
// while no calendar writes, and a restore that writes only to the places a
// backup of this program names, only what it read back whole, and never
// leaves an old file damaged.
#include "../calendar/FileCalendarStore.h"
#include "../shell/ShellTestSupport.h"
#include "BackupHelper.h"
#include "BackupJob.h"
#include "Clock.h"
#include "RawZip.h"
#include "ThreadHelper.h"
#include "Util.h"
#include "ZipCheck.h"

#include <wx/dir.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace rawzip;

namespace
{
mode_t ModeOf(const wxString& path)
{
    struct stat info;
    return stat(path.fn_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

std::vector<wxString> FilesIn(const wxString& folder)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Narrow(const wxString& text)
{
    return std::string(text.utf8_str());
}

const std::string c_Work = c_Header + "BEGIN:VEVENT\r\nUID:work-1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260310T"
                                      "090000Z\r\nSUMMARY:Work\r\nEND:VEVENT\r\n" + c_Footer;
const std::string c_Home = c_Header + "BEGIN:VEVENT\r\nUID:home-1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260310T"
                                      "090000Z\r\nSUMMARY:Home\r\nEND:VEVENT\r\n" + c_Footer;

class Backups : public testing::Test, protected FileCalendarStore
{
protected:
    void SetUp() override
    {
        m_Settings = m_Core.GetPath(PATH_SETTINGS);
        m_Outside = m_Core.m_Root.Path() + "calendars/";
        ASSERT_TRUE(wxFileName::Mkdir(m_Outside + "Home.ics-attachments/sub", 0700, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(WriteFile(m_Settings + "Work.ics", c_Work));
        ASSERT_TRUE(WriteFile(m_Outside + "Home.ics", c_Home));
        ASSERT_TRUE(WriteFile(m_Outside + "Home.ics-attachments/plan.txt", "the plan"));
        ASSERT_TRUE(WriteFile(m_Outside + "Home.ics-attachments/sub/photo.png", std::string(300000, 'p')));
        // Work's file is named relative to the settings folder.
        ASSERT_TRUE(InstallCalendars(m_Core, {{"Work", "Work.ics"}, {"Home", m_Outside + "Home.ics"}}));
        ASSERT_TRUE(WriteFile(m_Settings + "alarms.ini", "[Alarms]\n"));
        ASSERT_TRUE(WriteFile(m_Settings + "windows.ini", "[Windows]\n"));
        m_Application.m_Store = &m_Store;
    }
    void TearDown() override { RemoveCalendars(m_Core); }

    wxString m_Settings;
    wxString m_Outside;
    FakeCoreServices m_Core;
    FakeShellApplication m_Application;
};
} // namespace

TEST(BackupNames, FixStringUsesTheSettingsFolderToken)
{
    const wxString folder = "/home/user/.config/.vantorelle2/";
    struct Case
    {
        const char* m_Text;
        bool m_ToToken;
        const char* m_Result;
    } const cases[] = {
        {"/home/user/.config/.vantorelle2/vantorelle2.ini", true, "%VTCONFIG%vantorelle2.ini"},
        {"/HOME/User/.config/.Vantorelle2/Work.ics", true, "%VTCONFIG%Work.ics"},
        {"/srv/calendars/Home.ics", true, "/srv/calendars/Home.ics"},
        {"%VTCONFIG%windows.ini", false, "/home/user/.config/.vantorelle2/windows.ini"},
        {"/srv/calendars/Home.ics", false, "/srv/calendars/Home.ics"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBackupHelper::FixString(c.m_Text, c.m_ToToken, folder), c.m_Result) << c.m_Text;
}

TEST(BackupRotation, OnlyTheProgramsOwnBackupsAreCountedAndDeleted)
{
    FakeCoreServices core;
    const wxString folder = core.GetPath(PATH_BACKUPS);
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(WriteFile(core.GetPath(PATH_SETTINGS) + "vantorelle2.ini", "[GlobalSettings]\n"));
    for (const char* day : {"20260301", "20260302", "20260303", "20260304", "20260305"})
        ASSERT_TRUE(WriteFile(folder + day + "-Vantorelle2Backup.zip", "old"));
    // Names the program never writes: never deleted, never counted.
    const std::vector<wxString> foreign = {"notes Vantorelle2Backup.txt", "Vantorelle2Backup.zip",
                                           "20200101-Vantorelle2Backup.zip.bak", "2020-Vantorelle2Backup.zip",
                                           "Vantorelle2 backup 2026-03-01.zip"};
    for (const wxString& name : foreign)
        ASSERT_TRUE(WriteFile(folder + name, "mine"));

    CBackupJob job = CBackupJob::Collect();
    const wxDateTime today(10, wxDateTime::Mar, 2026, 12);
    struct Step
    {
        const char* m_What;
        bool m_ReplaceToday;
        std::vector<wxString> m_Own;
    } const steps[] = {
        {"first run of a day: five become four",
         true,
         {"20260303-Vantorelle2Backup.zip", "20260304-Vantorelle2Backup.zip", "20260305-Vantorelle2Backup.zip",
          "20260310-Vantorelle2Backup.zip"}},
        {"second run of the day: three",
         true,
         {"20260304-Vantorelle2Backup.zip", "20260305-Vantorelle2Backup.zip", "20260310-Vantorelle2Backup.zip"}},
        {"a start after the settings were lost keeps today's",
         false,
         {"20260304-Vantorelle2Backup.zip", "20260305-Vantorelle2Backup.zip", "20260310-Vantorelle2Backup.zip"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.m_What);
        if (!step.m_ReplaceToday)
        {
            ASSERT_TRUE(WriteFile(folder + "20260310-Vantorelle2Backup.zip", "the last good one"));
        }
        ASSERT_TRUE(job.Organize(folder, 3, step.m_ReplaceToday, today));
        std::vector<wxString> expected = step.m_Own;
        expected.insert(expected.end(), foreign.begin(), foreign.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesIn(folder), expected);
        for (const wxString& name : foreign)
            EXPECT_EQ(ReadFile(folder + name), "mine");
    }
    EXPECT_EQ(ReadFile(folder + "20260310-Vantorelle2Backup.zip"), "the last good one");
    EXPECT_EQ(CBackupHelper::GetLatestBackup(folder), folder + "20260310-Vantorelle2Backup.zip");
}

TEST_F(Backups, AnArchiveRecordsWhereEachFileCameFrom)
{
    const wxString path = m_Core.m_Root.Path() + "backup.zip";
    ASSERT_TRUE(WriteFile(path, "an older backup of the same name"));
    bool ok = false;
    const wxArrayString names = CBackupHelper::CreateBackup(path, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ModeOf(path), 0600u);
    std::vector<wxString> listed(names.begin(), names.end());
    std::sort(listed.begin() + 3, listed.end());
    EXPECT_EQ(listed, (std::vector<wxString>{"vantorelle2.ini", "alarms.ini", "windows.ini", "Home.ics", "Work.ics"}));

    std::vector<ReadEntry> entries = ReadEntries(path);
    // The calendars come in the store's own order: compare them sorted.
    std::sort(entries.begin() + 3, entries.end(),
              [](const ReadEntry& a, const ReadEntry& b) { return a.m_Name < b.m_Name; });
    const std::string outside = Narrow(m_Outside);
    const std::vector<ReadEntry> expected = {
        {"vantorelle2.ini", "VT:%VTCONFIG%vantorelle2.ini", ReadFile(m_Settings + "vantorelle2.ini")},
        {"alarms.ini", "VT:%VTCONFIG%alarms.ini", "[Alarms]\n"},
        {"windows.ini", "VT:%VTCONFIG%windows.ini", "[Windows]\n"},
        {"Home/Home.ics", "VT:" + outside + "Home.ics", c_Home},
        {"Home/Home.ics-attachments/photo.png", "VT:" + outside + "Home.ics-attachments/sub/photo.png",
         std::string(300000, 'p')},
        {"Home/Home.ics-attachments/plan.txt", "VT:" + outside + "Home.ics-attachments/plan.txt", "the plan"},
        {"Work/Work.ics", "VT:%VTCONFIG%Work.ics", c_Work},
    };
    EXPECT_EQ(entries, expected);

    // Nothing of the work is left beside the archive.
    EXPECT_EQ(FilesIn(m_Core.m_Root.Path()), std::vector<wxString>{"backup.zip"});
    wxDir root(m_Core.m_Root.Path());
    wxString name;
    EXPECT_FALSE(root.GetFirst(&name, ".VT*", wxDIR_DIRS | wxDIR_HIDDEN)) << name;

    // A backup that cannot be written says so and leaves nothing.
    EXPECT_TRUE(CBackupHelper::CreateBackup(m_Core.m_Root.Path() + "missing/backup.zip", &ok).size() > 0);
    EXPECT_FALSE(ok);
}

TEST_F(Backups, TheCalendarsAreCopiedWhileNoCalendarWrites)
{
    const wxString folder = m_Core.GetPath(PATH_BACKUPS);
    const wxString today = folder + CClock::Now().Format("%Y%m%d-") + "Vantorelle2Backup.zip";
    {
        // A calendar's work pass holds the calendars' access lock: the
        // automatic backup waits for it, on its own thread.
        wxCriticalSectionLocker pass(CThreadHelper::c_AccessCriticalSection);
        CBackupHelper::OrganizeBackups(folder, 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_FALSE(wxFileName::FileExists(today));
    }
    EXPECT_TRUE(CBackupHelper::WaitForAutomaticBackup());
    ASSERT_TRUE(wxFileName::FileExists(today));
    EXPECT_EQ(ModeOf(today), 0600u);
    EXPECT_EQ(ReadEntries(today).size(), 7u);
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST_F(Backups, ARestoreBringsTheFilesBack)
{
    const wxString path = m_Core.m_Root.Path() + "backup.zip";
    bool ok = false;
    CBackupHelper::CreateBackup(path, &ok);
    ASSERT_TRUE(ok);
    const std::string settings = ReadFile(m_Settings + "vantorelle2.ini");
    ASSERT_TRUE(WriteFile(m_Settings + "Work.ics", c_Header + c_Footer));
    ASSERT_TRUE(WriteFile(m_Settings + "alarms.ini", "changed"));
    ASSERT_TRUE(wxRemoveFile(m_Outside + "Home.ics-attachments/sub/photo.png"));
    ASSERT_TRUE(wxFileName::Rmdir(m_Outside + "Home.ics-attachments/sub"));

    wxString leftovers;
    EXPECT_TRUE(CBackupHelper::RestoreBackup(nullptr, path, leftovers));
    EXPECT_EQ(leftovers, "");
    EXPECT_EQ(ReadFile(m_Settings + "Work.ics"), c_Work);
    EXPECT_EQ(ReadFile(m_Settings + "alarms.ini"), "[Alarms]\n");
    EXPECT_EQ(ReadFile(m_Settings + "vantorelle2.ini"), settings);
    // The attachments folder's subfolder is made again.
    EXPECT_EQ(ReadFile(m_Outside + "Home.ics-attachments/sub/photo.png"), std::string(300000, 'p'));
}

TEST_F(Backups, ARestoreWritesOnlyWhereABackupOfThisProgramWrites)
{
    const std::string outside = Narrow(m_Outside);
    const std::string root = Narrow(m_Core.m_Root.Path());
    const std::vector<RawEntry> entries = {
        {"vantorelle2.ini", "[restored]\n", false, 0, false, {}, "VT:%VTCONFIG%vantorelle2.ini"},
        {"Home/Home.ics", c_Home + "\r\n", false, 0, false, {}, "VT:" + outside + "Home.ics"},
        {"Home/Home.ics-attachments/new.txt", "new", false, 0, false, {},
         "VT:" + outside + "Home.ics-attachments/deeper/new.txt"},
        {"Old/Old.ics", c_Work, false, 0, false, {}, "VT:%VTCONFIG%Old.ics"},
        {"script", "os.execute('x')", false, 0, false, {}, "VT:%VTCONFIG%scripts/common.lua"},
        {"skin", "skin", false, 0, false, {}, "VT:%VTCONFIG%skins/Evil.vtskin"},
        {"escape", "x", false, 0, false, {}, "VT:%VTCONFIG%../escape.ini"},
        {"elsewhere", "x", false, 0, false, {}, "VT:" + root + "elsewhere.txt"},
        {"climb", "x", false, 0, false, {}, "VT:" + outside + "Home.ics-attachments/../../climb.txt"},
        {"bare", "x"},
        {"lower", "x", false, 0, false, {}, "vt:%VTCONFIG%windows.ini"},
    };
    const wxString path = m_Core.m_Root.File("foreign.zip");
    ASSERT_TRUE(WriteFile(path, MakeZip(entries)));

    wxString leftovers;
    EXPECT_TRUE(CBackupHelper::RestoreBackup(nullptr, path, leftovers));
    EXPECT_EQ(leftovers, "script\nskin\nescape\nelsewhere\nclimb\nbare\nlower\n");
    EXPECT_EQ(ReadFile(m_Settings + "vantorelle2.ini"), "[restored]\n");
    EXPECT_EQ(ReadFile(m_Outside + "Home.ics"), c_Home + "\r\n");
    EXPECT_EQ(ReadFile(m_Outside + "Home.ics-attachments/deeper/new.txt"), "new");
    EXPECT_EQ(ReadFile(m_Settings + "Old.ics"), c_Work);
    EXPECT_FALSE(wxFileName::Exists(m_Settings + "scripts"));
    EXPECT_FALSE(wxFileName::Exists(m_Settings + "skins"));
    EXPECT_FALSE(wxFileName::Exists(m_Core.m_Root.Path() + "escape.ini"));
    EXPECT_FALSE(wxFileName::Exists(m_Core.m_Root.Path() + "elsewhere.txt"));
    EXPECT_FALSE(wxFileName::Exists(m_Core.m_Root.Path() + "climb.txt"));
    EXPECT_EQ(ReadFile(m_Settings + "windows.ini"), "[Windows]\n");
}

TEST_F(Backups, AHostileOrDamagedArchiveRestoresNothing)
{
    const std::string before = ReadFile(m_Settings + "vantorelle2.ini");
    const RawEntry good = {"vantorelle2.ini", "[replaced]\n", false, 0, false, {}, "VT:%VTCONFIG%vantorelle2.ini"};
    struct Case
    {
        const char* m_What;
        RawEntry m_Bad;
    };
    const std::vector<Case> cases = {
        {"a step out", {"../x", "x", false, 0, false, {}, "VT:%VTCONFIG%x.ics"}},
        {"an absolute name", {"/abs", "x", false, 0, false, {}, "VT:%VTCONFIG%abs.ics"}},
        {"a home folder", {"~/x", "x", false, 0, false, {}, "VT:%VTCONFIG%home.ics"}},
        {"a link", {"Work/Work.ics", "/etc/passwd", true, 0, false, {}, "VT:%VTCONFIG%Work.ics"}},
        {"a name that is no UTF-8", {"Work/\xff.ics", "x", false, 0, false, {}, "VT:%VTCONFIG%Work.ics"}},
        {"an entry bigger than it declares",
         {"Work/Work.ics", std::string(9000, 'w'), false, 12, true, {}, "VT:%VTCONFIG%Work.ics"}},
        {"a wrong checksum", {"Work/Work.ics", "BEGIN:VCALENDAR", false, 0, false, {}, "VT:%VTCONFIG%Work.ics", true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_What);
        const wxString path = m_Core.m_Root.File("hostile.zip");
        ASSERT_TRUE(WriteFile(path, MakeZip({good, c.m_Bad})));
        wxString leftovers;
        EXPECT_FALSE(CBackupHelper::RestoreBackup(nullptr, path, leftovers));
        EXPECT_EQ(ReadFile(m_Settings + "vantorelle2.ini"), before);
        EXPECT_EQ(ReadFile(m_Settings + "Work.ics"), c_Work);
        for (const char* name : {"x.ics", "abs.ics", "home.ics"})
            EXPECT_FALSE(wxFileName::Exists(m_Settings + name));
        EXPECT_FALSE(CBackupHelper::ExtractBackedUpSettings(path, m_Settings + "vantorelle2.ini"));
        EXPECT_EQ(ReadFile(m_Settings + "vantorelle2.ini"), before);
    }
}

// A restore that runs out of room (a file-size limit makes every write past
// it fail, as a full disk does) leaves each file it could not write whole as
// it was. It runs in a child process: the limit would hit the test as well.
TEST(BackupRestore, ADiskThatFillsUpLeavesTheOldFiles)
{
    FakeCoreServices core;
    const wxString settings = core.GetPath(PATH_SETTINGS);
    const std::string big(200000, 'n');
    ASSERT_TRUE(WriteFile(settings + "vantorelle2.ini", "[old settings]\n"));
    ASSERT_TRUE(WriteFile(settings + "Default.ics", "old calendar"));
    const wxString archive = core.m_Root.File("backup.zip");
    ASSERT_TRUE(WriteFile(archive, MakeZip({{"vantorelle2.ini", "[new settings]\n", false, 0, false, {},
                                             "VT:%VTCONFIG%vantorelle2.ini"},
                                            {"Default/Default.ics", big, false, 0, true, {},
                                             "VT:%VTCONFIG%Default.ics"}})));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        wxString leftovers;
        CBackupHelper::RestoreBackup(nullptr, archive, leftovers);
        _exit(leftovers.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(settings + "vantorelle2.ini"), "[new settings]\n");
    EXPECT_EQ(ReadFile(settings + "Default.ics"), "old calendar");
    // No working file is left behind.
    EXPECT_EQ(FilesIn(settings), (std::vector<wxString>{"Default.ics", "vantorelle2.ini"}));
}

TEST(BackupRestore, TheSettingsOfAChosenBackup)
{
    FakeCoreServices core;
    const wxString settings = core.GetPath(PATH_SETTINGS);
    const wxString folder = core.GetPath(PATH_BACKUPS);
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(WriteFile(settings + "vantorelle2.ini", "[current]\n"));
    ASSERT_TRUE(WriteFile(folder + "20240229-Vantorelle2Backup.zip",
                          MakeZip({{"vantorelle2.ini", "[leap day]\n"}, {"windows.ini", "w"}})));
    ASSERT_TRUE(WriteFile(folder + "notes Vantorelle2Backup.zip", MakeZip({{"windows.ini", "w"}})));
    ASSERT_TRUE(WriteFile(folder + "unrelated.zip", MakeZip({{"vantorelle2.ini", "[unrelated]\n"}})));

    // Cancelled: nothing changes.
    EXPECT_FALSE(CBackupHelper::ExtractBackedUpSettings());
    ASSERT_EQ(core.m_Messages.size(), 1u);
    const FakeCoreServices::ShownMessage choice = core.m_Messages[0];
    EXPECT_EQ(choice.m_Title, "Select .:. Vantorelle2");
    EXPECT_EQ(choice.m_Message, "Choose the backup file:");
    // The date of the name in the user's format; a name without one as it
    // is. The folder's own order is kept.
    const wxString leapDay = CUtil::FormatDate(wxDateTime(29, wxDateTime::Feb, 2024), false);
    wxArrayString labels = choice.m_Choices;
    labels.Sort();
    wxArrayString expected;
    expected.Add(leapDay);
    expected.Add("notes Vantorelle2Backup.zip");
    expected.Sort();
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(ReadFile(settings + "vantorelle2.ini"), "[current]\n");

    // The leap day's backup chosen: its settings are restored.
    core.m_Messages.clear();
    core.m_SingleChoiceAnswer = choice.m_Choices.Index(leapDay);
    EXPECT_TRUE(CBackupHelper::ExtractBackedUpSettings());
    EXPECT_EQ(ReadFile(settings + "vantorelle2.ini"), "[leap day]\n");

    // A backup without the settings file says so.
    core.m_Messages.clear();
    EXPECT_FALSE(CBackupHelper::ExtractBackedUpSettings(folder + "notes Vantorelle2Backup.zip",
                                                        settings + "vantorelle2.ini"));
    ASSERT_EQ(core.m_Messages.size(), 1u);
    EXPECT_EQ(core.m_Messages[0].m_Message,
              "The settings do not exist!\nThe selected backup file doesn't contain the settings file.");
    EXPECT_EQ(ReadFile(settings + "vantorelle2.ini"), "[leap day]\n");
}

namespace
{
// Bytes that do not compress: an archive about as large as what it holds.
std::string Noise(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (char& byte : bytes)
    {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Runs the work in a child process whose files may grow to limit bytes at
// most (as on a full disk: a write past it fails, the signal it would send
// is ignored). The child's exit code is 0 when the work succeeded, 1 when
// it failed, 2 when the work raised a test failure (a toolkit assertion
// among them); -1 when the child did not end normally (it aborted or was
// killed).
int WithFileSizeLimit(rlim_t limit, const std::function<bool()>& work)
{
    const pid_t child = fork();
    if (child < 0)
        return -2;
    if (child == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit size = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        const bool done = work();
        _exit(testing::Test::HasFailure() ? 2 : done ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A settings folder with its state files, a calendar inside it and one
// outside it with attachments, as a backup job names them; no store and no
// worker threads, so that the work can run in a child process.
class FullDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = m_Core.GetPath(PATH_SETTINGS);
        m_Outside = m_Core.m_Root.Path() + "calendars/";
        m_Backups = m_Core.GetPath(PATH_BACKUPS);
        ASSERT_TRUE(wxFileName::Mkdir(m_Outside + "Home.ics-attachments", 0700, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(wxFileName::Mkdir(m_Backups, 0700, wxPATH_MKDIR_FULL));
        m_Files = {
            {m_Settings + "vantorelle2.ini",
             "[GlobalSettings]\nAutomaticBackups=3\n[Calendars]\nCount=2\n[Calendars/Calendar1]\nName=Work\n"
             "Plugin=iCalendar Format\n[Calendars/Calendar2]\nName=~Private\nPlugin=iCalendar Format\n"
             "[iCalendar Format/Work]\nFilename=Work.ics\n[iCalendar Format/~Private]\nFilename=" +
                 Narrow(m_Outside) + "Home.ics\n"},
            {m_Settings + "alarms.ini", "[Alarms]\n"},
            {m_Settings + "Work.ics", c_Work + Noise(20000, 1)},
            {m_Outside + "Home.ics", c_Home + Noise(30000, 2)},
            {m_Outside + "Home.ics-attachments/scan.png", Noise(60000, 3)},
        };
        for (const auto& file : m_Files)
            ASSERT_TRUE(WriteFile(file.first, file.second));
        m_Job.m_SettingsFolder = m_Settings;
        m_Job.m_Calendars = {{"Work", m_Settings + "Work.ics"}, {"~Private", m_Outside + "Home.ics"}};
    }

    // Every calendar and settings file as it was made.
    void ExpectFilesUnchanged()
    {
        for (const auto& file : m_Files)
            EXPECT_EQ(ReadFile(file.first), file.second) << file.first;
    }
    // No working folder or file of a backup is left beside the archives.
    void ExpectNoWorkLeft(const wxString& folder)
    {
        for (const wxString& name : FilesIn(folder))
            EXPECT_FALSE(name.StartsWith(".")) << name;
        wxDir dir(folder);
        wxString name;
        EXPECT_FALSE(dir.GetFirst(&name, ".VTbackup-*", wxDIR_DIRS | wxDIR_HIDDEN)) << name;
    }

    FakeCoreServices m_Core;
    wxString m_Settings;
    wxString m_Outside;
    wxString m_Backups;
    std::vector<std::pair<wxString, std::string>> m_Files;
    CBackupJob m_Job;
};
} // namespace

// Limits from a few hundred bytes to past the archive's size: the backup
// either writes a whole archive or fails, saying why, and leaves the last
// good archive, the calendars and the folder as they were.
TEST_F(FullDisk, ABackupThatRunsOutOfSpaceFailsAndKeepsTheLastGoodArchive)
{
    const wxDateTime today(10, wxDateTime::Mar, 2026, 12);
    const wxString automatic = m_Backups + "20260310-Vantorelle2Backup.zip";
    const wxString chosen = m_Backups + "Vantorelle2 backup 2026-03-10.zip";
    ASSERT_TRUE(m_Job.Organize(m_Backups, 3, true, today));
    wxArrayString names;
    wxString error;
    ASSERT_TRUE(m_Job.Write(chosen, names, error)) << error;
    const std::string goodAutomatic = ReadFile(automatic);
    const std::string goodChosen = ReadFile(chosen);
    ASSERT_GT(goodChosen.size(), 100000u);
    const std::vector<wxString> listed = FilesIn(m_Backups);

    // Some limits fall where a copy's last bytes fail only when the copy is
    // closed (its earlier blocks fit): 18000, 29000 and 58000.
    for (rlim_t limit : {300, 1000, 4000, 16000, 18000, 25000, 29000, 40000, 58000, 70000, 100000, 1000000})
    {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        const int automaticRun =
            WithFileSizeLimit(limit, [&] { return m_Job.Organize(m_Backups, 3, true, today); });
        const int chosenRun = WithFileSizeLimit(limit,
                                                [&]
                                                {
                                                    wxArrayString stored;
                                                    wxString reason;
                                                    const bool ok = m_Job.Write(chosen, stored, reason);
                                                    // A failure always says why.
                                                    return ok || reason.empty();
                                                });
        ASSERT_GE(automaticRun, 0);
        ASSERT_GE(chosenRun, 0);
        const bool fits = limit > goodChosen.size() + 1000;
        EXPECT_EQ(automaticRun, fits ? 0 : 1);
        EXPECT_EQ(chosenRun, fits ? 0 : 1);
        if (!fits)
        {
            EXPECT_EQ(ReadFile(automatic), goodAutomatic);
            EXPECT_EQ(ReadFile(chosen), goodChosen);
        }
        else
        {
            EXPECT_EQ(ReadEntries(automatic).size(), 5u);
            EXPECT_EQ(ReadEntries(chosen).size(), 5u);
        }
        EXPECT_EQ(FilesIn(m_Backups), listed);
        ExpectNoWorkLeft(m_Backups);
        ExpectFilesUnchanged();
    }
}

// A restore with too little room replaces each file whole or not at all.
TEST_F(FullDisk, ARestoreThatRunsOutOfSpaceReplacesFilesWholeOrNotAtAll)
{
    const wxString archive = m_Backups + "backup.zip";
    wxArrayString names;
    wxString error;
    ASSERT_TRUE(m_Job.Write(archive, names, error)) << error;
    std::map<wxString, std::string> restored;
    size_t largest = 0;
    for (auto& file : m_Files)
    {
        restored[file.first] = file.second;
        largest = std::max(largest, file.second.size());
        file.second = "changed since: " + file.first.ToStdString();
        ASSERT_TRUE(WriteFile(file.first, file.second));
    }
    // The limit holds for each file: a restore that fits writes every file
    // below the largest one's size.
    for (rlim_t limit : {300, 4000, 25000, 40000, 70000, 1000000})
    {
        const bool fits = limit > largest;
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        for (const auto& file : m_Files)
            ASSERT_TRUE(WriteFile(file.first, file.second));
        const int run = WithFileSizeLimit(limit,
                                          [&]
                                          {
                                              wxString leftovers;
                                              int written = 0;
                                              CBackupHelper::RestoreBackup(nullptr, archive, leftovers, &written);
                                              return leftovers.empty() && written == 5;
                                          });
        ASSERT_GE(run, 0);
        EXPECT_EQ(run, fits ? 0 : 1);
        for (const auto& file : m_Files)
        {
            const std::string now = ReadFile(file.first);
            EXPECT_TRUE(now == file.second || now == restored[file.first]) << file.first;
            if (fits)
            {
                EXPECT_EQ(now, restored[file.first]) << file.first;
            }
        }
        ExpectNoWorkLeft(m_Settings);
        ExpectNoWorkLeft(m_Outside);
    }
}

// Calendar names that are no plain folder names: each archive entry gets a
// name that passes every check of a zip the program unpacks, and reads back
// as the calendar's own name.
TEST(BackupNames, EveryCalendarNameGivesASafeEntryThatReadsBack)
{
    const char* const names[] = {"Work", "~Private", "1: Meetings", "..", ".", "~", "Ünïcödé", "  spaced  ",
                                 "50%", "100%41", "a\\b", "C:", ".hidden"};
    for (const char* raw : names)
    {
        const wxString name = wxString::FromUTF8(raw);
        const wxString entry = CBackupJob::EntryFolderName(name) + "/Home.ics";
        EXPECT_TRUE(CZipCheck::IsSafeEntryName(entry)) << raw << " -> " << entry;
        EXPECT_FALSE(CBackupJob::EntryFolderName(name).Contains("/")) << raw;
        EXPECT_EQ(CBackupJob::EntryNameAsWritten(entry), name + "/Home.ics") << raw;
    }
}

// Archives written before the names were made safe, with entries named
// after such calendars, still restore, settings and calendars alike.
TEST(BackupRestore, ArchivesOfCalendarsWithUnusualNamesFromBeforeStillRestore)
{
    FakeCoreServices core;
    FakeShellApplication application;
    const wxString settings = core.GetPath(PATH_SETTINGS);
    ASSERT_TRUE(WriteFile(settings + "vantorelle2.ini", "[current]\n"));
    const wxString archive = core.m_Root.File("old.zip");
    ASSERT_TRUE(WriteFile(archive,
                          MakeZip({{"vantorelle2.ini", "[restored]\n", false, 0, false, {},
                                    "VT:%VTCONFIG%vantorelle2.ini"},
                                   {"~Private/Private.ics", c_Home, false, 0, true, {}, "VT:%VTCONFIG%Private.ics"},
                                   {"1: Meetings/Meetings.ics", c_Work, false, 0, false, {},
                                    "VT:%VTCONFIG%Meetings.ics"},
                                   {"~Private/Private.ics-attachments/a.txt", "a", false, 0, false, {},
                                    "VT:%VTCONFIG%Private.ics-attachments/a.txt"}})));
    wxString leftovers;
    int written = 0;
    EXPECT_TRUE(CBackupHelper::RestoreBackup(nullptr, archive, leftovers, &written));
    EXPECT_EQ(leftovers, "");
    EXPECT_EQ(written, 4);
    EXPECT_EQ(ReadFile(settings + "vantorelle2.ini"), "[restored]\n");
    EXPECT_EQ(ReadFile(settings + "Private.ics"), c_Home);
    EXPECT_EQ(ReadFile(settings + "Meetings.ics"), c_Work);
    EXPECT_EQ(ReadFile(settings + "Private.ics-attachments/a.txt"), "a");

    // The start-up's restore of the settings reads it too.
    ASSERT_TRUE(WriteFile(settings + "vantorelle2.ini", ""));
    EXPECT_TRUE(CBackupHelper::ExtractBackedUpSettings(archive, settings + "vantorelle2.ini"));
    EXPECT_EQ(ReadFile(settings + "vantorelle2.ini"), "[restored]\n");
    EXPECT_TRUE(core.m_Messages.empty());
}

// A new machine: a fresh settings folder whose program knows only its
// default calendar. The restore takes the settings first and brings back
// the calendar files they name, also outside the settings folder.
TEST_F(Backups, ARestoreOntoANewMachineBringsBackTheCalendarsOutsideTheSettingsFolder)
{
    const wxString archive = m_Core.m_Root.Path() + "backup.zip";
    bool ok = false;
    CBackupHelper::CreateBackup(archive, &ok);
    ASSERT_TRUE(ok);
    const std::string settings = ReadFile(m_Settings + "vantorelle2.ini");
    RemoveCalendars(m_Core);
    // The calendar's folder is there (a restore makes no folders of its own
    // outside the settings folder), its file and attachments are not.
    ASSERT_TRUE(wxRemoveFile(m_Outside + "Home.ics"));
    ASSERT_TRUE(wxFileName::Rmdir(m_Outside + "Home.ics-attachments", wxPATH_RMDIR_RECURSIVE));
    for (const wxString& name : FilesIn(m_Settings))
        ASSERT_TRUE(wxRemoveFile(m_Settings + name));
    ASSERT_TRUE(WriteFile(m_Settings + "Default.ics", c_Header + c_Footer));
    ASSERT_TRUE(InstallCalendars(m_Core, {{"Default", "Default.ics"}}));

    wxString leftovers;
    EXPECT_TRUE(CBackupHelper::RestoreBackup(nullptr, archive, leftovers));
    EXPECT_EQ(leftovers, "");
    EXPECT_EQ(ReadFile(m_Settings + "vantorelle2.ini"), settings);
    EXPECT_EQ(ReadFile(m_Settings + "Work.ics"), c_Work);
    EXPECT_EQ(ReadFile(m_Outside + "Home.ics"), c_Home);
    EXPECT_EQ(ReadFile(m_Outside + "Home.ics-attachments/plan.txt"), "the plan");
    // An attachment goes back to where it came from, also in a subfolder.
    EXPECT_TRUE(ReadFile(m_Outside + "Home.ics-attachments/sub/photo.png") == std::string(300000, 'p'));
}

// While a calendar does its storage work (it holds the calendars' access
// lock), a restore waits before it replaces any file.
TEST_F(Backups, ARestoreWaitsWhileACalendarWrites)
{
    const wxString archive = m_Core.m_Root.Path() + "backup.zip";
    bool ok = false;
    CBackupHelper::CreateBackup(archive, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(WriteFile(m_Settings + "Work.ics", c_Header + c_Footer));
    std::atomic<bool> done(false);
    std::thread restore;
    {
        wxCriticalSectionLocker pass(CThreadHelper::c_AccessCriticalSection);
        restore = std::thread(
            [&]
            {
                wxString leftovers;
                CBackupHelper::RestoreBackup(nullptr, archive, leftovers);
                done = true;
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_FALSE(done.load());
        EXPECT_EQ(ReadFile(m_Settings + "Work.ics"), c_Header + c_Footer);
    }
    restore.join();
    EXPECT_EQ(ReadFile(m_Settings + "Work.ics"), c_Work);
}

// Working folders of a backup that was killed are removed by the next
// backup beside them; folders that hold anything else stay.
TEST_F(Backups, TheNextBackupRemovesWorkingFoldersLeftBehind)
{
    const wxString root = m_Core.m_Root.Path();
    ASSERT_TRUE(wxFileName::Mkdir(root + ".VTbackup-a1B2c3", 0700));
    ASSERT_TRUE(WriteFile(root + ".VTbackup-a1B2c3/0", c_Work));
    ASSERT_TRUE(WriteFile(root + ".VTbackup-a1B2c3/1", "half a copy"));
    ASSERT_TRUE(wxFileName::Mkdir(root + ".VTbackup-x9y8z7", 0700));
    ASSERT_TRUE(WriteFile(root + ".VTbackup-x9y8z7/notes.txt", "mine"));
    ASSERT_TRUE(wxFileName::Mkdir(root + ".VTbackup-other-name", 0700));
    bool ok = false;
    CBackupHelper::CreateBackup(root + "backup.zip", &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(wxFileName::DirExists(root + ".VTbackup-a1B2c3"));
    EXPECT_EQ(ReadFile(root + ".VTbackup-x9y8z7/notes.txt"), "mine");
    EXPECT_TRUE(wxFileName::DirExists(root + ".VTbackup-other-name"));
}
