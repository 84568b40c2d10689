// The two parts the INI skin format only implies: the tooltip's speech
// bubble in its four orientations, and the task list's header rows taken
// from the event list's.
#include "../skin/ElementTestSupport.h"
#include "ElementBitmap.h"
#include "ItemGroupItem.h"
#include "ItemListTodo.h"
#include "SkinIni.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The reader with the event list's header look that [EventList] keeps.
class HeaderSkin : public CSkinIni
{
public:
    HeaderSkin() : CSkinIni("/nowhere/Old.ini", "Old") {}
    void SetHeader(AppearanceItem* record, CItemGroupItem* row)
    {
        m_ListHeader = record;
        m_ListHeaderRow = row;
    }
};

TEST(SkinIniBubble, FourFramesWithTheTailInEachCorner)
{
    FakeCoreServices services;
    HeaderSkin skin;
    skin.CreateTooltipBackground("bubble", wxColour(200, 100, 50));
    CElementBitmap* element = dynamic_cast<CElementBitmap*>(skin.GetElement("bubble"));
    ASSERT_TRUE(element);
    EXPECT_FALSE(element->HasBitmap(0));

    const Px fill{200, 100, 50, 255};
    const Px clear{0, 0, 0, 0};
    // Where the tail lies in frames 1 to 4 (bottom left, bottom right, top
    // left, top right), and the same point on the other side, which is
    // outside the bubble.
    const struct
    {
        int frame;
        wxPoint tail;
        wxPoint opposite;
    } frames[] = {
        {1, wxPoint(12, 34), wxPoint(37, 34)},
        {2, wxPoint(37, 34), wxPoint(12, 34)},
        {3, wxPoint(12, 5), wxPoint(37, 5)},
        {4, wxPoint(37, 5), wxPoint(12, 5)},
    };
    for (const auto& f : frames)
    {
        wxBitmap* bitmap = element->GetBitmap(f.frame);
        ASSERT_TRUE(bitmap) << f.frame;
        ASSERT_EQ(bitmap->GetSize(), wxSize(50, 40));
        EXPECT_EQ(PixelAt(*bitmap, f.tail.x, f.tail.y), fill) << f.frame;
        EXPECT_EQ(PixelAt(*bitmap, f.opposite.x, f.opposite.y), clear) << f.frame;
        // The middle of the body, and the rounded corners outside it.
        const int bodyY = f.frame <= 2 ? 15 : 24;
        EXPECT_EQ(PixelAt(*bitmap, 25, bodyY), fill) << f.frame;
        for (const wxPoint& corner : {wxPoint(0, 0), wxPoint(49, 0), wxPoint(0, 39), wxPoint(49, 39)})
            EXPECT_EQ(PixelAt(*bitmap, corner.x, corner.y).a, 0) << f.frame << " " << corner.x << "," << corner.y;
    }

    // A black outline round the body, but none where the tail joins it.
    wxBitmap* first = element->GetBitmap(1);
    // The outline is drawn smoothly: dark and nearly opaque.
    for (const wxPoint& edge : {wxPoint(25, 0), wxPoint(40, 29)})
    {
        const Px pixel = PixelAt(*first, edge.x, edge.y);
        EXPECT_LT(pixel.r + pixel.g + pixel.b, 40) << pixel;
        EXPECT_GT(pixel.a, 200) << pixel;
    }
    EXPECT_EQ(PixelAt(*first, 14, 29), fill);
}

TEST(SkinIniHeader, TheTaskListTakesTheEventListsHeaderLook)
{
    FakeCoreServices services;
    HeaderSkin skin;
    CItemListTodo list(&skin, nullptr);

    // Without the event list's look nothing changes.
    skin.SetTodoHeader(&list);
    EXPECT_TRUE(list.GetGroupAppearances().GetAppearances(1).empty());

    AppearanceItem* header = new AppearanceItem();
    header->element = "ini.eventlist.header.font";
    header->align = ALIGN_CENTER;
    header->color = "1,2,3,255";
    header->priority = 7;
    header->layer = 3;
    header->padding = wxArrayInt();
    for (int value : {5, 6, 7, 8})
        header->padding.Add(value);
    CItemGroupItem* row = new CItemGroupItem(&skin, nullptr, 1);
    row->SetID("header row");
    skin.SetHeader(header, row);

    skin.SetTodoHeader(&list);
    const CAppearanceItemArray records = list.GetGroupAppearances().GetAppearances(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->element, "ini.eventlist.header.font");
    EXPECT_EQ(records[0]->align, ALIGN_CENTER);
    EXPECT_EQ(records[0]->color, "1,2,3,255");
    EXPECT_EQ(records[0]->priority, 0);
    EXPECT_EQ(records[0]->layer, 0);
    ASSERT_EQ(records[0]->padding.size(), 4u);
    EXPECT_EQ(records[0]->padding[0], 0);
    EXPECT_EQ(records[0]->padding[1], 0);
    EXPECT_EQ(records[0]->padding[2], 0);
    EXPECT_EQ(records[0]->padding[3], 8);

    // The list gets a copy of the row; the reader keeps its own.
    CItemGroupItem* copy = list.GetGroupItem(1);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, row);
    EXPECT_EQ(copy->GetID(), "header row");
}
} // namespace
