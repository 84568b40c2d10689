// Image and button items: the element's frames on screen, sizes taken from
// the image, and the button's state machine through a fake window and a
// fake control window that keeps what the button posts.

#include "ItemTestSupport.h"

#include "CapturedLog.h"
#include "ElementBitmap.h"
#include "ElementSolid.h"
#include "ImageTools.h"
#include "ItemButton.h"

#include <gtest/gtest.h>

namespace
{
// Runs image and button items against fakes: solid one-colour bitmaps become skin elements, items
// refer to them by name, and LayOutItems gives the items their rectangles before mouse events are
// sent. The handlers' return values tell whether a redraw is wanted, the fake window keeps
// cursors, tooltips and the hold action, and the fake control window collects posted actions.
// Which frame was drawn is read from the colour of a single pixel on a canvas.
wxBitmap* Solid(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    image.SetAlpha();
    // SetAlpha() without data only allocates the channel, one byte per pixel. Filling it with 255
    // makes the bitmap opaque, which the tests that read alpha back depend on.
    memset(image.GetAlpha(), 255, width * height);
    return new wxBitmap(image, 32);
}

// A bitmap element of 20 x 10 frames: with several colours frames 1..n
// (frame 0 empty, as multi-frame elements keep it), with one colour only
// frame 0.
void AddElement(CSkin& skin, const wxString& id, const std::vector<wxColour>& colours)
{
    CElementBitmap* element = new CElementBitmap(id);
    if (colours.size() == 1)
        element->SetBitmap(Solid(20, 10, colours[0]), 0);
    else
        for (size_t i = 0; i < colours.size(); i++)
            element->SetBitmap(Solid(20, 10, colours[i]), static_cast<int>(i) + 1);
    skin.AddElement(element, true);
}

const wxColour Red(255, 0, 0);
const wxColour Green(0, 255, 0);
const wxColour Blue(0, 0, 255);

class Buttons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The button shows frame 1 (red) when normal, frame 2 (green) when pressed and frame 3
        // (blue) when hovered, so a colour identifies the state that was drawn.
        AddElement(m_Env.m_Skin, "three", {Red, Green, Blue});
        AddElement(m_Env.m_Skin, "single", {Red});
    }

    // A button at (10, 10) sized by its element, laid out in a 100 x 100
    // window.
    std::unique_ptr<CItemButton> MakeButton(const wxString& element)
    {
        // The button is given pointers to the environment's skin and window, so it must not be
        // used after the fixture is gone. A test's local button is destroyed first.
        auto button = std::make_unique<CItemButton>(&m_Env.m_Skin, &m_Env.m_Window);
        button->SetID("button1");
        button->Set("x1", "10");
        button->Set("y1", "10");
        button->Set("element", element);
        // The item keeps "#ID#" as written, and Get() returns it that way; the id set above takes
        // its place only in the posted copy.
        button->Set("action", "Global_Click('#ID#', 'b')");
        button->Set("holdaction", "Global_Hold()");
        button->Set("dblclkaction", "Global_Double()");
        button->Set("rightaction", "Global_Right()");
        LayOutItems({button.get()}, 100, 100);
        return button;
    }

    // The colour at the button's middle after drawing it alone.
    wxColour DrawnColour(CItemButton& button)
    {
        wxBitmap canvas = CImageTools::CreateBitmap(100, 100, 0);
        button.Draw(canvas);
        // The button covers x 10 to 29 and y 10 to 19, so (20, 15) lies in its middle.
        const Px p = PixelAt(canvas, 20, 15);
        // An untouched pixel gives one fixed transparent colour that tests can compare with. For a
        // drawn pixel the alpha is dropped, so it compares equal to Red, Green or Blue.
        return p.a == 0 ? wxColour(0, 0, 0, 0) : wxColour(p.r, p.g, p.b);
    }

    ItemTestEnvironment m_Env;
};

TEST_F(Buttons, PressMoveOutAndReleaseOutsidePostsNothing)
{
    auto button = MakeButton("three");
    EXPECT_EQ(wxRect(10, 10, 20, 10), button->GetRect());
    EXPECT_TRUE(button->HasImage());

    EXPECT_EQ(EVENT_REDRAW, button->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 15, 15)));
    EXPECT_EQ(CItemButton::STATE_PRESSED, button->GetState());
    EXPECT_TRUE(m_Env.m_Window.m_HoldRunning);
    EXPECT_EQ("Global_Hold", m_Env.m_Window.m_HoldAction->m_Name);

    // Leaving the button ends the pressed look and the hold, but the press itself is remembered
    // until the release. The next test relies on that to get back to the pressed state.
    EXPECT_EQ(EVENT_REDRAW, button->OnMouseMove(MouseAt(wxEVT_MOTION, 50, 50)));
    EXPECT_EQ(CItemButton::STATE_NORMAL, button->GetState());
    EXPECT_FALSE(m_Env.m_Window.m_HoldRunning);
    EXPECT_EQ(wxCURSOR_ARROW, m_Env.m_Window.m_Cursors.back());

    // The normal frame is already showing since the pointer left, so the release has nothing to
    // redraw.
    EXPECT_EQ(EVENT_NONE, button->OnLeftUp(MouseAt(wxEVT_LEFT_UP, 50, 50)));
    EXPECT_FALSE(button->IsPressed());
    EXPECT_TRUE(m_Env.m_Control.Posted().empty());
}

TEST_F(Buttons, MovingBackInWhilePressedShowsThePressedFrameAgain)
{
    auto button = MakeButton("three");
    button->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 15, 15));
    button->OnMouseMove(MouseAt(wxEVT_MOTION, 50, 50));
    // The pointer comes back with the mouse button still down, so the state is pressed and not
    // hover.
    EXPECT_EQ(EVENT_REDRAW, button->OnMouseMove(MouseAt(wxEVT_MOTION, 16, 15)));
    EXPECT_EQ(CItemButton::STATE_PRESSED, button->GetState());
    EXPECT_EQ(wxCURSOR_HAND, m_Env.m_Window.m_Cursors.back());
    // The hold does not start again.
    EXPECT_FALSE(m_Env.m_Window.m_HoldRunning);
    // A move that leaves the state as it was asks for no redraw.
    EXPECT_EQ(EVENT_NONE, button->OnMouseMove(MouseAt(wxEVT_MOTION, 17, 15)));
    // Released inside, the click is posted.
    EXPECT_EQ(EVENT_REDRAW, button->OnLeftUp(MouseAt(wxEVT_LEFT_UP, 17, 15)));
    EXPECT_EQ(1u, m_Env.m_Control.Posted().size());
}

TEST_F(Buttons, HoldRunsOnceThenTheClickIsPosted)
{
    auto button = MakeButton("three");
    button->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 15, 15));
    // The window's 500 ms timer fires: the application runs the hold action.
    Action* hold = m_Env.m_Window.HoldFires();
    ASSERT_NE(nullptr, hold);
    m_Env.m_Services.ExecuteAction(hold);
    EXPECT_EQ(EVENT_REDRAW, button->OnLeftUp(MouseAt(wxEVT_LEFT_UP, 15, 15)));
    EXPECT_FALSE(m_Env.m_Window.m_HoldRunning);
    // The two actions take different routes: the hold is executed through the services, the click
    // is posted to the control window. A hold that has fired does not suppress the click, and the
    // release does not run the hold a second time.
    EXPECT_EQ(std::vector<wxString>{"Global_Hold()"}, m_Env.m_Services.m_Executed);
    // The posted copy carries the window's substitution of "#ID#".
    EXPECT_EQ(std::vector<wxString>{"Global_Click('#ID#','b') -> button1,b"}, m_Env.m_Control.Posted());
    EXPECT_EQ(std::vector<int>{2000}, m_Env.m_Control.m_Ids);
    EXPECT_EQ(CItemButton::STATE_NORMAL, button->GetState());
}

TEST_F(Buttons, FramesFollowTheState)
{
    auto button = MakeButton("three");
    EXPECT_EQ(Red, DrawnColour(*button));
    button->OnMouseMove(MouseAt(wxEVT_MOTION, 15, 15));
    EXPECT_EQ(CItemButton::STATE_HOVER, button->GetState());
    EXPECT_EQ(Blue, DrawnColour(*button));
    button->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 15, 15));
    EXPECT_EQ(Green, DrawnColour(*button));
    button->OnLeftUp(MouseAt(wxEVT_LEFT_UP, 15, 15));
    // The release leads to the normal state, not to hover, although the pointer is still inside.
    EXPECT_EQ(Red, DrawnColour(*button));
}

TEST_F(Buttons, SingleFrameElementDrawsNothingButStillReacts)
{
    auto button = MakeButton("single");
    // HasImage() is true because the element exists, even though its only frame is number 0, which
    // the button does not draw.
    EXPECT_TRUE(button->HasImage());
    CapturedLog log;
    EXPECT_EQ(wxColour(0, 0, 0, 0), DrawnColour(*button));
    EXPECT_EQ(wxColour(0, 0, 0, 0), DrawnColour(*button));
    // Told once, not on every paint.
    EXPECT_EQ(1, Occurrences(log.All(), "CItemImage::GetImage(): Unsupported element \"single\"")) << log.All();
    // A redraw is still asked for although no frame gets drawn; compare the missing element in the
    // next test.
    EXPECT_EQ(EVENT_REDRAW, button->OnMouseMove(MouseAt(wxEVT_MOTION, 15, 15)));
}

TEST_F(Buttons, WithoutAnElementTheButtonAsksForNoRedraw)
{
    auto button = MakeButton("missing");
    // A missing element gives no size, so width and height are set by hand and the layout is run
    // again to put (11, 11) inside the button.
    button->Set("w", "20");
    button->Set("h", "10");
    LayOutItems({button.get()}, 100, 100);
    EXPECT_FALSE(button->HasImage());
    EXPECT_EQ(EVENT_NONE, button->OnMouseMove(MouseAt(wxEVT_MOTION, 11, 11)));
    EXPECT_TRUE(m_Env.m_Window.m_Cursors.empty());
    EXPECT_EQ(EVENT_NONE, button->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 11, 11)));
    // The state machine runs without an image too; only the redraw is left out.
    EXPECT_EQ(CItemButton::STATE_PRESSED, button->GetState());
}

TEST_F(Buttons, OtherButtonsAndDoubleClicks)
{
    auto button = MakeButton("three");
    // (5, 5) lies outside the button, so this press is ignored.
    EXPECT_EQ(EVENT_NONE, button->OnRightDown(MouseAt(wxEVT_RIGHT_DOWN, 5, 5)));
    EXPECT_EQ(EVENT_REDRAW, button->OnRightDown(MouseAt(wxEVT_RIGHT_DOWN, 15, 15)));
    // Only the left button was given a hold action, so a right press starts none.
    EXPECT_EQ(nullptr, m_Env.m_Window.m_HoldAction);
    EXPECT_EQ(EVENT_REDRAW, button->OnRightUp(MouseAt(wxEVT_RIGHT_UP, 15, 15)));
    // A double click changes no frame and so asks for no redraw, yet its action is posted. The
    // middle one has no action and adds nothing to the list.
    EXPECT_EQ(EVENT_NONE, button->OnLeftDoubleClick(MouseAt(wxEVT_LEFT_DCLICK, 15, 15)));
    EXPECT_EQ(EVENT_NONE, button->OnMiddleDoubleClick(MouseAt(wxEVT_MIDDLE_DCLICK, 15, 15)));
    EXPECT_EQ((std::vector<wxString>{"Global_Right()", "Global_Double()"}), m_Env.m_Control.Posted());
}

TEST_F(Buttons, ActionsByName)
{
    auto button = MakeButton("three");
    // Names without a mouse button mean the left one: "dblclkaction" is read back as
    // "leftdblclkaction". Upper and lower case make no difference.
    EXPECT_EQ("Global_Double()", button->Get("leftdblclkaction"));
    EXPECT_EQ("Global_Click('#ID#','b')", button->Get("LEFTACTION"));
    button->Set("middleholdaction", "Global_M(1)");
    // The text is put together again from the parsed action, so the argument 1 comes back in
    // quotes.
    EXPECT_EQ("Global_M('1')", button->Get("middleholdaction"));
    {
        CapturedLog log;
        button->Set("action", "not an action");
        EXPECT_TRUE(log.Contains("Parse error"));
    }
    // Text that cannot be parsed clears the action; the earlier one is not kept.
    EXPECT_EQ("", button->Get("action"));
    std::unique_ptr<CItem> copy(button->Duplicate());
    EXPECT_EQ("Global_M('1')", copy->Get("middleholdaction"));
    // The copy has an action object of its own with the same text, so the two items do not share
    // one.
    EXPECT_NE(button->GetAction(CItemButton::ACTION_MIDDLE_HOLD),
              static_cast<CItemButton*>(copy.get())->GetAction(CItemButton::ACTION_MIDDLE_HOLD));
}

// With a single colour the picture sits in frame 0, the frame an image shows unless told
// otherwise.
class Images : public ::testing::Test
{
protected:
    void SetUp() override { AddElement(m_Env.m_Skin, "picture", {Red}); }
    ItemTestEnvironment m_Env;
};

TEST_F(Images, SizeFromTheImage)
{
    CItemImage image(&m_Env.m_Skin, &m_Env.m_Window);
    image.Set("x1", "5");
    image.Set("y1", "6");
    image.Set("element", "picture");
    LayOutItems({&image}, 100, 100);
    EXPECT_EQ(wxRect(5, 6, 20, 10), image.GetRect());
    // The new value takes effect with the next layout. With neither w and h nor a size from the
    // image, the rectangle is empty.
    image.Set("minsizefromimage", "0");
    LayOutItems({&image}, 100, 100);
    EXPECT_EQ(wxRect(5, 6, 0, 0), image.GetRect());
}

TEST_F(Images, MaxSizeFromImageDrawsAtNaturalSize)
{
    CItemImage image(&m_Env.m_Skin, &m_Env.m_Window);
    image.Set("x1", "0");
    image.Set("y1", "0");
    image.Set("w", "60");
    image.Set("h", "40");
    image.Set("element", "picture");
    image.Set("scaling", "stretch");
    image.Set("align", "CENTER");
    image.Set("maxsizefromimage", "1");
    LayOutItems({&image}, 100, 100);
    wxBitmap canvas = CImageTools::CreateBitmap(100, 100, 0);
    image.Draw(canvas);
    // The 20 x 10 picture is centred in 60 x 40 and covers x 20 to 39 and y 15 to 24. So (30, 20)
    // is painted, while (5, 5) and (45, 20) stay clear.
    EXPECT_EQ(0, PixelAt(canvas, 5, 5).a);
    EXPECT_EQ(255, PixelAt(canvas, 30, 20).a);
    EXPECT_EQ(0, PixelAt(canvas, 45, 20).a);
    image.Set("maxsizefromimage", "0");
    // A new canvas is needed, as the old one still holds the small picture. The rectangle comes
    // from w and h, so no new layout is run; the stretched picture now reaches (5, 5).
    canvas = CImageTools::CreateBitmap(100, 100, 0);
    image.Draw(canvas);
    EXPECT_EQ(255, PixelAt(canvas, 5, 5).a);
}

TEST_F(Images, PropertiesAndTooltips)
{
    CItemImage image(&m_Env.m_Skin, &m_Env.m_Window);
    EXPECT_EQ("NONE", image.Get("scaling"));
    EXPECT_EQ("0,0,0,0", image.Get("margins"));
    EXPECT_EQ("1", image.Get("minsizefromimage"));
    image.Set("margins", "1,2,3");
    // Margins need four numbers. A shorter list is refused and the old value stays.
    EXPECT_EQ("0,0,0,0", image.Get("margins"));
    image.Set("margins", "1,2,3,4");
    EXPECT_EQ("1,2,3,4", image.Get("margins"));
    image.Set("frame", "x");
    // Text that is not a number leaves the frame at 0.
    EXPECT_EQ("0", image.Get("frame"));

    // The plain tooltip goes to the window in window coordinates; the skin
    // tooltip becomes a record of the item.
    image.Set("x1", "5");
    image.Set("y1", "6");
    image.Set("element", "picture");
    image.Set("tooltip", "Hello");
    LayOutItems({&image}, 100, 100);
    // The layout alone hands the plain tooltip to the window; AddTooltips() has not been called
    // yet.
    ASSERT_EQ(1u, m_Env.m_Window.m_StandardTooltips.size());
    EXPECT_EQ(wxRect(5, 6, 20, 10), m_Env.m_Window.m_StandardTooltips[0].second);
    image.AddTooltips();
    // Without a header or text no record is made, and the plain tooltip does not count as one.
    EXPECT_TRUE(image.GetTooltips().empty());
    image.Set("tooltipHeader", "Head");
    image.Set("tooltipText", "Body");
    image.AddTooltips();
    ASSERT_EQ(1u, image.GetTooltips().size());
    const TooltipClient* client = image.GetTooltips()[0];
    EXPECT_EQ(wxRect(5, 6, 20, 10), client->m_Rect);
    EXPECT_EQ(&m_Env.m_Window, client->m_Window);
    ASSERT_EQ(1u, client->m_Texts.size());
    EXPECT_EQ("Head", client->m_Texts[0]->m_Header);
    EXPECT_EQ("Body", client->m_Texts[0]->m_Text);
    EXPECT_EQ(client, image.GetToolTip(wxPoint(10, 10)));
    // An image never takes input.
    EXPECT_EQ(EVENT_NONE, image.OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 10, 10)));
}

TEST_F(Images, SolidFillsServeEveryFrame)
{
    CElementSolid* fill = new CElementSolid("fill");
    wxArrayInt colour;
    for (int channel : {0, 0, 255, 255})
        colour.push_back(channel);
    fill->SetColor(colour);
    m_Env.m_Skin.AddElement(fill, true);
    // A solid fill has no frames of its own, so a frame number that a bitmap element might lack
    // still draws it.
    for (int frame : {0, 1, 3})
    {
        CItemImage image(&m_Env.m_Skin, &m_Env.m_Window);
        image.Set("x1", "2");
        image.Set("y1", "2");
        image.Set("w", "10");
        image.Set("h", "10");
        image.Set("scaling", "STRETCH");
        image.Set("element", "fill");
        image.Set("frame", wxString::Format("%i", frame));
        LayOutItems({&image}, 20, 20);
        wxBitmap canvas = CImageTools::CreateBitmap(20, 20, 0);
        // Draw() returns the area it painted, here the whole item.
        EXPECT_EQ(wxRect(2, 2, 10, 10), image.Draw(canvas)) << frame;
        EXPECT_GE(PixelAt(canvas, 6, 6).b, 250) << frame;
        EXPECT_EQ(0, PixelAt(canvas, 15, 15).a) << frame;
    }
    // A button shows the fill in every state.
    CItemButton button(&m_Env.m_Skin, &m_Env.m_Window);
    button.Set("x1", "0");
    button.Set("y1", "0");
    button.Set("w", "5");
    button.Set("h", "5");
    button.Set("scaling", "STRETCH");
    button.Set("element", "fill");
    LayOutItems({&button}, 20, 20);
    EXPECT_TRUE(button.HasImage());
    // The press moves the button to another state, for which a bitmap element would need a
    // different frame.
    button.OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 1, 1));
    wxBitmap canvas = CImageTools::CreateBitmap(20, 20, 0);
    button.Draw(canvas);
    EXPECT_GE(PixelAt(canvas, 2, 2).b, 250);
}

TEST_F(Images, MissingElementIsToldOnce)
{
    CItemImage image(&m_Env.m_Skin, &m_Env.m_Window);
    image.Set("element", "nothing");
    CapturedLog log;
    wxBitmap canvas = CImageTools::CreateBitmap(10, 10, 0);
    // An empty rectangle tells the caller that nothing was painted.
    EXPECT_EQ(wxRect(), image.Draw(canvas));
    // The second draw fails in the same way but must not add to the log, or each repaint would
    // repeat the message.
    image.Draw(canvas);
    EXPECT_EQ(1, Occurrences(log.All(), "CItemImage::GetImage(): Unable to find the element \"nothing\""))
        << log.All();
}
} // namespace
