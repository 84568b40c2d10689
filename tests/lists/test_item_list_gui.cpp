// The list base: row reuse across builds, stacking and substitutes, the fit
// width, row lookup by id, hit tests, tooltips, what the list keeps of a
// calendar's items when the calendar is cleared or the store changes, and
// the rows a build keeps when nothing they are made of changed.

#include "ListTestSupport.h"

#include "ItemImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
// One row a test list shows: group, UID (empty: none), text, date, indent
// and link; a group of -1 is a separator.
struct RowSpec
{
    int m_Group;
    wxString m_Uid;
    wxString m_Text;
    wxDateTime m_Date;
    int m_Level;
    wxString m_Url = wxString();
};

// A list of three groups whose rows are whatever the test says; rows with
// a UID stand for the store's item of that UID. With m_Keep it keeps the
// rows of its last build whenever the base allows it.
class TestList : public CItemList
{
public:
    TestList(CSkin* skin, IItemWindow* window) : CItemList(skin, window) { SetGroupCount(3); }

    void Create(bool reExpand) override
    {
        if (m_Keep && CanKeepRows(reExpand))
        {
            KeepRows();
            CItemList::Create(reExpand);
            return;
        }
        ResetGroups();
        CCalendarManager* store = GetStore();
        for (const RowSpec& spec : m_Specs)
        {
            CItemGroupItem* row = spec.m_Group < 0 ? CreateGroupSeparator()
                                                   : CreateGroupItem(static_cast<unsigned>(spec.m_Group), spec.m_Uid);
            if (!row)
                continue;
            row->SetKey(spec.m_Uid);
            if (!row->GetSeparator())
                row->SetText(spec.m_Text);
            row->SetDate(spec.m_Date);
            row->SetIndentLevel(spec.m_Level);
            row->AddLinkButton(spec.m_Url);
            AddGroupItem(row, store && !spec.m_Uid.empty() ? store->GetComponent(spec.m_Uid) : nullptr);
        }
        CItemList::Create(reExpand);
    }

    std::vector<RowSpec> m_Specs;
    bool m_Keep = false;
};

// The rows' rectangles and text rectangles.
std::vector<wxRect> RowRects(const CItemList& list)
{
    std::vector<wxRect> rects;
    for (CItemGroupItem* row : list.GetRows())
    {
        rects.push_back(row->GetRect());
        rects.push_back(row->GetTextRect());
    }
    return rects;
}

class ListBase : public ::testing::Test, public ListFixture
{
protected:
    ListBase()
    {
        m_List.SetID("list");
        m_List.Set("x1", "0");
        m_List.Set("y1", "0");
        m_List.Set("w", "150");
        GiveTemplates(m_List, &m_Skin, &m_Window);
    }

    TestList m_List{&m_Skin, &m_Window};
};

TEST_F(ListBase, RowsAreReusedByUidAndGroupAcrossBuilds)
{
    m_List.m_Specs = {{0, "", "Header", wxDateTime(), 0},
                      {1, "a", "A", wxDateTime(), 0},
                      {1, "b", "B", wxDateTime(), 0},
                      {1, "a", "A again", wxDateTime(), 0}};
    LayOut(&m_List);
    const std::vector<CItemGroupItem*> first = m_List.GetRows();
    ASSERT_EQ(first.size(), 4u);
    // Marks the rows of the first build; copies of a template carry none.
    for (size_t i = 0; i < first.size(); i++)
        first[i]->SetData(wxVariant(static_cast<long>(i)));

    // b moves to group 2; a is asked for twice again.
    m_List.m_Specs = {{0, "", "Header", wxDateTime(), 0},
                      {1, "a", "A", wxDateTime(), 0},
                      {2, "b", "B", wxDateTime(), 0},
                      {1, "a", "A again", wxDateTime(), 0}};
    LayOut(&m_List);
    const std::vector<CItemGroupItem*>& second = m_List.GetRows();
    ASSERT_EQ(second.size(), 4u);
    // Only the first of two rows with the same key survives as a reused row.
    EXPECT_EQ(second[1], first[1]);
    EXPECT_EQ(second[1]->GetData().GetLong(), 1);
    EXPECT_TRUE(second[3]->GetData().IsNull());
    // A row without key is never reused; a row of another group is made from
    // that group's template.
    EXPECT_TRUE(second[0]->GetData().IsNull());
    EXPECT_TRUE(second[2]->GetData().IsNull());
    EXPECT_EQ(second[2]->GetGroupIndex(), 2u);
    // Row ids are the template's id and the group index plus one.
    EXPECT_EQ(second[0]->GetID(), "g0.1");
    EXPECT_EQ(second[2]->GetID(), "g2.3");
    EXPECT_EQ(second[3]->GetID(), "g1.2");
}

TEST_F(ListBase, RowsSeeTheirOwnSubstitutesWhileTheyAreCreated)
{
    wxArrayInt padding;
    m_List.SetSeparator(new CItemImage(&m_Skin, &m_Window), padding);
    m_List.m_Specs = {{0, "", "Monday", Day(2026, 6, 15), 0},
                      {1, "x", "Ten", Day(2026, 6, 15), 0},
                      {-1, "", "", wxDateTime(), 0},
                      {0, "", "Tuesday", Day(2026, 6, 16), 0},
                      {1, "y", "Eleven", wxDateTime(), 0}};
    LayOut(&m_List);

    EXPECT_EQ(m_Window.Values("#COUNT#"), (std::vector<wxString>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(m_Window.Values("#GUID#"), (std::vector<wxString>{"", "x", "", "", "y"}));
    EXPECT_EQ(m_Window.Values("#TEXT#"), (std::vector<wxString>{"Monday", "Ten", "", "Tuesday", "Eleven"}));
    // A row without date leaves the date of the row before it.
    EXPECT_EQ(m_Window.Values("#DATE#"), (std::vector<wxString>{"20260615", "20260615", "20260616"}));
}

TEST_F(ListBase, RowsStackUnderEachOtherAndIndentByLevel)
{
    m_List.SetIndentStep(7);
    // Text records with padding 1, 2, 3, 4: rows are 12 + 6 high.
    for (unsigned i = 0; i < 3; i++)
    {
        m_List.GetGroupAppearances().RemoveAppearanceItems(static_cast<int>(i));
        m_List.GetGroupAppearances().AddAppearanceItem(static_cast<int>(i), Record("font", {1, 2, 3, 4}));
    }
    m_List.Set("x1", "5");
    m_List.Set("y1", "10");
    m_List.Set("w", "200");
    m_List.m_Specs = {{0, "", "A", wxDateTime(), 0},
                      {1, "", "B", wxDateTime(), 1},
                      {1, "", "C", wxDateTime(), 2},
                      {1, "", "D", wxDateTime(), 0}};
    LayOut(&m_List);

    const std::vector<CItemGroupItem*>& rows = m_List.GetRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->GetRect(), wxRect(0, 0, 200, 18));
    EXPECT_EQ(rows[1]->GetRect(), wxRect(7, 18, 193, 18));
    EXPECT_EQ(rows[2]->GetRect(), wxRect(14, 36, 186, 18));
    EXPECT_EQ(rows[3]->GetRect(), wxRect(0, 54, 200, 18));
    // Without a bottom of its own the list is as high as its rows.
    EXPECT_EQ(m_List.GetRect(), wxRect(5, 10, 200, 72));
    EXPECT_EQ(m_List.GetTextHeight(), 72);
    // The text rectangle is the row less the padding.
    EXPECT_EQ(rows[1]->GetTextRect(), wxRect(8, 20, 189, 12));
}

TEST_F(ListBase, AnEmptyListHasNoHeightAndDrawsNothing)
{
    m_List.Set("x1", "0");
    m_List.Set("y1", "0");
    m_List.Set("w", "100");
    LayOut(&m_List, 100, 50);
    EXPECT_EQ(m_List.GetRect().height, 0);
    wxBitmap target(100, 50, 32);
    EXPECT_TRUE(m_List.Draw(target).IsEmpty());
}

TEST_F(ListBase, FitWidthTakesTheWidestRowWhenTheWindowGivesNone)
{
    // Rows of 13 and 16 characters (130 and 160 pixels) with padding 10
    // and 10 on the sides: 150 and 180.
    for (unsigned i = 0; i < 3; i++)
    {
        m_List.GetGroupAppearances().RemoveAppearanceItems(static_cast<int>(i));
        m_List.GetGroupAppearances().AddAppearanceItem(static_cast<int>(i), Record("font", {10, 0, 10, 0}));
    }
    m_List.SetFitWidth(400);
    m_List.Set("x1", "3");
    m_List.Set("y1", "0");
    m_List.Set("w", "");
    m_List.Set("x2", "-2");
    m_List.SetOrigin2(ALIGN_TOP_RIGHT);
    m_List.m_Specs = {{1, "", "thirteen char", wxDateTime(), 0}, {1, "", "sixteen characte", wxDateTime(), 0}};
    std::vector<int> widths;
    const wxSize window = LayOutItems(std::vector<CItem*>{&m_List}, -1, -1, &widths);
    ASSERT_EQ(widths.size(), 1u);
    // 180 plus x1 (3) minus x2 (-2).
    EXPECT_GE(widths[0], 185);
    EXPECT_GE(window.x, 185);
}

TEST_F(ListBase, FindIdLooksIntoTheNumberedRowOrFallsBackToTheList)
{
    m_List.m_Specs = {{1, "a", "A", wxDateTime(), 0}};
    LayOut(&m_List);
    CItemGroupItem* row = m_List.GetRows()[0];
    PlainItem* child = new PlainItem(&m_Skin, &m_Window, "title");
    row->AddItem(child);

    EXPECT_EQ(m_List.FindID("title.0"), child);
    // There is no row 1, so the whole id is compared with the list's.
    EXPECT_EQ(m_List.FindID("title.1"), nullptr);
    m_List.SetID("my.1");
    EXPECT_EQ(m_List.FindID("my.1"), &m_List);
    EXPECT_EQ(m_List.FindID("list"), nullptr);
}

TEST_F(ListBase, ClearingACalendarKeepsItemsOfAnotherCalendarToo)
{
    ScopedClock clock(Day(2026, 6, 10, 9));
    Add("work-only", "Work", "DTSTART:20260610T100000\r\n", {m_Work});
    Add("both", "Both", "DTSTART:20260610T110000\r\n", {m_Work, m_Home});
    Add("home", "Home", "DTSTART:20260610T120000\r\n", {m_Home});
    m_List.m_Specs = {{0, "", "Header", wxDateTime(), 0},
                      {1, "work-only", "W", wxDateTime(), 0},
                      {1, "both", "B", wxDateTime(), 0},
                      {1, "home", "H", wxDateTime(), 0}};
    LayOut(&m_List);
    EXPECT_FALSE(m_List.GetLastClearTime().IsValid());

    m_List.ClearEvents("Work");
    EXPECT_EQ(m_List.GetRowComponent(1), nullptr);
    EXPECT_NE(m_List.GetRowComponent(2), nullptr);
    EXPECT_NE(m_List.GetRowComponent(3), nullptr);
    EXPECT_EQ(m_List.GetLastClearTime(), Day(2026, 6, 10, 9));

    // The name is compared as written.
    m_List.ClearEvents("home");
    EXPECT_NE(m_List.GetRowComponent(3), nullptr);
    m_List.ClearEvents("");
    for (size_t i = 0; i < 4; i++)
        EXPECT_EQ(m_List.GetRowComponent(i), nullptr) << i;
}

TEST_F(ListBase, TheStoreClearingACalendarLeavesNoPointerToItsItems)
{
    m_StoreServices.m_Lists.push_back(&m_List);
    Add("home", "Home", "DTSTART:20260610T120000\r\n", {m_Home});
    Add("work", "Work", "DTSTART:20260610T130000\r\n", {m_Work});
    m_Services.m_HasTooltipWindow = true;
    m_List.m_Specs = {{1, "home", "H", wxDateTime(), 0}, {1, "work", "W", wxDateTime(), 0}};
    LayOut(&m_List);

    m_Store.Clear("Home", false);
    ASSERT_EQ(m_StoreServices.m_Notified, std::vector<wxString>{"Home"});
    EXPECT_EQ(m_List.GetRowComponent(0), nullptr);
    ASSERT_NE(m_List.GetRowComponent(1), nullptr);
    EXPECT_EQ(CUtil::GetGUID(m_List.GetRowComponent(1)->m_Component), "work");
    // Tooltips are made only for the items still there.
    m_List.AddTooltips();
    ASSERT_EQ(m_List.GetTooltips().size(), 1u);
    EXPECT_EQ(m_List.GetTooltips()[0]->m_Texts[0]->m_Header, "work");
}

TEST_F(ListBase, RowItemsAreGatheredAgainAfterTheStoreReplacedThem)
{
    Add("a", "First", "DTSTART:20260610T120000\r\n");
    Add("b", "Second", "DTSTART:20260610T130000\r\n");
    m_List.m_Specs = {{1, "a", "A", wxDateTime(), 0}, {1, "b", "B", wxDateTime(), 0}};
    LayOut(&m_List);
    CalendarComponent* before = m_List.GetRowComponent(0);
    ASSERT_NE(before, nullptr);

    // A new copy of a replaces the stored one; b is deleted.
    icalcomponent* copy = icalcomponent_new_from_string(
        "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:First changed\r\nDTSTART:20260610T140000\r\nEND:VEVENT\r\n");
    m_Store.AddComponent(copy, CHandlerArray(1, m_Home), 2);
    bool written = true;
    m_Store.FlushComponents(written);
    m_Store.DeleteComponent("b", nullptr, true, true);

    CalendarComponent* after = m_List.GetRowComponent(0);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after, m_Store.GetComponent("a"));
    EXPECT_EQ(m_List.GetRowComponent(1), nullptr);
}

TEST_F(ListBase, HitTestsFindTheRowUnderThePointAndItsItem)
{
    Add("a", "First", "DTSTART:20260610T120000\r\n");
    m_List.Set("x1", "10");
    m_List.Set("y1", "20");
    m_List.m_Specs = {{0, "", "Header", Day(2026, 6, 10), 0}, {1, "a", "A", Day(2026, 6, 11), 0}};
    LayOut(&m_List, 200);

    wxDateTime date;
    // Rows are 12 high; the item row is the second, at y 32 in the window.
    EXPECT_EQ(m_List.HitTest(wxPoint(15, 35), date), m_Store.GetComponent("a"));
    EXPECT_EQ(date, Day(2026, 6, 11));
    EXPECT_EQ(m_List.HitTest(wxPoint(15, 25), date), nullptr);
    EXPECT_EQ(m_List.HitTest(wxPoint(15, 25)), m_List.GetRows()[0]);
    EXPECT_EQ(m_List.HitTest(wxPoint(15, 60)), nullptr);

    m_Store.DeleteComponent("a", nullptr, true, true);
    EXPECT_EQ(m_List.HitTest(wxPoint(15, 35), date), nullptr);
}

TEST_F(ListBase, SeparatorRowsNeedASeparatorImageAndCarryThePadding)
{
    EXPECT_EQ(m_List.CreateGroupSeparator(), nullptr);

    CItemImage* image = new CItemImage(&m_Skin, &m_Window);
    image->SetElement("line");
    wxArrayInt three;
    three.Add(1);
    three.Add(2);
    three.Add(3);
    m_List.SetSeparator(image, three);
    EXPECT_EQ(m_List.Get("separator.padding"), "0,0,0,0");
    // A second image is not taken; four numbers are.
    wxArrayInt four = three;
    four.Add(4);
    m_List.SetSeparator(new CItemImage(&m_Skin, &m_Window), four);
    EXPECT_EQ(m_List.GetSeparator(), image);
    EXPECT_EQ(m_List.Get("separator.padding"), "1,2,3,4");
    EXPECT_EQ(m_List.Get("SEPARATOR.element"), "line");
    m_List.Set("separator.element", "other");
    EXPECT_EQ(image->GetElement(), "other");

    CItemGroupItem* row = m_List.CreateGroupSeparator();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetAppearances().size(), 1u);
    EXPECT_EQ(CUtil::CreateInts(row->GetAppearances()[0]->padding), "1,2,3,4");
    EXPECT_NE(row->GetSeparator(), image);
    delete row;
}

TEST_F(ListBase, ACopyHasTheTemplatesButNoRows)
{
    m_List.SetEmptyText("Nothing");
    m_List.SetFitWidth(150);
    m_List.m_Specs = {{1, "a", "A", wxDateTime(), 0}};
    LayOut(&m_List);
    std::unique_ptr<CItemList> copy(static_cast<CItemList*>(m_List.CItemList::Duplicate()));
    EXPECT_TRUE(copy->GetRows().empty());
    EXPECT_EQ(copy->GetEmptyText(), "Nothing");
    EXPECT_EQ(copy->GetFitWidth(), 150);
    ASSERT_EQ(copy->GetGroupCount(), 3u);
    ASSERT_NE(copy->GetGroupItem(1), nullptr);
    EXPECT_NE(copy->GetGroupItem(1), m_List.GetGroupItem(1));
    EXPECT_TRUE(copy->GetGroupAppearances().HasAppearance(1));
}
// ---- kept rows ----

TEST_F(ListBase, KeptRowsStayAsTheLastBuildLaidThemOut)
{
    m_List.SetSeparator(new CItemImage(&m_Skin, &m_Window), wxArrayInt());
    m_List.m_Specs = {{0, "", "Monday", Day(2026, 6, 15), 0},
                      {1, "x", "Ten o'clock meeting", Day(2026, 6, 15), 1},
                      {-1, "", "", wxDateTime(), 0},
                      {0, "", "Tuesday", Day(2026, 6, 16), 0},
                      {1, "y", "Eleven", wxDateTime(), 0, "https://example.org/eleven"}};
    LayOut(&m_List, 300);
    EXPECT_FALSE(m_List.CanKeepRows(true));
    ASSERT_TRUE(m_List.CanKeepRows(false));
    const std::vector<CItemGroupItem*> rows = m_List.GetRows();
    const std::vector<wxRect> rects = RowRects(m_List);
    const wxRect listRect = m_List.GetRect();
    const std::map<wxString, wxString> substitutes = m_Window.m_Substitutes;
    // The last row's link button is the last item created.
    EXPECT_EQ(substitutes.at("#ID#"), "linkbutton");
    EXPECT_EQ(substitutes.at("#DATE#"), "20260616");

    // The link button's tooltip.
    ASSERT_EQ(m_Window.m_StandardTooltips.size(), 1u);
    const std::vector<std::pair<wxString, wxRect>> tooltips = m_Window.m_StandardTooltips;
    EXPECT_EQ(tooltips[0].first, "https://example.org/eleven");

    m_List.m_Keep = true;
    m_Window.m_Substitutes.clear();
    m_Window.m_StandardTooltips.clear();
    const int measured = m_Font->m_Measurements;
    LayOut(&m_List, 300);
    EXPECT_EQ(m_Window.m_StandardTooltips, tooltips);
    EXPECT_EQ(m_List.GetRows(), rows);
    EXPECT_EQ(RowRects(m_List), rects);
    EXPECT_EQ(m_List.GetRect(), listRect);
    EXPECT_EQ(m_Font->m_Measurements, measured);
    // The window's substitutes are those the creation of the rows leaves.
    EXPECT_EQ(m_Window.m_Substitutes, substitutes);
}

TEST_F(ListBase, KeptRowsAreLaidOutAgainWhenTheListsWidthChanges)
{
    // The list spans the window; an item after it in the window.
    m_List.Set("w", "");
    m_List.Set("x2", "0");
    m_List.SetOrigin2(ALIGN_BOTTOM_RIGHT);
    PlainItem after(&m_Skin, &m_Window, "after");
    for (const char* name : {"x1", "y1", "w", "h"})
        after.Set(name, "1");
    const std::vector<CItem*> window{&m_List, &after};
    // 27 characters: one line at 300 pixels, three at 120.
    m_List.m_Specs = {{0, "", "Monday", wxDateTime(), 0},
                      {1, "x", "one two three four five six", wxDateTime(), 0},
                      {1, "y", "seven", wxDateTime(), 1}};
    LayOutItems(window, 300, -1);

    m_List.m_Keep = true;
    LayOutItems(window, 120, -1);
    const std::vector<wxRect> kept = RowRects(m_List);
    const int height = m_List.GetTextHeight();
    // Created again without the window: the items after the list keep
    // the substitutes they set.
    EXPECT_EQ(m_Window.m_Substitutes.at("#ID#"), "after");

    m_List.m_Keep = false;
    LayOutItems(window, 120, -1);
    EXPECT_EQ(RowRects(m_List), kept);
    EXPECT_EQ(m_List.GetTextHeight(), height);
    EXPECT_EQ(height, 12 + 36 + 12);
}

TEST_F(ListBase, KeptRowsGiveTheSameFitWidth)
{
    m_List.SetFitWidth(400);
    m_List.Set("w", "");
    m_List.Set("x2", "0");
    m_List.SetOrigin2(ALIGN_TOP_RIGHT);
    m_List.m_Specs = {{1, "", "thirteen char", wxDateTime(), 0}, {1, "a", "sixteen characte", wxDateTime(), 0}};
    std::vector<int> full;
    LayOutItems(std::vector<CItem*>{&m_List}, -1, -1, &full);
    const std::vector<wxRect> rects = RowRects(m_List);

    m_List.m_Keep = true;
    for (int pass = 0; pass < 2; pass++)
    {
        std::vector<int> kept;
        LayOutItems(std::vector<CItem*>{&m_List}, -1, -1, &kept);
        EXPECT_EQ(kept, full);
        EXPECT_EQ(RowRects(m_List), rects);
    }
}

TEST_F(ListBase, RowsWithItemsOfTheirOwnAreNeverKept)
{
    m_List.m_Specs = {{1, "a", "A", wxDateTime(), 0, "https://example.org/a"}};
    LayOut(&m_List);
    // The link button the row made is no item of its own.
    EXPECT_TRUE(m_List.CanKeepRows(false));
    // Rows made from a template with an item of its own hold a copy.
    m_List.GetGroupItem(1)->AddItem(new PlainItem(&m_Skin, &m_Window, "title"));
    m_List.m_Specs = {{1, "b", "B", wxDateTime(), 0}};
    LayOut(&m_List);
    EXPECT_FALSE(m_List.CanKeepRows(false));

    // Nor are rows never laid out.
    TestList fresh(&m_Skin, &m_Window);
    EXPECT_FALSE(fresh.CanKeepRows(false));
    fresh.Create(false);
    EXPECT_FALSE(fresh.CanKeepRows(false));
}

TEST_F(ListBase, ADrawLeavesOutTheRowsBeyondTheBitmap)
{
    m_List.Set("y1", "10");
    for (int i = 0; i < 30; i++)
        m_List.m_Specs.push_back(RowSpec{1, wxString::Format("r%i", i), wxString::Format("Row %i", i), wxDateTime(), 0});
    LayOut(&m_List, 150, 400);
    // Rows of 12 pixels from y = 10: rows 0 to 7 cross a bitmap 100 high.
    wxBitmap target(150, 100, 32);
    m_Font->m_Drawn.clear();
    const wxRect drawn = m_List.Draw(target);
    ASSERT_EQ(m_Font->m_Drawn.size(), 8u);
    EXPECT_EQ(m_Font->m_Drawn.front().m_Text, "Row 0");
    EXPECT_EQ(m_Font->m_Drawn.back().m_Text, "Row 7");
    EXPECT_EQ(drawn.GetTop(), 10);
    EXPECT_EQ(drawn.GetBottom(), 10 + 8 * 12 - 1);

    // With the skin rectangles drawn, every row is drawn and answered.
    m_Config.m_AddSkinRectangles.Set("Test", "List", true);
    m_Font->m_Drawn.clear();
    EXPECT_EQ(m_List.Draw(target).GetBottom(), 10 + 30 * 12 - 1);
    EXPECT_EQ(m_Font->m_Drawn.size(), 30u);
}

TEST_F(ListBase, ChangesFromOutsideABuildReviseTheList)
{
    m_List.m_Specs = {{1, "a", "A", wxDateTime(), 0}};
    LayOut(&m_List);
    const struct
    {
        const char* name;
        std::function<void(TestList&)> change;
        bool revises;
    } cases[] = {
        {"a build", [](TestList& list) { LayOut(&list); }, false},
        {"a property", [](TestList& list) { list.Set("x1", "0"); }, true},
        {"the groups", [](TestList& list) { list.GetGroupAppearances(); }, true},
        {"a template", [this](TestList& list) { list.SetGroupItem(1, TemplateRow(&m_Skin, &m_Window, 1, "t")); }, true},
        {"the separator", [](TestList& list) { list.SetSeparator(nullptr, wxArrayInt()); }, true},
        {"the empty text", [](TestList& list) { list.SetEmptyText("None"); }, true},
        {"the window", [this](TestList& list) { list.SetWindow(&m_Window); }, true},
        {"a clear", [](TestList& list) { list.ClearEvents("Work"); }, true},
        {"a row handed out", [](TestList& list) { EXPECT_NE(list.FindID("g1.2.0"), nullptr); }, true},
        {"no row found", [](TestList& list) { EXPECT_EQ(list.FindID("nothing.0"), nullptr); }, false},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        const unsigned revision = m_List.GetRevision();
        entry.change(m_List);
        EXPECT_EQ(m_List.GetRevision() != revision, entry.revises);
    }
}
} // namespace
