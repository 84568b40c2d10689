// Script functions for the application: log, message box, links, version,
// dialogs, quit and refresh, sounds, backups.
#include "CalendarManager.h"
#include "Clock.h"
#include "CommandIds.h"
#include "LuaTestHarness.h"
#include "Opener.h"
#include "ShellDialogs.h"

#include <wx/filedlg.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Records the backups and restores asked for.
class RecordingDialogs : public CUnavailableDialogs
{
public:
    // Registers itself for as long as it lives. The destructor sets the global pointer to null and
    // does not restore an earlier one, so only one may exist at a time.
    RecordingDialogs() { SetShellDialogs(this); }
    ~RecordingDialogs() override { SetShellDialogs(nullptr); }
    bool CreateBackup(const wxString& path) override
    {
        m_Calls.Add("backup " + path);
        return true;
    }
    // Reports failure on purpose: the restore test shows that the reload and the refresh follow
    // all the same.
    bool RestoreBackup(const wxString& path) override
    {
        m_Calls.Add("restore " + path);
        return false;
    }
    // One entry per call in order, the verb and then the path, such as "backup
    // /backups/new/mine.zip".
    wxArrayString m_Calls;
};

class LuaApplication : public testing::Test
{
protected:
    void SetUp() override { m_Lua.Refresh(); }

    // Returns the menu commands posted since the last call and takes them out of the queue.
    // Without the removal, each row of a table test would also see the commands of the rows before
    // it.
    std::vector<int> MenuIds()
    {
        std::vector<int> ids;
        for (const auto& posted : m_Lua.m_Control.Menus())
            ids.push_back(posted.m_Id);
        // The custom events posted meanwhile stay for Custom().
        auto& posted = m_Lua.m_Control.m_Posted;
        // remove_if keeps the order of the events that stay.
        posted.erase(std::remove_if(posted.begin(), posted.end(), [](const auto& p) { return p.m_Menu; }),
                     posted.end());
        return ids;
    }

    LuaHarness m_Lua;
};
} // namespace

TEST_F(LuaApplication, LogMessageAndVersion)
{
    CapturedLog log;
    // The percent signs must come through as they are. Used as a format string, the text would
    // make %s and %d read arguments that were never passed.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_Log('50% done: %s %d')"));
    EXPECT_TRUE(log.Contains("] 50% done: %s %d")) << log.All();

    // The host shows no box but gives this answer. It reaches the script as a floating-point
    // number, hence the ".0" below. Style 10 is wxYES (2) plus wxNO (8).
    m_Lua.m_Host.m_MessageAnswer = 5104;
    EXPECT_EQ(m_Lua.Eval("Vantorelle_Message('Go on?', 10)"), "5104.0");
    EXPECT_EQ(m_Lua.m_Host.m_MessageText, "Go on?");
    EXPECT_EQ(m_Lua.m_Host.m_MessageStyle, 10);
    EXPECT_FALSE(m_Lua.Run("Vantorelle_Message('Go on?', 'ten')")) << "the style is an integer";
    // Style bits the toolkit would stop on are dropped: only the buttons and
    // icons of a message box, Yes and No only together and then without OK.
    const struct
    {
        // Lua source, pasted into the call and added up by the script.
        const char* m_Style;
        long m_Shown;
    } styles[] = {
        {"4 + 256", wxOK | wxICON_EXCLAMATION},
        {"2", 0},                                  // Yes without No
        {"8 + 16", wxCANCEL},                      // No without Yes
        {"4 + 10", wxYES_NO},                      // OK and Yes/No
        {"5100", wxOK | wxICON_EXCLAMATION | wxICON_HAND}, // wxID_OK for wxOK
        {"-1", wxYES_NO | wxCANCEL | wxICON_EXCLAMATION | wxICON_HAND | wxICON_QUESTION | wxICON_INFORMATION},
        {"0x80 + 0x100000", 0},                    // wxNO_DEFAULT without No, and more
    };
    // Traced for 5100, which is 4096 + 512 + 256 + 128 + 64 + 32 + 8 + 4: the 4 is OK, 256 and 512
    // are icons and stay. The 8 is No without Yes and is dropped, as are the bits that are neither
    // button nor icon. For -1 every bit is set, so Yes and No come as a pair and OK gives way.
    for (const auto& c : styles)
    {
        ASSERT_TRUE(m_Lua.Run(std::string("Vantorelle_Message('x', ") + c.m_Style + ")")) << c.m_Style;
        EXPECT_EQ(m_Lua.m_Host.m_MessageStyle, c.m_Shown) << c.m_Style;
    }

    // The four results go into Lua globals, which outlive this chunk and can be joined by the next
    // one.
    ASSERT_TRUE(m_Lua.Run("a, b, c, d = Vantorelle_Version()"));
    EXPECT_EQ(m_Lua.Eval("a .. ' ' .. b .. ' ' .. c .. ' ' .. d"), "2.0 20.0 1.0 176.0");
}

TEST_F(LuaApplication, ExecuteOpensWebLinksWithSingleSlashesAndRefusesTheRest)
{
    std::vector<wxArrayString> started;
    // Collects the command lines instead of starting programs; true reports a successful start.
    // The lambda refers to the local vector, so it is taken out again below, before the vector
    // goes.
    COpener::SetProcessSink(
        [&](const wxArrayString& argv)
        {
            started.push_back(argv);
            return true;
        });
    const wxString file = m_Lua.m_Core.m_Root.File("page.html");
    ASSERT_TRUE(WriteFile(file, "<p>hi</p>"));
    CapturedLog log;
    // The refused link only logs a warning and raises no script error, so the whole chunk still
    // succeeds.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_Execute('https://example.org//a//b?q=1')\n"
                          "Vantorelle_Execute('mailto:ann@example.org')\n"
                          "Vantorelle_Execute('" + std::string(file.utf8_str()) + "')\n"
                          "Vantorelle_Execute('javascript://alert(1)')"));
    COpener::SetProcessSink(nullptr);
    ASSERT_EQ(started.size(), 3u);
    // The two slashes after the scheme stay; later runs of slashes shrink to one. Only the last
    // argument is compared, whatever program comes before it.
    EXPECT_EQ(started[0].Last(), "https://example.org/a/b?q=1");
    EXPECT_EQ(started[1].Last(), "mailto:ann@example.org");
    EXPECT_EQ(started[2].Last(), file);
    EXPECT_TRUE(log.Contains("WARNING: Lua_Execute(): \"javascript://alert(1)\"")) << log.All();
}

TEST_F(LuaApplication, OpenDialogPostsItsCommandWithTheMenuContext)
{
    CCalendarManager store;
    m_Lua.m_App.m_Store = &store;
    // The one item the UIDs below can name. The fixture's store pointer refers to a local object,
    // so it is set back to null at the end of the test.
    ASSERT_TRUE(store.AddComponent(
        icalcomponent_new_from_string("BEGIN:VEVENT\r\nUID:event-1\r\nSUMMARY:Talk\r\nEND:VEVENT\r\n"),
        CHandlerArray(), 0));

    struct Case
    {
        const char* m_Call;
        std::vector<int> m_Posted;
        // Where a second argument naming a window ends up; a UID goes to the next field instead.
        const char* m_MenuText;
        const char* m_MenuUid;
    } cases[] = {
        {"'event'", {ID_NEW_EVENT}, "", ""},
        {"'Event', 'event-1'", {ID_EDIT_EVENT}, "", "event-1"},
        {"'TODO', 'Dusk::Tasks'", {ID_NEW_TODO}, "Dusk::Tasks", ""},
        {"'todo', 'event-1'", {ID_EDIT_TODO}, "", "event-1"},
        {"'Manager'", {ID_MANAGER}, "", ""},
        {"'options', 'event-1'", {ID_OPTIONS}, "", "event-1"},
        {"'About'", {ID_ABOUT}, "", ""},
        {"'Calendar'", {}, "", ""},
    };
    for (const Case& c : cases)
    {
        // Cleared by hand, so that what a row finds was set by its own call and not left by the
        // one before.
        m_Lua.m_Host.m_MenuText.clear();
        m_Lua.m_Host.m_MenuGUIDs.clear();
        const int resets = m_Lua.m_Host.m_MenuResets;
        ASSERT_TRUE(m_Lua.Run(std::string("Vantorelle_OpenDialog(") + c.m_Call + ")"));
        EXPECT_EQ(MenuIds(), c.m_Posted) << c.m_Call;
        EXPECT_EQ(m_Lua.m_Host.m_MenuText, c.m_MenuText) << c.m_Call;
        EXPECT_EQ(m_Lua.m_Host.m_MenuGUIDs.empty() ? wxString() : m_Lua.m_Host.m_MenuGUIDs[0], c.m_MenuUid)
            << c.m_Call;
        // One reset for each call, also for the unknown dialog, which posts nothing.
        EXPECT_EQ(m_Lua.m_Host.m_MenuResets, resets + 1) << c.m_Call;
    }

    CapturedLog log;
    ASSERT_TRUE(m_Lua.Run("Vantorelle_OpenDialog('Calendar')\nVantorelle_OpenDialog('', 'Dusk::Tasks')"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_OpenDialog(): The dialog \"Calendar\" was not found."));
    EXPECT_TRUE(log.Contains("WARNING: Lua_OpenDialog(): The dialog parameter is missing."));
    EXPECT_EQ(m_Lua.m_Host.m_MenuText, "Dusk::Tasks") << "the window is taken before the name is checked";
    EXPECT_TRUE(MenuIds().empty());
    m_Lua.m_App.m_Store = nullptr;
}

TEST_F(LuaApplication, QuitRefreshAndSoundsGoToTheControlWindowAndTheHost)
{
    // A second argument of 1 loops the sound and leaving it out plays it once. The empty path
    // reaches the host as no sound at all, so two entries are recorded from three calls.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_QuitApplication()\nVantorelle_Refresh()\n"
                          "Vantorelle_PlaySound('/sounds/bell.wav', 1)\nVantorelle_PlaySound('/sounds/ding.wav')\n"
                          "Vantorelle_PlaySound('')\nVantorelle_StopSound()"));
    // This also takes the quit command out of the queue and leaves the refresh event for Custom().
    EXPECT_EQ(MenuIds(), std::vector<int>{ID_EXIT});
    const auto custom = m_Lua.m_Control.Custom();
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0].m_Id, CUSTOM_EVENT_REFRESH_SETTINGS);
    EXPECT_EQ(wxJoin(m_Lua.m_Host.m_Sounds, ','), "/sounds/bell.wav (loop),/sounds/ding.wav");
    EXPECT_EQ(m_Lua.m_Host.m_SoundStops, 1);
}

TEST_F(LuaApplication, BackupNamesItsFileByTheTimeAndAsksWhenNoTargetIsGiven)
{
    RecordingDialogs dialogs;
    // Single-digit parts, to show the zero padding: 3:04:05 on 2 January becomes "2030-01-02
    // 03-04-05".
    ScopedClock clock(wxDateTime(2, wxDateTime::Jan, 2030, 3, 4, 5));
    CConfig& model = m_Lua.m_Settings.Model();
    // The folder remembered from an earlier backup. The dialog opens there, while a call with a
    // target folder does not ask.
    model.m_PreviousBackupPath.m_Value = "/backups/old";
    const wxString folder = m_Lua.m_Core.m_Root.Path() + "saves";
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700));

    ASSERT_TRUE(m_Lua.Run("Vantorelle_Backup('" + std::string(folder.utf8_str()) + "')"));
    ASSERT_EQ(dialogs.m_Calls.size(), 1u);
    EXPECT_EQ(dialogs.m_Calls[0], "backup " + folder + "/Vantorelle2 backup 2030-01-02 03-04-05.zip");
    EXPECT_TRUE(m_Lua.m_Host.m_FileDialogs.empty());

    // No target: the user is asked; a cancelled dialog does nothing.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_Backup('')"));
    ASSERT_EQ(m_Lua.m_Host.m_FileDialogs.size(), 1u);
    const TestScriptHost::FileDialog& asked = m_Lua.m_Host.m_FileDialogs[0];
    EXPECT_EQ(asked.m_Title, "Choose the backup path");
    EXPECT_EQ(asked.m_Folder, "/backups/old");
    // The suggested name carries the date only; the time is added just when the name is made
    // without asking.
    EXPECT_EQ(asked.m_File, "Vantorelle2 backup 2030-01-02.zip");
    EXPECT_EQ(asked.m_Wildcard, "Archive (*.zip)|*.zip");
    EXPECT_EQ(asked.m_Style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(dialogs.m_Calls.size(), 1u);

    // From here on the host answers with a path, so the dialog counts as confirmed. The path is
    // used as given, and its folder without the file name is remembered for the next time.
    m_Lua.m_Host.m_FileAnswer = "/backups/new/mine.zip";
    ASSERT_TRUE(m_Lua.Run("Vantorelle_Backup('')"));
    EXPECT_EQ(dialogs.m_Calls.Last(), "backup /backups/new/mine.zip");
    EXPECT_EQ(model.m_PreviousBackupPath.m_Value, "/backups/new");

    // Leaving the argument out is a script error, whereas an empty string means asking the user.
    EXPECT_FALSE(m_Lua.Run("Vantorelle_Backup()")) << "the target is a required argument";
}

TEST_F(LuaApplication, RestoreReloadsTheSettingsAndRefreshesWhateverTheRestoreGave)
{
    RecordingDialogs dialogs;
    // No answer is set in the host, so the dialog that the empty path opens counts as cancelled,
    // and neither a restore nor a reload follows.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_Restore('')"));
    EXPECT_TRUE(dialogs.m_Calls.empty()) << "cancelled";
    EXPECT_EQ(m_Lua.m_Host.m_FileDialogs.at(0).m_Style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    EXPECT_EQ(m_Lua.m_Host.m_Reloads, 0);

    ASSERT_TRUE(m_Lua.Run("Vantorelle_Restore('/backups/old.zip')"));
    EXPECT_EQ(wxJoin(dialogs.m_Calls, ','), "restore /backups/old.zip");
    // One reload although RestoreBackup gave false.
    EXPECT_EQ(m_Lua.m_Host.m_Reloads, 1);
    // A single event for both calls, so the cancelled one posted none.
    const auto custom = m_Lua.m_Control.Custom();
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0].m_Id, CUSTOM_EVENT_REFRESH_SETTINGS);
}
