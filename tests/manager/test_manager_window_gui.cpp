// The manager window over two calendar files: opened once by command 108,
// events and tasks, instance modes, the sort menu, the search field typed
// key by key, a double click that opens the editor, store changes that are
// rebuilt once, and the commands that other dialogs carry out.
#include "../shell/ShellTestSupport.h"
#include "ManagerTestSupport.h"
#include "XServerProbe.h"

#include <wx/menu.h>

namespace
{
class ManagerWindow : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        InstallTwoCalendars();
    }
};
} // namespace

TEST_F(ManagerWindow, Command108OpensOneManagerAndASecondRequestRaisesIt)
{
    EXPECT_EQ(ManagerCount(), 0);
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsShown());
    EXPECT_EQ(manager->GetName(), "NewManager");
    EXPECT_TRUE(manager->GetTitle().StartsWith("Manager .:. "));
    EXPECT_EQ(OpenManager(), manager);
    EXPECT_EQ(ManagerCount(), 1);
    // Closed, the next command makes a new one, also before the closed one
    // is deleted at the next idle time.
    manager->GetSearchField()->SetValue("dentist");
    manager->Close(true);
    EXPECT_EQ(ManagerCount(), 0);
    CDialogNewManager* next = OpenManager();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(Leaving(next));
    EXPECT_NE(next, manager);
    EXPECT_EQ(next->GetSearchField()->GetValue(), "");
    EXPECT_EQ(ManagerCount(), 1);
}

TEST_F(ManagerWindow, EventsAndTasksViews)
{
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    // Events first, by start time, with the row count.
    EXPECT_FALSE(manager->IsShowingTasks());
    EXPECT_EQ(Shown(manager), std::vector<std::string>({"meeting", "lunch", "dentist", "review"}));
    EXPECT_EQ(Details(manager), "Total: 4 (Selected: 0)");
    EXPECT_EQ(manager->GetToolButton(1017)->GetLabel(), "Sort by start time");

    // Tasks by due time, sub-tasks under their parent.
    Click(manager, 101);
    EXPECT_TRUE(manager->IsShowingTasks());
    EXPECT_EQ(Shown(manager), std::vector<std::string>({"milk", "report", "draft"}));
    EXPECT_EQ(manager->GetList()->GetShownRow(2)->depth, 1);
    EXPECT_EQ(manager->GetToolButton(1017)->GetLabel(), "Sort by due time");
    EXPECT_EQ(Details(manager), "Total: 3 (Selected: 0)");

    Click(manager, 100);
    EXPECT_EQ(Shown(manager).size(), 4u);
}

TEST_F(ManagerWindow, SelectionEnablesTheCommandsAndCountsInTheDetails)
{
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    for (int id : {1007, 1006, 1011, 1012, 1013})
    {
        EXPECT_FALSE(manager->GetToolButton(id)->enabled) << id;
        EXPECT_FALSE(manager->GetMenuBar()->IsEnabled(id)) << id;
    }
    EXPECT_TRUE(manager->GetToolButton(1010)->enabled);
    manager->GetList()->Select(1, true);
    wxCommandEvent selected(wxEVT_LISTBOX, 1003);
    manager->GetEventHandler()->ProcessEvent(selected);
    for (int id : {1007, 1006, 1011, 1012, 1013})
    {
        EXPECT_TRUE(manager->GetToolButton(id)->enabled) << id;
        EXPECT_TRUE(manager->GetMenuBar()->IsEnabled(id)) << id;
    }
    EXPECT_EQ(Details(manager), "Total: 4 (Selected: 1)");
}

TEST_F(ManagerWindow, InstanceModesMoveTheWeeklyEventAndAreRemembered)
{
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetInstanceMode(), 1014);
    EXPECT_TRUE(manager->GetToolButton(1014)->selected);
    const auto startOf = [&](const char* uid)
    {
        CComponentListBox* list = manager->GetList();
        for (size_t i = 0; i < list->GetShownCount(); i++)
            if (list->GetItemGuid(i) == uid)
                return list->GetShownRow(i)->start;
        return wxDateTime();
    };
    EXPECT_EQ(startOf("meeting"), Local(2026, 3, 3, 9, 0));
    manager->GetSearchField()->SetValue("meet");
    Click(manager, 1016);
    // Switching clears the search; the past lunch is not upcoming.
    EXPECT_EQ(manager->GetSearchField()->GetValue(), "");
    EXPECT_TRUE(manager->GetToolButton(1016)->selected);
    EXPECT_FALSE(manager->GetToolButton(1014)->selected);
    EXPECT_EQ(startOf("meeting"), Local(2026, 3, 17, 9, 0));
    EXPECT_EQ(Shown(manager), std::vector<std::string>({"dentist", "meeting", "review"}));
    EXPECT_EQ(m_Model->m_ManagerActiveFilter.m_Value, 1016);
    // Current: this week's meeting ended at 10:00, before now (10:05).
    Click(manager, 1015);
    EXPECT_EQ(startOf("meeting"), Local(2026, 3, 17, 9, 0));
    EXPECT_EQ(Shown(manager), std::vector<std::string>({"lunch", "dentist", "meeting", "review"}));
}

TEST_F(ManagerWindow, SortMenuChoosesTheKeyAndReverseKeepsIt)
{
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    MenuCommand(manager, 1023);
    EXPECT_EQ(m_Model->m_ManagerEventSortColumn.m_Value, 3);
    EXPECT_EQ(manager->GetToolButton(1017)->GetLabel(), "Sort by summary");
    EXPECT_EQ(Shown(manager), std::vector<std::string>({"dentist", "lunch", "review", "meeting"}));
    MenuCommand(manager, 1018);
    EXPECT_EQ(m_Model->m_ManagerEventSortColumn.m_Value, -3);
    EXPECT_EQ(Shown(manager), std::vector<std::string>({"meeting", "review", "lunch", "dentist"}));
    // A new key keeps the direction; the caption does not show it.
    MenuCommand(manager, 1021);
    EXPECT_EQ(m_Model->m_ManagerEventSortColumn.m_Value, -1);
    EXPECT_EQ(manager->GetToolButton(1017)->GetLabel(), "Sort by start time");
    EXPECT_EQ(Shown(manager), std::vector<std::string>({"review", "dentist", "lunch", "meeting"}));
    // The task list has its own key; key 2 reads "due" there.
    Click(manager, 101);
    MenuCommand(manager, 1022);
    EXPECT_EQ(m_Model->m_ManagerTodoSortColumn.m_Value, 2);
    EXPECT_EQ(manager->GetToolButton(1017)->GetLabel(), "Sort by due time");
    Click(manager, 100);
    EXPECT_EQ(manager->GetToolButton(1017)->GetLabel(), "Sort by start time");
}

TEST_F(ManagerWindow, ASearchTypedKeyByKeyNarrowsTheList)
{
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    wxTextCtrl* search = manager->GetSearchField();
    size_t before = manager->GetList()->GetShownCount();
    const char* typed[] = {"e", "en", "ent", "enti", "entis"};
    for (const char* text : typed)
    {
        search->SetValue(text);
        const size_t now = manager->GetList()->GetShownCount();
        EXPECT_LE(now, before) << text;
        before = now;
    }
    EXPECT_EQ(Shown(manager), std::vector<std::string>({"dentist"}));
    EXPECT_EQ(Details(manager), "Total: 1 (Selected: 0)");
    // Keys, and the clear button.
    search->SetValue("category:work");
    EXPECT_EQ(Shown(manager), std::vector<std::string>({"meeting"}));
    wxWindow* clear = manager->FindWindow(102);
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->IsShown());
    Click(manager, 102);
    EXPECT_EQ(search->GetValue(), "");
    EXPECT_FALSE(clear->IsShown());
    EXPECT_EQ(Shown(manager).size(), 4u);
    // The list's icon menus filter through the search field.
    wxCommandEvent filter(wxEVT_CUSTOM_EVENT, 2014);
    filter.SetString("location:room");
    manager->GetEventHandler()->ProcessEvent(filter);
    EXPECT_EQ(search->GetValue(), "location:room");
    EXPECT_EQ(Shown(manager), std::vector<std::string>({"meeting"}));
}

TEST_F(ManagerWindow, ADoubleClickOpensTheEditorOfTheRow)
{
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    const std::vector<std::string> shown = Shown(manager);
    const size_t row = std::find(shown.begin(), shown.end(), "dentist") - shown.begin();
    ASSERT_LT(row, shown.size());
    wxCommandEvent click(wxEVT_LISTBOX_DCLICK, 1003);
    click.SetInt(static_cast<int>(row));
    manager->GetEventHandler()->ProcessEvent(click);
    const std::vector<CDialogComponent*> editors = OpenEditors();
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0]->GetComponentUid(), "dentist");
    EXPECT_EQ(Text(editors[0], CDialogComponent::ID_SUMMARY), "Dentist");
    // A second double click raises the same editor.
    manager->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(OpenEditors().size(), 1u);
}

TEST_F(ManagerWindow, StoreChangesInABurstAreRebuiltOnceKeepingTheSelection)
{
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    manager->GetList()->Select(2, true);
    const wxString selected = manager->GetList()->GetItemGuid(2);
    manager->GetSearchField()->SetValue("e");
    const int rebuilds = manager->GetRebuildCount();
    for (int i = 0; i < 20; i++)
        PostCustomEvent(manager, 2009, wxString());
    xprobe::PumpFor(100);
    EXPECT_EQ(manager->GetRebuildCount(), rebuilds) << "not before the burst settles";
    xprobe::WaitFor([&] { return manager->GetRebuildCount() > rebuilds; }, 2000);
    xprobe::PumpFor(600);
    EXPECT_EQ(manager->GetRebuildCount(), rebuilds + 1);
    EXPECT_EQ(manager->GetList()->GetSelectedItemGuids(), wxArrayString(1, selected));
    EXPECT_EQ(manager->GetList()->GetFilterText(), "e");
    // Hidden, the manager waits; shown again, it catches up once.
    manager->Hide();
    PostCustomEvent(manager, 2009, wxString());
    xprobe::PumpFor(600);
    EXPECT_EQ(manager->GetRebuildCount(), rebuilds + 1);
    manager->Show();
    xprobe::WaitFor([&] { return manager->GetRebuildCount() > rebuilds + 1; }, 2000);
    EXPECT_EQ(manager->GetRebuildCount(), rebuilds + 2);
}

TEST_F(ManagerWindow, RowsMadeInStepsShowTheSameListAndKeepTheSelection)
{
    // A large store's rows are made a few at a time between the main loop's
    // other work; until all are made the list shows what it showed before.
    struct StepGuard
    {
        ~StepGuard() { CDialogNewManager::c_TestStepRows = 0; }
    } guard;
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    const std::vector<std::string> whole = Shown(manager);
    manager->GetList()->Select(2, true);
    const wxString selected = manager->GetList()->GetItemGuid(2);
    manager->GetSearchField()->SetValue("e");
    const std::vector<std::string> filtered = Shown(manager);

    CDialogNewManager::c_TestStepRows = 1;
    const int rebuilds = manager->GetRebuildCount();
    manager->RefreshList(true);
    EXPECT_TRUE(manager->IsBuilding());
    EXPECT_EQ(Shown(manager), filtered);
    ASSERT_TRUE(xprobe::WaitFor([&] { return !manager->IsBuilding(); }, 2000));
    EXPECT_EQ(manager->GetRebuildCount(), rebuilds + 1);
    EXPECT_EQ(Shown(manager), filtered);
    EXPECT_EQ(manager->GetList()->GetSelectedItemGuids(), wxArrayString(1, selected));
    EXPECT_EQ(manager->GetList()->GetFilterText(), "e");

    // Begun afresh (the other view and back): text typed while the rows
    // are made filters them once they are shown.
    Click(manager, 101);
    Click(manager, 100);
    EXPECT_TRUE(manager->IsBuilding());
    manager->GetSearchField()->SetValue("dent");
    ASSERT_TRUE(xprobe::WaitFor([&] { return !manager->IsBuilding(); }, 2000));
    EXPECT_EQ(Shown(manager), std::vector<std::string>({"dentist"}));
    manager->GetSearchField()->SetValue("");
    EXPECT_EQ(Shown(manager), whole);
}

TEST_F(ManagerWindow, RowsReadTheRestOfTheirItemsSoonAfterTheyAreListed)
{
    // Rows read what they only draw or filter by a part at a time once
    // they are listed, also those that were never drawn.
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    manager->Hide();
    manager->RefreshList(true);
    EXPECT_FALSE(manager->GetList()->AreRowsComplete());
    EXPECT_TRUE(xprobe::WaitFor([&] { return manager->GetList()->AreRowsComplete(); }, 2000));
    manager->Show();
}

TEST_F(ManagerWindow, EscapeClosesAndTheGeometryIsKept)
{
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    manager->GetEventHandler()->ProcessEvent(escape);
    Pump([] { return ManagerCount() == 0; });
    EXPECT_EQ(ManagerCount(), 0);
    EXPECT_NE(ReadFile(m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini").find("NewManager"),
              std::string::npos);
}

TEST_F(ManagerWindow, PrintAndChangeFieldsOpenTheirDialogs)
{
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    // Printing a list and changing fields in bulk are dialogs of their own,
    // which the window asks the shell for.
    FakeShellDialogs dialogs;
    IShellDialogs* previous = GetShellDialogs();
    SetShellDialogs(&dialogs);
    manager->GetList()->Select(0, true);
    MenuCommand(manager, 2005);
    MenuCommand(manager, 1013);
    SetShellDialogs(previous);
    ASSERT_EQ(dialogs.m_Calls.size(), 2u);
    EXPECT_TRUE(dialogs.m_Calls[0].StartsWith("print ")) << dialogs.m_Calls[0];
    EXPECT_TRUE(dialogs.m_Calls[1].StartsWith("change fields 1 ")) << dialogs.m_Calls[1];
    // The menus the window fills.
    wxMenuBar* bar = manager->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    for (int id : {2005, 2008, 2009, 2004, 1010, 1007, 1006, 1011, 1012, 1013, 2016, 2017, 2018, 2019, 2014, 2000,
                   3000})
        EXPECT_NE(bar->FindItem(id), nullptr) << id;
    // Tool buttons: captions in upper case, "Change fields" on two lines.
    EXPECT_EQ(manager->GetToolButton(1013)->GetDisplayLabel(), "CHANGE\nFIELDS");
    EXPECT_EQ(manager->GetToolButton(1010)->GetDisplayLabel(), "NEW");
}
