// Input of the item window: presses handed to the script handlers and the
// items, what their answers make the window do (drag, resize, redraw, menu),
// snapping to other windows and to the work area, resize steps and limits,
// Shift-drags of the whole set, keyboard shortcuts and what moves and sizes
// leave in the layout store. Events go through the window's event table;
// modifier keys are pinned, displays are a fixed list.
#include "CapturedLog.h"
#include "Displays.h"
#include "Item.h"
#include "ItemEdit.h"
#include "NativeEditControl.h"
#include "SkinXML.h"
#include "SkinXMLItems.h"
#include "StoreChanges.h"
#include "WindowContainer.h"
#include "WindowTestSupport.h"
#include "XServerProbe.h"

#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <lua.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
// An item with a fixed rectangle that answers each event kind as told and
// remembers where it saw the events.
class InputItem : public CItem
{
public:
    InputItem(CSkin* skin, IItemWindow* window, const wxRect& rect) : CItem(skin, window) { m_Rect = rect; }
    CItem* Duplicate() const override { return nullptr; }
    void Create(bool) override {}
    int CalculateWidth() override { return m_Rect.width; }
    int CalculateHeight() override { return m_Rect.height; }
    // wxRect::GetRight() is the last point inside the rectangle, so 1 is added to get the extent:
    // an item at x 50 that is 50 wide has its right at 99 and reports 100.
    int CalculateX(int, CItem*) override { return m_Rect.GetRight() + 1; }
    int CalculateY(int, CItem*) override { return m_Rect.GetBottom() + 1; }
    void Initialize(const wxSize&) override {}
    wxRect Draw(wxBitmap&) override { return m_Rect; }

    eEventResult OnLeftDown(const wxMouseEvent& event) override { return Seen("leftdown", event); }
    eEventResult OnLeftUp(const wxMouseEvent& event) override { return Seen("leftup", event); }
    eEventResult OnLeftDoubleClick(const wxMouseEvent& event) override { return Seen("leftdclick", event); }
    eEventResult OnMiddleDown(const wxMouseEvent& event) override { return Seen("middledown", event); }
    eEventResult OnRightDown(const wxMouseEvent& event) override { return Seen("rightdown", event); }
    eEventResult OnRightUp(const wxMouseEvent& event) override { return Seen("rightup", event); }
    eEventResult OnMouseMove(const wxMouseEvent& event) override { return Seen("move", event); }
    eEventResult OnMouseWheel(const wxMouseEvent& event) override { return Seen("wheel", event); }
    eEventResult OnKeyUp(const wxKeyEvent&) override
    {
        m_Seen.push_back("keyup");
        return m_Result;
    }

    // Notes the event before answering, so an item that answers EVENT_NONE still shows that it was
    // asked. The position is kept as it arrives, which makes the window's conversion to skin
    // points visible.
    eEventResult Seen(const char* what, const wxMouseEvent& event)
    {
        m_Seen.push_back(what);
        m_LastPosition = event.GetPosition();
        return m_Result;
    }

    // Tests may change the answer between two events to play an item that takes one of them and
    // lets the next one pass.
    eEventResult m_Result = EVENT_NONE;
    std::vector<wxString> m_Seen;
    wxPoint m_LastPosition{-1, -1};
};

// The window with its redraws recorded instead of drawn.
class InputWindow : public CWindowContainer
{
public:
    using CWindowContainer::CWindowContainer;
    // Keeps the two arguments of each call, in order. Nothing is drawn, so tests can tell a redraw
    // made at once from one left to the timer.
    void RedrawWindow(bool rebuildTooltips, bool force) override { m_Redraws.emplace_back(rebuildTooltips, force); }
    bool IsRedrawPending() const { return m_RedrawTimer.IsRunning(); }
    wxStockCursor GetStoredCursor() const { return m_Cursor; }

    std::vector<std::pair<bool, bool>> m_Redraws;
};

// What the application gives the input: a script state, the window menu,
// one-window redraws.
class InputWindowServices : public FakeWindowServices
{
public:
    // Null until a test asks for a script function for the first time.
    lua_State* GetLuaState() const override { return m_State; }
    // Hands out a real, empty menu and notes the point it was asked for. The window has to give it
    // back through DeleteWindowMenu(), and the test compares the number of menus made and deleted.
    wxMenu* CreateWindowMenu(CWindowContainer* window, const wxPoint& point) override
    {
        m_MenuPoints.push_back(point);
        return new wxMenu;
    }
    void DeleteWindowMenu(wxMenu* menu) override
    {
        ++m_MenusDeleted;
        delete menu;
    }
    bool RedrawOne(CWindowContainer* window, bool, wxPoint&) override
    {
        ++m_RedrawOneCalls;
        return true;
    }

    lua_State* m_State = nullptr;
    std::vector<wxPoint> m_MenuPoints;
    int m_MenusDeleted = 0;
    int m_RedrawOneCalls = 0;
};

// Builds an event in window points. Drags and resizes send their motion with the left button down,
// hovering sends it with the button up.
wxMouseEvent Mouse(wxEventType type, int x, int y, bool leftDown = false)
{
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.m_leftDown = leftDown;
    return event;
}

// Builds a key release with the modifiers taken from a wxMOD mask, of which several may be set.
// These belong to the event itself; the keys that SetHeldModifiers() pins are separate and decide
// about snapping and Shift-drags.
wxKeyEvent Key(int code, int modifiers)
{
    wxKeyEvent event(wxEVT_KEY_UP);
    event.m_keyCode = code;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.m_altDown = (modifiers & wxMOD_ALT) != 0;
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    return event;
}

// Keeps a set of real windows on one pinned display. They are listed in the skin data, which is
// how snapping and Shift-drags find the other windows, and they stay alive until the test ends.
class WindowInputTest : public testing::Test
{
protected:
    WindowInputTest() : m_Skin("/nonexistent", "Skin", false)
    {
        m_Services.m_Windows.m_WindowManager = &m_Store;
        m_Store.Reload();
        m_Windows.m_WindowManager = &m_Store;
        m_Windows.m_SkinData = &m_SkinData;
        // From here on the windows talk to m_Windows, not to the plain fake inside m_Services.
        // Redraw counts must therefore be read from m_Windows.
        SetWindowServices(&m_Windows);
        CWindowContainer::SetHeldModifiers(0);
        // One display whose work area leaves a 30-point panel at the top.
        m_Areas = {{wxRect(0, 0, 1920, 1080), wxRect(0, 30, 1920, 1050)}};
        // The display list is handed over by address, so m_Areas must stay in place until the
        // destructor takes the pointer back.
        CDisplays::SetAreas(&m_Areas);
        // Shortcuts reach the control window as menu commands. Their ids are gathered here in the
        // order of arrival.
        m_Services.m_Control.Bind(wxEVT_MENU, [this](wxCommandEvent& event) { m_Commands.push_back(event.GetId()); });
    }
    ~WindowInputTest() override
    {
        // The skin data holds plain pointers into m_Owned, so its list is emptied before the
        // windows are destroyed. The script state is closed after that, while no window is left
        // that holds a reference to one of its functions.
        m_SkinData.m_Windows.clear();
        m_Owned.clear();
        CWindowContainer::SetHeldModifiers(-1);
        CDisplays::SetAreas(nullptr);
        if (m_Windows.m_State)
            lua_close(m_Windows.m_State);
        xprobe::Pump();
    }

    // A window of the skin set at the position, laid out at the size.
    InputWindow* MakeWindow(const wxString& id, const wxPoint& position, const wxSize& size, bool shown = true)
    {
        auto window = std::make_unique<InputWindow>(id, &m_Skin);
        window->Create();
        window->SetSkinSize(size);
        // The window is placed before the layout runs. Neither step may leave a position in the
        // store, as the test of stored moves expects (-1, -1) where nothing was reported.
        window->Move(position);
        window->Initialize(false);
        if (shown)
            window->GetImpl().Show(true);
        // The plain pointer has to be taken before the owner is moved into the list, since the
        // local pointer is empty afterwards.
        InputWindow* raw = window.get();
        m_Owned.push_back(std::move(window));
        m_SkinData.m_Windows.push_back(raw);
        xprobe::Pump();
        return raw;
    }
    // Items are added after MakeWindow() has run the layout, so their place is the rectangle given
    // here and needs no further layout.
    InputItem* AddItem(CWindowContainer* window, const wxRect& rect, eEventResult result = EVENT_NONE)
    {
        InputItem* item = new InputItem(&m_Skin, window, rect);
        item->m_Result = result;
        window->AddItem(item);
        return item;
    }
    // Sends a mouse event at a screen point to the window, in its own points.
    static bool Send(CWindowContainer* window, wxEventType type, const wxPoint& screen, bool leftDown = false)
    {
        // The conversion is made anew for each event. A window that moved under a drag therefore
        // gets the same screen point as a different point of its own.
        const wxPoint client = window->GetImpl().ScreenToClient(screen);
        wxMouseEvent event = Mouse(type, client.x, client.y, leftDown);
        window->ProcessEvent(event);
        return event.GetSkipped();
    }

    // Runs the chunk in a new script state and returns a registry
    // reference to the global function of that name.
    int ScriptFunction(const char* chunk, const char* name)
    {
        // The state is made at the first call and kept for the rest of the test. Globals such as
        // seen survive a later chunk, and references handed out earlier stay valid.
        if (!m_Windows.m_State)
        {
            m_Windows.m_State = luaL_newstate();
            luaL_openlibs(m_Windows.m_State);
        }
        lua_State* state = m_Windows.m_State;
        EXPECT_EQ(LUA_OK, luaL_dostring(state, chunk)) << lua_tostring(state, -1);
        lua_getglobal(state, name);
        // luaL_ref() takes the function off the stack and keeps it in the registry, so the stack
        // is empty again as long as the chunk returns nothing itself. The handler test checks for
        // an empty stack at its end.
        return luaL_ref(state, LUA_REGISTRYINDEX);
    }
    wxString Global(const char* name)
    {
        lua_State* state = m_Windows.m_State;
        lua_getglobal(state, name);
        // lua_tostring() gives null for nil, which becomes the text "nil" here. The characters
        // belong to the script state, so they are copied before the value is popped.
        const char* text = lua_tostring(state, -1);
        const wxString value = text ? wxString::FromUTF8(text) : wxString("nil");
        lua_pop(state, 1);
        return value;
    }

    WindowTestServices m_Services;
    InputWindowServices m_Windows;
    CWindowManager m_Store;
    CSkinXML m_Skin;
    SkinData m_SkinData;
    std::vector<CDisplays::Area> m_Areas;
    // The owner of the windows. Those of earlier table rows stay alive and listed in the skin data
    // beside the current one.
    std::vector<std::unique_ptr<InputWindow>> m_Owned;
    std::vector<int> m_Commands;
};
} // namespace

// ---- presses, items and the window's own behaviour ----

TEST_F(WindowInputTest, LeftPressGoesToItemsAndOnlyAnUnhandledOneStartsADrag)
{
    struct Case
    {
        const char* name;
        eEventResult result;
        bool locked;
        bool dragging;
        size_t redraws;
        int redrawAll;
    };
    const Case cases[] = {
        {"plain text answers 0", EVENT_NONE, false, true, 0, 0},
        {"a button answers 1", EVENT_HANDLED, false, false, 0, 0},
        {"answer 2", EVENT_HANDLED_2, false, false, 0, 0},
        {"answer 3 redraws the window", EVENT_REDRAW_3, false, false, 1, 0},
        {"answer 4 redraws the window", EVENT_REDRAW, false, false, 1, 0},
        {"answer 5 redraws the month", EVENT_REDRAW_MONTH, false, false, 0, 1},
        {"answer 6 redraws all", EVENT_REDRAW_ALL, false, false, 0, 1},
        {"LockWindows keeps the window still", EVENT_NONE, true, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A lock stops the drag but not the press: the item must have seen it in this row as well.
        m_Services.m_Config.m_LockWindows.Set("", "", c.locked);
        m_Windows.m_RedrawAllCalls = 0;
        InputWindow* window = MakeWindow(c.name, wxPoint(300, 300), wxSize(200, 100));
        InputItem* item = AddItem(window, wxRect(0, 0, 200, 100), c.result);

        Send(window, wxEVT_LEFT_DOWN, wxPoint(310, 320));
        EXPECT_EQ(std::vector<wxString>{"leftdown"}, item->m_Seen);
        EXPECT_EQ(c.dragging, window->IsDragging());
        EXPECT_FALSE(window->IsResizing());
        EXPECT_EQ(c.redraws, window->m_Redraws.size());
        EXPECT_EQ(c.redrawAll, m_Windows.m_RedrawAllCalls);
        Send(window, wxEVT_LEFT_UP, wxPoint(310, 320));
        EXPECT_FALSE(window->IsDragging());
        // The release has to give up the mouse capture in every row. A window that kept it would
        // go on receiving the pointer's events.
        EXPECT_FALSE(window->GetImpl().HasCapture());
    }
}

// A press goes round all visible items, and one that answers EVENT_HANDLED does not end the round.
// Double clicks and wheel turns go to the item under the pointer alone.
TEST_F(WindowInputTest, ClicksReachItemsInSkinCoordinatesAndDoubleClicksOnlyTheOneUnderThePointer)
{
    m_Services.m_Config.m_WindowScale.Set("Skin", "Scaled", 200);
    InputWindow* window = MakeWindow("Scaled", wxPoint(200, 200), wxSize(100, 50));
    InputItem* left = AddItem(window, wxRect(0, 0, 50, 50), EVENT_HANDLED);
    InputItem* right = AddItem(window, wxRect(50, 0, 50, 50), EVENT_HANDLED);
    // This item lies over both others and would be hit at any point of the window. Its empty list
    // shows that being invisible is what keeps the events away.
    InputItem* hidden = AddItem(window, wxRect(0, 0, 100, 50), EVENT_HANDLED);
    hidden->SetVisible(false);

    // Window point (40, 60) is (20, 30) of the skin at scale 200.
    wxMouseEvent press = Mouse(wxEVT_LEFT_DOWN, 40, 60);
    window->ProcessEvent(press);
    EXPECT_EQ(wxPoint(20, 30), left->m_LastPosition);
    EXPECT_EQ(std::vector<wxString>{"leftdown"}, left->m_Seen);
    // The skin point (20, 30) is outside this item, which begins at x 50. It is told of the press
    // all the same.
    EXPECT_EQ(std::vector<wxString>{"leftdown"}, right->m_Seen);
    EXPECT_TRUE(hidden->m_Seen.empty());

    for (wxEventType type : {wxEVT_LEFT_DCLICK, wxEVT_MOUSEWHEEL})
    {
        wxMouseEvent event = Mouse(type, 40, 60);
        window->ProcessEvent(event);
    }
    EXPECT_EQ((std::vector<wxString>{"leftdown", "leftdclick", "wheel"}), left->m_Seen);
    EXPECT_EQ(std::vector<wxString>{"leftdown"}, right->m_Seen);
    EXPECT_TRUE(hidden->m_Seen.empty());
}

// Skipping tells the platform that the event is still open. It must happen exactly when no item
// takes the press.
TEST_F(WindowInputTest, MiddleAndRightPressesNobodyTakesAreSkipped)
{
    for (eEventResult result : {EVENT_NONE, EVENT_HANDLED})
    {
        SCOPED_TRACE(static_cast<int>(result));
        InputWindow* window = MakeWindow(wxString::Format("W%i", static_cast<int>(result)), wxPoint(100, 100),
                                         wxSize(100, 50));
        AddItem(window, wxRect(0, 0, 100, 50), result);
        for (wxEventType type : {wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP})
        {
            wxMouseEvent event = Mouse(type, 10, 10);
            window->ProcessEvent(event);
            EXPECT_EQ(result == EVENT_NONE, event.GetSkipped());
        }
        // The right release is the last of the three events, and its outcome is remembered for the
        // menu event that may follow.
        EXPECT_EQ(result != EVENT_NONE, window->IsRightReleaseHandled());
    }
}

// An answer that asks for a redraw only starts the redraw timer, so a quick series of turns need
// not draw each time. EVENT_REDRAW_ALL does not wait and goes to the application at once.
TEST_F(WindowInputTest, WheelTurnsRedrawThroughTheTimerOrRedrawEverything)
{
    struct Case
    {
        eEventResult result;
        bool pending;
        int redrawAll;
    };
    const Case cases[] = {
        {EVENT_NONE, false, 0}, {EVENT_HANDLED, false, 0}, {EVENT_REDRAW, true, 0}, {EVENT_REDRAW_ALL, false, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.result));
        m_Windows.m_RedrawAllCalls = 0;
        InputWindow* window = MakeWindow(wxString::Format("Wheel%i", static_cast<int>(c.result)), wxPoint(100, 100),
                                         wxSize(100, 50));
        AddItem(window, wxRect(0, 0, 100, 50), c.result);
        wxMouseEvent wheel = Mouse(wxEVT_MOUSEWHEEL, 10, 10);
        wheel.m_wheelRotation = -120;
        window->ProcessEvent(wheel);
        EXPECT_EQ(c.pending, window->IsRedrawPending());
        // Wheel turns never draw at once.
        EXPECT_TRUE(window->m_Redraws.empty());
        EXPECT_EQ(c.redrawAll, m_Windows.m_RedrawAllCalls);
    }
}

// The menu depends on what became of the right release before it. A release taken by an item
// suppresses the window's menu, and the menu event is then passed on.
TEST_F(WindowInputTest, ContextMenuComesFromTheControlWindowUnlessAnItemTookTheRightRelease)
{
    CapturedLog log;
    InputWindow* window = MakeWindow("Menu", wxPoint(400, 300), wxSize(100, 50));
    InputItem* item = AddItem(window, wxRect(0, 0, 100, 50), EVENT_HANDLED);

    // Sends the events in the order press, release, menu. The release must come before the menu,
    // because it sets the flag that the menu event reads.
    auto rightClick = [&] {
        Send(window, wxEVT_RIGHT_DOWN, wxPoint(420, 310));
        Send(window, wxEVT_RIGHT_UP, wxPoint(420, 310));
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, 0, wxPoint(420, 310));
        window->ProcessEvent(menu);
        return menu.GetSkipped();
    };
    EXPECT_TRUE(rightClick());
    EXPECT_TRUE(m_Windows.m_MenuPoints.empty());

    item->m_Result = EVENT_NONE;
    EXPECT_FALSE(rightClick());
    ASSERT_EQ(1u, m_Windows.m_MenuPoints.size());
    // The screen point (420, 310) less the window's place at (400, 300) gives (20, 10), so the
    // menu is asked for in window points.
    EXPECT_EQ(wxPoint(20, 10), m_Windows.m_MenuPoints[0]);
    EXPECT_EQ(1, m_Windows.m_MenusDeleted);
    EXPECT_TRUE(log.Contains("CWindowContainer::OnContextMenu:"));

    // A menu event that belongs to a control of its own is not the window's.
    wxContextMenuEvent owned(wxEVT_CONTEXT_MENU, 0, wxPoint(420, 310));
    owned.SetEventObject(&m_Services.m_Control);
    window->ProcessEvent(owned);
    EXPECT_TRUE(owned.GetSkipped());
    EXPECT_EQ(1u, m_Windows.m_MenuPoints.size());

    // The menu that comes before its release uses the previous click's flag.
    item->m_Result = EVENT_HANDLED;
    // This release leaves the flag set. The item's answer is changed afterwards, so only the
    // remembered flag can hold back the menu below, and the count stays at 1.
    Send(window, wxEVT_RIGHT_UP, wxPoint(420, 310));
    item->m_Result = EVENT_NONE;
    wxContextMenuEvent early(wxEVT_CONTEXT_MENU, 0, wxPoint(420, 310));
    window->ProcessEvent(early);
    EXPECT_EQ(1u, m_Windows.m_MenuPoints.size());
}

// ---- dragging and snapping ----

TEST_F(WindowInputTest, PairwiseSnapsWithinTheDistanceOnly)
{
    struct Case
    {
        const char* name;
        wxRect window;
        wxRect target;
        bool centre;
        wxPoint expected;
    };
    const wxRect target(100, 100, 200, 100);
    // A right edge at 45 + 50 = 95 is 5 short of the target's 100, so x becomes 50. The bottom at
    // 157 + 40 = 197 moves to 200, so y becomes 160. At y 215 the gap to the target's bottom is
    // 15, and then the left edges do not align although they are 7 apart. With SnapCenter, the
    // centre at 170 + 25 = 195 moves to 200 and x becomes 175.
    const Case cases[] = {
        {"left edges 7 apart align", {107, 120, 50, 40}, target, false, {100, 120}},
        {"left edges 10 apart stay (strict)", {110, 120, 50, 40}, target, false, {110, 120}},
        {"just left of the target", {45, 120, 50, 40}, target, false, {50, 120}},
        {"just right of the target", {305, 120, 50, 40}, target, false, {300, 120}},
        {"right edges align", {255, 120, 50, 40}, target, false, {250, 120}},
        {"far below: no horizontal snap", {107, 215, 50, 40}, target, false, {107, 215}},
        {"just below and left aligned", {107, 205, 50, 40}, target, false, {100, 200}},
        {"just above", {150, 55, 50, 40}, target, false, {150, 60}},
        {"bottoms align", {150, 157, 50, 40}, target, false, {150, 160}},
        {"centres without SnapCenter", {170, 120, 50, 40}, target, false, {170, 120}},
        {"centres with SnapCenter", {170, 120, 50, 40}, target, true, {175, 120}},
        // Left 4 apart, right edges 0 apart, centres 2 apart: later rules win.
        {"right alignment beats left", {104, 120, 16, 40}, {100, 100, 20, 100}, false, {104, 120}},
        {"centring beats both", {104, 120, 16, 40}, {100, 100, 20, 100}, true, {102, 120}},
    };
    InputWindow* window = MakeWindow("Snap", wxPoint(800, 800), wxSize(50, 40), false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Services.m_Config.m_SnapCenter.Set("", "", c.centre);
        EXPECT_EQ(c.expected, window->SnapWindow(c.window, c.target));
    }
}

// Here the window looks for its own targets: the shown windows of the skin set first, then the
// display. The hidden window has an edge at 1000 + 200 = 1200, and a proposal at 1203 must not be
// drawn to it.
TEST_F(WindowInputTest, MovedWindowsSnapToShownWindowsThenToTheWorkArea)
{
    InputWindow* moved = MakeWindow("Moved", wxPoint(800, 800), wxSize(100, 50));
    InputWindow* other = MakeWindow("Other", wxPoint(400, 400), wxSize(200, 100));
    InputWindow* hidden = MakeWindow("Hidden", wxPoint(1000, 600), wxSize(200, 100), false);
    ASSERT_FALSE(hidden->GetImpl().IsShown());

    struct Case
    {
        const char* name;
        wxPoint proposed;
        int modifiers;
        int distance;
        wxPoint expected;
    };
    const Case cases[] = {
        {"7 from the screen's left edge", {7, 500}, 0, 10, {0, 500}},
        {"10 from it: no snap", {10, 500}, 0, 10, {10, 500}},
        {"the work area's top, not the screen's", {300, 36}, 0, 10, {300, 30}},
        {"right of a shown window", {603, 420}, 0, 10, {600, 420}},
        {"a hidden window does not count", {1203, 620}, 0, 10, {1203, 620}},
        {"Shift: no snapping", {7, 500}, wxMOD_SHIFT, 10, {7, 500}},
        {"Control: no snapping", {7, 500}, wxMOD_CONTROL, 10, {7, 500}},
        {"Alt: no snapping", {7, 500}, wxMOD_ALT, 10, {7, 500}},
        {"SnapDistance 0", {7, 500}, 0, 0, {7, 500}},
        {"SnapDistance 20", {15, 500}, 0, 20, {0, 500}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CWindowContainer::SetHeldModifiers(c.modifiers);
        m_Services.m_Config.m_SnapDistance.Set("", "", c.distance);
        EXPECT_EQ(c.expected, moved->SnapWindow(wxRect(c.proposed, wxSize(100, 50))));
    }
    CWindowContainer::SetHeldModifiers(0);
    // The last row left the distance at 20. It is set back, since the numbers below are worked out
    // for 10.
    m_Services.m_Config.m_SnapDistance.Set("", "", 10);

    // Screen edges are tried last: a window first pulled to another
    // window's edge then lands on the screen's edge near it.
    other->Move(wxPoint(8, 600));
    // The other window now covers x 8 to 208 and y 600 to 700. The proposal's left edge goes from
    // 3 to 8 and its bottom from 705 to 700, which makes y 650. Then x 8 is within 10 of the
    // screen's edge and becomes 0.
    EXPECT_EQ(wxPoint(0, 650), moved->SnapWindow(wxRect(3, 655, 100, 50)));
}

TEST_F(WindowInputTest, DraggingMovesTheWindowSnappedAndStoresItsPosition)
{
    InputWindow* window = MakeWindow("Drag", wxPoint(500, 400), wxSize(100, 50));
    AddItem(window, wxRect(0, 0, 100, 50));

    Send(window, wxEVT_LEFT_DOWN, wxPoint(510, 410));
    ASSERT_TRUE(window->IsDragging());
    // The pointer 7 points from the screen's right edge pulls the window to it.
    Send(window, wxEVT_MOTION, wxPoint(1823, 510), true);
    // The press was 10 points inside the window, so the pointer at 1823 proposes x 1813 and a
    // right edge at 1913. That is 7 short of 1920, so x becomes 1820.
    EXPECT_EQ(wxPoint(1820, 500), window->GetPosition());
    // The platform reports the move while the drag is under way.
    wxMoveEvent moved(window->GetPosition(), 0);
    // The move carries the id 0, as a move of the window's own does. Outside a drag such a move is
    // not stored; here the position has to be in the store once the button is up.
    window->ProcessEvent(moved);
    Send(window, wxEVT_LEFT_UP, wxPoint(1823, 510));
    EXPECT_FALSE(window->IsDragging());
    EXPECT_EQ(wxPoint(1820, 500), m_Store.GetPosition("Skin", "Drag"));
}

// The press goes to one window, but the others that are shown begin to drag with it. Each keeps
// its own distance to the pointer, so the set moves without changing its arrangement.
TEST_F(WindowInputTest, ShiftDragMovesEveryShownWindowByItsOwnOffset)
{
    // Shift has to be held at the press already, since that is when the other windows join the
    // drag.
    CWindowContainer::SetHeldModifiers(wxMOD_SHIFT);
    InputWindow* a = MakeWindow("A", wxPoint(300, 300), wxSize(100, 50));
    InputWindow* b = MakeWindow("B", wxPoint(600, 300), wxSize(100, 50));
    InputWindow* hidden = MakeWindow("C", wxPoint(900, 300), wxSize(100, 50), false);

    Send(a, wxEVT_LEFT_DOWN, wxPoint(310, 310));
    EXPECT_TRUE(a->IsDragging());
    EXPECT_TRUE(b->IsDragging());
    EXPECT_FALSE(hidden->IsDragging());

    // Shift also switches snapping off: 3 points from the top of the work
    // area stays 3 points off.
    Send(a, wxEVT_MOTION, wxPoint(350, 43), true);
    EXPECT_EQ(wxPoint(340, 33), a->GetPosition());
    // At the press the pointer was 290 points left of this window and 10 below its top. With the
    // pointer at (350, 43) that gives 350 + 290 = 640 and 43 - 10 = 33.
    EXPECT_EQ(wxPoint(640, 33), b->GetPosition());
    EXPECT_EQ(wxPoint(900, 300), hidden->GetPosition());

    Send(a, wxEVT_LEFT_UP, wxPoint(350, 43));
    EXPECT_FALSE(a->IsDragging());
    // The release was sent to the first window only and must end the drag of the others too.
    // Otherwise they would go on following the pointer.
    EXPECT_FALSE(b->IsDragging());

    // Without Shift the others stay where they are.
    CWindowContainer::SetHeldModifiers(0);
    Send(a, wxEVT_LEFT_DOWN, wxPoint(350, 43));
    EXPECT_FALSE(b->IsDragging());
    Send(a, wxEVT_MOTION, wxPoint(450, 243), true);
    EXPECT_EQ(wxPoint(440, 233), a->GetPosition());
    EXPECT_EQ(wxPoint(640, 33), b->GetPosition());
    Send(a, wxEVT_LEFT_UP, wxPoint(450, 243));
}

// The event's id tells who moved the window: 1 stands for a script and is stored, 0 for the window
// itself and is not. For a window that grows upwards the bottom is kept, 100 + 50 = 150, so that
// it can change its height without losing its place.
TEST_F(WindowInputTest, MovesReachTheLayoutStore)
{
    struct Case
    {
        const char* name;
        int id;
        bool growUpwards;
        int save;
        wxPoint stored;
    };
    const Case cases[] = {
        {"a script's move", 1, false, 1, {100, 100}},
        {"growing upwards stores the bottom", 1, true, 1, {100, 150}},
        {"a move of the window's own is not stored", 0, false, 1, {-1, -1}},
        {"SaveWindowPosition 0 stores nothing", 1, false, 0, {-1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Services.m_Config.m_GrowUpwards.Set("", "", c.growUpwards);
        m_Services.m_Config.m_SaveWindowPosition.Set("", "", c.save);
        InputWindow* window = MakeWindow(c.name, wxPoint(700, 700), wxSize(80, 50), false);
        wxMoveEvent move(wxPoint(100, 100), c.id);
        window->ProcessEvent(move);
        // The name of the row is the window's id, so no row can find a position that another one
        // stored. (-1, -1) is the store's answer for a window without one.
        EXPECT_EQ(c.stored, m_Store.GetPosition("Skin", c.name));
    }

    // A script's size event is stored as well.
    m_Services.m_Config.m_SaveWindowPosition.Set("", "", 1);
    // The last row switched saving off, so it has been switched on again for this part.
    InputWindow* window = MakeWindow("Sized", wxPoint(700, 700), wxSize(80, 50), false);
    wxSizeEvent size(wxSize(120, 70), 1);
    window->ProcessEvent(size);
    EXPECT_EQ(wxSize(120, 70), m_Store.GetSize("Skin", "Sized"));
}

// ---- resizing ----

TEST_F(WindowInputTest, HoveringFindsTheResizeEdgeForTheMode)
{
    enum
    {
        VERTICAL = 0,
        HORIZONTAL = 1,
        BOTH = 2,
        NONE = 3
    };
    struct Case
    {
        const char* name;
        int mode;
        wxPoint point; // window points of a 200 x 100 window, margin 16
        int edge;
        wxStockCursor cursor;
        bool locked = false;
        int save = 1;
        eEventResult itemResult = EVENT_NONE;
    };
    const Case cases[] = {
        {"corner, BOTH", BOTH, {195, 95}, 2, wxCURSOR_SIZING},
        {"right band, BOTH", BOTH, {195, 10}, 1, wxCURSOR_SIZEWE},
        {"bottom band, BOTH", BOTH, {10, 95}, 0, wxCURSOR_SIZENS},
        {"inside, BOTH", BOTH, {100, 50}, 3, wxCURSOR_ARROW},
        {"corner, HORIZONTAL", HORIZONTAL, {195, 95}, 1, wxCURSOR_SIZEWE},
        {"bottom band, HORIZONTAL", HORIZONTAL, {10, 95}, 3, wxCURSOR_ARROW},
        {"right band, VERTICAL", VERTICAL, {195, 10}, 3, wxCURSOR_ARROW},
        {"corner, VERTICAL", VERTICAL, {195, 95}, 0, wxCURSOR_SIZENS},
        {"corner, NONE", NONE, {195, 95}, 3, wxCURSOR_ARROW},
        {"LockWindows", BOTH, {195, 95}, 3, wxCURSOR_ARROW, true},
        {"SaveWindowPosition 0", BOTH, {195, 95}, 3, wxCURSOR_ARROW, false, 0},
        {"an item took the move", BOTH, {195, 95}, 3, wxCURSOR_ARROW, false, 1, EVENT_HANDLED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Services.m_Config.m_LockWindows.Set("", "", c.locked);
        m_Services.m_Config.m_SaveWindowPosition.Set("", "", c.save);
        InputWindow* window = MakeWindow(c.name, wxPoint(100, 100), wxSize(200, 100));
        window->SetResizeMode(c.mode);
        AddItem(window, wxRect(0, 0, 200, 100), c.itemResult);
        // The button is up, so this is hovering. It must come before the press, because it finds
        // the edge that the press then acts on.
        wxMouseEvent move = Mouse(wxEVT_MOTION, c.point.x, c.point.y);
        window->ProcessEvent(move);
        EXPECT_EQ(c.edge, window->GetResizeEdge());
        EXPECT_EQ(c.cursor, window->GetStoredCursor());

        // A press on an edge resizes instead of dragging.
        wxMouseEvent press = Mouse(wxEVT_LEFT_DOWN, c.point.x, c.point.y);
        window->ProcessEvent(press);
        EXPECT_EQ(c.edge != 3, window->IsResizing());
        // Without an edge the press is an ordinary one and drags, unless the windows are locked or
        // the item took it. With SaveWindowPosition 0 the window can therefore still be dragged,
        // though not resized.
        EXPECT_EQ(c.edge == 3 && !c.locked && c.itemResult == EVENT_NONE, window->IsDragging());
        wxMouseEvent release = Mouse(wxEVT_LEFT_UP, c.point.x, c.point.y);
        window->ProcessEvent(release);
        EXPECT_FALSE(window->IsResizing());
    }
}

// Drives a whole resize for each row: hover, press, motion, release. It checks the size while the
// button is down and what is left in the store afterwards.
TEST_F(WindowInputTest, ResizingFollowsStepsAndLimitsAndStoresTheSize)
{
    // Snapping off, so that only steps and limits shape the width.
    m_Services.m_Config.m_SnapDistance.Set("", "", 0);
    struct Case
    {
        const char* name;
        int skinWidth;
        int step;
        int minWidth;
        int maxWidth;
        int scale;
        int rawWidth; // where the pointer takes the right edge, in window points
        int width;    // the resize size's width
    };
    // The raw width goes to the nearest multiple of the step, halves upwards, and keeps what the
    // skin width has beyond a multiple: 205 gives 210, and 215 gives 220 plus the 3 of 203, which
    // is 223. Limits are skin points: at scale 200 a minimum of 150 means 300, so a raw 250 is
    // raised to 300.
    const Case cases[] = {
        {"step 10: 204 rounds down", 200, 10, -1, -1, 100, 204, 200},
        {"step 10: 205 rounds up", 200, 10, -1, -1, 100, 205, 210},
        {"step 10: 226", 200, 10, -1, -1, 100, 226, 230},
        {"step from a skin width of 203", 203, 10, -1, -1, 100, 215, 223},
        {"no step", 200, 1, -1, -1, 100, 233, 233},
        {"minimum width", 200, 1, 150, -1, 100, 120, 150},
        {"maximum width", 200, 1, -1, 250, 100, 300, 250},
        {"limits are scaled", 200, 1, 150, -1, 200, 250, 300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Services.m_Config.m_WindowScale.Set("Skin", c.name, c.scale);
        InputWindow* window = MakeWindow(c.name, wxPoint(100, 100), wxSize(c.skinWidth, 100));
        // Mode 1 is HORIZONTAL. The pointer also moves down by 20 points below, and the height
        // must not follow it.
        window->SetResizeMode(1);
        window->SetSizeStep(wxSize(c.step, 1));
        window->SetMinimumSize(wxSize(c.minWidth, -1));
        window->SetMaximumSize(wxSize(c.maxWidth, -1));
        const wxSize start = window->GetSize();
        const int scaledHeight = 100 * c.scale / 100;
        // A point 4 inside the right edge, at 296 for a window 200 wide, which is well within the
        // resize band.
        const wxPoint edge(100 + start.x - 4, 120);

        Send(window, wxEVT_MOTION, edge);
        ASSERT_EQ(1, window->GetResizeEdge());
        Send(window, wxEVT_LEFT_DOWN, edge);
        ASSERT_TRUE(window->IsResizing());
        // Until the first motion this size is in skin points, 200 x 100 even at scale 200. After
        // the motion below it is in window points, 300 x 200 in that row.
        EXPECT_EQ(wxSize(c.skinWidth, 100), window->GetResizeSize());
        // The pointer moves by the difference between the raw and the starting width, so the place
        // where it gripped the edge does not enter the result: for 226 it goes 26 points to the
        // right.
        Send(window, wxEVT_MOTION, wxPoint(edge.x + c.rawWidth - start.x, 140), true);
        EXPECT_EQ(wxSize(c.width, scaledHeight), window->GetResizeSize());
        EXPECT_EQ(wxCURSOR_SIZEWE, window->GetStoredCursor());

        Send(window, wxEVT_LEFT_UP, wxPoint(edge.x + c.rawWidth - start.x, 140));
        EXPECT_FALSE(window->IsResizing());
        // The store keeps skin points; a resize that ends at the size it
        // started from stores nothing.
        const bool changed = wxSize(c.width, scaledHeight) != start;
        // At scale 200 a width of 300 is stored as 300 * 100 / 200 = 150. In the first row 204
        // fell back to the starting 200, so the store must have no size for that window.
        EXPECT_EQ(changed ? wxSize(c.width * 100 / c.scale, 100) : wxSize(-1, -1), m_Store.GetSize("Skin", c.name));
        ASSERT_FALSE(window->m_Redraws.empty());
        // The size has changed what the items and tooltips cover, so the closing redraw rebuilds
        // the tooltips and is forced.
        EXPECT_EQ(std::make_pair(true, true), window->m_Redraws.back());
    }
}

// A resize is drawn to two things: the size given by the skin, and the edges around the window.
// Width and height are treated apart, so one may snap while the other stays as proposed.
TEST_F(WindowInputTest, ResizesSnapToTheSkinSizeAndToEdges)
{
    InputWindow* window = MakeWindow("Sizes", wxPoint(1700, 100), wxSize(200, 100));
    struct Case
    {
        const char* name;
        wxSize skin;
        wxSize proposed;
        int modifiers;
        wxSize expected;
    };
    // In the row that stays at 210 the width is 10 from the skin's 200, and the right edge at 1700
    // + 210 - 1 = 1909 is 10 from the screen's 1919, so both just miss. In the next row the edge
    // is 8 short and 212 becomes 220.
    const Case cases[] = {
        {"near the skin's width", {200, 100}, {195, 130}, 0, {200, 130}},
        {"near the skin's height", {200, 100}, {150, 107}, 0, {150, 100}},
        {"10 from it: no snap", {200, 100}, {210, 130}, 0, {210, 130}},
        // Right edge 1911, the screen's 1919: the edge's move is added.
        {"the right edge near the screen's", {-1, -1}, {212, 60}, 0, {220, 60}},
        {"Shift: unchanged", {200, 100}, {195, 130}, wxMOD_SHIFT, {195, 130}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CWindowContainer::SetHeldModifiers(c.modifiers);
        // A skin size of (-1, -1) leaves nothing to snap to, which keeps the row for the screen's
        // edge free of the skin's rule.
        window->SetSkinSize(c.skin);
        EXPECT_EQ(c.expected, window->SnapResize(c.proposed));
    }
}

// ---- keys ----

TEST_F(WindowInputTest, KeysFireTheirCommandIds)
{
    struct Case
    {
        const char* name;
        int key;
        int modifiers;
        int command; // 0: none
    };
    // The ids run on within a group: Control with F1 to F12 counts from 135, so F3 is 137 and F12
    // is 146. Control with a digit counts from 400 and Alt with a digit from 500, both beginning
    // at the digit 1, so Alt+9 is 508. The digit 0 with Alt has no command.
    const Case cases[] = {
        {"Home", WXK_HOME, 0, 130},
        {"Right", WXK_RIGHT, 0, 131},
        {"Left", WXK_LEFT, 0, 132},
        {"Up", WXK_UP, 0, 133},
        {"Down", WXK_DOWN, 0, 134},
        {"F1", WXK_F1, 0, 116},
        {"Shift+F1", WXK_F1, wxMOD_SHIFT, 0},
        {"Ctrl+F1", WXK_F1, wxMOD_CONTROL, 135},
        {"Ctrl+F3", WXK_F3, wxMOD_CONTROL, 137},
        {"Ctrl+F12", WXK_F12, wxMOD_CONTROL, 146},
        {"Ctrl+1", '1', wxMOD_CONTROL, 400},
        {"Ctrl+Alt+2: Control wins", '2', wxMOD_CONTROL | wxMOD_ALT, 401},
        {"Alt+9", '9', wxMOD_ALT, 508},
        {"Alt+0", '0', wxMOD_ALT, 0},
        {"Shift+Home", WXK_HOME, wxMOD_SHIFT, 0},
        {"plain 5", '5', 0, 0},
    };
    InputWindow* window = MakeWindow("Keys", wxPoint(100, 100), wxSize(100, 50));
    InputItem* item = AddItem(window, wxRect(0, 0, 100, 50));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Commands.clear();
        item->m_Seen.clear();
        wxKeyEvent key = Key(c.key, c.modifiers);
        window->ProcessEvent(key);
        EXPECT_EQ(c.command ? std::vector<int>{c.command} : std::vector<int>{}, m_Commands);
        // The items see every key; one nobody takes is skipped.
        EXPECT_EQ(std::vector<wxString>{"keyup"}, item->m_Seen);
        EXPECT_TRUE(key.GetSkipped());
    }

    // DisableShortcuts: the items still see the key.
    m_Services.m_Config.m_DisableShortcuts.m_Value = true;
    m_Commands.clear();
    // The item now takes the key and asks for a redraw, so the event is not skipped. The count of
    // 1 also shows that none of the keys in the table redrew the window.
    item->m_Result = EVENT_REDRAW;
    wxKeyEvent key = Key(WXK_F3, wxMOD_CONTROL);
    window->ProcessEvent(key);
    EXPECT_TRUE(m_Commands.empty());
    EXPECT_FALSE(key.GetSkipped());
    EXPECT_EQ(1u, window->m_Redraws.size());
}

// In a window with a day count, Left and Right move the shown days by that count and Home returns
// to 0. Up and Down change nothing, and none of these keys may fire its usual command as well.
TEST_F(WindowInputTest, ArrowsStepTheShownDaysOfAScheduleWindow)
{
    InputWindow* window = MakeWindow("Week", wxPoint(100, 100), wxSize(100, 50));
    window->SetScheduleDayCount(7);
    struct Step
    {
        int key;
        int offset;
        int redraws;
    };
    // Offsets and redraw counts add up from step to step, so the order is part of the test: two
    // steps right reach 14, one left goes back to 7, and the count stays at 3 over Up and Down.
    const Step steps[] = {{WXK_RIGHT, 7, 1}, {WXK_RIGHT, 14, 2}, {WXK_LEFT, 7, 3}, {WXK_UP, 7, 3},
                          {WXK_DOWN, 7, 3},  {WXK_HOME, 0, 4}};
    for (const Step& step : steps)
    {
        wxKeyEvent key = Key(step.key, 0);
        window->ProcessEvent(key);
        EXPECT_EQ(step.offset, window->GetScheduleDateOffset());
        EXPECT_EQ(step.redraws, m_Windows.m_RedrawOneCalls);
    }
    EXPECT_TRUE(m_Commands.empty());
}

// Uses a real edit field with real focus. The same key is sent to the window twice, and the
// field's focus is the difference between the two.
TEST_F(WindowInputTest, KeysTypedIntoTheEditBoxNeverReachTheShortcuts)
{
    InputWindow* window = MakeWindow("Search", wxPoint(100, 100), wxSize(200, 40), false);
    wxStringInputStream input("<window><edit id=\"q\" x=\"10\" y=\"5\" w=\"150\" h=\"24\"/></window>");
    wxXmlDocument document(input);
    ASSERT_TRUE(document.IsOk());
    CSkinXMLItems::ParseItems(&m_Skin, window, nullptr, document.GetRoot()->GetChildren(), nullptr);
    window->Initialize(false);
    window->ShowWindow(false);
    // The click below goes through the X server, so the server must have mapped the window first.
    // Otherwise it would land on whatever lies at that point.
    ASSERT_TRUE(xprobe::WaitFor([&] { return xprobe::QueryWindow(window->GetImpl().GetXWindow()).mapped; }));
    CItemEdit* edit = window->GetEditItem();
    ASSERT_NE(nullptr, edit);
    ASSERT_NE(nullptr, edit->GetField());

    // The window is at (100, 100), so this is its point (50, 17), inside the field that spans x 10
    // to 160 and y 5 to 29.
    ASSERT_TRUE(xprobe::XDoTool("mousemove 150 117 click 1"));
    edit->Set("focus", "1");
    ASSERT_TRUE(xprobe::WaitFor([&] { return edit->GetField()->HasFocus(); }));
    // The event goes straight to the window and not through the field, so it is the window itself
    // that has to look at the focus and hold the shortcut back.
    wxKeyEvent typed = Key('9', wxMOD_ALT);
    window->ProcessEvent(typed);
    EXPECT_TRUE(m_Commands.empty());

    edit->Set("focus", "0");
    // Focus changes arrive with a delay, so the second key waits until the field has really lost
    // it.
    ASSERT_TRUE(xprobe::WaitFor([&] { return !edit->GetField()->HasFocus(); }));
    wxKeyEvent shortcut = Key('9', wxMOD_ALT);
    window->ProcessEvent(shortcut);
    EXPECT_EQ(std::vector<int>{508}, m_Commands);
}

// ---- script handlers ----

TEST_F(WindowInputTest, ScriptHandlerAnswersDecideWhetherThePressGoesOn)
{
    struct Case
    {
        const char* name;
        const char* body;
        bool goesOn;
        const char* logged;
    };
    const Case cases[] = {
        {"false consumes", "return false", false, nullptr},
        {"nothing goes on", "", true, nullptr},
        {"true goes on", "return true", true, nullptr},
        {"a number goes on", "return 0", true, nullptr},
        {"nil goes on", "return nil", true, nullptr},
        {"a failure goes on", "error('broken handler')", true, "Script event callback failed: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        InputWindow* window = MakeWindow(c.name, wxPoint(300, 300), wxSize(100, 50));
        InputItem* item = AddItem(window, wxRect(0, 0, 100, 50));
        // Each row gets its own function body under the same global name. Redefining the name does
        // no harm, as the window holds a reference to the function and not its name.
        const wxString chunk = wxString("function press(event, window, context) ") + c.body + " end";
        window->SetLuaEventHandler(ScriptFunction(chunk.utf8_str(), "press"), 0, "ctx");

        Send(window, wxEVT_LEFT_DOWN, wxPoint(310, 310));
        EXPECT_EQ(c.goesOn, !item->m_Seen.empty());
        EXPECT_EQ(c.goesOn, window->IsDragging());
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged)) << log.All();
            // The log must carry the script's own message behind the prefix, so that whoever wrote
            // the handler can find the fault.
            EXPECT_TRUE(log.Contains("broken handler")) << log.All();
        }
        // The script's stack is left as it was.
        EXPECT_EQ(0, lua_gettop(m_Windows.m_State));
        // Ends the drag that most rows have started, before the next row puts a new window at the
        // same place.
        Send(window, wxEVT_LEFT_UP, wxPoint(310, 310));
    }
}

// A window whose items show nothing of the store is left as it is after a
// change of the store, unless a script runs at its every redraw: that may
// show anything of the store.
TEST_F(WindowInputTest, AScriptRunAtEveryRedrawCountsAsShowingTheStore)
{
    struct QuietItem : InputItem
    {
        using InputItem::InputItem;
        // Plays an item that shows nothing of the store, so that the window's answer depends on
        // its script handlers alone.
        bool ShowsChanged(const StoreChanges&) override { return false; }
    };
    InputWindow* window = MakeWindow("Main", wxPoint(300, 300), wxSize(100, 50));
    window->AddItem(new QuietItem(&m_Skin, window, wxRect(0, 0, 100, 50)));
    // A record changed (only its address counts).
    StoreChanges changes;
    changes.m_Records[nullptr] = true;
    EXPECT_FALSE(window->ShowsChanged(changes));
    // Handlers stay registered from one round to the next, so the order matters: with slot 14
    // first, slot 13 would find the answer true already.
    const struct
    {
        int slot;
        bool shows;
    } handlers[] = {{13, false}, {14, true}};
    for (const auto& handler : handlers)
    {
        SCOPED_TRACE(handler.slot);
        window->SetLuaEventHandler(ScriptFunction("function handler() end", "handler"), handler.slot, "");
        EXPECT_EQ(window->ShowsChanged(changes), handler.shows);
    }
}

TEST_F(WindowInputTest, ScriptHandlersGetTheEventTheWindowAndTheirContext)
{
    m_Services.m_Config.m_WindowScale.Set("Skin", "Main", 200);
    InputWindow* window = MakeWindow("Main", wxPoint(300, 300), wxSize(100, 50));
    InputItem* item = AddItem(window, wxRect(0, 0, 100, 50), EVENT_HANDLED);
    // The handler writes its arguments to the global seen, where the test can read them.
    // tostring() turns a missing field into "nil" instead of letting the format fail.
    const int reference = ScriptFunction("function handler(event, window, context) "
                                         "seen = string.format('%s %s %s %s|%s|%s', tostring(event.x), "
                                         "tostring(event.y), tostring(event.wheel), tostring(event.button), "
                                         "window, context) end",
                                         "handler");
    // Slot 12 is the wheel.
    window->SetLuaEventHandler(reference, 12, wxString::FromUTF8("Kontext \xc3\xa4"));
    wxMouseEvent wheel = Mouse(wxEVT_MOUSEWHEEL, 40, 20);
    wheel.m_wheelRotation = -120;
    window->ProcessEvent(wheel);
    // Window points, before the scale is taken out.
    EXPECT_EQ(wxString::FromUTF8("40 20 -120 0|Skin::Main|Kontext \xc3\xa4"), Global("seen"));
    EXPECT_EQ(std::vector<wxString>{"wheel"}, item->m_Seen);

    // Slot 13 is the window's initialisation, with its parameters.
    window->SetLuaEventHandler(ScriptFunction("function init(params, window, context) "
                                              "seen = type(params) == 'table' and params.day or type(params) end",
                                              "init"),
                               13, "");
    CStringMap parameters;
    parameters["day"] = "14";
    EXPECT_TRUE(window->CallLuaEvent(LUA_EVENT_WINDOW_INITIALIZED, parameters));
    EXPECT_EQ("14", Global("seen"));
    EXPECT_TRUE(window->CallLuaEvent(LUA_EVENT_WINDOW_INITIALIZED, CStringMap()));
    // An empty map reaches the script as nil and not as an empty table, which would give "table".
    // The value was "14" before, so the handler did run.
    EXPECT_EQ("nil", Global("seen"));
    // No handler for the redraw event: it goes on.
    EXPECT_TRUE(window->CallLuaEvent(LUA_EVENT_WINDOW_REDRAW, parameters));

    // A later registration replaces the slot's handler.
    window->SetLuaEventHandler(ScriptFunction("function other() seen = 'other'; return false end", "other"), 12,
                               "");
    window->ProcessEvent(wheel);
    EXPECT_EQ("other", Global("seen"));
    // The new handler returned false, so the item's list still holds the single wheel turn from
    // before.
    EXPECT_EQ(std::vector<wxString>{"wheel"}, item->m_Seen);
}

// The table has 17 slots, 0 to 16, so 17 is the first number outside it. A negative number is
// refused with the same message.
TEST_F(WindowInputTest, SlotsOutsideTheTableAreRefused)
{
    InputWindow* window = MakeWindow("Slots", wxPoint(300, 300), wxSize(100, 50));
    AddItem(window, wxRect(0, 0, 100, 50));
    // Returns false and leaves a mark in seen, so a handler that landed on one of the events sent
    // below would be noticed.
    const int reference = ScriptFunction("function stop() seen = 'called'; return false end", "stop");
    for (int slot : {17, 40, -1})
    {
        SCOPED_TRACE(slot);
        CapturedLog log;
        window->SetLuaEventHandler(reference, slot, "");
        EXPECT_TRUE(log.Contains(wxString::Format("The event id (%i) is larger than maximum (17)", slot)))
            << log.All();
    }
    // None of them landed on an event of the window.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_MOUSEWHEEL})
    {
        wxMouseEvent event = Mouse(type, 10, 10);
        window->ProcessEvent(event);
    }
    // The script state is new in each test, so the global is still unset unless the handler has
    // run.
    EXPECT_EQ("nil", Global("seen"));

    // A key event has no mouse table: the handler gets an empty one.
    CapturedLog log;
    lua_State* state = m_Windows.m_State;
    wxKeyEvent key(wxEVT_KEY_UP);
    CWindowContainer::EncodeEvent(state, &key);
    ASSERT_TRUE(lua_istable(state, -1));
    lua_pushnil(state);
    // lua_next() takes the nil key off the stack and, for an empty table, pushes nothing. Just the
    // table is left, which the single pop below removes.
    EXPECT_EQ(0, lua_next(state, -2));
    lua_pop(state, 1);
    EXPECT_TRUE(log.Contains("Unknown event type. Unable to create a Lua table from it.")) << log.All();
}
