// The pop-up menu class: what its two append functions make of their
// arguments, and how its menus keep the tooltip window quiet while they live.
#include "ContextMenu.h"
#include "ItemTestSupport.h"

#include "Config.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <memory>

namespace
{
class ContextMenuTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { wxFileSystem::AddHandler(new wxArchiveFSHandler); }

    void SetUp() override
    {
        m_Services.m_Config = &m_Config;
        // A resource archive with one icon.
        const wxString resources = m_Services.GetPath(PATH_RESOURCES);
        ASSERT_TRUE(wxFileName::Mkdir(resources, 0700, wxPATH_MKDIR_FULL));
        wxImage image(16, 16);
        image.InitAlpha();
        wxMemoryOutputStream png;
        ASSERT_TRUE(image.SaveFile(png, wxBITMAP_TYPE_PNG));
        std::string bytes(png.GetLength(), '\0');
        png.CopyTo(&bytes[0], bytes.size());
        wxFFileOutputStream file(resources + "resources.zrc", "wb");
        wxZipOutputStream zip(file);
        ASSERT_TRUE(zip.PutNextEntry("res/icons/add.png"));
        zip.Write(bytes.data(), bytes.size());
        ASSERT_TRUE(zip.Close());
        ASSERT_TRUE(file.Close());
    }

    FakeCoreServices m_Services;
    CConfig m_Config{false};
    FakeItemServices m_Items;
};

TEST_F(ContextMenuTest, ItemsCarryLabelIconCheckAndWindow)
{
    CContextMenu menu;
    FakeItemWindow window;
    window.m_SkinName = "Skin";
    window.m_WindowID = "Schedule.2";

    wxMenuItem* plain = CContextMenu::AppendMenuItem(&menu, 102, "New event", wxString(), "Ctrl-N", false, nullptr);
    wxMenuItem* pictured = CContextMenu::AppendMenuItem(&menu, 105, "New task", "add.png", wxString(), false, nullptr);
    wxMenuItem* missing =
        CContextMenu::AppendMenuItem(&menu, 130, "Current Month", "no-such-icon.png", wxString(), false, nullptr);
    wxMenuItem* check = CContextMenu::AppendMenuItem(&menu, 400, "Work", wxString(), wxString(), true, nullptr);
    wxMenuItem* day = CContextMenu::AppendMenuItem(&menu, 148, "Next Day", wxString(), wxString(), false, &window);

    ASSERT_EQ(menu.GetMenuItemCount(), 5u);
    EXPECT_EQ(menu.FindItemByPosition(0), plain);
    // The shortcut text never shows.
    EXPECT_EQ(plain->GetItemLabel(), "New event");
    EXPECT_FALSE(plain->GetBitmap().IsOk());
    EXPECT_TRUE(pictured->GetBitmap().IsOk());
    EXPECT_FALSE(missing->GetBitmap().IsOk());

    // A check item starts unchecked and is checked by id afterwards.
    EXPECT_TRUE(check->IsCheckable());
    EXPECT_FALSE(plain->IsCheckable());
    EXPECT_FALSE(menu.IsChecked(400));
    menu.Check(400, true);
    EXPECT_TRUE(menu.IsChecked(400));

    // The window's id rides along as help text, for the day commands.
    EXPECT_EQ(day->GetHelp(), "Schedule.2");
    EXPECT_EQ(plain->GetHelp(), "");
}

TEST_F(ContextMenuTest, DisabledShortcutsChangeNothing)
{
    for (bool disabled : {false, true})
    {
        m_Config.m_DisableShortcuts.m_Value = disabled;
        CContextMenu menu;
        wxMenuItem* item = CContextMenu::AppendMenuItem(&menu, 117, "Exit", wxString(), "Ctrl-Q", false, nullptr);
        EXPECT_EQ(item->GetItemLabel(), "Exit");
        EXPECT_EQ(item->GetItemLabelText(), "Exit");
    }
}

TEST_F(ContextMenuTest, SubmenusBelongToTheirMenuAndCarryTheirIcon)
{
    wxMenu plain; // works on any menu
    wxMenu* submenu = new wxMenu;
    submenu->Append(131, "Next Month");
    CContextMenu::AppendSubMenu(&plain, "Choose month", "add.png", submenu);
    ASSERT_EQ(plain.GetMenuItemCount(), 1u);
    wxMenuItem* item = plain.FindItemByPosition(0);
    EXPECT_EQ(item->GetSubMenu(), submenu);
    EXPECT_EQ(item->GetItemLabel(), "Choose month");
    EXPECT_TRUE(item->GetBitmap().IsOk());
    EXPECT_NE(plain.FindItem(131), nullptr);
}

TEST_F(ContextMenuTest, MenusKeepTheTooltipWindowQuietWhileTheyLive)
{
    // Without a tooltip window nothing is asked of it.
    {
        CContextMenu menu;
    }
    EXPECT_EQ(m_Items.m_Disables, 0);
    EXPECT_EQ(m_Items.m_EnableCount, 0);

    m_Items.m_HasTooltipWindow = true;
    {
        CContextMenu* menu = new CContextMenu;
        EXPECT_EQ(m_Items.m_EnableCount, -1);
        // A submenu made as a context menu adds a level of its own.
        CContextMenu* submenu = new CContextMenu;
        CContextMenu::AppendSubMenu(menu, "Events", wxString(), submenu);
        EXPECT_EQ(m_Items.m_EnableCount, -2);
        delete menu;
    }
    EXPECT_EQ(m_Items.m_EnableCount, 0);
    EXPECT_EQ(m_Items.m_Disables, 2);

    // A menu made while no tooltip window existed gives nothing back.
    m_Items.m_HasTooltipWindow = false;
    CContextMenu* early = new CContextMenu;
    m_Items.m_HasTooltipWindow = true;
    delete early;
    EXPECT_EQ(m_Items.m_EnableCount, 1);
}

TEST_F(ContextMenuTest, TheScriptItemsFlagStaysOnceSet)
{
    CContextMenu menu;
    EXPECT_FALSE(menu.HasScriptItems());
    menu.SetScriptItems();
    EXPECT_TRUE(menu.HasScriptItems());
}
} // namespace
