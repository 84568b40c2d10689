// The Skins page of the options dialog with two fixture skins (a folder
// skin and a package with category templates): the available and active
// trees in simple and advanced mode, activating windows and whole skins,
// the window settings dialog, the category dialog, the description page,
// deleting a skin and showing its folder, and what OK writes.
#include "CategoryManager.h"
#include "ConfigFile.h"
#include "CustomEvent.h"
#include "DialogCategories.h"
#include "DialogOptions.h"
#include "DialogSkinSettings.h"
#include "HtmlWindow.h"
#include "Opener.h"
#include "OptionsTestSupport.h"
#include "ShellTestSupport.h"
#include "SkinInfo.h"
#include "SkinManager.h"
#include "TestSupport.h"
#include "XServerProbe.h"
#include "Vantorelle.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/treectrl.h>
#include <wx/xrc/xmlres.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// The author and the comment hold markup as XML entities, so the parser yields real tags that the
// description page must escape again. The \n in this raw string is a backslash and a letter, which
// the page turns into a line break. "Large" names no window and is global, while "Days" belongs to
// Calendar. Notes has no default mark, which separates the answers Yes and All.
const char* const c_FolderSkin = R"(<?xml version="1.0" encoding="UTF-8"?>
<skin version="1.0">
  <info>
    <version>2.0</version>
    <author>Ann &lt;script&gt;alert(1)&lt;/script&gt;</author>
    <email>ann@example.org</email>
    <homepage>https://example.org/skins</homepage>
    <comment>Quiet windows.\nSecond &lt;i&gt;line&lt;/i&gt;.</comment>
    <history><version value="1.0">First &amp; only</version></history>
  </info>
  <variables>
    <variable name="Large" default="0" type="boolean" description="Larger windows"/>
    <variable name="Days" window="Calendar" default="7" values="One:1;Week:7"/>
  </variables>
  <tooltip w="10" h="10"/>
  <trayicon element="tray.day"/>
  <window id="Calendar" default="1" w="10" h="10"/>
  <window id="Clock" default="1" w="10" h="10"/>
  <window id="Notes" w="10" h="10"/>
</skin>
)";

// Extra is declared after Month and is not a default window, so this skin shows both the sorting
// of the tree and the choice of default windows. It declares no tray icon, yet one is offered for
// it.
const char* const c_PackedSkin = R"(<?xml version="1.0" encoding="UTF-8"?>
<skin version="1.0">
  <info><version>1.0</version></info>
  <today w="10" h="10"/>
  <window id="Month" default="1" w="10" h="10"/>
  <window id="Extra" w="10" h="10"/>
</skin>
)";

// Each test starts from two skins on disk, stored active windows and a category setup, all made
// afresh in SetUp. The tests mostly call the dialog's handlers directly and then compare the
// trees, the recorded messages and requests, and the settings.
class SkinsPage : public testing::Test, protected SettingsModel
{
protected:
    void SetUp() override
    {
        // The layouts have to be loaded before a test creates the options dialog.
        LoadLayouts(VT_BIN_DIR, {"options.xrs"});
        m_Services.m_Folders.m_Data = VT_BIN_DIR;
        m_Services.m_ControlWindow = &m_Control;
        // Records the id of every custom event sent to the control window, so a test can check
        // which refresh the dialog asked for.
        m_Control.Bind(wxEVT_CUSTOM_EVENT, [this](wxCommandEvent& e) { m_Requests.push_back(e.GetId()); });

        ASSERT_TRUE(wxFileName::Mkdir(m_Folder.Path() + "Folder Skin", 0700));
        ASSERT_TRUE(WriteFile(m_Folder.Path() + "Folder Skin/skin.xml", c_FolderSkin));
        // A file that skin.xml does not mention. It must survive the deletion of the skin, and it
        // also serves as a plain local file to link to.
        ASSERT_TRUE(WriteFile(m_Folder.Path() + "Folder Skin/notes.txt", "kept"));
        WritePackage();
        // The scan reads the folder, so both skins have to be written before it.
        m_Skins.RescanSkins(m_Folder.Path());
        // Stops here if a fixture skin was not recognised, as the tests rely on both names.
        ASSERT_EQ(m_Skins.m_Names.size(), 2u);
        m_Application.m_Skins = &m_Skins;
        SetShellApplication(&m_Application);

        ReloadCategories();
        m_Model->m_DefaultCategories.m_Value = "Work;Holiday";

        // The order matters: Calendar comes first, so its skin is the one selected in the tree,
        // and the stored list keeps this order although the active tree groups its windows
        // differently.
        CSkinConfigArray active;
        for (const auto& entry : {std::make_pair("Folder Skin", "Calendar"), std::make_pair("Folder Skin", "Tooltip"),
                                  std::make_pair("Packed", "Month.2")})
            active.push_back(new SkinConfig{entry.first, entry.second});
        m_Model->SaveActiveSkins(active);
        // The array holds plain pointers and does not free them, so they are deleted here once
        // they have been saved.
        for (SkinConfig* entry : active)
            delete entry;
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT leaves its dialog open. It has to be deleted while
        // the skins, categories and services it uses still exist.
        if (wxWindow* open = wxWindow::FindWindowByName("Options"))
            open->Destroy();
        Pump();
        // The sinks set by tests capture their local variables, and the application is a member of
        // this fixture. Both are unhooked so that nothing points at them afterwards.
        COpener::SetProcessSink(nullptr);
        SetShellApplication(nullptr);
    }
    // The category file read again, and the settings the packed skin
    // declares for its categories.
    void ReloadCategories()
    {
        // The custom categories are read from the file first, then the two settings are declared
        // again. Tests that rewrite categories.ini call this to bring the manager into line with
        // it.
        m_Categories.ReloadCustomCategories();
        for (const char* name : {"color", "icon"})
        {
            // Handed to the manager and not deleted here.
            CustomCategorySetting* setting = new CustomCategorySetting;
            setting->name = name;
            setting->type = wxString(name) == "color" ? "color" : "image";
            setting->defaultValue = wxString(name) == "color" ? "10,20,30,255" : "";
            // Names the folder inside the package where the pictures lie, matching
            // "icons/star.png" and "icons/moon.png" in WritePackage.
            setting->path = "icons/";
            m_Categories.AddCategorySetting("Packed", setting);
        }
    }
    void WritePackage()
    {
        wxFFileOutputStream file(m_Folder.Path() + "Packed.vtskin", "wb");
        wxZipOutputStream zip(file);
        // Both entries get the same 8 by 8 picture, since the tests tell them apart by name or
        // just count them.
        const std::string png = PngBytes(SolidImage(8, 8, 200, 0, 0));
        for (const auto& entry : std::vector<std::pair<const char*, std::string>>{
                 {"skin.xml", c_PackedSkin}, {"icons/star.png", png}, {"icons/moon.png", png}})
        {
            zip.PutNextEntry(entry.first);
            zip.Write(entry.second.data(), entry.second.size());
        }
        // Closing the zip stream writes the directory at the end of the archive, so it has to come
        // before the file below it is closed.
        zip.Close();
        file.Close();
    }
    static void Pump() { PumpEvents(); }
    // Lists the labels of the direct children in the order of the tree, so a comparison checks the
    // sorting as well.
    static std::vector<wxString> Children(wxTreeCtrl* tree, wxTreeItemId parent)
    {
        std::vector<wxString> labels;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
             child = tree->GetNextChild(parent, cookie))
            labels.push_back(tree->GetItemText(child));
        return labels;
    }
    // Searches the direct children and returns an invalid item if no label matches. Of equal
    // labels the first one wins.
    static wxTreeItemId Find(wxTreeCtrl* tree, wxTreeItemId parent, const wxString& label)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
             child = tree->GetNextChild(parent, cookie))
            if (tree->GetItemText(child) == label)
                return child;
        return wxTreeItemId();
    }
    // Every window item of the active tree, category after category.
    static std::vector<wxString> Active(CDialogOptions* dialog)
    {
        std::vector<wxString> labels;
        // Walks the five category nodes in turn, so the result follows the categories and not the
        // stored order: the tooltip comes before Calendar although Calendar is stored first.
        for (int i = 0; i < 5; ++i)
            for (const wxString& label : Children(dialog->GetActiveTree(), dialog->GetCategoryNode(i)))
                labels.push_back(label);
        return labels;
    }
    // The handler toggles the mode, so this relies on the stored mode being the simple one. The
    // caller gets the dialog and has to destroy it.
    static CDialogOptions* Advanced()
    {
        CDialogOptions* dialog = new CDialogOptions;
        wxCommandEvent none;
        dialog->OnSkinsAdvanced(none);
        EXPECT_TRUE(dialog->IsAdvancedMode());
        return dialog;
    }
    static void Select(wxTreeCtrl* tree, wxTreeItemId item)
    {
        // In a tree that allows several selected items SelectItem would add to the selection, so
        // the old one is cleared first.
        tree->UnselectAll();
        tree->SelectItem(item);
    }

    // Declared before the other members and so destroyed after them, as the target of the dialog's
    // requests.
    wxEvtHandler m_Control;
    std::vector<int> m_Requests;
    TempFolder m_Folder;
    CSkinManager m_Skins;
    FakeShellApplication m_Application;
    CCategoryManager m_Categories;
    // Holds the address of m_Categories and therefore has to be declared after it, since members
    // are built in the order of declaration.
    CategoryServices m_CategoryServices{&m_Categories};
};
} // namespace

TEST_F(SkinsPage, SimpleAndAdvancedModesFillTheTrees)
{
    CDialogOptions* dialog = new CDialogOptions;
    dialog->SwitchPage(CDialogOptions::PAGE_SKINS);
    wxTreeCtrl* available = dialog->GetAvailableTree();
    wxTreeCtrl* active = dialog->GetActiveTree();
    ASSERT_TRUE(available && active);
    EXPECT_FALSE(dialog->IsAdvancedMode());
    EXPECT_EQ(Children(available, available->GetRootItem()), (std::vector<wxString>{"Folder Skin", "Packed"}));
    // In simple mode a skin is chosen as a whole, so its windows are not listed below it.
    EXPECT_FALSE(available->ItemHasChildren(available->GetFirstVisibleItem()));
    EXPECT_FALSE(active->IsShown());
    EXPECT_FALSE(dialog->FindWindow(1407)->IsShown());
    // The skin of the stored first active window is selected.
    EXPECT_EQ(available->GetItemText(available->GetSelection()), "Folder Skin");
    // The description sits between the trees and the button row.
    dialog->SetSize(wxRect(20, 20, 760, 640));
    // The dialog is not shown, so the layout is run by hand to give the controls the positions
    // compared next.
    dialog->Layout();
    wxWindow* details = dialog->GetSkinDetails();
    ASSERT_TRUE(details);
    // The controls are compared by their edges, so an overlap fails as much as a wrong order.
    EXPECT_LT(available->GetRect().GetBottom(), details->GetRect().GetTop());
    EXPECT_LT(details->GetRect().GetBottom(), dialog->FindWindow(1405)->GetRect().GetTop());
    // The active windows as stored, each under its category.
    EXPECT_EQ(Active(dialog), (std::vector<wxString>{"Folder Skin - Tooltip", "Folder Skin - Calendar",
                                                      "Packed - Month.2"}));

    wxCommandEvent none;
    // One toggle shows the active tree and the settings button 1407, and the label of button 1405
    // now offers the way back.
    dialog->OnSkinsAdvanced(none);
    EXPECT_TRUE(active->IsShown());
    EXPECT_TRUE(dialog->FindWindow(1407)->IsShown());
    EXPECT_EQ(dialog->FindWindow(1405)->GetLabel(), "<<< Simple");
    const wxTreeItemId folder = Find(available, available->GetRootItem(), "Folder Skin");
    // The tooltip and the tray icon come first, followed by the ordinary windows in the order of
    // their names.
    EXPECT_EQ(Children(available, folder),
              (std::vector<wxString>{"Tooltip", "TrayIcon", "Calendar", "Clock", "Notes"}));
    EXPECT_EQ(Children(available, Find(available, available->GetRootItem(), "Packed")),
              (std::vector<wxString>{"Today", "TrayIcon", "Extra", "Month"}));
    // Going back to simple mode hides the active tree but must not empty it: its three windows are
    // still there.
    dialog->OnSkinsAdvanced(none);
    EXPECT_EQ(Active(dialog).size(), 3u);
    dialog->Destroy();
}

TEST_F(SkinsPage, ActivatingAWholeSkinAsksAndEscapeChangesNothing)
{
    struct Case
    {
        int answer;
        std::vector<wxString> active;
    };
    // The three windows stored by SetUp, in the order of the categories.
    const std::vector<wxString> before = {"Folder Skin - Tooltip", "Folder Skin - Calendar", "Packed - Month.2"};
    // Yes takes the tooltip, the tray icon and the windows marked as default. All adds Notes,
    // which has no such mark. Either answer replaces the whole active set, so "Packed - Month.2"
    // disappears.
    const Case cases[] = {
        // Escape in the program's box answers No, which is no choice here.
        {wxID_NO, before},
        {wxID_CANCEL, before},
        {wxID_YES,
         {"Folder Skin - Tooltip", "Folder Skin - TrayIcon", "Folder Skin - Calendar", "Folder Skin - Clock"}},
        {wxID_YESTOALL,
         {"Folder Skin - Tooltip", "Folder Skin - TrayIcon", "Folder Skin - Calendar", "Folder Skin - Clock",
          "Folder Skin - Notes"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // Each round expects exactly one question, so the messages of the round before have to go.
        m_Services.m_Messages.clear();
        m_Services.m_ChoiceAnswer = c.answer;
        // No round confirms the options dialog, so each new one starts again from the windows
        // stored by SetUp.
        CDialogOptions* dialog = Advanced();
        wxTreeCtrl* available = dialog->GetAvailableTree();
        Select(available, Find(available, available->GetRootItem(), "Folder Skin"));
        wxCommandEvent click(wxEVT_BUTTON, 1401);
        dialog->OnSkinsRight(click);
        ASSERT_EQ(m_Services.m_Messages.size(), 1u);
        EXPECT_EQ(m_Services.m_Messages[0].m_Title, "Activate only default windows?");
        ASSERT_EQ(m_Services.m_Messages[0].m_Buttons.size(), 3u);
        // The middle button has the id wxID_YESTOALL but is labelled "All", so the handler has to
        // tell the answers apart by id.
        EXPECT_EQ(m_Services.m_Messages[0].m_Buttons[1], std::make_pair(int(wxID_YESTOALL), wxString("&All")));
        EXPECT_EQ(Active(dialog), c.active);
        dialog->Destroy();
        Pump();
    }
}

TEST_F(SkinsPage, ActivatingOneWindowNumbersItsInstances)
{
    CDialogOptions* dialog = Advanced();
    wxTreeCtrl* available = dialog->GetAvailableTree();
    wxTreeCtrl* active = dialog->GetActiveTree();
    const wxTreeItemId packed = Find(available, available->GetRootItem(), "Packed");
    wxCommandEvent click(wxEVT_BUTTON, 1401);
    // The stored Month.2 counts as an instance of Month.
    Select(available, Find(available, packed, "Month"));
    // Month.2 is already there, so the first click takes the lowest free number, 1, and the second
    // click goes past 2 to 3. Counting the instances alone would have given 2 a second time.
    dialog->OnSkinsRight(click);
    const wxTreeItemId windows = dialog->GetCategoryNode(4);
    EXPECT_EQ(Children(active, windows), (std::vector<wxString>{"Folder Skin - Calendar", "Packed - Month.1",
                                                                "Packed - Month.2"}));
    dialog->OnSkinsRight(click);
    EXPECT_EQ(Children(active, windows), (std::vector<wxString>{"Folder Skin - Calendar", "Packed - Month.1",
                                                                "Packed - Month.2", "Packed - Month.3"}));
    // The number is kept in the record of the item as well as in its label. Calendar has no number
    // in its name and counts as instance 0.
    std::vector<int> instances;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = active->GetFirstChild(windows, cookie); child.IsOk();
         child = active->GetNextChild(windows, cookie))
        instances.push_back(dynamic_cast<CTreeData*>(active->GetItemData(child))->m_Instance);
    EXPECT_EQ(instances, (std::vector<int>{0, 1, 2, 3}));

    // A special category holds only the window last activated.
    Select(available, Find(available, packed, "Today"));
    // Activating Today a second time replaces the first entry and does not number it, unlike the
    // windows of category 4.
    dialog->OnSkinsRight(click);
    dialog->OnSkinsRight(click);
    EXPECT_EQ(Children(active, dialog->GetCategoryNode(1)), std::vector<wxString>{"Packed - Today"});
    dialog->Destroy();
}

TEST_F(SkinsPage, WindowSettingsEditTheRecordAndOkWritesThem)
{
    Desktop desktop(true, true);
    CDialogOptions* dialog = Advanced();
    wxTreeCtrl* active = dialog->GetActiveTree();
    const wxTreeItemId calendar = Find(active, dialog->GetCategoryNode(4), "Folder Skin - Calendar");
    Select(active, calendar);
    wxTreeEvent changed;
    // The handler brings the buttons into line with the selection. Button 1407 is enabled once a
    // window is selected in the active tree.
    dialog->OnSkinsSelectionChanged(changed);
    EXPECT_TRUE(dialog->FindWindow(1407)->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, 1407);
    dialog->OnSkinsSettings(click);
    const wxString title = "Folder Skin - Calendar .:. " + CVantorelle::GetApplicationTitle();
    // The dialog's name is "SkinSettings". The search finds it by title because wxWidgets tries
    // the labels when no window has the name.
    CDialogSkinSettings* settings = dynamic_cast<CDialogSkinSettings*>(wxWindow::FindWindowByName(title));
    ASSERT_TRUE(settings);
    // A second request raises the open dialog.
    dialog->OnSkinsSettings(click);
    int open = 0;
    // A closed dialog stays in the list of top-level windows until the event loop deletes it, so
    // those on their way out are not counted.
    for (wxWindow* window : wxTopLevelWindows)
        open += window->GetName() == "SkinSettings" && !window->IsBeingDeleted();
    EXPECT_EQ(open, 1);

    wxPropertyGrid* grid = settings->GetSettingsGrid();
    grid->SetPropertyValue("Scale", 150L);
    grid->SetPropertyValue("Window position", 2L);
    grid->SetPropertyValue("Included calendars", wxVariant(wxArrayString(1, std::vector<wxString>{"[None]"}.data())));
    // Choice 0 of "One:1;Week:7" is the value "1". The global variable beside it goes by the name
    // of its skin and its own name.
    settings->GetVariablesGrid()->SetPropertyValue("Days", 0L);
    settings->GetVariablesGrid()->SetPropertyValue("Folder Skin::Large", true);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    settings->GetEventHandler()->ProcessEvent(ok);
    Pump();

    // The record hangs on the tree item. The settings dialog has changed it, while the stored
    // settings are still the old ones.
    const CTreeData* record = dynamic_cast<CTreeData*>(active->GetItemData(calendar));
    EXPECT_EQ(record->m_WindowScale, 150);
    EXPECT_EQ(active->GetItemImage(calendar), 7);
    // The global variable is written at once, the window's settings wait
    // for OK.
    EXPECT_EQ(m_Model->ReadVariable("Folder Skin", "", "Large"), "1");
    // Cancelling the options dialog at this point would lose the window's values, which exist in
    // the record alone. The global variable would keep its new value.
    EXPECT_EQ(m_Model->ReadVariable("Folder Skin", "Calendar", "Days"), "");
    EXPECT_EQ(m_Model->m_WindowScale.Get("Folder Skin", "Calendar"), 100);

    wxCommandEvent confirm(wxEVT_BUTTON, wxID_OK);
    dialog->OnOK(confirm);
    Pump();
    EXPECT_EQ(m_Model->m_WindowScale.Get("Folder Skin", "Calendar"), 150);
    // The row's value 2 is stored as 1, so the values of the list and those of the settings are
    // not the same scale.
    EXPECT_EQ(m_Model->m_WindowPosition.Get("Folder Skin", "Calendar"), 1);
    EXPECT_EQ(m_Model->ReadVariable("Folder Skin", "Calendar", "Days"), "1");
    // The dialog was confirmed in advanced mode, and that mode is stored for the next time.
    EXPECT_TRUE(m_Model->m_AdvancedSkin.m_Value);
    std::vector<wxString> stored;
    for (const SkinConfig* entry : m_Model->m_ActiveSkins)
        stored.push_back(entry->Skin + "::" + entry->Name);
    // The same windows: the stored list stays as it was.
    EXPECT_EQ(stored, (std::vector<wxString>{"Folder Skin::Calendar", "Folder Skin::Tooltip", "Packed::Month.2"}));
    // One partial refresh is requested and nothing else. The list comparison would catch a second
    // request too.
    EXPECT_EQ(m_Requests, std::vector<int>{CUSTOM_EVENT_REFRESH_SETTINGS_PARTIAL});
}

TEST_F(SkinsPage, SimpleModeOkActivatesTheSelectedSkin)
{
    CDialogOptions* dialog = new CDialogOptions;
    wxTreeCtrl* available = dialog->GetAvailableTree();
    Select(available, Find(available, available->GetRootItem(), "Packed"));
    wxCommandEvent confirm(wxEVT_BUTTON, wxID_OK);
    dialog->OnOK(confirm);
    Pump();
    std::vector<wxString> stored;
    for (const SkinConfig* entry : m_Model->m_ActiveSkins)
        stored.push_back(entry->Skin + "::" + entry->Name);
    // The selected skin replaces all stored windows, including those of the other skin. Today, the
    // tray icon and the default window Month are taken, while Extra is left out for want of a
    // default mark.
    EXPECT_EQ(stored, (std::vector<wxString>{"Packed::Today", "Packed::TrayIcon", "Packed::Month"}));
    EXPECT_FALSE(m_Model->m_AdvancedSkin.m_Value);
}

TEST_F(SkinsPage, CategoryEditsWaitForOk)
{
    // The tests read this file directly to see when category values reach the disk.
    const wxString ini = m_Services.GetPath(PATH_SETTINGS) + "categories.ini";
    CDialogOptions* dialog = new CDialogOptions;
    wxTreeCtrl* available = dialog->GetAvailableTree();

    // A skin without category settings says so.
    Select(available, Find(available, available->GetRootItem(), "Folder Skin"));
    // Button 1408 opens the category dialog for the selected skin. SetUp declares category
    // settings for "Packed" alone, so "Folder Skin" gets the message and no dialog opens.
    wxCommandEvent click(wxEVT_BUTTON, 1408);
    dialog->OnSkinsCategories(click);
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_TRUE(m_Services.m_Messages[0].m_Message.StartsWith("Custom categories are not supported."));
    EXPECT_EQ(wxWindow::FindWindowByName("Categories"), nullptr);

    Select(available, Find(available, available->GetRootItem(), "Packed"));
    // Cancel comes first, on the same options dialog, so that a value wrongly held from it would
    // show before OK is tried.
    for (bool confirm : {false, true})
    {
        dialog->OnSkinsCategories(click);
        CDialogCategories* categories = dynamic_cast<CDialogCategories*>(wxWindow::FindWindowByName("Categories"));
        ASSERT_TRUE(categories);
        // The packed skin's pictures, first found wins.
        EXPECT_EQ(categories->GetImages().size(), 2u);
        // The two rows are the default categories "Work;Holiday". They are sorted, so index 1 is
        // Work although it is stored first.
        EXPECT_EQ(categories->GetList()->GetItemCount(), 2);
        categories->SelectItem(1);
        EXPECT_EQ(categories->GetSelectedKey(), "Work");
        wxPropertyGrid* grid = categories->GetGrid();
        // ChangePropertyValue validates the value and sends the change events as an edit by the
        // user does. SetPropertyValue would leave the dialog unaware of the change.
        EXPECT_TRUE(grid->ChangePropertyValue("color", WXVARIANT(wxColour(1, 2, 3))));
        wxCommandEvent end(wxEVT_BUTTON, confirm ? wxID_OK : wxID_CANCEL);
        categories->GetEventHandler()->ProcessEvent(end);
        Pump();
        // The values wait in the options dialog, ordered by skin, then category, then setting. The
        // entry of the skin exists after Cancel too, so the test looks further down for the colour
        // itself.
        const auto values = dialog->GetCategoryValues().find("Packed");
        ASSERT_NE(values, dialog->GetCategoryValues().end());
        const auto work = values->second.find("Work");
        const bool held = work != values->second.end() && work->second.find("color") != work->second.end();
        EXPECT_EQ(held, confirm);
        if (confirm)
        {
            // A colour is held as red, green, blue and opacity, so the opaque colour 1, 2, 3 ends
            // in 255.
            EXPECT_EQ(work->second.find("color")->second, "1,2,3,255");
        }
        // Checked in both rounds: confirming the category dialog does not touch the file either,
        // as that is left to the OK of the options dialog below.
        EXPECT_FALSE(ReadFile(ini).find("1,2,3") != std::string::npos);
    }
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->OnOK(ok);
    Pump();
    EXPECT_NE(ReadFile(ini).find("color=1,2,3,255"), std::string::npos);
}

TEST_F(SkinsPage, DescriptionEscapesTheSkinsTexts)
{
    CDialogOptions* dialog = new CDialogOptions;
    SkinInfo* info = m_Skins.GetSkinInfo("Folder Skin");
    ASSERT_TRUE(info);
    // The page is made from the name and the record alone, so a name with markup in it can be
    // tried without a skin of that name. It has to be escaped like the texts of the skin.
    const wxString page = CDialogOptions::CreateSkinDetails("Folder <Skin>", *info);
    EXPECT_NE(page.Find("Folder &lt;Skin&gt;"), wxNOT_FOUND);
    EXPECT_NE(page.Find("Ann &lt;script&gt;alert(1)&lt;/script&gt;"), wxNOT_FOUND);
    EXPECT_EQ(page.Find("<script>"), wxNOT_FOUND);
    EXPECT_NE(page.Find("Second &lt;i&gt;line&lt;/i&gt;."), wxNOT_FOUND);
    // The reader's own markup stays live.
    EXPECT_NE(page.Find("Quiet windows.<br>Second"), wxNOT_FOUND);
    // The parser turned the entity in the history into a plain "&", and the page has to write it
    // as an entity again.
    EXPECT_NE(page.Find("<li><b>1.0</b> - First &amp; only</li>"), wxNOT_FOUND);
    EXPECT_NE(page.Find("<a href=\"mailto:ann@example.org\">"), wxNOT_FOUND);
    EXPECT_EQ(page.Find("old Vantorelle skin"), wxNOT_FOUND);
    // An empty record is described as an old skin, while the folder skin, which has its details,
    // is not.
    SkinInfo bare;
    EXPECT_NE(CDialogOptions::CreateSkinDetails("Bare", bare).Find("old Vantorelle skin"), wxNOT_FOUND);
    // The caller owns what GetSkinInfo returns.
    delete info;

    // Links from a skin leave the program only as web, mail or harmless
    // local files.
    std::vector<wxArrayString> started;
    // The sink takes the command line in place of starting a program, and returning true reports a
    // successful start.
    COpener::SetProcessSink([&started](const wxArrayString& argv) {
        started.push_back(argv);
        return true;
    });
    const wxString script = m_Folder.Path() + "run.sh";
    ASSERT_TRUE(WriteFile(script, "#!/bin/sh\n"));
    // The file gets the right to be executed, so that opening it could run it. It is then tried
    // both as a file link and as a plain path.
    wxFileName(script).SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_WRITE | wxPOSIX_USER_EXECUTE);
    for (const wxString& link : {wxString("https://example.org/skins"), wxString("javascript:alert(1)"),
                                 "file://" + script, script, m_Folder.Path() + "Folder Skin/notes.txt"})
    {
        wxHtmlLinkInfo info(link);
        wxHtmlLinkEvent event(1404, info);
        dialog->OnSkinLinkClicked(event);
    }
    // Of the five links the web address and the text file are passed on. The script link and both
    // forms of run.sh start nothing.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0][1], "https://example.org/skins");
    EXPECT_TRUE(started[1][1].EndsWith("notes.txt"));
    dialog->Destroy();
}

TEST_F(SkinsPage, DeletingASkinAsksAndRemovesOnlyItsFile)
{
    std::vector<wxArrayString> started;
    COpener::SetProcessSink([&started](const wxArrayString& argv) {
        started.push_back(argv);
        return true;
    });
    CDialogOptions* dialog = new CDialogOptions;
    wxTreeCtrl* available = dialog->GetAvailableTree();
    const wxTreeItemId folder = Find(available, available->GetRootItem(), "Folder Skin");
    // Sets the item the menu commands act on, as opening the context menu on it would.
    dialog->SetContextItem(folder);
    wxCommandEvent menu(wxEVT_MENU, 123);
    dialog->OnOpenContainingFolder(menu);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0][0], "xdg-open");
    // The path is a single argument although "Folder Skin" contains a space, so no quoting is
    // involved. For a folder skin the folder itself is opened.
    EXPECT_EQ(started[0].size(), 2u);
    EXPECT_EQ(started[0][1], m_Folder.Path() + "Folder Skin");

    // The skin in use is named as such; No keeps it.
    m_Services.m_QuestionAnswer = wxID_NO;
    wxCommandEvent remove(wxEVT_MENU, 122);
    dialog->OnDeleteSkin(remove);
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Title, "Do you want to delete the skin?");
    // The stored active windows belong to this skin, and the question has to mention that.
    EXPECT_NE(m_Services.m_Messages[0].m_Message.Find("in use"), wxNOT_FOUND);
    EXPECT_TRUE(wxFileExists(m_Folder.Path() + "Folder Skin/skin.xml"));

    m_Services.m_QuestionAnswer = wxID_YES;
    dialog->OnDeleteSkin(remove);
    // Deleting a folder skin removes its skin.xml and leaves other files in place, so notes.txt
    // and with it the folder remain. The entry then disappears from the tree, as a skin is no
    // longer there.
    EXPECT_FALSE(wxFileExists(m_Folder.Path() + "Folder Skin/skin.xml"));
    EXPECT_TRUE(wxFileExists(m_Folder.Path() + "Folder Skin/notes.txt"));
    EXPECT_TRUE(wxFileExists(m_Folder.Path() + "Packed.vtskin"));
    EXPECT_EQ(Children(available, available->GetRootItem()), std::vector<wxString>{"Packed"});

    // A skin that is gone already cannot be deleted.
    m_Services.m_Messages.clear();
    dialog->SetContextItem(Find(available, available->GetRootItem(), "Packed"));
    // The package is taken away behind the dialog's back, so the tree still lists it when the
    // deletion is tried.
    ASSERT_TRUE(wxRemoveFile(m_Folder.Path() + "Packed.vtskin"));
    dialog->OnDeleteSkin(remove);
    // The answer is still Yes from before, so the question comes first and the failure second. The
    // entry stays in the tree, because nothing was deleted.
    ASSERT_EQ(m_Services.m_Messages.size(), 2u);
    EXPECT_EQ(m_Services.m_Messages[1].m_Title, "Delete failed!");
    EXPECT_EQ(Children(available, available->GetRootItem()), std::vector<wxString>{"Packed"});
    dialog->Destroy();
}

// The page, a window's settings dialog and the category dialog as a person
// sees them. With the variable VT_SCREENSHOTS naming a folder, the screens
// are saved there to be looked at.
TEST_F(SkinsPage, PicturesOfThePageAndItsDialogs)
{
    Desktop desktop(true, true);
    CDialogOptions* dialog = Advanced();
    dialog->SetSize(wxRect(20, 20, 760, 640));
    dialog->SwitchPage(CDialogOptions::PAGE_SKINS);
    wxTreeCtrl* available = dialog->GetAvailableTree();
    available->Expand(Find(available, available->GetRootItem(), "Folder Skin"));
    Select(available, Find(available, available->GetRootItem(), "Folder Skin"));
    dialog->Show();
    dialog->Raise();
    // The checks below read the real screen, so the window needs time to appear and be painted
    // first.
    xprobe::PumpFor(600);
    // The description names the skin in large type, the arrows are drawn.
    EXPECT_NE(dialog->GetSkinDetails()->ToText().Find("Folder Skin"), wxNOT_FOUND);
    const wxRect arrow = dialog->FindWindow(1401)->GetScreenRect();
    // Counts pixels with much blue and little red inside the button. More than ten of them mean
    // the arrow was drawn, whatever its exact shape or smoothing.
    EXPECT_GT(xprobe::CountScreenPixels(arrow, [](int r, int g, int b) { return b > 150 && r < 120; }), 10);
    xprobe::SaveScreenIfAsked(dialog->GetScreenRect(), "VT_SCREENSHOTS", "skins-page.png");

    wxTreeCtrl* active = dialog->GetActiveTree();
    Select(active, Find(active, dialog->GetCategoryNode(4), "Folder Skin - Calendar"));
    wxCommandEvent settings(wxEVT_BUTTON, 1407);
    dialog->OnSkinsSettings(settings);
    wxWindow* window = wxWindow::FindWindowByName("SkinSettings");
    ASSERT_TRUE(window);
    // Moved to a fixed place before the picture is taken, so the result does not depend on where
    // the window manager put it.
    window->Move(100, 40);
    xprobe::PumpFor(600);
    xprobe::SaveScreenIfAsked(window->GetScreenRect(), "VT_SCREENSHOTS", "skin-settings.png");
    window->Close();
    xprobe::Pump();

    wxCommandEvent none;
    // Back to simple mode, where a skin is selected as a whole, before the categories of the other
    // skin are opened.
    dialog->OnSkinsAdvanced(none);
    Select(available, Find(available, available->GetRootItem(), "Packed"));
    wxCommandEvent categories(wxEVT_BUTTON, 1408);
    dialog->OnSkinsCategories(categories);
    CDialogCategories* appearance = dynamic_cast<CDialogCategories*>(wxWindow::FindWindowByName("Categories"));
    ASSERT_TRUE(appearance);
    appearance->SetSize(wxRect(100, 80, 560, 420));
    appearance->SelectItem(1);
    xprobe::PumpFor(600);
    xprobe::SaveScreenIfAsked(appearance->GetScreenRect(), "VT_SCREENSHOTS", "categories.png");
    appearance->Close();
    dialog->Destroy();
}

namespace
{
// A settings file with the dialog geometry left out: the groups a dialog
// stores its own position and size in.
std::string WithoutGeometry(const std::string& file)
{
    std::string kept, line;
    // Holds from one group heading to the next, so it decides about the heading and all the lines
    // below it.
    bool geometry = false;
    for (size_t start = 0; start < file.size();)
    {
        size_t end = file.find('\n', start);
        // The last line may lack a line break. It then runs to the end of the text, and start
        // moves past the end, which stops the loop.
        if (end == std::string::npos)
            end = file.size();
        line = file.substr(start, end - start);
        start = end + 1;
        // Matches the group itself or one below it. The closing bracket or slash is part of the
        // comparison, so a group whose name merely begins with "Dialog" is kept.
        if (!line.empty() && line[0] == '[')
            geometry = line == "[OverriddenSettings/Dialog]" || line.rfind("[OverriddenSettings/Dialog/", 0) == 0;
        // Kept lines get a line break each, so two files that differ just in the break at their
        // end compare equal.
        if (!geometry)
            kept += line + "\n";
    }
    return kept;
}
} // namespace

// Every page and dialog opened on a settings file of unusual but valid
// values and confirmed untouched leaves the settings file and the
// category file as they were, but for the dialogs' own geometry.
TEST_F(SkinsPage, OkWithoutChangesWritesNothingNew)
{
    struct Case
    {
        const char* name;
        bool advanced;                               // the stored mode of the Skins page
        // Receives the options dialog already opened on the settings. That dialog is confirmed
        // after the call, so a case deals with its own dialogs alone.
        std::function<void(CDialogOptions*)> touch;  // opens the page or dialog and confirms it
    };
    const auto page = [](int id) { return [id](CDialogOptions* dialog) { dialog->SwitchPage(id); }; };
    // The events are run right after the click, so the confirmed dialog is gone before the options
    // dialog is confirmed. The cases refer to this lambda by reference, which holds as they live
    // in the same scope.
    const auto confirm = [](wxWindow* window) {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        window->GetEventHandler()->ProcessEvent(ok);
        PumpEvents();
    };
    const Case cases[] = {
        {"General", false, page(CDialogOptions::PAGE_GENERAL)},
        {"Calendars", false, page(CDialogOptions::PAGE_CALENDARS)},
        {"Skins", false, page(CDialogOptions::PAGE_SKINS)},
        {"Skins, advanced", true, page(CDialogOptions::PAGE_SKINS)},
        {"Advanced", false, page(CDialogOptions::PAGE_ADVANCED)},
        {"window settings", true,
         [&confirm](CDialogOptions* dialog) {
             wxTreeCtrl* active = dialog->GetActiveTree();
             Select(active, Find(active, dialog->GetCategoryNode(4), "Folder Skin - Calendar"));
             wxCommandEvent click(wxEVT_BUTTON, 1407);
             dialog->OnSkinsSettings(click);
             wxWindow* settings = wxWindow::FindWindowByName("SkinSettings");
             // A failed check here leaves just this lambda, and the options dialog is still
             // confirmed and destroyed afterwards.
             ASSERT_TRUE(settings);
             confirm(settings);
         }},
        {"window settings from the window menu", false,
         [this, &confirm](CDialogOptions*) {
             CTreeData record;
             CDialogOptions::FillTreeData(&record, "Folder Skin", "Calendar");
             // The caller owns the description of the skin. It is needed until both lists of
             // variables have been made from it.
             std::unique_ptr<SkinInfo> info(m_Skins.GetSkinInfo("Folder Skin"));
             record.m_Variables = CDialogOptions::GetVariables(info.get(), "Folder Skin", "Calendar", false);
             // An empty window name asks for the global variables of the skin, here "Large", while
             // the call before asks for those of Calendar.
             const CVariableArray globals = CDialogOptions::GetVariables(info.get(), "Folder Skin", "", false);
             CDialogSkinSettings* settings =
                 CDialogOptions::ShowSkinSettings(nullptr, "Folder Skin - Calendar", &record, globals, 0x1F, true);
             ASSERT_TRUE(settings);
             settings->Bind(wxEVT_CUSTOM_EVENT,
                            [](wxCommandEvent& event) {
                                // Saves when the values were stored, as this dialog has no options
                                // dialog behind it to write them out.
                                if (CDialogOptions::StoreSkinSettings(event.GetEventObject()))
                                    GetCoreConfig()->Save(true);
                            },
                            CUSTOM_EVENT_UPDATE_SKIN_SETTINGS);
             confirm(settings);
         }},
        {"categories", false,
         [&confirm](CDialogOptions* dialog) {
             wxTreeCtrl* available = dialog->GetAvailableTree();
             const wxTreeItemId selected = available->GetSelection();
             Select(available, Find(available, available->GetRootItem(), "Packed"));
             wxCommandEvent click(wxEVT_BUTTON, 1408);
             dialog->OnSkinsCategories(click);
             wxWindow* categories = wxWindow::FindWindowByName("Categories");
             ASSERT_TRUE(categories);
             confirm(categories);
             // In simple mode OK activates the selected skin. Left on "Packed", the selection
             // would replace the stored windows and the file would change for a reason that has
             // nothing to do with categories.
             Select(available, selected);
         }},
    };
    const wxString settingsFile = m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini";
    const wxString categoriesFile = m_Services.GetPath(PATH_SETTINGS) + "categories.ini";
    // No compositor: the opacity controls are disabled.
    Desktop desktop(false, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CConfig& model = *m_Model;
        // Decides the mode the options dialog opens in. The window settings need the advanced one,
        // where button 1407 acts on the active tree.
        model.m_AdvancedSkin.m_Value = c.advanced;
        model.m_TransparencyNormal.Set(wxEmptyString, wxEmptyString, 200);
        model.m_TransparencyMouseOver.Set(wxEmptyString, wxEmptyString, 230);
        model.m_ClickThrough.Set(wxEmptyString, wxEmptyString, true);
        // A level this desktop does not list.
        model.m_WindowPosition.Set(wxEmptyString, wxEmptyString, 3);
        model.m_WindowScale.Set("Folder Skin", "Calendar", 150);
        // The program's own word for an empty choice has to pass through the lists of the dialog
        // unchanged.
        model.m_IncludedCalendars.Set("Folder Skin", "Calendar", "[None]");
        // The window menu's spelling of a boolean, and a value no choice
        // offers.
        model.WriteVariable("Folder Skin", "", "Large", "true");
        model.WriteVariable("Folder Skin", "Calendar", "Days", "14");
        model.Save(true);
        // Covers a changed colour, a category added by the user and a removed one, so that writing
        // the file again must preserve all three kinds of entry.
        ASSERT_TRUE(WriteFile(categoriesFile, "[Packed]\n[Packed/Work]\ncolor=1,2,3,255\n[Packed/Garden]\n"
                                              "CustomCategory=true\ncolor=4,5,6,255\n"
                                              "[Packed/RemovedCategories]\nHoliday=1\n"));
        ReloadCategories();
        // The groups the program itself keeps in the file.
        model.SetLanguage(0);
        // Saving an empty list of calendars here puts those groups into the file before it is
        // read. Otherwise their first appearance after OK would look like a change.
        model.SaveCalendars(CCalendarArray());
        model.Save(true);
        // Read after the last save, so that it holds the form the program itself writes. A text
        // typed in by hand could differ in order or spelling alone.
        const std::string settingsBefore = WithoutGeometry(ReadFile(settingsFile));
        const std::string categoriesBefore = ReadFile(categoriesFile);

        CDialogOptions* dialog = new CDialogOptions;
        c.touch(dialog);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog->OnOK(ok);
        Pump();
        // The texts are compared and not the values, so a reordered group or "true" rewritten as
        // "1" fails too.
        EXPECT_EQ(WithoutGeometry(ReadFile(settingsFile)), settingsBefore);
        EXPECT_EQ(ReadFile(categoriesFile), categoriesBefore);
    }
}
