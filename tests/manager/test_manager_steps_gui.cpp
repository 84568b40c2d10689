// The manager's list made, linked, sorted and filtered in steps: whatever
// happens between two steps (the store changes, a key is typed in the
// search field, another sort key is chosen), the list ends as a list made
// at once from the store as it then is.
#include "ManagerRows.h"
#include "ManagerTestSupport.h"

#include <wx/textctrl.h>

#include <functional>
#include <set>

namespace
{
std::string Two(int number)
{
    return (number < 10 ? "0" : "") + std::to_string(number);
}

// Forty events on twelve days, many at the same time (ties fall to the
// summary, then the UID), some weekly or all day.
std::string Events()
{
    const char* summaries[] = {"Meeting", "meeting", "Lunch", "Review", "Call Anna", "Dentist", "Planning"};
    std::string text;
    for (int i = 0; i < 40; i++)
    {
        const std::string day = "202603" + Two(1 + i % 12);
        text += "BEGIN:VEVENT\r\nUID:e" + Two(i) + "\r\nSUMMARY:" + summaries[i % 7] + "\r\n";
        if (i % 11 == 5)
            text += "DTSTART;VALUE=DATE:" + day + "\r\nDTEND;VALUE=DATE:202603" + Two(2 + i % 12) + "\r\n";
        else
            text += "DTSTART:" + day + "T" + Two(8 + (i % 3) * 2) + "0000\r\nDTEND:" + day + "T" +
                    Two(9 + (i % 3) * 2) + "0000\r\n";
        if (i % 9 == 0)
            text += "RRULE:FREQ=WEEKLY;COUNT=4\r\n";
        if (i % 4 == 0)
            text += "CATEGORIES:Work\r\n";
        text += "END:VEVENT\r\n";
    }
    return text;
}

// Thirty tasks, two thirds of them sub-tasks (half of those sub-tasks of
// sub-tasks), a fifth undated.
std::string Tasks()
{
    const char* summaries[] = {"Write report", "Buy milk", "Review draft", "Call plumber", "Pay rent"};
    std::string text;
    for (int i = 0; i < 30; i++)
    {
        text += "BEGIN:VTODO\r\nUID:t" + Two(i) + "\r\nSUMMARY:" + summaries[i % 5] + "\r\n";
        if (i % 5 != 0)
            text += "DUE:202603" + Two(1 + i % 9) + "T170000\r\n";
        if (i % 3 != 0)
            text += "RELATED-TO:t" + Two(i - 1) + "\r\n";
        text += "END:VTODO\r\n";
    }
    return text;
}

class SteppedManager : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        Install({{"Home", Events()}, {"Work", Tasks()}});
        ASSERT_TRUE(Pump(
            [&]
            {
                bool written = true;
                m_Store.FlushComponents(written);
                return m_Store.m_Components.size() == 70;
            }));
        m_Calendars = m_Store.GetComponent("e00")->m_Calendars;
    }
    void TearDown() override
    {
        CDialogNewManager::c_TestStepRows = 0;
        ManagerFixture::TearDown();
    }

    // Stores the item as it is given (the store's calendars are not asked
    // to write it).
    void Store(const std::string& item)
    {
        icalcomponent* component = icalcomponent_new_from_string(item.c_str());
        ASSERT_NE(component, nullptr);
        m_Store.AddComponent(component, m_Calendars, CCalendarManager::ADD_OVERWRITE);
        bool written = true;
        m_Store.FlushComponents(written);
    }

    // The UIDs a list made at once from the store shows for the view, sort
    // key and filter text.
    static std::vector<std::string> AtOnce(bool tasks, int column, const wxString& text)
    {
        CListBoxComponentArray rows =
            CDialogNewManager::CreateListItems(tasks ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT, false, false);
        CComponentListBox::SortRows(rows, column);
        CListBoxComponentArray shown;
        CComponentListBox::FilterRows(rows, text, shown);
        std::vector<std::string> uids = RowSet::Uids(shown);
        for (ListBoxComponent* row : rows)
            delete row;
        return uids;
    }

    static std::set<std::string> Selected(CDialogNewManager* manager)
    {
        std::set<std::string> uids;
        for (const wxString& uid : manager->GetList()->GetSelectedItemGuids())
            uids.insert(std::string(uid.utf8_str()));
        return uids;
    }
    static void Select(CDialogNewManager* manager, const std::set<std::string>& uids)
    {
        CComponentListBox* list = manager->GetList();
        list->DeselectAll();
        for (size_t i = 0; i < list->GetShownCount(); i++)
            if (uids.count(std::string(list->GetItemGuid(i).utf8_str())))
                list->Select(i, true);
    }
    // Runs the work under way to its end.
    static void Finish(CDialogNewManager* manager)
    {
        for (int steps = 0; manager->IsBuilding() && steps < 100000; steps++)
            manager->ContinueBuild();
    }

    CHandlerArray m_Calendars;
};
} // namespace

TEST_F(SteppedManager, AChangeBetweenAnyTwoStepsShowsAtTheEnd)
{
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    for (bool tasks : {false, true})
    {
        const std::string kind = tasks ? "VTODO" : "VEVENT";
        const std::string when = tasks ? "DUE" : "DTSTART";
        const std::string changed = tasks ? "t05" : "e05";
        bool itemHere = false;
        bool itemMoved = false;
        const struct
        {
            const char* name;
            std::function<void()> change;
        } changes[] = {
            {"an item comes or goes",
             [&]
             {
                 if (itemHere)
                     ASSERT_TRUE(m_Store.DeleteComponent(wxString("new"), nullptr, true, true));
                 else
                     Store("BEGIN:" + kind + "\r\nUID:new\r\nSUMMARY:Meeting extra\r\n" + when +
                           ":20260305T100000\r\nEND:" + kind + "\r\n");
                 itemHere = !itemHere;
             }},
            {"an item moves and is renamed",
             [&]
             {
                 itemMoved = !itemMoved;
                 Store("BEGIN:" + kind + "\r\nUID:" + changed + "\r\nSUMMARY:" +
                       (itemMoved ? "Zebra meeting" : "Aardvark") + "\r\n" + when + ":" +
                       (itemMoved ? "20260311T080000" : "20260302T120000") + "\r\nEND:" + kind + "\r\n");
             }},
            {"a key typed in the search field",
             [&]
             {
                 wxTextCtrl* search = manager->GetSearchField();
                 search->SetValue(search->GetValue() == "re" ? "meet" : "re");
             }},
            {"another sort key", [&] { MenuCommand(manager, manager->GetSortColumn() == 3 ? 1022 : 1023); }},
        };

        CDialogNewManager::c_TestStepRows = 0;
        Click(manager, tasks ? 101 : 100);
        manager->GetSearchField()->SetValue("");
        ASSERT_FALSE(manager->IsBuilding());
        // Made at once, the window shows what a list made at once shows.
        ASSERT_EQ(Shown(manager), AtOnce(tasks, manager->GetSortColumn(), ""));
        const std::vector<std::string> first = Shown(manager);
        const std::set<std::string> selected = {first[1], first[4], first[9]};

        // Builds of the rows of a few items a step, each interrupted after
        // another of its steps.
        CDialogNewManager::c_TestStepRows = 3;
        for (const auto& entry : changes)
        {
            int step = 0;
            for (;; step++)
            {
                SCOPED_TRACE(testing::Message() << (tasks ? "tasks: " : "events: ") << entry.name << " after step "
                                                << step + 1);
                Select(manager, selected);
                const std::set<std::string> before = Selected(manager);
                manager->RefreshList(true);
                for (int i = 0; i < step && manager->IsBuilding(); i++)
                    manager->ContinueBuild();
                if (!manager->IsBuilding())
                    break;
                entry.change();
                Finish(manager);
                const wxString text = manager->GetSearchField()->GetValue();
                const std::vector<std::string> expected = AtOnce(tasks, manager->GetSortColumn(), text);
                ASSERT_EQ(Shown(manager), expected);
                EXPECT_EQ(manager->GetList()->GetFilterText(), text);
                // The rows selected before that are still shown stay so.
                std::set<std::string> kept;
                for (const std::string& uid : expected)
                    if (before.count(uid))
                        kept.insert(uid);
                EXPECT_EQ(Selected(manager), kept);
                EXPECT_EQ(Details(manager), wxString::Format("Total: %i (Selected: %i)",
                                                             static_cast<int>(expected.size()),
                                                             static_cast<int>(kept.size())));
            }
            EXPECT_GE(step, 40) << entry.name;
        }
        if (itemHere)
        {
            ASSERT_TRUE(m_Store.DeleteComponent(wxString("new"), nullptr, true, true));
        }
        MenuCommand(manager, tasks ? 1022 : 1021);
        Finish(manager);
    }
}
