// Groups: children laid out, drawn and given events at the group's
// position; smart hide; lookups; copies. Copy groups: the stamped grid,
// its ids and substitutes, and the clamp of its counts.

#include "ItemTestSupport.h"

#include "CapturedLog.h"
#include "ElementBitmap.h"
#include "ImageTools.h"
#include "ItemButton.h"
#include "ItemGroupCopy.h"
#include "ItemTime.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// An item that records what reaches it.
class Probe : public PlainItem
{
public:
    Probe(CSkin* skin, IItemWindow* window, const wxString& id = wxEmptyString) : PlainItem(skin, window, id) {}
    // Takes over the smart hide value but not the recorded calls, so a duplicate starts with empty
    // lists and zero counters.
    explicit Probe(const Probe* other) : PlainItem(other), m_SmartHide(other->m_SmartHide) {}
    CItem* Duplicate() const override { return new Probe(this); }
    wxRect Draw(wxBitmap&) override
    {
        // Keeps the rectangle as it is during the call. A group moves its children only while it
        // forwards, so looking at m_Rect afterwards would show the relative position again.
        m_DrawnAt.push_back(m_Rect);
        return m_Rect;
    }
    eEventResult OnMouseMove(const wxMouseEvent& event) override
    {
        m_Moves.push_back(wxPoint(event.GetPosition()));
        m_SeenRects.push_back(m_Rect);
        // The move, wheel and timer handlers each return a different result, so a test can tell
        // that the group passed on what its child answered.
        return EVENT_HANDLED;
    }
    eEventResult OnMouseWheel(const wxMouseEvent&) override
    {
        m_Wheels++;
        return EVENT_REDRAW;
    }
    eEventResult OnTimer() override
    {
        m_Ticks++;
        return EVENT_HANDLED_2;
    }
    int GetSmartHideStatus() override { return m_SmartHide; }

    std::vector<wxRect> m_DrawnAt;
    std::vector<wxPoint> m_Moves;
    std::vector<wxRect> m_SeenRects;
    int m_Wheels = 0;
    int m_Ticks = 0;
    int m_SmartHide = 0;
};

wxBitmap* Solid(int width, int height)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 10, 200, 30);
    // Called without data, this only allocates the alpha, with undefined contents; the memset
    // makes it opaque.
    image.SetAlpha();
    memset(image.GetAlpha(), 255, width * height);
    return new wxBitmap(image, 32);
}

class Groups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CElementBitmap* element = new CElementBitmap("button");
        // All three frames have the same size, 20 x 10, so the button's rectangle does not depend
        // on the frame shown.
        for (int frame = 1; frame <= 3; frame++)
            element->SetBitmap(Solid(20, 10), frame);
        m_Env.m_Skin.AddElement(element, true);
    }

    // A group at (100, 50) of 200 x 100.
    std::unique_ptr<CItemGroup> MakeGroup()
    {
        auto group = std::make_unique<CItemGroup>(&m_Env.m_Skin, &m_Env.m_Window);
        group->SetID("group");
        group->Set("x1", "100");
        group->Set("y1", "50");
        group->Set("w", "200");
        group->Set("h", "100");
        return group;
    }

    CItemButton* AddButton(CItemGroup& group)
    {
        // No width or height is set, so the button takes its size from the bitmap.
        CItemButton* button = new CItemButton(&m_Env.m_Skin, &m_Env.m_Window);
        button->SetID("button");
        button->Set("x1", "10");
        button->Set("y1", "10");
        button->Set("element", "button");
        button->Set("action", "Global_Left()");
        button->Set("rightaction", "Global_Right()");
        // The group owns the button from here on; the returned pointer is only borrowed and ends
        // with the group.
        group.AddItem(button);
        return button;
    }

    ItemTestEnvironment m_Env;
};

TEST_F(Groups, ChildrenWorkAtTheGroupsPosition)
{
    auto group = MakeGroup();
    CItemButton* button = AddButton(*group);
    LayOutItems({group.get()}, 400, 300);
    EXPECT_EQ(wxRect(100, 50, 200, 100), group->GetRect());
    // Relative to the group.
    EXPECT_EQ(wxRect(10, 10, 20, 10), button->GetRect());

    wxBitmap canvas = CImageTools::CreateBitmap(400, 300, 0);
    EXPECT_EQ(group->GetRect(), group->Draw(canvas));
    // The child's (10, 10) plus the group's (100, 50) is (110, 60); the next check finds nothing
    // at the relative position.
    EXPECT_EQ(255, PixelAt(canvas, 110, 60).a);
    EXPECT_EQ(0, PixelAt(canvas, 10, 10).a);
    // Draw has to put the relative rectangle back, or the offset would add up with each redraw.
    EXPECT_EQ(wxRect(10, 10, 20, 10), button->GetRect());

    // (115, 65) is (15, 15) inside the group, which lies on the button from (10, 10) to (30, 20).
    EXPECT_EQ(EVENT_REDRAW, group->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 115, 65)));
    EXPECT_EQ(EVENT_REDRAW, group->OnLeftUp(MouseAt(wxEVT_LEFT_UP, 115, 65)));
    EXPECT_EQ(EVENT_REDRAW, group->OnRightDown(MouseAt(wxEVT_RIGHT_DOWN, 115, 65)));
    EXPECT_EQ(EVENT_REDRAW, group->OnRightUp(MouseAt(wxEVT_RIGHT_UP, 115, 65)));
    EXPECT_EQ((std::vector<wxString>{"Global_Left()", "Global_Right()"}), m_Env.m_Control.Posted());
    // A press at the child's own coordinates misses it.
    EXPECT_EQ(EVENT_NONE, group->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 15, 15)));
    // The standard tooltip goes to the window in window coordinates.
    button->Set("tooltip", "tip");
    group->AddStandardTooltip();
    ASSERT_EQ(1u, m_Env.m_Window.m_StandardTooltips.size());
    EXPECT_EQ(wxRect(110, 60, 20, 10), m_Env.m_Window.m_StandardTooltips[0].second);
}

TEST_F(Groups, HiddenChildrenAreSkippedButStillTick)
{
    auto group = MakeGroup();
    Probe* shown = new Probe(&m_Env.m_Skin, &m_Env.m_Window, "shown");
    Probe* hidden = new Probe(&m_Env.m_Skin, &m_Env.m_Window, "hidden");
    shown->Set("x1", "0");
    shown->Set("w", "50");
    shown->Set("h", "50");
    hidden->Set("x1", "0");
    hidden->Set("w", "50");
    hidden->Set("h", "50");
    hidden->SetVisible(false);
    group->AddItem(shown);
    group->AddItem(hidden);
    LayOutItems({group.get()}, 400, 300);
    wxBitmap canvas = CImageTools::CreateBitmap(400, 300, 0);
    group->Draw(canvas);
    EXPECT_EQ(std::vector<wxRect>{wxRect(100, 50, 50, 50)}, shown->m_DrawnAt);
    EXPECT_TRUE(hidden->m_DrawnAt.empty());
    EXPECT_EQ(EVENT_HANDLED, group->OnMouseMove(MouseAt(wxEVT_MOTION, 120, 60)));
    EXPECT_EQ(std::vector<wxPoint>{wxPoint(120, 60)}, shown->m_Moves);
    // The event keeps its window coordinates; it is the child's rectangle that is moved to meet
    // them, so children can compare the two directly.
    EXPECT_EQ(std::vector<wxRect>{wxRect(100, 50, 50, 50)}, shown->m_SeenRects);
    EXPECT_TRUE(hidden->m_Moves.empty());
    EXPECT_EQ(EVENT_HANDLED_2, group->OnTimer());
    EXPECT_EQ(1, shown->m_Ticks);
    EXPECT_EQ(1, hidden->m_Ticks);
    // Wheel turns reach only children under the pointer.
    EXPECT_EQ(EVENT_NONE, group->OnMouseWheel(MouseAt(wxEVT_MOUSEWHEEL, 180, 60)));
    EXPECT_EQ(EVENT_REDRAW, group->OnMouseWheel(MouseAt(wxEVT_MOUSEWHEEL, 120, 60)));
    // Still one: the first turn beside the child did not reach it.
    EXPECT_EQ(1, shown->m_Wheels);
    // Not forwarded at all.
    EXPECT_EQ(EVENT_NONE, group->OnMiddleDown(MouseAt(wxEVT_MIDDLE_DOWN, 120, 60)));
}

TEST_F(Groups, SmartHideOfTheChildren)
{
    struct Case
    {
        int first;
        int second;
        int expected;
    } cases[] = {{1, 2, 2}, {0, 1, 1}, {0, 0, 0}, {2, 0, 2}, {1, 1, 1}};
    for (const Case& c : cases)
    {
        CItemGroup group(&m_Env.m_Skin, &m_Env.m_Window);
        Probe* a = new Probe(&m_Env.m_Skin, &m_Env.m_Window);
        Probe* b = new Probe(&m_Env.m_Skin, &m_Env.m_Window);
        a->m_SmartHide = c.first;
        b->m_SmartHide = c.second;
        group.AddItem(a);
        group.AddItem(b);
        EXPECT_EQ(c.expected, group.GetSmartHideStatus()) << c.first << "," << c.second;
    }
    CItemGroup empty(&m_Env.m_Skin, &m_Env.m_Window);
    // Without children there is no highest value, so the answer is 0.
    EXPECT_EQ(0, empty.GetSmartHideStatus());
    EXPECT_FALSE(empty.RedrawOnMonthChange());
    wxString text;
    EXPECT_EQ(nullptr, empty.GetContextMenu(wxPoint(0, 0), text));
}

TEST_F(Groups, ChildrenLayOutInsideTheGroup)
{
    auto group = MakeGroup();
    Probe* right = new Probe(&m_Env.m_Skin, &m_Env.m_Window);
    // Counted from the group's bottom right corner: 200 - 30 is 170 and 100 - 20 is 80.
    right->Set("x1", "-30");
    right->Set("y1", "-20");
    right->Set("w", "30");
    right->Set("h", "20");
    right->Set("origin1", "BOTTOM-RIGHT");
    Probe* below = new Probe(&m_Env.m_Skin, &m_Env.m_Window);
    below->Set("x1", "0r");
    // The r makes the value relative to the item before. From that item's bottom left corner at
    // (170, 100) this gives (170, 105), below the group's own edge, and it is not pulled back in.
    below->Set("y1", "5r");
    below->Set("w", "10");
    below->Set("h", "10");
    below->Set("origin1", "BOTTOM-LEFT");
    group->AddItem(right);
    group->AddItem(below);
    LayOutItems({group.get()}, 400, 300);
    EXPECT_EQ(wxRect(170, 80, 30, 20), right->GetRect());
    EXPECT_EQ(wxRect(170, 105, 10, 10), below->GetRect());

    // A relative first child has no previous item.
    auto lonely = MakeGroup();
    Probe* first = new Probe(&m_Env.m_Skin, &m_Env.m_Window, "first");
    first->Set("x1", "0");
    first->Set("y1", "5r");
    lonely->AddItem(first);
    // Created before the layout because the warning comes when the positions are worked out, not
    // when y1 is set.
    CapturedLog log;
    LayOutItems({lonely.get()}, 400, 300);
    EXPECT_TRUE(log.Contains("The item \"first\" has invalid y1 (5r)."));
}

TEST_F(Groups, LookupsAndCopies)
{
    auto group = MakeGroup();
    Probe* child = new Probe(&m_Env.m_Skin, &m_Env.m_Window, "group");
    group->AddItem(child);
    // The child has the same id on purpose: the group answers for itself before it looks among its
    // children.
    EXPECT_EQ(group.get(), group->FindID("group"));
    EXPECT_EQ(group.get(), child->GetParent());

    std::unique_ptr<CItem> copy(group->Duplicate());
    CItemGroup* copied = static_cast<CItemGroup*>(copy.get());
    ASSERT_EQ(1u, copied->GetItems().size());
    EXPECT_NE(child, copied->GetItems()[0]);
    // A copied child must point to the new group; with the old parent it would refer to a group
    // that may be gone.
    EXPECT_EQ(copied, copied->GetItems()[0]->GetParent());

    group->RemoveItem(child);
    EXPECT_TRUE(group->GetItems().empty());
    EXPECT_EQ(nullptr, child->GetParent());
    // RemoveItem hands the child back to the caller, so it has to be deleted here.
    delete child;

    // The window reaches every child.
    FakeItemWindow other;
    copied->SetWindow(&other);
    EXPECT_EQ(&other, copied->GetItems()[0]->GetWindow());
}

class CopyGroups : public ::testing::Test
{
protected:
    ItemTestEnvironment m_Env;
};

TEST_F(CopyGroups, StampsTheGridRowByRow)
{
    CItemGroupCopy copies(&m_Env.m_Skin, &m_Env.m_Window);
    copies.Set("x1", "0");
    copies.Set("y1", "0");
    copies.Set("w", "300");
    copies.Set("h", "100");
    copies.Set("xcount", "3");
    copies.Set("ycount", "2");
    Probe* cell = new Probe(&m_Env.m_Skin, &m_Env.m_Window, "cell");
    // The substitutes count from zero, so the three columns land at 0, 50 and 100.
    cell->Set("x1", "#XCOUNT#*50");
    cell->Set("y1", "#YCOUNT#*20");
    cell->Set("w", "10");
    cell->Set("h", "10");
    copies.AddItem(cell);
    // A copy group keeps what is added as a template; items appear only when the group is created.
    EXPECT_TRUE(copies.GetItems().empty());
    // Get tells the count in force, which stays 1 until Create takes up the 3 asked for.
    EXPECT_EQ("1", copies.Get("xcount"));

    LayOutItems({&copies}, 400, 300);
    const CItemArray& children = copies.GetItems();
    ASSERT_EQ(6u, children.size());
    // The ids end in column and then row, both counted from one, unlike the substitutes.
    const char* ids[] = {"cell.1.1", "cell.2.1", "cell.3.1", "cell.1.2", "cell.2.2", "cell.3.2"};
    const int xs[] = {0, 50, 100, 0, 50, 100};
    for (size_t i = 0; i < 6; i++)
    {
        EXPECT_EQ(ids[i], children[i]->GetID());
        EXPECT_EQ(xs[i], children[i]->GetRect().x) << i;
        EXPECT_EQ(i < 3 ? 0 : 20, children[i]->GetRect().y) << i;
    }
    EXPECT_EQ("3", copies.Get("xcount"));
    // The window is left with the values of the last cell, row 1 and column 2, after the grid is
    // made.
    EXPECT_EQ("1", m_Env.m_Window.m_Substitutes["YCOUNT"]);
    EXPECT_EQ("2", m_Env.m_Window.m_Substitutes["XCOUNT"]);

    // A new count takes effect at the next Create; the copies are new ones.
    copies.Set("xcount", "#WIDTH#/50");
    m_Env.m_Window.SetSubstitute("WIDTH", "100");
    EXPECT_EQ("3", copies.Get("xcount"));
    LayOutItems({&copies}, 400, 300);
    EXPECT_EQ("2", copies.Get("xcount"));
    EXPECT_EQ(4u, copies.GetItems().size());
    // The template is not among the items, so its plain id finds nothing; scripts need the id with
    // column and row.
    EXPECT_EQ(nullptr, copies.FindID("cell"));
    EXPECT_NE(nullptr, copies.FindID("cell.2.2"));

    // A copy of the group makes the same grid.
    std::unique_ptr<CItem> duplicate(copies.Duplicate());
    LayOutItems({duplicate.get()}, 400, 300);
    EXPECT_EQ(4u, static_cast<CItemGroupCopy*>(duplicate.get())->GetItems().size());
    // The duplicate carries the template and the counts, not just the finished cells, so it can
    // build its own grid.
    EXPECT_EQ(1u, static_cast<CItemGroupCopy*>(duplicate.get())->GetTemplates().size());
}

TEST_F(CopyGroups, MonthsOfAYear)
{
    CItemGroupCopy copies(&m_Env.m_Skin, &m_Env.m_Window);
    copies.Set("xcount", "3");
    copies.Set("ycount", "4");
    CItemTime* clock = new CItemTime(&m_Env.m_Skin, &m_Env.m_Window);
    clock->SetID("month");
    // Numbers the months row by row: the first cell gives 0 + 1 + 0 = 1, the last 2 + 1 + 9 = 12.
    clock->Set("showmonth", "#XCOUNT#+1+3*#YCOUNT#");
    copies.AddItem(clock);
    copies.Create(false);
    ASSERT_EQ(12u, copies.GetItems().size());
    // Set after Create, so the months have to read it when asked. Only its year matters here,
    // since each cell names a fixed month.
    m_Env.m_Services.m_DisplayDate = wxDateTime(1, wxDateTime::Aug, 2024);
    for (int i = 0; i < 12; i++)
    {
        CItemTime* month = static_cast<CItemTime*>(copies.GetItems()[i]);
        EXPECT_TRUE(month->RedrawOnMonthChange());
        EXPECT_EQ(wxDateTime(1, static_cast<wxDateTime::Month>(i), 2024), month->GetShownTime()) << i;
    }
    // The group asks for a redraw on a month change because its children do; a group without
    // children does not.
    EXPECT_TRUE(copies.RedrawOnMonthChange());
}

TEST_F(CopyGroups, CountsAreClamped)
{
    CItemGroupCopy copies(&m_Env.m_Skin, &m_Env.m_Window);
    copies.SetID("many");
    copies.Set("xcount", "5000");
    // A negative count acts as 0, so nothing is made whatever the other count asks for.
    copies.Set("ycount", "-3");
    copies.AddItem(new Probe(&m_Env.m_Skin, &m_Env.m_Window, "p"));
    CapturedLog log;
    copies.Create(false);
    EXPECT_TRUE(copies.GetItems().empty());
    copies.Set("ycount", "1");
    copies.Create(false);
    // 5000 is cut to 1000 for the one row, and Get reports the reduced count.
    EXPECT_EQ(1000u, copies.GetItems().size());
    EXPECT_EQ("1000", copies.Get("xcount"));
    EXPECT_TRUE(log.Contains("The copy group \"many\" asks for 5000 copies in xcount; 1000 are made."))
        << log.All();
}

TEST_F(CopyGroups, CopiesOfNestedGroupsAreClampedInTotalAndToldOnce)
{
    // 200 x 200 cells, each a copy group of 10 x 10 cells of a group of two
    // items: four million items asked for.
    CItemGroupCopy outer(&m_Env.m_Skin, &m_Env.m_Window);
    outer.SetID("outer");
    outer.Set("xcount", "200");
    outer.Set("ycount", "200");
    CItemGroupCopy* inner = new CItemGroupCopy(&m_Env.m_Skin, &m_Env.m_Window);
    inner->SetID("inner");
    inner->Set("xcount", "10");
    inner->Set("ycount", "10");
    CItemGroup* pair = new CItemGroup(&m_Env.m_Skin, &m_Env.m_Window);
    pair->AddItem(new Probe(&m_Env.m_Skin, &m_Env.m_Window, "a"));
    pair->AddItem(new Probe(&m_Env.m_Skin, &m_Env.m_Window, "b"));
    inner->AddItem(pair);
    outer.AddItem(inner);

    CapturedLog log;
    // Laid out again at every redraw: the warning comes once.
    for (int layout = 0; layout < 3; ++layout)
    {
        outer.Create(false);
        // Starts again for each layout: Create replaces the former copies, so the total must not
        // grow from one pass to the next.
        long long items = 0;
        // Every item made: the copies and what they hold, templates of the
        // copy groups inside included.
        const std::function<void(const CItemArray&)> count = [&](const CItemArray& children) {
            for (CItem* child : children)
            {
                ++items;
                if (CItemGroupCopy* copies = dynamic_cast<CItemGroupCopy*>(child))
                    count(copies->GetTemplates());
                // Not an else branch, so that a copy group's finished cells are counted along with
                // its templates.
                if (CItemGroup* group = dynamic_cast<CItemGroup*>(child))
                    count(group->GetItems());
            }
        };
        count(outer.GetItems());
        // The lower bound shows that the limit is nearly used up, so a group that gave up and made
        // almost nothing would fail here.
        EXPECT_GT(items, 9000);
        EXPECT_LE(items, CItemGroupCopy::c_MaxTotal);
    }
    int warnings = 0;
    // The log is split into lines to count how often the warning appears; Contains on the whole
    // text could not tell one from three.
    for (const wxString& line : wxSplit(log.All(), '\n'))
        if (line.Contains("The copy group \"outer\" and the copy groups in it ask for more than 10000 items"))
            ++warnings;
    EXPECT_EQ(warnings, 1) << log.All();
}
} // namespace
