// The print dialog, the About window and the debug window on the X server:
// the print preview of listed and selected items and of a month grid, an
// editor's Print, About in light and dark with its update check against a
// local server (one that answers and one that never does), and the debug
// window mirroring and sorting its tables. With VT_SETUP_PICTURES set to a
// folder the pictures taken are kept there to be looked at.
#include "../editors/EditorTestSupport.h"

#include "CommandIds.h"
#include "DialogAbout.h"
#include "DialogDebugWindow.h"
#include "DialogPrint.h"
#include "LocalHttpServer.h"
#include "WindowImplOSX.h"
#include "XServerProbe.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/dcmemory.h>
#include <wx/html/htmlwin.h>
#include <wx/html/htmprint.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/prntbase.h>
#include <wx/radiobox.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace
{
// Converts through UTF-8 and not the current locale, so texts outside ASCII reach the shell
// commands and the comparisons unchanged.
std::string Narrow(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Keeps a picture where VT_SETUP_PICTURES says.
void Keep(const wxString& file, const std::string& name)
{
    // Does nothing while the variable is unset. The result of cp is not looked at, so a missing
    // folder loses the picture but does not fail the test.
    if (const char* keep = getenv("VT_SETUP_PICTURES"))
        std::system(("cp '" + Narrow(file) + "' '" + std::string(keep) + "/" + name + ".png'").c_str());
}

// A server that takes connections and never answers: the kernel accepts
// them into the listen queue, nobody reads.
class SilentServer
{
public:
    // The address keeps port 0, which lets the kernel pick a free one; getsockname then reads back
    // which it was. m_Port is set at the end of the chain, so it stays 0 when a step fails, and
    // the test asserts on that before it uses Url.
    SilentServer()
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // listen has to succeed as well: on a port that is bound but not listening a connect is
        // refused at once, and the check would end early instead of running into its time limit.
        if (m_Socket >= 0 && bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            listen(m_Socket, 8) == 0 && getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_Port = ntohs(address.sin_port);
    }
    // Connections still waiting in the queue go with the listening socket, so the object has to
    // live for as long as a check is meant to hang on it.
    ~SilentServer()
    {
        if (m_Socket >= 0)
            close(m_Socket);
    }
    wxString Url() const { return wxString::Format("http://127.0.0.1:%d/", m_Port); }
    int m_Socket = -1;
    int m_Port = 0;
};

// Adds to the editor fixture what the windows here share: the loaded layouts, an empty debug
// table, pictures of the screen and of rendered pages, and helpers that send events straight to a
// window. Tests may leave windows open, since TearDown destroys the kinds it knows by their class.
class SetupWindows : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Static, so the layouts are loaded once for the whole test run. A failed load leaves it
        // false, and the next test tries again.
        static bool layouts = false;
        if (!layouts)
            layouts = wxXmlResource::Get()->Load(VT_BIN_DIR "/resources/print.xrs") &&
                      wxXmlResource::Get()->Load(VT_BIN_DIR "/resources/about.xrs");
        ASSERT_TRUE(layouts);
        // wxImage takes ownership of the handler. Take needs it to read PNG files and Render to
        // write them.
        wxImage::AddHandler(new wxPNGHandler);
        // The table is static and outlives both windows and fixtures, so rows of an earlier test
        // would show up in this one.
        CDialogDebugWindow::c_Data.clear();
    }
    void TearDown() override
    {
        // Destroy on a top-level window only queues it for deletion, so the list does not change
        // under the loop.
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<wxPreviewFrame*>(window) || dynamic_cast<CDialogAbout*>(window) ||
                dynamic_cast<CDialogDebugWindow*>(window) || dynamic_cast<CDialogPrint*>(window))
                window->Destroy();
        // The condition never holds, so this just runs events for the given time and the queued
        // windows are really deleted. That has to come before the debug table is emptied and the
        // base fixture is taken down, which the windows may still use.
        Pump([] { return false; }, 100);
        CDialogDebugWindow::c_Data.clear();
        // Takes back the 0 or 1 that the About test forces, so that the appearance does not carry
        // over into later tests.
        CWindowImplOSX::SetDarkModeOverride(-1);
        EditorFixture::TearDown();
    }

    // The window's part of the screen once it is drawn, as a person sees it.
    wxImage Take(wxWindow* window, const std::string& name)
    {
        // Refresh and Update paint the window now; the pumping after them gives the X server time
        // to put the result on the screen before it is grabbed.
        window->Refresh();
        window->Update();
        xprobe::PumpFor(500);
        const wxRect rect = window->GetScreenRect();
        const wxString file = m_Services.m_Root.Path() + wxString::FromUTF8(name.c_str()) + ".png";
        // Crops the root window and does not ask for the window itself, so whatever lies above it
        // gets into the picture too. The rectangle is in screen coordinates, and import, from
        // ImageMagick, has to be on the path.
        const std::string command = Narrow(wxString::Format("import -window root -crop %dx%d+%d+%d '%s'",
                                                            rect.width, rect.height, rect.x, rect.y, file));
        // EXPECT and not ASSERT, because an ASSERT can only return from a void function. A failed
        // grab therefore still returns an image, and a caller that reads pixels has to ask IsOk
        // first.
        EXPECT_EQ(std::system(command.c_str()), 0);
        Keep(file, name);
        wxImage image(file, wxBITMAP_TYPE_PNG);
        EXPECT_TRUE(image.IsOk()) << name;
        return image;
    }

    // The document laid out on a sheet as the printer lays it out (without
    // the header and footer), kept as a picture.
    wxImage Render(const wxString& html, const std::string& name, bool landscape)
    {
        const wxSize sheet = landscape ? wxSize(1170, 827) : wxSize(827, 1170);
        wxBitmap bitmap(sheet);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        wxHtmlDCRenderer renderer;
        // SetHtmlText lays the text out at once, so the device context, the fonts and the size
        // must be set before it; Render then just draws the finished layout.
        renderer.SetDC(&dc);
        // SetFonts reads seven entries, one for each HTML font size from the smallest to the
        // largest.
        static const int sizes[7] = {7, 8, 10, 12, 16, 22, 30};
        renderer.SetFonts(wxEmptyString, wxEmptyString, sizes);
        // Leaves a margin of 20 pixels on each side, matching the offset given to Render: an
        // upright sheet of 827 by 1170 has 787 by 1130 for the text.
        renderer.SetSize(sheet.x - 40, sheet.y - 40);
        renderer.SetHtmlText(html);
        renderer.Render(20, 20, 0);
        // The bitmap must be out of the device context before it is converted, since a selected
        // bitmap may not be used elsewhere.
        dc.SelectObject(wxNullBitmap);
        const wxString file = m_Services.m_Root.Path() + wxString::FromUTF8(name.c_str()) + ".png";
        wxImage image = bitmap.ConvertToImage();
        EXPECT_TRUE(image.SaveFile(file, wxBITMAP_TYPE_PNG));
        Keep(file, name);
        return image;
    }

    // The print preview windows open now.
    static std::vector<wxPreviewFrame*> Previews()
    {
        std::vector<wxPreviewFrame*> found;
        // A closed frame stays in wxTopLevelWindows until the queued deletions run. Frames on
        // their way out are skipped, or the tests that wait for exactly one preview would count an
        // old one.
        for (wxWindow* window : wxTopLevelWindows)
            if (wxPreviewFrame* frame = dynamic_cast<wxPreviewFrame*>(window))
                if (!window->IsBeingDeleted() && !wxTheApp->IsScheduledForDestruction(window))
                    found.push_back(frame);
        return found;
    }
    void ClosePreviews()
    {
        // Previews returns its own vector, so closing frames does not disturb the loop. The forced
        // close cannot be vetoed.
        for (wxPreviewFrame* frame : Previews())
            frame->Close(true);
        // Returns once the frames are gone or queued for deletion. The tests call this between two
        // previews, because they wait for a count of exactly one.
        Pump([] { return Previews().empty(); });
    }

    // Hands the event to the window's handler directly, without mouse or focus. The handler has
    // finished when this returns, so tests can check its immediate effects on the next line.
    static void Click(wxWindow* window, int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(window->FindWindow(id));
        window->GetEventHandler()->ProcessEvent(event);
    }
    // Selects an entry as a user would, handler included. A failed ASSERT leaves this helper but
    // not the test that called it.
    static void Choose(CDialogPrint* dialog, int item)
    {
        wxRadioBox* box = dynamic_cast<wxRadioBox*>(dialog->FindWindow(1000));
        ASSERT_NE(box, nullptr);
        // SetSelection sends no event by itself, so the dialog would not notice the change without
        // the event built below.
        box->SetSelection(item);
        wxCommandEvent event(wxEVT_RADIOBOX, 1000);
        event.SetEventObject(box);
        event.SetInt(item);
        dialog->GetEventHandler()->ProcessEvent(event);
    }

    // The items cover what the pages treat differently: markup characters and an escaped newline
    // in "team", a URL in "lunch", and an all-day "review". The end date of an all-day event is
    // exclusive, so DTEND 21 March means that "review" lies on 20 March alone.
    void InstallThree()
    {
        Install({{"Home", "BEGIN:VEVENT\r\nUID:team\r\nSUMMARY:Tom & Jerry <draft>\r\nLOCATION:Room 4\r\n"
                          "DTSTART:20260310T090000\r\nDTEND:20260310T103000\r\n"
                          "DESCRIPTION:Bring the <b>plans</b>\\nand the budget\r\nEND:VEVENT\r\n"
                          "BEGIN:VEVENT\r\nUID:lunch\r\nSUMMARY:Lunch with Dana\r\nDTSTART:20260312T120000\r\n"
                          "DTEND:20260312T130000\r\nURL:https://example.org/menu\r\nEND:VEVENT\r\n"
                          "BEGIN:VEVENT\r\nUID:review\r\nSUMMARY:Review\r\nDTSTART;VALUE=DATE:20260320\r\n"
                          "DTEND;VALUE=DATE:20260321\r\nEND:VEVENT\r\n"}});
    }
};

TEST_F(SetupWindows, PrintDialogOffersWhatTheListHas)
{
    {
        // Made with false, the dialog is for tasks and the month grid, entry 2, stays off. The
        // block ends the dialog's life before the one for events is made.
        CDialogPrint tasks(nullptr, false);
        wxRadioBox* choice = dynamic_cast<wxRadioBox*>(tasks.FindWindow(1000));
        ASSERT_NE(choice, nullptr);
        EXPECT_TRUE(choice->IsItemEnabled(0));
        EXPECT_FALSE(choice->IsItemEnabled(1));
        EXPECT_FALSE(choice->IsItemEnabled(2));
        // An empty selection counts as none, so the entry for selected items stays off until there
        // is a UID in the array.
        tasks.SetSelected(wxArrayString());
        EXPECT_FALSE(choice->IsItemEnabled(1));
        wxArrayString selected;
        selected.Add("x");
        tasks.SetSelected(selected);
        EXPECT_TRUE(choice->IsItemEnabled(1));
    }
    CDialogPrint events(nullptr, true);
    wxRadioBox* choice = dynamic_cast<wxRadioBox*>(events.FindWindow(1000));
    wxDatePickerCtrl* start = dynamic_cast<wxDatePickerCtrl*>(events.FindWindow(1001));
    wxDatePickerCtrl* end = dynamic_cast<wxDatePickerCtrl*>(events.FindWindow(1002));
    wxCheckBox* heading = dynamic_cast<wxCheckBox*>(events.FindWindow(1005));
    ASSERT_TRUE(choice && start && end && heading);
    EXPECT_EQ(events.GetTitle(), "Print items");
    EXPECT_TRUE(choice->IsItemEnabled(2));
    EXPECT_EQ(choice->GetSelection(), 0);
    // This month, from its first to its last day; all off until the grid
    // is chosen.
    EXPECT_EQ(start->GetValue(), Local(2026, 3, 1));
    // These dates hold because the fixture's day lies in March 2026.
    EXPECT_EQ(end->GetValue(), Local(2026, 3, 31));
    EXPECT_TRUE(heading->GetValue());
    // The casts give the braced list one element type, which the compiler cannot deduce from three
    // different control classes.
    for (wxWindow* control : {static_cast<wxWindow*>(start), static_cast<wxWindow*>(end),
                              static_cast<wxWindow*>(heading)})
        EXPECT_FALSE(control->IsEnabled());
    Choose(&events, 2);
    for (wxWindow* control : {static_cast<wxWindow*>(start), static_cast<wxWindow*>(end),
                              static_cast<wxWindow*>(heading)})
        EXPECT_TRUE(control->IsEnabled());
    Choose(&events, 0);
    EXPECT_FALSE(start->IsEnabled());
    // Each document sets its own orientation.
    events.CreatePages();
    // The orientation is a side effect of CreatePages, which writes it into the printer's data
    // while making the text. It is read only after the call, first for the list and then for the
    // grid.
    EXPECT_EQ(events.GetPrinter()->GetPrintData()->GetOrientation(), wxPORTRAIT);
    Choose(&events, 2);
    events.CreatePages();
    EXPECT_EQ(events.GetPrinter()->GetPrintData()->GetOrientation(), wxLANDSCAPE);
}

TEST_F(SetupWindows, PreviewOfListedSelectedAndMonthGrid)
{
    InstallThree();
    // On the heap, because Destroy at the end deletes it.
    CDialogPrint* dialog = new CDialogPrint(nullptr, true);
    wxArrayString listed;
    // The dialog is given UIDs and looks the items up when it makes the pages. "gone" was never
    // installed and has to drop out without harm.
    for (const char* uid : {"team", "gone", "lunch", "review"})
        listed.Add(uid);
    dialog->SetItems(listed);
    wxArrayString selected;
    selected.Add("lunch");
    dialog->SetSelected(selected);
    dialog->Show();
    ASSERT_TRUE(xprobe::WaitFor([&] { return dialog->IsShownOnScreen(); }));
    Take(dialog, "print-dialog");

    const wxString list = dialog->CreatePages();
    EXPECT_NE(list.find("Tom &amp; Jerry &lt;draft&gt;"), wxString::npos);
    // The escaped newline of DESCRIPTION becomes a break tag, while the bold tags typed into the
    // text are escaped and print as written.
    EXPECT_NE(list.find("Bring the &lt;b&gt;plans&lt;/b&gt;<br>and the budget"), wxString::npos);
    // A rough test that the markup is whole: angle brackets from the items are escaped, so those
    // left belong to tags and have to come in pairs.
    EXPECT_EQ(list.Freq('<') - list.Freq('>'), 0);
    Render(list, "print-listed", false);

    Click(dialog, 1003);
    // The preview frame may appear only after further events, so it is waited for and not expected
    // right after the click.
    ASSERT_TRUE(Pump([] { return Previews().size() == 1; }));
    wxPreviewFrame* preview = Previews()[0];
    preview->SetSize(wxRect(30, 30, 700, 800));
    EXPECT_EQ(preview->GetTitle(), "Vantorelle Preview");
    Take(preview, "print-preview-listed");
    ClosePreviews();

    // Only "lunch" was selected, so finding "Review" would mean that the listed items were printed
    // instead.
    Choose(dialog, 1);
    const wxString chosen = dialog->CreatePages();
    EXPECT_NE(chosen.find("Lunch with Dana"), wxString::npos);
    EXPECT_EQ(chosen.find("Review"), wxString::npos);
    Render(chosen, "print-selected", false);

    Choose(dialog, 2);
    const wxString grid = dialog->CreatePages();
    EXPECT_NE(grid.find("<center><font size=+3><b>March 2026</b></font></center>"), wxString::npos);
    // The hour has no leading zero because of this fixture's time format; the tests of the pages
    // set their own and expect 09:00.
    EXPECT_NE(grid.find("9:00 - 10:30 Tom &amp; Jerry &lt;draft&gt; (Room 4)"), wxString::npos) << Narrow(grid);
    const wxImage sheet = Render(grid, "print-month", true);
    Click(dialog, 1003);
    ASSERT_TRUE(Pump([] { return Previews().size() == 1; }));
    Previews()[0]->SetSize(wxRect(30, 30, 900, 700));
    Take(Previews()[0], "print-preview-month");
    ClosePreviews();

    // The grid fills the sheet: its grey lines reach down past the middle.
    int grey = 0;
    // Walks down the middle column of the lower half, on this sheet x 585 and y 413 to 826, and
    // counts pixels in the grey of the day headings. If the rows were as low as their text, the
    // grid would end higher up and the count would stay near zero.
    for (int y = sheet.GetHeight() / 2; y < sheet.GetHeight(); y++)
        if (sheet.GetRed(sheet.GetWidth() / 2, y) == 0xF0)
            grey++;
    EXPECT_GT(grey, 10);

    Click(dialog, wxID_OK);
    dialog->Destroy();
}

TEST_F(SetupWindows, AnEditorsPrintPreviewsItsItem)
{
    InstallThree();
    CDialogComponent* editor = dynamic_cast<CDialogComponent*>(m_Control->OpenEventDialog("team", nullptr, false, ""));
    ASSERT_NE(editor, nullptr);
    // The command goes to the open editor, and the preview is that of "team", the item it was
    // opened with.
    Menu(editor, 1078);
    ASSERT_TRUE(Pump([] { return Previews().size() == 1; }));
    wxPreviewFrame* preview = Previews()[0];
    preview->SetSize(wxRect(30, 30, 700, 800));
    Take(preview, "print-preview-editor");
    ClosePreviews();
    editor->Destroy();
}

// Gives the services a configuration of their own, in which a test can name the update server.
// Open goes through the control window's command, so the tests take the same path as the menu.
class AboutWindow : public SetupWindows
{
protected:
    void SetUp() override
    {
        SetupWindows::SetUp();
        m_Services.m_Config = &m_Config;
        m_Config.m_StartupDelaySecs.m_Value = 0;
    }
    void TearDown() override
    {
        // The base goes first: it destroys the windows while the configuration is still in place.
        // Afterwards the pointer is cleared, since m_Config dies with this fixture.
        SetupWindows::TearDown();
        m_Services.m_Config = nullptr;
    }

    // Returns the About window that is open after the command, whether the command made it or
    // found it, or null if there is none. Windows queued for deletion are passed over, so a closed
    // one is not handed back.
    CDialogAbout* Open()
    {
        wxCommandEvent event(wxEVT_MENU, ID_ABOUT);
        m_Control->OnCommand(event);
        for (wxWindow* window : wxTopLevelWindows)
            if (CDialogAbout* about = dynamic_cast<CDialogAbout*>(window))
                if (!about->IsBeingDeleted() && !wxTheApp->IsScheduledForDestruction(about))
                    return about;
        return nullptr;
    }
    static int Count()
    {
        int count = 0;
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<CDialogAbout*>(window) && !window->IsBeingDeleted() &&
                !wxTheApp->IsScheduledForDestruction(window))
                count++;
        return count;
    }
    // Ids count within one window: 1001 is the check button here and the start date in the print
    // dialog.
    static wxButton* CheckButton(CDialogAbout* about) { return dynamic_cast<wxButton*>(about->FindWindow(1001)); }

    CConfig m_Config{false};
};

TEST_F(AboutWindow, ShownOnceInLightAndDark)
{
    for (int dark : {0, 1})
    {
        // Set before Open, so that the window is made in this appearance.
        CWindowImplOSX::SetDarkModeOverride(dark);
        CDialogAbout* about = Open();
        ASSERT_NE(about, nullptr);
        // A second command has to bring back the same window and not make another.
        EXPECT_EQ(Open(), about);
        EXPECT_EQ(Count(), 1);
        EXPECT_EQ(about->GetName(), "About");
        EXPECT_TRUE(about->GetTitle().StartsWith("About .:. Vantorelle 64-Bit 2.20.1")) << Narrow(about->GetTitle());
        wxHtmlWindow* html = dynamic_cast<wxHtmlWindow*>(about->FindWindow("HtmlWindow"));
        ASSERT_NE(html, nullptr);
        const wxString text = html->ToText();
        EXPECT_NE(text.find("Version 2.20.1 (b176) 64 bit"), wxString::npos) << Narrow(text);
        EXPECT_NE(text.find("Built on"), wxString::npos);
        about->SetSize(wxRect(40, 40, 520, 640));
        const wxImage picture = Take(about, dark ? "about-dark" : "about-light");
        // The page's background in the appearance's colour.
        const wxPoint inside = html->GetScreenPosition() - about->GetScreenPosition() + wxPoint(12, 200);
        // Take returns even a failed picture, so this stops the test before pixels are read from
        // it.
        ASSERT_TRUE(picture.IsOk());
        // The picture begins at the window's corner. The point is therefore the page's offset
        // inside the window, plus 12 across and 200 down.
        EXPECT_EQ(wxColour(picture.GetRed(inside.x, inside.y), picture.GetGreen(inside.x, inside.y),
                           picture.GetBlue(inside.x, inside.y)),
                  dark ? wxColour(0x22, 0x22, 0x22) : wxColour(0xFF, 0xFF, 0xFF));
        Click(about, wxID_OK);
        // The window has to be gone before the next pass, or Open would find the light one again.
        ASSERT_TRUE(Pump([] { return Count() == 0; }));
    }
}

// Serves the version file with the text the test sets.
struct VersionFile
{
    // Atomic, so the test can swap the text while the server's handler reads it. It holds just a
    // pointer, so the text must outlive its use, as a literal does. Declared before the server, it
    // also exists for as long as the handler can run.
    std::atomic<const char*> m_Text{"2.20.1\n"};
    LocalHttpServer m_Server{[this](const std::string& path) {
        return path == "/download/version" ? LocalHttpServer::Reply{"200 OK", m_Text.load(), ""}
                                           : LocalHttpServer::Reply{"404 Not Found", "", ""};
    }};
};

TEST_F(AboutWindow, CheckForUpdateAnswersAndComesBack)
{
    VersionFile file;
    ASSERT_TRUE(file.m_Server.IsRunning());
    // Ends in a slash; the check adds the rest of the path, as LastUri shows at the end.
    m_Config.m_UpdateServer.m_Value = wxString::FromUTF8(file.m_Server.Url("/"));
    // The check is off in the settings: the button checks all the same.
    EXPECT_EQ(m_Config.m_CheckForUpdates.m_Value, 0);
    CDialogAbout* about = Open();
    ASSERT_NE(about, nullptr);
    wxButton* button = CheckButton(about);
    ASSERT_NE(button, nullptr);

    struct Case
    {
        const char* text;
        const char* kind;
        const char* shown;
    } cases[] = {
        {"2.21.0\n", "question", "Version 2.21.0 is available.\nDo you want to go to the website now?"},
        {"2.20.1\n", "message", "No updates available.\nYou have the most recent version of Vantorelle."},
    };
    for (const Case& c : cases)
    {
        // Emptied first, because the wait below ends as soon as there is a message.
        m_Services.m_Messages.clear();
        file.m_Text = c.text;
        Click(about, 1001);
        // The answer is handled while events are pumped, so right after the click the button is
        // still in its waiting state.
        EXPECT_FALSE(button->IsEnabled());
        EXPECT_EQ(button->GetLabel(), "Please wait...");
        ASSERT_TRUE(Pump([&] { return !m_Services.m_Messages.empty(); }, 20000)) << c.text;
        // With 2.20.1 running, 2.21.0 is newer and leads to a question, while the same version
        // gives a plain message.
        EXPECT_EQ(m_Services.m_Messages[0].m_Kind, c.kind);
        EXPECT_EQ(m_Services.m_Messages[0].m_Message, c.shown);
        EXPECT_TRUE(button->IsEnabled());
        EXPECT_EQ(button->GetLabel(), "Check for update");
        EXPECT_FALSE(about->IsChecking());
    }
    EXPECT_EQ(file.m_Server.LastUri(), "/download/version");
}

TEST_F(AboutWindow, ASilentServerIsGivenUpAndClosingDoesNotWaitForIt)
{
    SilentServer silent;
    ASSERT_NE(silent.m_Port, 0);
    m_Config.m_UpdateServer.m_Value = silent.Url();

    // The check gives up within its total time and says there is nothing new.
    CDialogAbout* about = Open();
    ASSERT_NE(about, nullptr);
    const auto start = std::chrono::steady_clock::now();
    Click(about, 1001);
    // Waits up to 10 seconds past the limit, while the check after it allows 5. A check that is a
    // little late thus fails with its measured time and not merely with a wait that ran out.
    ASSERT_TRUE(Pump([&] { return !m_Services.m_Messages.empty(); },
                     (CControlWindow::c_CheckTotalTimeoutSecs + 10) * 1000));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(CControlWindow::c_CheckTotalTimeoutSecs + 5));
    EXPECT_EQ(m_Services.m_Messages[0].m_Message,
              "No updates available.\nYou have the most recent version of Vantorelle.");
    EXPECT_TRUE(CheckButton(about)->IsEnabled());

    // Closed while a check waits: the window goes at once, and the check's
    // end later reaches nobody.
    m_Services.m_Messages.clear();
    Click(about, 1001);
    ASSERT_TRUE(about->IsChecking());
    // Lets the check get under way, so that the window is closed in the middle of it.
    Pump([] { return false; }, 300);
    const auto closing = std::chrono::steady_clock::now();
    Click(about, wxID_OK);
    ASSERT_TRUE(Pump([] { return Count() == 0; }));
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(1));
    // Runs events a while longer: a message from the abandoned check would arrive here and land in
    // m_Messages.
    Pump([] { return false; }, 1500);
    EXPECT_TRUE(m_Services.m_Messages.empty());
}

TEST_F(SetupWindows, DebugWindowMirrorsValuesAndSorts)
{
    InstallThree();
    // Set while no window is open, so the values wait in the static table and must show when the
    // window is made. Page, row, column and value are the arguments, in that order.
    CDialogDebugWindow::SetValue("Alarms", "b", "When", "2");
    CDialogDebugWindow::SetValue("Alarms", "a", "When", "3");
    CDialogDebugWindow::SetValue("Alarms", "team", "When", "1");

    wxCommandEvent command(wxEVT_MENU, ID_SHOW_DEBUG_WINDOW);
    m_Control->OnCommand(command);
    CDialogDebugWindow* window =
        dynamic_cast<CDialogDebugWindow*>(wxWindow::FindWindowByName("DebugWindow"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->GetTitle().StartsWith("Debug Window .:. Vantorelle")) << Narrow(window->GetTitle());
    wxListCtrl* list = dynamic_cast<wxListCtrl*>(window->GetListView("Alarms"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 3);
    // "team" is an item of the store: its row is named after it.
    const auto column = [&](const wxString& title)
    {
        for (int i = 0; i < list->GetColumnCount(); i++)
        {
            wxListItem item;
            // GetColumn fills in just the fields the mask asks for; without it the title would
            // come back empty.
            item.SetMask(wxLIST_MASK_TEXT);
            list->GetColumn(i, item);
            if (item.GetText() == title)
                return i;
        }
        return -1;
    };
    // The texts of one column from top to bottom, which is how the order of the rows is checked
    // below.
    const auto cells = [&](int index)
    {
        std::vector<std::string> texts;
        for (long i = 0; i < list->GetItemCount(); i++)
            texts.push_back(Narrow(list->GetItemText(i, index)));
        return texts;
    };
    ASSERT_EQ(column("ID"), 0);
    ASSERT_GT(column("Name"), 0);

    // A value of an open page shows at once; a new column goes at the end.
    CDialogDebugWindow::SetValue("Alarms", "a", "Snooze", "5 min");
    EXPECT_EQ(column("Snooze"), list->GetColumnCount() - 1);
    // FindItem searches the first column, the ID, from the top and matches whole labels.
    const long a = list->FindItem(-1, "a");
    EXPECT_EQ(Narrow(list->GetItemText(a, column("Snooze"))), "5 min");
    CDialogDebugWindow::SetValue("Alarms", "c", "When", "0");
    EXPECT_EQ(list->GetItemCount(), 4);

    // Sorting: once ascending, once descending.
    window->SortByColumn(column("When"));
    // The values of When are 0 for "c", 1 for "team", 2 for "b" and 3 for "a". Sorting by the same
    // column again turns the order round.
    EXPECT_EQ(cells(0), (std::vector<std::string>{"c", "team", "b", "a"}));
    window->SortByColumn(column("When"));
    EXPECT_EQ(cells(0), (std::vector<std::string>{"a", "b", "team", "c"}));
    window->SetSize(wxRect(40, 40, 800, 400));
    // Take grabs the screen, so the window has to lie on top.
    window->Raise();
    Take(window, "debug-window");

    // A page made while the window is open waits for the next window.
    CDialogDebugWindow::SetValue("Later", "x", "Value", "1");
    EXPECT_EQ(window->GetListView("Later"), nullptr);
    CDialogDebugWindow::ClearRow("Alarms", "b");
    EXPECT_EQ(list->GetItemCount(), 3);
    CDialogDebugWindow::ClearColumn("Alarms", "Snooze");
    EXPECT_EQ(column("Snooze"), -1);
    CDialogDebugWindow::ClearRows("Alarms");
    EXPECT_EQ(list->GetItemCount(), 0);
    // Clearing the rows takes the other columns along; ID is the one that stays.
    EXPECT_EQ(list->GetColumnCount(), 1);

    // Escape closes it; opened again it has the later page.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    window->GetEventHandler()->ProcessEvent(escape);
    // The name is found until the window is really deleted, and the command below must make a new
    // one.
    ASSERT_TRUE(Pump([] { return !wxWindow::FindWindowByName("DebugWindow"); }));
    m_Control->OnCommand(command);
    window = dynamic_cast<CDialogDebugWindow*>(wxWindow::FindWindowByName("DebugWindow"));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->GetListView("Later"), nullptr);
    window->Destroy();
}
} // namespace
