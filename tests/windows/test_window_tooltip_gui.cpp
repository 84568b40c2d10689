// The tooltip window as the pointer moves: placement in the four
// orientations near the screen's edges with the background frame and
// margins of each, the open and check timers, switching between records,
// the tray record, and the disable count that context menus use.
// The pointer is the test's own (the window asks a seam for it).

#include "Clock.h"
#include "ItemImage.h"
#include "SkinXML.h"
#include "WindowTestSupport.h"
#include "WindowTooltip.h"
#include "XServerProbe.h"

#include <wx/display.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A tooltip window whose pointer the test sets.
class PinnedTooltip : public CWindowTooltip
{
public:
    using CWindowTooltip::CWindowTooltip;
    wxMouseState m_Mouse;

protected:
    wxMouseState GetMouseState() const override { return m_Mouse; }
};

// An item that holds the tooltip records a skin item would make.
class RecordItem : public CItem
{
public:
    RecordItem(CSkin* skin, IItemWindow* window) : CItem(skin, window) { m_Rect = wxRect(0, 0, 100, 100); }
    CItem* Duplicate() const override { return nullptr; }
    wxRect Draw(wxBitmap&) override { return wxRect(); }
    TooltipClient* AddRecord(const wxRect& rect, const wxString& header)
    {
        TooltipClient* record = new TooltipClient;
        record->m_Rect = rect;
        record->m_Window = m_Window;
        TooltipText* text = new TooltipText;
        text->m_Header = header;
        record->m_Texts.push_back(text);
        m_Tooltips.push_back(record);
        return record;
    }
};

wxMouseEvent Motion(const wxPoint& point, bool shift = false)
{
    wxMouseEvent event(wxEVT_MOTION);
    event.m_x = point.x;
    event.m_y = point.y;
    event.SetShiftDown(shift);
    return event;
}

TooltipClient* TrayRecord()
{
    TooltipClient* record = new TooltipClient;
    TooltipText* text = new TooltipText;
    text->m_Header = "Lunch";
    record->m_Texts.push_back(text);
    return record;
}

class TooltipWindow : public ::testing::Test
{
protected:
    TooltipWindow() : m_Skin("/nonexistent", "Skin", false)
    {
        m_Services.m_Windows.m_WindowManager = &m_Layout;
        m_Layout.Reload();
        m_Services.m_Config.m_TooltipShowDelay.m_Value = 500;
        m_Tooltip = std::make_unique<PinnedTooltip>(&m_Skin);
        m_Tooltip->Create();
        m_Tooltip->SetSkinSize(wxSize(200, 100));
        m_Tooltip->SetResizeMode(3);
        m_Data.m_Tooltip = m_Tooltip.get();
        m_Services.m_Windows.m_SkinData = &m_Data;
    }
    ~TooltipWindow() override
    {
        m_Data.m_Tooltip = nullptr;
        m_Services.m_Windows.m_SkinData = nullptr;
        m_Tooltip.reset();
        xprobe::Pump();
    }

    // A background of four frames whose margins are left 1, top 2, right
    // 3, bottom 4.
    CItemImage* Background()
    {
        CItemImage* image = new CItemImage(&m_Skin, m_Tooltip.get());
        wxArrayInt margins;
        for (int m : {1, 2, 3, 4})
            margins.Add(m);
        image->SetMargins(margins);
        m_Tooltip->SetTooltipBackground(image);
        return image;
    }
    // Opens the tray record at the screen point and places the window.
    void ShowAt(const wxPoint& point)
    {
        if (!m_Tooltip->GetTrayTooltip())
            m_Tooltip->SetTrayTooltip(TrayRecord());
        m_Tooltip->MouseMove(nullptr, Motion(point));
        ASSERT_EQ(m_Tooltip->GetCurrentTooltip(), m_Tooltip->GetTrayTooltip());
        m_Tooltip->ShowTooltip(point);
    }

    WindowTestServices m_Services;
    CWindowManager m_Layout;
    CSkinXML m_Skin;
    SkinData m_Data;
    std::unique_ptr<PinnedTooltip> m_Tooltip;
};

TEST_F(TooltipWindow, PlacedBesideThePointerInFourOrientations)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    ASSERT_GE(screen.width, 800);
    CItemImage* background = Background();
    m_Tooltip->SetOffset(wxPoint(4, 6));
    const int right = screen.GetRight();
    const int bottom = screen.GetBottom();
    struct Case
    {
        const char* name;
        wxPoint pointer;
        int orientation;
        wxPoint position;
        std::vector<int> margins;
    };
    const Case cases[] = {
        {"room above and right", {400, 500}, 1, {396, 406}, {1, 2, 3, 4}},
        {"near the right edge", {right - 50, 500}, 2, {right - 50 + 4 - 200, 406}, {3, 2, 1, 4}},
        {"near the top", {400, 20}, 3, {396, 26}, {1, 4, 3, 2}},
        {"near the top right corner", {right - 50, 20}, 4, {right - 50 + 4 - 200, 26}, {3, 4, 1, 2}},
        {"near the bottom: above", {400, bottom - 5}, 1, {396, bottom - 5 - 100 + 6}, {1, 2, 3, 4}},
        {"left edge: clamped", {2, 500}, 1, {0, 406}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        ShowAt(c.pointer);
        EXPECT_EQ(m_Tooltip->GetOrientation(), c.orientation) << c.name;
        EXPECT_EQ(m_Tooltip->GetPosition(), c.position) << c.name;
        EXPECT_EQ(background->GetFrame(), c.orientation) << c.name;
        const wxArrayInt& margins = background->GetMargins();
        EXPECT_EQ(std::vector<int>(margins.begin(), margins.end()), c.margins) << c.name;
        EXPECT_TRUE(m_Tooltip->IsCheckTimerRunning()) << c.name;
    }
}

TEST_F(TooltipWindow, ClampedAtTheTopButNotAtTheRight)
{
    const int right = wxDisplay(0u).GetGeometry().GetRight();
    // An offset that lifts the tooltip above the pointer and one that
    // pushes it right.
    m_Tooltip->SetOffset(wxPoint(-30, -6));
    ShowAt(wxPoint(400, 100));
    EXPECT_EQ(m_Tooltip->GetOrientation(), 1);
    EXPECT_EQ(m_Tooltip->GetPosition(), wxPoint(430, 0));

    ShowAt(wxPoint(right - 210, 500));
    EXPECT_EQ(m_Tooltip->GetOrientation(), 1);
    EXPECT_EQ(m_Tooltip->GetPosition().x, right - 210 + 30);
    EXPECT_GT(m_Tooltip->GetPosition().x + 200, right);
}

TEST_F(TooltipWindow, TheListMovesByTheTextMarginsWhenTurned)
{
    RecordItem* list = new RecordItem(&m_Skin, m_Tooltip.get());
    m_Tooltip->AddItem(list);
    m_Tooltip->SetTooltipList(list);
    m_Tooltip->SetTextMargins({{2, 3, 12, 9}});
    const int right = wxDisplay(0u).GetGeometry().GetRight();
    const wxPoint before = list->GetRect().GetPosition();
    ShowAt(wxPoint(right - 20, 20));
    ASSERT_EQ(m_Tooltip->GetOrientation(), 4);
    EXPECT_EQ(list->GetRect().GetPosition() - before, wxPoint(10, 6));
}

TEST_F(TooltipWindow, OpensAfterTheDelayAndSwitchesAtOnceWhileShown)
{
    CWindowContainer owner("Notes", &m_Skin);
    owner.Create();
    RecordItem* item = new RecordItem(&m_Skin, &owner);
    owner.AddItem(item);
    TooltipClient* first = item->AddRecord(wxRect(0, 0, 50, 50), "First");
    TooltipClient* second = item->AddRecord(wxRect(50, 0, 50, 50), "Second");

    m_Services.m_Config.m_TooltipShowDelay.m_Value = 50;
    m_Tooltip->MouseMove(&owner, Motion(wxPoint(10, 10)));
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), first);
    EXPECT_TRUE(m_Tooltip->IsOpenTimerRunning());
    EXPECT_EQ(m_Tooltip->GetDelay(), 50);
    EXPECT_FALSE((m_Tooltip->GetState() == WINDOW_STATE_SHOWN));

    // While the open timer runs, another record restarts the wait.
    m_Tooltip->MouseMove(&owner, Motion(wxPoint(60, 10)));
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), second);
    EXPECT_TRUE(m_Tooltip->IsOpenTimerRunning());

    // The open timer fires: the pointer rests on a skin window's record.
    ASSERT_TRUE(xprobe::WaitFor([this] { return m_Tooltip->GetState() == WINDOW_STATE_SHOWN; }));
    EXPECT_FALSE(m_Tooltip->IsOpenTimerRunning());
    EXPECT_TRUE(m_Tooltip->IsCheckTimerRunning());

    // Shown: a move onto the other record switches without waiting.
    m_Tooltip->MouseMove(&owner, Motion(wxPoint(10, 10)));
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), first);
    EXPECT_FALSE(m_Tooltip->IsOpenTimerRunning());
    EXPECT_TRUE((m_Tooltip->GetState() == WINDOW_STATE_SHOWN));

    // Off every record: closed.
    m_Tooltip->MouseMove(&owner, Motion(wxPoint(10, 80)));
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), nullptr);
    EXPECT_FALSE(m_Tooltip->IsCheckTimerRunning());

    // A modifier held: nothing happens.
    m_Tooltip->MouseMove(&owner, Motion(wxPoint(10, 10), true));
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), nullptr);
}

// A tooltip shown for a skin window goes with it: when the window hides,
// and when the pointer leaves it for anything but the tooltip itself (a
// window that came up over it: an editor, a message). It stays while the
// pointer moves onto the tooltip.
TEST_F(TooltipWindow, AShownTooltipGoesWithItsWindowAndThePointer)
{
    CWindowContainer owner("Notes", &m_Skin);
    owner.Create();
    owner.SetSize(wxSize(100, 100));
    owner.Move(wxPoint(300, 300));
    owner.ShowWindow(false);
    ASSERT_EQ(owner.GetRect(), wxRect(300, 300, 100, 100));
    RecordItem* item = new RecordItem(&m_Skin, &owner);
    owner.AddItem(item);
    TooltipClient* record = item->AddRecord(wxRect(0, 0, 50, 50), "First");
    m_Services.m_Config.m_TooltipShowDelay.m_Value = 20;
    const auto show = [&]
    {
        m_Tooltip->m_Mouse.SetPosition(wxPoint(310, 310));
        m_Tooltip->MouseMove(&owner, Motion(wxPoint(10, 10)));
        return xprobe::WaitFor([this] { return m_Tooltip->GetState() == WINDOW_STATE_SHOWN; });
    };
    const auto closed = [&] { return !m_Tooltip->GetCurrentTooltip() && !m_Tooltip->GetImpl().IsShown(); };
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);

    // Onto the tooltip: it stays.
    ASSERT_TRUE(show());
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), record);
    m_Tooltip->m_Mouse.SetPosition(m_Tooltip->GetRect().GetPosition() + wxPoint(2, 2));
    owner.ProcessEvent(leave);
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), record);
    EXPECT_TRUE(m_Tooltip->IsCheckTimerRunning());

    // Elsewhere, though still inside the window's rectangle (a window above
    // took the pointer): it goes.
    m_Tooltip->m_Mouse.SetPosition(wxPoint(390, 390));
    ASSERT_FALSE(m_Tooltip->GetRect().Contains(wxPoint(390, 390)));
    owner.ProcessEvent(leave);
    EXPECT_TRUE(xprobe::WaitFor(closed));
    EXPECT_FALSE(m_Tooltip->IsCheckTimerRunning());

    // The window hides while the pointer rests on the record: the tooltip
    // goes at once, and the check timer would not keep it either.
    ASSERT_TRUE(show());
    owner.HideWindow(false);
    EXPECT_TRUE(closed());
    owner.ShowWindow(false);
    ASSERT_TRUE(show());
    owner.GetImpl().Show(false);
    EXPECT_TRUE(xprobe::WaitFor(closed));
}

TEST_F(TooltipWindow, AScaledWindowLooksUpItsRecordsInSkinPoints)
{
    // The records lie in the skin's own points; the pointer moves over the
    // window's points, twice as large at scale 200.
    m_Services.m_Config.m_WindowScale.Set("Skin", "Notes", 200);
    CWindowContainer owner("Notes", &m_Skin);
    owner.Create();
    RecordItem* item = new RecordItem(&m_Skin, &owner);
    owner.AddItem(item);
    item->AddRecord(wxRect(0, 0, 50, 50), "First");
    TooltipClient* second = item->AddRecord(wxRect(50, 0, 50, 50), "Second");

    // Window point (120, 20) is the skin's (60, 10): the second record; the
    // tooltip opens beside the pointer, in window points.
    wxMouseEvent motion = Motion(wxPoint(120, 20));
    owner.ProcessEvent(motion);
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), second);
    EXPECT_EQ(m_Tooltip->GetAnchor(), wxPoint(120, 20));
}

TEST_F(TooltipWindow, DisabledWhileAMenuIsOpen)
{
    m_Tooltip->SetTrayTooltip(TrayRecord());
    // Two menus open one after the other.
    m_Tooltip->DisableTooltip();
    m_Tooltip->DisableTooltip();
    EXPECT_EQ(m_Tooltip->GetDisableCount(), -2);
    m_Tooltip->MouseMove(nullptr, Motion(wxPoint(400, 500)));
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), nullptr);
    m_Tooltip->ShowTrayTooltip(wxPoint(400, 500), 3000);
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), nullptr);

    m_Tooltip->EnableTooltip(false);
    EXPECT_EQ(m_Tooltip->GetDisableCount(), -1);
    m_Tooltip->MouseMove(nullptr, Motion(wxPoint(400, 500)));
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), nullptr);

    m_Tooltip->EnableTooltip(true);
    EXPECT_EQ(m_Tooltip->GetDisableCount(), 0);
    m_Tooltip->MouseMove(nullptr, Motion(wxPoint(400, 500)));
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), m_Tooltip->GetTrayTooltip());

    // Disabling closes what is pending or shown.
    m_Tooltip->DisableTooltip();
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), nullptr);
    EXPECT_FALSE(m_Tooltip->IsOpenTimerRunning());
    m_Tooltip->ShowTooltip(wxPoint(400, 500));
    EXPECT_FALSE((m_Tooltip->GetState() == WINDOW_STATE_SHOWN));
}

TEST_F(TooltipWindow, TrayTooltipOpensNearTheIconOnly)
{
    m_Tooltip->SetTrayTooltip(TrayRecord());
    m_Tooltip->MouseMove(nullptr, Motion(wxPoint(400, 500)));

    // The pointer has left the icon by the time the timer fires.
    m_Tooltip->m_Mouse.SetPosition(wxPoint(420, 500));
    wxTimer openTimer(nullptr, CWindowTooltip::TIMER_OPEN);
    wxTimerEvent open(openTimer);
    m_Tooltip->OnTimer(open);
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), nullptr);
    EXPECT_FALSE((m_Tooltip->GetState() == WINDOW_STATE_SHOWN));

    // Still on the anchor: it opens; the check timer closes it once the
    // pointer is more than 16 pixels away.
    m_Tooltip->MouseMove(nullptr, Motion(wxPoint(400, 500)));
    m_Tooltip->m_Mouse.SetPosition(wxPoint(400, 500));
    m_Tooltip->OnTimer(open);
    EXPECT_TRUE((m_Tooltip->GetState() == WINDOW_STATE_SHOWN));
    wxTimer checkTimer(nullptr, CWindowTooltip::TIMER_CHECK);
    wxTimerEvent check(checkTimer);
    m_Tooltip->m_Mouse.SetPosition(wxPoint(416, 484));
    m_Tooltip->OnTimer(check);
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), m_Tooltip->GetTrayTooltip());
    m_Tooltip->m_Mouse.SetPosition(wxPoint(417, 500));
    m_Tooltip->OnTimer(check);
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), nullptr);

    // ShowTrayTip 2 keeps the tray tooltip away altogether.
    m_Services.m_Config.m_ShowTrayTip.m_Value = 2;
    m_Tooltip->MouseMove(nullptr, Motion(wxPoint(400, 500)));
    m_Tooltip->ShowTrayTooltip(wxPoint(400, 500), 3000);
    EXPECT_EQ(m_Tooltip->GetCurrentTooltip(), nullptr);
}
} // namespace
