// The options dialog in the running program: opened from the menu ids, the
// preferences id and a script, one dialog at a time; Cancel leaves the
// settings file as it was and undoes the opacity preview; OK writes and asks
// for the refresh that keeps the calendars; "Reset all settings". With the
// variable VT_SCREENSHOTS naming a folder, every page is saved there in the
// look of the desktop (GTK_THEME=Adwaita:dark gives the dark one).
#include "AppHarness.h"
#include "BitmapPanel.h"
#include "CommandIds.h"
#include "Config.h"
#include "ControlWindow.h"
#include "DialogOptions.h"
#include "DialogSkinSettings.h"
#include "HoverButton.h"
#include "OptionsTestSupport.h"
#include "ProgramDialogs.h"
#include "SkinData.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"
#include "WindowImplOSXHelpers.h"
#include "XServerProbe.h"

#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <lauxlib.h>

namespace
{
CDialogOptions* OpenOptions(int id = ID_OPTIONS)
{
    wxCommandEvent command(wxEVT_MENU, id);
    wxGetApp().m_ControlWindow->OnCommand(command);
    return dynamic_cast<CDialogOptions*>(wxWindow::FindWindowByName("Options"));
}

int OpenDialogs()
{
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetName() == "Options" && !wxPendingDelete.Member(window))
            ++count;
    return count;
}

// The alpha the native window of a skin window has now.
int NativeAlpha(CWindowContainer* window)
{
    CSkinFrame* frame = dynamic_cast<CSkinFrame*>(window->GetImpl().GetNativeWindow());
    return frame ? frame->GetAlpha() : -1;
}

// The settings file without the lines the dialog's geometry may change.
std::string WithoutGeometry(const std::string& text)
{
    std::string kept;
    size_t start = 0;
    bool inOptions = false;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] == '[')
            inOptions = line == "[OverriddenSettings/Dialog/Options]";
        else if (!inOptions)
            kept += line + "\n";
        start = end + 1;
    }
    return kept;
}

class OptionsInProgram : public testing::Test
{
protected:
    void SetUp() override { RegisterProgramDialogs(); }
    void TearDown() override
    {
        if (wxWindow* open = wxWindow::FindWindowByName("Options"))
            open->Destroy();
        m_Harness.Pump();
        SetShellDialogs(nullptr);
    }
    AppHarness m_Harness;
};
} // namespace

TEST_F(OptionsInProgram, OneDialogReachedFromEveryEntry)
{
    ASSERT_TRUE(m_Harness.Start());
    CDialogOptions* first = OpenOptions(ID_OPTIONS);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsShown());
    EXPECT_TRUE(first->GetTitle().StartsWith("Options .:. Vantorelle"));
    first->SwitchPage(CDialogOptions::PAGE_ADVANCED);
    first->GetSearchText()->ChangeValue("kept");

    // The preferences id and a script raise the same dialog with its edits.
    EXPECT_EQ(OpenOptions(wxID_PREFERENCES), first);
    CVantorelle& app = wxGetApp();
    ASSERT_NE(app.m_LuaState, nullptr);
    ASSERT_EQ(luaL_dostring(app.m_LuaState, "Vantorelle_OpenDialog('Options')"), 0);
    m_Harness.Pump();
    EXPECT_EQ(wxWindow::FindWindowByName("Options"), first);
    EXPECT_EQ(OpenDialogs(), 1);
    EXPECT_EQ(first->GetSearchText()->GetValue(), "kept");
    EXPECT_EQ(first->GetVisiblePage(), first->GetAdvancedPanel());

    // A settings refresh started elsewhere closes it.
    app.RefreshSettings(false);
    m_Harness.Pump();
    EXPECT_EQ(OpenDialogs(), 0);
}

TEST_F(OptionsInProgram, CancelLeavesTheSettingsAndTheOpacity)
{
    Desktop desktop(true);
    ASSERT_TRUE(m_Harness.Start());
    CVantorelle& app = wxGetApp();
    ASSERT_NE(app.m_SkinData, nullptr);
    std::vector<CWindowContainer*> windows;
    for (CWindowContainer* window : app.m_SkinData->m_Windows)
        if (window->GetImpl().IsShown())
            windows.push_back(window);
    ASSERT_FALSE(windows.empty());
    app.m_Config->Save(true);
    const std::string before = ReadFile(m_Harness.SettingsFile());

    for (const char* way : {"cancel", "close box"})
    {
        CDialogOptions* dialog = OpenOptions();
        ASSERT_NE(dialog, nullptr);
        wxSlider* normal = dynamic_cast<wxSlider*>(dialog->FindWindow(1101));
        ASSERT_TRUE(normal->IsEnabled());
        normal->SetValue(128);
        dialog->UpdateControls();
        for (CWindowContainer* window : windows)
            EXPECT_EQ(NativeAlpha(window), 128) << way;
        // Edits on every page and in the grid, all dropped.
        dynamic_cast<wxCheckBox*>(dialog->FindWindow(1005))->SetValue(true);
        dialog->GetAdvancedGrid()->SetPropertyValue("Snap distance", 99);
        dialog->GetAdvancedGrid()->SetPropertyValue("Time format", "%H");
        if (std::string(way) == "cancel")
        {
            wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
            dialog->OnCancel(cancel);
        }
        else
            dialog->Close();
        m_Harness.Pump();
        for (CWindowContainer* window : windows)
            EXPECT_EQ(NativeAlpha(window), window->GetNormalAlpha()) << way;
        EXPECT_EQ(OpenDialogs(), 0) << way;
        const std::string after = ReadFile(m_Harness.SettingsFile());
        EXPECT_EQ(WithoutGeometry(after), WithoutGeometry(before)) << way;
        EXPECT_NE(after.find("[OverriddenSettings/Dialog/Options]"), std::string::npos) << way;
        EXPECT_TRUE(app.m_Config->m_TimeFormat.m_Value.empty());
    }
}

TEST_F(OptionsInProgram, OkWritesAndRefreshesKeepingTheCalendars)
{
    ASSERT_TRUE(m_Harness.Start());
    CVantorelle& app = wxGetApp();
    SkinData* skinsBefore = app.m_SkinData;
    CDialogOptions* dialog = OpenOptions();
    ASSERT_NE(dialog, nullptr);
    dynamic_cast<wxCheckBox*>(dialog->FindWindow(1005))->SetValue(true);
    dialog->GetAdvancedGrid()->SetPropertyValue("Snap distance", 23);
    const size_t calendars = app.m_Config->m_CalendarNames.size();
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->OnOK(ok);
    // Written before the refresh runs.
    const std::string written = ReadFile(m_Harness.SettingsFile());
    EXPECT_NE(written.find("LockWindows=1"), std::string::npos);
    EXPECT_NE(written.find("SnapDistance=23"), std::string::npos);
    m_Harness.Pump(10);
    EXPECT_EQ(OpenDialogs(), 0);
    // The refresh ran: a new skin set, the same calendars.
    EXPECT_NE(app.m_SkinData, skinsBefore);
    EXPECT_EQ(app.m_Config->m_SnapDistance.Get(wxEmptyString, wxEmptyString), 23);
    EXPECT_EQ(app.m_Config->m_CalendarNames.size(), calendars);
    EXPECT_NE(m_Harness.LogText().find("Opening the options dialog took"), wxString::npos);
}

TEST_F(OptionsInProgram, MoreSettingsOpensTheWindowsSettingsDialog)
{
    ASSERT_TRUE(m_Harness.Start());
    CVantorelle& app = wxGetApp();
    ASSERT_NE(app.m_SkinData, nullptr);
    ASSERT_FALSE(app.m_SkinData->m_Windows.empty());
    CWindowContainer* window = app.m_SkinData->m_Windows[0];
    const wxString skin = window->GetSkinName();
    const wxString id = window->GetWindowID();
    SkinData* skinsBefore = app.m_SkinData;
    wxCommandEvent command(wxEVT_MENU, ID_WINDOW_SETTINGS_FIRST);
    app.m_ControlWindow->OnCommand(command);
    CDialogSkinSettings* dialog = dynamic_cast<CDialogSkinSettings*>(wxWindow::FindWindowByName("SkinSettings"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), skin + " - " + id + " .:. " + CVantorelle::GetApplicationTitle());
    EXPECT_EQ(dialog->m_Skin, skin);
    EXPECT_EQ(dialog->m_WindowID, id);
    EXPECT_EQ(dialog->m_Pages & 0x1F, 0x1F);
    // A second request raises the one that is open.
    app.m_ControlWindow->OnCommand(command);
    int open = 0;
    for (wxWindow* top : wxTopLevelWindows)
        open += top->GetName() == "SkinSettings" && !wxPendingDelete.Member(top);
    EXPECT_EQ(open, 1);

    dialog->GetSettingsGrid()->SetPropertyValue("Scale", 90L);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->GetEventHandler()->ProcessEvent(ok);
    // Saved at once, then the full refresh builds the windows anew.
    EXPECT_NE(ReadFile(m_Harness.SettingsFile()).find("WindowScale=90"), std::string::npos);
    m_Harness.Pump(10);
    EXPECT_NE(app.m_SkinData, skinsBefore);
    EXPECT_EQ(app.m_Config->m_WindowScale.Get(skin, id), 90);
}

TEST_F(OptionsInProgram, ResetAllSettingsAsksAndEscapeDoesNothing)
{
    ASSERT_TRUE(m_Harness.Start());
    CVantorelle& app = wxGetApp();
    app.m_Config->m_SnapDistance.Set(wxEmptyString, wxEmptyString, 41);
    app.m_Config->Save(true);
    const std::string before = ReadFile(m_Harness.SettingsFile());
    CDialogOptions* dialog = OpenOptions();
    ASSERT_NE(dialog, nullptr);
    wxCommandEvent reset(wxEVT_BUTTON, 1500);

    // Escape ends the question with No.
    m_Harness.m_Answers.push_back(5104);
    dialog->OnResetSettings(reset);
    m_Harness.Pump();
    ASSERT_FALSE(m_Harness.m_Shown.empty());
    EXPECT_EQ(m_Harness.m_Shown.back().heading, "Do you want to reset all settings?");
    EXPECT_EQ(OpenDialogs(), 1);
    EXPECT_EQ(ReadFile(m_Harness.SettingsFile()), before);

    m_Harness.m_Answers.push_back(5103);
    dialog->OnResetSettings(reset);
    m_Harness.Pump(10);
    EXPECT_EQ(OpenDialogs(), 0);
    // The full refresh ran the first-run setup on the emptied settings.
    EXPECT_EQ(app.m_Config->m_SnapDistance.Get(wxEmptyString, wxEmptyString),
              app.m_Config->m_SnapDistance.GetBuiltInDefault());
    EXPECT_EQ(ReadFile(m_Harness.SettingsFile()).find("SnapDistance=41"), std::string::npos);
}

TEST_F(OptionsInProgram, PicturesOfEveryPage)
{
    ASSERT_TRUE(m_Harness.Start());
    // The look the desktop has: run once more with GTK_THEME=Adwaita:dark
    // for the dark pictures.
    const bool dark = CWindowImplOSX::IsDarkMode();
    CDialogOptions* dialog = OpenOptions();
    ASSERT_NE(dialog, nullptr);
    // At the size it opens with, as a new user sees it.
    dialog->Move(wxPoint(40, 40));
    ASSERT_TRUE(xprobe::WaitFor([dialog] { return dialog->IsShownOnScreen(); }));
    const std::pair<int, const char*> pages[] = {{CDialogOptions::PAGE_GENERAL, "general"},
                                                 {CDialogOptions::PAGE_CALENDARS, "calendars"},
                                                 {CDialogOptions::PAGE_SKINS, "skins"},
                                                 {CDialogOptions::PAGE_ADVANCED, "advanced"}};
    for (const auto& page : pages)
    {
        dialog->SwitchPage(page.first);
        if (page.first == CDialogOptions::PAGE_ADVANCED)
            dialog->GetSearchText()->SetValue("delay");
        dialog->Refresh();
        xprobe::PumpFor(300);
        // The page is drawn beside the side bar, whose selected tab joins it.
        const wxRect shown = dialog->GetVisiblePage()->GetScreenRect();
        const wxColour inside = xprobe::ScreenPixel(shown.x + shown.width / 2, shown.GetBottom() - 2);
        EXPECT_GT(xprobe::CountDiffering(dialog->GetSidePanel()->GetScreenRect(), inside), 100);
        const wxString name = wxString::Format("options-%s%s.png", page.second, dark ? "-dark" : "");
        xprobe::SaveScreenIfAsked(dialog->GetScreenRect(), "VT_SCREENSHOTS", name.utf8_str());
    }
}

namespace
{
// The record of the Skins page for a window of the active list.
CTreeData* ActiveRecord(CDialogOptions* dialog, const wxString& skin, const wxString& id)
{
    wxTreeCtrl* tree = dialog->GetActiveTree();
    for (int node = 0; node < 5; ++node)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(dialog->GetCategoryNode(node), cookie); child.IsOk();
             child = tree->GetNextChild(dialog->GetCategoryNode(node), cookie))
            if (CTreeData* record = dynamic_cast<CTreeData*>(tree->GetItemData(child)))
                if (record->m_Skin == skin && record->GetWindowId() == id)
                    return record;
    }
    return nullptr;
}
} // namespace

// With the Skins page in advanced mode, what changes a window's settings
// while the options dialog is open (the window's "More settings...", its
// show/hide menu) stays when the dialog's OK is pressed later; where the
// user changed the same setting in the dialog first, the later change
// stays; what the user changed only in the dialog is written.
TEST_F(OptionsInProgram, WindowSettingsChangedWhileTheDialogIsOpenStay)
{
    ASSERT_TRUE(m_Harness.Start());
    CVantorelle& app = wxGetApp();
    ASSERT_NE(app.m_SkinData, nullptr);
    ASSERT_GE(app.m_SkinData->m_Windows.size(), 2u);
    const wxString skin = app.m_SkinData->m_Windows[0]->GetSkinName();
    const wxString first = app.m_SkinData->m_Windows[0]->GetWindowID();
    const wxString second = app.m_SkinData->m_Windows[1]->GetWindowID();
    ASSERT_EQ(app.m_SkinData->m_Windows[1]->GetSkinName(), skin);
    ASSERT_TRUE(app.m_Config->m_WindowVisible.Get(skin, second));
    app.m_Config->m_AdvancedSkin.m_Value = true;
    CDialogOptions* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->IsAdvancedMode());

    // In the dialog, as the window's settings dialog there hands them back.
    CTreeData* record = ActiveRecord(options, skin, first);
    ASSERT_NE(record, nullptr);
    record->m_WindowScale = 80;
    record->m_GrowUpwards = true;

    // Then the window's own settings dialog: the scale once more, later.
    wxCommandEvent settings(wxEVT_MENU, ID_WINDOW_SETTINGS_FIRST);
    app.m_ControlWindow->OnCommand(settings);
    CDialogSkinSettings* dialog = dynamic_cast<CDialogSkinSettings*>(wxWindow::FindWindowByName("SkinSettings"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->m_WindowID, first);
    dialog->GetSettingsGrid()->SetPropertyValue("Scale", 90L);
    wxCommandEvent confirm(wxEVT_BUTTON, wxID_OK);
    dialog->GetEventHandler()->ProcessEvent(confirm);
    // And the other window hidden from its menu.
    wxCommandEvent hide(wxEVT_MENU, ID_WINDOW_VISIBLE_FIRST + 1);
    app.m_ControlWindow->OnCommand(hide);
    ASSERT_FALSE(app.m_Config->m_WindowVisible.Get(skin, second));

    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    options->OnOK(ok);
    m_Harness.Pump(10);
    EXPECT_EQ(OpenDialogs(), 0);
    EXPECT_EQ(app.m_Config->m_WindowScale.Get(skin, first), 90);
    EXPECT_TRUE(app.m_Config->m_GrowUpwards.Get(skin, first));
    EXPECT_FALSE(app.m_Config->m_WindowVisible.Get(skin, second));
}
