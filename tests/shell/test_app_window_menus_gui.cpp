// The pop-up menus a person opens on the running program: a right click on
// a desktop window asks the application for the window's menu, which the
// control window builds (the program's menu, or the menu of the item under
// the mouse); a right click on the tray icon gets the program's menu.
#include "AppHarness.h"
#include "CommandIds.h"
#include "ControlWindow.h"
#include "SkinData.h"
#include "TrayIcon.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"
#include "WindowServices.h"
#include "XServerProbe.h"

#include <wx/log.h>
#include <wx/timer.h>

#include <vector>

namespace
{
class WindowMenus : public testing::Test
{
protected:
    void SetUp() override
    {
        CWindowImplOSX::SetCompositedOverride(0);
        ASSERT_TRUE(m_Harness.Start());
    }
    void TearDown() override
    {
        m_Harness.Stop();
        CWindowImplOSX::SetCompositedOverride(-1);
    }

    static CWindowContainer* Window(const wxString& id)
    {
        for (CWindowContainer* window : wxGetApp().m_SkinData->m_Windows)
            if (window && window->GetWindowID() == id)
                return window;
        return nullptr;
    }

    AppHarness m_Harness;
};
} // namespace

TEST_F(WindowMenus, ARightClickOnADesktopWindowGetsTheProgramsMenu)
{
    IWindowServices* services = GetWindowServices();
    ASSERT_NE(services, nullptr);
    for (const char* id : {"Calendar", "Clock"})
    {
        CWindowContainer* window = Window(id);
        ASSERT_NE(window, nullptr) << id;
        // The window's top-left corner holds no item with a menu of its own.
        wxMenu* menu = services->CreateWindowMenu(window, wxPoint(1, 1));
        ASSERT_NE(menu, nullptr) << id;
        EXPECT_NE(menu->FindItem(ID_EXIT), nullptr) << id;
        EXPECT_NE(menu->FindItem(ID_NEW_EVENT), nullptr) << id;
        services->DeleteWindowMenu(menu);
    }
}

TEST_F(WindowMenus, ARightClickOnTheTrayIconGetsTheProgramsMenuWhichGoesBackAfterwards)
{
    CTrayIcon* tray = wxGetApp().m_TrayIcon;
    ASSERT_NE(tray, nullptr);
    for (int click = 0; click < 2; ++click)
    {
        wxMenu* menu = tray->GetPopupMenu();
        ASSERT_NE(menu, nullptr) << click;
        EXPECT_NE(menu->FindItem(ID_EXIT), nullptr) << click;
        EXPECT_NE(menu->FindItem(ID_OPTIONS), nullptr) << click;
        // Once the pop-up is over the icon hands the menu back.
        m_Harness.Pump();
    }
}

namespace
{
// Every message of the toolkit's log, the debug ones too (which the
// toolkit otherwise writes to stderr), and the program's log lines, which
// go through it, for the length of a scope.
class ToolkitMessages : public wxLog
{
public:
    ToolkitMessages() : m_Previous(wxLog::SetActiveTarget(this)) {}
    ~ToolkitMessages() override { wxLog::SetActiveTarget(m_Previous); }
    std::vector<wxString> m_Lines;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        m_Lines.push_back(message);
    }

private:
    wxLog* m_Previous;
};

// The pop-up menus the server shows: mapped windows that no window manager
// places (override-redirect), other than the program's skin windows.
std::vector<wxRect> MenusOnScreen()
{
    std::vector<wxRect> menus;
    Display* display = xprobe::XDisplay();
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return menus;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
            !attributes.override_redirect || attributes.width < 40 || attributes.height < 40)
            continue;
        menus.push_back(xprobe::QueryWindow(children[i]).rect);
    }
    if (children)
        XFree(children);
    return menus;
}
} // namespace

// A right click on a desktop window, as a person makes it: the menu opens at
// the pointer, the toolkit has nothing to complain about, and the skin is
// not read again for it.
TEST_F(WindowMenus, ARightClickOpensTheMenuAtThePointerQuietlyAndReadsNoSkin)
{
    CWindowContainer* clock = Window("Clock");
    ASSERT_NE(clock, nullptr);
    const unsigned long xid = clock->GetImpl().GetXWindow();
    ASSERT_TRUE(xprobe::WaitFor([&] { return xprobe::QueryWindow(xid).mapped; }));
    const wxRect place = xprobe::QueryWindow(xid).rect;
    const wxPoint at(place.x + 10, place.y + place.height - 8);

    std::vector<wxRect> seen;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   seen = MenusOnScreen();
                   if (!seen.empty())
                   {
                       watch.Stop();
                       xprobe::XDoTool("key Escape");
                   }
               });
    ToolkitMessages messages;
    ASSERT_TRUE(xprobe::XDoTool(wxString::Format("mousemove %i %i", at.x, at.y)));
    xprobe::PumpFor(200);
    watch.Start(50);
    ASSERT_TRUE(xprobe::XDoTool("click 3"));
    xprobe::WaitFor([&] { return !seen.empty(); }, 5000);
    watch.Stop();
    xprobe::PumpFor(300);

    ASSERT_EQ(seen.size(), 1u) << "no menu";
    EXPECT_NEAR(seen[0].x, at.x, 4);
    EXPECT_NEAR(seen[0].y, at.y, 4);
    // What the program and the toolkit logged meanwhile.
    for (const wxString& line : messages.m_Lines)
    {
        EXPECT_FALSE(line.Contains("ClientToScreen")) << line;
        EXPECT_FALSE(line.Contains("Reading skin")) << line;
    }
}
