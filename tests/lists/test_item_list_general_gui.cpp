// The script-filled list: entries written as "list.N.field", the rows they
// make (headings, body rows, separators, pictures, the empty row), wrapping,
// progress bars and tooltips by row, and the bound on positions.

#include "ListTestSupport.h"

#include "ElementBitmap.h"
#include "ItemImage.h"
#include "ItemListGeneral.h"

#include <gtest/gtest.h>

namespace
{
typedef std::vector<wxString> Texts;

// The pixels are fully opaque, because InitAlpha on an image without a mask sets every alpha value
// to opaque. The bitmap is allocated with new and handed over as a raw pointer.
wxBitmap* Solid(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    return new wxBitmap(image, 32);
}

// Gives each test a list at 0,0 that is 200 pixels wide, plus two skin elements whose sizes the
// expectations rely on: "picture" is 30 by 8 and "bar" is 200 by 4.
class ScriptList : public ::testing::Test, public ListFixture
{
protected:
    ScriptList()
    {
        CElementBitmap* picture = new CElementBitmap("picture");
        picture->SetBitmap(Solid(30, 8, *wxBLUE), 0);
        m_Skin.AddElement(picture, true);
        CElementBitmap* bar = new CElementBitmap("bar");
        bar->SetBitmap(Solid(200, 4, *wxRED), 0);
        m_Skin.AddElement(bar, true);
        m_List.Set("x1", "0");
        m_List.Set("y1", "0");
        m_List.Set("w", "200");
        GiveTemplates(m_List, &m_Skin, &m_Window);
    }
    // Lays the list out from its current fields, so a test that changes a field has to call this
    // again before it looks at the rows.
    Texts Build()
    {
        LayOut(&m_List, 200);
        return RowTexts(m_List);
    }
    // Fields are set one by one in the order given. Since writing to a position resizes the list
    // to it, positions must ascend: writing list.1 after list.3 would drop entries 2 and 3.
    void Write(std::initializer_list<std::pair<const char*, const char*>> fields)
    {
        for (const auto& field : fields)
            m_List.Set(field.first, field.second);
    }

    // Built after the ListFixture base and destroyed before it, so the skin and window it points
    // to outlive it.
    CItemListGeneral m_List{&m_Skin, &m_Window};
};

TEST_F(ScriptList, WritingAFieldResizesTheListToThatPosition)
{
    // Entries 1 and 2 come into being as fillers with empty text and type 0, and each still makes
    // a row.
    m_List.Set("list.3.text", "Third");
    EXPECT_EQ(m_List.Get("count"), "3");
    EXPECT_EQ(m_List.Get("list"), "3");
    EXPECT_EQ(m_List.Get("list.3.text"), "Third");
    // Property names are matched without regard to case.
    EXPECT_EQ(m_List.Get("LIST.1.Type"), "0");
    EXPECT_EQ(Build(), (Texts{"", "", "Third"}));

    Write({{"list.4.text", "d"}, {"list.5.text", "e"}});
    // The list has grown to five entries by now; a write to position 2 cuts it back to two.
    m_List.Set("list.2.type", "1");
    EXPECT_EQ(m_List.Get("count"), "2");
    m_List.Set("list", "");
    EXPECT_EQ(m_List.Get("count"), "0");
}

TEST_F(ScriptList, BadPositionsAndFieldsAreWarnedAbout)
{
    Write({{"list.1.text", "a"}, {"list.2.text", "b"}});
    // Positions start at 1, so 0 is refused just like a word, and neither write changes the count.
    m_List.Set("list.0.text", "x");
    m_List.Set("list.two.text", "x");
    EXPECT_EQ(m_List.Get("count"), "2");
    EXPECT_EQ(m_List.Get("list.7.text"), "");
    // An unknown field still resizes the list.
    m_List.Set("list.1.colour", "red");
    EXPECT_EQ(m_List.Get("count"), "1");
    // "callback" is taken quietly and kept nowhere.
    m_List.Set("list.1.callback", "f");
    EXPECT_EQ(m_List.Get("list.1.callback"), "");
}

TEST_F(ScriptList, PositionsAreHeldAtTenThousandRows)
{
    // The number still fits a 32-bit int, so it is the bound and not a failed conversion that is
    // tested. The text lands in the last permitted row.
    m_List.Set("list.2000000000.text", "far");
    EXPECT_EQ(m_List.Get("count"), "10000");
    EXPECT_EQ(m_List.Get("list.10000.text"), "far");
    m_List.Set("list", "");
}

TEST_F(ScriptList, EntriesMakeHeadingsBodyRowsSeparatorsAndPictures)
{
    m_List.SetSeparator(new CItemImage(&m_Skin, &m_Window), wxArrayInt());
    Write({{"list.1.type", "1"},
           {"list.1.text", "Heading"},
           {"list.2.text", "Body"},
           {"list.3.type", "2"},
           {"list.4.text", "Picture"},
           {"list.4.image", "picture"},
           {"list.5.type", "7"},
           {"list.5.text", "Odd type"},
           {"list.5.link", "https://example.org"}});
    EXPECT_EQ(Build(), (Texts{"Heading", "Body", "--", "Picture", "Odd type"}));
    // Type 1 goes to group 0, while type 0 and the unknown type 7 both go to group 1. The
    // separator is reported as 0.
    EXPECT_EQ(RowGroups(m_List), (std::vector<int>{0, 1, 0, 1, 1}));
    EXPECT_TRUE(m_List.GetRows()[3]->GetImage().IsOk());
    // The picture sets this row's height: 8 pixels instead of the 12 of a text line.
    EXPECT_EQ(m_List.GetRows()[3]->GetRect().height, 8);
    EXPECT_EQ(m_List.GetRows()[4]->GetLinkButtonWidth(), 16u);
}

TEST_F(ScriptList, MultilineRowsWrapAndOthersStayOnOneLine)
{
    // At 10 pixels a character these 51 characters need 510 pixels, far more than the 200
    // available.
    m_List.Set("list.1.text", "a long text that cannot fit into two hundred pixels");
    Build();
    EXPECT_EQ(m_List.GetRows()[0]->GetRect().height, 12);
    m_List.Set("multiline", "1");
    EXPECT_EQ(m_List.Get("multiline"), "1");
    Build();
    EXPECT_GT(m_List.GetRows()[0]->GetRect().height, 12);
}

TEST_F(ScriptList, AnEmptyListShowsItsEmptyTextWhenAllowed)
{
    EXPECT_TRUE(Build().empty());
    m_List.Set("empty.text", "No items");
    EXPECT_EQ(Build(), (Texts{"No items"}));
    // The empty text has a group of its own, apart from headings (0) and body rows (1).
    EXPECT_EQ(RowGroups(m_List), (std::vector<int>{2}));
    // The setting wins over the text, which is still set.
    m_Config.m_ShowEmptyListText.Set("Test", "List", false);
    EXPECT_TRUE(Build().empty());
}

TEST_F(ScriptList, ProgressBarsCoverTheirShareOfTheRow)
{
    CItemImage* bar = new CItemImage(&m_Skin, &m_Window);
    bar->SetElement("bar");
    bar->Set("x1", "0");
    bar->Set("y1", "0");
    bar->Set("w", "200");
    bar->Set("h", "4");
    bar->SetScaling(SCALING_STRETCH);
    m_List.SetProgressImage(bar);
    Write({{"list.1.text", "half"}, {"list.1.progress", "50"}, {"list.2.text", "none"}, {"list.2.progress", "0"}});
    Build();
    wxImage canvas(200, 40);
    // Starts with no red at all, so red found later was put there by the drawing.
    canvas.SetRGB(wxRect(0, 0, 200, 40), 0, 0, 0);
    canvas.InitAlpha();
    wxBitmap target(canvas, 32);
    m_List.Draw(target);
    const wxImage drawn = target.ConvertToImage();
    EXPECT_EQ(drawn.GetRed(10, 1), 255);
    // 50 percent of 200 pixels ends the bar at x 100. The probes at 99 and 101 sit on either side
    // of that edge, and y 1 lies within the bar's height of 4.
    EXPECT_EQ(drawn.GetRed(99, 1), 255);
    EXPECT_EQ(drawn.GetRed(101, 1), 0);
    // The second row (at y 12) has none.
    EXPECT_EQ(drawn.GetRed(10, 13), 0);
    // The "progressbar." prefix passes the rest of the name on to the progress image.
    EXPECT_EQ(m_List.Get("progressbar.element"), "bar");
}

TEST_F(ScriptList, TooltipsGoByRowPosition)
{
    m_List.SetProgressImage(nullptr);
    Write({{"list.1.text", "A"},
           {"list.2.type", "2"},
           {"list.2.tooltipHeader", "S"},
           {"list.3.text", "B"},
           {"list.3.tooltipHeader", "Bee"},
           {"list.3.tooltipText", "B's text"},
           {"list.3.tooltipImage", "picture"}});
    // Without a separator image the separator makes no row, so the second
    // row (B) takes the separator's tooltip and B's is not shown.
    EXPECT_EQ(Build(), (Texts{"A", "B"}));
    // Has to follow a build, as the tooltip areas are taken from the text rectangles of the rows.
    m_List.AddTooltips();
    ASSERT_EQ(m_List.GetTooltips().size(), 1u);
    EXPECT_EQ(m_List.GetTooltips()[0]->m_Texts[0]->m_Header, "S");
    EXPECT_EQ(m_List.GetTooltips()[0]->m_Rect, m_List.GetRows()[1]->GetTextRect());

    m_List.ClearTooltips();
    m_List.SetSeparator(new CItemImage(&m_Skin, &m_Window), wxArrayInt());
    Build();
    m_List.AddTooltips();
    // Now three rows match the three entries, so entries 2 and 3 each get their own tooltip; entry
    // 1 has none.
    ASSERT_EQ(m_List.GetTooltips().size(), 2u);
    const TooltipText* bee = m_List.GetTooltips()[1]->m_Texts[0];
    EXPECT_EQ(bee->m_Header, "Bee");
    EXPECT_EQ(bee->m_Text, "B's text");
    // The tooltip's image has the full width of the "picture" element.
    EXPECT_EQ(bee->m_Image.GetWidth(), 30);
    EXPECT_EQ(m_List.OnLeftDoubleClick(MouseAt(wxEVT_LEFT_DCLICK, 5, 5)), EVENT_NONE);
}

TEST_F(ScriptList, ACopyKeepsTheEntries)
{
    Write({{"list.1.text", "A"}, {"list.1.progress", "20"}, {"multiline", "1"}});
    std::unique_ptr<CItemListGeneral> copy(static_cast<CItemListGeneral*>(m_List.Duplicate()));
    EXPECT_EQ(copy->Get("list.1.text"), "A");
    EXPECT_EQ(copy->Get("list.1.progress"), "20");
    EXPECT_TRUE(copy->IsMultiline());
    // Changing the original afterwards shows that the copy holds entries of its own rather than
    // sharing them.
    m_List.Set("list.1.text", "changed");
    EXPECT_EQ(copy->Get("list.1.text"), "A");
}
} // namespace
