// The command vocabulary as the control window carries it out, and the
// program menus it builds: the months, day-navigation, windows and
// calendars menus, the window pop-up menu and the menu bar.
#include "CommandIds.h"
#include "ControlTestSupport.h"
#include "CustomEvent.h"
#include "Log.h"
#include "SkinManager.h"

#include <wx/dialog.h>

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/menu.h>

#include <algorithm>
#include <map>

namespace
{
// The labels, ids and pictures of a menu's items in order; a separator
// reads "-", a submenu "label>".
std::vector<std::string> Layout(wxMenu* menu)
{
    std::vector<std::string> items;
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
            items.push_back("-");
        else if (item->IsSubMenu())
            items.push_back(std::string(item->GetItemLabel().utf8_str()) + ">");
        else
            items.push_back(std::string(item->GetItemLabel().utf8_str()) + " " + std::to_string(item->GetId()));
    }
    return items;
}

wxMenu* Submenu(wxMenu* menu, const wxString& label)
{
    for (wxMenuItem* item : menu->GetMenuItems())
        if (item->IsSubMenu() && item->GetItemLabel() == label)
            return item->GetSubMenu();
    return nullptr;
}

class ControlCommands : public testing::Test, public ControlFixture
{
protected:
    void SetUp() override
    {
        // The program's own menu pictures, in an archive of the test's.
        std::map<std::string, std::string> icons;
        for (const char* name : {"information.png", "help.png", "add.png", "application.png", "date.png",
                                 "calendar_view_month.png", "arrow_refresh.png", "options.png", "table.png",
                                 "script.png", "cross.png", "house.png", "date_3.png", "calendar_add.png"})
            icons[std::string("icons/") + name] =
                ReadFile(wxString(VT_SOURCE_DIR) + "/Resources/res/icons/" + name);
        ASSERT_TRUE(WriteResourceArchive(m_Services, icons));
        CControlWindow::c_IsShiftDown = [] { return c_Shift; };
        c_Shift = false;
    }
    void TearDown() override { CControlWindow::c_IsShiftDown = c_RealShift; }

    // Installs a skin whose windows "Cal" (booleans a, b and a text c),
    // "Clock" (none) and "List" (boolean d) offer variables.
    void InstallSkin()
    {
        const wxString folder = m_Services.GetPath(PATH_SKINS_PROGRAM) + "Dusk";
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(WriteFile(folder + "/skin.xml",
                              "<skin version=\"1.0\"><info><author>A</author></info>"
                              "<window id=\"Cal\"/><window id=\"Clock\"/><window id=\"List\"/>"
                              "<variables>"
                              "<v name=\"b\" window=\"Cal\" default=\"false\" type=\"boolean\"/>"
                              "<v name=\"a\" window=\"Cal\" default=\"true\" type=\"boolean\"/>"
                              "<v name=\"c\" window=\"Cal\" default=\"x\"/>"
                              "<v name=\"hidden\" window=\"Cal\" default=\"1\" type=\"boolean\" hidden=\"1\"/>"
                              "<v name=\"show_week_numbers\" window=\"List\" default=\"0\" type=\"boolean\"/>"
                              "</variables></skin>"));
        ASSERT_TRUE(m_SkinManager.RescanSkins());
        m_Application.m_Skins = &m_SkinManager;
        for (const char* window : {"Cal", "List"})
            for (const char* name : {"a", "b", "c", "hidden", "show_week_numbers"})
                m_Dusk.CreateVariableValue(window, name, "", "", "", "boolean", false);
    }

    static bool c_Shift;
    static bool (*const c_RealShift)();
    CSkinManager m_SkinManager;
    TestSkin m_Dusk{"Dusk"};
};
bool ControlCommands::c_Shift = false;
bool (*const ControlCommands::c_RealShift)() = CControlWindow::c_IsShiftDown;

TEST_F(ControlCommands, DisplayedMonthCommands)
{
    const struct
    {
        int id;
        wxDateTime shown; // displayed month before
        wxDateTime expected;
    } cases[] = {
        {ID_CURRENT_MONTH, wxDateTime(1, wxDateTime::Jul, 2027), wxDateTime(1, wxDateTime::Mar, 2026)},
        {ID_NEXT_MONTH, wxDateTime(1, wxDateTime::Dec, 2026), wxDateTime(1, wxDateTime::Jan, 2027)},
        {ID_PREVIOUS_MONTH, wxDateTime(1, wxDateTime::Jan, 2026), wxDateTime(1, wxDateTime::Dec, 2025)},
        {ID_NEXT_YEAR, wxDateTime(1, wxDateTime::Feb, 2026), wxDateTime(1, wxDateTime::Feb, 2027)},
        {ID_PREVIOUS_YEAR, wxDateTime(1, wxDateTime::Feb, 2026), wxDateTime(1, wxDateTime::Feb, 2025)},
        // A month of the current year, whatever year is shown.
        {ID_JANUARY, wxDateTime(1, wxDateTime::Jul, 2027), wxDateTime(1, wxDateTime::Jan, 2026)},
        {ID_DECEMBER, wxDateTime(1, wxDateTime::Jul, 2024), wxDateTime(1, wxDateTime::Dec, 2026)},
    };
    for (const auto& c : cases)
    {
        m_Application.m_DisplayMonth = c.shown;
        m_Application.m_Redraws.clear();
        Command(c.id);
        EXPECT_EQ(m_Application.m_DisplayMonth, c.expected) << c.id;
        EXPECT_EQ(m_Application.m_Redraws, (std::vector<std::pair<bool, bool>>{{false, true}})) << c.id;
    }
}

TEST_F(ControlCommands, ScheduleDayCommandsMoveTheWindowNamedByTheMenu)
{
    CClock::SetNow(wxDateTime(31, wxDateTime::Jan, 2026, 9, 0));
    CWindowContainer* window = AddWindow(m_Dusk, "Week");
    window->SetScheduleDayCount(7);
    m_Application.m_Found.push_back(window);
    std::unique_ptr<CContextMenu> menu(m_Control->CreateScheduleMenu(window));
    // A week schedule gets no single-day steps; every item names the window.
    EXPECT_EQ(Layout(menu.get()), (std::vector<std::string>{"Current Day 147", "Next Week 150", "Previous Week 151",
                                                            "Next Month 152", "Previous Month 153"}));
    for (wxMenuItem* item : menu->GetMenuItems())
        EXPECT_EQ(item->GetHelp(), "Week");
    // A one-day schedule (or a day bar) gets all seven.
    window->SetScheduleDayCount(1);
    menu.reset(m_Control->CreateScheduleMenu(window));
    EXPECT_EQ(menu->GetMenuItemCount(), 7u);

    const struct
    {
        int id;
        int offset;
    } steps[] = {
        {ID_NEXT_MONTH_DAYS, 31},     // January
        {ID_NEXT_MONTH_DAYS, 62},     // 3 March: March has 31
        {ID_PREVIOUS_MONTH_DAYS, 32}, // 2 April: April has 30
        {ID_NEXT_DAY, 33},
        {ID_PREVIOUS_WEEK, 26},
        {ID_NEXT_WEEK, 33},
        {ID_PREVIOUS_DAY, 32},
        {ID_CURRENT_DAY, 0},
    };
    for (const auto& step : steps)
    {
        Command(step.id, menu.get());
        EXPECT_EQ(window->GetScheduleDateOffset(), step.offset) << step.id;
    }
    EXPECT_EQ(m_Application.m_FoundIds.back(), "Week");
    EXPECT_EQ(m_Application.m_RedrawnOne.size(), 8u);

    // Without the menu that sent it the command has no window to move.
    Command(ID_NEXT_WEEK);
    EXPECT_EQ(window->GetScheduleDateOffset(), 0);

}

TEST_F(ControlCommands, ListTogglesAndSortKeysChangeTheMenusWindow)
{
    m_Control->m_MenuSkin = "Dusk";
    m_Control->m_MenuWindow = "Tasks";
    CConfig& config = *m_Model;
    const struct
    {
        int id;
        CConfigSetting<bool>* setting;
    } toggles[] = {
        {ID_REVERSE_PRIMARY_SORTING, &config.m_TodoListReversePrimarySorting},
        {ID_REVERSE_SECONDARY_SORTING, &config.m_TodoListReverseSecondarySorting},
        {ID_EVENTLIST_REVERSE_SORTING, &config.m_EventListReverseSorting},
        {ID_EVENTLIST_SHOW_EMPTY_DAYS, &config.m_EventListShowEmptyDays},
        {ID_EVENTLIST_HIDE_DISMISSED, &config.m_EventListHideDismissed},
        {ID_EVENTLIST_HIDE_PAST, &config.m_EventListHidePastEvents},
        {ID_EMPTY_AT_TOP, &config.m_TodoListEmptyAtTop},
        {ID_HIDE_COMING, &config.m_TodoListHideComing},
    };
    for (const auto& toggle : toggles)
    {
        const bool before = toggle.setting->Get("Dusk", "Tasks");
        Command(toggle.id);
        EXPECT_EQ(toggle.setting->Get("Dusk", "Tasks"), !before) << toggle.id;
        // Only this window's value changed.
        EXPECT_EQ(toggle.setting->Get(wxString(), wxString()), toggle.setting->GetBuiltInDefault()) << toggle.id;
    }

    // Hiding completed and cancelled tasks writes the default too, so every
    // window without a value of its own follows.
    for (CConfigSetting<bool>* setting : {&config.m_TodoListHideCompleted, &config.m_TodoListHideCanceled})
        setting->Set("Dusk", "Tasks", false);
    Command(ID_HIDE_COMPLETED);
    Command(ID_HIDE_CANCELED);
    for (CConfigSetting<bool>* setting : {&config.m_TodoListHideCompleted, &config.m_TodoListHideCanceled})
    {
        EXPECT_TRUE(setting->Get("Dusk", "Tasks"));
        EXPECT_TRUE(setting->Get(wxString(), wxString()));
        EXPECT_TRUE(setting->Get("Dusk", "Other"));
    }

    Command(ID_SORT_PRIMARY_FIRST + 5);
    Command(ID_SORT_SECONDARY_FIRST + 8);
    EXPECT_EQ(config.GetTodoListSorting("Dusk", "Tasks", true), TODO_SORT_PRIORITY);
    EXPECT_EQ(config.GetTodoListSorting("Dusk", "Tasks", false), TODO_SORT_CUSTOM);
    // Every change was saved deferred and redrawn.
    EXPECT_GT(config.GetPendingSaves(), 0);
    EXPECT_EQ(m_Application.m_Redraws.size(), 12u);
}

TEST_F(ControlCommands, CalendarsAreEnabledByTheirPlaceInTheSettings)
{
    m_Scripts.Listen(m_Control->GetScripts(), 1004);
    // "B" is the third configured name: id 402; the missing one's id does nothing.
    Command(ID_CALENDAR_FIRST + 2);
    EXPECT_FALSE(m_B->m_Enabled);
    Command(ID_CALENDAR_FIRST + 1);
    EXPECT_EQ(m_Scripts.Told(), std::vector<std::string>{"1004:calendar=B;state=disabled;"});

    // The calendars menu leaves a gap for the missing calendar; "Enable all"
    // stays on while a configured name has no calendar.
    std::unique_ptr<CContextMenu> menu(m_Control->CreateCalendarsMenu());
    EXPECT_EQ(Layout(menu.get()), (std::vector<std::string>{"A 400", "B 402", "-", "Enable all calendars 498",
                                                            "Disable all calendars 499"}));
    EXPECT_TRUE(menu->IsChecked(400));
    EXPECT_FALSE(menu->IsChecked(402));
    EXPECT_TRUE(menu->IsEnabled(ID_ENABLE_ALL_CALENDARS));
    EXPECT_TRUE(menu->IsEnabled(ID_DISABLE_ALL_CALENDARS));

    Command(ID_ENABLE_ALL_CALENDARS);
    EXPECT_TRUE(m_A->m_Enabled && m_B->m_Enabled);
    EXPECT_EQ(m_A->m_Reads, 1);
    EXPECT_EQ(m_B->m_Initializes, 1);
    std::unique_ptr<CContextMenu> all(m_Control->CreateCalendarsMenu());
    EXPECT_TRUE(all->IsEnabled(ID_ENABLE_ALL_CALENDARS));
    Command(ID_DISABLE_ALL_CALENDARS);
    EXPECT_FALSE(m_A->m_Enabled || m_B->m_Enabled);
    std::unique_ptr<CContextMenu> none(m_Control->CreateCalendarsMenu());
    EXPECT_FALSE(none->IsEnabled(ID_DISABLE_ALL_CALENDARS));
    EXPECT_EQ(m_Scripts.Told().size(), 5u);
    // The state is in the settings file at once.
    EXPECT_EQ(m_Model->GetPendingSaves(), 0);

    m_Model->m_CalendarNames.Clear();
    std::unique_ptr<CContextMenu> empty(m_Control->CreateCalendarsMenu());
    EXPECT_FALSE(empty->IsEnabled(ID_ENABLE_ALL_CALENDARS));
    EXPECT_FALSE(empty->IsEnabled(ID_DISABLE_ALL_CALENDARS));
}

// Turning calendars off drops their items. With at least the store's slice
// threshold of stored items the drop runs in slices, one per store work
// timer event, the items shown until the last one; otherwise at once.
// Either way the store ends as clearing each calendar at once leaves it.
TEST_F(ControlCommands, TurningCalendarsOffDropsTheirItemsInSlicesWhenTheStoreIsLarge)
{
    struct Case
    {
        const char* m_Name;
        int m_Command;
        size_t m_SliceFrom;
        std::vector<std::string> m_Left;
    };
    const Case cases[] = {
        {"one calendar, sliced", ID_CALENDAR_FIRST, 1, {"b", "both"}},
        {"every calendar, sliced", ID_DISABLE_ALL_CALENDARS, 1, {}},
        {"one calendar, small store", ID_CALENDAR_FIRST, 4096, {"b", "both"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        m_A->m_Enabled = true;
        m_B->m_Enabled = true;
        const std::pair<const char*, CHandlerArray> items[] = {
            {"a", {m_A}}, {"b", {m_B}}, {"both", {m_A, m_B}}};
        for (const auto& item : items)
            m_Store.AddComponent(icalcomponent_new_from_string(
                                     (std::string("BEGIN:VEVENT\r\nUID:") + item.first +
                                      "\r\nDTSTART:20260311T090000\r\nEND:VEVENT\r\n")
                                         .c_str()),
                                 item.second, 0);
        bool written = true;
        m_Store.FlushComponents(written);
        ASSERT_EQ(m_Store.m_Components.size(), 3u);
        m_Store.m_SliceFrom = c.m_SliceFrom;
        const bool sliced = c.m_SliceFrom == 1;

        Command(c.m_Command);
        EXPECT_FALSE(m_A->m_Enabled);
        EXPECT_EQ(m_Store.IsWorking(), sliced);
        if (sliced)
        {
            EXPECT_EQ(m_Store.m_Components.size(), 3u) << "shown until the last slice";
            EXPECT_EQ(m_Store.GetComponent(wxString("both"))->m_Calendars.size(), 2u);
        }
        const size_t redraws = m_Application.m_Redraws.size();
        for (int i = 0; i < 100 && m_Store.IsWorking(); i++)
            Fire(CControlWindow::TIMER_STORE_WORK);
        EXPECT_FALSE(m_Store.IsWorking());
        if (sliced)
        {
            // After the last slice, the days the calendar will ask for are
            // worked out at one timer event, the windows read what they
            // show at the next and are drawn at the one after.
            for (int step = 0; step < 2; step++)
            {
                EXPECT_EQ(m_Application.m_Redraws.size(), redraws);
                EXPECT_TRUE(m_Control->IsTimerRunning(CControlWindow::TIMER_STORE_WORK));
                Fire(CControlWindow::TIMER_STORE_WORK);
                Pump();
            }
            EXPECT_EQ(m_Application.m_Redraws.size(), redraws);
            EXPECT_TRUE(m_Control->IsTimerRunning(CControlWindow::TIMER_STORE_WORK));
            Fire(CControlWindow::TIMER_STORE_WORK);
            EXPECT_EQ(m_Application.m_Redraws.size(), redraws + 1) << "drawn again once the items are gone";
            Fire(CControlWindow::TIMER_STORE_WORK);
            EXPECT_EQ(m_Application.m_Redraws.size(), redraws + 1);
        }
        std::vector<std::string> left;
        for (const auto& entry : m_Store.m_Components)
            left.push_back(std::string(entry.first.utf8_str()));
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.m_Left);
        if (CalendarComponent* both = m_Store.GetComponent(wxString("both")))
        {
            EXPECT_EQ(both->m_Calendars, CHandlerArray{m_B});
        }
        m_Store.Clear(wxString(), false);
        m_Store.WaitForFreeing();
    }
}

// Notes the events of one timer id, which go on as before.
class TimerEventNotes : public wxEventFilter
{
public:
    TimerEventNotes(int id, std::vector<std::string>& notes) : m_Id(id), m_Notes(notes)
    {
        wxEvtHandler::AddFilter(this);
    }
    ~TimerEventNotes() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_TIMER && event.GetId() == m_Id)
            m_Notes.push_back("step");
        return Event_Skip;
    }

private:
    int m_Id;
    std::vector<std::string>& m_Notes;
};

// An event posted while a step of the store's work ran (as the
// single-instance channel posts a request) is handled before the next step,
// even when the step outlasted the timer's interval: due timers come before
// the main loop's idle pass, which handles posted events.
TEST_F(ControlCommands, EventsPostedDuringAStoreStepAreHandledBeforeTheNextStep)
{
    m_Store.AddComponent(
        icalcomponent_new_from_string("BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260311T090000\r\nEND:VEVENT\r\n"),
        {m_A}, 0);
    bool written = true;
    m_Store.FlushComponents(written);
    m_Store.m_SliceFrom = 1;
    std::vector<std::string> notes;
    const TimerEventNotes steps(CControlWindow::TIMER_STORE_WORK, notes);
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    auto runUntil = [&loop](auto done)
    {
        const long long deadline = wxGetLocalTimeMillis().GetValue() + 5000;
        while (!done() && wxGetLocalTimeMillis().GetValue() < deadline)
            loop.DispatchTimeout(10);
    };

    Command(ID_CALENDAR_FIRST);
    ASSERT_TRUE(m_Store.IsWorking());
    runUntil([&] { return !notes.empty(); });
    ASSERT_FALSE(m_Store.IsWorking()) << "one slice took the one item";
    const size_t redraws = m_Application.m_Redraws.size();
    // The slice took longer than the timer's interval.
    wxMilliSleep(5);
    wxTheApp->CallAfter([&notes] { notes.push_back("posted"); });
    runUntil([&] { return m_Application.m_Redraws.size() > redraws; });
    EXPECT_EQ(notes, (std::vector<std::string>{"step", "posted", "step", "step", "step"}))
        << "the days are worked out at one step, the windows read at the next and drawn at the one after";
    EXPECT_EQ(m_Application.m_Redraws.size(), redraws + 1);
    m_Store.Clear(wxString(), false);
    m_Store.WaitForFreeing();
}

TEST_F(ControlCommands, WindowVisibilityIsWrittenPerWindow)
{
    for (const char* id : {"Cal", "Clock", "List", "Cal.2", "Notes"})
        AddWindow(m_Dusk, id);
    Command(ID_HIDE_ALL_WINDOWS);
    for (CWindowContainer* window : m_Skins.m_Windows)
        EXPECT_FALSE(m_Model->m_WindowVisible.Get("Dusk", window->GetWindowID()));
    EXPECT_EQ(m_Application.m_Redraws.size(), 1u);
    Command(ID_WINDOW_VISIBLE_FIRST + 3);
    EXPECT_TRUE(m_Model->m_WindowVisible.Get("Dusk", "Cal.2"));
    EXPECT_FALSE(m_Model->m_WindowVisible.Get("Dusk", "Cal"));
    Command(ID_SHOW_ALL_WINDOWS);
    for (CWindowContainer* window : m_Skins.m_Windows)
        EXPECT_TRUE(m_Model->m_WindowVisible.Get("Dusk", window->GetWindowID()));
    EXPECT_EQ(m_Application.m_Redraws.size(), 3u);
    EXPECT_EQ(m_Model->GetPendingSaves(), 0);
}

TEST_F(ControlCommands, TheWindowsMenuNumbersWindowsAndBooleanVariables)
{
    InstallSkin();
    AddWindow(m_Dusk, "Cal");
    AddWindow(m_Dusk, "Clock");
    m_Skins.m_Windows.push_back(nullptr); // an empty slot keeps its index
    AddWindow(m_Dusk, "List.2");
    m_Model->m_WindowVisible.Set("Dusk", "Clock", false);
    m_Model->WriteVariable("Dusk", "Cal", "b", "true");

    std::unique_ptr<CContextMenu> menu(m_Control->CreateWindowsMenu());
    EXPECT_EQ(Layout(menu.get()), (std::vector<std::string>{"Cal>", "Clock>", "List.2>", "-", "Show all windows 548",
                                                            "Hide all windows 549"}));
    wxMenu* cal = Submenu(menu.get(), "Cal");
    ASSERT_NE(cal, nullptr);
    // Booleans only, by name; the user's value checks them.
    EXPECT_EQ(Layout(cal), (std::vector<std::string>{"Visible 500", "a 900", "b 901", "-", "More settings... 550"}));
    EXPECT_TRUE(cal->IsChecked(500));
    EXPECT_TRUE(cal->IsChecked(900));
    EXPECT_TRUE(cal->IsChecked(901));
    wxMenu* clock = Submenu(menu.get(), "Clock");
    EXPECT_EQ(Layout(clock), (std::vector<std::string>{"Visible 501", "-", "More settings... 551"}));
    EXPECT_FALSE(clock->IsChecked(501));
    wxMenu* list = Submenu(menu.get(), "List.2");
    EXPECT_EQ(Layout(list), (std::vector<std::string>{"Visible 503", "show week numbers 902", "-",
                                                       "More settings... 553"}));
    EXPECT_TRUE(menu->IsEnabled(ID_SHOW_ALL_WINDOWS));
    EXPECT_TRUE(menu->IsEnabled(ID_HIDE_ALL_WINDOWS));

    // Without the tray icon the two all-window items are not offered.
    m_Model->m_ShowTrayIcon.m_Value = false;
    std::unique_ptr<CContextMenu> bare(m_Control->CreateWindowsMenu());
    EXPECT_EQ(bare->FindItem(ID_SHOW_ALL_WINDOWS), nullptr);

    // 901 toggles "b" of "Cal" and nothing else, then the settings refresh.
    Command(901);
    EXPECT_EQ(m_Model->ReadVariable("Dusk", "Cal", "b"), "false");
    EXPECT_EQ(m_Model->ReadVariable("Dusk", "Cal", "a"), "");
    // 902 is the first boolean of the third window, an instance; its skin
    // declares it with "0", so the toggle writes "1".
    Command(902);
    EXPECT_EQ(m_Model->ReadVariable("Dusk", "List.2", "show_week_numbers"), "1");
    // "1" is on: it shows checked and the next toggle turns it off.
    std::unique_ptr<CContextMenu> again(m_Control->CreateWindowsMenu());
    wxMenu* list2 = Submenu(again.get(), "List.2");
    ASSERT_NE(list2, nullptr);
    EXPECT_TRUE(list2->IsChecked(902));
    again.reset();
    Command(902);
    EXPECT_EQ(m_Model->ReadVariable("Dusk", "List.2", "show_week_numbers"), "0");
    Pump();
    EXPECT_EQ(m_Application.m_Refreshes, (std::vector<bool>{true, true, true}));
    // A number beyond the variables only refreshes.
    Command(950);
    Pump();
    EXPECT_EQ(m_Application.m_Refreshes.size(), 4u);
}

TEST_F(ControlCommands, WindowSettingsGoThroughTheDialogs)
{
    AddWindow(m_Dusk, "Cal");
    Command(ID_WINDOW_SETTINGS_FIRST);
    Command(ID_WINDOW_SETTINGS_FIRST + 1); // no such window
    Command(ID_TODAY_SETTINGS);             // no Today window
    EXPECT_EQ(m_Dialogs.m_Calls, std::vector<wxString>{"settings Dusk - Cal Dusk Cal 0x1f"});
}

TEST_F(ControlCommands, ConfirmedWindowSettingsWaitForAnOpenOptionsDialog)
{
    wxCommandEvent confirmed(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_UPDATE_SKIN_SETTINGS);
    wxDialog settings(nullptr, wxID_ANY, "S - W");
    confirmed.SetEventObject(&settings);
    // Without an options dialog the refresh follows at once.
    m_Control->OnUpdateSkinSettings(confirmed);
    Pump();
    EXPECT_EQ(m_Application.m_Refreshes.size(), 1u);

    // An open options dialog is not closed under the user: the settings
    // are stored, the refresh waits until it has gone, and runs once.
    wxDialog* options = new wxDialog(nullptr, wxID_ANY, "Options", wxDefaultPosition, wxDefaultSize,
                                     wxDEFAULT_DIALOG_STYLE, "Options");
    m_Control->OnUpdateSkinSettings(confirmed);
    m_Control->OnUpdateSkinSettings(confirmed);
    Pump();
    EXPECT_EQ(m_Application.m_Refreshes.size(), 1u);
    EXPECT_EQ(std::count(m_Dialogs.m_Calls.begin(), m_Dialogs.m_Calls.end(), "store"), 3);
    options->Destroy();
    wxTheApp->ProcessIdle(); // the deferred deletion
    Pump();
    EXPECT_EQ(m_Application.m_Refreshes.size(), 2u);
}

TEST_F(ControlCommands, DialogsEditorsAndHelpAreAskedFor)
{
    m_Control->m_MenuText = "Dusk::Agenda";
    m_Control->SetMenuDate(wxDateTime(12, wxDateTime::Mar, 2026));
    Command(ID_NEW_EVENT);
    EXPECT_EQ(m_Control->m_MenuText, "");
    m_Control->m_MenuText = "Dusk::Tasks";
    m_Control->m_MenuGrouping = TODO_SORT_PRIORITY;
    m_Control->m_MenuGroupValue = wxVariant(5L);
    Command(ID_NEW_TODO);
    m_Control->m_MenuGUIDs.Add("parent");
    Command(ID_NEW_SUBTASK);
    Command(ID_EDIT_ITEM_FIRST + 3); // beyond the list
    Command(ID_OPTIONS);
    Command(wxID_ABOUT);
    Command(ID_MANAGER);
    Command(ID_SHOW_DEBUG_WINDOW);
    const std::vector<wxString> calls = {
        "event new 2026-03-12T00:00:00 1 Dusk::Agenda", "todo new 5 5 Dusk::Tasks ", "todo new 5 5  parent",
        "dialog 0", "dialog 1", "dialog 2", "dialog 3"};
    EXPECT_EQ(m_Dialogs.m_Calls, calls);

    Command(ID_HELP);
    Command(wxID_HELP, nullptr, "user/options.html#calendars");
    EXPECT_EQ(m_Application.m_Help, (std::vector<wxString>{"user/main.html", "user/options.html#calendars"}));
    Command(ID_REFRESH);
    Pump();
    EXPECT_EQ(m_Application.m_Refreshes, std::vector<bool>{true});
    Command(wxID_EXIT);
    EXPECT_EQ(m_Application.m_Exits, 1);
}

TEST_F(ControlCommands, ThePopupMenuFollowsShowFullMenusAndShift)
{
    CWindowContainer* window = AddWindow(m_Dusk, "Cal");
    MenuItem* item = new MenuItem(&m_Dusk, window, wxRect(10, 10, 50, 50), wxString());
    window->AddItem(item);
    const wxPoint inside(20, 20);
    const wxPoint outside(100, 100);

    const std::vector<std::string> program = {
        "About 104", "Help 116", "-", "New event 102", "New task 105", "-", "Windows>", "Calendars>",
        "Choose month>", "-", "Refresh 103", "Options... 100", "Manager... 108"};
    auto with = [&](std::vector<std::string> middle)
    {
        std::vector<std::string> all = program;
        all.insert(all.end(), middle.begin(), middle.end());
        all.push_back("-");
        all.push_back("Exit 117");
        return all;
    };

    const struct
    {
        int full;
        bool shift;
        bool onItem;
        bool force;
        const char* expected; // "item", "program", "program+item" or "none"
    } cases[] = {
        {0, false, true, false, "item"},         {0, true, true, false, "program+item"},
        {0, false, false, false, "program"},     {1, false, true, false, "program+item"},
        {1, false, false, false, "program"},     {2, false, true, false, "item"},
        {2, false, false, false, "none"},        {2, true, true, false, "none"},
        {2, false, false, true, "program"},
    };
    for (const auto& c : cases)
    {
        m_Model->m_ShowFullMenus.m_Value = c.full;
        c_Shift = c.shift;
        m_Control->SetMenuDate(wxDateTime(1, wxDateTime::Jan, 2026));
        wxMenu* menu = m_Control->CreateMenu(window, c.onItem ? inside : outside, c.force);
        const std::string expected = c.expected;
        const std::string label = std::to_string(c.full) + (c.shift ? " shift" : "") + (c.onItem ? " item" : "");
        // The menu context is reset before the items are asked.
        EXPECT_FALSE(m_Control->m_MenuDate.IsValid()) << label;
        EXPECT_EQ(m_Control->m_MenuGrouping, 9) << label;
        if (expected == "none")
            EXPECT_EQ(menu, nullptr) << label;
        else if (expected == "item")
            EXPECT_EQ(Layout(menu), std::vector<std::string>{"Edit event 118"}) << label;
        else if (expected == "program")
            EXPECT_EQ(Layout(menu), with({})) << label;
        else
        {
            EXPECT_EQ(Layout(menu), with({"-", "Events>"})) << label;
            EXPECT_EQ(Layout(Submenu(menu, "Events")), std::vector<std::string>{"Edit event 118"});
        }
        m_Control->DeleteMenu(menu);
    }

    // The item may name the submenu; the tray's menu (no window) is the
    // program's; a schedule window chooses days instead of months.
    m_Model->m_ShowFullMenus.m_Value = 1;
    item->m_Title = "Tasks";
    wxMenu* titled = m_Control->CreateMenu(window, inside, false);
    EXPECT_NE(Submenu(titled, "Tasks"), nullptr);
    m_Control->DeleteMenu(titled);
    window->SetScheduleDayCount(1);
    wxMenu* days = m_Control->CreateMenu(window, outside, false);
    EXPECT_NE(Submenu(days, "Choose day"), nullptr);
    EXPECT_EQ(Submenu(days, "Choose month"), nullptr);
    m_Control->DeleteMenu(days);
    wxMenu* tray = m_Control->CreateMenu(nullptr, wxPoint(0, 0), true);
    EXPECT_EQ(Layout(tray), with({}));
    // The program's pictures come from the resource archive.
    EXPECT_TRUE(tray->FindItem(ID_ABOUT)->GetBitmap().IsOk());
    EXPECT_TRUE(tray->FindItem(ID_EXIT)->GetBitmap().IsOk());
    m_Control->DeleteMenu(tray);
}

TEST_F(ControlCommands, TheWindowScaleIsTakenOutBeforeTheItemsAreAsked)
{
    CWindowContainer* window = AddWindow(m_Dusk, "Cal");
    MenuItem* item = new MenuItem(&m_Dusk, window, wxRect(10, 10, 50, 50), wxString());
    window->AddItem(item);
    m_Model->m_WindowScale.Set("Dusk", "Cal", 200);
    // (100, 100) on the shown window is (50, 50) in the skin: inside.
    wxMenu* menu = m_Control->CreateMenu(window, wxPoint(100, 100), false);
    ASSERT_EQ(item->m_Asked.size(), 1u);
    EXPECT_EQ(item->m_Asked[0], wxPoint(50, 50));
    m_Control->DeleteMenu(menu);
}

TEST_F(ControlCommands, DebugAndScriptItemsAndTheirReturn)
{
    const int mask = CLog::c_Mask;
    CLog::c_Mask |= LOG_DEBUG;
    wxMenu* registered = new wxMenu;
    registered->Append(10000, "Sync now");
    registered->Append(10001, "Clear cache");
    wxArrayString keys;
    keys.Add("sync");
    keys.Add("clear");
    m_Control->GetScripts()->RegisterMenu(registered, keys, 7);
    wxMenu* empty = new wxMenu;
    m_Control->GetScripts()->RegisterMenu(empty, wxArrayString(), 8);

    wxMenu* menu = m_Control->CreateMenu(nullptr, wxPoint(0, 0), true);
    std::vector<std::string> layout = Layout(menu);
    const std::vector<std::string> tail = {"-", "Show debug log 120", "Show debug window 121", "-",
                                           "Sync now 10000", "Clear cache 10001", "-", "Exit 117"};
    ASSERT_GE(layout.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(layout.end() - tail.size(), layout.end()), tail);
    EXPECT_TRUE(dynamic_cast<CContextMenu*>(menu)->HasScriptItems());
    EXPECT_EQ(registered->GetMenuItemCount(), 0u);
    m_Control->DeleteMenu(menu);
    // The registered menu has its items back, in order.
    EXPECT_EQ(Layout(registered), (std::vector<std::string>{"Sync now 10000", "Clear cache 10001"}));
    CLog::c_Mask = mask;

    // A script item's command reaches the scripts only from a menu that
    // lends them.
    CContextMenu plain;
    Command(10005, &plain);
    EXPECT_EQ(m_Control->GetScripts()->GetLastMenuID(), 10005);
}

TEST_F(ControlCommands, TheMonthsMenuAndTheMenuBar)
{
    std::unique_ptr<CContextMenu> months(m_Control->CreateMonthsMenu());
    std::vector<std::string> layout = Layout(months.get());
    ASSERT_EQ(layout.size(), 18u);
    EXPECT_EQ(layout[0], "Current Month 130");
    EXPECT_EQ(layout[5], "-");
    EXPECT_EQ(layout[6], "January 2026 135");
    EXPECT_EQ(layout[17], "December 2026 146");
    EXPECT_TRUE(months->FindItem(ID_JANUARY + 2)->GetBitmap().IsOk()); // date_3.png

    m_Control->CreateMenuBar();
    wxMenuBar* bar = m_Control->GetMenuBarObject();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabelText(0), "File");
    EXPECT_EQ(Layout(bar->GetMenu(0)), (std::vector<std::string>{"New event 102", "New task 105", "-", "Refresh 103",
                                                                 "Options... 5022", "Manager... 108", "Exit 5006"}));
    EXPECT_EQ(bar->GetMenuLabelText(1), "View");
    EXPECT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 18u);
    EXPECT_EQ(Layout(bar->GetMenu(2)), (std::vector<std::string>{"About... 5014", "Open help\tCtrl+? 5009"}));

    m_Control->EnableMenuBar(false);
    EXPECT_FALSE(bar->IsEnabled(ID_NEW_EVENT));
    EXPECT_FALSE(bar->IsEnabled(ID_JANUARY));
    EXPECT_TRUE(bar->IsEnabled(wxID_ABOUT));
    m_Control->EnableMenuBar(true);
    EXPECT_TRUE(bar->IsEnabled(ID_NEW_EVENT));
    // A refresh builds the bar anew.
    m_Control->CreateMenuBar();
    EXPECT_NE(m_Control->GetMenuBarObject(), nullptr);
}
} // namespace
