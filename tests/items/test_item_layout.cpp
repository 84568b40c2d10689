// Item base and layout: the coordinate passes, anchors, relative
// coordinates, extra area, invisible items, the properties by name,
// tooltips and lookups.

#include "ItemTestSupport.h"

#include "CapturedLog.h"
#include "ItemGroup.h"
#include "MathParser.h"

#include <gtest/gtest.h>

namespace
{
// One item of a layout case: the six texts, the two anchors, extra area,
// visibility.
struct ItemSpec
{
    const char* x1;
    const char* y1;
    const char* x2;
    const char* y2;
    const char* w;
    const char* h;
    eAlign origin1;
    eAlign origin2;
    int extra[4];
    bool visible;
};

// One row of the table. LayOutItems takes the items in list order, and the test reads expected[i]
// for items[i] without comparing the two lengths, so a row needs as many rectangles as items.
struct LayoutCase
{
    const char* name;
    std::vector<ItemSpec> items;
    int width;  // -1: the window has none
    int height; // -1: the window has none
    std::vector<wxRect> expected;
    wxSize window; // expected window size
    const char* warning; // a log line that must appear, or null for none of "invalid"
};

const eAlign TL = ALIGN_TOP_LEFT;
const eAlign TC = ALIGN_TOP_CENTER;
const eAlign TR = ALIGN_TOP_RIGHT;
const eAlign BL = ALIGN_BOTTOM_LEFT;
const eAlign C = ALIGN_CENTER;
const eAlign BR = ALIGN_BOTTOM_RIGHT;

// Makes a visible item without extra area. An empty text stands for a coordinate that is not
// given, and both corners count from the top left unless a row names other anchors.
ItemSpec Box(const char* x1, const char* y1, const char* x2, const char* y2, const char* w, const char* h,
             eAlign o1 = TL, eAlign o2 = TL)
{
    return ItemSpec{x1, y1, x2, y2, w, h, o1, o2, {0, 0, 0, 0}, true};
}

ItemSpec WithExtra(ItemSpec spec, int l, int t, int r, int b)
{
    spec.extra[0] = l;
    spec.extra[1] = t;
    spec.extra[2] = r;
    spec.extra[3] = b;
    return spec;
}

ItemSpec Hidden(ItemSpec spec)
{
    spec.visible = false;
    return spec;
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase>
{
protected:
    ItemTestEnvironment m_Env;
};

// Sets up all items of a row before the single LayOutItems call. The fixture is built anew for
// each row, so substitutes and items do not carry over.
TEST_P(LayoutTable, PlacesItems)
{
    const LayoutCase& c = GetParam();
    std::vector<std::unique_ptr<PlainItem>> owned;
    std::vector<CItem*> items;
    for (const ItemSpec& spec : c.items)
    {
        owned.push_back(std::make_unique<PlainItem>(&m_Env.m_Skin, &m_Env.m_Window));
        PlainItem* item = owned.back().get();
        // The position in this array is the index handed to SetCoordinate, so the order x1, y1,
        // x2, y2, w, h must not change. Each text goes in twice, as the current text and as the
        // raw one.
        const char* texts[6] = {spec.x1, spec.y1, spec.x2, spec.y2, spec.w, spec.h};
        for (int i = 0; i < 6; i++)
            item->SetCoordinate(i, texts[i], texts[i]);
        item->SetOrigin1(spec.origin1);
        item->SetOrigin2(spec.origin2);
        item->SetExtraArea(spec.extra[0], spec.extra[1], spec.extra[2], spec.extra[3]);
        item->SetVisible(spec.visible);
        items.push_back(item);
    }
    // Matters only where a text names it: "#WIDTH#/2" becomes 300 / 2 = 150 in a window that is
    // 100 wide, so the substitute is not the window's own width.
    m_Env.m_Window.SetSubstitute("WIDTH", "300");
    CapturedLog log;
    // A width or height of -1 leaves that side to be worked out from the items; the returned size
    // is then what they ask for.
    const wxSize size = LayOutItems(items, c.width, c.height);
    EXPECT_EQ(c.window, size) << c.name;
    for (size_t i = 0; i < items.size(); i++)
        EXPECT_EQ(c.expected[i], items[i]->GetRect()) << c.name << ", item " << i;
    if (c.warning)
        EXPECT_TRUE(log.Contains(c.warning)) << log.All();
    else
        EXPECT_FALSE(log.Contains("invalid")) << log.All();
}

// A right anchor counts from the window's right edge: -110 in a width of 300 gives x 190. A
// relative text counts from the previous box: 5r gives 20 + 5 = 25 from its top, but 20 + 20 + 3 +
// 5 = 48 from its bottom, where the extra area of 3 counts too. From the middle, 10 + 21 / 2 = 20.
// Beside the widened box it is 10 + 20 + 7 + 2 = 39, without the left extra area of 3. Rows are
// named by index, because GoogleTest takes no spaces in test names.
INSTANTIATE_TEST_SUITE_P(
    Layout, LayoutTable,
    ::testing::Values(
        LayoutCase{"x1 and w", {Box("10", "0", "", "", "100", "20")}, 300, 50, {wxRect(10, 0, 100, 20)},
                   wxSize(300, 50), nullptr},
        // The right-anchored item waits for the width another item gives.
        LayoutCase{"right anchor waits for the width",
                   {Box("-110", "0", "", "", "100", "10", TR, TL), Box("0", "0", "", "", "300", "10")},
                   -1,
                   -1,
                   {wxRect(190, 0, 100, 10), wxRect(0, 0, 300, 10)},
                   wxSize(300, 10),
                   nullptr},
        LayoutCase{"relative y1 from the top of the previous box",
                   {WithExtra(Box("0", "20", "", "40", "10", ""), 0, 0, 0, 3), Box("0", "5r", "", "", "10", "5")},
                   100,
                   100,
                   {wxRect(0, 20, 10, 20), wxRect(0, 25, 10, 5)},
                   wxSize(100, 100),
                   nullptr},
        LayoutCase{"relative y1 from the bottom of the previous box",
                   {WithExtra(Box("0", "20", "", "40", "10", ""), 0, 0, 0, 3),
                    Box("0", "5r", "", "", "10", "5", BL, BL)},
                   100,
                   100,
                   {wxRect(0, 20, 10, 20), wxRect(0, 48, 10, 5)},
                   wxSize(100, 100),
                   nullptr},
        LayoutCase{"relative x1 from the middle of the previous box",
                   {Box("10", "0", "31", "5", "", ""), Box("0r", "0", "", "", "4", "4", TC, TC)},
                   100,
                   100,
                   {wxRect(10, 0, 21, 5), wxRect(20, 0, 4, 4)},
                   wxSize(100, 100),
                   nullptr},
        LayoutCase{"relative to a widened box",
                   {WithExtra(Box("10", "0", "", "", "20", "5"), 3, 0, 7, 0), Box("2r", "0", "", "", "5", "5", TR, TR)},
                   100,
                   100,
                   {wxRect(13, 0, 20, 5), wxRect(39, 0, 5, 5)},
                   wxSize(100, 100),
                   nullptr},
        // An invisible item is an empty box at its extra area and asks the
        // window for no more than its extra area.
        LayoutCase{"invisible item",
                   {Hidden(WithExtra(Box("50", "50", "", "", "100", "100"), 4, 5, 6, 7))},
                   -1,
                   -1,
                   {wxRect(4, 5, 0, 0)},
                   wxSize(6, 7),
                   nullptr},
        LayoutCase{"invisible item next to a visible one",
                   {Hidden(WithExtra(Box("50", "50", "", "", "100", "100"), 0, 0, 30, 40)),
                    Box("0", "0", "", "", "20", "20")},
                   -1,
                   -1,
                   {wxRect(0, 0, 0, 0), wxRect(0, 0, 20, 20)},
                   wxSize(30, 40),
                   nullptr},
        LayoutCase{"x2 left of x1 clamps the width",
                   {Box("50", "0", "20", "10", "", "")},
                   100,
                   100,
                   {wxRect(50, 0, 0, 10)},
                   wxSize(100, 100),
                   nullptr},
        LayoutCase{"no coordinates at all", {WithExtra(Box("", "", "", "", "", ""), 2, 3, 0, 0)}, 100, 100,
                   {wxRect(2, 3, 0, 0)}, wxSize(100, 100), nullptr},
        LayoutCase{"corners anchored at both sides",
                   {Box("10", "0", "-10", "5", "", "", TL, TR)},
                   200,
                   100,
                   {wxRect(10, 0, 180, 5)},
                   wxSize(200, 100),
                   nullptr},
        // x2 -10 anchored right next to x1 10 and w 100 asks for 120.
        LayoutCase{"the window's width from a right-anchored x2 and a width",
                   {Box("10", "0", "-10", "", "100", "5", TL, TR)},
                   -1,
                   -1,
                   {wxRect(10, 0, 100, 5)},
                   wxSize(120, 5),
                   nullptr},
        LayoutCase{"centre and bottom anchors",
                   {Box("-10", "-20", "", "", "20", "20", C, C), Box("0", "-5", "", "", "10", "5", BR, BR)},
                   100,
                   60,
                   {wxRect(40, 10, 20, 20), wxRect(100, 55, 10, 5)},
                   wxSize(100, 60),
                   nullptr},
        LayoutCase{"extra area widens the window", {WithExtra(Box("0", "0", "", "", "50", "20"), 5, 6, 10, 8)},
                   -1, -1, {wxRect(5, 6, 50, 20)}, wxSize(60, 28), nullptr},
        // A relative first item has nothing to be relative to.
        LayoutCase{"relative first item", {Box("5r", "0", "", "", "10", "10")}, 100, 100,
                   {wxRect(5, 0, 10, 10)}, wxSize(100, 100), "has invalid x1 (5r)"},
        LayoutCase{"substitutes in expressions", {Box("#WIDTH#/2", "0", "", "", "10", "10")}, 100, 100,
                   {wxRect(150, 0, 10, 10)}, wxSize(100, 100), nullptr}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::to_string(info.index); });

class ItemBase : public ::testing::Test
{
protected:
    ItemTestEnvironment m_Env;
};

// Both items hang on the right edge while the window's width is still open (-1). The first pass
// gives one number per item, in list order: 0 for the item with a right-anchored x1, and -10, the
// same as its x2, for the one stretched between both sides.
TEST_F(ItemBase, FirstPassResultsOfTheWidthPass)
{
    PlainItem right(&m_Env.m_Skin, &m_Env.m_Window);
    right.SetCoordinate(CItem::COORD_X1, "-110", "-110");
    right.SetCoordinate(CItem::COORD_W, "100", "100");
    right.SetOrigin1(ALIGN_TOP_RIGHT);
    PlainItem sides(&m_Env.m_Skin, &m_Env.m_Window);
    sides.SetCoordinate(CItem::COORD_X1, "10", "10");
    sides.SetCoordinate(CItem::COORD_X2, "-10", "-10");
    sides.SetOrigin2(ALIGN_TOP_RIGHT);
    std::vector<int> firstPass;
    LayOutItems({&right, &sides}, -1, 50, &firstPass);
    EXPECT_EQ((std::vector<int>{0, -10}), firstPass);
}

// A trailing r is left out of the value, so 12r reads as 12 and (3+4)r as 7; the number alone does
// not tell that the text was relative. An empty text and a broken expression both give 0.
TEST_F(ItemBase, EvaluatesCoordinates)
{
    PlainItem item(&m_Env.m_Skin, &m_Env.m_Window);
    m_Env.m_Window.SetSubstitute("WIDTH", "300");
    EXPECT_EQ(12, item.EvaluateCoordinate("12r"));
    EXPECT_EQ(0, item.EvaluateCoordinate(""));
    EXPECT_EQ(150, item.EvaluateCoordinate("#WIDTH#/2"));
    EXPECT_EQ(7, item.EvaluateCoordinate("(3+4)r"));
    {
        CapturedLog log;
        EXPECT_EQ(0, item.EvaluateCoordinate("(3+"));
    }
    // Whole numbers read as the parser reads them, however they are
    // written.
    for (const char* text : {"0", "7", "-7", "0012", "-0", "123456789", "-123456789", "1234567890", "99999999999",
                             "-", "1.9", "-3.5r", "  4", "4 ", "+4", "2-3", "--2"})
    {
        SCOPED_TRACE(text);
        CapturedLog quiet;
        wxString parsed = text;
        // The parser gets the text without its r, so "-3.5r" is compared with what it makes of
        // "-3.5". Last() needs a character to return, so an empty text cannot join this list.
        if (parsed.Last() == 'r')
            parsed.RemoveLast();
        EXPECT_EQ(CMathParser::Evaluate(parsed), item.EvaluateCoordinate(text));
    }
    // Substitutes are replaced before the final "r" is looked for.
    CapturedLog log;
    PlainItem first(&m_Env.m_Skin, &m_Env.m_Window);
    first.SetCoordinate(CItem::COORD_X1, "40", "40");
    first.SetCoordinate(CItem::COORD_W, "10", "10");
    item.SetCoordinate(CItem::COORD_X1, "#OFFSET#r", "#OFFSET#r");
    // Set only after the coordinate has been stored, so the replacement has to happen during the
    // layout. The text then reads 3r, and the item lands at 40 + 3 = 43, counted from the left of
    // first.
    m_Env.m_Window.SetSubstitute("OFFSET", "3");
    LayOutItems({&first, &item}, 100, 100);
    EXPECT_EQ(43, item.GetRect().x);
}

// The current text and the raw text of a coordinate are kept apart. Create(false) leaves the
// current "0" alone; Create(true) rebuilds it from the raw text, so "%left%+5" becomes "25+5". It
// stays a sum until GetLayoutValue turns it into 30.
TEST_F(ItemBase, ReExpandsRawTextsWithVariables)
{
    m_Env.m_Skin.CreateVariableValue(wxEmptyString, "left", "25", wxEmptyString, wxEmptyString, "int", false);
    PlainItem item(&m_Env.m_Skin, &m_Env.m_Window);
    item.SetCoordinate(CItem::COORD_X1, "0", "%left%+5");
    item.Create(false);
    EXPECT_EQ("0", item.GetCoordinate(CItem::COORD_X1));
    item.Create(true);
    EXPECT_EQ("25+5", item.GetCoordinate(CItem::COORD_X1));
    EXPECT_EQ(30, item.GetLayoutValue(CItem::COORD_X1));
    // CopyToRaw keeps what an owner wrote into the corners, not the sizes.
    item.SetCoordinate(CItem::COORD_X1, "7", "old");
    item.SetCoordinate(CItem::COORD_W, "9", "");
    item.CopyToRaw();
    EXPECT_EQ("7", item.GetRawCoordinate(CItem::COORD_X1));
    EXPECT_EQ("", item.GetRawCoordinate(CItem::COORD_W));
}

TEST_F(ItemBase, CreateSetsTheIdSubstitute)
{
    PlainItem item(&m_Env.m_Skin, &m_Env.m_Window, "clock1");
    item.Create(false);
    EXPECT_EQ("clock1", m_Env.m_Window.m_Substitutes["#ID#"]);
}

// The size is placed inside the box and the result is its top-left point. Centre: 10 + (100 - 16)
// / 2 = 52 and 20 + (50 - 16) / 2 = 37. Bottom right: 10 + 100 - 16 = 94 and 20 + 50 - 16 = 54. A
// value joined from two alignments gives the same point as top left.
TEST_F(ItemBase, AlignsBoxes)
{
    const wxRect box(10, 20, 100, 50);
    const wxSize size(16, 16);
    EXPECT_EQ(wxPoint(-16, -16), CItem::AlignCoords(ALIGN_BOTTOM_RIGHT, wxRect(0, 0, 0, 0), size));
    EXPECT_EQ(wxPoint(10, 20), CItem::AlignCoords(ALIGN_TOP_LEFT, box, size));
    EXPECT_EQ(wxPoint(52, 37), CItem::AlignCoords(ALIGN_CENTER, box, size));
    EXPECT_EQ(wxPoint(94, 54), CItem::AlignCoords(ALIGN_BOTTOM_RIGHT, box, size));
    EXPECT_EQ(wxPoint(10, 20), CItem::AlignCoords(static_cast<eAlign>(ALIGN_TOP_LEFT | ALIGN_CENTER), box, size));
}

// With true the number is a month of the shown year, whatever month is shown. With false it is a
// distance from the shown month and may cross into another year: five months after August 2024 is
// January 2025.
TEST_F(ItemBase, DisplayDateMovesByMonths)
{
    m_Env.m_Services.m_DisplayDate = wxDateTime(1, wxDateTime::Aug, 2024);
    EXPECT_EQ(wxDateTime(1, wxDateTime::Jan, 2024), CItem::GetDisplayDate(1, true));
    EXPECT_EQ(wxDateTime(1, wxDateTime::Dec, 2024), CItem::GetDisplayDate(12, true));
    EXPECT_EQ(wxDateTime(1, wxDateTime::Jul, 2024), CItem::GetDisplayDate(-1, false));
    EXPECT_EQ(wxDateTime(1, wxDateTime::Jan, 2025), CItem::GetDisplayDate(5, false));
}

// Names are matched without regard to case. Setting x1 by name also changes the raw text, while h
// changes only the current one, the same split between corners and sizes that CopyToRaw keeps.
TEST_F(ItemBase, PropertiesByName)
{
    PlainItem item(&m_Env.m_Skin, &m_Env.m_Window, "box");
    EXPECT_EQ("1", item.Get("visible"));
    item.Set("VISIBLE", "0");
    EXPECT_EQ("0", item.Get("visible"));
    item.Set("visible", "-1");
    EXPECT_TRUE(item.IsVisible());
    EXPECT_EQ("0,0,0,0", item.Get("extraarea"));
    item.Set("extraarea", "1,2,3,4");
    EXPECT_EQ("1,2,3,4", item.Get("extraarea"));
    // Three numbers are not enough for the four sides; the whole text is dropped and the earlier
    // values stay.
    item.Set("extraarea", "9,9,9");
    EXPECT_EQ("1,2,3,4", item.Get("extraarea"));
    item.Set("origin2", "bottom-center");
    EXPECT_EQ("BOTTOM-CENTER", item.Get("origin2"));
    item.Set("x1", "5r");
    EXPECT_EQ("5r", item.Get("x1"));
    EXPECT_EQ("5r", item.GetRawCoordinate(CItem::COORD_X1));
    item.Set("h", "20");
    EXPECT_EQ("20", item.Get("h"));
    EXPECT_EQ("", item.GetRawCoordinate(CItem::COORD_H));

    // Reading showmonth from a plain item gives an empty text without a message, but writing it is
    // logged as unknown. A name like colour is logged on reading already.
    CapturedLog log;
    EXPECT_EQ("", item.Get("showmonth"));
    EXPECT_FALSE(log.Contains("Unknown field"));
    EXPECT_EQ("", item.Get("colour"));
    EXPECT_TRUE(log.Contains("Unknown field (colour) for item (box)."));
    log.Reset();
    item.Set("showmonth", "+1");
    EXPECT_TRUE(log.Contains("Unknown field (showmonth) for item (box)."));
}

TEST_F(ItemBase, CopiesKeepTheIdButNotTheGuid)
{
    PlainItem item(&m_Env.m_Skin, &m_Env.m_Window, "box");
    item.Set("x1", "4");
    // The caller has to free what Duplicate returns. This copy is made before the item's GUID is
    // first asked for and the later one after it; both orders must end in different GUIDs.
    std::unique_ptr<CItem> copy(item.Duplicate());
    EXPECT_EQ("box", copy->GetID());
    EXPECT_EQ("4", copy->Get("x1"));
    EXPECT_NE(item.GetGUID(), copy->GetGUID());
    EXPECT_FALSE(item.GetGUID().empty());
    // An item keeps the one it was given; a copy made after it was asked
    // for still gets its own.
    const wxString first = item.GetGUID();
    EXPECT_EQ(first, item.GetGUID());
    std::unique_ptr<CItem> later(item.Duplicate());
    EXPECT_FALSE(later->GetGUID().empty());
    EXPECT_NE(first, later->GetGUID());
    EXPECT_NE(copy->GetGUID(), later->GetGUID());
}

// The larger result stands on the right in the first call and on the left in the second, so the
// order of the arguments makes no difference.
TEST_F(ItemBase, CombinesResultsByMaximum)
{
    EXPECT_EQ(EVENT_REDRAW_MONTH, CItem::CombineEventResult(EVENT_REDRAW_3, EVENT_REDRAW_MONTH));
    EXPECT_EQ(EVENT_REDRAW_MONTH, CItem::CombineEventResult(EVENT_REDRAW_MONTH, EVENT_HANDLED));
    EXPECT_EQ(EVENT_NONE, CItem::CombineEventResult(EVENT_NONE, EVENT_NONE));
}

// The search asks the group itself first, then goes through its children in order and down into an
// inner group before the next child. So the group wins over its own child "same", and deep wins
// over the "target" added after inner. Case counts, and no match gives null.
TEST_F(ItemBase, FindsIdsWithCase)
{
    CItemGroup group(&m_Env.m_Skin, &m_Env.m_Window);
    group.SetID("same");
    CItemGroup* inner = new CItemGroup(&m_Env.m_Skin, &m_Env.m_Window);
    inner->SetID("inner");
    PlainItem* deep = new PlainItem(&m_Env.m_Skin, &m_Env.m_Window, "target");
    inner->AddItem(deep);
    group.AddItem(new PlainItem(&m_Env.m_Skin, &m_Env.m_Window, "same"));
    group.AddItem(inner);
    group.AddItem(new PlainItem(&m_Env.m_Skin, &m_Env.m_Window, "target"));
    EXPECT_EQ(&group, group.FindID("same"));
    EXPECT_EQ(deep, group.FindID("target"));
    EXPECT_EQ(nullptr, group.FindID("Target"));
    EXPECT_EQ(nullptr, deep->FindID("TARGET"));
}

// GetToolTip returns the record with the smallest area that holds the point, or null outside all
// of them. The areas are 100 x 100 = 10000 for the first record and 400 for each of the other
// three.
TEST_F(ItemBase, SmallestTooltipWins)
{
    // Records are added by items themselves; a plain item gets them here
    // through a subclass that adds fixed rectangles.
    class Tipped : public PlainItem
    {
    public:
        Tipped(CSkin* skin, IItemWindow* window) : PlainItem(skin, window) {}
        void Add(const wxRect& rect)
        {
            TooltipClient* client = new TooltipClient();
            client->m_Rect = rect;
            m_Tooltips.push_back(client);
        }
    };
    Tipped item(&m_Env.m_Skin, &m_Env.m_Window);
    item.Add(wxRect(0, 0, 100, 100));
    item.Add(wxRect(10, 10, 20, 20));
    item.Add(wxRect(15, 15, 10, 40));
    item.Add(wxRect(5, 5, 40, 10));
    const CTooltipList& records = item.GetTooltips();
    // Records 0, 1 and 2 hold this point; record 3 ends at y 14. Records 1 and 2 tie at 400, and
    // the earlier one is returned.
    EXPECT_EQ(records[1], item.GetToolTip(wxPoint(20, 20)));
    // Equal areas: the first one.
    EXPECT_EQ(records[1], item.GetToolTip(wxPoint(16, 14)));
    EXPECT_EQ(records[0], item.GetToolTip(wxPoint(90, 90)));
    EXPECT_EQ(nullptr, item.GetToolTip(wxPoint(200, 0)));

    // Clearing takes the shown record from the tooltip window first and
    // lets the window show tips again afterwards.
    m_Env.m_Services.m_HasTooltipWindow = true;
    m_Env.m_Services.m_CurrentTooltip = records[2];
    m_Env.m_Services.m_EnableCount = -2;
    item.ClearTooltips();
    EXPECT_TRUE(item.GetTooltips().empty());
    EXPECT_EQ(1, m_Env.m_Services.m_Disables);
    EXPECT_EQ(nullptr, m_Env.m_Services.m_CurrentTooltip);
    EXPECT_EQ(0, m_Env.m_Services.m_EnableCount);
}

// The positions of the groups around an item are added to the point: 1 + 10 + 100 = 111 and 1 + 5
// + 50 = 56. A group's own position is not added for the group itself, so the outermost one
// returns the point unchanged.
TEST_F(ItemBase, ConvertsToWindowCoordinatesThroughGroups)
{
    CItemGroup outer(&m_Env.m_Skin, &m_Env.m_Window);
    outer.SetRect(wxRect(100, 50, 200, 200));
    CItemGroup* inner = new CItemGroup(&m_Env.m_Skin, &m_Env.m_Window);
    inner->SetRect(wxRect(10, 5, 50, 50));
    PlainItem* item = new PlainItem(&m_Env.m_Skin, &m_Env.m_Window);
    inner->AddItem(item);
    outer.AddItem(inner);
    EXPECT_EQ(wxPoint(111, 56), item->ConvertToWindow(wxPoint(1, 1)));
    EXPECT_EQ(wxPoint(1, 1), outer.ConvertToWindow(wxPoint(1, 1)));
}
} // namespace
