// The item container window: layout sizes, scale, stored sizes, default
// sizes, substitutes and start-up actions, SmartWindows, timed redraws and
// fades on a pinned clock. Items are small fakes with fixed extents, so that
// the window's own rules are what is tested.
#include "Clock.h"
#include "CapturedLog.h"
#include "ImageTools.h"
#include "Item.h"
#include "SkinXML.h"
#include "WindowContainer.h"
#include "WindowTestSupport.h"
#include "XServerProbe.h"

#include <wx/window.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Turns a braced list of texts into a wxArrayString, so that the expected arguments of an action
// can be written inline and compared as a whole, order and count included.
wxArrayString Strings(const std::vector<wxString>& texts)
{
    wxArrayString strings;
    for (const wxString& text : texts)
        strings.Add(text);
    return strings;
}

// Answers the layout with fixed extents, whatever width or height it is offered, so a change in
// the result can come only from the window. It also counts creations and draws and keeps what the
// layout passed in, for the tests to read afterwards.
class FakeItem : public CItem
{
public:
    FakeItem(CSkin* skin, IItemWindow* window, int right, int bottom) : CItem(skin, window), m_Right(right), m_Bottom(bottom)
    {
        // Draw() returns this rectangle and the layout calls below leave it alone, so it has to be
        // set here, before the item is drawn for the first time.
        m_Rect = wxRect(0, 0, right, bottom);
    }
    CItem* Duplicate() const override { return nullptr; }
    void Create(bool) override { ++m_Creates; }
    int CalculateWidth() override { return 0; }
    int CalculateHeight() override { return 0; }
    int CalculateX(int width, CItem*) override
    {
        m_Widths.push_back(width);
        return m_Right;
    }
    int CalculateY(int height, CItem*) override
    {
        m_Heights.push_back(height);
        return m_Bottom;
    }
    // Keeps the size the window settled on. The layout test compares it with the unscaled window
    // size, not with the item's own extent.
    void Initialize(const wxSize& size) override { m_WindowSize = size; }
    wxRect Draw(wxBitmap&) override
    {
        ++m_Draws;
        return m_Rect;
    }
    int GetSmartHideStatus() override { return m_Smart; }
    eEventResult OnTimer() override { return m_TimerResult; }

    int m_Right;
    int m_Bottom;
    int m_Creates = 0;
    int m_Draws = 0;
    // The wish handed to SmartWindows: 0 is no wish, 1 asks for the window to be hidden and 2 for
    // it to be shown.
    int m_Smart = 0;
    eEventResult m_TimerResult = EVENT_NONE;
    wxSize m_WindowSize;
    std::vector<int> m_Widths;
    std::vector<int> m_Heights;
};

// Wires a real layout store and skin to fake services. Tests set the configuration first, then
// make a window, give it sizes and items, and call Initialize(), which runs the layout that the
// expectations look at.
class WindowContainerTest : public testing::Test
{
protected:
    WindowContainerTest() : m_Skin("/nonexistent", "Skin", false)
    {
        m_Services.m_Windows.m_WindowManager = &m_Store;
        m_Store.Reload();
    }
    ~WindowContainerTest() override
    {
        // The override is static and would outlive this test. It is put back after each one, so
        // that a forced 0 or 1 from the fade tests does not decide how a later test's window
        // shows.
        CWindowImplOSX::SetCompositedOverride(-1);
        xprobe::Pump();
    }

    std::unique_ptr<CWindowContainer> MakeWindow(const wxString& id)
    {
        auto window = std::make_unique<CWindowContainer>(id, &m_Skin);
        window->Create();
        return window;
    }
    // The tests never delete an item. The returned pointer is for changing and reading the fake
    // while its window is alive.
    FakeItem* AddItem(CWindowContainer* window, int right, int bottom)
    {
        FakeItem* item = new FakeItem(&m_Skin, window, right, bottom);
        window->AddItem(item);
        return item;
    }

    WindowTestServices m_Services;
    CWindowManager m_Store;
    CSkinXML m_Skin;
};
} // namespace

// Runs the layout once per row with a new window of the same id. The rows cover where a size can
// come from: the skin, the items, the minimum size, the store and the configured defaults.
TEST_F(WindowContainerTest, LayoutSizesFollowSkinItemsStoreAndDefaults)
{
    struct Case
    {
        const char* name;
        wxSize skinSize;
        wxSize minSize;
        // The numbers used here are 1 for HORIZONTAL, 2 for BOTH and 3 for NONE. The mode decides
        // which stored dimensions are taken over.
        int resizeMode;
        wxSize stored;  // (-1, -1): nothing stored
        int scale;
        int itemRight;  // 0: no item
        int itemBottom;
        wxSize size;
        wxSize unscaled;
        // A null pointer means more than an unchecked text: the layout must then log no warning at
        // all.
        const char* warning;
    };
    // Items end at their right and bottom plus the extra area of 5 and 7, so 180 x 90 gives 185 x
    // 97. With a minimum width of 150, 100 + 5 = 105 is raised to 150 while the height stays 40 +
    // 7 = 47. Scale 150 turns 200 x 100 into 300 x 150 and leaves the unscaled size as it was.
    const Case cases[] = {
        {"no size, no items", {-1, -1}, {-1, -1}, 3, {-1, -1}, 100, 0, 0, {150, 120}, {150, 120},
         "doesn't have any width. Using the default value."},
        {"size from the items", {-1, -1}, {-1, -1}, 3, {-1, -1}, 100, 180, 90, {185, 97}, {185, 97}, nullptr},
        {"minimum width, no width", {-1, -1}, {150, -1}, 3, {-1, -1}, 100, 100, 40, {150, 47}, {150, 47}, nullptr},
        {"skin size beats items", {200, 100}, {-1, -1}, 3, {-1, -1}, 100, 300, 300, {200, 100}, {200, 100}, nullptr},
        {"scale 150", {200, 100}, {-1, -1}, 3, {-1, -1}, 150, 0, 0, {300, 150}, {200, 100}, nullptr},
        {"stored size wins with BOTH", {200, 100}, {-1, -1}, 2, {250, 130}, 100, 0, 0, {250, 130}, {250, 130},
         nullptr},
        {"stored size ignored with NONE", {200, 100}, {-1, -1}, 3, {250, 130}, 100, 0, 0, {200, 100}, {200, 100},
         nullptr},
        {"HORIZONTAL takes the stored width only", {200, 100}, {-1, -1}, 1, {250, 130}, 100, 0, 0, {250, 100},
         {250, 100}, nullptr},
        {"BOTH without a width", {-1, 100}, {-1, -1}, 2, {250, 130}, 100, 80, 10, {85, 130}, {85, 130},
         "does not have width. Resizing will not work."},
    };
    m_Services.m_Config.m_DefaultSizeX.m_Value = 150;
    m_Services.m_Config.m_DefaultSizeY.m_Value = 120;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Services.m_Config.m_WindowScale.Set("Skin", "Calendar", c.scale);
        m_Store.Reload();
        // The store's key is the skin name and the window id joined by two colons. The position
        // (0, 0) is a filler, as the checks below look at sizes.
        if (c.stored.x != -1)
            m_Store.UpdateRect(m_Store.GetScreenGroup(), "Skin::Calendar", wxRect(wxPoint(0, 0), c.stored));
        std::unique_ptr<CWindowContainer> window = MakeWindow("Calendar");
        window->SetSkinSize(c.skinSize);
        window->SetMinimumSize(c.minSize);
        window->SetResizeMode(c.resizeMode);
        FakeItem* item = nullptr;
        if (c.itemRight > 0)
        {
            item = AddItem(window.get(), c.itemRight, c.itemBottom);
            item->SetExtraArea(0, 0, 5, 7);
        }
        // Capturing starts after the window is made and filled, so the warnings checked are those
        // of the layout.
        CapturedLog log;
        EXPECT_TRUE(window->Initialize(false));
        EXPECT_EQ(c.size, window->GetSize());
        EXPECT_EQ(c.unscaled, window->GetUnscaledSize());
        if (c.warning)
            EXPECT_TRUE(log.Contains(c.warning)) << log.All();
        else
            EXPECT_FALSE(log.Contains("WARNING")) << log.All();
        if (item)
        {
            EXPECT_EQ(1, item->m_Creates);
            // The item is told the final window size, 150 x 47 in the minimum-width row, and not
            // the 105 x 47 that its own extent would give.
            EXPECT_EQ(c.unscaled, item->m_WindowSize);
        }
        // The native window is the size the server shows.
        EXPECT_EQ(c.size, window->GetImpl().GetNativeWindow()->GetSize());
    }
}

// The width comes from the skin and the item's bottom is 0, which leaves the height without a
// source. The configured 77 is then used, and the log names the window.
TEST_F(WindowContainerTest, NoHeightFromAnythingUsesTheDefaultHeightWithAWarning)
{
    m_Services.m_Config.m_DefaultSizeY.m_Value = 77;
    std::unique_ptr<CWindowContainer> window = MakeWindow("Clock");
    window->SetSkinSize(wxSize(50, -1));
    FakeItem* item = AddItem(window.get(), 40, 0);
    CapturedLog log;
    window->Initialize(false);
    EXPECT_EQ(wxSize(50, 77), window->GetSize());
    EXPECT_TRUE(log.Contains("Window \"Clock\" doesn't have any height. Using the default value.")) << log.All();
    // The last vertical pass lays out against the natural height.
    ASSERT_FALSE(item->m_Heights.empty());
    EXPECT_EQ(77, item->m_Heights.back());
}

// Covers the two ways of replacing: in a plain text a variable is replaced wherever it stands,
// while in an action an argument must consist of the variable alone.
TEST_F(WindowContainerTest, SubstitutesAndStartupActions)
{
    std::unique_ptr<CWindowContainer> window = MakeWindow("Calendar.2");
    window->SetSkinSize(wxSize(200, 100));
    window->Initialize(false);

    EXPECT_EQ("Skin::Calendar.2", window->GetSubstitutes().find("#WINDOW#")->second);
    EXPECT_EQ("Skin", window->GetSubstitutes().find("#SKIN#")->second);
    // The variable is only part of this text and is replaced all the same, with the laid-out width
    // of 200. The sum is not worked out: the result is still the text 200-10.
    wxString text = "#WIDTH#-10";
    window->ReplaceSubstitutes(text);
    EXPECT_EQ("200-10", text);

    // Whole arguments only.
    window->SetSubstitute("#TEXT#", "hello");
    Action* action = CUtil::ParseAction("Global_Run(#TEXT#, x#TEXT#, #WINDOW#)");
    ASSERT_NE(nullptr, action);
    window->ReplaceSubstitutes(action);
    EXPECT_EQ(Strings({"hello", "x#TEXT#", "Skin::Calendar.2"}),
              action->m_SubstitutedArguments);
    // The parsed action belongs to the test here. The one given to SetInitalizeAction() below is
    // not deleted by the test.
    delete action;

    // No call of ReplaceSubstitutes() follows: the arguments must already be replaced when the
    // action has been set. #ID# gives the bare id, #WINDOW# the id with the skin name in front.
    window->SetInitalizeAction(CUtil::ParseAction("Global_Init(#WINDOW#, #ID#, #SKIN#, pre#WINDOW#)"));
    ASSERT_NE(nullptr, window->GetInitializeAction());
    EXPECT_EQ(Strings({"Skin::Calendar.2", "Calendar.2", "Skin", "pre#WINDOW#"}),
              window->GetInitializeAction()->m_SubstitutedArguments);
    window->SetCreateAction(nullptr);
    EXPECT_EQ(nullptr, window->GetCreateAction());
}

// Walks one window through its states by changing the items' wishes and redrawing. The steps build
// on each other, so their order matters.
TEST_F(WindowContainerTest, SmartWindowsHideAndShowTheWindow)
{
    m_Services.m_Config.m_SmartWindows.Set("Skin", "List", true);
    std::unique_ptr<CWindowContainer> window = MakeWindow("List");
    window->SetSkinSize(wxSize(40, 30));
    FakeItem* first = AddItem(window.get(), 10, 10);
    FakeItem* second = AddItem(window.get(), 10, 10);
    window->Initialize(false);
    window->ShowWindow(false);
    ASSERT_EQ(WINDOW_STATE_SHOWN, window->GetState());
    ASSERT_TRUE(window->GetImpl().IsShown());

    // Every item wants the window hidden: hidden by SmartWindows.
    first->m_Smart = 1;
    second->m_Smart = 1;
    window->RedrawWindow(false, false);
    EXPECT_EQ(WINDOW_STATE_SMART_HIDDEN, window->GetState());
    EXPECT_FALSE(window->GetImpl().IsShown());

    // Still drawn while hidden this way, so that an item can bring it back.
    const int draws = first->m_Draws;
    // The first item still asks for hiding. One item that wants the window shown is enough to
    // bring it back.
    second->m_Smart = 2;
    window->RedrawWindow(false, false);
    EXPECT_GT(first->m_Draws, draws);
    EXPECT_EQ(WINDOW_STATE_SHOWN, window->GetState());
    EXPECT_TRUE(window->GetImpl().IsShown());

    // No wish at all changes nothing.
    first->m_Smart = 0;
    second->m_Smart = 0;
    window->RedrawWindow(false, false);
    EXPECT_EQ(WINDOW_STATE_SHOWN, window->GetState());

    // A hidden window is not drawn at all.
    window->HideWindow(true);
    // The count is taken after hiding, so a draw made by HideWindow() itself would not be mistaken
    // for one made by the redraw.
    const int hiddenDraws = first->m_Draws;
    window->RedrawWindow(false, false);
    EXPECT_EQ(hiddenDraws, first->m_Draws);

    // The Today window is never hidden this way.
    window->ShowWindow(false);
    window->SetState(WINDOW_STATE_TODAY);
    first->m_Smart = 1;
    window->RedrawWindow(false, false);
    EXPECT_EQ(WINDOW_STATE_TODAY, window->GetState());
    EXPECT_TRUE(window->GetImpl().IsShown());
}

// Ticks are handed to OnPaintTimer() directly and the clock moves only by Advance(), so the due
// times can be checked to the millisecond without waiting.
TEST_F(WindowContainerTest, UpdateRatesAndPaintTicks)
{
    ScopedClock clock(wxDateTime(1, wxDateTime::Jan, 2026, 12, 0, 0), 1000000);
    std::unique_ptr<CWindowContainer> window = MakeWindow("Clock");
    window->SetSkinSize(wxSize(40, 30));
    FakeItem* slow = AddItem(window.get(), 10, 10);
    FakeItem* fast = AddItem(window.get(), 10, 10);
    slow->SetUpdateRate(60000);
    fast->SetUpdateRate(1000);
    window->Initialize(false);
    // The shorter of 60000 and 1000 wins, and the first redraw is due at 1000000 + 1000 = 1001000.
    EXPECT_EQ(1000, window->GetEffectiveRate());
    EXPECT_EQ(1001000, window->GetNextRedrawTime());
    EXPECT_TRUE(window->IsPaintTimerRunning());

    // A later layout keeps the rate even when the items changed.
    fast->SetUpdateRate(-1);
    window->Initialize(false);
    EXPECT_EQ(1000, window->GetEffectiveRate());

    window->ShowWindow(false);
    const int draws = fast->m_Draws;
    wxTimer timer(window.get());
    wxTimerEvent tick(timer);
    window->OnPaintTimer(tick);
    EXPECT_EQ(draws, fast->m_Draws); // not yet due
    CClock::Advance(1000);
    window->OnPaintTimer(tick);
    EXPECT_EQ(draws + 1, fast->m_Draws);
    // The clock stands at 1001000 when the redraw happens, and the next one is due 1000 later.
    EXPECT_EQ(1002000, window->GetNextRedrawTime());

    // An item's timer result asks for a redraw of all windows.
    fast->m_TimerResult = EVENT_REDRAW_ALL;
    // The clock has not moved since the last redraw, so the window is not due. The item's timer is
    // asked on this tick nevertheless.
    window->OnPaintTimer(tick);
    EXPECT_EQ(1, m_Services.m_Windows.m_RedrawAllCalls);

    // The skin's own rate 0: every tick redraws.
    std::unique_ptr<CWindowContainer> every = MakeWindow("Every");
    every->SetSkinSize(wxSize(40, 30));
    FakeItem* item = AddItem(every.get(), 10, 10);
    // With rate 0 the due time plays no part: the clock stands still over both ticks below and
    // each of them draws.
    every->SetUpdateRate(0);
    every->Initialize(false);
    every->ShowWindow(false);
    const int before = item->m_Draws;
    every->OnPaintTimer(tick);
    every->OnPaintTimer(tick);
    EXPECT_EQ(before + 2, item->m_Draws);
}

// Follows one window through fading in, fading to the mouse-over alpha and fading out to hidden.
// The alpha depends on the clock and not on the number of ticks, so a single tick after Advance()
// lands on the exact value.
TEST_F(WindowContainerTest, FadesRunOnTheClockWhereTheDesktopCanFade)
{
    CWindowImplOSX::SetCompositedOverride(1);
    m_Services.m_Config.m_FadeDuration.Set("Skin", "Fade", 500);
    m_Services.m_Config.m_TransparencyMouseOver.Set("Skin", "Fade", 0);
    ScopedClock clock(wxDateTime(1, wxDateTime::Jan, 2026, 12, 0, 0), 5000);
    std::unique_ptr<CWindowContainer> window = MakeWindow("Fade");
    window->SetSkinSize(wxSize(40, 30));
    window->Initialize(false);
    ASSERT_TRUE(window->IsNativeTransparency());

    wxTimer timer(window.get());
    wxTimerEvent tick(timer);
    window->ShowWindow(false);
    EXPECT_EQ(0, window->GetCurrentAlpha());
    EXPECT_TRUE(window->IsFadeTimerRunning());
    CClock::Advance(250);
    window->OnFadeTimer(tick);
    // Half of the 500 ms have passed: 255 * 250 / 500 is 127.5, cut to 127.
    EXPECT_EQ(127, window->GetCurrentAlpha());
    CClock::Advance(250);
    window->OnFadeTimer(tick);
    EXPECT_EQ(255, window->GetCurrentAlpha());
    EXPECT_FALSE(window->IsFadeTimerRunning());

    // Towards a mouse-over alpha of 0: the fade stops at 1 and the window
    // stays shown. FadeDelay 0 still waits for the start timer.
    window->StartFade(false);
    EXPECT_TRUE(window->IsFadeStartTimerRunning());
    EXPECT_FALSE(window->IsFadeTimerRunning());
    window->OnFadeStartTimer(tick);
    CClock::Advance(500);
    window->OnFadeTimer(tick);
    EXPECT_EQ(1, window->GetCurrentAlpha());
    EXPECT_EQ(WINDOW_STATE_SHOWN, window->GetState());

    // Hiding fades out and hides at the last step.
    window->HideWindow(false);
    // HideWindow(false) only begins the fade. The state changes with the tick that reaches alpha
    // 0, so code that asks for the state in between still finds the window shown.
    EXPECT_EQ(WINDOW_STATE_SHOWN, window->GetState());
    EXPECT_TRUE(window->GetImpl().IsShown());
    CClock::Advance(500);
    window->OnFadeTimer(tick);
    EXPECT_EQ(0, window->GetCurrentAlpha());
    EXPECT_EQ(WINDOW_STATE_HIDDEN, window->GetState());
    EXPECT_FALSE(window->GetImpl().IsShown());

    // A fade-start timer that fires while the window is not shown starts
    // nothing.
    window->StartFade(true);
    window->OnFadeStartTimer(tick);
    EXPECT_FALSE(window->IsFadeTimerRunning());
}

// A fade duration and two alphas are configured, yet the window must report 0, 255 and 255,
// because the desktop is said to be unable to blend.
TEST_F(WindowContainerTest, WithoutFadingWindowsShowAtFullAlpha)
{
    CWindowImplOSX::SetCompositedOverride(0);
    m_Services.m_Config.m_FadeDuration.Set("Skin", "Flat", 500);
    m_Services.m_Config.m_TransparencyNormal.Set("Skin", "Flat", 100);
    m_Services.m_Config.m_TransparencyMouseOver.Set("Skin", "Flat", 50);
    std::unique_ptr<CWindowContainer> window = MakeWindow("Flat");
    EXPECT_EQ(0, window->GetFadeDuration());
    EXPECT_EQ(255, window->GetNormalAlpha());
    EXPECT_EQ(255, window->GetMouseOverAlpha());
    // Native asked for, but the desktop cannot: the shape is cut instead.
    EXPECT_EQ(TRANSPARENCY_REGION, window->GetTransparencyMode());
    window->SetSkinSize(wxSize(40, 30));
    window->Initialize(false);
    window->ShowWindow(false);
    EXPECT_EQ(255, window->GetCurrentAlpha());
    EXPECT_FALSE(window->IsFadeTimerRunning());
    window->StartFade(false);
    EXPECT_FALSE(window->IsFadeStartTimerRunning());
}
