// Window ids, window scale, keeping rectangles on the displays and the
// edge tolerance test.
#include "Config.h"
#include "Displays.h"
#include "TestSupport.h"
#include "Util.h"
#include "WindowKey.h"

#include <wx/gdicmn.h>

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

// Readable failures.
void PrintTo(const wxPoint& point, std::ostream* out)
{
    *out << "(" << point.x << ", " << point.y << ")";
}
// googletest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// wxRect, the global one, and not in the unnamed namespace below.
void PrintTo(const wxRect& rect, std::ostream* out)
{
    *out << "(" << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << ")";
}

namespace
{
// Supplies the two names under which the scale of a window is looked up in the settings, so no
// real window is needed.
class FakeWindow : public IWindowKey
{
public:
    FakeWindow(const wxString& skin, const wxString& id) : m_Skin(skin), m_ID(id) {}
    wxString GetSkinName() const override { return m_Skin; }
    wxString GetWindowID() const override { return m_ID; }

private:
    wxString m_Skin;
    wxString m_ID;
};

// A settings model in memory and a fixed set of displays.
class GeometryTest : public testing::Test
{
protected:
    // The functions under test reach the settings through the services, so changing m_Model in a
    // test takes effect at once.
    void SetUp() override { m_Services.m_Config = &m_Model; }
    // The display list is shared by the whole process; without this the fixed displays would leak
    // into later tests.
    void TearDown() override { CDisplays::SetGeometries(nullptr); }

    void UseDisplays(const std::vector<wxRect>& displays) { CDisplays::SetGeometries(&displays); }

    FakeCoreServices m_Services;
    CConfig m_Model{false};
};
} // namespace

// The instance number is what follows the last dot, provided that it consists of ASCII digits
// only. Otherwise the whole id is the name and the number is 0.
TEST(WindowID, SplitsNameAndInstance)
{
    struct Case
    {
        const char* id;
        const char* name;
        int number;
    };
    // "My.Skin.3" is split at its last dot into "My.Skin" and 3. Signs, blanks and trailing
    // letters make the ending part of the name. Leading zeros are accepted, so "007" gives 7, and
    // a number too large for int is held at INT_MAX instead of wrapping.
    const Case cases[] = {
        {"Calendar.2", "Calendar", 2},
        {"Calendar", "Calendar", 0},
        {"Calendar.x", "Calendar.x", 0},
        {"Calendar.", "Calendar.", 0},
        {"My.Skin.3", "My.Skin", 3},
        {"My.Skin", "My.Skin", 0},
        {"Calendar.007", "Calendar", 7},
        {"Calendar.2a", "Calendar.2a", 0},
        {"Calendar.-1", "Calendar.-1", 0},
        {"Calendar.+1", "Calendar.+1", 0},
        {"Calendar. 2", "Calendar. 2", 0},
        {"Calendar.\xd9\xa3", "Calendar.\xd9\xa3", 0}, // an Arabic-Indic digit is no instance number
        {".5", "", 5},
        {"", "", 0},
        {"Todo.99999999999999999999", "Todo", INT_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Values that no case expects, so an output that was not written is noticed, including for
        // ids without an instance number.
        wxString name = "stale";
        int number = -7;
        CUtil::SplitWindowID(wxString::FromUTF8(c.id), name, &number);
        EXPECT_EQ(wxString::FromUTF8(c.name), name);
        EXPECT_EQ(c.number, number);

        wxString nameOnly;
        // The number is optional: a caller that wants the name alone passes null.
        CUtil::SplitWindowID(wxString::FromUTF8(c.id), nameOnly, nullptr);
        EXPECT_EQ(wxString::FromUTF8(c.name), nameOnly);
    }
}

// Zero means the same skin, whatever the instance. Both orders are tried, since the result must
// not depend on which id comes first.
TEST(WindowID, ComparesNamesWithoutInstanceOrCase)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Calendar.2", "calendar", true},   {"Calendar", "Calendars", false},
        {"My.Skin.3", "my.skin.1", true},   {"Calendar.x", "Calendar", false},
        {"TODO LIST", "Todo List.4", true}, {"", ".3", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(c.same, CUtil::CompareWindowID(c.a, c.b) == 0);
        EXPECT_EQ(c.same, CUtil::CompareWindowID(c.b, c.a) == 0);
    }
    // The sign gives an order as well, so the function can be used for sorting.
    EXPECT_LT(CUtil::CompareWindowID("Alpha.9", "beta"), 0);
}

// Two edges touch if their distance is at most the tolerance, with the limit included: 10 and 14
// touch at 4, 10 and 15 do not.
TEST(WindowEdges, CompareAllowsTheTolerance)
{
    struct Case
    {
        int a, b, tolerance;
        bool touch;
    };
    // INT_MAX minus INT_MIN does not fit in an int; wrapped to 32 bits it would be -1 and pass as
    // close, so the distance needs a wider type. With a negative tolerance even equal edges do not
    // touch.
    const Case cases[] = {
        {10, 14, 4, true},
        {10, 15, 4, false},
        {14, 10, 4, true},
        {15, 10, 4, false},
        {5, 5, 0, true},
        {5, 6, 0, false},
        {-3, 3, 6, true},
        {INT_MAX, INT_MIN, 10, false},
        {INT_MIN, INT_MAX, 10, false},
        {INT_MAX, INT_MAX - 2, 2, true},
        {5, 5, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.touch, CUtil::Compare(c.a, c.b, c.tolerance)) << c.a << " " << c.b << " " << c.tolerance;
}

TEST_F(GeometryTest, ScaleFollowsTheWindowSettingAndRetinaMode)
{
    // The value belongs to the full id with its instance number. "Calendar" without the number
    // does not inherit it and gets the default of 100.
    m_Model.m_WindowScale.Set("Skin", "Calendar.2", 150);
    EXPECT_EQ(150, CUtil::GetWindowScale("Skin", "Calendar.2"));
    EXPECT_EQ(100, CUtil::GetWindowScale("Skin", "Calendar"));
    EXPECT_EQ(100, CUtil::GetWindowScale("Other", "Calendar.2"));
    // Retina mode halves the result, defaults included: 150 becomes 75 and 100 becomes 50. An odd
    // value loses its half, so 151 also gives 75.
    m_Model.m_UseRetinaResolution.m_Value = true;
    EXPECT_EQ(75, CUtil::GetWindowScale("Skin", "Calendar.2"));
    EXPECT_EQ(50, CUtil::GetWindowScale("Skin", "Calendar"));
    m_Model.m_WindowScale.Set("Skin", "Odd", 151);
    EXPECT_EQ(75, CUtil::GetWindowScale("Skin", "Odd"));

    // Without a settings model the answer is a plain 100. The retina switch is still on in m_Model
    // but is no longer reached.
    m_Services.m_Config = nullptr;
    EXPECT_EQ(100, CUtil::GetWindowScale("Skin", "Calendar.2"));
}

// A coordinate is multiplied by the scale and divided by 100, or the other way round for the
// inverse, and the fraction is cut off toward zero.
TEST_F(GeometryTest, PointsScaleAndTruncateTowardZero)
{
    m_Model.m_WindowScale.Set("Skin", "Retina", 150);
    m_Model.m_WindowScale.Set("Skin", "Double", 200);
    m_Model.m_WindowScale.Set("Skin", "Tenth", 110);
    m_Model.m_WindowScale.Set("Skin", "Zero", 0);
    m_Model.m_UseRetinaResolution.m_Value = true; // Retina 75, Double 100, Tenth 55, Zero 0

    struct Case
    {
        const char* window;
        wxPoint point;
        bool inverse;
        wxPoint expected;
    };
    // At 75, 21 gives 15.75 and so 15, and -21 gives -15, where rounding down would give -16. The
    // way back is not exact: 10 becomes 7, and 7 becomes 9. At 55, the inverse of 11 is exactly
    // 20, so a calculation that ends a hair below would be cut to 19.
    const Case cases[] = {
        {"Retina", {10, 21}, false, {7, 15}},
        {"Retina", {7, 15}, true, {9, 20}},
        {"Retina", {-10, -21}, false, {-7, -15}},
        {"Double", {3, -3}, false, {3, -3}},
        {"Tenth", {11, 20}, false, {6, 11}},
        {"Tenth", {11, 55}, true, {20, 100}},
        {"Zero", {11, 20}, false, {0, 0}},
        // Going back from a zero scale would divide by zero.
        {"Zero", {11, 20}, true, {11, 20}},
        {"Unscaled", {11, 20}, true, {22, 40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.window);
        FakeWindow window("Skin", c.window);
        EXPECT_EQ(c.expected, CUtil::GetScaledPosition(c.point, &window, c.inverse));
    }
    // Without a window there is no scale to look up, so the point comes back unchanged.
    EXPECT_EQ(wxPoint(10, 21), CUtil::GetScaledPosition(wxPoint(10, 21), nullptr, false));

    // With retina mode off the stored 200 counts in full: 3 becomes 6, and the inverse of 7 is
    // 3.5, cut to 3.
    m_Model.m_UseRetinaResolution.m_Value = false;
    FakeWindow doubled("Skin", "Double");
    EXPECT_EQ(wxPoint(6, -6), CUtil::GetScaledPosition(wxPoint(3, -3), &doubled, false));
    EXPECT_EQ(wxPoint(3, -3), CUtil::GetScaledPosition(wxPoint(7, -7), &doubled, true));
    // Far coordinates saturate instead of wrapping.
    EXPECT_EQ(wxPoint(INT_MAX, INT_MIN),
              CUtil::GetScaledPosition(wxPoint(INT_MAX, INT_MIN), &doubled, false));
}

// The first and the last pixel are scaled and the size is taken from the distance between them.
// The width becomes 29 - 7 + 1 = 23, while scaling 30 directly would give 22. Because each corner
// is cut on its own, going there and back can change the size: a height of 40 returns as 39.
TEST_F(GeometryTest, RectanglesScaleByTheirCornerPixels)
{
    m_Model.m_WindowScale.Set("Skin", "Calendar", 75);
    FakeWindow window("Skin", "Calendar");
    // Corners (10, 20) and (39, 59) become (7, 15) and (29, 44).
    EXPECT_EQ(wxRect(7, 15, 23, 30), CUtil::GetScaledRect(wxRect(10, 20, 30, 40), &window, false));
    // Back: (9, 20) and (38, 58).
    EXPECT_EQ(wxRect(9, 20, 30, 39), CUtil::GetScaledRect(wxRect(7, 15, 23, 30), &window, true));
    m_Model.m_WindowScale.Set("Skin", "Calendar", 100);
    EXPECT_EQ(wxRect(10, 20, 30, 40), CUtil::GetScaledRect(wxRect(10, 20, 30, 40), &window, false));
}

// A window has to keep a minimum part on some display, capped at its own size. If no display shows
// that much, the window is moved to the nearest one, and no further than needed.
TEST_F(GeometryTest, RectanglesAreKeptOnTheNearestDisplay)
{
    const wxRect full(0, 0, 1920, 1080);
    const std::vector<wxRect> one = {full};
    // A wide display on the left and a smaller one on its right, tops aligned.
    const std::vector<wxRect> pair = {full, wxRect(1920, 0, 1280, 720)};
    // Two displays 1000 pixels apart with a gap between them.
    const std::vector<wxRect> gap = {wxRect(0, 0, 1000, 1000), wxRect(2000, 0, 1000, 1000)};
    // One display above the other, the upper one at negative coordinates.
    const std::vector<wxRect> stacked = {full, wxRect(0, -1080, 1920, 1080)};
    // With a minimum of 500 the whole width of 400 is demanded, which a display of 100 cannot
    // offer. The window therefore sticks out on both sides and there are two possible moves.
    const std::vector<wxRect> narrow = {wxRect(0, 0, 100, 100)};

    struct Case
    {
        const char* what;
        // Points to one of the lists above, which stay alive for the whole test.
        const std::vector<wxRect>* displays;
        wxRect rect;
        int minWidth, minHeight;
        wxPoint expected;
    };
    // The last column is 1919, so the limit on the right is 1919 - 100 = 1819; a window 50 wide
    // needs only 50 and stops at 1869. On the left, -200 + 300 leaves 100 columns. Below both
    // displays, the first needs moves of 181 and 121, the second one of 481, so the first is
    // nearer. The absurd distance is judged per axis, so y is still corrected in the last case.
    const Case cases[] = {
        {"inside", &one, {100, 100, 300, 200}, 100, 100, {100, 100}},
        {"partly off but enough on", &one, {1800, 100, 300, 200}, 100, 100, {1800, 100}},
        // Exactly 101 columns stay on the display.
        {"250 off the right edge", &one, {1870, 100, 300, 200}, 100, 100, {1819, 100}},
        {"beyond the right edge", &one, {2500, 100, 300, 200}, 100, 100, {1819, 100}},
        {"beyond the left edge", &one, {-900, 100, 300, 200}, 100, 100, {-200, 100}},
        {"below", &one, {100, 1500, 300, 200}, 100, 100, {100, 979}},
        {"above", &one, {100, -700, 300, 200}, 100, 100, {100, -100}},
        {"below and right", &one, {2500, 1500, 300, 200}, 100, 100, {1819, 979}},
        {"smaller than the minimum", &one, {2500, 100, 50, 40}, 100, 100, {1869, 100}},
        {"on the second display", &pair, {2000, 100, 300, 200}, 100, 100, {2000, 100}},
        {"below the smaller display", &pair, {2500, 900, 300, 200}, 100, 100, {2500, 619}},
        {"below both, nearer the first", &pair, {2000, 1100, 300, 200}, 100, 100, {1819, 979}},
        {"in the gap, equally far: first wins", &gap, {1450, 100, 100, 100}, 100, 100, {899, 100}},
        {"in the gap, nearer the second", &gap, {1700, 100, 100, 100}, 100, 100, {2000, 100}},
        {"on the upper display", &stacked, {100, -900, 300, 200}, 100, 100, {100, -900}},
        {"above the upper display", &stacked, {100, -1500, 300, 200}, 100, 100, {100, -1180}},
        // Wider than the display and sticking out on both sides: the
        // shorter of the two moves wins, the right-hand one on a tie.
        {"both sides, left shorter", &narrow, {-50, 0, 400, 50}, 500, 50, {0, 0}},
        {"both sides, tie", &narrow, {-150, 0, 400, 50}, 500, 50, {-301, 0}},
        // A million pixels or more away counts as no move.
        {"absurdly far", &one, {5000000, 100, 300, 200}, 100, 100, {5000000, 100}},
        {"absurdly far right, below", &one, {5000000, 1500, 300, 200}, 100, 100, {5000000, 979}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UseDisplays(*c.displays);
        // Not forced, so these cases rely on keeping windows on the screen being switched on by
        // default in the model.
        EXPECT_EQ(c.expected, CUtil::MapRectangleToScreen(c.rect, c.minWidth, c.minHeight, false));
    }
}

// The last argument overrides the user's setting. With the setting on, the unforced call gives the
// same place as the forced one.
TEST_F(GeometryTest, KeepOnScreenOffLeavesPositionsUnlessForced)
{
    UseDisplays({wxRect(0, 0, 1920, 1080)});
    const wxRect detached(3000, 100, 300, 200);
    m_Model.m_KeepOnScreen.m_Value = false;
    EXPECT_EQ(wxPoint(3000, 100), CUtil::MapRectangleToScreen(detached, 100, 100, false));
    EXPECT_EQ(wxPoint(1819, 100), CUtil::MapRectangleToScreen(detached, 100, 100, true));
    m_Model.m_KeepOnScreen.m_Value = true;
    EXPECT_EQ(wxPoint(1819, 100), CUtil::MapRectangleToScreen(detached, 100, 100, false));
}

// With no display to move to, even a forced call returns the position as it was given.
TEST_F(GeometryTest, NoDisplayLeavesThePosition)
{
    UseDisplays({});
    EXPECT_EQ(wxPoint(-5000, 7000), CUtil::MapRectangleToScreen(wxRect(-5000, 7000, 10, 10), 100, 100, true));
}

TEST_F(GeometryTest, ScreenOffsetIsTheSmallestCornerUpToZero)
{
    // x and y are minimised separately: -1280 comes from the second display and -300 from the
    // third, so the result need not be the corner of any one display.
    UseDisplays({wxRect(0, 0, 1920, 1080), wxRect(-1280, 200, 1280, 1024), wxRect(1920, -300, 800, 600)});
    EXPECT_EQ(wxPoint(-1280, -300), CUtil::GetScreenOffset());
    // The offset starts from zero, so displays that begin at positive coordinates do not raise it.
    UseDisplays({wxRect(100, 50, 800, 600)});
    EXPECT_EQ(wxPoint(0, 0), CUtil::GetScreenOffset());
    UseDisplays({});
    EXPECT_EQ(wxPoint(0, 0), CUtil::GetScreenOffset());
}
