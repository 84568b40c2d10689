// The scroll group: contents size and the bar column, thumb geometry,
// wheel, thumb drag with mouse capture, bar clicks, the stored position and
// the events its children get in contents coordinates.

#include "ItemTestSupport.h"

#include "ElementBitmap.h"
#include "ItemGroupScroll.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
wxBitmap* Solid(int width, int height)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 10, 200, 10);
    // Full opacity for every pixel, kept by the 32 bit depth of the bitmap.
    image.InitAlpha();
    return new wxBitmap(image, 32);
}

// A child that remembers where it was pressed.
class PressedChild : public PlainItem
{
public:
    using PlainItem::PlainItem;
    eEventResult OnLeftDown(const wxMouseEvent& event) override
    {
        // The position is kept exactly as received, so a test can see which coordinates the group
        // passed on.
        m_Presses.push_back(event.GetPosition());
        return EVENT_HANDLED;
    }
    std::vector<wxPoint> m_Presses;
};

// Replaces the real mouse capture with a flag, so the group can take and release the mouse without
// a window on screen and the tests can see whether it did.
class CapturingWindow : public FakeItemWindow
{
public:
    void CaptureMouse() override { m_Captured = true; }
    void ReleaseMouse() override { m_Captured = false; }
    bool HasCapture() const override { return m_Captured; }
    bool m_Captured = false;
};

// The child is 200 high in a group of 100, so the contents overflow by 100. The thumb is then 50
// high with 50 pixels of travel, and one thumb pixel stands for two contents pixels in most
// expectations below.
class ScrollGroups : public ::testing::Test, public ItemTestEnvironment
{
protected:
    ScrollGroups()
    {
        m_Core.m_Config = &m_Config;
        // The bar is narrower than the thumb, so the column width shows which of the two decided
        // it.
        AddBitmap("bar", 8, 30);
        AddBitmap("thumb", 12, 10);
        // The group gets the capturing window and not the one of the environment, otherwise the
        // captures could not be observed.
        m_Group.reset(new CItemGroupScroll(&m_Skin, &m_Capturing));
        m_Group->Set("barelement", "bar");
        m_Group->Set("thumbelement", "thumb");
        m_Child = new PressedChild(&m_Skin, &m_Capturing, "child");
        m_Child->Set("x1", "0");
        m_Child->Set("y1", "0");
        m_Child->Set("w", "50");
        m_Child->Set("h", "200");
        m_Group->AddItem(m_Child);
    }

    void AddBitmap(const wxString& id, int width, int height)
    {
        CElementBitmap* element = new CElementBitmap(id);
        element->SetBitmap(Solid(width, height), 0);
        m_Skin.AddElement(element, true);
    }

    // Lays the group out at (0, 10), 200 x 100, and draws it once.
    void LayOutAndDraw()
    {
        m_Group->Set("x1", "0");
        m_Group->Set("y1", "10");
        m_Group->Set("w", "200");
        m_Group->Set("h", "100");
        LayOutItems(std::vector<CItem*>{m_Group.get()}, 300, 200);
        Draw();
    }
    // The bitmap is thrown away. The drawing is needed because it brings the thumb rectangle and
    // the scroll position up to date, so call this after a change and before reading them.
    void Draw()
    {
        wxBitmap target(300, 200, 32);
        m_Group->Draw(target);
    }
    static wxMouseEvent Wheel(int rotation)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        // The point lies inside the group, which spans 0 to 200 across and 10 to 110 down. A
        // negative rotation scrolls down.
        event.SetPosition(wxPoint(20, 20));
        event.m_wheelRotation = rotation;
        return event;
    }
    static wxMouseEvent Drag(int x, int y)
    {
        wxMouseEvent event(wxEVT_MOTION);
        event.SetPosition(wxPoint(x, y));
        // A motion event counts as a drag only while a button is down.
        event.m_leftDown = true;
        return event;
    }
    // Reads the offset in contents pixels, not the thumb position, so it is twice the thumb
    // position in the usual layout.
    int Stored() { return m_Config.m_ScrollGroupPosition.Get("Test", "Window"); }

    CConfig m_Config{false};
    // Declared before the group, so it is destroyed after the group that was given its address.
    CapturingWindow m_Capturing;
    std::unique_ptr<CItemGroupScroll> m_Group;
    PressedChild* m_Child;
};

TEST_F(ScrollGroups, TheWiderBitmapSetsTheBarColumnAndTheChildrenLoseIt)
{
    LayOutAndDraw();
    EXPECT_EQ(m_Group->GetScrollBarWidth(), 12);
    // The child is only 50 wide, but the contents take the full width left beside the bar, 200 -
    // 12 = 188. The height is the child's.
    EXPECT_EQ(m_Group->GetContentsSize(), wxSize(188, 200));
    // Thumb: 100 * 100 / 200 high, centred in the 12 pixel column at the
    // right edge.
    EXPECT_EQ(m_Group->GetThumbRect(), wxRect(188, 10, 12, 50));
}

TEST_F(ScrollGroups, TheWheelMovesTheThumbByTheStepAndStoresTheContentsOffset)
{
    m_Config.m_ListWheelScroll.Set("Test", "Window", 10);
    LayOutAndDraw();
    EXPECT_EQ(m_Group->OnMouseWheel(Wheel(-120)), EVENT_REDRAW);
    EXPECT_EQ(m_Group->GetScrollPosition(), 10);
    // The step of 10 moves the thumb. The contents move by 10 * 100 / 50 = 20.
    EXPECT_EQ(m_Group->GetContentsOffset(), 20);
    EXPECT_EQ(Stored(), 20);
    EXPECT_GT(m_Config.GetPendingSaves(), 0);

    // Never beyond group height - thumb height.
    for (int i = 0; i < 10; i++)
        m_Group->OnMouseWheel(Wheel(-120));
    // Eleven steps would be 110, but the thumb stops at 100 - 50 = 50.
    EXPECT_EQ(m_Group->GetScrollPosition(), 50);
    for (int i = 0; i < 10; i++)
        m_Group->OnMouseWheel(Wheel(120));
    EXPECT_EQ(m_Group->GetScrollPosition(), 0);
    EXPECT_EQ(Stored(), 0);
}

TEST_F(ScrollGroups, ContentsThatFitShowNoBarAndDoNotScroll)
{
    // Exactly as high as the group, the limit at which nothing needs scrolling.
    m_Child->Set("h", "100");
    LayOutAndDraw();
    EXPECT_TRUE(m_Group->GetThumbRect().IsEmpty());
    EXPECT_EQ(m_Group->OnMouseWheel(Wheel(-120)), EVENT_NONE);

    // Shown always, the bar is drawn anyway; either name sets the flag.
    m_Group->Set("showscrollbaraways", "1");
    EXPECT_EQ(m_Group->Get("showscrollbaralways"), "1");
    // Setting the flag does not change the thumb rectangle by itself, so the group is drawn again
    // before it is read.
    Draw();
    EXPECT_FALSE(m_Group->GetThumbRect().IsEmpty());
    // Property names are matched without regard to case, and both spellings read the same flag.
    m_Group->Set("SHOWSCROLLBARALWAYS", "0");
    EXPECT_EQ(m_Group->Get("showscrollbaraways"), "0");
}

TEST_F(ScrollGroups, ThumbDragsCaptureTheMouseAndFollowThePointer)
{
    LayOutAndDraw();
    // The thumb covers 188 to 200 across and 10 to 60 down, so this press is on it and starts a
    // drag.
    EXPECT_EQ(m_Group->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 193, 20)), EVENT_REDRAW);
    EXPECT_TRUE(m_Capturing.m_Captured);
    EXPECT_TRUE(m_Group->IsDragging());
    EXPECT_EQ(m_Group->GetThumbState(), CItemGroupScroll::THUMB_PRESSED);

    EXPECT_EQ(m_Group->OnMouseMove(Drag(193, 35)), EVENT_REDRAW);
    // The pointer went from 20 to 35, so the thumb moves by 15 and the contents by 30.
    EXPECT_EQ(m_Group->GetScrollPosition(), 15);
    EXPECT_EQ(Stored(), 30);
    // A drag that does not move the thumb asks for no redraw.
    EXPECT_EQ(m_Group->OnMouseMove(Drag(193, 35)), EVENT_HANDLED);
    // Far below: held at the end of the track.
    m_Group->OnMouseMove(Drag(193, 500));
    EXPECT_EQ(m_Group->GetScrollPosition(), 50);

    // The release is far outside the group and must still end the drag and give the mouse back.
    m_Group->OnLeftUp(MouseAt(wxEVT_LEFT_UP, 193, 500));
    EXPECT_FALSE(m_Capturing.m_Captured);
    EXPECT_FALSE(m_Group->IsDragging());
    EXPECT_EQ(m_Group->GetThumbState(), CItemGroupScroll::THUMB_NORMAL);
}

TEST_F(ScrollGroups, ABarClickCentresTheThumbOnThePointer)
{
    LayOutAndDraw();
    // The thumb ends at y 60, so this press is on the bar below it.
    EXPECT_EQ(m_Group->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 193, 80)), EVENT_REDRAW);
    // 80 - 10 - 25.
    EXPECT_EQ(m_Group->GetScrollPosition(), 45);
    EXPECT_EQ(Stored(), 90);
    // A bar click moves the thumb at once but does not start a drag, so the mouse is not captured.
    // The press stays with the bar and does not reach the child.
    EXPECT_FALSE(m_Capturing.m_Captured);
    EXPECT_TRUE(m_Child->m_Presses.empty());
}

TEST_F(ScrollGroups, ChildrenGetEventsInContentsCoordinates)
{
    m_Config.m_ListWheelScroll.Set("Test", "Window", 10);
    LayOutAndDraw();
    m_Group->OnMouseWheel(Wheel(-120));
    m_Group->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 20, 30));
    ASSERT_EQ(m_Child->m_Presses.size(), 1u);
    // Moved down by the contents offset (20); the child itself sits at the
    // group's position while it is asked.
    EXPECT_EQ(m_Child->m_Presses[0], wxPoint(20, 50));
}

TEST_F(ScrollGroups, TheNextDrawPullsTheThumbBackWhenTheContentsShrink)
{
    LayOutAndDraw();
    // Centring would give 105 - 10 - 25 = 70, which is held at the maximum of 50.
    m_Group->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 193, 105));
    EXPECT_EQ(m_Group->GetScrollPosition(), 50);
    m_Child->Set("h", "125");
    // The new height has to pass through the layout first; the thumb height of 100 * 100 / 125 =
    // 80 follows from it.
    LayOutItems(std::vector<CItem*>{m_Group.get()}, 300, 200);
    Draw();
    // Thumb 80 high now: at most 20 down.
    EXPECT_EQ(m_Group->GetThumbRect().height, 80);
    EXPECT_EQ(m_Group->GetScrollPosition(), 20);
}

TEST_F(ScrollGroups, SetScrollOffsetKeepsTheOffsetInsideTheContents)
{
    LayOutAndDraw();
    // Takes an offset in contents pixels and returns the thumb position for it, here 40 * 50 / 100
    // = 20.
    EXPECT_EQ(m_Group->SetScrollOffset(40, true), 20);
    EXPECT_EQ(Stored(), 40);
    // Only 100 of the 200 contents pixels lie outside the view, so 500 is cut to 100, which puts
    // the thumb at 50.
    EXPECT_EQ(m_Group->SetScrollOffset(500, false), 50);
    EXPECT_EQ(m_Group->SetScrollOffset(-5, false), 0);
}

TEST_F(ScrollGroups, WithoutBarImagesTheWheelStillScrolls)
{
    m_Group->Set("barelement", "missing");
    LayOutAndDraw();
    EXPECT_TRUE(m_Group->GetThumbRect().IsEmpty());
    // Without a bar the column takes no width, so the contents keep all 200 pixels.
    EXPECT_EQ(m_Group->GetContentsSize(), wxSize(200, 200));
    // The default step, 10; the thumb counts as 0 high.
    EXPECT_EQ(m_Group->OnMouseWheel(Wheel(-120)), EVENT_REDRAW);
    EXPECT_EQ(m_Group->GetScrollPosition(), 10);
}

TEST_F(ScrollGroups, PropertiesReadBackAsWritten)
{
    // The read column is separate because some values come back in another form: "tile" is read
    // back in capitals.
    const struct
    {
        const char* name;
        const char* value;
        const char* read;
    } cases[] = {
        {"shrinktofit", "1", "1"},           {"scrollbarwidth", "14", "14"},
        {"barscaling", "tile", "TILE"},      {"thumbscaling", "UNIFORM", "UNIFORM"},
        {"barmargins", "1,2,3,4", "1,2,3,4"}, {"thumbmargins", "5,6,7,8", "5,6,7,8"},
        {"barelement", "b2", "b2"},          {"thumbelement", "t2", "t2"},
    };
    for (const auto& entry : cases)
    {
        // Nothing is drawn in this test, so the element names need not exist in the skin.
        m_Group->Set(entry.name, entry.value);
        EXPECT_EQ(m_Group->Get(entry.name), entry.read) << entry.name;
    }
    // Margins that are not four numbers leave the margins as they were.
    m_Group->Set("barmargins", "9,9,9");
    EXPECT_EQ(m_Group->Get("barmargins"), "1,2,3,4");
}
} // namespace
