// The options dialog's Calendars page in the running program: a calendar
// added through the wizard is written on OK, read by the refresh and takes
// events; moving calendars keeps them loaded (2019) while every other
// change reloads them (2001); Remove, Duplicate (a file of its own, names
// unique) and a calendar whose plug-in this program does not serve, which
// OK carries through as it was. With the variable VT_SCREENSHOTS naming a
// folder, the page and each wizard page are saved there.
#include "AppHarness.h"
#include "CalendarHandler.h"
#include "CalendarManager.h"
#include "CommandIds.h"
#include "Config.h"
#include "ControlWindow.h"
#include "CustomEvent.h"
#include "DialogOptions.h"
#include "ProgramDialogs.h"
#include "WizardCalendar.h"
#include "WizardPageCalendarCustom.h"
#include "WizardPageCalendarName.h"

#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dir.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/wizard.h>

#include <libical/ical.h>

#include <chrono>
#include <deque>
#include <functional>
#include <thread>

namespace
{
// What reaches the control window through the services, recorded on the
// way: the refresh requests.
class ControlRecorder : public wxEvtHandler
{
public:
    // Events posted to the recorder come through here as well once the pending events are run, so
    // queued and direct requests are both seen. Each one is passed on to the real control window,
    // whose answer is returned, so the program reacts as it would without the recorder.
    bool ProcessEvent(wxEvent& event) override
    {
        // The event type is tested before the id, since a menu or button event may carry the same
        // number as its id.
        if (event.GetEventType() == wxEVT_CUSTOM_EVENT &&
            (event.GetId() == CUSTOM_EVENT_REFRESH_SETTINGS || event.GetId() == CUSTOM_EVENT_REFRESH_SETTINGS_PARTIAL))
            m_Refreshes.push_back(event.GetId());
        return m_Control && m_Control->ProcessEvent(event);
    }
    // Not owned. While it is null every event counts as unhandled.
    wxEvtHandler* m_Control = nullptr;
    // Ids in order of arrival. The tests clear the list just before OK and compare all of it, so a
    // second or unexpected request fails them as well as a missing one.
    std::vector<int> m_Refreshes;
};

// The program's own services, with the text prompts and file dialogs
// answered by the test and the requests to the control window recorded.
class PromptAnswers : public ICoreServices
{
public:
    // The control window is asked for once, here, so the object must be made after the program has
    // created that window. From then on code that asks the current services for the control window
    // gets the recorder instead.
    explicit PromptAnswers(ICoreServices* program) : m_Program(program)
    {
        m_Control.m_Control = program->GetControlWindow();
        SetCoreServices(this);
    }
    // Puts the program's services back, which therefore have to outlive this object.
    ~PromptAnswers() override { SetCoreServices(m_Program); }

    wxString GetPath(int type) const override { return m_Program->GetPath(type); }
    long long GetStartTime() const override { return m_Program->GetStartTime(); }
    CConfig* GetConfig() const override { return m_Program->GetConfig(); }
    // The interface is const but hands out a handler that can be changed, hence the cast. The
    // recorder remains a member of this object, and callers must not delete it.
    wxEvtHandler* GetControlWindow() const override { return const_cast<ControlRecorder*>(&m_Control); }
    // Questions and messages are only passed on. The two prompts further down, for a file and for
    // a text, are the ones answered here.
    int ShowQuestion(wxWindow* parent, const wxString& title, const wxString& message) override
    {
        return m_Program->ShowQuestion(parent, title, message);
    }
    int ShowError(wxWindow* parent, const wxString& title, const wxString& message) override
    {
        return m_Program->ShowError(parent, title, message);
    }
    int ShowWarning(wxWindow* parent, const wxString& title, const wxString& message) override
    {
        return m_Program->ShowWarning(parent, title, message);
    }
    int ShowMessage(wxWindow* parent, long style, const wxString& text) override
    {
        return m_Program->ShowMessage(parent, style, text);
    }
    int ShowChoice(wxWindow* parent, long iconStyle, const wxString& heading, const wxString& message,
                   const std::vector<std::pair<int, wxString>>& buttons) override
    {
        return m_Program->ShowChoice(parent, iconStyle, heading, message, buttons);
    }
    int ShowSingleChoice(wxWindow* parent, const wxString& message, const wxString& caption,
                         const wxArrayString& choices, int selection) override
    {
        return m_Program->ShowSingleChoice(parent, message, caption, choices, selection);
    }
    // Takes the next path from m_Files. An empty queue stands for Cancel: false is returned and
    // the caller's path stays untouched. The offer is recorded either way, so a test can check
    // what a cancelled dialog proposed.
    bool ShowFileDialog(wxWindow*, const FileDialogRequest& request, wxString& path) override
    {
        m_Offered.push_back(wxFileName(request.m_Folder, request.m_File).GetFullPath());
        if (m_Files.empty())
            return false;
        path = m_Files.front();
        m_Files.pop_front();
        return true;
    }
    // Records the caption together with the text the field starts with, then answers from m_Texts.
    // An empty queue is Cancel, whereas a queue holding one empty string is OK pressed on an empty
    // field.
    bool ShowTextEntry(wxWindow*, const wxString&, const wxString& caption, wxString& text) override
    {
        m_Offered.push_back(caption + ": " + text);
        if (m_Texts.empty())
            return false;
        text = m_Texts.front();
        m_Texts.pop_front();
        return true;
    }

    ICoreServices* m_Program;
    ControlRecorder m_Control;
    // Answers are used up from the front, one for each dialog shown, so a test queues them in the
    // order in which the program will ask.
    std::deque<wxString> m_Files;
    std::deque<wxString> m_Texts;
    // File and text prompts share this list in the order they were shown, so an index into it
    // counts both kinds.
    std::vector<wxString> m_Offered;
};

// Sends the menu command straight to the control window and then looks the dialog up by its window
// name. That works because the command returns with the dialog still open. The result is null when
// no such dialog exists, and callers assert on that.
CDialogOptions* OpenCalendarsPage()
{
    wxCommandEvent command(wxEVT_MENU, ID_OPTIONS);
    wxGetApp().m_ControlWindow->OnCommand(command);
    CDialogOptions* dialog = dynamic_cast<CDialogOptions*>(wxWindow::FindWindowByName("Options"));
    if (dialog)
        dialog->SwitchPage(CDialogOptions::PAGE_CALENDARS);
    return dialog;
}

// Handles the click at once, without the event loop, and returns when the handler is done. For a
// button that opens a modal window this means after that window has closed. A disabled button is
// not respected, so tests check IsEnabled themselves.
void Click(CDialogOptions* dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(click);
}

// Names in the order shown. A dialog without the list gives an empty result, which then fails the
// comparison in the test.
std::vector<wxString> Listed(CDialogOptions* dialog)
{
    std::vector<wxString> names;
    wxListBox* list = dialog->GetCalendarList();
    for (unsigned i = 0; list && i < list->GetCount(); ++i)
        names.push_back(list->GetString(i));
    return names;
}

// Setting the selection from code sends no selection event, so the page is told by the second
// call. Without it the buttons and the grid would not follow the newly selected calendar.
void Select(CDialogOptions* dialog, const wxString& name)
{
    dialog->GetCalendarList()->SetStringSelection(name);
    dialog->UpdateCalendarControls();
}

// Presses the wizard's Next (Finish on the last page).
void Next(wxWizard* wizard)
{
    wxWindow* button = wizard->FindWindow(wxID_FORWARD);
    wxCommandEvent click(wxEVT_BUTTON, wxID_FORWARD);
    click.SetEventObject(button);
    // The event starts at the button and, being a command event, travels up through its parents to
    // the wizard, which changes the page or ends.
    button->GetEventHandler()->ProcessEvent(click);
}

// Saves a window's picture into $VT_SCREENSHOTS, when set.
void Picture(wxWindow* window, const wxString& name)
{
    // Without the variable nothing is drawn or waited for, so the calls in the tests cost nothing
    // in an ordinary run.
    const char* folder = getenv("VT_SCREENSHOTS");
    if (!folder || !window)
        return;
    window->Raise();
    window->Update();
    // Until the window is mapped and drawn.
    for (int i = 0; i < 60; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        // 60 rounds of 20 ms make at least 1.2 seconds for each picture, however soon the window
        // appears.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const wxRect rect = window->GetScreenRect();
    wxScreenDC screen;
    wxBitmap bitmap(rect.GetWidth(), rect.GetHeight());
    wxMemoryDC memory(bitmap);
    // The pixels come from the screen at the window's place, not from the window itself, so
    // whatever covers it would be in the picture. That is why it is raised first.
    memory.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
    // The bitmap has to be released from the memory DC before it is used elsewhere, here for
    // saving.
    memory.SelectObject(wxNullBitmap);
    bitmap.SaveFile(wxString(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

// Runs the steps inside the wizard's modal loop once Add opened it; the
// wizard is cancelled afterwards if the steps left it open.
void WhenWizardOpens(CDialogOptions* dialog, const std::function<void(CWizardCalendar*)>& steps)
{
    // Must be called before the click on Add: that click blocks in the wizard's modal loop, and it
    // is this loop that runs the queued call. The steps may capture the test's locals by reference
    // as long as the click follows in the same scope.
    wxTheApp->CallAfter(
        [dialog, steps]()
        {
            // With no wizard open the cast of a null pointer gives null too, so a missing wizard
            // and one of another type end in the same failure.
            CWizardCalendar* wizard = dynamic_cast<CWizardCalendar*>(dialog->GetOpenWizard());
            if (!wizard)
            {
                ADD_FAILURE() << "no wizard open";
                return;
            }
            steps(wizard);
            // A failed ASSERT inside the steps leaves only the steps, so this is still reached.
            // Without the cancel the click on Add would never return. After Finish the modal loop
            // has already been ended and nothing is done.
            if (wizard->IsModal())
                wizard->EndModal(wxID_CANCEL);
        });
}

// Runs the program's events until the condition holds, or gives up with false after 15 seconds.
// The condition is tested first, so one that already holds returns without handling any event.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

wxString Entry(const wxString& group, const wxString& key)
{
    wxConfigBase* config = wxConfigBase::Get(false);
    return config ? config->Read(group + "/" + key, "<none>") : wxString("<no settings>");
}

// Each test calls Start first, opens the dialog, edits, and presses OK or Cancel. It then compares
// the refresh requests, the stored entries and the files.
class CalendarsPage : public testing::Test
{
protected:
    void SetUp() override { RegisterProgramDialogs(); }
    void TearDown() override
    {
        // Some tests end with the dialog open, and so does one left early by a failed ASSERT.
        // Destroy only schedules the deletion of a top-level window, so the events are pumped
        // afterwards while the program still exists.
        if (wxWindow* open = wxWindow::FindWindowByName("Options"))
            open->Destroy();
        m_Harness.Pump();
        SetShellDialogs(nullptr);
    }
    CCalendarManager* Store() { return wxGetApp().m_CalendarManager; }
    // Starts the program and puts the answers in front of its services.
    bool Start()
    {
        if (!m_Harness.Start())
            return false;
        // Only after a successful start are the current services those of the program, with a
        // control window to record for.
        m_Answers = std::make_unique<PromptAnswers>(GetCoreServices());
        return true;
    }
    // Valid only after Start returned true, since m_Answers is null before that.
    std::vector<int>& Refreshes() { return m_Answers->m_Control.m_Refreshes; }
    AppHarness m_Harness;
    // Declared after the harness and so destroyed before it, which puts the program's services
    // back while the harness still exists.
    std::unique_ptr<PromptAnswers> m_Answers;
};
} // namespace

TEST_F(CalendarsPage, WizardAddsAFileCalendarThatTakesEvents)
{
    // The event below lies at 09:00 UTC on 10 March and is asked for by its
    // local day: a zone of its own keeps that day the same on every machine.
    ScopedTimeZone zone("UTC");
    ASSERT_TRUE(Start());
    CDialogOptions* dialog = OpenCalendarsPage();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Listed(dialog), std::vector<wxString>{"Default"});
    EXPECT_EQ(dialog->GetCalendarList()->GetSelection(), 0);
    // 1206 moves a calendar up and 1207 moves it down. With a single calendar neither has anywhere
    // to go, so both are disabled.
    EXPECT_FALSE(dialog->FindWindow(1206)->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(1207)->IsEnabled());
    Picture(dialog, "calendars-page");

    // Entered without an extension on purpose: the wizard adds ".ics", as the checks on the file
    // and on the stored file name show, and proposes the bare "Work" as the calendar's name.
    const wxString file = m_Harness.m_Settings + "Work";
    WhenWizardOpens(dialog,
                    [&](CWizardCalendar* wizard)
                    {
                        Picture(wizard, "wizard-type");
                        Next(wizard);
                        CWizardPageCalendarCustom* settings = wizard->GetSettingsPage();
                        ASSERT_EQ(wizard->GetCurrentPage(), settings);
                        // The iCalendar format asks for one setting, the file name. The cast to a
                        // text field below relies on it being the first control.
                        ASSERT_EQ(settings->GetControls().size(), 1u);
                        Picture(wizard, "wizard-settings");
                        // An empty file name is refused.
                        Next(wizard);
                        EXPECT_EQ(wizard->GetCurrentPage(), settings);
                        ASSERT_FALSE(m_Harness.m_Shown.empty());
                        EXPECT_EQ(m_Harness.m_Shown.back().heading, "No filename defined!");
                        dynamic_cast<wxTextCtrl*>(settings->GetControls()[0])->ChangeValue(file);
                        Next(wizard);
                        ASSERT_EQ(wizard->GetCurrentPage(), wizard->GetNamePage());
                        EXPECT_EQ(wizard->GetNamePage()->GetNameField()->GetValue(), "Work");
                        Picture(wizard, "wizard-name");
                        Next(wizard);
                    });
    // 1202 is Add. The steps queued above run inside this call, and it returns once the wizard has
    // ended.
    Click(dialog, 1202);
    EXPECT_EQ(dialog->GetOpenWizard(), nullptr);
    EXPECT_EQ(Listed(dialog), (std::vector<wxString>{"Default", "Work"}));
    EXPECT_EQ(dialog->GetCalendarList()->GetSelection(), 1);
    EXPECT_TRUE(dialog->GetCalendarsChanged());
    // The wizard itself makes the file, before the options dialog is confirmed.
    EXPECT_TRUE(wxFileName::FileExists(file + ".ics"));

    Refreshes().clear();
    Click(dialog, wxID_OK);
    m_Harness.Pump();
    EXPECT_EQ(Refreshes(), std::vector<int>{CUSTOM_EVENT_REFRESH_SETTINGS});
    // The handler appears when the reload has run, which may take longer than one pump, so the
    // test waits for it.
    ASSERT_TRUE(WaitFor([this]() { return Store()->FindHandler("Work") != nullptr; }));
    // Calendars are numbered from 1 in list order, so the new one is Calendar2 behind "Default".
    // What belongs to the plug-in is kept apart, in a group named after the plug-in and the
    // calendar.
    EXPECT_EQ(Entry("/Calendars/Calendar2", "Name"), "Work");
    EXPECT_EQ(Entry("/Calendars/Calendar2", "Plugin"), "iCalendar Format");
    EXPECT_EQ(Entry("/iCalendar Format/Work", "Filename"), file + ".ics");
    EXPECT_NE(Store()->FindHandler("Default"), nullptr);

    // An event added to the new calendar is written to its file and shown
    // on its day.
    icalcomponent* event = icalcomponent_new_from_string(
        "BEGIN:VEVENT\r\nUID:work-1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260310T090000Z\r\n"
        "DTEND:20260310T100000Z\r\nSUMMARY:Planning\r\nEND:VEVENT\r\n");
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(Store()->AddComponent(event, {Store()->FindHandler("Work")}, 1));
    bool written = true;
    Store()->FlushComponents(written);
    // The file is polled rather than read once, so the test does not depend on the writing being
    // complete when FlushComponents returns.
    ASSERT_TRUE(WaitFor([&file]() { return ReadFile(file + ".ics").find("UID:work-1") != std::string::npos; }));
    CComponentArray day;
    // Noon lies after the event's end at 10:00, so finding it shows that the whole day is searched
    // and not just the given moment.
    EXPECT_TRUE(Store()->GetComponent(day, wxDateTime(10, wxDateTime::Mar, 2026, 12), 2, nullptr));
    EXPECT_EQ(day.size(), 1u);
}

TEST_F(CalendarsPage, WizardRefusesAFileThatIsNoCalendar)
{
    ASSERT_TRUE(Start());
    const wxString page = m_Harness.m_Settings + "page.ics";
    // The name ends in ".ics" and the file exists, so only its content can be the reason for the
    // refusal.
    ASSERT_TRUE(WriteFile(page, "<html><body>Calendar moved</body></html>\n"));
    CDialogOptions* dialog = OpenCalendarsPage();
    ASSERT_NE(dialog, nullptr);
    WhenWizardOpens(dialog,
                    [&](CWizardCalendar* wizard)
                    {
                        Next(wizard);
                        CWizardPageCalendarCustom* settings = wizard->GetSettingsPage();
                        ASSERT_EQ(settings->GetControls().size(), 1u);
                        dynamic_cast<wxTextCtrl*>(settings->GetControls()[0])->ChangeValue(page);
                        Next(wizard);
                        EXPECT_EQ(wizard->GetCurrentPage(), settings);
                        ASSERT_FALSE(m_Harness.m_Shown.empty());
                        EXPECT_EQ(m_Harness.m_Shown.back().heading, "The file is not an iCalendar file!");
                        EXPECT_TRUE(m_Harness.m_Shown.back().text.Contains("holds no calendar"));
                    });
    Click(dialog, 1202);
    EXPECT_EQ(Listed(dialog), std::vector<wxString>{"Default"});
    EXPECT_FALSE(dialog->GetCalendarsChanged());
    // The refused file must be left exactly as it was, neither emptied nor replaced by a new
    // calendar.
    EXPECT_EQ(ReadFile(page), "<html><body>Calendar moved</body></html>\n");
}

// The wizard makes an empty calendar file for a name that does not exist
// yet. Cancelled after that step, it removes the files it made and leaves
// the user's own; finished, it keeps the one the calendar uses.
TEST_F(CalendarsPage, WizardEndedLeavesOnlyTheFileTheCalendarUses)
{
    ASSERT_TRUE(Start());
    const wxString folder = m_Harness.m_Settings;
    const wxString own = folder + "own.ics";
    ASSERT_TRUE(WriteFile(own, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nEND:VCALENDAR\r\n"));
    const std::string ownText = ReadFile(own);
    struct Case
    {
        const char* what;
        std::vector<wxString> files; // entered one after the other
        bool finish;
        std::vector<wxString> made; // the new files there afterwards
    };
    // In the last case the wizard makes first.ics, is taken back, and makes second.ics. Finishing
    // keeps second.ics, which the calendar uses, and removes first.ics, so only one new file is
    // expected.
    const Case cases[] = {
        {"cancelled after a new file", {folder + "new.ics"}, false, {}},
        {"cancelled after the user's own file", {own}, false, {}},
        {"cancelled after two new files", {folder + "first.ics", folder + "second.ics"}, false, {}},
        {"finished after two new files", {folder + "first.ics", folder + "second.ics"}, true,
         {folder + "second.ics"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxArrayString before;
        wxDir::GetAllFiles(folder, &before, "*.ics", wxDIR_FILES);
        CDialogOptions* dialog = OpenCalendarsPage();
        ASSERT_NE(dialog, nullptr);
        WhenWizardOpens(dialog,
                        [&](CWizardCalendar* wizard)
                        {
                            Next(wizard);
                            CWizardPageCalendarCustom* settings = wizard->GetSettingsPage();
                            ASSERT_EQ(settings->GetControls().size(), 1u);
                            for (const wxString& file : c.files)
                            {
                                // After the first file the wizard stands on the name page, so it
                                // is taken back to enter the next one. The false marks the change
                                // as a step backwards.
                                if (wizard->GetCurrentPage() != settings)
                                    wizard->ShowPage(settings, false);
                                dynamic_cast<wxTextCtrl*>(settings->GetControls()[0])->ChangeValue(file);
                                Next(wizard);
                                ASSERT_EQ(wizard->GetCurrentPage(), wizard->GetNamePage());
                                EXPECT_TRUE(wxFileName::FileExists(file));
                            }
                            if (c.finish)
                            {
                                wizard->GetNamePage()->GetNameField()->ChangeValue("Second");
                                Next(wizard);
                            }
                        });
        Click(dialog, 1202);
        EXPECT_EQ(dialog->GetOpenWizard(), nullptr);
        wxArrayString after;
        wxDir::GetAllFiles(folder, &after, "*.ics", wxDIR_FILES);
        // The expected folder is the earlier listing plus the files that should stay. Both lists
        // are sorted because a folder is not listed in any promised order.
        for (const wxString& made : c.made)
            before.Add(made);
        before.Sort();
        after.Sort();
        EXPECT_EQ(after, before);
        EXPECT_EQ(ReadFile(own), ownText);
        // Cancelling drops the calendar that the finished case added to the dialog. Together with
        // removing its file, this lets every case start from the same state.
        Click(dialog, wxID_CANCEL);
        m_Harness.Pump();
        for (const wxString& made : c.made)
            wxRemoveFile(made);
    }
}

TEST_F(CalendarsPage, MovingKeepsTheCalendarsLoadedAndChangesReloadThem)
{
    ASSERT_TRUE(Start());
    // A second calendar beside the first.
    {
        CDialogOptions* dialog = OpenCalendarsPage();
        ASSERT_NE(dialog, nullptr);
        m_Answers->m_Texts = {"Second"};
        m_Answers->m_Files = {m_Harness.m_Settings + "second.ics"};
        // 1205 is Duplicate. It asks for a name and then for a file, which the two queued answers
        // supply.
        Click(dialog, 1205);
        ASSERT_EQ(Listed(dialog), (std::vector<wxString>{"Default", "Second"}));
        Click(dialog, wxID_OK);
        ASSERT_TRUE(WaitFor([this]() { return Store()->FindHandler("Second") != nullptr; }));
    }
    struct Case
    {
        const char* what;
        std::function<void(CDialogOptions*)> edit;
        int refresh;
        std::vector<wxString> order;
    };
    // The cases build on each other and must stay in this order: "down" leaves Second before
    // Default, "up" restores the order, and "remove" takes away the calendar that "read only" has
    // just changed.
    const Case cases[] = {
        {"down", [](CDialogOptions* d) { Select(d, "Default"), Click(d, 1207); }, CUSTOM_EVENT_REFRESH_SETTINGS_PARTIAL,
         {"Second", "Default"}},
        {"up", [](CDialogOptions* d) { Select(d, "Default"), Click(d, 1206); }, CUSTOM_EVENT_REFRESH_SETTINGS_PARTIAL,
         {"Default", "Second"}},
        {"nothing", [](CDialogOptions*) {}, CUSTOM_EVENT_REFRESH_SETTINGS_PARTIAL, {"Default", "Second"}},
        {"read only",
         [](CDialogOptions* d)
         {
             Select(d, "Second");
             wxPGProperty* property = d->GetCalendarGrid()->GetProperty("Read only");
             ASSERT_NE(property, nullptr);
             // ChangePropertyValue acts like an edit by the user and sends the grid's change
             // event, which SetPropertyValue does not. The dialog needs that event to notice the
             // edit.
             d->GetCalendarGrid()->ChangePropertyValue(property, true);
         },
         CUSTOM_EVENT_REFRESH_SETTINGS, {"Default", "Second"}},
        {"remove", [](CDialogOptions* d) { Select(d, "Second"), Click(d, 1203); }, CUSTOM_EVENT_REFRESH_SETTINGS,
         {"Default"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDialogOptions* dialog = OpenCalendarsPage();
        ASSERT_NE(dialog, nullptr);
        c.edit(dialog);
        // Cleared after the edit, so that only requests caused by OK are compared.
        Refreshes().clear();
        Click(dialog, wxID_OK);
        m_Harness.Pump();
        EXPECT_EQ(Refreshes(), std::vector<int>{c.refresh});
        m_Harness.Pump();
        std::vector<wxString> stored;
        // Looks one entry past the expected count so that a leftover is noticed. After "remove"
        // one calendar is expected and Calendar1 and Calendar2 are read; a Calendar2 still stored
        // would make the lists differ.
        for (size_t i = 1; i <= c.order.size() + 1; ++i)
        {
            const wxString name = Entry(wxString::Format("/Calendars/Calendar%zu", i), "Name");
            if (name != "<none>")
                stored.push_back(name);
        }
        EXPECT_EQ(stored, c.order);
    }
    EXPECT_EQ(Store()->FindHandler("Second"), nullptr);
    // Removing a calendar also removes its plug-in settings, not just its numbered entry.
    EXPECT_EQ(Entry("/iCalendar Format/Second", "Filename"), "<none>");
    // The flag was set on Second alone, so Default must still have it off. Booleans are stored as
    // the digits 0 and 1.
    EXPECT_EQ(Entry("/Calendars/Calendar1", "ReadOnly"), "0");
}

TEST_F(CalendarsPage, DuplicateGivesTheCopyAFileOfItsOwnAndAUniqueName)
{
    ASSERT_TRUE(Start());
    PromptAnswers& answers = *m_Answers;
    const wxString original = m_Harness.m_Settings + "Default.ics";
    CCalendarHandler* source = Store()->FindHandler("Default");
    ASSERT_NE(source, nullptr);
    icalcomponent* event = icalcomponent_new_from_string(
        "BEGIN:VEVENT\r\nUID:copy-1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260310T090000Z\r\n"
        "DTEND:20260310T100000Z\r\nSUMMARY:Copied along\r\nEND:VEVENT\r\n");
    ASSERT_TRUE(Store()->AddComponent(event, {source}, 1));
    bool written = true;
    Store()->FlushComponents(written);
    // The event has to be in the original file first, as its UID is what later shows that the
    // duplicate began with the same content.
    ASSERT_TRUE(WaitFor([&original]() { return ReadFile(original).find("UID:copy-1") != std::string::npos; }));

    CDialogOptions* dialog = OpenCalendarsPage();
    ASSERT_NE(dialog, nullptr);
    // Cancel, an empty name and a forbidden character change nothing.
    for (std::deque<wxString> texts : {std::deque<wxString>{}, std::deque<wxString>{""},
                                      std::deque<wxString>{"a/b"}, std::deque<wxString>{"a;b"}})
    {
        // Assigning replaces whatever an earlier round left unused. The first round's empty queue
        // is Cancel, the second confirms an empty name.
        answers.m_Texts = texts;
        Click(dialog, 1205);
        EXPECT_EQ(Listed(dialog), std::vector<wxString>{"Default"});
    }
    EXPECT_EQ(m_Harness.m_Shown.back().heading, "Illegal character!");
    // The name the program keeps for itself is refused too.
    answers.m_Texts = {"Dummy"};
    Click(dialog, 1205);
    EXPECT_EQ(Listed(dialog), std::vector<wxString>{"Default"});
    EXPECT_EQ(m_Harness.m_Shown.back().heading, "The calendar name is reserved!");
    // The offers have not been cleared since the start, so the first is the one from the cancelled
    // round. It shows the name proposed for a copy.
    EXPECT_EQ(answers.m_Offered.front(), "Enter text .:. " + CVantorelle::GetApplicationTitle() + ": Copy of Default");
    EXPECT_FALSE(dialog->GetCalendarsChanged());

    // A name taken (case ignored) asks again; then the file: the
    // calendar's own is refused, a new one starts as a copy of it.
    m_Harness.m_Answers = {wxID_OK};
    // "DEFAULT" clashes with "Default" and brings a message and a second prompt, which gets
    // "Copy". The first file is then refused as in use and the second accepted, so every queued
    // answer is used once.
    answers.m_Texts = {"DEFAULT", "Copy"};
    answers.m_Files = {original, m_Harness.m_Settings + "copy.ics"};
    answers.m_Offered.clear();
    // Earlier messages stay in the list, so the two expected here are found by counting from its
    // present length.
    size_t shown = m_Harness.m_Shown.size();
    Click(dialog, 1205);
    ASSERT_EQ(Listed(dialog), (std::vector<wxString>{"Default", "Copy"}));
    ASSERT_GE(m_Harness.m_Shown.size(), shown + 2);
    EXPECT_EQ(m_Harness.m_Shown[shown].heading, "Choose another name.");
    EXPECT_EQ(m_Harness.m_Shown[shown + 1].heading, "The file is in use!");
    // Entry 0 is the proposed name; entry 1 is the second prompt, which starts with the refused
    // text so the user can correct it.
    EXPECT_EQ(answers.m_Offered[1], "Enter text .:. " + CVantorelle::GetApplicationTitle() + ": DEFAULT");
    EXPECT_TRUE(dialog->GetCalendarsChanged());
    // The copy is written while the dialog is still open, before OK.
    EXPECT_NE(ReadFile(m_Harness.m_Settings + "copy.ics").find("UID:copy-1"), std::string::npos);

    Click(dialog, wxID_OK);
    ASSERT_TRUE(WaitFor([this]() { return Store()->FindHandler("Copy") != nullptr; }));
    EXPECT_EQ(Entry("/iCalendar Format/Copy", "Filename"), m_Harness.m_Settings + "copy.ics");
    EXPECT_EQ(Entry("/iCalendar Format/Default", "Filename"), original);
}

TEST_F(CalendarsPage, CalendarOfAnUnservedPluginIsCarriedThrough)
{
    ASSERT_TRUE(Start());
    wxConfigBase* config = wxConfigBase::Get(false);
    ASSERT_NE(config, nullptr);
    // A calendar of a plug-in this program does not have, before the one it
    // serves, with settings of its own.
    config->Write("/Calendars/Count", 2);
    config->Write("/Calendars/Calendar2/Name", "Default");
    config->Write("/Calendars/Calendar2/Plugin", "iCalendar Format");
    // Default has just been written as Calendar2, and its old place is emptied so that no key of
    // it is mixed with those of the new Calendar1.
    config->DeleteGroup("/Calendars/Calendar1");
    config->Write("/Calendars/Calendar1/Name", "Team");
    config->Write("/Calendars/Calendar1/Plugin", "Exchange Calendar");
    config->Write("/Calendars/Calendar1/Enabled", false);
    config->Write("/Calendars/Calendar1/TimeZone", "Europe/Oslo");
    config->Write("/Exchange Calendar/Team/Server", "https://mail.example.com");
    config->Flush();

    CDialogOptions* dialog = OpenCalendarsPage();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Listed(dialog), std::vector<wxString>{"Default"});
    ASSERT_EQ(dialog->GetUnservedCalendars().size(), 1u);
    // Its name is taken for a new calendar too.
    CalendarItem* team = dialog->GetUnservedCalendars()[0];
    // AllCalendarRows includes the calendars that the list does not show. With "Team" among them
    // the typed "team" becomes "Team2"; the listed rows alone would not reveal the clash.
    EXPECT_EQ(CWizardPageCalendarName::PrepareName("team", dialog->AllCalendarRows()), "Team2");
    wxArrayString filter;
    for (const char* name : {"Gone", "Default", "Team"})
        filter.Add(name);
    const wxArrayString kept = dialog->RemoveDeletedCalendars(filter);
    // "Gone" belongs to no calendar and is dropped. "Team" stays although its plug-in is not
    // served, and the result follows the stored order of the calendars rather than that of the
    // filter.
    EXPECT_EQ(std::vector<wxString>(kept.begin(), kept.end()), (std::vector<wxString>{"Team", "Default"}));
    // The filter's own word for items of no calendar is no calendar row, and
    // stays.
    filter.Add("[None]");
    const wxArrayString withNone = dialog->RemoveDeletedCalendars(filter);
    EXPECT_EQ(std::vector<wxString>(withNone.begin(), withNone.end()),
              (std::vector<wxString>{"Team", "Default", "[None]"}));
    // Neither the name check nor the filtering may alter the row itself, since OK writes it back.
    EXPECT_EQ(team->m_Name, "Team");

    Refreshes().clear();
    Click(dialog, wxID_OK);
    m_Harness.Pump();
    // Nothing was edited, so the calendars stay loaded; an unserved calendar does not count as a
    // change.
    EXPECT_EQ(Refreshes(), std::vector<int>{CUSTOM_EVENT_REFRESH_SETTINGS_PARTIAL});
    m_Harness.Pump();
    // The count includes the calendar that the list does not show, and it keeps its place before
    // Default. A count of 1 or swapped numbers would mean that OK wrote the visible rows only.
    EXPECT_EQ(Entry("/Calendars", "Count"), "2");
    EXPECT_EQ(Entry("/Calendars/Calendar1", "Name"), "Team");
    EXPECT_EQ(Entry("/Calendars/Calendar1", "Plugin"), "Exchange Calendar");
    EXPECT_EQ(Entry("/Calendars/Calendar1", "Enabled"), "0");
    EXPECT_EQ(Entry("/Calendars/Calendar1", "TimeZone"), "Europe/Oslo");
    EXPECT_EQ(Entry("/Calendars/Calendar2", "Name"), "Default");
    // The plug-in's own group has to survive too, although nothing in this program reads it for a
    // calendar.
    EXPECT_EQ(Entry("/Exchange Calendar/Team", "Server"), "https://mail.example.com");
}
