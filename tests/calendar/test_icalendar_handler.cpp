// The built-in iCalendar handler's identity and settings: where its settings
// live in the settings file, what the dialogs see of them, and copies; its
// import, export and attachment saving on files of the test's own.
#include "iCalendarHandler.h"

#include "CalendarTestSupport.h"
#include "CapturedLog.h"
#include "Clock.h"
#include "PluginInterface.h"
#include "TestSupport.h"
#include "TimeConverter.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/filename.h>

#include <memory>
#include <string>

namespace
{
// Tests here share one pattern: a settings file in a folder of the test's own, and handlers that
// Make builds on that one configuration. Store changes a handler through its setting records,
// which also writes to m_Config, so a second handler of the same name reads the values back. Tests
// that assign m_Filename or m_Monitor directly change the handler alone and leave the
// configuration as it was; several rely on that difference.
class ICalendarHandlerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = m_Folder.File("vantorelle2.ini");
        // With the global file name empty and only the local file in use, no settings from the
        // machine running the test can leak in. The file need not exist yet; it then reads as
        // empty.
        m_Config.reset(
            new wxFileConfig(wxEmptyString, wxEmptyString, m_Path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
    }
    // The handler gets a plain pointer to m_Config and reads its stored settings while being
    // constructed. The tests keep handlers in local variables, so they are gone before the
    // fixture's configuration.
    std::unique_ptr<CiCalendarHandler> Make(const wchar_t* name)
    {
        return std::unique_ptr<CiCalendarHandler>(
            new CiCalendarHandler(m_Config.get(), name, L"iCalendar Format"));
    }
    // Edits the records the handler itself holds and hands the same array back, so there is
    // nothing to free here. Record 0 carries the file name and record 1 the monitor flag.
    void Store(CiCalendarHandler& handler, const wxString& file, bool monitor)
    {
        CalendarHandlerSetting** settings = handler.GetSettings(false);
        settings[0]->textValue = file;
        settings[1]->boolValue = monitor;
        handler.SetSettings(settings);
    }

    // Members are destroyed in reverse order: the configuration, which writes pending changes when
    // it goes, must go while the folder still exists. Keep m_Folder declared before m_Config.
    TempFolder m_Folder;
    wxString m_Path;
    std::unique_ptr<wxFileConfig> m_Config;
};
} // namespace

TEST_F(ICalendarHandlerTest, SettingsAreStoredUnderPluginAndCalendarName)
{
    struct Case
    {
        const wchar_t* name;
        // Without a closing slash. An empty calendar name adds no level, so its settings sit
        // directly in the plugin's group.
        const wchar_t* group;
    };
    const Case cases[] = {
        {L"Work", L"/iCalendar Format/Work"},
        {L"", L"/iCalendar Format"},
        {L"Caf\u00e9 & co", L"/iCalendar Format/Caf\u00e9 & co"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString(c.name));
        auto handler = Make(c.name);
        Store(*handler, "/data/cal.ics", true);
        EXPECT_EQ(m_Config->Read(wxString(c.group) + "/Filename", "missing"), "/data/cal.ics");
        EXPECT_TRUE(m_Config->ReadBool(wxString(c.group) + "/Monitor", false));
        // wxFileConfig gives its root as an empty path, not as "/".
        EXPECT_EQ(m_Config->GetPath(), "");

        // Built while the first handler is still alive and without a flush, so this shows that
        // construction reads the shared configuration, not that the file on disk is up to date.
        auto reread = Make(c.name);
        EXPECT_EQ(reread->m_Filename, "/data/cal.ics");
        EXPECT_TRUE(reread->m_Monitor);
    }
}

TEST_F(ICalendarHandlerTest, MissingSettingsReadAsDefaults)
{
    auto handler = Make(L"Fresh");
    EXPECT_TRUE(handler->m_Filename.empty());
    EXPECT_FALSE(handler->m_Monitor);
    EXPECT_EQ(m_Config->GetPath(), "");
}

// The global configuration is shared without a lock by code that moves
// through it with relative paths: a handler must leave it in the group it
// found it in, whatever the calendar is called.
TEST_F(ICalendarHandlerTest, ConfigurationIsLeftInTheGroupItWasIn)
{
    // A slash separates groups in wxConfig, so "Home/Office" lies two levels below the plugin's
    // group and "a/b/c" three. Stepping back up by a fixed number of levels would end in the wrong
    // group for some of these.
    for (const wchar_t* name : {L"Work", L"Home/Office", L"a/b/c", L""})
    {
        SCOPED_TRACE(wxString(name));
        // Starting at the root alone would not catch a handler that simply goes back to "/" when
        // done.
        for (const char* start : {"/", "/General"})
        {
            m_Config->SetPath(start);
            // Compared with what GetPath gives rather than with start, because the root is set as
            // "/" but read as an empty string.
            const wxString before = m_Config->GetPath();
            auto handler = Make(name);
            EXPECT_EQ(m_Config->GetPath(), before);
            Store(*handler, "/x.ics", false);
            EXPECT_EQ(m_Config->GetPath(), before);
            m_Config->SetPath("/");
        }
        // For "a/b/c" this reads /iCalendar Format/a/b/c/Filename; for the empty name the extra
        // slash is dropped, giving /iCalendar Format/Filename.
        EXPECT_EQ(m_Config->Read(wxString("/iCalendar Format/") + name + (*name ? "/" : "") + "Filename"),
                  "/x.ics");
    }
    // Where a write by relative path would have landed while the configuration stood in /General.
    EXPECT_FALSE(m_Config->HasEntry("/General/Filename"));
}

TEST_F(ICalendarHandlerTest, TheWizardsDummyHandlerStoresNothing)
{
    // The name itself makes the difference: SetSettings still updates the members of a handler
    // called "Dummy" but skips the configuration.
    auto handler = Make(L"Dummy");
    Store(*handler, "/data/cal.ics", true);
    EXPECT_EQ(handler->m_Filename, "/data/cal.ics");
    EXPECT_FALSE(m_Config->HasEntry("/iCalendar Format/Dummy/Filename"));
    EXPECT_FALSE(m_Config->HasEntry("/iCalendar Format/Dummy/Monitor"));
    // Changes stay in memory until flushed; without this the search of the file could pass even if
    // the name had been stored.
    m_Config->Flush();
    EXPECT_EQ(ReadFile(m_Path).find("Dummy"), std::string::npos);
}

TEST_F(ICalendarHandlerTest, SettingsShownToTheDialogs)
{
    auto handler = Make(L"Work");
    // Set on the members and never stored, so the records below can only have been filled from the
    // handler's current values.
    handler->m_Filename = "/data/work.ics";
    handler->m_Monitor = true;
    CalendarHandlerSetting** settings = handler->GetSettings(false);
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings[0], nullptr);
    ASSERT_NE(settings[1], nullptr);
    // A null pointer ends the array; code walking the records depends on it.
    EXPECT_EQ(settings[2], nullptr);

    EXPECT_EQ(settings[0]->label, "Filename");
    EXPECT_EQ(settings[0]->type, 3);
    EXPECT_EQ(settings[0]->textValue, "/data/work.ics");
    EXPECT_TRUE(settings[0]->showInWizard);

    EXPECT_EQ(settings[1]->label, "Monitor changes");
    EXPECT_EQ(settings[1]->type, 6);
    EXPECT_TRUE(settings[1]->boolValue);
    EXPECT_FALSE(settings[1]->showInWizard);
}

// Null means there are no new values to take over: the members stay as they are and are still
// written to the configuration.
TEST_F(ICalendarHandlerTest, SetSettingsWithNullOnlyWrites)
{
    auto handler = Make(L"Work");
    handler->m_Filename = "/kept.ics";
    handler->SetSettings(nullptr);
    EXPECT_EQ(handler->m_Filename, "/kept.ics");
    EXPECT_EQ(m_Config->Read("/iCalendar Format/Work/Filename"), "/kept.ics");
}

TEST_F(ICalendarHandlerTest, DuplicateCopiesOptionsAndSettingRecords)
{
    auto handler = Make(L"Work");
    Store(*handler, "/data/work.ics", true);
    handler->m_ReadOnly = true;
    handler->m_TimeOffset = 30;
    handler->m_Filename = "/unsaved.ics"; // not stored: the copy reads the stored one
    // Called after m_Filename was changed, so record 0 now holds "/unsaved.ics" while the
    // configuration still has "/data/work.ics". The copy is expected to show both: the stored name
    // in its member, the unsaved one in its record.
    CalendarHandlerSetting** settings = handler->GetSettings(false);
    // Values that GetSettings does not supply for this record, so finding them in the copy shows
    // that whole records are carried over.
    settings[1]->choices.Add("one");
    settings[1]->selected.Add("one");
    settings[1]->intValue = 4;

    // The caller owns the result. It comes back as the base type, and the cast below checks that
    // the copy is still an iCalendar handler.
    std::unique_ptr<CCalendarHandler> copy(handler->Duplicate());
    CiCalendarHandler* ical = dynamic_cast<CiCalendarHandler*>(copy.get());
    ASSERT_NE(ical, nullptr);
    EXPECT_EQ(ical->m_Name, "Work");
    EXPECT_EQ(ical->GetConfig(), m_Config.get());
    EXPECT_TRUE(ical->m_ReadOnly);
    EXPECT_EQ(ical->m_TimeOffset, 30);
    EXPECT_EQ(ical->m_Filename, "/data/work.ics");
    EXPECT_TRUE(ical->m_Monitor);
    // The copy needs records of its own. Were the pointers shared, the comparisons that follow
    // would compare a record with itself and prove nothing.
    ASSERT_NE(ical->m_Settings[0], settings[0]);
    EXPECT_EQ(ical->m_Settings[0]->textValue, "/unsaved.ics");
    EXPECT_EQ(ical->m_Settings[1]->intValue, 4);
    EXPECT_EQ(ical->m_Settings[1]->choices, settings[1]->choices);
    EXPECT_EQ(ical->m_Settings[1]->selected, settings[1]->selected);
    EXPECT_EQ(ical->m_Settings[2], nullptr);
}

TEST_F(ICalendarHandlerTest, TextsForWizardAndFileDialogs)
{
    auto handler = Make(L"Work");
    struct Case
    {
        const char* file;
        const char* suggested;
    };
    // The folder and only the last extension are cut off, so "two.dots.ics" gives "two.dots". The
    // backup file is the path unchanged, even when empty.
    const Case cases[] = {
        {"/home/me/calendars/Work calendar.ics", "Work calendar"},
        {"Work calendar.ics", "Work calendar"},
        {"/home/me/plain", "plain"},
        {"/home/me/two.dots.ics", "two.dots"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        handler->m_Filename = c.file;
        EXPECT_EQ(handler->GetSuggestedName(), c.suggested) << c.file;
        EXPECT_EQ(handler->GetBackupFile(), c.file);
    }
    EXPECT_EQ(handler->GetImportString(), "iCalendar files (*.ics)|*.ics|vCalendar files (*.vcs)|*.vcs");
    EXPECT_EQ(handler->GetExportString(), "iCalendar files (*.ics)|*.ics");
    EXPECT_EQ(
        handler->GetWizardDescription(),
        "Choose a file for the calendar.\n\nYou can select an existing ics-file or type a new path name in "
        "which case a new file will be created.");
    EXPECT_TRUE(handler->GetWizardButtonText().empty());
    EXPECT_TRUE(handler->GetOfflineCopy().empty());
}

TEST_F(ICalendarHandlerTest, DuplicateSettingsCopiesFileAndMonitor)
{
    auto handler = Make(L"Work");
    handler->m_Filename = "cal/work.ics";
    handler->m_Monitor = true;
    // Taken from the members, which were never stored here; Duplicate, by contrast, reads the file
    // name from the configuration. The relative path stays relative, and the caller owns the
    // result.
    std::unique_ptr<iCalendarSettings> settings(handler->DuplicateSettings());
    EXPECT_EQ(settings->fileName, "cal/work.ics");
    EXPECT_TRUE(settings->monitor);
}

TEST_F(ICalendarHandlerTest, UpdateXCalNameSetsTheCalendarsName)
{
    auto handler = Make(L"K\u00fcche");
    struct Case
    {
        const char* calendar;
        const char* expected; // X-WR-CALNAME afterwards; null: none
    };
    // The name is added where there was none and replaced where there was one. The literals are
    // split after \xBC because a hex escape runs on through hex digits and would swallow the "c"
    // of "che".
    const Case cases[] = {
        {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n", "K\xC3\xBC"
                                                                "che"},
        {"BEGIN:VCALENDAR\r\nX-WR-CALNAME:Old\r\nEND:VCALENDAR\r\n", "K\xC3\xBC"
                                                                     "che"},
    };
    for (const Case& c : cases)
    {
        icalcomponent* calendar = ParseComponent(c.calendar);
        handler->UpdateXCalName(calendar);
        // Counts X properties of whatever name, so an old name left beside the new one would give
        // 2.
        EXPECT_EQ(icalcomponent_count_properties(calendar, ICAL_X_PROPERTY), 1);
        EXPECT_EQ(CPluginHandler::GetXProperty(calendar, "X-WR-CALNAME"), wxString::FromUTF8(c.expected));
        icalcomponent_free(calendar);
    }

    // A calendar without a name leaves the file's name alone.
    auto unnamed = Make(L"");
    icalcomponent* calendar = ParseComponent("BEGIN:VCALENDAR\r\nX-WR-CALNAME:Old\r\nEND:VCALENDAR\r\n");
    unnamed->UpdateXCalName(calendar);
    EXPECT_EQ(CPluginHandler::GetXProperty(calendar, "X-WR-CALNAME"), "Old");
    icalcomponent_free(calendar);
}

TEST_F(ICalendarHandlerTest, CanImportCalendarFilesByNameOrContent)
{
    auto handler = Make(L"Work");
    const wxString notes = m_Folder.File("notes.txt");
    const wxString calendar = m_Folder.File("export.data");
    ASSERT_TRUE(WriteFile(notes, "Shopping list\nmilk\n"));
    // A byte order mark comes before BEGIN, and the extension says nothing, so only the content
    // can identify this file. The literal is split because the B of BEGIN is itself a hex digit.
    ASSERT_TRUE(WriteFile(calendar, "\xEF\xBB\xBF" "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n"));
    const std::pair<wxString, bool> cases[] = {
        // By the last three letters alone, without opening the file.
        {m_Folder.File("missing.ICS"), true},
        {m_Folder.File("old.vcs"), true},
        {m_Folder.File("noDotics"), true},
        {calendar, true},
        {notes, false},
        {m_Folder.File("missing.txt"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handler->CanImport(c.first), c.second) << c.first;
}

TEST_F(ICalendarHandlerTest, ImportGivesMastersBeforeExceptionsAndEveryItemAUid)
{
    FakeCoreServices services;
    auto handler = Make(L"Work");
    // The exception to series "s" stands before its master on purpose. Of the four components the
    // journal is left out, and those without RECURRENCE-ID come first in file order: series, no
    // uid, then moved.
    const std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Imported/Zone\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
        "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
        "BEGIN:VEVENT\r\nUID:s\r\nRECURRENCE-ID:20250303T090000\r\nDTSTART:20250303T110000\r\n"
        "SUMMARY:moved\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:s\r\nDTSTART;TZID=Imported/Zone:20250301T090000\r\nRRULE:FREQ=DAILY\r\n"
        "SUMMARY:series\r\nEND:VEVENT\r\n"
        "BEGIN:VTODO\r\nSUMMARY:no uid\r\nEND:VTODO\r\n"
        "BEGIN:VJOURNAL\r\nUID:j\r\nEND:VJOURNAL\r\n"
        "END:VCALENDAR\r\n";
    const wxString path = m_Folder.File("import.ics");
    ASSERT_TRUE(WriteFile(path, text));
    // Must exist before Import runs, or the message about the missing UID would go by unseen.
    CapturedLog log;
    CIcalComponentArray items;
    ASSERT_TRUE(handler->Import(items, path));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_STREQ(icalcomponent_get_summary(items[0]), "series");
    EXPECT_STREQ(icalcomponent_get_summary(items[1]), "no uid");
    EXPECT_STREQ(icalcomponent_get_summary(items[2]), "moved");
    // The item without UID got a new one, and the user's log says so.
    const char* made = icalcomponent_get_uid(items[1]);
    ASSERT_NE(made, nullptr);
    EXPECT_GT(strlen(made), 8u);
    EXPECT_TRUE(log.Contains("The item doesn't contain UID so a new one will be created."));
    // The zone is known; the file is left as it was.
    EXPECT_NE(Vantorelle_FindTimeZone("Imported/Zone"), nullptr);
    EXPECT_EQ(ReadFile(path), text);
    // Import leaves the components to the caller.
    for (icalcomponent* item : items)
        icalcomponent_free(item);

    CIcalComponentArray none;
    EXPECT_FALSE(handler->Import(none, m_Folder.File("missing.ics")));
    EXPECT_TRUE(none.empty());
    // The time converter's state is static and outlives this test, so it is cleared for the next
    // one.
    CTimeConverter::Clear();
}

TEST_F(ICalendarHandlerTest, ExportWritesOneCalendarWithoutWhatTheProgramAdded)
{
    // Set before the clock, because wxDateTime takes the hours given to it as local time.
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(wxDateTime(16, wxDateTime::Dec, 2026, 11, 16, 57));
    FakeCoreServices services;
    CTimeConverter::Initialize();
    auto handler = Make(L"Work");
    // The program's additions come in two forms, a property of its own on the first item and a
    // parameter on the second item's UID; both must be missing from the file. Only the first item
    // has a DTSTAMP.
    CIcalComponentArray items{
        ParseComponent("BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20250101T000000Z\r\n"
                       "DTSTART;TZID=Europe/Berlin:20250310T090000\r\nSUMMARY:a\r\n"
                       "X-VANTORELLE-SHOWINCALENDAR:1\r\nEND:VEVENT\r\n"),
        ParseComponent("BEGIN:VEVENT\r\nUID;X-VANTORELLE-UID=b:b20250311T090000\r\n"
                       "DTSTART;TZID=Europe/Berlin:20250311T090000\r\nSUMMARY:b\r\nEND:VEVENT\r\n"),
    };
    // Over an existing file, to a name without extension.
    const wxString target = m_Folder.File("out");
    ASSERT_TRUE(WriteFile(target + ".ics", "old contents that must go\n"));
    ASSERT_TRUE(handler->Export(items, target));
    // Export adds ".ics" itself, so nothing may appear under the bare name.
    EXPECT_FALSE(wxFileName::FileExists(target));
    const std::string text = ReadFile(target + ".ics");
    EXPECT_EQ(text.find("old contents"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // "begins with" test.
    EXPECT_EQ(text.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
    EXPECT_NE(text.find("PRODID:-//Vantorelle/iCalendarPlugin V1.15//EN\r\n"), std::string::npos);
    EXPECT_NE(text.find("X-WR-CALNAME:Work\r\n"), std::string::npos);
    EXPECT_EQ(text.find("X-VANTORELLE"), std::string::npos);
    // One zone for both items; a DTSTAMP for the item that had none, the
    // program's "now" in UTC.
    EXPECT_EQ(text.find("BEGIN:VTIMEZONE"), text.rfind("BEGIN:VTIMEZONE"));
    // The comparison above also holds when neither search finds anything, so the zone's presence
    // needs a check of its own.
    EXPECT_NE(text.find("BEGIN:VTIMEZONE"), std::string::npos);
    // Two means the first item kept its stamp without gaining another and the second got one.
    size_t stamps = 0;
    for (size_t at = text.find("DTSTAMP"); at != std::string::npos; at = text.find("DTSTAMP", at + 1))
        ++stamps;
    EXPECT_EQ(stamps, 2u);
    EXPECT_NE(text.find("\r\nDTSTAMP:20250101T000000Z\r\n"), std::string::npos) << text;
    // Berlin is one hour ahead of UTC in December, so the clock's 11:16:57 is written as
    // 10:16:57Z.
    EXPECT_NE(text.find("\r\nDTSTAMP:20261216T101657Z\r\n"), std::string::npos) << text;
    // The items handed in keep what they had.
    EXPECT_EQ(CPluginHandler::GetXProperty(items[0], "X-VANTORELLE-SHOWINCALENDAR"), "1");
    for (icalcomponent* item : items)
        icalcomponent_free(item);
    CTimeConverter::Clear();
}

TEST_F(ICalendarHandlerTest, SaveAttachmentCopiesUnlessThereIsNothingToCopy)
{
    auto handler = Make(L"Work");
    const wxString source = m_Folder.File("plan.txt");
    ASSERT_TRUE(WriteFile(source, "the plan"));
    // Nothing to copy: true, and no file made.
    EXPECT_TRUE(handler->SaveAttachment("", m_Folder.File("a.txt")));
    // The same file as the source under another spelling, so comparing the two paths as text would
    // miss it. The source is read again below to show it was not damaged.
    EXPECT_TRUE(handler->SaveAttachment(source, m_Folder.Path() + "./plan.txt"));
    // A file that is gone cannot be copied: false, and the log says so.
    {
        // Kept in a block of its own so that this capture ends before the one for the unwritable
        // target begins.
        CapturedLog gone;
        EXPECT_FALSE(handler->SaveAttachment(m_Folder.File("missing.txt"), m_Folder.File("b.txt")));
        EXPECT_TRUE(gone.Contains("does not exist")) << gone.All();
    }
    EXPECT_FALSE(wxFileName::FileExists(m_Folder.File("a.txt")));
    EXPECT_FALSE(wxFileName::FileExists(m_Folder.File("b.txt")));
    EXPECT_EQ(ReadFile(source), "the plan");
    // A copy, over what was there.
    const wxString copy = m_Folder.File("copy.txt");
    ASSERT_TRUE(WriteFile(copy, "older"));
    EXPECT_TRUE(handler->SaveAttachment(source, copy));
    EXPECT_EQ(ReadFile(copy), "the plan");
    // A target that cannot be written: false, and the log says why.
    CapturedLog log;
    // Missing folders on the way to the target are not created; the copy fails instead.
    EXPECT_FALSE(handler->SaveAttachment(source, m_Folder.File("no/such/folder/plan.txt")));
    EXPECT_TRUE(log.Contains("Failed to copy "));
}
