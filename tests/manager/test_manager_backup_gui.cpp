// The manager's Backup and Restore as a user on a new machine meets them:
// calendars with names that are no plain folder names, inside and outside
// the settings folder, backed up from the menu, everything wiped, and
// restored from the menu into a fresh settings folder; and the Backup on a
// disk that fills up (a file-size limit on this test program, lifted
// again after each run).
#include "ManagerTestSupport.h"

#include <wx/dir.h>

#include <csignal>
#include <sys/resource.h>

namespace
{
struct Calendar
{
    const char* name;
    bool inside; // in the settings folder, named relative to it
};

const Calendar c_Calendars[] = {
    {"Work", false},    {"~Private", false}, {"1: Meetings", false}, {"..", false},
    {"Ünïcödé", false}, {"  spaced  ", false}, {"Inside", true},
};

// Lowers the limit of the size of files this program may write until the
// end of the scope (the signal that would end it is ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_Saved);
        m_Signal = signal(SIGXFSZ, SIG_IGN);
        const rlimit lower = {bytes, m_Saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_Saved);
        signal(SIGXFSZ, m_Signal);
    }

private:
    rlimit m_Saved{};
    void (*m_Signal)(int) = nullptr;
};

class ManagerBackup : public ManagerFixture
{
protected:
    // The calendars of the table, each with an event of its own, read into
    // the store; their files by calendar name.
    void InstallTable()
    {
        const wxString settings = m_Services.GetPath(PATH_SETTINGS);
        std::vector<FileCalendar> files;
        int n = 0;
        for (const Calendar& calendar : c_Calendars)
        {
            const std::string uid = "uid-" + std::to_string(++n);
            const wxString file = wxString::Format("calendar%d.ics", n);
            const wxString path = calendar.inside ? settings + file : m_Services.m_Root.Path() + file;
            ASSERT_TRUE(WriteFile(path, c_Header + "BEGIN:VEVENT\r\nUID:" + uid +
                                            "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260310T090000Z\r\n"
                                            "SUMMARY:" + calendar.name + "\r\nEND:VEVENT\r\n" + c_Footer));
            m_Paths[calendar.name] = path;
            FileCalendar entry;
            entry.name = calendar.name;
            entry.path = calendar.inside ? file : path;
            files.push_back(entry);
        }
        ASSERT_TRUE(InstallCalendars(m_Services, files, "[GlobalSettings]\nStartupDelaySecs=0\n"));
        m_Installed = true;
        Reload();
    }
    void Answer(const wxString& path)
    {
        m_Services.m_FileConfirmed = true;
        m_Services.m_FilePath = path;
    }
    void CloseManagers()
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<CDialogNewManager*>(window))
                window->Destroy();
        Pump([] { return ManagerCount() == 0; });
    }
};
} // namespace

TEST_F(ManagerBackup, EveryCalendarComesBackOnANewMachine)
{
    InstallTable();
    std::map<std::string, std::string> before;
    for (const auto& path : m_Paths)
        before[path.first] = ReadFile(path.second);
    const wxString archive = m_Services.m_Root.File("Vantorelle2 backup 2026-03-10.zip");
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    Answer(archive);
    m_Shown.clear();
    MenuCommand(manager, 2008);
    ASSERT_FALSE(m_Shown.empty());
    EXPECT_EQ(m_Shown.back().heading, "Backup was successful.");
    CloseManagers();

    // A new machine: nothing of the settings folder and of the calendars
    // is left; the program starts with its default calendar.
    RemoveCalendars(m_Services);
    m_Installed = false;
    const wxString settings = m_Services.GetPath(PATH_SETTINGS);
    ASSERT_TRUE(wxFileName::Rmdir(settings, wxPATH_RMDIR_RECURSIVE));
    ASSERT_TRUE(wxFileName::Mkdir(settings, 0700));
    for (const auto& path : m_Paths)
    {
        if (wxFileName::FileExists(path.second))
        {
            ASSERT_TRUE(wxRemoveFile(path.second));
        }
    }
    const std::map<std::string, wxString> paths = m_Paths;
    m_Paths.clear();
    ASSERT_TRUE(WriteFile(settings + "Default.ics", c_Header + c_Footer));
    m_Paths["Default"] = settings + "Default.ics";
    ASSERT_TRUE(InstallCalendars(m_Services, {{"Default", settings + "Default.ics"}},
                                 "[GlobalSettings]\nStartupDelaySecs=0\n"));
    m_Installed = true;
    Reload();

    manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    m_Services.m_QuestionAnswer = 5103;
    m_Answers = std::deque<int>(20, 5103);
    Answer(archive);
    m_Shown.clear();
    MenuCommand(manager, 2009);
    ASSERT_FALSE(m_Shown.empty());
    EXPECT_EQ(m_Shown.back().heading, "Restore was successful.") << m_Shown.back().text;
    for (const auto& path : paths)
    {
        SCOPED_TRACE(path.first);
        EXPECT_EQ(ReadFile(path.second), before[path.first]);
        // A reader of its own takes the file for the calendar it was.
        const std::vector<std::string> facts = IcsFacts(path.second);
        bool summary = false;
        for (const std::string& fact : facts)
            summary = summary || fact.find("|SUMMARY|" + path.first) != std::string::npos;
        EXPECT_TRUE(summary) << (facts.empty() ? std::string("nothing read") : facts[0]);
    }
}

// The Backup from the menu on a disk that fills up at sizes from a few
// hundred bytes to past the archive's: it either writes the whole archive
// and says so, or says that it failed, and the last good archive, the
// calendars and the folder stay as they were.
TEST_F(ManagerBackup, ABackupOnAFullDiskTellsTheUserAndKeepsTheLastGoodArchive)
{
    InstallTable();
    std::map<std::string, std::string> calendars;
    for (const auto& path : m_Paths)
        calendars[path.first] = ReadFile(path.second);
    const wxString folder = m_Services.m_Root.File("backups/");
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700));
    const wxString archive = folder + "Vantorelle2 backup 2026-03-10.zip";
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    Answer(archive);
    MenuCommand(manager, 2008);
    const std::string good = ReadFile(archive);
    ASSERT_FALSE(good.empty());

    const rlim_t size = good.size();
    // Each backup writes over the last one, which the user allows.
    m_Services.m_QuestionAnswer = 5103;
    for (rlim_t limit : {rlim_t(300), rlim_t(900), size / 4, size / 2, size - 10, size * 3})
    {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        m_Shown.clear();
        Answer(archive);
        {
            FileSizeLimit full(limit);
            MenuCommand(manager, 2008);
        }
        ASSERT_EQ(m_Shown.size(), 1u);
        const bool fits = limit > size;
        EXPECT_EQ(m_Shown[0].heading, fits ? "Backup was successful." : "Write error!");
        if (!fits)
        {
            EXPECT_TRUE(m_Shown[0].text.StartsWith("Unable to create the backup file.")) << m_Shown[0].text;
            EXPECT_EQ(ReadFile(archive), good);
        }
        wxArrayString left;
        wxDir::GetAllFiles(folder, &left, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
        EXPECT_EQ(left.size(), 1u) << (left.empty() ? wxString() : left[0]);
        wxDir dir(folder);
        wxString name;
        EXPECT_FALSE(dir.GetFirst(&name, ".VTbackup-*", wxDIR_DIRS | wxDIR_HIDDEN)) << name;
        for (const auto& path : m_Paths)
            EXPECT_EQ(ReadFile(path.second), calendars[path.first]) << path.first;
    }
}
