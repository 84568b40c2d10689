// The manager's file menu on calendar files: export of the selected and of
// all rows to a file that libical and python3's icalendar module read, with
// the time zones its items use; import of that file; a backup from the
// menu and its restore; and a crafted archive that names places outside
// the program's own.
#include "ManagerTestSupport.h"
#include "XServerProbe.h"

#include <wx/filename.h>

#include <cstdio>

namespace
{
const char* const c_Home =
    "BEGIN:VEVENT\r\nUID:call\r\nSUMMARY:Call New York\r\nDTSTART;TZID=America/New_York:20260312T090000\r\n"
    "DTEND;TZID=America/New_York:20260312T093000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
    "EXDATE;TZID=Asia/Tokyo:20260319T230000\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:flight\r\nSUMMARY:Flight\r\nDTSTART;TZID=Europe/London:20260314T070000\r\n"
    "DTEND;TZID=Europe/Berlin:20260314T100000\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:picnic\r\nSUMMARY:Picnic\r\nDTSTART;VALUE=DATE:20260321\r\n"
    "DTEND;VALUE=DATE:20260322\r\nEND:VEVENT\r\n";

// Runs python3 with the program text; its output.
std::string Python(const std::string& program)
{
    const wxString script = wxFileName::CreateTempFileName("vt-manager-test");
    if (!WriteFile(script, program))
        return std::string();
    const std::string command = "/usr/bin/python3 '" + std::string(script.utf8_str()) + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        while (fgets(buffer, sizeof(buffer), pipe))
            output += buffer;
        pclose(pipe);
    }
    wxRemoveFile(script);
    return output;
}

// The text as a python string literal's content.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return escaped;
}

// What libical finds in a file: the kinds of its components ("VTIMEZONE
// America/New_York", "VEVENT call") and the errors it marks.
std::vector<std::string> LibicalReads(const wxString& path)
{
    std::vector<std::string> found;
    icalcomponent* calendar = icalparser_parse_string(ReadFile(path).c_str());
    if (!calendar)
        return found;
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
    {
        std::string line = icalcomponent_kind_to_string(icalcomponent_isa(c));
        if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT)
            line += std::string(" ") + icalproperty_get_tzid(icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY));
        else
            line += std::string(" ") + icalcomponent_get_uid(c);
        found.push_back(line);
    }
    if (icalcomponent_count_errors(calendar) != 0)
        found.push_back("errors");
    icalcomponent_free(calendar);
    return found;
}

class ManagerFiles : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        Install({{"Home", c_Home}, {"Empty", ""}});
        ASSERT_TRUE(Pump(
            [&]
            {
                bool written = true;
                m_Store.FlushComponents(written);
                return m_Store.m_Components.size() == 3;
            }));
        m_Manager = OpenManager();
        ASSERT_NE(m_Manager, nullptr);
    }
    void Answer(const wxString& path)
    {
        m_Services.m_FileConfirmed = true;
        m_Services.m_FilePath = path;
    }

    CDialogNewManager* m_Manager = nullptr;
};
} // namespace

// Each file command's dialog as the toolkit makes it: whether it opens or
// saves, its title, the folder and name it starts with and its file types.
// Export and Backup ask before they write over a file; a No leaves it as it
// was and brings the dialog back, here cancelled.
TEST_F(ManagerFiles, EachFileCommandAsksWithItsOwnDialog)
{
    const wxString folder = m_Services.m_Root.File("backups/");
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700));
    m_Model->m_PreviousBackupPath.m_Value = folder;
    const wxString home = wxGetHomeDir();
    struct Case
    {
        int command;
        const char* title;
        bool save;
        wxString folder;
        const char* file;
        const char* wildcard;
    };
    const Case cases[] = {
        {2000, "Choose a file", false, home, "", "iCalendar files (*.ics)|*.ics|vCalendar files (*.vcs)|*.vcs"},
        {3000, "Choose a file", true, home, "", "iCalendar files (*.ics)|*.ics"},
        {2008, "Choose the backup path", true, folder, "Vantorelle2 backup 2026-03-10.zip", "Archive (*.zip)|*.zip"},
        {2009, "Choose the backup path", false, folder, "", "Archive (*.zip)|*.zip"},
    };
    const wxString existing = folder + "kept.zip";
    const std::string bytes = "an archive from before\r\n";
    ASSERT_TRUE(WriteFile(existing, bytes));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        m_Services.m_Messages.clear();
        m_Services.m_FileConfirmed = false;
        m_Shown.clear();
        MenuCommand(m_Manager, c.command);
        ASSERT_EQ(m_Services.m_Messages.size(), 1u);
        const FakeCoreServices::ShownMessage& dialog = m_Services.m_Messages[0];
        EXPECT_TRUE(IsFileDialog(dialog, c.title, c.save, c.folder));
        EXPECT_EQ(dialog.m_File, c.file);
        EXPECT_EQ(dialog.m_Message, c.wildcard);
        EXPECT_EQ(dialog.m_Parent, m_Manager);
        EXPECT_EQ((dialog.m_Style & wxFD_FILE_MUST_EXIST) != 0, !c.save);
        EXPECT_TRUE(m_Shown.empty());

        if (!c.save)
            continue;
        // Onto the existing file: asked, No, then the dialog again where
        // the user was, cancelled.
        m_Services.m_Messages.clear();
        m_Services.m_QuestionAnswer = 5104;
        Answer(existing);
        MenuCommand(m_Manager, c.command);
        ASSERT_EQ(m_Services.m_Messages.size(), 3u);
        EXPECT_EQ(m_Services.m_Messages[1].m_Kind, "question");
        EXPECT_EQ(m_Services.m_Messages[1].m_Parent, m_Manager);
        EXPECT_EQ(m_Services.m_Messages[2].m_Kind, "file");
        EXPECT_EQ(m_Services.m_Messages[2].m_File, "kept.zip");
        EXPECT_EQ(ReadFile(existing), bytes);
        EXPECT_TRUE(m_Shown.empty());
        EXPECT_EQ(ManagerCount(), 1);
    }
    // Yes writes over it.
    m_Services.m_QuestionAnswer = 5103;
    Answer(existing);
    MenuCommand(m_Manager, 2008);
    EXPECT_NE(ReadFile(existing), bytes);
    ASSERT_FALSE(m_Shown.empty());
    EXPECT_EQ(m_Shown.back().heading, "Backup was successful.");
}

TEST_F(ManagerFiles, ExportWritesTheItemsWithTheirZones)
{
    // Every row, whatever the filter hides.
    m_Manager->GetSearchField()->SetValue("picnic");
    const wxString all = m_Services.m_Root.File("all.ics");
    Answer(all);
    m_Shown.clear();
    MenuCommand(m_Manager, 3000);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].text, "Exported 3 events successfully.");
    std::vector<std::string> read = LibicalReads(all);
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, std::vector<std::string>({"VEVENT call", "VEVENT flight", "VEVENT picnic",
                                              "VTIMEZONE America/New_York", "VTIMEZONE Asia/Tokyo",
                                              "VTIMEZONE Europe/Berlin", "VTIMEZONE Europe/London"}));
    // python3's icalendar reads the same, the series whole.
    const std::vector<std::string> facts = IcsFacts(all);
    EXPECT_EQ(FactsOf(facts, "call", "RRULE"), std::vector<std::string>({"COUNT=3;FREQ=WEEKLY|"}));
    EXPECT_EQ(FactsOf(facts, "call", "EXDATE"), std::vector<std::string>({"20260319T230000|Asia/Tokyo"}));
    EXPECT_EQ(FactsOf(facts, "flight", "DTEND"), std::vector<std::string>({"20260314T100000|Europe/Berlin"}));
    EXPECT_EQ(Python("import icalendar\n"
                     "c = icalendar.Calendar.from_ical(open('" + std::string(all.utf8_str()) + "','rb').read())\n"
                     "print(sorted(str(z['TZID']) for z in c.walk('VTIMEZONE')))\n"),
              "['America/New_York', 'Asia/Tokyo', 'Europe/Berlin', 'Europe/London']\n");

    // The selected row only.
    Click(m_Manager, 102);
    CComponentListBox* list = m_Manager->GetList();
    for (size_t i = 0; i < list->GetShownCount(); i++)
        if (list->GetItemGuid(i) == "picnic")
            list->Select(i, true);
    const wxString one = m_Services.m_Root.File("one.ics");
    Answer(one);
    MenuCommand(m_Manager, 3000);
    EXPECT_EQ(LibicalReads(one), std::vector<std::string>({"VEVENT picnic"}));

    // Cancelled: nothing written, nothing said.
    m_Services.m_FileConfirmed = false;
    m_Shown.clear();
    MenuCommand(m_Manager, 3000);
    EXPECT_TRUE(m_Shown.empty());
}

TEST_F(ManagerFiles, AnExportedFileImportsIntoAnEmptyCalendar)
{
    const wxString all = m_Services.m_Root.File("all.ics");
    Answer(all);
    MenuCommand(m_Manager, 3000);
    const std::vector<std::string> exported = IcsFacts(all);
    ASSERT_FALSE(exported.empty());

    const std::string before = File("Empty");
    Answer(all);
    // The calendar for the imported items: "Empty".
    m_Services.m_SingleChoiceAnswer = 1;
    MenuCommand(m_Manager, 2000);
    // The items wait for the control window's tick; the item already
    // stored under each UID is replaced by its imported copy.
    ASSERT_TRUE(xprobe::WaitFor([&] { return File("Empty") != before; }, 10000));
    ASSERT_TRUE(xprobe::WaitFor(
        [&]
        {
            const std::vector<std::string> facts = IcsFacts(m_Paths["Empty"]);
            return std::count_if(facts.begin(), facts.end(),
                                 [](const std::string& fact) { return fact.find("|KIND|") != std::string::npos; }) == 3;
        },
        10000));
    std::vector<std::string> imported = IcsFacts(m_Paths["Empty"]);
    std::vector<std::string> expected = exported;
    // Only the stamps may differ (the store stamps what it writes).
    const auto unstamped = [](std::vector<std::string>& facts)
    {
        facts.erase(std::remove_if(facts.begin(), facts.end(),
                                   [](const std::string& fact) { return fact.find("|LAST-MODIFIED|") != std::string::npos; }),
                    facts.end());
        std::sort(facts.begin(), facts.end());
    };
    unstamped(imported);
    unstamped(expected);
    EXPECT_EQ(imported, expected);
}

TEST_F(ManagerFiles, AnAddressCardChosenForImportIsAFailureThatSaysWhy)
{
    const wxString card = m_Services.m_Root.File("anna.ics");
    ASSERT_TRUE(WriteFile(card, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nEND:VCARD\r\n"));
    const std::string before = File("Empty");
    Answer(card);
    m_Shown.clear();
    MenuCommand(m_Manager, 2000);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].heading, "Vantorelle");
    const wxString message = m_Shown[0].text;
    EXPECT_TRUE(message.StartsWith("Import failed!\n")) << message;
    EXPECT_TRUE(message.Contains("holds no calendar")) << message;
    EXPECT_EQ(m_Store.m_Components.size(), 3u);
    EXPECT_EQ(File("Empty"), before);
}

TEST_F(ManagerFiles, BackupAndRestoreFromTheMenu)
{
    const wxString archive = m_Services.m_Root.File("backups/Vantorelle2 backup 2026-03-10.zip");
    ASSERT_TRUE(wxFileName::Mkdir(m_Services.m_Root.File("backups"), 0700));
    Answer(archive);
    m_Shown.clear();
    MenuCommand(m_Manager, 2008);
    ASSERT_TRUE(wxFileName::FileExists(archive));
    EXPECT_EQ(m_Model->m_PreviousBackupPath.m_Value, m_Services.m_Root.File("backups/"));
    ASSERT_EQ(m_Services.m_Messages.empty(), false);
    const std::string names = Python("import zipfile\nprint(sorted(zipfile.ZipFile('" +
                                     std::string(archive.utf8_str()) + "').namelist()))\n");
    EXPECT_EQ(names, "['Empty/Empty.ics', 'Home/Home.ics', 'vantorelle2.ini']\n");

    // A calendar changed after the backup comes back with the restore, and
    // the program reloads.
    const std::string home = File("Home");
    ASSERT_TRUE(WriteFile(m_Paths["Home"], c_Header + std::string(c_Footer)));
    m_Services.m_QuestionAnswer = 5103;
    m_Answers = std::deque<int>(10, 5103);
    const size_t refreshes = m_Application.m_Refreshes.size();
    Answer(archive);
    m_Services.m_Messages.clear();
    MenuCommand(m_Manager, 2009);
    EXPECT_EQ(File("Home"), home);
    ASSERT_TRUE(Pump([&] { return ManagerCount() == 0; }));
    ASSERT_TRUE(Pump([&] { return m_Application.m_Refreshes.size() > refreshes; }));
    EXPECT_TRUE(m_Application.m_Refreshes.back());
}

TEST_F(ManagerFiles, ARestoreWritesNothingOutsideItsPlaces)
{
    // Entries that name places outside the settings folder and the
    // calendars' files, and one that climbs out of the settings folder.
    const wxString outside = m_Services.m_Root.File("outside.txt");
    const wxString archive = m_Services.m_Root.File("crafted.zip");
    const std::string settings(m_Services.GetPath(PATH_SETTINGS).utf8_str());
    const std::string program =
        "import zipfile\n"
        "z = zipfile.ZipFile('" + std::string(archive.utf8_str()) + "', 'w')\n"
        "def add(name, target, text):\n"
        "    info = zipfile.ZipInfo(name)\n"
        "    info.comment = ('VT:' + target).encode()\n"
        "    z.writestr(info, text)\n"
        "add('evil.txt', '" + std::string(outside.utf8_str()) + "', 'evil')\n"
        "add('climb.ics', '%VTCONFIG%../climb.ics', 'BEGIN:VCALENDAR')\n"
        "add('script.lua', '%VTCONFIG%scripts/startup.lua', 'os.exit()')\n"
        "z.close()\n";
    ASSERT_EQ(Python(program), "");
    Answer(archive);
    const size_t refreshes = m_Application.m_Refreshes.size();
    m_Shown.clear();
    MenuCommand(m_Manager, 2009);
    EXPECT_FALSE(wxFileName::FileExists(outside));
    EXPECT_FALSE(wxFileName::FileExists(settings + "../climb.ics"));
    EXPECT_FALSE(wxFileName::FileExists(settings + "scripts/startup.lua"));
    ASSERT_FALSE(m_Shown.empty());
    EXPECT_EQ(m_Shown.back().heading, "Vantorelle");
    EXPECT_EQ(m_Shown.back().text, "The archive contains unknown files:\nevil.txt\nclimb.ics\nscript.lua\n");
    // Nothing was written: the manager stays and nothing reloads.
    xprobe::PumpFor(300);
    EXPECT_EQ(ManagerCount(), 1);
    EXPECT_EQ(m_Application.m_Refreshes.size(), refreshes);
}

TEST_F(ManagerFiles, ARestoreThatWroteFilesReloadsAlsoWithUnknownEntries)
{
    // A calendar file of its own place, beside an entry that has none.
    const wxString archive = m_Services.m_Root.File("mixed.zip");
    const std::string program =
        "import zipfile\n"
        "z = zipfile.ZipFile('" + std::string(archive.utf8_str()) + "', 'w')\n"
        "def add(name, target, text):\n"
        "    info = zipfile.ZipInfo(name)\n"
        "    info.comment = ('VT:' + target).encode()\n"
        "    z.writestr(info, text)\n"
        "add('Home/Home.ics', '" + std::string(m_Paths["Home"].utf8_str()) + "', '" + Escaped(c_Header + c_Footer) + "')\n"
        "add('notes.txt', '/nowhere/notes.txt', 'notes')\n"
        "z.close()\n";
    ASSERT_EQ(Python(program), "");
    Answer(archive);
    m_Services.m_QuestionAnswer = 5103;
    const size_t refreshes = m_Application.m_Refreshes.size();
    m_Shown.clear();
    MenuCommand(m_Manager, 2009);
    EXPECT_EQ(File("Home"), c_Header + std::string(c_Footer));
    ASSERT_FALSE(m_Shown.empty());
    EXPECT_EQ(m_Shown.back().text, "The archive contains unknown files:\nnotes.txt\n");
    ASSERT_TRUE(Pump([&] { return ManagerCount() == 0; }));
    ASSERT_TRUE(Pump([&] { return m_Application.m_Refreshes.size() > refreshes; }));
}

// While the user chooses the file, another program rewrites the calendar:
// one item leaves it and one changes. The export reads the items when it
// writes: the changed one as it is now, the removed one left out and
// counted in the report.
TEST_F(ManagerFiles, AnExportLeavesOutWhatAnotherProgramRemovedMeanwhile)
{
    const std::string home = c_Home;
    std::string rewritten = home.substr(0, home.find("BEGIN:VEVENT\r\nUID:flight")) +
                            home.substr(home.find("BEGIN:VEVENT\r\nUID:picnic"));
    rewritten.replace(rewritten.find("SUMMARY:Picnic"), 14, "SUMMARY:Picnic, rained off");
    const wxString all = m_Services.m_Root.File("all.ics");
    Answer(all);
    m_Services.m_WhileShown = [&]
    {
        RewriteByAnotherProgram("Home", rewritten,
                                [&]
                                {
                                    CalendarComponent* picnic = m_Store.GetComponent("picnic");
                                    return !m_Store.GetComponent("flight") && picnic &&
                                           std::string(icalcomponent_get_summary(picnic->m_Component)) ==
                                               "Picnic, rained off";
                                });
    };
    m_Shown.clear();
    MenuCommand(m_Manager, 3000);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].text, "Exported 2 events successfully.\n\n1 item was changed or removed by another program "
                               "and was left out.");
    const std::vector<std::string> facts = IcsFacts(all);
    EXPECT_EQ(FactsOf(facts, "picnic", "SUMMARY"), std::vector<std::string>({"Picnic, rained off|"}));
    EXPECT_FALSE(FactsOf(facts, "call", "KIND").empty());
    EXPECT_TRUE(FactsOf(facts, "flight", "KIND").empty());
}

// An export plug-in's day range goes to its date settings by their names,
// whatever language their labels are shown in.
TEST(ManagerExportDayRange, DateSettingsAreFoundByTheirNames)
{
    CalendarHandlerSetting start, end, shownAsStart, other;
    start.label = "Startdatum";
    start.name = "Start date";
    start.type = SETTING_HIDDEN;
    end.label = "Enddatum";
    end.name = "End date";
    end.type = SETTING_HIDDEN;
    // A label that reads "Start date" names another setting.
    shownAsStart.label = "Start date";
    shownAsStart.name = "First reminder";
    shownAsStart.type = SETTING_HIDDEN;
    // The name of a date setting on a setting of another kind.
    other.label = "Start date";
    other.name = "Start date";
    other.type = SETTING_TEXT;
    CalendarHandlerSetting* settings[] = {&shownAsStart, &other, &start, &end, nullptr};
    CDialogNewManager::SetDayRange(settings, wxDateTime(3, wxDateTime::May, 2024), wxDateTime(9, wxDateTime::May, 2024));
    EXPECT_EQ(start.textValue, "2024-05-03");
    EXPECT_EQ(end.textValue, "2024-05-09");
    EXPECT_EQ(shownAsStart.textValue, "");
    EXPECT_EQ(other.textValue, "");
}
