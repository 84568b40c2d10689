// Text items: the width they fit to, the line limit, links under the mouse,
// properties; then the same texts through a real font.

#include "ItemTestSupport.h"

#include "CapturedLog.h"
#include "ElementFont.h"
#include "ImageTools.h"
#include "ItemText.h"
#include "Opener.h"

#include <gtest/gtest.h>

namespace
{
// Checks how a text item breaks its text into lines, reacts to the mouse over links and answers
// property calls. Fitting happens in the layout and not in Set(), so a test sets properties, runs
// LayOutItems() and then reads the runs, the size or the links. The first fixture measures with a
// fixed element, 10 pixels per character and 12 per line, so expected sizes can be worked out by
// hand. The second uses a real font and compares with the font's own measurements instead of
// constants.
class TextItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Element = new FixedTextElement("fixed");
        m_Env.m_Skin.AddElement(m_Element, true);
        // The sink is static and the lambda holds this, so TearDown() has to clear it; otherwise a
        // link opened later would write into a destroyed fixture. The last argument is the one the
        // link test compares with the target.
        COpener::SetProcessSink(
            [this](const wxArrayString& argv)
            {
                m_Opened.push_back(argv.Last());
                return true;
            });
    }
    void TearDown() override { COpener::SetProcessSink(nullptr); }

    // Without w and h the item's own box stays 0 x 0, and the window decides the width to fit to.
    // The result is not fitted yet: the caller has to run LayOutItems() before reading runs or
    // links.
    std::unique_ptr<CItemText> MakeText(const wxString& text, const wxString& element = "fixed")
    {
        auto item = std::make_unique<CItemText>(&m_Env.m_Skin, &m_Env.m_Window);
        item->SetID("text");
        item->Set("x1", "0");
        item->Set("y1", "0");
        item->Set("element", element);
        item->Set("text", text);
        return item;
    }

    ItemTestEnvironment m_Env;
    FixedTextElement* m_Element = nullptr; // owned by the skin
    std::vector<wxString> m_Opened;
};

TEST_F(TextItems, FitsToTheWindowLessThePadding)
{
    // 20 characters make 200 pixels, exactly the window's width, so one line is still enough.
    auto item = MakeText("aaaaaaaaaa bbbbbbbbb");
    LayOutItems({item.get()}, 200, 100);
    EXPECT_EQ(wxSize(200, 12), item->GetTextSize());
    // The padding leaves less than the 200 pixels the text needs. It breaks at the blank, and the
    // wider line of ten characters gives 100 x 24.
    item->GetAppearance().padding[0] = 5;
    item->GetAppearance().padding[2] = 5;
    LayOutItems({item.get()}, 200, 100);
    EXPECT_EQ(wxSize(100, 24), item->GetTextSize());
    // The fitted size does not change the item's own box.
    EXPECT_EQ(wxRect(0, 0, 0, 0), item->GetRect());
}

TEST_F(TextItems, FitsBetweenCornersAnchoredAtBothSides)
{
    auto item = MakeText("aaaaaaaaa bbbbbbbbb");
    item->Set("x1", "10");
    item->Set("x2", "-10");
    // x2 now counts from the window's right edge, which puts the corners at 10 and 190. The 180
    // between them are too few for 19 characters (190), hence two lines of 90.
    item->Set("origin2", "TOP-RIGHT");
    LayOutItems({item.get()}, 200, 100);
    EXPECT_EQ(wxSize(90, 24), item->GetTextSize());
    item->Set("x2", "0");
    LayOutItems({item.get()}, 200, 100);
    EXPECT_EQ(wxSize(190, 12), item->GetTextSize());
    // A given width wins.
    item->Set("w", "50");
    LayOutItems({item.get()}, 200, 100);
    // 50 pixels hold five characters, so each nine-letter word is split into 5 and 4: four lines,
    // 48 high.
    EXPECT_EQ(wxSize(50, 48), item->GetTextSize());
}

TEST_F(TextItems, LineLimit)
{
    auto item = MakeText("one two three four five six");
    item->Set("w", "100");
    item->Set("lines", "1");
    LayOutItems({item.get()}, 200, 100);
    // The dots count towards the width: "one two" and "..." are ten characters and fill the 100
    // exactly. In the description @ comes before a run's position, | separates runs and / ends a
    // line.
    EXPECT_EQ(L"one two...@0,0/", DescribeRuns(item->GetFittedText()));
    // Wrapping cuts at the last blank inside the part that fits, also when
    // that part ends with a whole word.
    item->Set("lines", "0");
    LayOutItems({item.get()}, 200, 100);
    // "three four" would fill the 100 pixels exactly, yet the cut goes back to the blank inside
    // it, so "three" stands alone.
    EXPECT_EQ(L"one two@0,0/|three@0,12/|four five@0,24/|six@0,36/", DescribeRuns(item->GetFittedText()));
    item->Set("lines", "-2");
    LayOutItems({item.get()}, 200, 100);
    // A negative limit works like 0: all four lines stay, the widest being "four five" with 90.
    EXPECT_EQ(wxSize(90, 48), item->GetTextSize());
    EXPECT_EQ("-2", item->Get("lines"));
}

TEST_F(TextItems, NewTextShowsAfterTheNextLayout)
{
    auto item = MakeText("old");
    LayOutItems({item.get()}, 200, 100);
    item->Set("text", "newer");
    EXPECT_EQ("newer", item->Get("text"));
    // Get() already returns the new text, but the runs still describe the old one until the item
    // is laid out again.
    EXPECT_EQ(L"old@0,0/", DescribeRuns(item->GetFittedText()));
    LayOutItems({item.get()}, 200, 100);
    EXPECT_EQ(L"newer@0,0/", DescribeRuns(item->GetFittedText()));
}

TEST_F(TextItems, LinksUnderTheMouse)
{
    auto item = MakeText("go [[http://example.org][two words]] on");
    item->Set("x1", "20");
    item->Set("y1", "30");
    item->Set("w", "300");
    item->Set("h", "20");
    LayOutItems({item.get()}, 400, 100);
    ASSERT_EQ(1u, item->GetLinks().size());
    LinkItem* link = item->GetLinks()[0];
    // "go " is 30 wide: the link runs from x 50 to 139.
    EXPECT_EQ(EVENT_REDRAW, item->OnMouseMove(MouseAt(wxEVT_MOTION, 60, 35)));
    EXPECT_EQ(LINK_HOVER, link->m_State);
    EXPECT_EQ(wxCURSOR_HAND, m_Env.m_Window.m_Cursors.back());
    // A redraw goes with a change of the link's state; a second move inside the same link changes
    // nothing.
    EXPECT_EQ(EVENT_NONE, item->OnMouseMove(MouseAt(wxEVT_MOTION, 61, 35)));

    EXPECT_EQ(EVENT_REDRAW, item->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 61, 35)));
    EXPECT_EQ(LINK_PRESSED, link->m_State);
    EXPECT_EQ(EVENT_NONE, item->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 61, 35)));
    // The release opens the link, not the press. The state returns to hover because the mouse is
    // still over it.
    EXPECT_EQ(EVENT_REDRAW, item->OnLeftUp(MouseAt(wxEVT_LEFT_UP, 62, 35)));
    EXPECT_EQ(LINK_HOVER, link->m_State);
    EXPECT_EQ(std::vector<wxString>{"http://example.org"}, m_Opened);

    // Over plain text of the box: the link goes back to normal, the arrow
    // is asked for.
    EXPECT_EQ(EVENT_REDRAW, item->OnMouseMove(MouseAt(wxEVT_MOTION, 25, 35)));
    EXPECT_EQ(LINK_NORMAL, link->m_State);
    EXPECT_EQ(wxCURSOR_ARROW, m_Env.m_Window.m_Cursors.back());

    // Pressed, released elsewhere: nothing opens; the next move outside the
    // box puts the link back.
    item->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 60, 35));
    // x 300 is within the box's width, but the box ends at y 50. The release leaves the link
    // pressed, so the next move has to reset it and ask for the redraw.
    EXPECT_EQ(EVENT_NONE, item->OnLeftUp(MouseAt(wxEVT_LEFT_UP, 300, 90)));
    EXPECT_EQ(LINK_PRESSED, link->m_State);
    EXPECT_EQ(EVENT_REDRAW, item->OnMouseMove(MouseAt(wxEVT_MOTION, 300, 90)));
    EXPECT_EQ(LINK_NORMAL, link->m_State);
    EXPECT_EQ(EVENT_NONE, item->OnMouseMove(MouseAt(wxEVT_MOTION, 300, 90)));
    EXPECT_EQ(1u, m_Opened.size());

    // Only the shown words are drawn, the link in its state.
    wxBitmap canvas;
    // Setting the state directly spares the mouse events. The canvas can stay empty because the
    // checks read the recorded calls, not pixels.
    link->m_State = LINK_HOVER;
    item->Draw(canvas);
    ASSERT_EQ(3u, m_Element->m_Drawn.size());
    EXPECT_EQ("two words", m_Element->m_Drawn[1].m_Text);
    EXPECT_EQ(LINK_HOVER, m_Element->m_Drawn[1].m_State);
    // The size is replaced on both sides, so only the position is compared: 20 + 30 across and 30
    // down.
    EXPECT_EQ(wxRect(50, 30, 0, 20), wxRect(m_Element->m_Drawn[1].m_Rect.GetPosition(), wxSize(0, 20)));
}

TEST_F(TextItems, LinkBoxFollowsTheAlignment)
{
    auto item = MakeText("[[http://a.b][link]]");
    item->Set("x1", "100");
    item->Set("y1", "50");
    item->Set("align", "BOTTOM-RIGHT");
    LayOutItems({item.get()}, 400, 100);
    // The 40 x 12 text box ends at the item's top-left corner.
    EXPECT_EQ(EVENT_REDRAW, item->OnMouseMove(MouseAt(wxEVT_MOTION, 65, 45)));
    EXPECT_EQ(EVENT_REDRAW, item->OnMouseMove(MouseAt(wxEVT_MOTION, 105, 55)));
}

TEST_F(TextItems, Properties)
{
    auto item = MakeText("x");
    EXPECT_EQ("0, 0, 0, 255", item->Get("color"));
    EXPECT_EQ("200, 200, 255, 255", item->Get("linkcolor"));
    EXPECT_EQ("TOP-LEFT", item->Get("align"));
    EXPECT_EQ("NORMAL", item->Get("effect"));
    EXPECT_EQ("0,0", item->Get("effectoffset"));
    // A single number sets x and leaves y at 0; of three numbers the third is dropped. Get()
    // returns this normal form and not the text that was set.
    item->Set("effectoffset", "3");
    EXPECT_EQ("3,0", item->Get("effectoffset"));
    item->Set("effectoffset", "4,-5,6");
    EXPECT_EQ("4,-5", item->Get("effectoffset"));
    item->Set("effect", "shadow");
    EXPECT_EQ("SHADOW", item->Get("effect"));
    // Text that is no number reads as 0, which means no limit.
    item->Set("lines", "two");
    EXPECT_EQ("0", item->Get("lines"));
    item->Set("effectblur", "3");
    EXPECT_EQ("3", item->Get("effectblur"));
    item->Set("visible", "0");
    EXPECT_EQ("0", item->Get("visible"));
}

TEST_F(TextItems, CopiesHaveLinksOfTheirOwn)
{
    auto item = MakeText("[[http://a.b][link]] and http://c.d");
    LayOutItems({item.get()}, 400, 100);
    ASSERT_EQ(2u, item->GetLinks().size());
    std::unique_ptr<CItem> copy(item->Duplicate());
    CItemText* text = static_cast<CItemText*>(copy.get());
    ASSERT_EQ(2u, text->GetLinks().size());
    EXPECT_NE(item->GetLinks()[0], text->GetLinks()[0]);
    EXPECT_EQ("http://c.d", text->GetLinks()[1]->m_Target);
    // Runs point at links. If a copied run still pointed into the original's list, it would dangle
    // once the original is gone.
    for (const FittedText* run = text->GetFittedText(); run; run = run->m_Next)
    {
        if (run->m_Link)
        {
            EXPECT_TRUE(run->m_Link == text->GetLinks()[0] || run->m_Link == text->GetLinks()[1]);
        }
    }
    // The copy takes over the runs but not the measured size.
    EXPECT_EQ(wxSize(0, 0), text->GetTextSize());
    // The original is destroyed before the runs are read, so the copy must not depend on anything
    // it owned.
    item.reset();
    EXPECT_EQ(L"link@0,0| and @40,0|http://c.d@90,0/", DescribeRuns(text->GetFittedText()));
}

TEST_F(TextItems, MissingElement)
{
    auto item = MakeText("hello", "nothing");
    LayOutItems({item.get()}, 200, 100);
    EXPECT_EQ(wxSize(0, 0), item->GetTextSize());
    // Capturing starts after the layout, so the count covers just the drawing. The second Draw()
    // must not repeat the message, or each repaint would add a line to the log.
    CapturedLog log;
    wxBitmap canvas;
    EXPECT_EQ(wxRect(), item->Draw(canvas));
    item->Draw(canvas);
    EXPECT_EQ(1, Occurrences(log.All(), "CItemText::Draw(): Unable to find the element \"nothing\"")) << log.All();
    EXPECT_EQ(EVENT_NONE, item->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 1, 1)));
}

// The same texts through a real font.
class FontTextItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CElementFont* font = new CElementFont("font");
        font->Set("face", "Liberation Sans");
        font->Set("size", "10");
        m_Font = font;
        m_Env.m_Skin.AddElement(font, true);
    }

    ItemTestEnvironment m_Env;
    CElementFont* m_Font = nullptr;
};

TEST_F(FontTextItems, WrapsWithinTheWidthAndKeepsEveryWord)
{
    const wxString text = "The quick brown fox jumps over the lazy dog near the river bank";
    CItemText item(&m_Env.m_Skin, &m_Env.m_Window);
    item.Set("x1", "5");
    item.Set("y1", "5");
    item.Set("w", "120");
    item.Set("h", "200");
    item.Set("element", "font");
    item.Set("color", "255,255,255,255");
    item.Set("text", text);
    LayOutItems({&item}, 200, 220);
    wxString joined;
    int lines = 0;
    // The text has no links, so each run is a whole line. The blank at a break belongs to neither
    // line; joining with one blank restores the text, and a lost or split word would show up.
    for (const FittedText* run = item.GetFittedText(); run; run = run->m_Next)
    {
        EXPECT_LE(run->m_Position.x + run->m_Size.x, 120) << run->m_Text;
        EXPECT_EQ(m_Font->CalculateTextSize(run->m_Text, nullptr), run->m_Size);
        joined += (joined.empty() ? "" : " ") + run->m_Text;
        lines++;
    }
    EXPECT_EQ(text, joined);
    EXPECT_GT(lines, 2);
    EXPECT_EQ(lines * m_Font->GetHeight(), item.GetTextSize().y);

    // The canvas starts transparent, so a pixel with alpha was drawn by the item. The rectangle
    // tested is the text box at (5, 5), 120 wide, with a margin of 2 on each side for glyph edges.
    wxBitmap canvas = CImageTools::CreateBitmap(200, 220, 0);
    item.Draw(canvas);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 220; y++)
        for (int x = 0; x < 200; x++)
            if (PixelAt(canvas, x, y).a > 0)
                (wxRect(3, 3, 124, item.GetTextSize().y + 4).Contains(x, y) ? inside : outside)++;
    EXPECT_GT(inside, 100);
    EXPECT_EQ(0, outside);

    // One line: cut with "...".
    item.Set("lines", "1");
    LayOutItems({&item}, 200, 220);
    const FittedText* first = item.GetFittedText();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, first->m_Next);
    EXPECT_TRUE(first->m_Text.EndsWith("...")) << first->m_Text;
    EXPECT_LE(first->m_Size.x, 120);
}

TEST_F(FontTextItems, LinksHitWhereTheFontPutsThem)
{
    CItemText item(&m_Env.m_Skin, &m_Env.m_Window);
    item.Set("x1", "0");
    item.Set("y1", "0");
    item.Set("element", "font");
    item.Set("text", "Mail someone@example.org today");
    LayOutItems({&item}, 400, 50);
    ASSERT_EQ(1u, item.GetLinks().size());
    EXPECT_EQ("mailto:someone@example.org", item.GetLinks()[0]->m_Target);
    // Both edges of the link come from the font itself. The probes stay a pixel or two off them,
    // so rounding at the edge does not decide the result.
    const int start = m_Font->CalculateTextSize("Mail ", nullptr).x;
    const int width = m_Font->CalculateTextSize("someone@example.org", nullptr).x;
    EXPECT_EQ(EVENT_NONE, item.OnMouseMove(MouseAt(wxEVT_MOTION, start - 2, 3)));
    EXPECT_EQ(EVENT_REDRAW, item.OnMouseMove(MouseAt(wxEVT_MOTION, start + 1, 3)));
    EXPECT_EQ(EVENT_NONE, item.OnMouseMove(MouseAt(wxEVT_MOTION, start + width - 1, 3)));
    EXPECT_EQ(EVENT_REDRAW, item.OnMouseMove(MouseAt(wxEVT_MOTION, start + width + 2, 3)));
}

TEST_F(FontTextItems, MeasurementsFollowTheFont)
{
    const wxSize small = m_Font->CalculateTextSize("Measure me", nullptr);
    const int smallHeight = m_Font->GetHeight();
    EXPECT_EQ(small, m_Font->CalculateTextSize("Measure me", nullptr));
    EXPECT_EQ(smallHeight, m_Font->GetHeight());
    // Measurements taken at the old size must not survive this call, or texts would be fitted with
    // the wrong widths.
    m_Font->Set("size", "20");
    EXPECT_GT(m_Font->GetHeight(), smallHeight);
    const wxSize large = m_Font->CalculateTextSize("Measure me", nullptr);
    EXPECT_GT(large.x, small.x);
    EXPECT_GT(large.y, small.y);
    AppearanceItem shadow;
    shadow.effect = EFFECT_SHADOW;
    // With the other settings at their defaults, the shadow adds one pixel to the width and one to
    // the height.
    EXPECT_EQ(wxSize(large.x + 1, large.y + 1), m_Font->CalculateTextSize("Measure me", &shadow));
}
} // namespace
