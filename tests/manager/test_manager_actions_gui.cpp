// The manager's commands on calendar files: delete (sub-tasks counted,
// read-only items kept), copy and move between calendars (a move leaves the
// source only once the target confirmed its write), the alarm and
// completion resets, and the selection commands. Files are read back by
// python3's icalendar module.
#include "ManagerTestSupport.h"
#include "PendingMoves.h"
#include "XServerProbe.h"

#include <wx/frame.h>
#include <wx/tooltip.h>

#include <gtk/gtk.h>
#include <sys/stat.h>

namespace
{
const char* const c_Tasks =
    "BEGIN:VTODO\r\nUID:report\r\nSUMMARY:Write report\r\nDUE:20260315T170000\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:draft\r\nSUMMARY:Draft outline\r\nRELATED-TO:report\r\nDUE:20260311T170000\r\n"
    "END:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:sources\r\nSUMMARY:Find sources\r\nRELATED-TO:draft\r\nDUE:20260312T170000\r\n"
    "END:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:ping\r\nSUMMARY:Ping\r\nRELATED-TO:pong\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:pong\r\nSUMMARY:Pong\r\nRELATED-TO:ping\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:done\r\nSUMMARY:Done task\r\nDUE:20260309T170000\r\nSTATUS:COMPLETED\r\n"
    "COMPLETED:20260309T100000Z\r\nEND:VTODO\r\n";

const char* const c_Events =
    "BEGIN:VEVENT\r\nUID:dentist\r\nSUMMARY:Dentist\r\nLOCATION:Main street\r\nDTSTART:20260312T150000\r\n"
    "DTEND:20260312T160000\r\nCATEGORIES:Health\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:standup\r\nSUMMARY:Standup\r\nDTSTART:20260311T090000\r\nDTEND:20260311T091500\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Standup\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:standup-2\r\nSUMMARY:standup\r\nDTSTART:20260318T090000\r\nDTEND:20260318T091500\r\n"
    "END:VEVENT\r\n";

const char* const c_Shared = "BEGIN:VEVENT\r\nUID:holiday\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20260406\r\n"
                             "DTEND;VALUE=DATE:20260407\r\nEND:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:fair\r\nSUMMARY:Fair\r\nDTSTART;VALUE=DATE:20260410\r\n"
                             "DTEND;VALUE=DATE:20260411\r\nEND:VEVENT\r\n";

class ManagerCommands : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        Install({{"Home", c_Events}, {"Work", c_Tasks}, {"Shared", c_Shared}}, "", {"Shared"});
        ASSERT_TRUE(Pump(
            [&]
            {
                bool written = true;
                m_Store.FlushComponents(written);
                return m_Store.m_Components.size() == 11;
            }));
        m_Manager = OpenManager();
        ASSERT_NE(m_Manager, nullptr);
    }
    void TearDown() override
    {
        CComponentListBox::c_PopupHook = m_OldHook;
        CPendingMoves::Get().Clear();
        for (const auto& path : m_Paths)
            chmod(path.second.fn_str(), 0600);
        ManagerFixture::TearDown();
    }

    void ShowTasks() { Click(m_Manager, 101); }
    // Selects the rows of the UIDs, and only them.
    void SelectOnly(const std::vector<std::string>& uids)
    {
        CComponentListBox* list = m_Manager->GetList();
        list->DeselectAll();
        for (size_t i = 0; i < list->GetShownCount(); i++)
            if (std::find(uids.begin(), uids.end(), std::string(list->GetItemGuid(i).utf8_str())) != uids.end())
                list->Select(i, true);
        ASSERT_EQ(list->GetSelectedCount(), uids.size());
    }
    int RowOf(const std::string& uid)
    {
        CComponentListBox* list = m_Manager->GetList();
        for (size_t i = 0; i < list->GetShownCount(); i++)
            if (list->GetItemGuid(i) == wxString::FromUTF8(uid.c_str()))
                return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> Uids(const std::string& calendar)
    {
        std::vector<std::string> uids;
        for (const std::string& fact : IcsFacts(m_Paths[calendar]))
        {
            const std::string uid = fact.substr(0, fact.find('|'));
            if (std::find(uids.begin(), uids.end(), uid) == uids.end())
                uids.push_back(uid);
        }
        std::sort(uids.begin(), uids.end());
        return uids;
    }
    // The calendars the store lists the item in.
    std::vector<std::string> CalendarsOf(const char* uid)
    {
        std::vector<std::string> names;
        if (CalendarComponent* item = m_Store.GetComponent(uid))
            for (CCalendarHandler* calendar : item->m_Calendars)
                names.push_back(std::string(calendar->m_Name.utf8_str()));
        return names;
    }
    // The item's lines in the calendar's file, without the stamps a write
    // puts on it.
    std::vector<std::string> Unstamped(const std::string& calendar, const std::string& uid)
    {
        std::vector<std::string> lines = ItemLines(File(calendar), uid);
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& line)
                                   { return line.rfind("LAST-MODIFIED", 0) == 0 || line.rfind("DTSTAMP", 0) == 0; }),
                    lines.end());
        return lines;
    }
    void Send(int id, const wxString& uid, int command)
    {
        wxCommandEvent event(wxEVT_CUSTOM_EVENT, id);
        event.SetString(uid);
        event.SetInt(command);
        m_Manager->GetEventHandler()->ProcessEvent(event);
    }

    CDialogNewManager* m_Manager = nullptr;
    int (*m_OldHook)(wxWindow*, wxMenu&, const wxPoint&) = CComponentListBox::c_PopupHook;
};
} // namespace

TEST_F(ManagerCommands, DeleteCountsSubTasksOnceAndEndsAtACycle)
{
    ShowTasks();
    const struct
    {
        std::vector<std::string> selected;
        const char* question;
    } cases[] = {
        {{"report"}, "Do you want to delete the selected 3 items?"},
        // A sub-task that is selected as well is counted once.
        {{"report", "draft"}, "Do you want to delete the selected 3 items?"},
        {{"sources"}, "Do you want to delete the selected item?"},
        // Two tasks that name each other.
        {{"ping"}, "Do you want to delete the selected 2 items?"},
    };
    for (const auto& each : cases)
    {
        SelectOnly(each.selected);
        m_Shown.clear();
        m_Answers = {5104};
        MenuCommand(m_Manager, 1006);
        ASSERT_EQ(m_Shown.size(), 1u);
        EXPECT_EQ(m_Shown[0].heading, "Vantorelle");
        EXPECT_EQ(m_Shown[0].text, each.question);
    }
    // No: nothing goes. Yes: the task and its sub-tasks leave the list and
    // the file, also those not selected.
    EXPECT_EQ(m_Manager->GetList()->GetAllCount(), 6u);
    const std::string before = File("Work");
    SelectOnly({"report"});
    m_Answers = {5103};
    MenuCommand(m_Manager, 1006);
    EXPECT_EQ(RowOf("report"), -1);
    EXPECT_EQ(RowOf("draft"), -1);
    EXPECT_EQ(RowOf("sources"), -1);
    ASSERT_TRUE(FileChanged("Work", before));
    EXPECT_EQ(Uids("Work"), std::vector<std::string>({"done", "ping", "pong"}));
}

TEST_F(ManagerCommands, DeleteKeepsReadOnlyItemsAndSaysHowMany)
{
    m_Model->m_ShowDeleteConfirmations.m_Value = false;
    SelectOnly({"holiday", "fair", "dentist"});
    const std::string before = File("Home");
    m_Shown.clear();
    MenuCommand(m_Manager, 1006);
    // Without confirmations only the report is shown.
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].heading, "Unable to delete some items.");
    EXPECT_EQ(m_Shown[0].text, "There were 2 read only items which were not deleted.");
    EXPECT_NE(RowOf("holiday"), -1);
    EXPECT_NE(RowOf("fair"), -1);
    EXPECT_EQ(RowOf("dentist"), -1);
    ASSERT_TRUE(FileChanged("Home", before));
    EXPECT_EQ(Uids("Home"), std::vector<std::string>({"standup", "standup-2"}));
    EXPECT_EQ(Uids("Shared"), std::vector<std::string>({"fair", "holiday"}));

    SelectOnly({"fair"});
    m_Shown.clear();
    MenuCommand(m_Manager, 1006);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].text, "The selected item is read only and cannot be deleted.");
}

TEST_F(ManagerCommands, ACalendarWhoseFileCannotBeReadIsNoTargetAndKeepsItsItems)
{
    // Another program left Work's file cut off in its last task.
    const std::string whole = File("Work");
    const std::string cut = whole.substr(0, whole.rfind("END:VTODO"));
    ASSERT_TRUE(WriteFile(m_Paths["Work"], cut));
    CCalendarHandler* work = m_Store.FindHandler("Work");
    ASSERT_TRUE(work->Read());
    ASSERT_TRUE(Pump([&] { return work->RefusesWrites(); }));

    // Not offered for a copy.
    SelectOnly({"dentist"});
    m_Services.m_SingleChoiceAnswer = -1;
    MenuCommand(m_Manager, 1011);
    ASSERT_FALSE(m_Services.m_Messages.empty());
    EXPECT_EQ(m_Services.m_Messages.back().m_Choices, wxArrayString(1, "Home"));

    // Its items stay where they are.
    m_Model->m_ShowDeleteConfirmations.m_Value = false;
    ShowTasks();
    SelectOnly({"ping"});
    m_Shown.clear();
    MenuCommand(m_Manager, 1006);
    ASSERT_EQ(m_Shown.size(), 1u);
    // The task goes with the one it is related to.
    EXPECT_EQ(m_Shown[0].text, "There were 2 read only items which were not deleted.");
    EXPECT_NE(RowOf("ping"), -1);
    EXPECT_NE(RowOf("pong"), -1);
    xprobe::PumpFor(1500);
    EXPECT_EQ(File("Work"), cut);
}

TEST_F(ManagerCommands, CopyAndMoveBothWays)
{
    // The candidates: calendars that can be written and store events.
    SelectOnly({"dentist"});
    m_Services.m_SingleChoiceAnswer = 0;
    m_Shown.clear();
    const std::string work = File("Work");
    MenuCommand(m_Manager, 1011);
    ASSERT_FALSE(m_Services.m_Messages.empty());
    EXPECT_EQ(m_Services.m_Messages.back().m_Message, "Select the calendar where the items should be copied to:");
    ASSERT_EQ(m_Services.m_Messages.back().m_Choices.size(), 2u);
    EXPECT_EQ(m_Services.m_Messages.back().m_Choices[0], "Home");
    EXPECT_EQ(m_Services.m_Messages.back().m_Choices[1], "Work");
    // Copied to Work.
    m_Services.m_SingleChoiceAnswer = 1;
    m_Shown.clear();
    MenuCommand(m_Manager, 1011);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].heading, "Operation finished!");
    EXPECT_EQ(m_Shown[0].text, "Copied 1 items to these calendars:\nWork\n");
    ASSERT_TRUE(FileChanged("Work", work));
    const std::vector<std::string> home = IcsFacts(m_Paths["Home"]);
    EXPECT_EQ(FactsOf(IcsFacts(m_Paths["Work"]), "dentist", "SUMMARY"), std::vector<std::string>({"Dentist|"}));
    EXPECT_EQ(FactsOf(home, "dentist", "SUMMARY"), std::vector<std::string>({"Dentist|"}));
    EXPECT_EQ(CalendarsOf("dentist"), std::vector<std::string>({"Home", "Work"}));

    // Moved from Home to Work: it leaves Home once Work has written it, and
    // keeps everything else it had.
    SelectOnly({"standup"});
    const std::vector<std::string> standup = Unstamped("Home", "standup");
    const std::string homeBefore = File("Home");
    m_Shown.clear();
    MenuCommand(m_Manager, 1012);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_EQ(m_Shown[0].text, "Moved 1 items to these calendars:\nWork\n");
    ASSERT_TRUE(Pump([&] { return CPendingMoves::Get().GetCount() == 0; }));
    ASSERT_TRUE(FileChanged("Home", homeBefore));
    EXPECT_EQ(Uids("Home"), std::vector<std::string>({"dentist", "standup-2"}));
    EXPECT_EQ(Unstamped("Work", "standup"), standup);
    EXPECT_EQ(CalendarsOf("standup"), std::vector<std::string>({"Work"}));

    // And back.
    m_Services.m_SingleChoiceAnswer = 0;
    SelectOnly({"standup"});
    const std::string workBefore = File("Work");
    MenuCommand(m_Manager, 1012);
    ASSERT_TRUE(Pump([&] { return CPendingMoves::Get().GetCount() == 0; }));
    ASSERT_TRUE(FileChanged("Work", workBefore));
    EXPECT_TRUE(ItemLines(File("Work"), "standup").empty());
    EXPECT_EQ(Unstamped("Home", "standup"), standup);
    EXPECT_EQ(CalendarsOf("standup"), std::vector<std::string>({"Home"}));
}

TEST_F(ManagerCommands, AMoveThatTheTargetRefusesLeavesTheSourceAsItWas)
{
    // Work's file may not be written: its write fails and says so.
    ASSERT_EQ(chmod(m_Paths["Work"].fn_str(), 0444), 0);
    SelectOnly({"dentist"});
    const std::vector<std::string> dentist = Unstamped("Home", "dentist");
    m_Services.m_SingleChoiceAnswer = 1;
    MenuCommand(m_Manager, 1012);
    ASSERT_TRUE(Pump([&] { return CPendingMoves::Get().GetCount() == 0; }));
    ASSERT_TRUE(Pump([&] { return !m_Shown.empty() && m_Shown.back().heading == "Operation failed!"; }));
    EXPECT_TRUE(m_Shown.back().text.StartsWith("The items could not be written to the calendar \"Work\"."));
    EXPECT_EQ(CalendarsOf("dentist"), std::vector<std::string>({"Home"}));
    // Home was never asked to give the item up.
    xprobe::PumpFor(1500);
    EXPECT_EQ(Unstamped("Home", "dentist"), dentist);
    EXPECT_EQ(Uids("Home"), std::vector<std::string>({"dentist", "standup", "standup-2"}));
    EXPECT_NE(RowOf("dentist"), -1);
}

TEST_F(ManagerCommands, AlarmAndCompletionResetsAreWritten)
{
    // Dismiss the next alarm: the dismissal is written with the item.
    std::string before = File("Home");
    Send(2017, "standup", 1458);
    ASSERT_TRUE(FileChanged("Home", before));
    EXPECT_EQ(FactsOf(IcsFacts(m_Paths["Home"]), "standup", "X-VANTORELLE-LASTALARMACK"),
              std::vector<std::string>({"20260311T075000Z|"}));
    // Reset it.
    before = File("Home");
    Send(2017, "standup", 1138);
    ASSERT_TRUE(FileChanged("Home", before));
    EXPECT_TRUE(FactsOf(IcsFacts(m_Paths["Home"]), "standup", "X-VANTORELLE-LASTALARMACK").empty());
    // An item without alarms: nothing to dismiss.
    before = File("Home");
    Send(2017, "dentist", 1458);
    xprobe::PumpFor(1500);
    EXPECT_EQ(File("Home"), before);

    // The completed time of a task goes; the task is modified now.
    before = File("Work");
    Send(2018, "done", 1249);
    ASSERT_TRUE(FileChanged("Work", before));
    const std::vector<std::string> facts = IcsFacts(m_Paths["Work"]);
    EXPECT_TRUE(FactsOf(facts, "done", "COMPLETED").empty());
    EXPECT_EQ(FactsOf(facts, "done", "LAST-MODIFIED"), std::vector<std::string>({"UTC:20260310T090500|"}));
    EXPECT_EQ(FactsOf(facts, "done", "STATUS"), std::vector<std::string>({"COMPLETED|"}));
}

TEST_F(ManagerCommands, SelectionCommands)
{
    CComponentListBox* list = m_Manager->GetList();
    const size_t rows = list->GetShownCount();
    MenuCommand(m_Manager, 2016);
    EXPECT_EQ(list->GetSelectedCount(), rows);
    EXPECT_TRUE(m_Manager->GetToolButton(1006)->enabled);
    MenuCommand(m_Manager, 2017);
    EXPECT_EQ(list->GetSelectedCount(), 0u);
    EXPECT_FALSE(m_Manager->GetToolButton(1006)->enabled);
    list->Select(0, true);
    MenuCommand(m_Manager, 2018);
    EXPECT_EQ(list->GetSelectedCount(), rows - 1);
    EXPECT_FALSE(list->IsSelected(0));
    // "Standup" and "standup": all but the last of the two.
    MenuCommand(m_Manager, 2019);
    EXPECT_EQ(list->GetSelectedItemGuids(), wxArrayString(1, "standup"));
    EXPECT_EQ(Details(m_Manager), wxString::Format("Total: %zu (Selected: 1)", rows));
}

TEST_F(ManagerCommands, IconMenusFilterOrAskForResets)
{
    CComponentListBox* list = m_Manager->GetList();
    static int s_Chosen = wxID_NONE;
    static std::vector<int> s_Offered;
    CComponentListBox::c_PopupHook = [](wxWindow*, wxMenu& menu, const wxPoint&)
    {
        s_Offered.clear();
        for (const wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator())
                s_Offered.push_back(item->GetId());
        return s_Chosen;
    };
    const auto inside = [&](int row, int column)
    {
        const std::vector<int> edges = list->CalculateItemWidths(static_cast<size_t>(row), true, nullptr);
        return (column == 0 ? 0 : edges[static_cast<size_t>(column) - 1]) + 3;
    };

    // A category capsule adds its filter.
    int row = RowOf("dentist");
    ASSERT_GE(row, 0);
    list->ClickAt(static_cast<size_t>(row), inside(row, CComponentListBox::COLUMN_CATEGORIES), 0);
    ASSERT_TRUE(Pump([&] { return m_Manager->GetSearchField()->GetValue() == "category:Health"; }));
    EXPECT_EQ(Shown(m_Manager), std::vector<std::string>({"dentist"}));
    Click(m_Manager, 102);

    // The alarm menu of a row with an alarm still to come: filters, then
    // "Dismiss next alarm", which is written.
    row = RowOf("standup");
    s_Chosen = 1131;
    list->ClickAt(static_cast<size_t>(row), inside(row, CComponentListBox::COLUMN_ALARM), 0);
    EXPECT_EQ(s_Offered, std::vector<int>({1131, 1139, 1132, 1133, 1134, 1140, 1135, 1136, 1458}));
    ASSERT_TRUE(Pump([&] { return m_Manager->GetSearchField()->GetValue() == "alarm:All"; }));
    EXPECT_EQ(Shown(m_Manager), std::vector<std::string>({"standup"}));
    const std::string before = File("Home");
    s_Chosen = 1458;
    list->ClickAt(0, inside(0, CComponentListBox::COLUMN_ALARM), 0);
    ASSERT_TRUE(FileChanged("Home", before));
    // Dismissed after its next alarm: reset is offered, dismissing is not.
    row = RowOf("standup");
    s_Chosen = wxID_NONE;
    list->ClickAt(static_cast<size_t>(row), inside(row, CComponentListBox::COLUMN_ALARM), 0);
    EXPECT_EQ(s_Offered, std::vector<int>({1131, 1139, 1132, 1133, 1134, 1140, 1135, 1136, 1138}));

    // The status menu of a completed task offers the reset; blanks in the
    // token travel as "_".
    Click(m_Manager, 102);
    ShowTasks();
    row = RowOf("done");
    s_Chosen = 1247;
    list->ClickAt(static_cast<size_t>(row), inside(row, CComponentListBox::COLUMN_STATUS), 0);
    EXPECT_EQ(s_Offered, std::vector<int>({1243, 1241, 1242, 1244, 1247, 1245, 1246, 1248, 1249}));
    ASSERT_TRUE(Pump([&] { return m_Manager->GetSearchField()->GetValue() == "status:!Needs_Action"; }));
    row = RowOf("report");
    s_Chosen = wxID_NONE;
    list->ClickAt(static_cast<size_t>(row), inside(row, CComponentListBox::COLUMN_STATUS), 0);
    EXPECT_EQ(s_Offered, std::vector<int>({1243, 1241, 1242, 1244, 1247, 1245, 1246, 1248}));
}

TEST_F(ManagerCommands, TheDetailsTooltipShowsTheTexts)
{
    CComponentListBox* list = m_Manager->GetList();
    const int row = RowOf("dentist");
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->GetDetailsText(static_cast<size_t>(row), 5),
              "Dentist (Main street)\n" + CComponentListBox::FormatDateString(list->GetShownRow(row)));
    const int standup = RowOf("standup");
    const std::vector<int> edges = list->CalculateItemWidths(static_cast<size_t>(standup), true, nullptr);
    EXPECT_EQ(list->GetDetailsText(static_cast<size_t>(standup), edges[2] + 3),
              "Duration: 10 minutes\nNext alarm: " +
                  CUtil::FormatDate(Local(2026, 3, 11, 8, 50), false) + " " +
                  CUtil::FormatTime(Local(2026, 3, 11, 8, 50)));
}

// Where GTK shows a tooltip now, as the X server has it; empty when none is
// on the screen.
wxRect ShownTooltip()
{
    wxRect shown;
    GList* windows = gtk_window_list_toplevels();
    for (GList* entry = windows; entry; entry = entry->next)
    {
        GtkWindow* window = GTK_WINDOW(entry->data);
        GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
        if (gtk_window_get_type_hint(window) != GDK_WINDOW_TYPE_HINT_TOOLTIP || !native)
            continue;
        const xprobe::WindowState state = xprobe::QueryWindow(GDK_WINDOW_XID(native));
        if (state.mapped)
            shown = state.rect;
    }
    g_list_free(windows);
    return shown;
}

// The details tooltip is of the place the pointer rests on: moved to
// another row, the old details go at once (they do not stay over the new
// row) and the new row's come after the pause, beside it; a window that
// comes up over the list takes them away, and none come back under it. A
// side bar button's tooltip goes with the manager.
TEST_F(ManagerCommands, TheDetailsTooltipGoesWhereThePointerGoes)
{
    CComponentListBox* list = m_Manager->GetList();
    m_Manager->Move(60, 60);
    m_Manager->Raise();
    ASSERT_TRUE(xprobe::WaitFor(
        [&] { return xprobe::QueryWindow(GDK_WINDOW_XID(gtk_widget_get_window(m_Manager->GetHandle()))).mapped; }));
    xprobe::PumpFor(200);
    const auto pointAt = [&](const std::string& uid)
    {
        const wxRect row = list->GetItemRect(static_cast<size_t>(RowOf(uid)));
        return list->ClientToScreen(wxPoint(row.x + 20, row.y + row.height / 2));
    };
    const auto moveTo = [](const wxPoint& point)
    {
        xprobe::XDoTool(wxString::Format("mousemove %d %d", point.x, point.y));
        xprobe::XDoTool(wxString::Format("mousemove %d %d", point.x + 1, point.y + 1));
        xprobe::PumpFor(150);
    };
    const auto tip = [&] { return list->GetToolTip() ? list->GetToolTip()->GetTip() : wxString(); };

    const wxPoint dentist = pointAt("dentist");
    moveTo(dentist);
    ASSERT_TRUE(xprobe::WaitFor([&] { return !ShownTooltip().IsEmpty(); }, 5000));
    EXPECT_TRUE(tip().StartsWith("Dentist (Main street)")) << tip();

    // Two rows further: the dentist's details are gone from the screen.
    const wxPoint holiday = pointAt("holiday");
    ASSERT_GT(std::abs(holiday.y - dentist.y), 50);
    moveTo(holiday);
    EXPECT_TRUE(ShownTooltip().IsEmpty()) << ShownTooltip().y;
    EXPECT_EQ(tip(), "");
    ASSERT_TRUE(xprobe::WaitFor([&] { return !ShownTooltip().IsEmpty(); }, 5000));
    EXPECT_TRUE(tip().StartsWith("Holiday")) << tip();
    EXPECT_LT(std::abs(ShownTooltip().y - holiday.y), 60) << ShownTooltip().y << " " << holiday.y;

    // A window comes up over the list, under the pointer.
    wxFrame* cover = new wxFrame(nullptr, wxID_ANY, "over the list", holiday - wxPoint(100, 100), wxSize(300, 300));
    cover->Show();
    ASSERT_TRUE(xprobe::WaitFor(
        [&] { return xprobe::QueryWindow(GDK_WINDOW_XID(gtk_widget_get_window(cover->GetHandle()))).mapped; }));
    xprobe::PumpFor(2000);
    EXPECT_TRUE(ShownTooltip().IsEmpty());
    EXPECT_EQ(tip(), "");
    cover->Destroy();
    xprobe::Pump();

    // The side bar's "Events" button: its tooltip goes when the manager
    // closes under it.
    wxWindow* events = m_Manager->FindWindow(100);
    ASSERT_NE(events, nullptr);
    moveTo(events->GetScreenRect().GetPosition() + wxPoint(20, 20));
    ASSERT_TRUE(xprobe::WaitFor([&] { return !ShownTooltip().IsEmpty(); }, 5000));
    m_Manager->Close();
    EXPECT_TRUE(xprobe::WaitFor([&] { return ShownTooltip().IsEmpty(); }, 1000));
}

// A copy writes the target alone: the item did not change, and the file of
// the calendar it came from stays byte for byte as it was.
TEST_F(ManagerCommands, ACopyLeavesTheSourceFileAsItWas)
{
    const std::string home = File("Home");
    const std::string work = File("Work");
    SelectOnly({"dentist", "standup"});
    m_Services.m_SingleChoiceAnswer = 1;
    MenuCommand(m_Manager, 1011);
    ASSERT_TRUE(FileChanged("Work", work));
    ASSERT_TRUE(Pump([&] { return !ItemLines(File("Work"), "standup").empty(); }));
    EXPECT_EQ(Unstamped("Work", "dentist"), Unstamped("Home", "dentist"));
    EXPECT_EQ(CalendarsOf("dentist"), std::vector<std::string>({"Home", "Work"}));
    // Time enough for a write of Home to have come.
    xprobe::PumpFor(1500);
    EXPECT_EQ(File("Home"), home);
}

// After a delete the list still shows what the search text asks for: the
// text stays, and so does the filter.
TEST_F(ManagerCommands, AfterADeleteTheListMatchesTheSearchText)
{
    m_Model->m_ShowDeleteConfirmations.m_Value = false;
    m_Manager->GetSearchField()->SetValue("calendar:Home");
    EXPECT_EQ(Shown(m_Manager), std::vector<std::string>({"standup", "dentist", "standup-2"}));
    SelectOnly({"dentist"});
    MenuCommand(m_Manager, 1006);
    EXPECT_EQ(m_Manager->GetSearchField()->GetValue(), "calendar:Home");
    EXPECT_EQ(Shown(m_Manager), std::vector<std::string>({"standup", "standup-2"}));
    // The row that took the deleted one's place is selected.
    EXPECT_EQ(m_Manager->GetList()->GetSelectedItemGuids(), wxArrayString(1, "standup-2"));
}

// The details tooltip reads the item as it is now, also before the rows
// are made again after a change (they are a moment later), and after the
// list was sorted in between.
TEST_F(ManagerCommands, TheDetailsTooltipReadsTheItemAsItIsNow)
{
    CComponentListBox* list = m_Manager->GetList();
    CalendarComponent* dentist = m_Store.GetComponent("dentist");
    ASSERT_NE(dentist, nullptr);
    icalcomponent* edited = icalcomponent_new_clone(dentist->m_Component);
    icalcomponent_set_summary(edited, "Dentist, moved");
    m_Store.AddComponent(edited, dentist->m_Calendars, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
    bool written = true;
    m_Store.FlushComponents(written);
    MenuCommand(m_Manager, 1023); // sorted by summary
    const int row = RowOf("dentist");
    ASSERT_GE(row, 0);
    EXPECT_TRUE(list->GetDetailsText(static_cast<size_t>(row), 5).StartsWith("Dentist, moved (Main street)\n"))
        << list->GetDetailsText(static_cast<size_t>(row), 5);

    // An item gone meanwhile has no details.
    m_Store.DeleteComponent("dentist", nullptr, true, true);
    EXPECT_EQ(list->GetDetailsText(static_cast<size_t>(RowOf("dentist")), 5), "");
}
