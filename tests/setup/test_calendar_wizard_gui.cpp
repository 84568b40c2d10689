// The new-calendar wizard on its own (fake services, the built pictures and
// the real plug-in registry): the type page, the settings page of the
// iCalendar file format with its checks of file and address entries, the
// name page's proposals and checks, and the action thread of a handler that
// offers one.
#include "ActionThread.h"
#include "CalendarHandler.h"
#include "Config.h"
#include "ConfigFile.h"
#include "FakeStoreServices.h"
#include "TestSupport.h"
#include "WizardCalendar.h"
#include "WizardPageCalendarCustom.h"
#include "WizardPageCalendarName.h"
#include "WizardPageCalendarPlugin.h"
#include "XServerProbe.h"

#include <wx/animate.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
// One complete event with CRLF line ends. The file test writes it as the user's own calendar and
// later compares it byte for byte.
const char c_Calendar[] = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VEVENT\r\nUID:a\r\n"
                          "DTSTAMP:20260101T000000Z\r\nDTSTART:20260310T090000Z\r\nSUMMARY:Kept\r\nEND:VEVENT\r\n"
                          "END:VCALENDAR\r\n";

// A handler with an action: addresses, an e-mail field, a choice and the
// settings the action makes available. Its action waits until the test
// lets it go, and the handler notes whether it was deleted while its
// action still ran.
class ActionHandler : public CCalendarHandler
{
public:
    // Builds five records and a pointer list into them. Because m_Array points at the object's own
    // members, a copied handler would still point at the records of the first one.
    ActionHandler() : CCalendarHandler(nullptr, L"Dummy", L"Test Format")
    {
        // The row order matters. The index is also the control's id on the page and the number
        // RunSettingsAction returns. Rows 0 to 2 appear in the wizard at once; rows 3 and 4 stay
        // hidden until the action names them.
        const struct
        {
            const char* label;
            int type;
            bool wizard;
        } rows[] = {
            {"Address", SETTING_FILE_URL, true},
            {"Server", SETTING_URL, true},
            {"Mail", SETTING_EMAIL, true},
            {"Calendar", SETTING_CHOICE, false},
            {"Account", SETTING_TEXT, false},
        };
        for (int i = 0; i < 5; ++i)
        {
            m_Records[i].label = rows[i].label;
            m_Records[i].type = rows[i].type;
            m_Records[i].showInWizard = rows[i].wizard;
            m_Array[i] = &m_Records[i];
        }
        m_Records[0].textValue = "https://example.com/a.ics";
        m_Records[1].textValue = "https://example.com/";
        m_Records[2].textValue = "me@example.com";
        m_Records[3].choices.Add("Home");
        // The list has one slot more than there are records, and the null in it marks the end.
        m_Array[5] = nullptr;
    }
    // Keeps an earlier true, so a later handler that is deleted at rest cannot wipe out the
    // finding. The result is static because it is read after the object is gone.
    ~ActionHandler() override { s_DeletedWhileRunning = s_DeletedWhileRunning || m_Running; }

    CalendarHandlerSetting** GetSettings(bool) override { return m_Array; }
    wxString GetWizardButtonText() override { return "Sign in"; }
    // Runs on the page's worker thread and holds there until m_Release is set, so a test can look
    // at the page in mid-action. It returns indexes 3 and 4 even when m_Reply holds an error,
    // which leaves it to the page to ignore them after a failure.
    wxArrayInt RunSettingsAction(wxString& message) override
    {
        m_Running = true;
        while (!m_Release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A slow end: a handler deleted before its action returned would
        // be seen.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // m_Reply is a plain string without a lock. The tests write it before the click that
        // starts the thread, and changing it during a run would be a data race.
        message = m_Reply;
        m_Running = false;
        wxArrayInt made;
        made.Add(3);
        made.Add(4);
        return made;
    }

    CalendarHandlerSetting m_Records[5];
    CalendarHandlerSetting* m_Array[6];
    // Both flags are written on one thread and polled on another, hence atomic.
    std::atomic<bool> m_Release{false};
    std::atomic<bool> m_Running{false};
    wxString m_Reply;
    static bool s_DeletedWhileRunning;
};
bool ActionHandler::s_DeletedWhileRunning = false;

class CalendarWizard : public testing::Test
{
protected:
    // The order counts: folders first, then the settings file, then the model, and the wizard
    // last, once the services it runs on are in place.
    void SetUp() override
    {
        // File system handlers are registered for the whole process, so a static flag keeps later
        // tests from adding a second one.
        static bool handlers = false;
        if (!handlers)
        {
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
            handlers = true;
        }
        m_Services.m_Folders.m_Data = VT_BIN_DIR;
        m_File = std::make_unique<CConfigFile>(m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini");
        // wxConfigBase::Set stores a bare pointer and does not tie it to m_File, so TearDown has
        // to clear it before the file object goes.
        wxConfigBase::Set(m_File.get());
        m_Model = std::make_unique<CConfig>(false);
        m_Services.m_Config = m_Model.get();
        m_Wizard = new CWizardCalendar(nullptr);
        ActionHandler::s_DeletedWhileRunning = false;
    }
    void TearDown() override
    {
        // The handler is taken out of the wizard and deleted first, while the windows still exist.
        // Deleting null is harmless when a test left no handler.
        delete m_Wizard->TakeHandler();
        // Destroy puts off the deletion of a top-level window. The Pump after it carries that out
        // while the configuration is still there.
        m_Wizard->Destroy();
        Pump();
        m_Services.m_Config = nullptr;
        m_Model.reset();
        wxConfigBase::Set(nullptr);
        m_File.reset();
    }
    // Stands in for the event loop, which does not run in most of these tests. Several passes are
    // made because handling one event can queue another, such as a worker's report followed by a
    // window's deletion.
    static void Pump()
    {
        for (int i = 0; i < 3; ++i)
        {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }
    // The settings page, entered from the type page as Next does.
    CWizardPageCalendarCustom* EnterSettings()
    {
        m_Wizard->ShowPage(m_Wizard->GetTypePage(), true);
        m_Wizard->ShowPage(m_Wizard->GetSettingsPage(), true);
        return m_Wizard->GetSettingsPage();
    }
    wxTextCtrl* Field(CWizardPageCalendarCustom* page, int index)
    {
        // Controls are found by the index of their setting. The result is null if there is no such
        // control or it is not a text field.
        return dynamic_cast<wxTextCtrl*>(page->FindControl(index));
    }
    wxString LastTitle() const
    {
        // The last box shown, or an empty string if there was none. Earlier boxes go unnoticed
        // here, so tests clear the messages before each step they check.
        return m_Services.m_Messages.empty() ? wxString() : m_Services.m_Messages.back().m_Title;
    }

    FakeCoreServices m_Services;
    FakeStoreServices m_Store;
    std::unique_ptr<CConfigFile> m_File;
    std::unique_ptr<CConfig> m_Model;
    // A bare pointer, since wxWidgets deletes the window itself after Destroy.
    CWizardCalendar* m_Wizard = nullptr;
};

CalendarItem Row(const char* name)
{
    CalendarItem row;
    row.m_Name = name;
    return row;
}
} // namespace

TEST_F(CalendarWizard, OffersTheLocalFileFormatChosen)
{
    EXPECT_EQ(m_Wizard->GetId(), 1208);
    EXPECT_EQ(m_Wizard->GetTitle(), "Create a new calendar");
    wxRadioBox* types = m_Wizard->GetTypePage()->GetRadioBox();
    ASSERT_EQ(types->GetCount(), 1u);
    EXPECT_EQ(types->GetString(0), "iCalendar Format (local)");
    EXPECT_EQ(types->GetSelection(), 0);
    // The plug-in's name lacks the "(local)" that the radio box shows, so the two strings are not
    // interchangeable.
    EXPECT_EQ(m_Wizard->GetTypePage()->GetPlugin(), "iCalendar Format");
}

TEST_F(CalendarWizard, FilePageShowsOneFileRowAndNoAction)
{
    CWizardPageCalendarCustom* page = EnterSettings();
    CCalendarHandler* handler = page->GetHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->m_Name, "Dummy");
    EXPECT_EQ(handler->m_PluginName, "iCalendar Format");
    ASSERT_EQ(page->GetControls().size(), 1u);
    EXPECT_NE(Field(page, 0), nullptr);
    EXPECT_NE(page->FindWindow(5999), nullptr);
    // This handler offers no action, so the page makes no button for one. ActionHandler returns a
    // button text and does get one.
    EXPECT_EQ(page->GetActionButton(), nullptr);
    // The field takes the row's width beside its label, and the browse
    // button is as wide as its text needs.
    m_Wizard->Layout();
    // The wizard is not shown in this test, so the layout is asked for by hand, from the outside
    // in: the wizard, then the page within it.
    page->Layout();
    wxWindow* browse = page->FindWindow(5999);
    EXPECT_GE(browse->GetSize().GetWidth(), browse->GetBestSize().GetWidth());
    // Half the page is a loose lower bound that leaves room for the label and the browse button
    // whatever the font.
    EXPECT_GE(Field(page, 0)->GetSize().GetWidth(), page->GetClientSize().GetWidth() / 2);

    // Back and forward with the same type keeps the page and its entries.
    Field(page, 0)->ChangeValue("kept");
    m_Wizard->ShowPage(m_Wizard->GetTypePage(), false);
    m_Wizard->ShowPage(page, true);
    // The same object is expected, not just an equal one: a rebuilt page would have lost what was
    // typed.
    EXPECT_EQ(page->GetHandler(), handler);
    EXPECT_EQ(Field(page, 0)->GetValue(), "kept");
}

TEST_F(CalendarWizard, FileEntriesAreCheckedAndTheFileReadied)
{
    const wxString folder = m_Services.m_Root.Path();
    // The name ends in .ics but the content is HTML, so a check of the extension alone would let
    // it through.
    ASSERT_TRUE(WriteFile(folder + "page.ics", "<html><body>Not a calendar</body></html>\n"));
    // Starts like a calendar but never closes its event or the calendar, as after a broken
    // download.
    ASSERT_TRUE(WriteFile(folder + "cut.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\n"));
    ASSERT_TRUE(WriteFile(folder + "mine.ics", c_Calendar));
    struct Case
    {
        wxString entry;
        const char* error; // title of the error box, or null
        wxString stored;   // the file setting afterwards
    };
    // The refused entries come first, then three that pass: "home" does not exist and gets .ics
    // added, "mine.ics" exists and is taken as it is, and "relative" is stored as "relative.ics",
    // without a folder.
    const Case cases[] = {
        {"", "No filename defined!", ""},
        {"http://example.com/a.ics", "No urls allowed!", ""},
        {"\\\\server\\share\\a.ics", "No UNC paths allowed!", ""},
        {folder + "sub/", "The file name is missing.", ""},
        {folder + "page.ics", "The file is not an iCalendar file!", ""},
        {folder + "cut.ics", "The file is not an iCalendar file!", ""},
        {folder + "home", nullptr, folder + "home.ics"},
        {folder + "mine.ics", nullptr, folder + "mine.ics"},
        {"relative", nullptr, "relative.ics"},
    };
    CWizardPageCalendarCustom* page = EnterSettings();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        m_Services.m_Messages.clear();
        // ChangeValue sends no text event, unlike SetValue, so the entry is judged by the
        // validation alone.
        Field(page, 0)->ChangeValue(c.entry);
        const bool passed = page->ValidateAndSetSettings(false);
        EXPECT_EQ(passed, c.error == nullptr);
        if (c.error)
        {
            EXPECT_EQ(LastTitle(), c.error);
            // After a refusal the stored setting is not compared, so the empty third column of
            // those cases is a filler.
            continue;
        }
        EXPECT_TRUE(m_Services.m_Messages.empty());
        EXPECT_EQ(page->GetHandler()->GetSettings(false)[0]->textValue, c.stored);
    }
    // The reader's own reasons are what the user reads.
    m_Services.m_Messages.clear();
    Field(page, 0)->ChangeValue(folder + "page.ics");
    page->ValidateAndSetSettings(false);
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_TRUE(m_Services.m_Messages[0].m_Message.Contains("holds no calendar"))
        << m_Services.m_Messages[0].m_Message;
    Field(page, 0)->ChangeValue(folder + "cut.ics");
    page->ValidateAndSetSettings(false);
    EXPECT_TRUE(m_Services.m_Messages.back().m_Message.Contains("cut off")) << m_Services.m_Messages.back().m_Message;

    // A new file is an empty calendar; a relative one lives in the settings
    // folder; the user's own file and the refused ones stay as they were.
    for (const wxString& made : {folder + "home.ics", m_Services.GetPath(PATH_SETTINGS) + "relative.ics"})
    {
        const std::string text = ReadFile(made);
        // A search backwards from position 0 can match only at the very start, which makes this a
        // test for the prefix.
        EXPECT_EQ(text.rfind("BEGIN:VCALENDAR\r\n", 0), 0u) << made;
        EXPECT_NE(text.find("VERSION:2.0\r\n"), std::string::npos);
        EXPECT_NE(text.find("END:VCALENDAR"), std::string::npos);
        // The name is chosen on a later page, so the new file must not carry one yet.
        EXPECT_EQ(text.find("X-WR-CALNAME"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(folder + "mine.ics"), c_Calendar);
    EXPECT_EQ(ReadFile(folder + "page.ics"), "<html><body>Not a calendar</body></html>\n");
    // The refused entry "sub/" must not have created its folder on the way.
    EXPECT_FALSE(wxFileName::Exists(folder + "sub"));
}

TEST_F(CalendarWizard, AddressEntriesAreChecked)
{
    CWizardPageCalendarCustom* page = m_Wizard->GetSettingsPage();
    ActionHandler* handler = new ActionHandler;
    // The type page is bypassed and the handler handed straight to the page. The page keeps it,
    // and TearDown takes it back to delete it, so the test must not.
    page->Build(handler);
    // Three of the five records have showInWizard set.
    ASSERT_EQ(page->GetControls().size(), 3u);
    struct Case
    {
        int index;
        const char* entry;
        int answer;        // the answer to a question (Yes 5103, No 5104)
        const char* shown; // the box's title, or null
        bool passed;
        const char* stored;
    };
    const Case cases[] = {
        {0, "", 5104, "The url is empty!", false, ""},
        {1, "", 5104, "The url is empty!", false, ""},
        {0, "example.com/a.ics", 5104, "The protocol is missing!", false, "example.com/a.ics"},
        {1, "example.com", 5104, "The protocol is missing!", false, "example.com"},
        {0, "http://example.com/cal/", 5104, "The file name is missing from the url!", false, ""},
        {0, "http://example.com/cal/", 5103, "Please select the calendar.", true, "http://example.com/cal/"},
        {1, "http://example.com/cal/", 5104, "Please select the calendar.", false, "http://example.com/cal/"},
        {0, "http://localhost/cal", 5103, "Please select the calendar.", true, "http://localhost/cal.ics"},
        {0, "http://example.com/cal", 5103, "Please select the calendar.", true, "http://example.com/cal"},
        {2, "nobody", 5103, "Incorrect email!", false, "nobody"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.entry);
        // Valid entries go back into all three fields before the one under test is overwritten, so
        // a refusal can come only from that field.
        Field(page, 2)->ChangeValue("me@example.com");
        Field(page, 0)->ChangeValue("https://example.com/a.ics");
        Field(page, 1)->ChangeValue("https://example.com/");
        Field(page, c.index)->ChangeValue(c.entry);
        m_Services.m_Messages.clear();
        m_Services.m_QuestionAnswer = c.answer;
        EXPECT_EQ(page->ValidateAndSetSettings(false), c.passed);
        EXPECT_EQ(LastTitle(), c.shown);
        // A refused case with an empty expectation is not compared. A refusal can still store the
        // entry, as "example.com" shows, and those cases are checked.
        if (c.passed || std::string(c.stored).size())
            EXPECT_EQ(handler->m_Records[c.index].textValue, c.stored);
    }
}

TEST_F(CalendarWizard, NameProposalsAreUniqueAndClean)
{
    CalendarItem mine = Row("My Calendar"), second = Row("My calendar2"), work = Row("Work");
    struct Case
    {
        const char* suggestion;
        // The array holds pointers, so the rows above must outlive the cases.
        CCalendarArray rows;
        const char* proposed;
    };
    // The first letter is raised and names are compared without regard to case: "my calendar"
    // becomes "My calendar", which clashes with "My Calendar", so 2 is tried, and then 3 if that
    // is taken too. The third case lists the rows the other way round: a single pass would already
    // be past "My calendar2" when it arrived at that name. Slashes, backslashes and semicolons
    // become underscores, and an empty suggestion stays empty.
    const Case cases[] = {
        {"my calendar", {&mine}, "My calendar2"},
        {"my calendar", {&mine, &second}, "My calendar3"},
        {"my calendar", {&second, &mine}, "My calendar3"},
        {"a/b;c", {}, "A_b_c"},
        {"x\\y", {}, "X_y"},
        {"work", {&mine}, "Work"},
        {"", {&work}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWizardPageCalendarName::PrepareName(c.suggestion, c.rows), c.proposed) << c.suggestion;
}

TEST_F(CalendarWizard, NamePageProposesAndChecksTheName)
{
    const wxString folder = m_Services.m_Root.Path();
    CalendarItem work = Row("Work"), home = Row("Home");
    m_Wizard->SetCalendars({&work, &home});
    CWizardPageCalendarCustom* page = EnterSettings();
    Field(page, 0)->ChangeValue(folder + "work.ics");
    ASSERT_TRUE(page->ValidateAndSetSettings(false));

    CWizardPageCalendarName* names = m_Wizard->GetNamePage();
    m_Wizard->ShowPage(names, true);
    // The proposal comes from the file: work.ics gives "Work", which is taken, so it becomes
    // "Work2".
    EXPECT_EQ(names->GetNameField()->GetValue(), "Work2");
    // A typed name survives going back and forward.
    names->GetNameField()->ChangeValue("typed");
    m_Wizard->ShowPage(page, false);
    m_Wizard->ShowPage(names, true);
    EXPECT_EQ(names->GetNameField()->GetValue(), "typed");

    struct Case
    {
        const char* name;
        const char* refusal;
    };
    const Case cases[] = {
        {"WORK", "The calendar already exists!"},
        {"home", "The calendar already exists!"},
        {"", "The calendar name is empty!"},
        {"a/b", "Illegal character!"},
        {"a;b", "Illegal character!"},
        // The name the wizard's own handler carries until it is named.
        {"Dummy", "The calendar name is reserved!"},
    };
    for (const Case& c : cases)
    {
        m_Services.m_Messages.clear();
        names->GetNameField()->ChangeValue(c.name);
        // The event the wizard sends when Next is pressed, given to the page directly. The page's
        // veto can be read from it and the wizard stays where it is for the next case.
        wxWizardEvent leaving(wxEVT_WIZARD_PAGE_CHANGING, m_Wizard->GetId(), true, names);
        names->GetEventHandler()->ProcessEvent(leaving);
        EXPECT_FALSE(leaving.IsAllowed()) << c.name;
        EXPECT_EQ(LastTitle(), c.refusal) << c.name;
        // A refused name must not reach the handler, which keeps its provisional one.
        EXPECT_EQ(page->GetHandler()->m_Name, "Dummy");
    }
    names->GetNameField()->ChangeValue("Travel");
    wxWizardEvent leaving(wxEVT_WIZARD_PAGE_CHANGING, m_Wizard->GetId(), true, names);
    names->GetEventHandler()->ProcessEvent(leaving);
    EXPECT_TRUE(leaving.IsAllowed());
    // Once leaving is allowed, the handler has taken the typed name.
    EXPECT_EQ(page->GetHandler()->m_Name, "Travel");
}

TEST_F(CalendarWizard, BrowseFillsTheFileFieldAndRemembersTheFolder)
{
    CWizardPageCalendarCustom* page = EnterSettings();
    const wxString folder = m_Services.m_Root.Path() + "calendars";
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700));
    m_Model->SetDefaultPath("CalendarFile", folder);
    // The fake file dialog will answer as if the user had confirmed m_FilePath.
    m_Services.m_FileConfirmed = true;
    m_Services.m_FilePath = m_Services.m_Root.Path() + "chosen/cal.ics";
    m_Services.m_Messages.clear();
    wxCommandEvent browse(wxEVT_BUTTON, 5999);
    page->OnBrowse(browse);
    EXPECT_EQ(Field(page, 0)->GetValue(), m_Services.m_FilePath);
    // The chosen file's folder is remembered without a trailing separator. It was never created
    // here, so remembering does not depend on its existence.
    EXPECT_EQ(m_Model->GetDefaultPath("CalendarFile"), m_Services.m_Root.Path() + "chosen");
    // An open dialog with the toolkit's prompt and file types, over the
    // page, in the folder last used for calendar files.
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    const FakeCoreServices::ShownMessage& dialog = m_Services.m_Messages[0];
    // Compared with the old folder, although the default has changed by now: the dialog must have
    // opened before the new one was stored.
    EXPECT_TRUE(IsFileDialog(dialog, wxFileSelectorPromptStr, false, folder));
    EXPECT_EQ(dialog.m_Parent, page);
}

TEST_F(CalendarWizard, ActionRunsOnItsThreadAndReportsBack)
{
    CWizardPageCalendarCustom* page = m_Wizard->GetSettingsPage();
    ActionHandler* handler = new ActionHandler;
    page->Build(handler);
    wxButton* button = page->GetActionButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetLabel(), "Sign in");
    ASSERT_NE(page->GetThrobber(), nullptr);
    EXPECT_FALSE(page->GetThrobber()->IsShown());

    // The first run fails with a message; the button works again.
    handler->m_Reply = "Wrong password";
    m_Services.m_QuestionAnswer = 5103;
    wxCommandEvent click(wxEVT_BUTTON, 124);
    page->OnActionButtonClicked(click);
    // The action is still held by m_Release, so the checks of the busy page cannot race with its
    // end.
    ASSERT_NE(page->GetActionThread(), nullptr);
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(page->GetStatusText()->GetLabel(), "Downloading...");
    EXPECT_TRUE(page->GetThrobber()->IsShown());
    handler->m_Release = true;
    // The thread's end reaches the page through the event queue, so waiting has to pump. The limit
    // of 400 rounds of 5 ms, about two seconds plus pumping, turns a hang into a failed check.
    for (int i = 0; i < 400 && page->GetActionThread(); ++i)
    {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(page->GetActionThread(), nullptr);
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_TRUE(button->IsShown());
    EXPECT_EQ(page->GetStatusText()->GetLabel(), "Wrong password");
    EXPECT_FALSE(page->GetThrobber()->IsShown());
    // The action returned 3 and 4, but with an error message too, so no controls were added.
    EXPECT_EQ(page->GetControls().size(), 3u);

    // The second succeeds: the settings it made available get controls
    // and the button goes.
    handler->m_Reply.clear();
    // Closed again before the click, or the second run would pass straight through with the first
    // run's release.
    handler->m_Release = false;
    page->OnActionButtonClicked(click);
    handler->m_Release = true;
    for (int i = 0; i < 400 && page->GetActionThread(); ++i)
    {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(button->IsShown());
    EXPECT_FALSE(page->GetStatusText()->IsShown());
    ASSERT_EQ(page->GetControls().size(), 5u);
    // The new controls follow the three old ones and carry their setting's index as id.
    EXPECT_EQ(page->GetControls()[3]->GetId(), 3);
    EXPECT_EQ(page->GetControls()[4]->GetId(), 4);
}

TEST_F(CalendarWizard, ActionThreadEndsBeforeItsHandlerGoes)
{
    // Three ways the handler goes while its action runs: a second click
    // (cancel), another type chosen, and the wizard closed.
    for (int way = 0; way < 3; ++way)
    {
        SCOPED_TRACE(way);
        // The flag stays true once set, so it is cleared for each way to show which one failed.
        ActionHandler::s_DeletedWhileRunning = false;
        CWizardPageCalendarCustom* page = m_Wizard->GetSettingsPage();
        ActionHandler* handler = new ActionHandler;
        page->Build(handler);
        m_Services.m_QuestionAnswer = 5103;
        wxCommandEvent click(wxEVT_BUTTON, 124);
        page->OnActionButtonClicked(click);
        ASSERT_NE(page->GetActionThread(), nullptr);
        // Waits until the worker is really inside the action. Cancelling earlier could end the
        // thread before it touched the handler and would prove nothing.
        for (int i = 0; i < 400 && !handler->m_Running; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(handler->m_Running);
        // The action ends a moment later, on its own.
        std::thread release(
            [handler]()
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                handler->m_Release = true;
            });
        if (way == 0)
        {
            page->OnActionButtonClicked(click);
            // Checked without pumping: the second click itself must wait for the thread, some 150
            // ms from the two sleeps, and not leave its end to a later event.
            EXPECT_EQ(page->GetActionThread(), nullptr);
            EXPECT_FALSE(handler->m_Running);
            EXPECT_TRUE(page->GetActionButton()->IsEnabled());
            release.join();
            // A cancelled thread reports nothing: the page stays as it was.
            Pump();
            EXPECT_TRUE(page->GetActionButton()->IsShown());
            EXPECT_EQ(page->GetControls().size(), 3u);
            // Lets go of the handler, so that its destructor has run before the flag is checked
            // below.
            page->Build(nullptr);
        }
        else if (way == 1)
        {
            // Replacing the handler while its action runs must wait for the action before deleting
            // it.
            page->Build(nullptr);
            release.join();
        }
        else
        {
            // As the options dialog does when the wizard closes.
            delete m_Wizard->TakeHandler();
            m_Wizard->Destroy();
            Pump();
            release.join();
            // The next test step and TearDown both need a live wizard in m_Wizard.
            m_Wizard = new CWizardCalendar(nullptr);
        }
        EXPECT_FALSE(ActionHandler::s_DeletedWhileRunning);
    }
}

// The wizard's three pages as a person sees them, in the wizard's own
// modal loop and at its own size. With the variable VT_SCREENSHOTS naming
// a folder, the pages are saved there to be looked at.
TEST_F(CalendarWizard, PicturesOfThePages)
{
    // A way out if the steps below get stuck: after 20 seconds the modal loop is ended and the
    // test fails on its checks instead of hanging.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (m_Wizard->IsModal())
            m_Wizard->EndModal(wxID_CANCEL);
    });
    guard.StartOnce(20000);
    int fieldWidth = 0, pageWidth = 0, browseWidth = 0, browseBest = 0;
    // Starts as false so that a callback that never ran still fails the test. The width checks
    // alone would pass with every value at zero.
    bool inside = false;
    // Queued before RunWizard, which blocks, so these steps run inside the wizard's modal loop.
    // The locals captured by reference live on until that call returns.
    wxTheApp->CallAfter([&]() {
        // Gives the window time to be laid out and painted before its picture is taken.
        xprobe::PumpFor(400);
        xprobe::SaveScreenIfAsked(m_Wizard->GetScreenRect(), "VT_SCREENSHOTS", "wizard-type.png");
        m_Wizard->ShowPage(m_Wizard->GetSettingsPage(), true);
        xprobe::PumpFor(400);
        CWizardPageCalendarCustom* page = m_Wizard->GetSettingsPage();
        if (wxWindow* field = page->FindControl(0))
            fieldWidth = field->GetSize().GetWidth();
        pageWidth = page->GetClientSize().GetWidth();
        if (wxWindow* browse = page->FindWindow(5999))
        {
            browseWidth = browse->GetSize().GetWidth();
            browseBest = browse->GetBestSize().GetWidth();
        }
        // Everything of the page lies inside the wizard.
        inside = m_Wizard->GetScreenRect().Contains(page->FindWindow(5999)->GetScreenRect());
        xprobe::SaveScreenIfAsked(m_Wizard->GetScreenRect(), "VT_SCREENSHOTS", "wizard-file.png");
        // An empty entry would be refused on the way forward, so the field gets a name for a new
        // file in the settings folder.
        if (wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(page->FindControl(0)))
            field->ChangeValue(m_Services.GetPath(PATH_SETTINGS) + "new.ics");
        m_Wizard->ShowPage(m_Wizard->GetNamePage(), true);
        xprobe::PumpFor(400);
        xprobe::SaveScreenIfAsked(m_Wizard->GetScreenRect(), "VT_SCREENSHOTS", "wizard-name.png");
        // Ends the modal loop, which lets RunWizard return and the checks below run.
        m_Wizard->EndModal(wxID_CANCEL);
    });
    m_Wizard->RunWizard(m_Wizard->GetTypePage());
    EXPECT_GE(fieldWidth, pageWidth / 2);
    EXPECT_GE(browseWidth, browseBest);
    EXPECT_TRUE(inside);
}
