// The window layout store with a temporary "windows.ini" and fixed
// displays: groups per screen size and "Default", the nearest-size
// fallback, Edge and Link, and the one-second save.
#include "Displays.h"
#include "SkinXML.h"
#include "WindowContainer.h"
#include "WindowManager.h"
#include "WindowTestSupport.h"
#include "XServerProbe.h"

#include <wx/dir.h>

#include <gtest/gtest.h>

namespace
{
// Stands both for "no record found" and for a record whose four fields are all unset, because -1
// marks a field that was never stored. A lookup result equal to this value can't tell the two
// apart.
const wxRect None(-1, -1, -1, -1);

class WindowManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::vector<wxRect> displays = {wxRect(0, 0, 1920, 1080)};
        CDisplays::SetGeometries(&displays);
    }
    // The display override isn't tied to the fixture object, so it has to be undone here or it
    // could reach the next test.
    void TearDown() override { CDisplays::SetGeometries(nullptr); }

    // The file name is appended without a separator, so the settings path has to end in one.
    wxString Ini() const { return m_Services.m_Core.GetPath(PATH_SETTINGS) + "windows.ini"; }

    // GoogleTest builds a new fixture for each test, so each one gets its own services. The stores
    // are locals of the test bodies and are therefore destroyed before these services.
    WindowTestServices m_Services;
};
} // namespace

TEST_F(WindowManagerTest, ScreenGroupFollowsTheMainDisplay)
{
    CWindowManager store;
    EXPECT_EQ("1920x1080", store.GetScreenGroup());
    // The second display has the size of the old group, so taking the wrong display, or not
    // refreshing at all, would give "1920x1080" and fail the check.
    const std::vector<wxRect> other = {wxRect(0, 0, 1680, 1050), wxRect(1680, 0, 1920, 1080)};
    CDisplays::SetGeometries(&other);
    store.UpdateScreenSize();
    EXPECT_EQ("1680x1050", store.GetScreenGroup());
}

TEST_F(WindowManagerTest, LookupFallsBackToTheNearestScreenSizeThatHoldsAPosition)
{
    CWindowManager store;
    const wxString key = "Skin::Calendar";
    // Records go straight into named groups here, whatever the current screen is. Seen from
    // 1680x1050, this group is 240 by 30 pixels away and 1280x1024 is 400 by 26 away, so this one
    // wins among those with a position.
    store.UpdateRect("1920x1080", key, wxRect(10, 20, 300, 200));
    store.UpdateRect("1280x1024", key, wxRect(30, 40, 300, 200));
    // Nearer than 1920x1080 to 1680x1050, but only a size is stored there.
    store.UpdateRect("1600x900", key, wxRect(-1, -1, 250, 150));
    // Creates the 1680x1000 group without a Calendar record. An existing group is taken at its
    // word: Calendar is reported missing there although other groups hold a position for it.
    store.UpdateRect("1680x1000", "Skin::Other", wxRect(1, 1, 1, 1));
    store.UpdateRect("Default", key, wxRect(500, 600, -1, -1));
    // Two groups at the same distance from 1800x1200: the first in order
    // stays.
    store.UpdateRect("1780x1200", "Skin::Tie", wxRect(1, 1, -1, -1));
    store.UpdateRect("1820x1200", "Skin::Tie", wxRect(2, 2, -1, -1));

    struct Case
    {
        const char* group;
        const char* key;
        // When false, only the named group is searched, so a near screen size with a position
        // makes no difference.
        bool fallback;
        wxRect expected;
    };
    const Case cases[] = {
        {"1920x1080", "Skin::Calendar", true, wxRect(10, 20, 300, 200)},
        {"1680x1050", "Skin::Calendar", true, wxRect(10, 20, 300, 200)}, // 1600x900 skipped
        {"1680x1050", "Skin::Calendar", false, None},
        {"1680x1000", "Skin::Calendar", true, None}, // the group exists: no fallback
        {"1300x1000", "Skin::Calendar", true, wxRect(30, 40, 300, 200)},
        {"Default", "Skin::Calendar", true, wxRect(500, 600, -1, -1)},
        {"Default", "Skin::Tie", true, None}, // "Default" never falls back
        {"1800x1200", "Skin::Tie", true, wxRect(1, 1, -1, -1)},
        {"1024x768", "Skin::Nobody", true, None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, store.FindRect(c.group, c.key, c.fallback)) << c.group << " " << c.key;
}

TEST_F(WindowManagerTest, SaveWindowPositionTwoUsesOnlyTheDefaultGroup)
{
    CWindowManager store;
    store.Reload();
    // With the setting untouched, the position goes to the current screen group. The width and
    // height stay -1 because only a position was given.
    store.SetPosition("Skin", "Clock", wxPoint(5, 6));
    EXPECT_EQ(wxRect(5, 6, -1, -1), store.FindRect("1920x1080", "Skin::Clock", false));

    // From here on the value 2 sends reads and writes for this window to "Default". The record
    // made above stays in its group but is no longer consulted, so HasValue turns false until a
    // new position is set.
    m_Services.m_Config.m_SaveWindowPosition.Set("Skin", "Clock", 2);
    EXPECT_EQ("Default", store.GetGroup("Skin", "Clock"));
    EXPECT_FALSE(store.HasValue("Skin", "Clock"));
    EXPECT_EQ(wxPoint(-1, -1), store.GetPosition("Skin", "Clock"));
    store.SetPosition("Skin", "Clock", wxPoint(7, 8));
    EXPECT_EQ(wxRect(7, 8, -1, -1), store.FindRect("Default", "Skin::Clock", false));
    EXPECT_EQ(wxRect(5, 6, -1, -1), store.FindRect("1920x1080", "Skin::Clock", false));
}

TEST_F(WindowManagerTest, EmptyStoreAnswersWithThePerWindowSettings)
{
    // No windows.ini exists yet, so these values can only come back through the configuration.
    // HasValue stays false because it reports on the store's own records, not on these settings.
    m_Services.m_Config.SetDialogPosition("Skin", "Calendar", wxPoint(40, 50));
    m_Services.m_Config.SetDialogSize("Skin", "Calendar", wxSize(60, 70));
    CWindowManager store;
    store.Reload();
    EXPECT_FALSE(store.HasValue("Skin", "Calendar"));
    EXPECT_EQ(wxPoint(40, 50), store.GetPosition("Skin", "Calendar"));
    EXPECT_EQ(wxSize(60, 70), store.GetSize("Skin", "Calendar"));
    EXPECT_EQ(0, store.GetEdge("Skin", "Calendar"));
    EXPECT_EQ(wxString(), store.GetLink("Skin", "Calendar"));
}

TEST_F(WindowManagerTest, SizesAreStoredUnscaled)
{
    m_Services.m_Config.m_WindowScale.Set("Skin", "Calendar", 200);
    CWindowManager store;
    store.Reload();
    store.SetPosition("Skin", "Calendar", wxPoint(1, 2));
    // At a scale of 200 percent the stored size is 300 * 100 / 200 = 150 by 201 * 100 / 200 =
    // 100.5, kept as 100. The position isn't scaled.
    store.SetSize("Skin", "Calendar", wxSize(300, 201));
    EXPECT_EQ(wxRect(1, 2, 150, 100), store.FindRect("1920x1080", "Skin::Calendar", false));
    EXPECT_TRUE(store.HasValue("Skin", "Calendar"));
}

TEST_F(WindowManagerTest, TenMovesReachTheDiskOnceAndReadBack)
{
    {
        CWindowManager store;
        store.Reload();
        for (int i = 0; i < 10; ++i)
            store.SetPosition("Skin", "Calendar", wxPoint(100 + i, 200 + i));
        store.SetSize("Skin", "Calendar", wxSize(320, 240));
        // 65539 is 65536 + 3: display 1 in the upper part, the left and top edge bits in the
        // lower.
        store.SetEdge("Skin", "Calendar", 65539);
        store.SetLink("Skin", "Calendar", "Skin::Clock");
        // No events have been processed since the first change, so the timer is running but can't
        // have fired. All the changes are still only in memory.
        EXPECT_EQ(0, store.GetWriteCount());
        EXPECT_TRUE(store.IsSaveTimerRunning());
        EXPECT_FALSE(wxFileExists(Ini()));

        ASSERT_TRUE(xprobe::WaitFor([&] { return store.GetWriteCount() == 1; }, 3000));
        // Keeps pumping for longer than the one-second delay, so that a second save, had one been
        // queued by the ten moves, would show up in the count.
        xprobe::PumpFor(1200);
        EXPECT_EQ(1, store.GetWriteCount());
        EXPECT_TRUE(wxFileExists(Ini()));

        // Nothing but the file itself is left in the folder.
        wxArrayString files;
        wxDir::GetAllFiles(m_Services.m_Core.GetPath(PATH_SETTINGS), &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        EXPECT_EQ(1u, files.size());
    }

    // A separate store has to get everything from the file. The loop's last pass, i = 9, gives the
    // position (109, 209), and loading must not itself count as a write.
    CWindowManager again;
    again.Reload();
    EXPECT_EQ(wxPoint(109, 209), again.GetPosition("Skin", "Calendar"));
    EXPECT_EQ(wxSize(320, 240), again.GetSize("Skin", "Calendar"));
    EXPECT_EQ(65539, again.GetEdge("Skin", "Calendar"));
    EXPECT_EQ("Skin::Clock", again.GetLink("Skin", "Calendar"));
    EXPECT_EQ(0, again.GetWriteCount());
}

TEST_F(WindowManagerTest, ChangesNotYetSavedAreWrittenWhenTheStoreReloads)
{
    CWindowManager store;
    store.Reload();
    store.SetPosition("Skin", "Calendar", wxPoint(3, 4));
    // The pending change has to be written before the file is read again, otherwise the reload
    // would replace (3, 4) with the older contents. The first reload had nothing pending, so the
    // count is exactly 1.
    store.Reload();
    EXPECT_EQ(1, store.GetWriteCount());
    EXPECT_EQ(wxPoint(3, 4), store.GetPosition("Skin", "Calendar"));
}

TEST_F(WindowManagerTest, ReadsAHandWrittenFileWithEveryEntryKind)
{
    // The slash in a section name separates the screen group from the window key, which itself
    // contains "::".
    ASSERT_TRUE(WriteFile(Ini(), "[1920x1080/Skin::Calendar]\nX=10\nY=20\nW=300\nH=200\nEdge=3\nLink=\n"
                                 "[1920x1080/Skin::Clock]\nEdge=65536\n"
                                 "[1280x1024]\nStray=1\n"));
    CWindowManager store;
    store.Reload();
    EXPECT_EQ(wxPoint(10, 20), store.GetPosition("Skin", "Calendar"));
    EXPECT_EQ(wxSize(300, 200), store.GetSize("Skin", "Calendar"));
    EXPECT_EQ(3, store.GetEdge("Skin", "Calendar"));
    EXPECT_EQ(65536, store.GetEdge("Skin", "Clock"));
    // A group without window groups adds nothing but the group.
    EXPECT_EQ(None, store.FindRect("1280x1024", "Skin::Calendar", false));
    // The window with only an edge has a record of -1s.
    EXPECT_FALSE(store.HasValue("Skin", "Clock"));
}

namespace
{
// Owns a skin and the windows made from it, and offers them as the plain pointer array the store
// works on. Members are destroyed in reverse order, so the windows go before the skin they point
// to; keep the skin declared first.
struct PlacedWindows
{
    PlacedWindows() : skin("/nonexistent", "Skin", false) {}
    // The returned pointer stays valid when more windows are added, since the vector moves only
    // the owning pointers, not the windows.
    CWindowContainer* Add(const wxString& id, const wxRect& rect)
    {
        windows.push_back(std::make_unique<CWindowContainer>(id, &skin));
        CWindowContainer* window = windows.back().get();
        window->Move(rect.GetPosition());
        // The qualified call runs the base class version directly, bypassing any version of
        // SetSize in the container class.
        window->CWindowBase::SetSize(rect.GetSize());
        array.push_back(window);
        return window;
    }
    CSkinXML skin;
    std::vector<std::unique_ptr<CWindowContainer>> windows;
    CWindowArray array;
};
} // namespace

TEST_F(WindowManagerTest, LinksJoinAWindowToTheOneItsTopTouches)
{
    struct Case
    {
        wxPoint position;
        const char* link;
    };
    const Case cases[] = {
        {wxPoint(150, 151), "Skin::B"}, // 1 pixel below B's bottom, overlapping sideways
        {wxPoint(150, 149), "Skin::B"},
        {wxPoint(150, 152), ""},
        {wxPoint(300, 150), "Skin::B"}, // |300 - 100| = 200 <= 200
        {wxPoint(301, 150), ""},
    };
    for (const Case& c : cases)
    {
        CWindowManager store;
        store.Reload();
        PlacedWindows placed;
        // B spans x 100 to 300 and its bottom is at y = 150. A links when its top is at most 1
        // pixel from that bottom and its left is at most 200 pixels from B's left.
        CWindowContainer* b = placed.Add("B", wxRect(100, 50, 200, 100));
        CWindowContainer* a = placed.Add("A", wxRect(c.position, wxSize(50, 50)));
        // Works out the links from the window positions and stores them as keys; GetLinkedWindow
        // then turns a stored key back into a window of the array.
        store.UpdateWindowLinks(placed.array);
        EXPECT_EQ(c.link, store.GetLink("Skin", "A")) << c.position.x << "," << c.position.y;
        EXPECT_EQ(wxString(c.link).empty() ? nullptr : b, store.GetLinkedWindow(placed.array, a));
    }
}

TEST_F(WindowManagerTest, LinkedWindowIsNeverTheAskingWindowAndHiddenWindowsKeepTheirs)
{
    CWindowManager store;
    store.Reload();
    PlacedWindows placed;
    CWindowContainer* a = placed.Add("A", wxRect(0, 0, 10, 10));
    // A link to itself can be stored and read back, but it never resolves to a window.
    store.SetLink("Skin", "A", "Skin::A");
    EXPECT_EQ(nullptr, store.GetLinkedWindow(placed.array, a));

    // A window whose WindowVisible is off keeps its stored link and edge.
    m_Services.m_Config.m_WindowVisible.Set("Skin", "A", false);
    // A has no window above it, so recalculating would clear its link. Finding both values
    // unchanged shows that the hidden window was skipped.
    store.SetEdge("Skin", "A", 12345);
    store.UpdateWindowLinks(placed.array);
    EXPECT_EQ("Skin::A", store.GetLink("Skin", "A"));
    EXPECT_EQ(12345, store.GetEdge("Skin", "A"));
}

TEST_F(WindowManagerTest, EdgesAgainstTheWorkAreaOfTheDisplayUnderTheBottomRightCorner)
{
    // Display 0 has a 30-pixel panel at the top; display 1 stands to its
    // right.
    const std::vector<CDisplays::Area> areas = {
        {wxRect(0, 0, 1920, 1080), wxRect(0, 30, 1920, 1050)},
        {wxRect(1920, 0, 1280, 1024), wxRect(1920, 0, 1280, 1024)},
    };
    CDisplays::SetAreas(&areas);

    struct Case
    {
        wxRect rect;
        // The display index times 65536, plus bits for the touched sides: 1 is left, 2 is top, and
        // 4 | 8 is right and bottom together. 0 means either no side touched on display 0 or a
        // corner on no display.
        int edge;
    };
    // The corner decides the display: a window at x = 1900 and 100 wide ends at 2000, past 1920,
    // so it belongs to display 1 and gets 65536 without side bits. At x = 3150 it ends at 3250,
    // beyond the last display's end at 3200, and gets 0.
    const Case cases[] = {
        {wxRect(0, 30, 100, 100), 1 | 2},                  // flush with the work area's top-left
        {wxRect(1, 31, 100, 100), 1 | 2},                  // within a pixel
        {wxRect(2, 30, 100, 100), 2},
        {wxRect(1820, 980, 100, 100), 4 | 8},              // bottom-right of display 0
        {wxRect(1920, 0, 100, 100), 65536 + (1 | 2)},      // top-left of display 1
        {wxRect(500, 500, 100, 100), 0},                   // touches nothing on display 0
        {wxRect(1900, 500, 100, 100), 65536},              // bottom-right corner on display 1
        {wxRect(3150, 500, 100, 100), 0},                  // bottom-right corner off every display
    };
    for (const Case& c : cases)
    {
        CWindowManager store;
        store.Reload();
        PlacedWindows placed;
        placed.Add("W", c.rect);
        store.UpdateWindowLinks(placed.array);
        EXPECT_EQ(c.edge, store.GetEdge("Skin", "W")) << c.rect.x << "," << c.rect.y;
    }
}
