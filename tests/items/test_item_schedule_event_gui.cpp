// The event box: its text from the window's settings, links in its text,
// its tooltip, its editor on a double click and its menu.
#include "CalendarItemSupport.h"
#include "Clock.h"
#include "CommandIds.h"
#include "ContextMenu.h"
#include "ElementBitmap.h"
#include "ItemScheduleEvent.h"
#include "Opener.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Sets the time zone and puts the clock at 13 March 2024, 8:00, then fills the store with items of
// that day: a timed event in two calendars, an all-day one, a weekly series, a task and an event
// with a link in its summary.
class ScheduleEventBox : public testing::Test
{
protected:
    ScheduleEventBox() : m_Zone("Europe/Berlin"), m_Clock(Date(2024, 3, 13, 8))
    {
        f.Add(Vevent("m", "Meeting", "DTSTART:20240313T090000\r\nDTEND:20240313T103000\r\nLOCATION:Room 1\r\n"),
              {f.m_Home, f.m_Work});
        // For whole days DTEND is exclusive in iCalendar, so this event covers 13 March only.
        f.Add(Vevent("h", "Holiday", "DTSTART;VALUE=DATE:20240313\r\nDTEND;VALUE=DATE:20240314\r\n"));
        f.Add(Vevent("r", "Weekly", "DTSTART:20240313T120000\r\nDTEND:20240313T130000\r\nRRULE:FREQ=WEEKLY\r\n"));
        f.Add("BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Task\r\nDUE:20240313T170000\r\nEND:VTODO\r\n");
        f.Add(Vevent("l", "Read [[https://example.org/notes][the notes]] first",
                     "DTSTART:20240313T140000\r\nDTEND:20240313T150000\r\n"));
        // Catches what the opener would start and keeps the last argument, which for a link is its
        // address. The function holds a pointer to this fixture, which is why the destructor has
        // to remove it again.
        COpener::SetProcessSink(
            [this](const wxArrayString& argv)
            {
                m_Opened.push_back(argv.Last());
                return true;
            });
    }
    ~ScheduleEventBox() override { COpener::SetProcessSink(nullptr); }
    // A 300 x 40 box for the item, its text built.
    std::unique_ptr<CItemScheduleEvent> Box(const char* uid)
    {
        auto box = std::make_unique<CItemScheduleEvent>(&f.m_Skin, &f.m_Window);
        LayOut(box.get(), 0, 0, 300, 40);
        box->SetAppearances(CAppearanceItemArray{FontRecord()});
        // The component and the day are set before CreateText, which builds the text with the
        // window's settings as they are at that moment. A setting changed later does not reach a
        // text already built.
        box->SetComponent(f.m_Store.GetComponent(uid));
        box->SetDate(Date(2024, 3, 13));
        box->CreateText(Date(2024, 3, 13));
        return box;
    }
    void Show(CConfigSetting<bool> CConfig::*setting, bool on) { (f.m_Config.*setting).Set("Test", "Calendar", on); }

    // The order matters: the zone has to be in force before the Date for the clock is worked out,
    // and both before the fixture that follows them.
    ScopedTimeZone m_Zone;
    ScopedClock m_Clock;
    CalendarItemFixture f;
    std::vector<wxString> m_Opened; // what the link opener was handed
};

TEST_F(ScheduleEventBox, TextPartsFollowTheWindowsSettings)
{
    // The expected times come from CUtil, so the rows do not depend on how a time is written out.
    const wxString nine = CUtil::FormatTime(Date(2024, 3, 13, 9));
    const wxString half = CUtil::FormatTime(Date(2024, 3, 13, 10, 30));
    struct Case
    {
        const char* m_Uid;
        bool m_Start, m_End, m_Location, m_Calendar;
        wxString m_Text;
    };
    const Case cases[] = {
        {"m", false, false, false, false, "Meeting"},
        {"m", true, false, false, false, nine + " Meeting"},
        {"m", true, true, true, false, nine + " - " + half + " Meeting (Room 1)"},
        {"m", false, true, false, false, "Meeting"}, // the end needs the start
        {"m", false, false, false, true, "Meeting [Home, Work]"},
        {"h", true, true, false, false, "Holiday"}, // all-day: no times
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Text);
        // All four settings are written for each row, so none is left over from the row before,
        // and they come before Box, which builds the text.
        Show(&CConfig::m_ScheduleShowStartTime, c.m_Start);
        Show(&CConfig::m_ScheduleShowEndTime, c.m_End);
        Show(&CConfig::m_ScheduleShowLocation, c.m_Location);
        Show(&CConfig::m_ScheduleShowCalendar, c.m_Calendar);
        EXPECT_EQ(Box(c.m_Uid)->GetText(), c.m_Text);
    }
    // Without descriptions the box shows its background only.
    Show(&CConfig::m_ScheduleShowDescriptions, false);
    std::unique_ptr<CItemScheduleEvent> box = Box("m");
    EXPECT_TRUE(box->GetText().empty());
    f.m_Font->m_Drawn.clear();
    wxBitmap canvas(300, 40, 32);
    box->Draw(canvas);
    EXPECT_TRUE(f.m_Font->m_Drawn.empty());
}

// A box made the way the schedule makes it: from a template, moved to
// (20, 30), 300 x 40, with the text 4 pixels in from the left and 3 from the
// top. The font is 6 x 10 per character, so "Read " ends at x 54 and the
// link "the notes" covers x 54 to 107 and y 33 to 42.
// A template prepared once for a layout pass makes the same boxes as the
// template itself: place, size, the element's size, text, and the "#ID#"
// substitute each box's creation leaves behind. A template whose
// coordinates name a substitute is not prepared.
TEST_F(ScheduleEventBox, APreparedTemplateMakesTheSameBoxes)
{
    CElementBitmap* image = new CElementBitmap("boximage");
    image->SetBitmap(new wxBitmap(8, 6, 32), 0);
    f.m_Skin.AddElement(image, true);
    CItemScheduleEvent boxTemplate(&f.m_Skin, &f.m_Window);
    boxTemplate.SetID("box");
    boxTemplate.Set("element", "boximage");
    // With the second corner anchored at the bottom right, the texts are margins inside the place
    // a box is given: 2 and 1 at the top left, 3 and 2 at the bottom right.
    boxTemplate.Set("x1", "2");
    boxTemplate.Set("y1", "1");
    boxTemplate.Set("x2", "-3");
    boxTemplate.Set("y2", "-2");
    boxTemplate.Set("origin2", "BOTTOM-RIGHT");
    boxTemplate.Set("maxsizefromimage", "1");
    // The caller owns the prepared box. MakeBox only gets a plain pointer to it below, and one
    // prepared box serves all three places.
    std::unique_ptr<CItemScheduleEvent> prepared(boxTemplate.PrepareBox());
    ASSERT_TRUE(prepared);
    CAppearanceItemArray own{FontRecord()};
    // Besides an ordinary place there are two tight ones: a width of 5 is used up by the margins 2
    // + 3, and a height of 0 has no room for 1 + 2.
    for (const wxRect& rect : {wxRect(20, 30, 300, 40), wxRect(0, 0, 5, 4), wxRect(7, 90, 100, 0)})
    {
        SCOPED_TRACE(testing::Message() << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height);
        f.m_Window.m_Substitutes["ID"] = "other";
        std::unique_ptr<CItemScheduleEvent> made(
            boxTemplate.MakeBox(f.m_Store.GetComponent("m"), rect, Date(2024, 3, 13), own, Ints({4, 3, 0, 0})));
        const wxString leftBehind = f.m_Window.m_Substitutes["#ID#"];
        // Removed so that the second MakeBox has to write it again; otherwise the value left by
        // the first box would satisfy the check below.
        f.m_Window.m_Substitutes.erase("#ID#");
        std::unique_ptr<CItemScheduleEvent> copied(boxTemplate.MakeBox(
            f.m_Store.GetComponent("m"), rect, Date(2024, 3, 13), own, Ints({4, 3, 0, 0}), prepared.get()));
        EXPECT_EQ(copied->GetRect(), made->GetRect());
        EXPECT_EQ(copied->GetImageSize(), made->GetImageSize());
        // Pins the size to the picture's 8 x 6, since two equally wrong boxes would pass the
        // comparison above.
        EXPECT_EQ(copied->GetImageSize(), wxSize(8, 6));
        EXPECT_EQ(copied->GetText(), made->GetText());
        EXPECT_EQ(copied->GetID(), made->GetID());
        EXPECT_EQ(f.m_Window.m_Substitutes["#ID#"], leftBehind);
        for (const char* name : {"x1", "y1", "x2", "y2", "w", "h"})
            EXPECT_EQ(copied->Get(name), made->Get(name)) << name;
    }
    CAppearanceContainer::DeleteItems(own);

    boxTemplate.Set("x2", "-#MARGIN#");
    EXPECT_FALSE(std::unique_ptr<CItemScheduleEvent>(boxTemplate.PrepareBox()));
}

TEST_F(ScheduleEventBox, LinksInTheTextHoverPressAndOpen)
{
    CItemScheduleEvent boxTemplate(&f.m_Skin, &f.m_Window);
    boxTemplate.Set("x1", "0");
    boxTemplate.Set("y1", "0");
    boxTemplate.Set("x2", "0");
    boxTemplate.Set("y2", "0");
    boxTemplate.Set("origin2", "BOTTOM-RIGHT");
    CAppearanceItemArray own{FontRecord()};
    std::unique_ptr<CItemScheduleEvent> box(boxTemplate.MakeBox(
        f.m_Store.GetComponent("l"), wxRect(20, 30, 300, 40), Date(2024, 3, 13), own, Ints({4, 3, 0, 0})));
    CAppearanceContainer::DeleteItems(own);
    // All margins are 0, so the box fills its place. The text starts at x 20 + 4 = 24, and the
    // five characters of "Read " at 6 pixels each put the link at 24 + 30 = 54; its nine
    // characters end before 108.
    ASSERT_EQ(box->GetRect(), wxRect(20, 30, 300, 40));
    ASSERT_EQ(box->GetLinks().size(), 1u);
    const LinkItem* link = box->GetLinks()[0];
    EXPECT_EQ(link->m_Target, "https://example.org/notes");

    enum Kind
    {
        MOVE,
        DOWN,
        UP
    };
    // Steps depend on the ones before them: m_State is the link's state after the step, and
    // m_Opened is the running total of opened links, not the number opened by this step.
    struct Step
    {
        const char* m_What;
        Kind m_Kind;
        int m_X, m_Y;
        eEventResult m_Result;
        eLinkState m_State;
        size_t m_Opened;
    };
    // A link opens only when it is pressed and then released on without leaving it in between.
    // Moving off cancels the press, so the release at 60, 35 after that does nothing. A release
    // outside the box leaves the link pressed until the next move resets it, and a press beside
    // the link does not arm it. The points try the edges: 106, 42 is still on the link, y 45 is
    // below its line, and x 22 lies left of the text start at 24.
    const Step steps[] = {
        {"over the link", MOVE, 60, 35, EVENT_REDRAW, LINK_HOVER, 0},
        {"further over it", MOVE, 61, 35, EVENT_NONE, LINK_HOVER, 0},
        {"pressed", DOWN, 61, 35, EVENT_REDRAW, LINK_PRESSED, 0},
        {"moved on it while held", MOVE, 100, 41, EVENT_NONE, LINK_PRESSED, 0},
        {"released on it: opens", UP, 106, 42, EVENT_REDRAW, LINK_HOVER, 1},
        {"over the plain words before it", MOVE, 40, 35, EVENT_REDRAW, LINK_NORMAL, 1},
        {"over the words after it", MOVE, 120, 35, EVENT_NONE, LINK_NORMAL, 1},
        {"below it on the next line", MOVE, 60, 45, EVENT_NONE, LINK_NORMAL, 1},
        {"in the left margin on its line", MOVE, 22, 35, EVENT_NONE, LINK_NORMAL, 1},
        {"pressed again", DOWN, 60, 35, EVENT_REDRAW, LINK_PRESSED, 1},
        {"dragged off it", MOVE, 40, 35, EVENT_REDRAW, LINK_NORMAL, 1},
        {"released back on it: no open", UP, 60, 35, EVENT_NONE, LINK_NORMAL, 1},
        {"pressed once more", DOWN, 60, 35, EVENT_REDRAW, LINK_PRESSED, 1},
        {"released outside the box: no open", UP, 400, 90, EVENT_NONE, LINK_PRESSED, 1},
        {"the next move outside the box", MOVE, 400, 90, EVENT_REDRAW, LINK_NORMAL, 1},
        {"pressed beside it", DOWN, 120, 35, EVENT_NONE, LINK_NORMAL, 1},
        {"released on it: no open", UP, 60, 35, EVENT_NONE, LINK_NORMAL, 1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.m_What);
        eEventResult result = EVENT_NONE;
        switch (step.m_Kind)
        {
        case MOVE:
            result = box->OnMouseMove(Mouse(wxEVT_MOTION, step.m_X, step.m_Y));
            break;
        case DOWN:
            result = box->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, step.m_X, step.m_Y));
            break;
        case UP:
            result = box->OnLeftUp(Mouse(wxEVT_LEFT_UP, step.m_X, step.m_Y));
            break;
        }
        EXPECT_EQ(result, step.m_Result);
        EXPECT_EQ(link->m_State, step.m_State);
        EXPECT_EQ(m_Opened.size(), step.m_Opened);
        // After a move the last cursor asked for has to be the hand while the link is hovered or
        // pressed, otherwise the arrow. Presses and releases are not checked for this.
        if (step.m_Kind == MOVE)
        {
            ASSERT_FALSE(f.m_Window.m_CursorRequests.empty());
            EXPECT_EQ(f.m_Window.m_CursorRequests.back(),
                      step.m_State == LINK_NORMAL ? wxCURSOR_ARROW : wxCURSOR_HAND);
        }
    }
    EXPECT_EQ(m_Opened, std::vector<wxString>{"https://example.org/notes"});

    // A copy has links of its own that work after the original is gone.
    std::unique_ptr<CItemScheduleEvent> copy(static_cast<CItemScheduleEvent*>(box->Duplicate()));
    // link points into the original box and must not be used after this line.
    box.reset();
    ASSERT_EQ(copy->GetLinks().size(), 1u);
    EXPECT_EQ(copy->OnMouseMove(Mouse(wxEVT_MOTION, 60, 35)), EVENT_REDRAW);
    EXPECT_EQ(copy->GetLinks()[0]->m_State, LINK_HOVER);
    EXPECT_EQ(copy->OnLeftDown(Mouse(wxEVT_LEFT_DOWN, 60, 35)), EVENT_REDRAW);
    EXPECT_EQ(copy->OnLeftUp(Mouse(wxEVT_LEFT_UP, 60, 35)), EVENT_REDRAW);
    EXPECT_EQ(m_Opened.size(), 2u);
}

TEST_F(ScheduleEventBox, TooltipsHandTheItemAndItsDayToTheTooltipWindow)
{
    // The weekly series' box on a later week: the record is for that day.
    auto box = std::make_unique<CItemScheduleEvent>(&f.m_Skin, &f.m_Window);
    LayOut(box.get(), 20, 30, 300, 40);
    box->SetAppearances(CAppearanceItemArray{FontRecord()});
    box->SetComponent(f.m_Store.GetComponent("r"));
    // Two weeks after the series starts on 13 March, so the record must carry the shown day and
    // not the first one.
    box->SetDate(Date(2024, 3, 27));
    box->CreateText(Date(2024, 3, 27));

    // Without a tooltip window there is nothing to hand over.
    box->AddTooltips();
    EXPECT_TRUE(box->GetTooltips().empty());
    EXPECT_EQ(box->GetToolTip(wxPoint(30, 40)), nullptr);

    f.m_Services.m_HasTooltipWindow = true;
    box->AddTooltips();
    ASSERT_EQ(box->GetTooltips().size(), 1u);
    const TooltipClient* record = box->GetTooltips()[0];
    EXPECT_EQ(record->m_Rect, wxRect(20, 30, 300, 40));
    EXPECT_EQ(record->m_Window, &f.m_Window);
    ASSERT_EQ(record->m_Texts.size(), 1u);
    EXPECT_EQ(record->m_Texts[0]->m_Text, "Weekly");
    EXPECT_EQ(f.m_Services.m_TooltipDate, Date(2024, 3, 27));
    // Hovering finds it inside the box only.
    struct Case
    {
        wxPoint m_Point;
        bool m_Found;
    };
    // The box covers x 20 to 319 and y 30 to 69, since the last pixel is one less than position
    // plus size. The points lie on these edges and just beyond them.
    const Case cases[] = {
        {wxPoint(20, 30), true},   {wxPoint(319, 69), true}, {wxPoint(19, 40), false},
        {wxPoint(320, 40), false}, {wxPoint(30, 70), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("%i,%i", c.m_Point.x, c.m_Point.y).ToStdString());
        EXPECT_EQ(box->GetToolTip(c.m_Point), c.m_Found ? record : nullptr);
    }
    // Laid out again, the old record goes and one new one comes.
    box->ClearTooltips();
    box->AddTooltips();
    EXPECT_EQ(box->GetTooltips().size(), 1u);

    // A box without an item has no tooltip.
    CItemScheduleEvent empty(&f.m_Skin, &f.m_Window);
    LayOut(&empty, 0, 0, 100, 20);
    empty.AddTooltips();
    EXPECT_TRUE(empty.GetTooltips().empty());
}

TEST_F(ScheduleEventBox, DoubleClicksOpenTheItemsOwnEditor)
{
    for (const char* uid : {"m", "t"})
    {
        f.m_Services.m_Opened.clear();
        // The box lives only for this statement, so what was opened is read from the services, not
        // from the box.
        EXPECT_EQ(Box(uid)->OnLeftDoubleClick(Mouse(wxEVT_LEFT_DCLICK, 10, 10)), EVENT_HANDLED_2);
        ASSERT_EQ(f.m_Services.m_Opened.size(), 1u);
        EXPECT_EQ(f.m_Services.m_Opened[0].m_Kind, *uid == 't' ? "task" : "event");
        EXPECT_EQ(f.m_Services.m_Opened[0].m_Uid, uid);
    }
    CItemScheduleEvent empty(&f.m_Skin, &f.m_Window);
    EXPECT_EQ(empty.OnLeftDoubleClick(Mouse(wxEVT_LEFT_DCLICK, 10, 10)), EVENT_NONE);
}

TEST_F(ScheduleEventBox, MenusOfferMovingOnlyWhatCanMove)
{
    struct Case
    {
        const char* m_Uid;
        std::vector<int> m_Ids;
    };
    // The lists are compared whole, order included. A separator would show up in GetMenuItems too,
    // so these menus have none. A task gets the to-do commands in place of the event ones.
    const Case cases[] = {
        {"m", {ID_NEW_EVENT, ID_EDIT_EVENT, ID_MOVE_TO_NEXT_DAY, ID_DELETE_EVENT}},
        {"r", {ID_NEW_EVENT, ID_EDIT_EVENT, ID_DELETE_EVENT}}, // a series does not move
        {"t", {ID_NEW_TODO, ID_EDIT_TODO, ID_MOVE_TO_NEXT_DAY, ID_DELETE_TODO}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Uid);
        wxString title;
        std::unique_ptr<CContextMenu> menu(Box(c.m_Uid)->GetContextMenu(wxPoint(5, 5), title));
        ASSERT_NE(menu, nullptr);
        std::vector<int> ids;
        for (wxMenuItem* item : menu->GetMenuItems())
            ids.push_back(item->GetId());
        EXPECT_EQ(ids, c.m_Ids);
        // The services outlive the rows and nothing clears them here, so a size of 1 shows that
        // each menu replaces the ids of the one before.
        ASSERT_EQ(f.m_Services.m_Context.m_MenuGUIDs.size(), 1u);
        EXPECT_EQ(f.m_Services.m_Context.m_MenuGUIDs[0], c.m_Uid);
        EXPECT_EQ(f.m_Services.m_Context.m_MenuDate, Date(2024, 3, 13));
    }
    // Without an item: New event, with Edit and Delete disabled.
    CItemScheduleEvent empty(&f.m_Skin, &f.m_Window);
    wxString title;
    std::unique_ptr<CContextMenu> menu(empty.GetContextMenu(wxPoint(5, 5), title));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsEnabled(ID_NEW_EVENT));
    EXPECT_FALSE(menu->IsEnabled(ID_EDIT_EVENT));
    EXPECT_FALSE(menu->IsEnabled(ID_DELETE_EVENT));
    // Moving is left out of this menu altogether, not just disabled: FindItem returns null for an
    // id the menu does not have.
    EXPECT_EQ(menu->FindItem(ID_MOVE_TO_NEXT_DAY), nullptr);
}
} // namespace
