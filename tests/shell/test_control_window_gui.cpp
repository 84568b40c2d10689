// The control window's requests and timers: the custom events 2000-2021,
// the delayed calendar reload, the message box, and the one-second tick
// driven with the pinned clock.
#include "Action.h"
#include "CapturedLog.h"
#include "ControlTestSupport.h"
#include "CustomEvent.h"
#include "CommandIds.h"
#include "DialogMessage.h"
#include "PluginInterface.h"
#include "SkinServices.h"
#include "TrayIcon.h"
#include "XServerProbe.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>

namespace
{
class ControlWindow : public testing::Test, public ControlFixture
{
protected:
    static wxDateTime At(int day, int month, int hour, int minute, int second = 0)
    {
        return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                          2026, static_cast<wxDateTime::wxDateTime_t>(hour),
                          static_cast<wxDateTime::wxDateTime_t>(minute), static_cast<wxDateTime::wxDateTime_t>(second));
    }
    void Post(int id, const wxString& text = wxString(), int integer = 0, long extraLong = 0)
    {
        PostCustomEvent(m_Control, id, text, integer, extraLong);
    }
    size_t Pending()
    {
        wxMutexLocker lock(m_Store.m_Mutex);
        return m_Store.m_PendingComponents.size();
    }
    // Hands an item to the store as a calendar would, arriving now.
    void Arrive(const char* uid)
    {
        icalcomponent* item = icalcomponent_new_from_string(
            (std::string("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTART:20260310T120000Z\r\nSUMMARY:x\r\nEND:VEVENT\r\n")
                .c_str());
        m_Store.AddComponent(item, {m_A}, 0);
    }
};

// An open editor: it hears of the writes of the calendars it waits for
// (all of them unless the test names some).
class Editor : public IComponentEditor
{
public:
    wxString GetComponentUid() const override { return "uid"; }
    bool IsTodoEditor() const override { return false; }
    bool IsWaitingForWrite(const wxString& calendar) const override
    {
        return !m_WaitsFor || m_WaitsFor->Index(calendar, true) != wxNOT_FOUND;
    }
    const wxArrayString* m_WaitsFor = nullptr;
    void SetEventWritten(bool success, const wxString& calendar, const wxArrayString& uids,
                         const wxString& reason) override
    {
        m_Writes.push_back(wxString::Format("%d %s", success ? 1 : 0, calendar) +
                           (uids.empty() ? wxString() : " " + wxJoin(uids, ',')) +
                           (reason.empty() ? wxString() : " (" + reason + ")"));
    }
    void SetEnd(const wxDateTime&) override {}
    // The user's answer to the question about unsaved changes.
    bool AskToSaveChanges() override
    {
        ++m_Asked;
        return m_GoOn;
    }
    void DropUnsavedChanges() override { ++m_Dropped; }
    std::vector<wxString> m_Writes;
    int m_Asked = 0;
    int m_Dropped = 0;
    bool m_GoOn = true;
};

TEST_F(ControlWindow, RequestsReachTheApplication)
{
    Action* action = new Action;
    action->m_Name = "Global_ShowMonth";
    wxCommandEvent execute(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_EXECUTE_ACTION);
    execute.SetClientData(action);
    m_Control->GetEventHandler()->AddPendingEvent(execute);
    Post(CUSTOM_EVENT_EXECUTE_ACTION); // without an action: nothing
    Post(CUSTOM_EVENT_REFRESH_SETTINGS);
    Post(CUSTOM_EVENT_REFRESH_SETTINGS_PARTIAL);
    Post(CUSTOM_EVENT_REDRAW_ALL);
    Post(CUSTOM_EVENT_INSTALL, "/tmp/skin.vtskin", 1);
    Post(CUSTOM_EVENT_VERSION_DOWNLOADED); // no version download runs: nothing
    Pump();
    EXPECT_EQ(m_Application.m_Actions, std::vector<wxString>{"Global_ShowMonth"});
    EXPECT_EQ(m_Application.m_Refreshes, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_Application.m_Redraws, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_EQ(m_Dialogs.m_Calls, std::vector<wxString>{"install /tmp/skin.vtskin 1"});
}

TEST_F(ControlWindow, ReloadRequestsAreServedTogetherOnceEach)
{
    for (int i = 0; i < 10; ++i)
        Post(CUSTOM_EVENT_RELOAD_COMPONENTS, "A");
    Post(CUSTOM_EVENT_RELOAD_COMPONENTS, "B");
    Pump();
    // Each request restarted the 500 ms timer; nothing was read yet.
    EXPECT_TRUE(m_Control->IsTimerRunning(CControlWindow::TIMER_RELOAD));
    EXPECT_EQ(m_A->m_Reads + m_B->m_Reads, 0);

    Fire(CControlWindow::TIMER_RELOAD);
    EXPECT_EQ(m_A->m_Reads, 1);
    EXPECT_EQ(m_B->m_Reads, 1);
    const size_t redraws = m_Application.m_Redraws.size();
    EXPECT_EQ(redraws, 2u);
    EXPECT_EQ(m_Application.m_Redraws.back(), std::make_pair(true, false));

    // A second firing finds nothing left to read.
    Fire(CControlWindow::TIMER_RELOAD);
    EXPECT_EQ(m_A->m_Reads, 1);

    // An empty name reads every enabled calendar; a disabled one and a name
    // without calendar read nothing, but still merge and redraw.
    m_B->m_Enabled = false;
    Post(CUSTOM_EVENT_RELOAD_COMPONENTS, "");
    Post(CUSTOM_EVENT_RELOAD_COMPONENTS, "Missing");
    Pump();
    Fire(CControlWindow::TIMER_RELOAD);
    EXPECT_EQ(m_A->m_Reads, 2);
    EXPECT_EQ(m_B->m_Reads, 1);
    EXPECT_EQ(m_Application.m_Redraws.size(), redraws + 2);
}

TEST_F(ControlWindow, ACalendarThatRereadsInPlaceKeepsItsItems)
{
    // A reads again in place: its items stay, and nothing is drawn before
    // what changed is merged. B cannot: it is dropped and read whole.
    m_A->m_InPlace = true;
    Arrive("a-1");
    bool written = true;
    m_Store.FlushComponents(written);
    ASSERT_EQ(m_Store.m_Components.count("a-1"), 1u);
    const size_t redraws = m_Application.m_Redraws.size();
    Post(CUSTOM_EVENT_RELOAD_COMPONENTS, "A");
    Pump();
    Fire(CControlWindow::TIMER_RELOAD);
    EXPECT_EQ(m_A->m_Rereads, 1);
    EXPECT_EQ(m_A->m_Reads, 0);
    EXPECT_EQ(m_Store.m_Components.count("a-1"), 1u);
    EXPECT_EQ(m_Application.m_Redraws.size(), redraws);

    Post(CUSTOM_EVENT_RELOAD_COMPONENTS, "B");
    Pump();
    Fire(CControlWindow::TIMER_RELOAD);
    EXPECT_EQ(m_B->m_Rereads, 1);
    EXPECT_EQ(m_B->m_Reads, 1);
    EXPECT_EQ(m_Application.m_Redraws.size(), redraws + 1);
}

TEST_F(ControlWindow, AReloadWaitsForARefreshOrModalLoopToEnd)
{
    Post(CUSTOM_EVENT_RELOAD_COMPONENTS, "A");
    Pump();
    m_Application.m_Busy = true;
    Fire(CControlWindow::TIMER_RELOAD);
    EXPECT_EQ(m_A->m_Reads, 0);
    EXPECT_TRUE(m_Control->IsTimerRunning(CControlWindow::TIMER_RELOAD));
    m_Application.m_Busy = false;
    Fire(CControlWindow::TIMER_RELOAD);
    EXPECT_EQ(m_A->m_Reads, 1);
}

TEST_F(ControlWindow, SettingsEntriesAreWrittenClearedOrRefused)
{
    CapturedLog log;
    Post(CUSTOM_EVENT_WRITE_SETTING, "GlobalSettings;ShowTrayIcon;0");
    Pump();
    wxFileConfig written(wxString(), wxString(), m_Path, wxString(), wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(written.Read("/GlobalSettings/ShowTrayIcon", "missing"), "0");

    // Without a value the entry goes; so does it with an empty value.
    Post(CUSTOM_EVENT_WRITE_SETTING, "GlobalSettings;ShowTrayIcon");
    Post(CUSTOM_EVENT_WRITE_SETTING, "Plugin/Work;Token;abc");
    Pump();
    Post(CUSTOM_EVENT_WRITE_SETTING, "Plugin/Work;Token;");
    Pump();
    wxFileConfig cleared(wxString(), wxString(), m_Path, wxString(), wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(cleared.Read("/GlobalSettings/ShowTrayIcon", "missing"), "missing");
    EXPECT_FALSE(cleared.HasEntry("/Plugin/Work/Token"));
    // The configuration's current path is left where it was.
    EXPECT_EQ(wxConfigBase::Get()->GetPath(), "");

    Post(CUSTOM_EVENT_WRITE_SETTING, "GlobalSettings");
    Pump();
    EXPECT_TRUE(log.Contains("The setting doesn't contain all components: GlobalSettings"));
}

TEST_F(ControlWindow, MessagesStackInTheOpenBox)
{
    Post(CUSTOM_EVENT_SHOW_MESSAGE, "Write error!\nThe disk is full.", 0, wxOK | wxICON_ERROR);
    Pump();
    CDialogMessage* box = m_Control->GetMessageDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetMessageCount(), 1u);

    Post(CUSTOM_EVENT_SHOW_MESSAGE, "Sync\nThe server answered 500.", 0, wxOK | wxICON_WARNING);
    Post(CUSTOM_EVENT_SHOW_MESSAGE, "Just a line", 0, wxOK);
    Pump();
    EXPECT_EQ(m_Control->GetMessageDialog(), box);
    ASSERT_EQ(box->GetMessageCount(), 3u);
    EXPECT_EQ(box->GetMessageTitle(1), "Sync");
    EXPECT_EQ(box->GetMessageText(1), "The server answered 500.");
    EXPECT_EQ(box->GetMessageTitle(2), "Just a line");
    EXPECT_EQ(box->GetMessageText(2), "");

    // Once the user closed it, the next message opens a fresh box.
    box->Hide();
    Post(CUSTOM_EVENT_SHOW_MESSAGE, "Again\nText", 0, wxOK);
    Pump();
    ASSERT_NE(m_Control->GetMessageDialog(), nullptr);
    EXPECT_EQ(m_Control->GetMessageDialog()->GetMessageCount(), 1u);
    EXPECT_TRUE(m_Control->GetMessageDialog()->IsShown());
}

TEST_F(ControlWindow, CalendarStatusReachesTheScripts)
{
    m_Scripts.Listen(m_Control->GetScripts(), 1001);
    Post(CUSTOM_EVENT_UPDATE_STATUS, "Work", 2);
    Post(CUSTOM_EVENT_UPDATE_STATUS, "Home", 1);
    Post(CUSTOM_EVENT_UPDATE_STATUS, "Work", 0);
    Post(CUSTOM_EVENT_UPDATE_STATUS, "Odd", 7);
    Pump();
    const std::vector<std::string> told = {"1001:calendar=Work;status=sync;", "1001:calendar=Home;status=offline;",
                                           "1001:calendar=Work;status=ok;", "1001:calendar=Odd;"};
    EXPECT_EQ(m_Scripts.Told(), told);
}

// The menu-bar and Dock icons, with no tray behind them.
class TrayIcons : public ISkinServices, public ITrayIconSink
{
public:
    TrayIcons() : m_Tray(false), m_Dock(true)
    {
        CTrayIcon::SetIconSink(this);
        SetSkinServices(this);
    }
    ~TrayIcons() override
    {
        SetSkinServices(nullptr);
        CTrayIcon::SetIconSink(nullptr);
    }
    CTrayIcon* GetTrayIcon(int index) override { return index == 0 ? &m_Tray : index == 1 ? &m_Dock : nullptr; }
    void BindTrayIcon(CTrayIcon&, CSkin*, const wxString&) override {}
    void DestroyWindow(CWindowTooltip*) override {}
    void DestroyWindow(CWindowAlarm*) override {}
    void DestroyWindow(CWindowContainer*) override {}
    void SetIcon(bool, const wxBitmap&, const wxString&) override {}
    void RemoveIcon(bool) override {}

    CTrayIcon m_Tray;
    CTrayIcon m_Dock;
};

TEST_F(ControlWindow, CalendarStatusAndRedrawsReachBothTrayIcons)
{
    TrayIcons icons;
    Post(CUSTOM_EVENT_UPDATE_STATUS, "Work", 1);
    Post(CUSTOM_EVENT_UPDATE_STATUS, "Home", 2);
    Pump();
    for (CTrayIcon* icon : {&icons.m_Tray, &icons.m_Dock})
    {
        EXPECT_TRUE(icon->IsOffline());
        EXPECT_TRUE(icon->IsSynchronizing());
    }
    Post(CUSTOM_EVENT_UPDATE_STATUS, "Work", 0);
    Pump();
    for (CTrayIcon* icon : {&icons.m_Tray, &icons.m_Dock})
    {
        EXPECT_FALSE(icon->IsOffline());
        EXPECT_TRUE(icon->IsSynchronizing());
    }

    // The delayed redraw renews both icons' day number (10 March).
    EXPECT_EQ(icons.m_Tray.GetNumber(), 0);
    Fire(CControlWindow::TIMER_REDRAW);
    EXPECT_EQ(icons.m_Tray.GetNumber(), 10);
    EXPECT_EQ(icons.m_Dock.GetNumber(), 10);
}

TEST_F(ControlWindow, WritesAreToldToTheOpenEditorsByCalendar)
{
    Editor first;
    Editor second;
    m_Control->AddEditor(&first);
    m_Control->AddEditor(&second);
    Post(CUSTOM_EVENT_EVENT_WRITTEN, "Work", 0, 1);
    Post(CUSTOM_EVENT_EVENT_WRITTEN, "Home", 0, 0);
    Pump();
    EXPECT_EQ(first.m_Writes, (std::vector<wxString>{"1 Work", "0 Home"}));
    EXPECT_EQ(second.m_Writes, first.m_Writes);

    // An editor that closed before a late report hears nothing of it.
    Post(CUSTOM_EVENT_EVENT_WRITTEN, "Work", 0, 1);
    m_Control->RemoveEditor(&first);
    Pump();
    EXPECT_EQ(first.m_Writes.size(), 2u);
    EXPECT_EQ(second.m_Writes.size(), 3u);

    // An editor that waits for one calendar hears of that one only, and
    // one that waits for none hears nothing.
    wxArrayString home;
    home.Add("Home");
    const wxArrayString none;
    second.m_WaitsFor = &home;
    first.m_WaitsFor = &none;
    m_Control->AddEditor(&first);
    Post(CUSTOM_EVENT_EVENT_WRITTEN, "Work", 0, 1);
    Post(CUSTOM_EVENT_EVENT_WRITTEN, "Home", 0, 1);
    Pump();
    EXPECT_EQ(second.m_Writes.back(), "1 Home");
    EXPECT_EQ(second.m_Writes.size(), 4u);
    EXPECT_EQ(first.m_Writes.size(), 2u);
    m_Control->RemoveEditor(&first);
    m_Control->RemoveEditor(&second);
}

TEST_F(ControlWindow, AWriteReportNamesItsItemsAndWhyItFailed)
{
    Editor editor;
    m_Control->AddEditor(&editor);
    wxArrayString uids;
    uids.Add("a");
    uids.Add("b");
    PostWriteReport(m_Control, "Work", false, uids, "The file is read-only.");
    Vantorelle_EventWritten(true, "Home");
    Pump();
    EXPECT_EQ(editor.m_Writes, (std::vector<wxString>{"0 Work a,b (The file is read-only.)", "1 Home"}));
    m_Control->RemoveEditor(&editor);
}

TEST_F(ControlWindow, QuitAndARefreshAskTheEditorsFirst)
{
    Editor editor;
    m_Control->AddEditor(&editor);
    // The user goes on editing: no quit, and the refresh waits.
    editor.m_GoOn = false;
    wxCommandEvent quit(wxEVT_MENU, ID_EXIT);
    m_Control->OnCommand(quit);
    EXPECT_EQ(m_Application.m_Exits, 0);
    Post(CUSTOM_EVENT_REFRESH_SETTINGS_PARTIAL);
    Pump();
    EXPECT_TRUE(m_Application.m_Refreshes.empty());
    EXPECT_EQ(editor.m_Asked, 2);
    // Once the editor is closed the refresh is carried out.
    editor.m_GoOn = true;
    m_Control->RemoveEditor(&editor);
    Pump();
    EXPECT_EQ(m_Application.m_Refreshes, std::vector<bool>{false});
    m_Control->AddEditor(&editor);
    m_Control->OnCommand(quit);
    EXPECT_EQ(m_Application.m_Exits, 1);
    EXPECT_EQ(editor.m_Asked, 3);
    m_Control->RemoveEditor(&editor);
}

TEST_F(ControlWindow, AQuitFromOutsideAsksNoEditorAndDropsItsChanges)
{
    // An editor whose user would go on editing, were they asked; but the
    // quit came from outside and nobody is there.
    Editor editor;
    editor.m_GoOn = false;
    m_Control->AddEditor(&editor);
    CDialogMessage::SetUnattended(true);
    wxCommandEvent quit(wxEVT_MENU, ID_EXIT);
    m_Control->OnCommand(quit);
    CDialogMessage::SetUnattended(false);
    EXPECT_EQ(editor.m_Asked, 0);
    EXPECT_EQ(editor.m_Dropped, 1);
    EXPECT_EQ(m_Application.m_Exits, 1);
    m_Control->RemoveEditor(&editor);
}

TEST_F(ControlWindow, RequestsLeftForAClosedControlWindowAreDropped)
{
    Post(CUSTOM_EVENT_REDRAW_ALL);
    Post(CUSTOM_EVENT_RELOAD_COMPONENTS, "A");
    m_Services.m_ControlWindow = nullptr;
    delete m_Control;
    m_Control = nullptr;
    Pump();
    EXPECT_TRUE(m_Application.m_Redraws.empty());
    m_Control = new CControlWindow;
    m_Services.m_ControlWindow = m_Control;
}

TEST_F(ControlWindow, TimersDoNothingWithoutAStore)
{
    m_Application.m_Store = nullptr;
    m_Model->Save(false);
    Tick();
    Tick();
    Fire(CControlWindow::TIMER_REDRAW);
    EXPECT_TRUE(m_Application.m_Redraws.empty());
    EXPECT_EQ(m_Model->GetPendingSaves(), 1);
}

TEST_F(ControlWindow, ItemsAreMergedOneSecondAfterTheLastArrived)
{
    Tick(); // the first tick of the day is behind us
    m_Application.m_Redraws.clear();

    Arrive("one");
    Tick();
    EXPECT_EQ(Pending(), 1u);
    // A steady stream keeps postponing the merge.
    for (int second = 0; second < 3; ++second)
    {
        CClock::Advance(1000);
        Arrive(second == 0 ? "two" : second == 1 ? "three" : "four");
        Tick();
        EXPECT_EQ(Pending(), static_cast<size_t>(second + 2));
    }
    EXPECT_TRUE(m_Application.m_Redraws.empty());
    // The stream pauses: the next tick in a later second merges and redraws.
    CClock::Advance(1000);
    Tick();
    EXPECT_EQ(Pending(), 0u);
    EXPECT_NE(m_Store.GetComponent("four"), nullptr);
    EXPECT_EQ(m_Application.m_Redraws, (std::vector<std::pair<bool, bool>>{{false, false}}));
}

// A calendar's worker tells "sync" as it begins a pass and another status
// as it ends it: what the pass handed in is merged then, without waiting
// for the tick.
TEST_F(ControlWindow, ItemsAreMergedWhenTheWorkersPassEnds)
{
    Tick();
    const struct
    {
        int status;
        bool merged;
    } cases[] = {{2, false}, {0, true}, {1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        m_Application.m_Redraws.clear();
        const std::string uid = "item" + std::to_string(c.status);
        Arrive(uid.c_str());
        Post(CUSTOM_EVENT_UPDATE_STATUS, "A", c.status);
        Pump();
        EXPECT_EQ(Pending(), c.merged ? 0u : 1u);
        EXPECT_EQ(m_Store.m_Components.count(wxString(uid)), c.merged ? 1u : 0u);
        EXPECT_EQ(m_Application.m_Redraws.size(), c.merged ? 1u : 0u);
        CClock::Advance(1000);
        Tick();
        EXPECT_EQ(Pending(), 0u) << "the tick merges what is left";
    }
}

// While a calendar hands a batch in, the tick leaves what is queued of it
// alone; the end of the batch counts as its arrival.
TEST_F(ControlWindow, TheTickLeavesABatchAloneWhileItIsHandedIn)
{
    Tick();
    Arrive("queued");
    const int64_t arrived = m_Store.m_LastAddTime;
    m_Store.m_LastAddTime = INT64_MAX;
    CClock::Advance(5000);
    Tick();
    EXPECT_EQ(Pending(), 1u);
    m_Store.m_LastAddTime = arrived + 5;
    Tick();
    EXPECT_EQ(Pending(), 1u) << "arrived in this second";
    CClock::Advance(1000);
    Tick();
    EXPECT_EQ(Pending(), 0u);
}

// A pass that ends while the store drops a calendar in slices has its items
// merged as soon as the store is done, in slices of their own.
TEST_F(ControlWindow, ItemsOfAPassThatEndsWhileTheStoreWorksAreMergedAfterIt)
{
    Tick();
    Arrive("old");
    bool written = true;
    m_Store.FlushComponents(written);
    m_Store.m_SliceFrom = 1;
    ASSERT_TRUE(m_Store.StartClear("A"));
    Arrive("new");
    Post(CUSTOM_EVENT_UPDATE_STATUS, "A", 0);
    Pump();
    EXPECT_EQ(Pending(), 1u) << "waits for the clear";
    for (int i = 0; i < 100 && (m_Store.IsWorking() || Pending() != 0); i++)
        Fire(CControlWindow::TIMER_STORE_WORK);
    EXPECT_FALSE(m_Store.IsWorking());
    EXPECT_EQ(Pending(), 0u);
    EXPECT_EQ(m_Store.m_Components.count("old"), 0u);
    EXPECT_EQ(m_Store.m_Components.count("new"), 1u);
    m_Store.Clear(wxString(), false);
    m_Store.WaitForFreeing();
}

TEST_F(ControlWindow, ItemsAreMergedOneSecondLaterWhateverTheDateDoes)
{
    Tick();
    // The program's date stands still, is set back or jumps ahead while a
    // calendar hands its items in; only a second on the monotonic clock
    // counts.
    const struct
    {
        const char* name;
        wxTimeSpan shift;
    } cases[] = {
        {"stands still", wxTimeSpan()},
        {"set back an hour", wxTimeSpan::Hours(-1)},
        {"set back a year", wxTimeSpan::Days(-365)},
        {"ahead an hour", wxTimeSpan::Hours(1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Arrive(c.name);
        Tick();
        EXPECT_EQ(Pending(), 1u);
        CClock::SetNow(CClock::Now() + c.shift);
        CClock::SetMillis(CClock::Millis() + 1000);
        Tick();
        EXPECT_EQ(Pending(), 0u);
        EXPECT_NE(m_Store.GetComponent(c.name), nullptr);
    }
}

TEST_F(ControlWindow, DeferredSavesAreWrittenOnTheSecondTickAfterTheLast)
{
    Tick();
    m_Model->Save(false);
    Tick();
    EXPECT_EQ(m_Model->GetPendingSaves(), 1);
    Tick();
    EXPECT_EQ(m_Model->GetPendingSaves(), 0);

    // Two saves a tick apart are written together.
    m_Model->Save(false);
    Tick();
    m_Model->Save(false);
    Tick();
    EXPECT_EQ(m_Model->GetPendingSaves(), 2);
    Tick();
    EXPECT_EQ(m_Model->GetPendingSaves(), 0);
}

TEST_F(ControlWindow, ANewDayRedrawsRotatesTheBackupsAndShowsTheDayWindows)
{
    m_Model->m_EventsInTray.m_Value = true;
    m_Model->m_ShowTrayIcon.m_Value = true;
    Tick();
    // The first tick starts the tray tooltip's timer.
    EXPECT_TRUE(m_Control->IsTimerRunning(CControlWindow::TIMER_TRAY));
    EXPECT_EQ(m_Application.m_DisplayMonthSets, 0);
    EXPECT_TRUE(m_Dialogs.m_Calls.empty());

    // Just after midnight: one redraw, no second one later.
    CClock::SetNow(At(11, 3, 0, 0, 30));
    m_Application.m_Redraws.clear();
    Tick();
    EXPECT_EQ(m_Application.m_DisplayMonthSets, 1);
    EXPECT_EQ(m_Application.m_Redraws, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_FALSE(m_Control->IsTimerRunning(CControlWindow::TIMER_REDRAW));
    const wxString backups = m_Services.GetPath(PATH_BACKUPS);
    EXPECT_EQ(m_Dialogs.m_Calls, std::vector<wxString>{"backups " + backups + " 10"});
    Tick();
    EXPECT_EQ(m_Dialogs.m_Calls.size(), 1u);
    EXPECT_EQ(m_Application.m_DisplayMonthSets, 1);

    // Waking from sleep days later at 08:12: the dates are refreshed at
    // once and drawn again 15 seconds later.
    CClock::SetNow(At(14, 3, 8, 12));
    Tick();
    EXPECT_EQ(m_Application.m_DisplayMonthSets, 2);
    EXPECT_EQ(m_Application.m_DisplayMonth, wxDateTime(1, wxDateTime::Mar, 2026));
    EXPECT_TRUE(m_Control->IsTimerRunning(CControlWindow::TIMER_REDRAW));
    EXPECT_EQ(m_Dialogs.m_Calls.size(), 2u);
    Fire(CControlWindow::TIMER_REDRAW);
    EXPECT_EQ(m_Application.m_Redraws.back(), std::make_pair(true, false));

    // Without automatic backups a new day rotates nothing.
    m_Model->m_AutomaticBackups.m_Value = 0;
    CClock::SetNow(At(15, 3, 9, 0));
    Tick();
    EXPECT_EQ(m_Dialogs.m_Calls.size(), 2u);
}

TEST_F(ControlWindow, WithoutEventsInTrayTheFirstTickStaysPending)
{
    m_Model->m_EventsInTray.m_Value = false;
    Tick();
    Tick();
    EXPECT_FALSE(m_Control->IsTimerRunning(CControlWindow::TIMER_TRAY));
    m_Model->m_EventsInTray.m_Value = true;
    m_Model->m_ShowTrayIcon.m_Value = false;
    Tick();
    EXPECT_FALSE(m_Control->IsTimerRunning(CControlWindow::TIMER_TRAY));
}

TEST_F(ControlWindow, TheTickHidesTheControlWindowFromTheTaskbar)
{
    m_Control->Show();
    Tick();
    EXPECT_FALSE(m_Control->IsShown());
    m_Model->m_HideFromTaskbar.Set(wxString(), wxString(), false);
    m_Control->UpdateTaskbarVisibility();
    EXPECT_TRUE(m_Control->IsShown());
    Tick();
    EXPECT_TRUE(m_Control->IsShown());
}

TEST_F(ControlWindow, TheTaskbarEntryIsNeverAWindowOnTheDesktop)
{
    // A window a user works with, at the corner where the entry used to
    // stand; the entry comes after it (and so above it).
    class Underneath : public wxFrame
    {
    public:
        Underneath() : wxFrame(nullptr, wxID_ANY, "Underneath", wxPoint(0, 0), wxSize(300, 300), wxBORDER_NONE)
        {
            Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { ++m_Clicks; });
        }
        int m_Clicks = 0;
    };
    Underneath* below = new Underneath;
    below->Show();
    ASSERT_TRUE(xprobe::WaitFor([&] { return below->IsShownOnScreen(); }));
    xprobe::PumpFor(200);

    m_Model->m_HideFromTaskbar.Set(wxString(), wxString(), false);
    m_Control->UpdateTaskbarVisibility();
    EXPECT_TRUE(m_Control->IsShown());
    xprobe::PumpFor(300);
    GtkWidget* widget = static_cast<GtkWidget*>(m_Control->GetHandle());
    GdkWindow* native = widget ? gtk_widget_get_window(widget) : nullptr;
    ASSERT_NE(native, nullptr);
    const xprobe::WindowState state = xprobe::QueryWindow(GDK_WINDOW_XID(native));
    const wxRect screen(0, 0, DisplayWidth(xprobe::XDisplay(), 0), DisplayHeight(xprobe::XDisplay(), 0));
    EXPECT_FALSE(state.mapped && screen.Intersects(state.rect))
        << "the entry is a window at " << state.rect.x << "," << state.rect.y << " " << state.rect.width << "x"
        << state.rect.height;

    // A click where the entry stood reaches the window below.
    ASSERT_TRUE(xprobe::XDoTool("mousemove 100 100 click 1"));
    EXPECT_TRUE(xprobe::WaitFor([&] { return below->m_Clicks > 0; }, 2000));
    below->Destroy();
    xprobe::Pump();
}

TEST_F(ControlWindow, AJumpOfTheWallClockBetweenTicksIsAWake)
{
    m_Scripts.Listen(m_Control->GetScripts(), 1000);
    m_Model->m_ResumeDelaySecs.m_Value = 3;
    Tick();
    // A second of wall time per second awake is no wake, nor is a minute
    // the main loop stood still.
    CClock::Advance(1000);
    Tick();
    CClock::Advance(60000);
    Tick();
    EXPECT_FALSE(m_Control->IsTimerRunning(CControlWindow::TIMER_RESUME));

    // Asleep for two hours: the awake clock stood still meanwhile.
    CClock::SetNow(CClock::Now() + wxTimeSpan::Hours(2));
    CClock::Advance(1000);
    CapturedLog log;
    Tick();
    EXPECT_TRUE(m_Control->IsTimerRunning(CControlWindow::TIMER_RESUME));
    EXPECT_TRUE(log.Contains("The computer woke up (the clock jumped ahead)."));
    Fire(CControlWindow::TIMER_RESUME);
    EXPECT_EQ(m_Scripts.Told(), std::vector<std::string>{"1000:"});
    EXPECT_EQ(m_A->m_Reads, 1);

    // The same wake told again at once (by the system bus) is not a second
    // one; a later wake is.
    const auto wakes = [&log] {
        int count = 0;
        for (const wxString& line : wxSplit(log.All(), '\n'))
            count += line.Contains("The computer woke up") ? 1 : 0;
        return count;
    };
    m_Control->OnSystemResumed("the bus");
    EXPECT_EQ(wakes(), 1);
    CClock::Advance(60000);
    CClock::SetNow(CClock::Now() + wxTimeSpan::Hours(8));
    Tick();
    EXPECT_EQ(wakes(), 2);
}

TEST_F(ControlWindow, WakingUpMovesTheStartAndReadsTheCalendarsLater)
{
    m_Scripts.Listen(m_Control->GetScripts(), 1000);
    m_Model->m_ResumeDelaySecs.m_Value = 0;
    m_Control->ResumePower();
    EXPECT_FALSE(m_Control->IsTimerRunning(CControlWindow::TIMER_RESUME));
    EXPECT_EQ(m_Application.m_StartTime, 0);

    // The start counts on the steady clock the calendar workers wait on,
    // not on the program's (pinned) date.
    m_Model->m_ResumeDelaySecs.m_Value = 3;
    const long long before = CClock::SteadyMillis() / 1000;
    m_Control->ResumePower();
    const long long after = CClock::SteadyMillis() / 1000;
    EXPECT_GE(m_Application.m_StartTime, before + 3 - 5);
    EXPECT_LE(m_Application.m_StartTime, after + 3 - 5);
    EXPECT_TRUE(m_Control->IsTimerRunning(CControlWindow::TIMER_RESUME));
    Fire(CControlWindow::TIMER_RESUME);
    EXPECT_EQ(m_Scripts.Told(), std::vector<std::string>{"1000:"});
    EXPECT_EQ(m_A->m_Reads, 1);
    EXPECT_EQ(m_B->m_Reads, 1);
}
} // namespace
