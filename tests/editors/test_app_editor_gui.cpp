// The editor in the running program: a double click on a day of the month
// calendar (a real click through the X server) opens a new event for that
// day; what the user types is written to the calendar file, which another
// program (python3-icalendar) reads back.
#include "../shell/AppHarness.h"
#include "../shell/ShellTestSupport.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "TestSupport.h"
#include "ControlWindow.h"
#include "DialogComponent.h"
#include "ItemCalendar.h"
#include "ItemGroup.h"
#include "ItemGroupItem.h"
#include "ItemList.h"
#include "ProgramDialogs.h"
#include "SkinData.h"
#include "WindowContainer.h"
#include "TrayIcon.h"
#include "WindowAlarm.h"
#include "WindowImplOSX.h"
#include "WindowTooltip.h"
#include "XServerProbe.h"

#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/textctrl.h>

#include <csignal>

namespace
{
// Depth-first search in item order: the first calendar met wins, and a group is searched to its
// bottom before the item after it. Null means that neither the list nor a group inside it holds a
// calendar.
CItemCalendar* FindCalendar(const CItemArray& items)
{
    for (CItem* item : items)
    {
        if (CItemCalendar* calendar = dynamic_cast<CItemCalendar*>(item))
            return calendar;
        if (CItemGroup* group = dynamic_cast<CItemGroup*>(item))
            if (CItemCalendar* inner = FindCalendar(group->GetItems()))
                return inner;
    }
    return nullptr;
}

// The corner of an item's rectangle in its window.
wxPoint InWindow(CItem* item)
{
    wxPoint corner = item->GetRect().GetPosition();
    // Adds the corner of each enclosing item up to the topmost one. An item at (5, 20) in a group
    // at (10, 30) comes out at (15, 50).
    for (CItem* parent = item->GetParent(); parent; parent = parent->GetParent())
        corner += parent->GetRect().GetPosition();
    return corner;
}

// The first editor in wxWidgets' list of top-level windows that is shown and not on its way out. A
// closed editor can stay in that list until its deferred deletion, so without the two checks a
// wait for "no editor" could see one that is already gone for the user.
CDialogComponent* OpenEditor()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (CDialogComponent* editor = dynamic_cast<CDialogComponent*>(window))
            if (!editor->IsBeingDeleted() && editor->IsShown())
                return editor;
    return nullptr;
}

// The fixture leaves the program unstarted: each test first writes the settings and calendar files
// it needs, then calls Start on the harness itself. TearDown stops the program, also after a
// failed assertion has left the test early.
class AppEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        // The override is static and outlives the test, so TearDown sets it back to -1 once the
        // program has stopped.
        CWindowImplOSX::SetCompositedOverride(0);
        RegisterProgramDialogs();
    }
    void TearDown() override
    {
        // Editors a test left open go first, while the program is still running. Destroy normally
        // just queues a top-level window for deletion, so the list can be walked meanwhile; the
        // Pump that follows gives the deletion its turn before Stop.
        for (wxWindow* window : wxTopLevelWindows)
            if (CDialogComponent* editor = dynamic_cast<CDialogComponent*>(window))
                editor->Destroy();
        m_Harness.Pump();
        m_Harness.Stop();
        SetShellDialogs(nullptr);
        CWindowImplOSX::SetCompositedOverride(-1);
    }

    AppHarness m_Harness;
};
} // namespace

TEST_F(AppEditor, ADayDoubleClickOpensANewEventThatOkWritesToTheCalendarFile)
{
    // The zone decides the UTC times expected in the file at the end: Berlin is one hour ahead of
    // UTC on both the 10th and the 15th of March 2026, as summer time starts on the 29th.
    ScopedTimeZone zone("Europe/Berlin");
    // Only the date and time are pinned: the program's own timers keep
    // their clock.
    CClock::SetNow(wxDateTime(10, wxDateTime::Mar, 2026, 10, 5));
    // A failed ASSERT returns from the test at once, so the pinned time is cleared by a
    // destructor; otherwise it would leak into the tests that run later in the same process.
    struct Unpin
    {
        ~Unpin() { CClock::SetNow(wxDateTime()); }
    } unpin;
    // A calendar file of its own, the default skin's windows, and a double
    // click on a day that opens a new event rather than the day's menu.
    const wxString file = m_Harness.m_Settings + "Home.ics";
    // The calendar is valid but has no events, which is why the log line awaited below reports 0
    // of them.
    ASSERT_TRUE(WriteFile(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle tests//EN\r\n"
                                "END:VCALENDAR\r\n"));
    ASSERT_TRUE(WriteFile(m_Harness.SettingsFile(),
                          "[GlobalSettings]\nFirstRun=0\nCheckHiddenWindows=0\nShowCustomizeTip=0\n"
                          "StartupDelaySecs=0\n[DefaultSettings]\nDoubleClickCalendarAction=2\n"
                          "[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                          "Enabled=1\n[iCalendar Format/Home]\nFilename=" +
                              std::string(file.utf8_str()) +
                              "\nMonitor=0\n[ActiveSkins]\nCount=1\n[ActiveSkins/Window1]\nSkin=Prismatica\n"
                              "Name=Calendar\n"));
    ASSERT_TRUE(m_Harness.Start());
    CVantorelle& app = wxGetApp();
    CWindowContainer* window = nullptr;
    for (CWindowContainer* each : app.m_SkinData->m_Windows)
        if (each && each->GetWindowID() == "Calendar")
            window = each;
    ASSERT_NE(window, nullptr);
    CItemCalendar* calendar = FindCalendar(window->GetItems());
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(xprobe::WaitFor([&] { return window->GetImpl().IsShown(); }));

    // The middle of the 15th of the month shown, wherever the skin draws
    // it (the window takes clicks only where it is drawn).
    const wxDateTime month = app.GetDisplayMonth();
    // The 15th exists in every month, and it differs from the pinned today, the 10th, so an editor
    // that ignored the clicked day would show the wrong date.
    const wxDateTime target(15, month.GetMonth(), month.GetYear());
    wxRect cell;
    const wxSize size = window->GetSize();
    // Asks the calendar about every second pixel both ways and joins the hits into one bounding
    // rectangle. Hits from x = 40 to x = 78 give a cell that starts at 40 and is 39 wide, with its
    // middle at 40 + 19 = 59.
    for (int y = 0; y < size.GetHeight(); y += 2)
        for (int x = 0; x < size.GetWidth(); x += 2)
        {
            const wxDateTime day = calendar->HitTest(wxPoint(x, y));
            if (day.IsValid() && day.IsSameDate(target))
                cell = cell.Union(wxRect(x, y, 1, 1));
        }
    ASSERT_FALSE(cell.IsEmpty());
    // The skin's window takes clicks where its picture is drawn solid
    // enough: the point of the cell nearest its middle that the X server
    // gives to a window.
    const wxPoint middle = window->GetPosition() + wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2);
    wxPoint screen(-1, -1);
    // Squared distance of the best point so far; -1 stands for none yet, because 0, the middle
    // itself, is a valid result.
    long best = -1;
    Display* display = xprobe::XDisplay();
    for (int y = cell.y; y < cell.GetBottom(); y += 2)
        for (int x = cell.x; x < cell.GetRight(); x += 2)
        {
            const wxPoint candidate = window->GetPosition() + wxPoint(x, y);
            const long distance = (candidate.x - middle.x) * (candidate.x - middle.x) +
                                  (candidate.y - middle.y) * (candidate.y - middle.y);
            // A point no nearer than the best one is skipped before the pointer is moved, which
            // saves a round trip to the X server. Of two equally near points the first one stays.
            if (best >= 0 && distance >= best)
                continue;
            // The pointer is really moved to each candidate and the server is then asked what lies
            // under it. The query waits for its reply and the server handles one connection's
            // requests in order, so the answer belongs to the new position without a separate
            // sync.
            XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, candidate.x, candidate.y);
            ::Window root = 0;
            ::Window child = 0;
            int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
            unsigned int mask = 0;
            XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY,
                          &mask);
            // The child is the window directly below the root that contains the pointer; it is 0
            // where the pointer meets nothing but the root.
            if (child != 0)
            {
                screen = candidate;
                best = distance;
            }
        }
    ASSERT_GE(best, 0) << "no point of the day takes clicks";
    // The program has read its calendar and drawn its windows again.
    ASSERT_TRUE(xprobe::WaitFor([&] { return m_Harness.LogText().Contains("Read 0 VEVENTs"); }, 10000));
    xprobe::PumpFor(300);
    // Two presses of the left button 80 ms apart, close enough together to count as one double
    // click.
    ASSERT_TRUE(xprobe::XDoTool(wxString::Format("mousemove %d %d click --repeat 2 --delay 80 1", screen.x,
                                                 screen.y)));
    ASSERT_TRUE(xprobe::WaitFor([] { return OpenEditor() != nullptr; }, 5000))
        << screen.x << "," << screen.y;
    CDialogComponent* editor = OpenEditor();
    EXPECT_EQ(editor->GetName(), "EventDialog");
    wxDatePickerCtrl* start = dynamic_cast<wxDatePickerCtrl*>(editor->GetField(CDialogComponent::ID_START_DATE));
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->GetValue().IsSameDate(target));
    // A time is proposed: the first of the list after now (10:05).
    wxComboBox* time = dynamic_cast<wxComboBox*>(editor->GetField(CDialogComponent::ID_START_TIME));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetValue(), "10:30");
    EXPECT_EQ(editor->GetSelectedCalendars(), "Home");

    dynamic_cast<wxTextCtrl*>(editor->GetField(CDialogComponent::ID_SUMMARY))->SetValue("Dentist");
    dynamic_cast<wxComboBox*>(editor->GetField(CDialogComponent::ID_LOCATION))->SetValue("Main Street 5");
    dynamic_cast<wxTextCtrl*>(editor->GetField(CDialogComponent::ID_DESCRIPTION))->SetValue("Bring the card.");
    // Taken before OK is sent, so that any difference afterwards shows that the program has
    // written the file.
    const std::string before = ReadFile(file);
    // OK is sent straight to the editor's handler instead of being clicked. ProcessEvent returns
    // when the handler is done, but the file may be written later, hence the wait for its contents
    // to change.
    wxCommandEvent ok(wxEVT_BUTTON, CDialogComponent::ID_OK);
    editor->GetEventHandler()->ProcessEvent(ok);
    ASSERT_TRUE(xprobe::WaitFor([&] { return ReadFile(file) != before; }, 10000));
    EXPECT_TRUE(xprobe::WaitFor([] { return OpenEditor() == nullptr; }));

    const std::vector<std::string> facts = IcsFacts(file);
    std::string uid;
    // The program picks the new event's UID, so it is looked up by the summary. A fact starts with
    // the UID and a bar: "abc|SUMMARY|Dentist|" yields "abc".
    for (const std::string& fact : facts)
        if (fact.find("|SUMMARY|Dentist|") != std::string::npos)
            uid = fact.substr(0, fact.find('|'));
    ASSERT_FALSE(uid.empty()) << ::testing::PrintToString(facts);
    // 10:30 in Berlin, written in UTC: the calendar has no zone of its own.
    EXPECT_EQ(FactsOf(facts, uid, "DTSTART"), std::vector<std::string>{"UTC:20260315T093000|"});
    // The change is stamped with the pinned time: 10:05 in Berlin is 09:05 UTC, on the 10th and
    // not on the day of the event.
    EXPECT_EQ(FactsOf(facts, uid, "LAST-MODIFIED"), std::vector<std::string>{"UTC:20260310T090500|"});
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("LOCATION:Main Street 5"), std::string::npos) << text;
    EXPECT_NE(text.find("DESCRIPTION:Bring the card."), std::string::npos) << text;
}

// The rule under test has two halves: opening an editor takes away a tooltip already shown, and a
// pointer that stays put does not bring it back.
TEST_F(AppEditor, OpeningAnEditorHidesTheTooltipThatNeverTakesTheKeyboard)
{
    // The pointer is parked before the program starts, so that the later move onto the row is a
    // real movement.
    xprobe::XDoTool("mousemove 1900 1060");
    QuietTraySink tray;
    QuietSoundSink sound;
    CTrayIcon::SetIconSink(&tray);
    CWindowAlarm::SetSoundSink(&sound);
    // The program keeps plain pointers to the two local sinks and still runs when this test
    // returns, since TearDown stops it later. This struct is declared after them and so destroyed
    // before them, which clears the pointers while the sinks still exist.
    struct Sinks
    {
        ~Sinks()
        {
            CTrayIcon::SetIconSink(nullptr);
            CWindowAlarm::SetSoundSink(nullptr);
        }
    } sinks;
    // The program's first start on a calendar with tomorrow's meeting: the
    // default skin's event list shows it.
    const wxDateTime tomorrow = wxDateTime::Today() + wxDateSpan::Day();
    // The stamp has no trailing Z, which makes it a local time in iCalendar: ten o'clock stays ten
    // o'clock in whatever zone the test runs.
    const auto stamp = [](const wxDateTime& time) { return time.Format("%Y%m%dT%H%M%S").ToStdString(); };
    ASSERT_TRUE(WriteFile(m_Harness.m_Settings + "Default.ics",
                          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle tests//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:work\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Work meeting\r\n"
                          "DTSTART:" + stamp(tomorrow + wxTimeSpan::Hours(10)) +
                              "\r\nDTEND:" + stamp(tomorrow + wxTimeSpan::Hours(11)) +
                              "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
    ASSERT_TRUE(m_Harness.Start());
    CVantorelle& app = wxGetApp();
    CWindowContainer* list = nullptr;
    for (CWindowContainer* each : app.m_SkinData->m_Windows)
        if (each && each->GetWindowID() == "Event List")
            list = each;
    ASSERT_NE(list, nullptr);
    CWindowTooltip* tooltip = app.m_SkinData->m_Tooltip;
    ASSERT_NE(tooltip, nullptr);
    CItemList* rows = dynamic_cast<CItemList*>(list->FindItem("events"));
    ASSERT_NE(rows, nullptr);
    wxRect row;
    // Each round of the wait redraws everything, lets events run for 100 ms and looks for the row
    // by the event's UID. The rectangle stays empty until the calendar has been read and the row
    // laid out, so both are covered by the one wait.
    ASSERT_TRUE(xprobe::WaitFor(
        [&] {
            app.RedrawAll(false, false);
            xprobe::PumpFor(100);
            for (CItemGroupItem* candidate : rows->GetRows())
                if (candidate->GetKey() == "work")
                    row = candidate->GetRect();
            return !row.IsEmpty();
        },
        15000));
    app.m_ControlWindow->ShowTodayWindow(false);
    xprobe::PumpFor(300);

    // The pointer rests on the meeting until its tooltip opens.
    const int scale = CUtil::GetWindowScale(list->GetSkinName(), list->GetWindowID());
    // A point a third of the way across the row and halfway down, in the window's unscaled
    // coordinates.
    const wxPoint inside = row.GetPosition() + InWindow(rows) + wxPoint(row.width / 3, row.height / 2);
    // The window's place on the screen comes from the X server, and the offset within it is scaled
    // by a percentage: at 150 an inside point of (60, 40) lies (90, 60) from the window's corner.
    const wxPoint over = xprobe::QueryWindow(list->GetImpl().GetXWindow()).rect.GetPosition() +
                         wxPoint(inside.x * scale / 100, inside.y * scale / 100);
    // Two moves, first one pixel above the point and then onto it, so that the list gets a pointer
    // movement even if the first one merely enters the window.
    xprobe::XDoTool(wxString::Format("mousemove %i %i", over.x, over.y - 1));
    xprobe::PumpFor(100);
    xprobe::XDoTool(wxString::Format("mousemove %i %i", over.x, over.y));
    ASSERT_TRUE(xprobe::WaitFor([&] { return tooltip->GetImpl().IsShown(); }, 8000));
    EXPECT_FALSE(tooltip->GetImpl().AcceptsFocus());

    // The meeting's editor opens as a double click opens it: the tooltip
    // goes, and does not come back while the pointer rests where it was.
    ASSERT_NE(app.m_ControlWindow->OpenEventDialog("work", nullptr, false, wxString()), nullptr);
    CDialogComponent* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    // No events are pumped by the test between opening the editor and this check, so the tooltip
    // has to be gone by the time the opening call returns.
    EXPECT_FALSE(tooltip->GetImpl().IsShown());
    EXPECT_EQ(tooltip->GetCurrentTooltip(), nullptr);
    // Events keep running for a second and a half with the pointer still on the row, which gives a
    // tooltip the chance to come back if something reopened it.
    xprobe::PumpFor(1500);
    EXPECT_FALSE(tooltip->GetImpl().IsShown());
}

// The editors' category pictures are drawn by every settings refresh once
// its skins are loaded, for the categories there are then, before any
// editor opens; the program's end frees them.
TEST_F(AppEditor, EveryRefreshDrawsTheCategoryPicturesAnew)
{
    // Reading categories from skins is turned off and the default list names two, so Travel,
    // checked below, is not yet among them.
    ASSERT_TRUE(WriteFile(m_Harness.SettingsFile(),
                          "[GlobalSettings]\nFirstRun=0\nCheckHiddenWindows=0\nStartupDelaySecs=0\n"
                          "ReadSkinCategories=0\nDefaultCategories=Garden;Work\n"
                          "[ActiveSkins]\nCount=1\n[ActiveSkins/Window1]\nSkin=Prismatica\nName=Calendar\n"));
    ASSERT_TRUE(m_Harness.Start());
    ASSERT_NE(CItemCalendar::c_CalendarItem, nullptr);
    // A reference to the program's own map, not a copy: the checks after the refresh and after
    // Stop see its current contents, and rely on the map object itself staying in place.
    const CBitmapMap& pictures = *CDialogComponent::c_CategoryBitmaps;
    // A missing entry, a null picture, an invalid one and one of another size than 18 by 16 all
    // count as not drawn.
    auto drawn = [&pictures](const char* name)
    {
        const CBitmapMap::const_iterator found = pictures.find(name);
        return found != pictures.end() && found->second && found->second->IsOk() &&
               found->second->GetSize() == wxSize(18, 16);
    };
    EXPECT_TRUE(drawn("Garden"));
    EXPECT_TRUE(drawn("Work"));
    EXPECT_FALSE(drawn("Travel"));
    EXPECT_TRUE(CDialogComponent::c_DefaultCategoryBitmap.IsOk());

    // A category added: the next refresh draws it too.
    CVantorelle& app = wxGetApp();
    app.m_Config->m_DefaultCategories.m_Value = "Garden;Work;Travel";
    // Saved before the refresh, so that the new list is also in the settings file if the refresh
    // reads it again.
    app.m_Config->Save(true);
    ASSERT_TRUE(app.RefreshSettings(false));
    m_Harness.Pump();
    EXPECT_TRUE(drawn("Garden"));
    EXPECT_TRUE(drawn("Travel"));

    // Stopped here because the next checks concern what is left after the program's end. TearDown
    // calls Stop once more, so a second call has to be harmless.
    m_Harness.Stop();
    EXPECT_TRUE(pictures.empty());
    EXPECT_FALSE(CDialogComponent::c_DefaultCategoryBitmap.IsOk());
}

// Follows two edits through a SIGTERM: the one confirmed with OK must reach the file, the one
// still being typed must be named in the log and dropped, and no question may hold up the exit.
TEST_F(AppEditor, ASignalWritesWhatWasConfirmedAndDropsAnEditorsUnsavedChangesWithoutAsking)
{
    const wxString file = m_Harness.m_Settings + "Home.ics";
    ASSERT_TRUE(WriteFile(m_Harness.SettingsFile(),
                          "[GlobalSettings]\nFirstRun=0\nCheckHiddenWindows=0\nShowCustomizeTip=0\n"
                          "StartupDelaySecs=0\n[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Home\n"
                          "Plugin=iCalendar Format\nEnabled=1\n[iCalendar Format/Home]\nFilename=" +
                              std::string(file.utf8_str()) + "\nMonitor=0\n"));
    ASSERT_TRUE(WriteFile(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle tests//EN\r\n"
                                "BEGIN:VEVENT\r\nUID:dentist\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Dentist\r\n"
                                "DTSTART:20300312T090000Z\r\nDTEND:20300312T100000Z\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nUID:meeting\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Team meeting\r\n"
                                "DTSTART:20300313T090000Z\r\nDTEND:20300313T100000Z\r\nEND:VEVENT\r\n"
                                "END:VCALENDAR\r\n"));
    ASSERT_TRUE(m_Harness.Start());
    CVantorelle& app = wxGetApp();
    // The editors below are opened by UID, so both events must have been read before the test goes
    // on.
    ASSERT_TRUE(xprobe::WaitFor(
        [&] {
            return app.m_CalendarManager->GetComponent("dentist") && app.m_CalendarManager->GetComponent("meeting");
        },
        10000))
        << m_Harness.LogText();
    // Opens the event's editor and changes its summary without confirming. SetValue sends a text
    // event as typing does, unlike ChangeValue. The result is null if no editor opened, which the
    // callers check.
    const auto edit = [&](const wxString& uid, const wxString& summary) {
        CDialogComponent* editor = dynamic_cast<CDialogComponent*>(
            app.m_ControlWindow->OpenEventDialog(uid, nullptr, false, wxString()));
        if (editor)
            dynamic_cast<wxTextCtrl*>(editor->GetField(CDialogComponent::ID_SUMMARY))->SetValue(summary);
        return editor;
    };
    // One change the user confirmed with OK, one still in an open editor.
    CDialogComponent* confirmed = edit("meeting", "Team meeting at ten");
    ASSERT_NE(confirmed, nullptr);
    wxCommandEvent ok(wxEVT_BUTTON, CDialogComponent::ID_OK);
    confirmed->GetEventHandler()->ProcessEvent(ok);
    CDialogComponent* open = edit("dentist", "Dentist at nine");
    ASSERT_NE(open, nullptr);
    // Makes sure that there is something to lose: without a pending change the program could quit
    // silently and the test would prove nothing.
    ASSERT_NE(open->GetChangeFlags(), 0);
    // The count before the signal; an equal count afterwards shows that no further dialog came up
    // during the exit.
    const size_t shown = m_Harness.m_Shown.size();

    // The handler has run by the time raise returns, but the exit itself needs the event loop, so
    // the test waits for its log line. SIGTERM is number 15, the number expected in the log.
    raise(SIGTERM);
    EXPECT_TRUE(xprobe::WaitFor([&] { return m_Harness.LogText().Contains("Exiting the application"); }, 5000))
        << m_Harness.LogText();
    // Nobody was asked anything.
    EXPECT_EQ(m_Harness.m_Shown.size(), shown);
    const wxString log = m_Harness.LogText();
    EXPECT_TRUE(log.Contains("Quitting: signal 15"));
    EXPECT_TRUE(log.Contains("Quitting: the unsaved changes of the event \"Dentist at nine\" were not saved."))
        << log;
    // The file is read after the stop, when the program can no longer be writing to it.
    m_Harness.Stop();

    const std::vector<std::string> facts = IcsFacts(file);
    EXPECT_EQ(FactsOf(facts, "meeting", "SUMMARY"), std::vector<std::string>{"Team meeting at ten|"});
    // The old summary is still there: the text typed into the open editor never got to the file.
    EXPECT_EQ(FactsOf(facts, "dentist", "SUMMARY"), std::vector<std::string>{"Dentist|"});
}
