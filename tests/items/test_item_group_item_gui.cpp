// List rows: which record draws the text, the content size with icons and
// pictures, fitting to one or many lines, copies, the link button and its
// action, links in the text, and the row's date handed to its clocks.

#include "ItemTestSupport.h"

#include "ElementBitmap.h"
#include "ItemButton.h"
#include "ItemGroupItem.h"
#include "ItemImage.h"
#include "ItemTime.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
wxBitmap* Solid(int width, int height)
{
    // The whole bitmap gets one colour, so a picture element built from it differs from another
    // only by its size, which is what the row measures.
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 200, 10, 10);
    // InitAlpha makes every pixel opaque, and the depth of 32 keeps that alpha channel in the
    // bitmap.
    image.InitAlpha();
    return new wxBitmap(image, 32);
}

// The expected sizes in the tests come from the elements added here: "font" takes 10 by 12 pixels
// for each character, so "abc" is 30 wide. Changing a font or icon size means working out those
// numbers again.
class Rows : public ::testing::Test, public ItemTestEnvironment
{
protected:
    Rows()
    {
        // The environment base is built before the members of this class, so the core can only be
        // given the config here, when both exist.
        m_Core.m_Config = &m_Config;
        m_Font = new FixedTextElement("font", 10, 12);
        m_Skin.AddElement(m_Font, true);
        m_Skin.AddElement(new FixedTextElement("other", 5, 8), true);
        // The two icons differ in height as well as width, so a test can tell which of them set
        // the height of a row.
        AddIcon("icon20", 16, 20);
        AddIcon("icon12", 8, 12);
    }

    void AddIcon(const wxString& id, int width, int height)
    {
        CElementBitmap* element = new CElementBitmap(id);
        element->SetBitmap(Solid(width, height), 0);
        m_Skin.AddElement(element, true);
    }

    static AppearanceItem* Record(const wxString& element, std::initializer_list<int> padding = {})
    {
        AppearanceItem* record = new AppearanceItem;
        record->element = element;
        // The given values replace the record's padding instead of being added behind it. An empty
        // list leaves the padding the record was built with. The order is left, top, right,
        // bottom.
        if (padding.size() != 0)
            record->padding.Clear();
        for (int value : padding)
            record->padding.Add(value);
        return record;
    }

    CItemGroupItem* NewRow(std::initializer_list<AppearanceItem*> records)
    {
        CItemGroupItem* row = new CItemGroupItem(&m_Skin, &m_Window, 2);
        // The records are created with new by the callers and handed over as plain pointers. The
        // row itself is the caller's, and the tests put it in a unique_ptr at once.
        row->SetAppearance(CAppearanceItemArray(records));
        return row;
    }

    // Lays a row out as a list does, at (0, 0) in a width.
    void LayOutRow(CItemGroupItem* row, int width)
    {
        row->SetCoordinate(CItem::COORD_X1, "0", "0");
        row->SetCoordinate(CItem::COORD_Y1, "0", "0");
        // Measured from the bottom right, a second corner of 0, 0 means the far edges, so the row
        // fills the whole width and height it is given.
        row->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        row->SetCoordinate(CItem::COORD_X2, "0", "0");
        row->SetCoordinate(CItem::COORD_Y2, "0", "0");
        row->Create(false);
        row->CalculateWidth();
        row->CalculateHeight();
        row->CalculateX(width, nullptr);
        // The height comes from the row itself and is read after the width passes, so the row
        // becomes as tall as its fitted text plus the padding.
        row->CalculateY(row->GetTextAreaHeight(), nullptr);
        row->Initialize(wxSize(width, row->GetTextAreaHeight()));
    }

    // Counts the runs that end a line, not the runs themselves, since one line can hold several,
    // such as plain text beside a link. A null list gives 0.
    static int Lines(const FittedText* first)
    {
        int lines = 0;
        for (const FittedText* run = first; run; run = run->m_Next)
            lines += run->m_LineEnd ? 1 : 0;
        return lines;
    }

    CConfig m_Config{false};
    FixedTextElement* m_Font;
};

TEST_F(Rows, TheLastTextRecordDrawsTheTextAndASeparatorRowsFirstRecord)
{
    // The icon comes last on purpose: the answer must be the last record that is a text element,
    // not simply the last record.
    std::unique_ptr<CItemGroupItem> row(NewRow({Record("font"), Record("other"), Record("icon20")}));
    ASSERT_NE(row->FindTextAppearance(), nullptr);
    EXPECT_EQ(row->FindTextAppearance()->element, "other");

    std::unique_ptr<CItemGroupItem> separator(NewRow({Record("icon20"), Record("font")}));
    // With a separator the first record wins even though it is an icon and a text record follows
    // it.
    separator->SetSeparator(new CItemImage(&m_Skin, &m_Window));
    EXPECT_EQ(separator->FindTextAppearance()->element, "icon20");

    // Without records: no size, no text rectangle, nothing drawn.
    std::unique_ptr<CItemGroupItem> bare(new CItemGroupItem(&m_Skin, &m_Window, 0));
    // The text is set so that the empty results below come from the missing records and not from a
    // missing text.
    bare->SetText("Text");
    EXPECT_EQ(bare->CalculateItemSize(100), wxSize(0, 0));
    EXPECT_EQ(bare->GetTextRect(), wxRect());
    wxBitmap target(50, 50, 32);
    EXPECT_TRUE(bare->DrawItemText(target).IsEmpty());
}

TEST_F(Rows, IconsWidenTheFirstLineAndTheLastIconSetsTheHeight)
{
    std::unique_ptr<CItemGroupItem> row(NewRow({Record("icon20"), Record("icon12"), Record("font")}));
    // The widths add up, 16 + 8 = 24, but the height is the 12 of the second icon and not the 20
    // of the taller first one.
    EXPECT_EQ(row->CalculateItemSize(200), wxSize(24, 12));

    row->SetText("abc");
    // The text starts after both icons (16 + 8 pixels).
    EXPECT_EQ(row->CalculateItemSize(200), wxSize(54, 12));
}

TEST_F(Rows, FullTextWrapsAndOneLineTextIsCut)
{
    std::unique_ptr<CItemGroupItem> row(NewRow({Record("font")}));
    // 27 characters of 10 pixels are 270 wide, so a width of 100 cannot hold them on one line.
    row->SetText("one two three four five six");
    const wxSize full = row->CalculateItemSize(100);
    EXPECT_GT(Lines(row->GetFittedText()), 1);
    EXPECT_GT(full.y, 12);

    // The same text is fitted again at the next size calculation, without another SetText.
    row->SetFullText(false);
    const wxSize cut = row->CalculateItemSize(100);
    EXPECT_EQ(Lines(row->GetFittedText()), 1);
    EXPECT_EQ(cut.y, 12);
}

TEST_F(Rows, OnlyANewTextFitsAgain)
{
    std::unique_ptr<CItemGroupItem> row(NewRow({Record("font", {2, 3, 4, 5})}));
    row->SetText("one two three");
    LayOutRow(row.get(), 300);
    // 13 characters make 130 pixels. The padding adds 2 + 4 to the width and 3 + 5 to the height,
    // giving 136 and 20, and leaves 300 - 6 = 294 for the text.
    EXPECT_EQ(row->GetTextAreaSize(), wxSize(130, 12));
    EXPECT_EQ(row->GetTextAreaWidth(), 136);
    EXPECT_EQ(row->GetTextAreaHeight(), 20);
    EXPECT_EQ(row->GetRect(), wxRect(0, 0, 300, 20));
    EXPECT_EQ(row->GetTextRect(), wxRect(2, 3, 294, 12));

    // A narrower width alone keeps the fitted text.
    LayOutRow(row.get(), 60);
    // 130 is more than the row's new width of 60, so this size can only be the one fitted before.
    EXPECT_EQ(row->GetTextAreaSize(), wxSize(130, 12));
    // Setting a text drops the fitted result even when the words are the same, and the size stays
    // empty until the next layout.
    row->SetText("one two three");
    EXPECT_EQ(row->GetTextAreaSize(), wxSize(0, 0));
    LayOutRow(row.get(), 60);
    // The padding leaves 54 pixels for 130 pixels of text, so it has to wrap.
    EXPECT_GT(row->GetTextAreaSize().y, 12);
}

TEST_F(Rows, ACopyHasNoDateAndLinksOfItsOwn)
{
    std::unique_ptr<CItemGroupItem> row(NewRow({Record("font")}));
    row->SetText("see https://example.org now");
    row->SetKey("uid");
    row->SetData(wxVariant(7L));
    row->SetDate(wxDateTime(1, wxDateTime::Jan, 2026));
    // The text is fitted before the copy is made, so the row already has its link when it is
    // duplicated.
    row->CalculateItemSize(400);
    ASSERT_EQ(row->GetLinks().size(), 1u);

    std::unique_ptr<CItemGroupItem> copy(static_cast<CItemGroupItem*>(row->Duplicate()));
    EXPECT_FALSE(copy->GetDate().IsValid());
    EXPECT_EQ(copy->GetKey(), "uid");
    EXPECT_EQ(copy->GetData().GetLong(), 7);
    ASSERT_EQ(copy->GetLinks().size(), 1u);
    EXPECT_NE(copy->GetLinks()[0], row->GetLinks()[0]);
    // Runs refer to links by pointer. A run in the copy that still pointed to the original's link
    // would show the wrong state and dangle once the original is gone.
    for (const FittedText* run = copy->GetFittedText(); run; run = run->m_Next)
        if (run->m_Link)
        {
            EXPECT_EQ(run->m_Link, copy->GetLinks()[0]);
        }
    // The records are duplicated too, so the two rows share no record object.
    EXPECT_NE(copy->GetAppearances()[0], row->GetAppearances()[0]);
}

TEST_F(Rows, TheLinkButtonRunsGlobalLaunchUrlWithTheTargetAsOneArgument)
{
    std::unique_ptr<CItemGroupItem> row(NewRow({Record("font")}));
    // A target that would break an action text: quotes, commas, brackets.
    const wxString url = "https://example.org/a?b=1,c=\")\"&d='x'";
    row->AddLinkButton(url);
    ASSERT_EQ(row->GetLinkButtonWidth(), 16u);
    ASSERT_EQ(row->GetItems().size(), 1u);
    CItemButton* button = dynamic_cast<CItemButton*>(row->GetItems()[0]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetID(), "linkbutton");
    EXPECT_EQ(button->GetElement(), "internal.button.globe");
    EXPECT_EQ(button->GetTooltip(), url);
    // Counted from the top right corner, -15 puts the 16 pixel button in the last columns of the
    // row.
    EXPECT_EQ(button->Get("x1"), "-15");
    EXPECT_EQ(button->GetOrigin1(), ALIGN_TOP_RIGHT);

    // A click posts the action: the name and the one untouched argument.
    button->Create(false);
    button->CalculateWidth();
    button->CalculateHeight();
    button->CalculateX(100, nullptr);
    button->CalculateY(20, nullptr);
    button->Initialize(wxSize(100, 20));
    // In a width of 100 the button covers the last 16 pixels, so x 90 hits it. Press and release
    // are both sent at the same point to make a click.
    button->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 90, 5));
    button->OnLeftUp(MouseAt(wxEVT_LEFT_UP, 90, 5));
    m_Control.Posted();
    ASSERT_EQ(m_Control.m_Actions.size(), 1u);
    EXPECT_EQ(m_Control.m_Actions[0]->m_Name, "Global_LaunchUrl");
    // A single argument shows that the comma in the url did not split it.
    ASSERT_EQ(m_Control.m_Actions[0]->m_Arguments.size(), 1u);
    EXPECT_EQ(m_Control.m_Actions[0]->m_Arguments[0], url);

    // A second url updates the same button; an empty one removes it.
    row->AddLinkButton("https://other.example");
    EXPECT_EQ(row->GetItems().size(), 1u);
    EXPECT_EQ(button->GetTooltip(), "https://other.example");
    // The row drops the button here, so the button pointer must not be used after this call.
    row->AddLinkButton("");
    EXPECT_TRUE(row->GetItems().empty());
    EXPECT_EQ(row->GetLinkButtonWidth(), 0u);
}

TEST_F(Rows, WithoutUrlIconsTheLinkButtonIsLeftAsItIs)
{
    std::unique_ptr<CItemGroupItem> row(NewRow({Record("font")}));
    row->AddLinkButton("https://example.org");
    ASSERT_EQ(row->GetItems().size(), 1u);
    // With the setting off the call changes nothing in either direction: the existing button
    // survives an empty url, and a new row gets no button.
    m_Config.m_ShowUrlIcons.Set(wxString(), wxString(), false);
    row->AddLinkButton("");
    EXPECT_EQ(row->GetItems().size(), 1u);
    std::unique_ptr<CItemGroupItem> other(NewRow({Record("font")}));
    other->AddLinkButton("https://example.org");
    EXPECT_TRUE(other->GetItems().empty());
}

TEST_F(Rows, TheLinkButtonNarrowsTheText)
{
    std::unique_ptr<CItemGroupItem> row(NewRow({Record("font", {1, 0, 2, 0})}));
    row->AddLinkButton("https://example.org");
    row->SetText("abc");
    LayOutRow(row.get(), 200);
    // 1 + 2 for the left and right padding and 16 for the button.
    EXPECT_EQ(row->GetHorizontalPadding(), 19);
    EXPECT_EQ(row->GetTextAreaWidth(), 30 + 19);
    EXPECT_EQ(row->GetTextRect().width, 200 - 19);
}

TEST_F(Rows, LinksInTheTextFollowThePointer)
{
    std::unique_ptr<CItemGroupItem> row(NewRow({Record("font")}));
    row->SetText("go https://example.org");
    // At 10 pixels a character the 22 characters take 220 of the 400 pixels, so the link stays on
    // one line and its place is known.
    LayOutRow(row.get(), 400);
    ASSERT_EQ(row->GetLinks().size(), 1u);
    LinkItem* link = row->GetLinks()[0];

    // Over the link (it starts after "go ", at x 30).
    EXPECT_EQ(row->OnMouseMove(MouseAt(wxEVT_MOTION, 40, 5)), EVENT_REDRAW);
    EXPECT_EQ(link->m_State, LINK_HOVER);
    EXPECT_EQ(m_Window.m_Cursors.back(), wxCURSOR_HAND);
    // The pointer is still on the same link and its state does not change, so no redraw is asked
    // for.
    EXPECT_EQ(row->OnMouseMove(MouseAt(wxEVT_MOTION, 41, 5)), EVENT_NONE);
    EXPECT_EQ(row->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 41, 5)), EVENT_REDRAW);
    EXPECT_EQ(link->m_State, LINK_PRESSED);
    // Off the link, the state goes back and the window redraws.
    EXPECT_EQ(row->OnMouseMove(MouseAt(wxEVT_MOTION, 5, 5)), EVENT_REDRAW);
    EXPECT_EQ(link->m_State, LINK_NORMAL);
    // A release over a link that was not pressed opens nothing.
    EXPECT_EQ(row->OnLeftUp(MouseAt(wxEVT_LEFT_UP, 41, 5)), EVENT_NONE);
    EXPECT_EQ(link->m_State, LINK_NORMAL);
    // Outside the row nobody is asked.
    EXPECT_EQ(row->OnLeftDown(MouseAt(wxEVT_LEFT_DOWN, 41, 50)), EVENT_NONE);
}

TEST_F(Rows, TheDateReachesTheClockChildren)
{
    std::unique_ptr<CItemGroupItem> row(NewRow({Record("font")}));
    CItemTime* clock = new CItemTime(&m_Skin, &m_Window);
    // The clock is added before the date is set, so the date has to be passed on to a child that
    // is already there.
    row->AddItem(clock);
    const wxDateTime day(3, wxDateTime::Mar, 2026);
    row->SetDate(day);
    EXPECT_EQ(clock->GetDate(), day);
}

TEST_F(Rows, APictureRowShowsThePictureAtItsOwnSize)
{
    std::unique_ptr<CItemGroupItem> row(new CItemGroupItem(&m_Skin, &m_Window, 0));
    wxImage picture(30, 10);
    picture.SetRGB(wxRect(0, 0, 30, 10), 0, 0, 255);
    row->SetImage(picture);
    row->SetText("ignored");
    // The row has no records, yet it has a size: the picture alone sets it. A width of 5 does not
    // shrink the picture.
    EXPECT_EQ(row->CalculateItemSize(5), wxSize(30, 10));
    LayOutRow(row.get(), 100);
    wxImage canvas(100, 20);
    // Black has no blue in it, so any blue read back later was drawn by the row.
    canvas.SetRGB(wxRect(0, 0, 100, 20), 0, 0, 0);
    canvas.InitAlpha();
    wxBitmap target(canvas, 32);
    // The rectangle covers the full width of the row, not just the 30 pixels of the picture.
    EXPECT_EQ(row->DrawItemText(target), wxRect(0, 0, 100, 10));
    const wxImage drawn = target.ConvertToImage();
    // The first point is inside the picture and the second is to the right of it, which shows that
    // the picture was not stretched over the row.
    EXPECT_EQ(drawn.GetBlue(5, 5), 255);
    EXPECT_EQ(drawn.GetBlue(50, 5), 0);
}
} // namespace
