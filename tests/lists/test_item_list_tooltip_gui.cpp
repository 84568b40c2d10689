// The list inside the tooltip window: the rows it makes of a skin window's
// record (heading, body, picture, separators), of the tray icon's record
// (today's events, or the program's name when there are none), without
// templates, and the colour a heading hands to its body.

#include "ListTestSupport.h"

#include "ItemImage.h"
#include "ItemListTooltip.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
typedef std::vector<wxString> Texts;

// The application with a tooltip window whose current record the test sets.
class TooltipServices : public ListTestServices
{
public:
    bool HasTooltipWindow() const override { return true; }
    TooltipClient* GetCurrentTooltip() const override { return m_Current; }
    TooltipClient* m_Current = nullptr;
};

TooltipText* Entry(const wxString& header, const wxString& text, const wxImage& image = wxImage(),
                   const char* colour = nullptr)
{
    TooltipText* entry = new TooltipText;
    entry->m_Header = header;
    entry->m_Text = text;
    entry->m_Image = image;
    if (colour)
    {
        // A category's record, as the skin's category appearances make it.
        AppearanceItem* record = new AppearanceItem;
        record->element = "font";
        record->color = colour;
        record->showalways = 1;
        entry->m_Appearances.push_back(record);
    }
    return entry;
}

class TooltipList : public ::testing::Test, public ListFixture
{
protected:
    TooltipList()
    {
        m_Window.m_WindowID = "Tooltip";
        m_List.SetID("tip");
        m_List.Set("x1", "0");
        m_List.Set("y1", "0");
        m_List.Set("w", "300");
        for (unsigned group : {0u, 1u})
            Template(group);
        m_Tooltips.m_Store = &m_Store;
    }
    void Template(unsigned group)
    {
        m_List.SetGroupItem(group, TemplateRow(&m_Skin, &m_Window, group, wxString::Format("g%u", group)));
        m_List.GetGroupAppearances().AddAppearanceItem(static_cast<int>(group), Record());
    }
    Texts Build(TooltipClient* record)
    {
        m_Tooltips.m_Current = record;
        LayOut(&m_List, 300);
        Texts texts;
        for (CItemGroupItem* row : m_List.GetRows())
            texts.push_back(row->GetSeparator() ? wxString("--") : row->GetImage().IsOk() ? wxString("[picture]")
                                                                                           : row->GetText());
        return texts;
    }
    // A record of a skin window (or of the tray with a null window).
    std::unique_ptr<TooltipClient> MakeRecord(IItemWindow* window, std::initializer_list<TooltipText*> entries)
    {
        auto record = std::make_unique<TooltipClient>();
        record->m_Window = window;
        for (TooltipText* entry : entries)
            record->m_Texts.push_back(entry);
        return record;
    }

    TooltipServices m_Tooltips;
    CItemListTooltip m_List{&m_Skin, &m_Window};
};

TEST_F(TooltipList, WindowRecordGivesHeadingBodyAndPicturePerEntry)
{
    CItemImage* separator = new CItemImage(&m_Skin, &m_Window);
    m_List.SetSeparator(separator, wxArrayInt());
    wxImage picture(4, 3);
    picture.InitAlpha();
    auto record = MakeRecord(&m_Window, {Entry("10:00 - 11:00 Meeting", "Agenda", picture), Entry("Lunch", "")});
    EXPECT_EQ(Build(record.get()), (Texts{"10:00 - 11:00 Meeting", "Agenda", "[picture]", "--", "Lunch", ""}));
    EXPECT_EQ(RowGroups(m_List), (std::vector<int>{0, 1, 0, 0, 0, 1}));
    // Rows are never reused: each carries an empty key.
    for (CItemGroupItem* row : m_List.GetRows())
        EXPECT_EQ(row->GetKey(), "");
    EXPECT_TRUE(m_List.GetRows()[0]->IsFullText());
}

TEST_F(TooltipList, BodyTakesTheHeadingsColour)
{
    // The heading's text record carries a colour the body's lacks.
    m_List.Set("header.color", "255,0,0");
    auto record = MakeRecord(&m_Window, {Entry("Work", "Details", wxImage(), "0,0,255")});
    Build(record.get());
    ASSERT_EQ(m_List.GetRows().size(), 2u);
    AppearanceItem* heading = m_List.GetRows()[0]->FindTextAppearance();
    AppearanceItem* body = m_List.GetRows()[1]->FindTextAppearance();
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_NE(heading, body);
    EXPECT_EQ(body->color, heading->color);
    EXPECT_EQ(body->color, "255,0,0");
    // The entry's own records come with the heading, not with the body.
    EXPECT_EQ(m_List.GetRows()[0]->GetAppearances().size(), 2u);
    EXPECT_EQ(m_List.GetRows()[1]->GetAppearances().size(), 1u);
}

TEST_F(TooltipList, TrayRecordListsTodaysEvents)
{
    auto record = MakeRecord(nullptr, {Entry("09:00 Standup", "ignored"), Entry("12:00 Lunch", ""),
                                   Entry("Holiday", "", wxImage(2, 2))});
    EXPECT_EQ(Build(record.get()), (Texts{"Today's events:", "09:00 Standup", "12:00 Lunch", "Holiday"}));
    EXPECT_EQ(RowGroups(m_List), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_FALSE(m_List.GetRows()[0]->IsFullText());

    auto empty = MakeRecord(nullptr, {});
    EXPECT_EQ(Build(empty.get()), (Texts{"Vantorelle", "No events today."}));
}

TEST_F(TooltipList, NoRecordNoRows)
{
    EXPECT_EQ(Build(nullptr), Texts{});
}

TEST_F(TooltipList, WithoutHeadingTemplateOnlyBodies)
{
    CItemListTooltip list(&m_Skin, &m_Window);
    list.Set("x1", "0");
    list.Set("y1", "0");
    list.Set("w", "300");
    list.SetGroupItem(1, TemplateRow(&m_Skin, &m_Window, 1, "body"));
    list.GetGroupAppearances().AddAppearanceItem(1, Record());
    auto record = MakeRecord(&m_Window, {Entry("One", "first"), Entry("Two", "second")});
    m_Tooltips.m_Current = record.get();
    LayOut(&list, 300);
    EXPECT_EQ(RowTexts(list), (Texts{"first", "second"}));
    auto tray = MakeRecord(nullptr, {Entry("Standup", "")});
    m_Tooltips.m_Current = tray.get();
    LayOut(&list, 300);
    EXPECT_EQ(RowTexts(list), (Texts{"Standup"}));
}

TEST_F(TooltipList, GroupPrefixesAddressTheirAppearances)
{
    m_List.Set("HEADER.color", "1,2,3");
    m_List.Set("item.element", "small");
    EXPECT_EQ(m_List.Get("header.color"), "1,2,3");
    EXPECT_EQ(m_List.Get("Item.element"), "small");
    EXPECT_EQ(m_List.GetGroupAppearances().Get(CItemListTooltip::GROUP_ITEM, "element"), "small");
    // Headings built afterwards carry the new colour.
    auto record = MakeRecord(&m_Window, {Entry("Head", "Body")});
    Build(record.get());
    EXPECT_EQ(m_List.GetRows()[0]->FindTextAppearance()->color, "1,2,3");
}
} // namespace
