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
