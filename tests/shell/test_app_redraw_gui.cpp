// Redraw, placement and lookup of the desktop windows, on displays of a fixed
// size: windows without a stored place stack in the middle from y = 100; a
// stored place, the screen edge it was anchored to, growing upwards and the
// link to the window above; the everything-hidden question; FindWindows;
// after a change of the store, only the windows that show what changed.
// The windows are the default skin's (Prismatica: Calendar 292 x 340 and
// Clock 186 x 78), made by the real start-up.
#include "AppHarness.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "ControlWindow.h"
#include "Displays.h"
#include "ListServices.h"
#include "SkinData.h"
#include "TrayIcon.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"
#include "WindowManager.h"
#include "WindowTooltip.h"

namespace
{
class Redraw : public testing::Test
{
protected:
    void SetUp() override
    {
        CWindowImplOSX::SetCompositedOverride(0);
        UseDisplays({{wxRect(0, 0, 1440, 900), wxRect(0, 25, 1440, 875)}});
        ASSERT_TRUE(m_Harness.Start());
        CVantorelle& app = wxGetApp();
        m_Calendar = Window("Calendar");
        m_Clock = Window("Clock");
        ASSERT_NE(m_Calendar, nullptr);
        ASSERT_NE(m_Clock, nullptr);
        app.m_WindowManager->UpdateScreenSize();
        // The first start stored the places it laid out; these tests start
        // from windows without a stored place.
        app.m_WindowManager->Clear();
        app.m_Config->m_CheckHiddenWindows.m_Value = false;
    }
    void TearDown() override
    {
        m_Harness.Stop();
        CDisplays::SetAreas(nullptr);
        CWindowImplOSX::SetCompositedOverride(-1);
    }

    void UseDisplays(const std::vector<CDisplays::Area>& areas)
    {
        m_Areas = areas;
        CDisplays::SetAreas(&m_Areas);
    }
    static CWindowContainer* Window(const wxString& id)
    {
        for (CWindowContainer* window : wxGetApp().m_SkinData->m_Windows)
            if (window->GetWindowID() == id)
                return window;
        return nullptr;
    }
    static void Store(CWindowContainer* window, const wxPoint& place, int edge = 0, const wxString& link = "")
    {
        CWindowManager* layout = wxGetApp().m_WindowManager;
        layout->SetPosition(window->GetSkinName(), window->GetWindowID(), place);
        layout->SetEdge(window->GetSkinName(), window->GetWindowID(), edge);
        layout->SetLink(window->GetSkinName(), window->GetWindowID(), link);
    }

    AppHarness m_Harness;
    std::vector<CDisplays::Area> m_Areas;
    CWindowContainer* m_Calendar = nullptr;
    CWindowContainer* m_Clock = nullptr;
};
} // namespace

TEST_F(Redraw, WindowsWithoutAStoredPlaceStackDownTheMiddle)
{
    // In drawing order, from y = 100, each centred across the display (one
    // tall enough for the whole stack: nothing is pulled onto it).
    UseDisplays({{wxRect(0, 0, 1440, 1600), wxRect(0, 25, 1440, 1575)}});
    wxGetApp().m_WindowManager->UpdateScreenSize();
    for (int run = 0; run < 2; ++run)
    {
        wxGetApp().RedrawAll(false, false);
        int y = 100;
        for (CWindowContainer* window : wxGetApp().m_SkinData->m_Windows)
        {
            EXPECT_EQ(window->GetPosition(), wxPoint((1440 - window->GetSize().x) / 2, y)) << window->GetWindowID();
            y += window->GetSize().y;
        }
    }
    EXPECT_EQ(m_Calendar->GetSize(), wxSize(292, 340));
    EXPECT_EQ(m_Clock->GetSize(), wxSize(186, 78));
}

TEST_F(Redraw, TheTodayWindowKeepsItsPlaceBelowTheStackInEveryRedraw)
{
    // A month change redraws only the windows that show the month; those it
    // leaves alone still hold their places, so the Today window (shown, no
    // stored place) stays below the last window instead of moving onto one.
    CVantorelle& app = wxGetApp();
    // A display tall enough for the whole stack: nothing is pulled onto it.
    UseDisplays({{wxRect(0, 0, 1440, 1600), wxRect(0, 25, 1440, 1575)}});
    app.m_WindowManager->UpdateScreenSize();
    CWindowContainer* today = app.m_SkinData->m_Today;
    ASSERT_NE(today, nullptr);
    app.m_ControlWindow->ShowTodayWindow(false);
    int bottom = 100;
    bool someWindowIgnoresTheMonth = false;
    for (CWindowContainer* window : app.m_SkinData->m_Windows)
    {
        bottom += window->GetSize().y;
        someWindowIgnoresTheMonth = someWindowIgnoresTheMonth || !window->RedrawOnMonthChange();
    }
    ASSERT_TRUE(someWindowIgnoresTheMonth);
    for (bool monthChangeOnly : {false, true, false})
    {
        app.RedrawAll(false, monthChangeOnly);
        EXPECT_EQ(today->GetPosition(), wxPoint((1440 - today->GetSize().x) / 2, bottom)) << monthChangeOnly;
    }
}

TEST_F(Redraw, StoredPlacesEdgesGrowingUpwardsAndLinks)
{
    struct Case
    {
        const char* name;
        wxPoint calendarPlace;
        int calendarEdge;
        bool clockGrowsUp;
        wxPoint clockPlace;
        bool linked; // the clock hangs below the calendar
        bool keepOnScreen;
        wxPoint calendarExpected;
        wxPoint clockExpected;
    };
    const int calendar = m_Calendar->GetSize().y;
    const Case cases[] = {
        {"stored places", {40, 60}, 0, false, {500, 600}, false, true, {40, 60}, {500, 600}},
        // Right edge of the client area (0, 25, 1440, 875): 1440 - 292 - 1.
        {"right and top edges", {900, 300}, 4 | 2, false, {500, 600}, false, true, {1147, 25}, {500, 600}},
        {"edges need KeepOnScreen", {900, 300}, 4 | 2, false, {500, 600}, false, false, {900, 300}, {500, 600}},
        // The clock stored at y = 800 grows upwards: its top at 800 - 78.
        {"grows upwards", {40, 60}, 0, true, {500, 800}, false, true, {40, 60}, {500, 722}},
        // Linked below the calendar: the clock keeps its x and hangs below.
        {"hangs below its link", {40, 60}, 0, false, {500, 800}, true, true, {40, 60}, {500, 60 + calendar}},
        // Growing upwards pushes the window above it up to rest on it.
        {"pushes the stack up", {40, 60}, 0, true, {500, 800}, true, true, {40, 722 - calendar}, {500, 722}},
    };
    CVantorelle& app = wxGetApp();
    for (const Case& c : cases)
    {
        app.m_Config->m_KeepOnScreen.m_Value = c.keepOnScreen;
        app.m_Config->m_GrowUpwards.Set(m_Clock->GetSkinName(), m_Clock->GetWindowID(), c.clockGrowsUp);
        Store(m_Calendar, c.calendarPlace, c.calendarEdge);
        Store(m_Clock, c.clockPlace, 0, c.linked ? m_Calendar->GetWindowKey() : wxString());
        app.RedrawAll(false, false);
        EXPECT_EQ(m_Calendar->GetPosition(), c.calendarExpected) << c.name;
        EXPECT_EQ(m_Clock->GetPosition(), c.clockExpected) << c.name;
    }
}

TEST_F(Redraw, EdgeOfAnotherDisplayIsNotApplied)
{
    UseDisplays({{wxRect(0, 0, 1440, 900), wxRect(0, 25, 1440, 875)},
                 {wxRect(1440, 0, 1280, 1024), wxRect(1440, 0, 1280, 1024)}});
    CVantorelle& app = wxGetApp();
    app.m_WindowManager->UpdateScreenSize();
    // Anchored to display 1's right edge, but now lying on display 0.
    Store(m_Calendar, wxPoint(100, 300), 4 | (1 << 16));
    wxPoint start(0, 0);
    app.RedrawOne(m_Calendar, false, start);
    EXPECT_EQ(m_Calendar->GetPosition(), wxPoint(100, 300));
    // On display 1 it is applied: 1440 + 1280 - 292 - 1.
    Store(m_Calendar, wxPoint(1600, 300), 4 | (1 << 16));
    wxPoint next(0, 0);
    app.RedrawOne(m_Calendar, false, next);
    EXPECT_EQ(m_Calendar->GetPosition(), wxPoint(2427, 300));
}

TEST_F(Redraw, EverythingHiddenIsAskedOnlyForAFullRedraw)
{
    CVantorelle& app = wxGetApp();
    app.m_Config->m_CheckHiddenWindows.m_Value = true;
    // No menu-bar or Dock icon is shown either (a shown icon counts as
    // something visible).
    app.m_Config->m_ShowTrayIcon.m_Value = false;
    app.m_Config->m_ShowDockIcon.m_Value = false;
    for (CWindowContainer* window : app.m_SkinData->m_Windows)
        app.m_Config->m_WindowVisible.Set(window->GetSkinName(), window->GetWindowID(), false);

    m_Harness.m_Shown.clear();
    app.RedrawAll(false, true);
    EXPECT_TRUE(m_Harness.m_Shown.empty());

    // No: every window is made visible again, and stays so.
    m_Harness.m_Answers = {wxID_NO};
    app.RedrawAll(false, false);
    ASSERT_EQ(m_Harness.m_Shown.size(), 1u);
    EXPECT_EQ(m_Harness.m_Shown[0].heading, "Everything is hidden.");
    for (CWindowContainer* window : app.m_SkinData->m_Windows)
    {
        EXPECT_TRUE(app.m_Config->m_WindowVisible.Get(window->GetSkinName(), window->GetWindowID()));
        EXPECT_TRUE(window->GetImpl().IsShown());
    }

    // Yes: the question is not asked again.
    for (CWindowContainer* window : app.m_SkinData->m_Windows)
        app.m_Config->m_WindowVisible.Set(window->GetSkinName(), window->GetWindowID(), false);
    m_Harness.m_Answers = {wxID_YES};
    app.RedrawAll(false, false);
    EXPECT_FALSE(app.m_Config->m_CheckHiddenWindows.m_Value);
    for (CWindowContainer* window : app.m_SkinData->m_Windows)
        EXPECT_FALSE(window->GetImpl().IsShown());
    m_Harness.m_Shown.clear();
    app.RedrawAll(false, false);
    EXPECT_TRUE(m_Harness.m_Shown.empty());
}

namespace
{
// Takes the icons' pictures instead of the desktop's tray.
class TraySink : public ITrayIconSink
{
public:
    void SetIcon(bool dock, const wxBitmap&, const wxString&) override { ++(dock ? m_Dock : m_Tray); }
    void RemoveIcon(bool) override {}
    int m_Tray = 0;
    int m_Dock = 0;
};
} // namespace

TEST_F(Redraw, EverythingHiddenCountsOnlyWhatTheUserCanSeeAndClick)
{
    // The Dock icon is a stand-in that shows nothing, and a tray icon on a
    // desktop without a tray (the bare X server here) is not seen either.
    CVantorelle& app = wxGetApp();
    struct Case
    {
        const char* name;
        bool showTray;
        bool showDock;
        bool trayOnDesktop; // a sink that plays a desktop's tray
        bool asked;
    };
    const Case cases[] = {
        {"tray icon without a tray", true, false, false, true},
        {"Dock icon only", false, true, false, true},
        {"both, no tray", true, true, false, true},
        {"tray icon in a tray", true, false, true, false},
    };
    class DesktopTray : public ITrayIconSink
    {
    public:
        void SetIcon(bool, const wxBitmap&, const wxString&) override {}
        void RemoveIcon(bool) override {}
        bool IsTrayAvailable() const override { return true; }
    } tray;
    for (const Case& c : cases)
    {
        CTrayIcon::SetIconSink(c.trayOnDesktop ? &tray : nullptr);
        app.m_Config->m_CheckHiddenWindows.m_Value = true;
        app.m_Config->m_ShowTrayIcon.m_Value = c.showTray;
        app.m_Config->m_ShowDockIcon.m_Value = c.showDock;
        for (CWindowContainer* window : app.m_SkinData->m_Windows)
            app.m_Config->m_WindowVisible.Set(window->GetSkinName(), window->GetWindowID(), false);
        m_Harness.m_Shown.clear();
        m_Harness.m_Answers = {wxID_NO};
        app.RedrawAll(false, false);
        EXPECT_EQ(!m_Harness.m_Shown.empty(), c.asked) << c.name;
    }
    CTrayIcon::SetIconSink(nullptr);
}

TEST_F(Redraw, IconsTooltipAndAlarmWindowsTakePartInAFullRedraw)
{
    CVantorelle& app = wxGetApp();
    TraySink sink;
    CTrayIcon::SetIconSink(&sink);
    ASSERT_NE(app.m_TrayIcon, nullptr);
    ASSERT_NE(app.m_DockIcon, nullptr);
    EXPECT_FALSE(app.m_TrayIcon->IsDock());
    EXPECT_TRUE(app.m_DockIcon->IsDock());
    EXPECT_EQ(GetListServices(), static_cast<IListServices*>(&app));

    // The default skin defines the tooltip and alarm windows.
    ASSERT_TRUE(app.HasAlarmWindow());
    ASSERT_TRUE(app.HasTooltipWindow());
    CWindowTooltip* tooltip = app.m_SkinData->m_Tooltip;
    EXPECT_TRUE(app.GetAlarmGUIDs().IsEmpty());
    EXPECT_TRUE(app.GetVisibleAlarmGUIDs().IsEmpty());

    // A menu-bar icon in the tray (the sink plays a desktop's tray) counts
    // as something visible: nothing is asked while it is shown, even with
    // every window hidden. The Dock stand-in shows nothing and does not.
    struct Case
    {
        bool tray, dock, asked;
    };
    const Case cases[] = {{true, false, false}, {false, true, true}, {false, false, true}};
    app.m_Config->m_CheckHiddenWindows.m_Value = true;
    for (const Case& c : cases)
    {
        for (CWindowContainer* window : app.m_SkinData->m_Windows)
            app.m_Config->m_WindowVisible.Set(window->GetSkinName(), window->GetWindowID(), false);
        app.m_Config->m_ShowTrayIcon.m_Value = c.tray;
        app.m_Config->m_ShowDockIcon.m_Value = c.dock;
        m_Harness.m_Shown.clear();
        m_Harness.m_Answers = {wxID_NO};
        tooltip->SetTrayTooltip(nullptr);
        app.RedrawAll(false, false);
        EXPECT_EQ(c.asked, !m_Harness.m_Shown.empty()) << c.tray << c.dock;
        // The tray tooltip is built on every full redraw (today's events, or
        // an empty list), and the tooltip is enabled again afterwards.
        EXPECT_NE(tooltip->GetTrayTooltip(), nullptr) << c.tray << c.dock;
        EXPECT_EQ(tooltip->GetDisableCount(), 0);
    }
    EXPECT_GT(sink.m_Tray, 0);

    // A month change redraws the month windows only: no tooltip is built.
    tooltip->SetTrayTooltip(nullptr);
    app.RedrawAll(false, true);
    EXPECT_EQ(tooltip->GetTrayTooltip(), nullptr);
    CTrayIcon::SetIconSink(nullptr);
}

TEST_F(Redraw, FindWindowsByReference)
{
    struct Case
    {
        const char* id;
        std::vector<wxString> found;
    };
    const Case cases[] = {
        {"Calendar", {"Calendar"}},
        {"calendar", {"Calendar"}},
        {"Prismatica::Clock", {"Clock"}},
        {"prismatica::Clock", {"Clock"}},
        {"Duskline4::Clock", {}},
        {"Clock.2", {}},
        {"Nothing", {}},
        {"Today.3", {"Today"}},
    };
    for (const Case& c : cases)
    {
        std::vector<wxString> ids;
        for (CWindowContainer* window : wxGetApp().FindWindows(c.id))
            ids.push_back(window->GetWindowID());
        EXPECT_EQ(ids, c.found) << c.id;
    }
}

// After the store merged a change, a window is drawn again only when it
// showed or shows now a record the change touched; a change the store
// cannot name draws every window.
TEST_F(Redraw, AfterAStoreChangeOnlyTheWindowsShowingItAreDrawn)
{
    CVantorelle& app = wxGetApp();
    CCalendarManager* store = app.m_CalendarManager;
    ASSERT_NE(store, nullptr);
    // Placed windows: one without a place would have all stacked again.
    int y = 100;
    for (CWindowContainer* window : app.m_SkinData->m_Windows)
    {
        Store(window, wxPoint(100, y));
        y += window->GetSize().y;
    }
    const wxString today = CClock::Today().Format("%Y%m%d");
    const wxString later = (CClock::Today() + wxDateSpan::Years(5)).Format("%Y%m%d");
    auto event = [](const wxString& uid, const wxString& summary, const wxString& day)
    {
        return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\nDTSTART:" + day +
               "T100000\r\nDTEND:" + day + "T110000\r\nEND:VEVENT\r\n";
    };
    auto merge = [store](const wxString& item)
    {
        store->AddComponent(icalcomponent_new_from_string(item.utf8_str()), CHandlerArray(),
                            CCalendarManager::ADD_OVERWRITE);
        bool written = true;
        return store->FlushComponents(written);
    };
    // The first items of an empty store come in as a whole: one is stored
    // before the changes are counted.
    ASSERT_TRUE(merge(event("first", "First", later)));
    app.RedrawAll(false, false);
    const struct
    {
        const char* name;
        wxString item; // handed in and merged; empty: the store is cleared
        bool calendarDrawn;
    } cases[] = {
        {"an event of today", event("shown", "Shown", today), true},
        {"an event five years on", event("later", "Later", later), false},
        {"the event of today changed", event("shown", "Shown again", today), true},
        {"the event five years on changed", event("later", "Later again", later), false},
        {"the store cleared", wxString(), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::map<CWindowContainer*, long long> before;
        for (CWindowContainer* window : app.m_SkinData->m_Windows)
            before[window] = window->GetDrawCount();
        if (c.item.empty())
            store->Clear(wxString(), false);
        else
            ASSERT_TRUE(merge(c.item));
        app.RedrawChanged();
        EXPECT_EQ(m_Calendar->GetDrawCount() > before[m_Calendar], c.calendarDrawn);
        EXPECT_EQ(m_Clock->GetDrawCount() > before[m_Clock], c.item.empty()) << "the clock shows no item";
        EXPECT_TRUE(store->GetChanges().Empty());
    }
}

// A window that asks to be laid out again (a list whose build in steps
// ended) is the one drawn again, placed where a redraw of all would place
// it, with or without a stored place.
TEST_F(Redraw, AWindowAskingForItsLayoutIsTheOneDrawnAgain)
{
    CVantorelle& app = wxGetApp();
    for (const bool placed : {true, false})
    {
        SCOPED_TRACE(placed);
        app.m_WindowManager->Clear();
        if (placed)
        {
            Store(m_Calendar, wxPoint(100, 100));
            Store(m_Clock, wxPoint(100, 500));
        }
        app.RedrawAll(false, false);
        const long long calendar = m_Calendar->GetDrawCount();
        const long long clock = m_Clock->GetDrawCount();
        m_Calendar->RequestLayout();
        m_Harness.Pump();
        const wxPoint place = m_Calendar->GetPosition();
        EXPECT_GT(m_Calendar->GetDrawCount(), calendar);
        EXPECT_EQ(m_Clock->GetDrawCount(), clock);
        app.RedrawAll(false, false);
        EXPECT_EQ(m_Calendar->GetPosition(), place);
    }
}

