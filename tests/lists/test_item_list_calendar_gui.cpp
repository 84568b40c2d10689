// The calendar list: enabled and disabled calendars in the settings' order,
// the window's include and exclude filters, and calendars without handler.

#include "ListTestSupport.h"

#include "ItemListCalendar.h"

#include <gtest/gtest.h>

namespace
{
// Lays out a calendar list over a small store and compares the rows it makes with the configured
// calendar names. The fixture prepares handlers, names and templates before a test runs. A test
// then changes a filter or a template and calls Build, which lays the same list out again and
// reads its row texts back.
typedef std::vector<wxString> Texts;

class CalendarList : public ::testing::Test, public ListFixture
{
protected:
    // Work is disabled and Missing gets no handler, so the default state already holds an inactive
    // calendar and a name without a row.
    CalendarList()
    {
        m_Sports = new ListTestCalendar(L"Sports");
        m_Store.m_Handlers["Sports"] = m_Sports;
        m_Work->m_Enabled = false;
        m_Config.m_CalendarNames = wxArrayString();
        for (const char* name : {"Home", "Work", "Sports", "Missing"})
            m_Config.m_CalendarNames.Add(name);
        m_List.Set("x1", "0");
        m_List.Set("y1", "0");
        m_List.Set("w", "200");
        GiveTemplates(m_List, &m_Skin, &m_Window);
    }
    Texts Build()
    {
        LayOut(&m_List);
        return RowTexts(m_List);
    }

    ListTestCalendar* m_Sports;
    CItemListCalendar m_List{&m_Skin, &m_Window};
};

TEST_F(CalendarList, ActiveAndInactiveCalendarsInTheirStoredOrder)
{
    EXPECT_EQ(Build(), (Texts{"Home", "Work", "Sports"}));
    // Work is the disabled calendar, so the middle row alone falls into group 1.
    EXPECT_EQ(RowGroups(m_List), (std::vector<int>{0, 1, 0}));
    // Every row sees its calendar as "#TEXT#"; rows are never reused.
    EXPECT_EQ(m_Window.Values("#TEXT#"), (Texts{"Home", "Work", "Sports"}));
    for (CItemGroupItem* row : m_List.GetRows())
        EXPECT_FALSE(row->IsFullText());
}

TEST_F(CalendarList, TheWindowsFilterChoosesTheCalendars)
{
    // In the third case the empty parts after the semicolons select nothing, and "sports" takes
    // Sports out again although it is included: exclusion wins, and case does not matter.
    const struct
    {
        const char* included;
        const char* excluded;
        Texts rows;
    } cases[] = {
        {"home", "", {"Home"}},
        {"", "Work", {"Home", "Sports"}},
        {"Home;Sports;;", "sports", {"Home"}},
        {"Missing", "", {}},
    };
    for (const auto& entry : cases)
    {
        m_Config.m_IncludedCalendars.Set("Test", "List", wxString(entry.included));
        m_Config.m_ExcludedCalendars.Set("Test", "List", wxString(entry.excluded));
        EXPECT_EQ(Build(), entry.rows) << entry.included << " / " << entry.excluded;
    }
}

TEST_F(CalendarList, ASkinWithoutAnInactiveRowShowsNoDisabledCalendar)
{
    // Without a template for the inactive group Work gets no row at all; it does not fall back to
    // the active look.
    m_List.SetGroupItem(CItemListCalendar::GROUP_INACTIVE, nullptr);
    EXPECT_EQ(Build(), (Texts{"Home", "Sports"}));
    m_List.Set("ACTIVE.color", "1,2,3");
    EXPECT_EQ(m_List.Get("active.color"), "1,2,3");
}
} // namespace
