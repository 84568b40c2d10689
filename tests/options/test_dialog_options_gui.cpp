// The options dialog on its own (fake services, the built layouts and
// pictures): the General page on a composited and a plain desktop, page
// switching and help anchors, the search field, the row menu, the category
// chooser, OK and the reset, the hot-key page and the editor field layout
// dialog.
#include "BitmapPanel.h"
#include "ConfigFile.h"
#include "CustomEvent.h"
#include "DialogCustomize.h"
#include "DialogOptions.h"
#include "HotkeyControl.h"
#include "HoverButton.h"
#include "OptionsTestSupport.h"
#include "TestSupport.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Records the custom events queued to the control window.
class RecordingHandler : public wxEvtHandler
{
public:
    // Handlers get this event only when the event loop runs, so a test has to call Pump before it
    // looks at m_Ids. The lambda captures this, so the handler must stay at one address while it
    // is bound.
    RecordingHandler()
    {
        Bind(wxEVT_CUSTOM_EVENT, [this](wxCommandEvent& e) { m_Ids.push_back(e.GetId()); });
    }
    // Ids in order of delivery. Nothing clears the list, so a comparison with a one-element vector
    // also proves that no second event came.
    std::vector<int> m_Ids;
};

// Looks the field up with find because the map is const and operator[] would insert. The -100 is
// none of the pages the tests expect, so a missing field fails the comparison instead of passing
// as page 0.
int Page(const CIndexMap& map, const char* field)
{
    const auto found = map.find(field);
    return found == map.end() ? -100 : found->second;
}

// The leading :: in the body is needed: this function hides the global helper of the same name,
// and an unqualified call would find only this one without parameters.
void LoadLayouts()
{
    ::LoadLayouts(VT_BIN_DIR, {"options.xrs", "customize.xrs"});
}

// Builds a fresh settings file object, model and service set for each test. The services and the
// global wxConfig hold plain pointers to these members, so the order in SetUp and TearDown
// matters.
class OptionsDialog : public testing::Test
{
protected:
    // The file becomes the global wxConfig object before the model is created, so code that asks
    // wxConfigBase::Get from then on reaches this test's ini file. Dialogs are created by the
    // tests themselves, after they have stored the values they need.
    void SetUp() override
    {
        LoadLayouts();
        m_Services.m_Folders.m_Data = VT_BIN_DIR;
        m_File = std::make_unique<CConfigFile>(m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini");
        wxConfigBase::Set(m_File.get());
        m_Model = std::make_unique<CConfig>(false);
        m_Services.m_Config = m_Model.get();
        m_Services.m_ControlWindow = &m_Control;
    }
    // Runs after a failed ASSERT too, when the dialog may still be open. The dialog goes first,
    // while the model and the file still exist. Then the borrowed pointers are cleared before
    // their objects are freed; wxConfigBase::Set does not delete the old object, so m_File stays
    // the owner.
    void TearDown() override
    {
        if (wxWindow* open = wxWindow::FindWindowByName("Options"))
            open->Destroy();
        // Destroy on a top-level window only schedules the deletion. Several tests end with
        // Destroy and no Pump, so their dialog is really deleted here.
        Pump();
        m_Services.m_Config = nullptr;
        m_Services.m_ControlWindow = nullptr;
        m_Model.reset();
        wxConfigBase::Set(nullptr);
        m_File.reset();
    }
    // Delivers queued events and deletes windows scheduled for destruction without a running main
    // loop. It makes three rounds because a handler or an idle pass may queue more work, such as a
    // dialog that closes itself.
    static void Pump()
    {
        for (int i = 0; i < 3; ++i)
        {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }
    // Finds a child at any depth by its id. An absent id or a control of another class gives null,
    // which Entries accepts, but a direct call through the result does not.
    template <typename T>
    static T* Control(CDialogOptions* dialog, int id)
    {
        return dynamic_cast<T*>(dialog->FindWindow(id));
    }
    // Copies the entries in display order. A null choice gives an empty list, so a missing control
    // shows up as a failed comparison and not as a crash.
    static std::vector<wxString> Entries(wxChoice* choice)
    {
        std::vector<wxString> entries;
        for (unsigned i = 0; choice && i < choice->GetCount(); ++i)
            entries.push_back(choice->GetString(i));
        return entries;
    }

    // Keeps bare pointers to m_Model and m_Control between SetUp and TearDown and owns neither.
    FakeCoreServices m_Services;
    RecordingHandler m_Control;
    // Installed as the global wxConfig object, yet owned here. It has to outlive the model and the
    // dialog.
    std::unique_ptr<CConfigFile> m_File;
    std::unique_ptr<CConfig> m_Model;
};
} // namespace

// Each row sets up a desktop, stores the same click-through and opacity values, and opens a new
// dialog. Whatever differs between rows therefore comes from the desktop and the transparency
// type, not from the stored settings.
TEST_F(OptionsDialog, GeneralPageOffersWhatTheDesktopOffers)
{
    struct Case
    {
        bool composited;
        bool windowManager;
        int transparencyType;
        // Follows windowManager in these rows: with it all four positions are offered, without it
        // only the first two.
        std::vector<wxString> positions;
        bool clickThrough;
        bool sliders;
    };
    // Click-through and sliders are expected only for a composited desktop with type 2. The third
    // row is composited but has type 1, and the fourth has type 2 but no compositing, so each
    // condition is seen to fail alone.
    const Case cases[] = {
        {true, true, 2, {"On Top", "Normal", "On Bottom", "On Desktop"}, true, true},
        {true, false, 2, {"On Top", "Normal"}, true, true},
        {true, true, 1, {"On Top", "Normal", "On Bottom", "On Desktop"}, false, false},
        {false, false, 2, {"On Top", "Normal"}, false, false},
        {false, false, 1, {"On Top", "Normal"}, false, false},
    };
    for (const Case& c : cases)
    {
        // Must exist before the dialog, whose controls are checked right after construction. It
        // lives for one round, so the next row starts with its own desktop.
        Desktop desktop(c.composited, c.windowManager);
        // Two empty names address the general value. A skin and a window name would address the
        // value of that one window, as the OK test does.
        m_Model->m_TransparencyType.Set(wxEmptyString, wxEmptyString, c.transparencyType);
        // Stored as true in every row, so an unticked box below shows that the dialog hides the
        // stored value when it cannot be used.
        m_Model->m_ClickThrough.Set(wxEmptyString, wxEmptyString, true);
        m_Model->m_TransparencyNormal.Set(wxEmptyString, wxEmptyString, 128);
        CDialogOptions* dialog = new CDialogOptions;
        SCOPED_TRACE(testing::Message() << c.composited << c.windowManager << c.transparencyType);
        EXPECT_EQ(Entries(Control<wxChoice>(dialog, 1008)), c.positions);
        wxCheckBox* clickThrough = Control<wxCheckBox>(dialog, 1004);
        EXPECT_EQ(clickThrough->IsEnabled(), c.clickThrough);
        EXPECT_EQ(clickThrough->GetValue(), c.clickThrough);
        wxSlider* normal = Control<wxSlider>(dialog, 1101);
        EXPECT_EQ(normal->IsEnabled(), c.sliders);
        // A disabled slider shows full opacity, 255, in place of the stored 128. The label beside
        // it is the share of 255: 128 * 100 / 255 is about 50.2, shown as 50%.
        EXPECT_EQ(normal->GetValue(), c.sliders ? 128 : 255);
        EXPECT_EQ(Control<wxStaticText>(dialog, 1102)->GetLabel(), c.sliders ? "50%" : "100%");
        EXPECT_EQ(Control<wxStaticText>(dialog, 1107)->GetLabel(), "100%");
        // IsShown reports the control's own flag and ignores its parents, so the check means
        // something although this dialog is never shown.
        EXPECT_FALSE(dialog->FindWindow(1006)->IsShown());
        EXPECT_FALSE(dialog->FindWindow(1012)->IsShown());
        dialog->Destroy();
        // Deletes the dialog now, while the desktop it was built for still exists.
        Pump();
    }
}

TEST_F(OptionsDialog, GeneralPageGivesItsControlsTheirRoom)
{
    // At the size the dialog opens with, no check box is squeezed below
    // the width its label needs (the toolkit then cuts the label and
    // complains about the negative room).
    Desktop desktop(true, true);
    CDialogOptions* dialog = new CDialogOptions;
    // Runs the sizers at the opening size without showing the dialog, so the widths below are the
    // final ones.
    dialog->Layout();
    for (const int id : {1003, 1004, 1005, 1009, 1010, 1011, 1013})
    {
        wxWindow* control = dialog->FindWindow(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_GE(control->GetSize().GetWidth(), control->GetBestSize().GetWidth()) << id;
    }
    dialog->Destroy();
    Pump();
}

TEST_F(OptionsDialog, GeneralPageListsWeekdaysAndLanguages)
{
    CDialogOptions* dialog = new CDialogOptions;
    const std::vector<wxString> days = Entries(Control<wxChoice>(dialog, 1001));
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days[0], "Sunday");
    // Nothing was stored, so this is the default: index 1, the day after Sunday. The stored number
    // is the index itself; the OK test selects 3 and reads 3 back.
    EXPECT_EQ(Control<wxChoice>(dialog, 1001)->GetSelection(), 1);

    // Two folders that name one language give one entry; "en" is always
    // there and once; unknown names are left out; "Default" comes first.
    wxArrayString names;
    // "de" and "de_DE" must merge into one German entry, while "zh_CN" and "zh_TW" must stay
    // apart. Merging by the first two letters alone would lose one of the Chinese entries.
    for (const char* name : {"de", "de_DE", "en", "zz_nothing", "fi", "zh_CN", "zh_TW"})
        names.Add(name);
    dialog->FillLanguages(names);
    const std::vector<wxString> languages = Entries(Control<wxChoice>(dialog, 1007));
    EXPECT_EQ(languages.front(), "Default");
    EXPECT_EQ(dialog->GetLanguageIds().front(), wxLANGUAGE_DEFAULT);
    EXPECT_EQ(std::count(languages.begin(), languages.end(), wxString("English")), 1);
    EXPECT_EQ(std::count(languages.begin(), languages.end(), wxString("German")), 1);
    EXPECT_NE(std::find(languages.begin(), languages.end(), "Chinese (Simplified)"), languages.end());
    EXPECT_NE(std::find(languages.begin(), languages.end(), "Chinese (Traditional)"), languages.end());
    // The ids run parallel to the entries, with the id at a position belonging to the entry there.
    // One extra or missing item would shift the later languages onto wrong ids.
    EXPECT_EQ(languages.size(), dialog->GetLanguageIds().size());
    // Sorted by their English names.
    EXPECT_TRUE(std::is_sorted(languages.begin() + 1, languages.end(),
                               [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; }));
    dialog->Destroy();
}

TEST_F(OptionsDialog, PagesSwitchAndHelpFollowsThePage)
{
    // Created before the table below, because the rows hold pointers to its panels.
    CDialogOptions* dialog = new CDialogOptions;
    EXPECT_EQ(dialog->GetName(), "Options");
    EXPECT_EQ(dialog->GetVisiblePage(), dialog->GetGeneralPanel());
    struct Case
    {
        int id;
        wxPanel* page;
        const char* help;
    };
    // General comes after the other panels so that switching back to it is tested and not just the
    // opening state. The hot-key page has no panel in this test, so the visible page is null and
    // the help falls back to the address without an anchor.
    const Case cases[] = {
        {CDialogOptions::PAGE_CALENDARS, dialog->GetCalendarsPanel(), "user/options.html#calendars"},
        {CDialogOptions::PAGE_SKINS, dialog->GetSkinsPanel(), "user/options.html#skins"},
        {CDialogOptions::PAGE_ADVANCED, dialog->GetAdvancedPanel(), "user/options.html#advanced"},
        {CDialogOptions::PAGE_GENERAL, dialog->GetGeneralPanel(), "user/options.html#general"},
        {CDialogOptions::PAGE_HOTKEYS, nullptr, "user/options.html"},
    };
    for (const Case& c : cases)
    {
        dialog->SwitchPage(c.id);
        EXPECT_EQ(dialog->GetVisiblePage(), c.page) << c.id;
        EXPECT_EQ(dialog->GetHelpPage(), c.help);
        // Counts the visible panels by adding their flags. Looking at GetVisiblePage alone would
        // miss an old panel left showing under the new one.
        int shown = 0;
        for (wxPanel* page : {dialog->GetGeneralPanel(), dialog->GetCalendarsPanel(), dialog->GetSkinsPanel(),
                              dialog->GetAdvancedPanel()})
            shown += page->IsShown();
        EXPECT_EQ(shown, c.page ? 1 : 0);
    }
    // A click on a page button selects it and leaves the others unselected.
    dialog->SwitchPage(CDialogOptions::PAGE_SKINS);
    // Adds the flags of the hover buttons and skips children of other classes. A total of 1
    // together with the next check shows that the selected button is the Skins one.
    int selected = 0;
    for (wxWindow* child : dialog->GetSidePanel()->GetChildren())
        if (CHoverButton* button = dynamic_cast<CHoverButton*>(child))
            selected += button->selected;
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(dynamic_cast<CHoverButton*>(dialog->GetSidePanel()->FindWindow(CDialogOptions::PAGE_SKINS))
                    ->selected);
    dialog->Destroy();
}

TEST_F(OptionsDialog, SearchFieldFiltersAndClears)
{
    CDialogOptions* dialog = new CDialogOptions;
    dialog->Show();
    dialog->SwitchPage(CDialogOptions::PAGE_ADVANCED);
    wxPropertyGrid* grid = dialog->GetAdvancedGrid();
    EXPECT_FALSE(dialog->GetClearSearchButton()->IsShown());
    // SetValue sends a text event as typing does, which ChangeValue would not, so the filter is
    // already applied on the next line. "delay" occurs in "Fade delay (ms)" but not in "Time
    // format".
    dialog->GetSearchText()->SetValue("delay");
    EXPECT_TRUE(dialog->GetClearSearchButton()->IsShown());
    EXPECT_TRUE(grid->GetProperty("Fade delay (ms)")->IsVisible());
    EXPECT_FALSE(grid->GetProperty("Time format")->IsVisible());
    wxCommandEvent click(wxEVT_BUTTON, 1502);
    dialog->OnClearSearch(click);
    EXPECT_TRUE(dialog->GetSearchText()->GetValue().empty());
    EXPECT_FALSE(dialog->GetClearSearchButton()->IsShown());
    EXPECT_TRUE(grid->GetProperty("Time format")->IsVisible());
    // Every boolean row shows a check box.
    EXPECT_TRUE(grid->GetProperty("Show tray icon")->GetAttribute(wxPG_BOOL_USE_CHECKBOX).GetBool());
    dialog->Destroy();
}

TEST_F(OptionsDialog, RowMenuCopiesTheRowName)
{
    CDialogOptions* dialog = new CDialogOptions;
    wxPropertyGrid* grid = dialog->GetAdvancedGrid();
    // Static, so that the lambda can write to it without a capture.
    static wxString offered;
    // Replaces the popup menu, which would wait for a user. Returning 105 acts as a choice of that
    // item; its label is kept for a later check, or left empty if the item is missing.
    CDialogOptions::c_PopupHook = [](wxWindow*, wxMenu& menu)
    {
        offered = menu.FindItem(105) ? menu.FindItem(105)->GetItemLabelText() : wxString();
        return 105;
    };
    wxPropertyGridEvent event(wxEVT_PG_RIGHT_CLICK, 116);
    event.SetPropertyGrid(grid);
    event.SetProperty(grid->GetProperty("Snap distance"));
    dialog->OnAdvancedRightClick(event);
    // The hook is static and outlives this test. The real popup is put back before the first
    // ASSERT, since a failed ASSERT leaves the function at once.
    CDialogOptions::c_PopupHook = [](wxWindow* window, wxMenu& menu)
    { return window->GetPopupMenuSelectionFromUser(menu); };
    EXPECT_EQ(offered, "Copy");
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject text;
    EXPECT_TRUE(wxTheClipboard->GetData(text));
    wxTheClipboard->Close();
    EXPECT_EQ(text.GetText(), "Snap distance");
    dialog->Destroy();
}

TEST_F(OptionsDialog, CategoryChooserKeepsStoredNames)
{
    // The ampersand matters: in the chooser it appears doubled, as "R&&D", because a single one
    // marks a shortcut letter in labels. The stored list must hold the plain "R&D".
    m_Model->GetCategories().insert("R&D");
    m_Model->GetCategories().insert("Work");
    m_Model->GetCategories().insert("Gone");
    // "Unknown" is not among the categories inserted above, so the chooser has no entry to
    // preselect for it.
    m_Model->m_AddYearsCategoryList.m_Value = "Work;Unknown";
    m_Model->m_AddYears.Set(wxEmptyString, wxEmptyString, true);
    CDialogOptions* dialog = new CDialogOptions;
    static wxArrayString shownChoices;
    static wxArrayInt preselected;
    // The array works both ways: it arrives with the preselected indexes and leaves with the
    // chosen ones. "Work" is added before "R&&D" on purpose, so a result in click order would
    // differ from the expected "R&D;Work".
    CDialogOptions::c_ChooserHook = [](const wxArrayString& choices, wxArrayInt& selections)
    {
        shownChoices = choices;
        preselected = selections;
        selections.Clear();
        selections.Add(choices.Index("Work"));
        selections.Add(choices.Index("R&&D"));
        return static_cast<int>(wxID_OK);
    };
    wxCommandEvent click(wxEVT_BUTTON, 1011);
    dialog->OnGeneralCategories(click);
    EXPECT_NE(shownChoices.Index("R&&D"), wxNOT_FOUND);
    ASSERT_EQ(preselected.size(), 1u);
    EXPECT_EQ(shownChoices[preselected[0]], "Work");
    // In the order of the choices; the unknown name dropped out.
    EXPECT_EQ(dialog->GetAddYearsCategoryList(), "R&D;Work");

    // Empties the selection and then cancels. If the dialog took the array without looking at the
    // return value, the list would become empty.
    CDialogOptions::c_ChooserHook = [](const wxArrayString&, wxArrayInt& selections)
    {
        selections.Clear();
        return static_cast<int>(wxID_CANCEL);
    };
    dialog->OnGeneralCategories(click);
    EXPECT_EQ(dialog->GetAddYearsCategoryList(), "R&D;Work");

    // Unticking the add-years box disables the button at once.
    wxCheckBox* addYears = Control<wxCheckBox>(dialog, 1010);
    // Enabled because add-years was stored as true before the dialog was created.
    EXPECT_TRUE(dialog->FindWindow(1011)->IsEnabled());
    // SetValue on a check box sends no event, so the handler is called by hand afterwards.
    addYears->SetValue(false);
    wxCommandEvent tick(wxEVT_CHECKBOX, 1010);
    dialog->OnGeneralAddYears(tick);
    EXPECT_FALSE(dialog->FindWindow(1011)->IsEnabled());
    dialog->Destroy();
}

TEST_F(OptionsDialog, OkWritesGeneralAndAdvancedAndAsksForTheLightRefresh)
{
    // A window manager is needed here: position 3 below is "On Desktop", which is missing from the
    // two-entry list.
    Desktop desktop(true, true);
    CDialogOptions* dialog = new CDialogOptions;
    Control<wxCheckBox>(dialog, 1005)->SetValue(true);
    Control<wxChoice>(dialog, 1001)->SetSelection(3);
    Control<wxChoice>(dialog, 1008)->SetSelection(3);
    Control<wxSlider>(dialog, 1106)->SetValue(150);
    dialog->GetAdvancedGrid()->SetPropertyValue("Snap distance", 17);
    // "Default" is only the display text; OK turns it into an empty stored value, as checked
    // below.
    dialog->GetAdvancedGrid()->SetPropertyValue("Time format", "Default");
    // Gives one window its own position, different from the 3 chosen in the dialog, to see whether
    // OK writes only the general value.
    m_Model->m_WindowPosition.Set("Skin", "Window", 0);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->OnOK(ok);
    // Delivers the refresh event and deletes the dialog, so the dialog pointer must not be used
    // after this line.
    Pump();
    EXPECT_TRUE(m_Model->m_LockWindows.Get(wxEmptyString, wxEmptyString));
    EXPECT_EQ(m_Model->m_FirstWeekday.Get(wxEmptyString, wxEmptyString), 3);
    EXPECT_EQ(m_Model->m_WindowPosition.Get(wxEmptyString, wxEmptyString), 3);
    // A window's own value stays.
    EXPECT_EQ(m_Model->m_WindowPosition.Get("Skin", "Window"), 0);
    EXPECT_EQ(m_Model->m_FontScale.Get(wxEmptyString, wxEmptyString), 150);
    EXPECT_EQ(m_Model->m_SnapDistance.Get(wxEmptyString, wxEmptyString), 17);
    EXPECT_TRUE(m_Model->m_TimeFormat.m_Value.empty());
    // Reads the file from disk, which shows that OK saved the settings and did not only change the
    // model.
    const std::string file = ReadFile(m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini");
    EXPECT_NE(file.find("SnapDistance=17"), std::string::npos);
    // Exactly one event, the partial refresh. A full reset sends CUSTOM_EVENT_REFRESH_SETTINGS
    // instead.
    EXPECT_EQ(m_Control.m_Ids, std::vector<int>{CUSTOM_EVENT_REFRESH_SETTINGS_PARTIAL});
    EXPECT_EQ(wxWindow::FindWindowByName("Options"), nullptr);
}

TEST_F(OptionsDialog, ControlsTheDesktopCannotUseKeepTheStoredValues)
{
    // Without per-pixel transparency the opacity sliders and click-through
    // are disabled and show 255 and unticked; OK stores none of that, so
    // the values are there again when a compositor returns.
    for (const int transparencyType : {2, 1})
    {
        SCOPED_TRACE(transparencyType);
        // Each round has a single reason for the disabled controls: type 2 runs without
        // compositing, and type 1 runs with it.
        Desktop desktop(transparencyType == 2 ? false : true, false);
        m_Model->m_TransparencyType.Set(wxEmptyString, wxEmptyString, transparencyType);
        // 200 and 230 both differ from the 255 a disabled slider shows, so writing back the
        // displayed value would be noticed.
        m_Model->m_TransparencyNormal.Set(wxEmptyString, wxEmptyString, 200);
        m_Model->m_TransparencyMouseOver.Set(wxEmptyString, wxEmptyString, 230);
        m_Model->m_TransparencyApplyToAll.Set(wxEmptyString, wxEmptyString, true);
        m_Model->m_ClickThrough.Set(wxEmptyString, wxEmptyString, true);
        CDialogOptions* dialog = new CDialogOptions;
        // If the controls were enabled, the checks after OK would prove nothing, so the test stops
        // here.
        ASSERT_FALSE(Control<wxSlider>(dialog, 1101)->IsEnabled());
        ASSERT_FALSE(Control<wxCheckBox>(dialog, 1004)->IsEnabled());
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog->OnOK(ok);
        Pump();
        EXPECT_EQ(m_Model->m_TransparencyNormal.Get(wxEmptyString, wxEmptyString), 200);
        EXPECT_EQ(m_Model->m_TransparencyMouseOver.Get(wxEmptyString, wxEmptyString), 230);
        EXPECT_TRUE(m_Model->m_TransparencyApplyToAll.Get(wxEmptyString, wxEmptyString));
        EXPECT_TRUE(m_Model->m_ClickThrough.Get(wxEmptyString, wxEmptyString));
    }
    // Where the controls work, OK stores what they show.
    Desktop desktop(true, true);
    // The last round left type 1 in the model, which would keep the controls disabled even on this
    // desktop.
    m_Model->m_TransparencyType.Set(wxEmptyString, wxEmptyString, 2);
    CDialogOptions* dialog = new CDialogOptions;
    Control<wxSlider>(dialog, 1101)->SetValue(180);
    Control<wxCheckBox>(dialog, 1004)->SetValue(false);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->OnOK(ok);
    Pump();
    EXPECT_EQ(m_Model->m_TransparencyNormal.Get(wxEmptyString, wxEmptyString), 180);
    EXPECT_FALSE(m_Model->m_ClickThrough.Get(wxEmptyString, wxEmptyString));
}

TEST_F(OptionsDialog, ResetAsksFirstAndNoChangesNothing)
{
    m_Model->m_SnapDistance.Set(wxEmptyString, wxEmptyString, 33);
    // Puts the changed value in the file, so there is a saved text to compare with after the
    // refusal and something to remove after the reset.
    m_Model->Save(true);
    const wxString path = m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini";
    const std::string before = ReadFile(path);
    CDialogOptions* dialog = new CDialogOptions;
    wxCommandEvent click(wxEVT_BUTTON, 1500);

    // The answer that declines; 5103 further down is the one that accepts. It has to be set before
    // the handler runs, because the fake service replies with it in place of a user.
    m_Services.m_QuestionAnswer = 5104;
    dialog->OnResetSettings(click);
    // Without this a wrongly queued refresh would still be waiting, and the empty m_Ids below
    // would prove nothing.
    Pump();
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Title, "Do you want to reset all settings?");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(m_Control.m_Ids.empty());
    // The dialog stays open after the refusal, and the second half uses the same one.
    EXPECT_EQ(wxWindow::FindWindowByName("Options"), dialog);

    m_Services.m_QuestionAnswer = 5103;
    dialog->OnResetSettings(click);
    Pump();
    EXPECT_EQ(m_Control.m_Ids, std::vector<int>{CUSTOM_EVENT_REFRESH_SETTINGS});
    // The key is gone from the file altogether, not written back with a default value.
    EXPECT_EQ(ReadFile(path).find("SnapDistance"), std::string::npos);
    EXPECT_TRUE(m_Model->m_FirstRun.m_Value);
    EXPECT_EQ(wxWindow::FindWindowByName("Options"), nullptr);
}

TEST_F(OptionsDialog, HotkeyRowsAreSetAddedAndRemoved)
{
    for (int code : {65, 66})
    {
        HotkeyDefinition* hotkey = new HotkeyDefinition;
        hotkey->KeyCode = code;
        hotkey->Function = "Hotkey_Show_Calendar";
        m_Model->m_Hotkeys.push_back(hotkey);
    }
    CDialogOptions* dialog = new CDialogOptions;
    // In this test the page is created explicitly, and the list and the key field are fetched only
    // afterwards.
    ASSERT_NE(dialog->CreateHotkeysPanel(), nullptr);
    wxListCtrl* list = dialog->GetHotkeyList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(dialog->GetHotkeyField(), nullptr);
    EXPECT_EQ(list->GetItemCount(), 2);
    // The second column shows a readable form of the function: "Hotkey_Show_Calendar" loses its
    // prefix and its underscore becomes a space.
    EXPECT_EQ(list->GetItemText(0, 1), "Show Calendar");
    EXPECT_EQ(list->GetColumnWidth(0), 160);
    wxCommandEvent click(wxEVT_BUTTON);

    // Remove and Set without a selected row change no row.
    dialog->OnHotkeysRemove(click);
    dialog->OnHotkeysSet(click);
    EXPECT_EQ(list->GetItemCount(), 2);
    // Set with an empty field removes the selected row.
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    dialog->OnHotkeysSet(click);
    ASSERT_EQ(dialog->GetHotkeys().size(), 1u);
    // The row with code 65 was selected and is gone; 66 moved up to index 0. This shows that the
    // list row and the dialog's own vector were removed at the same position.
    EXPECT_EQ(dialog->GetHotkeys()[0]->KeyCode, 66);
    // Add appends at the end, also with an empty field.
    dialog->OnHotkeysAdd(click);
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(dialog->GetHotkeys().size(), 2u);
    // The settings' rows are copies: the model keeps its own.
    EXPECT_EQ(m_Model->m_Hotkeys.size(), 2u);
    dialog->Destroy();
    Pump();
}

TEST_F(OptionsDialog, LayoutDialogShowsTheKindsFieldsAndWritesAllTen)
{
    struct Case
    {
        const char* kind;
        bool taskRows;
    };
    int heights[2] = {};
    for (const Case& c : {Case{"Event", false}, Case{"Todo", true}})
    {
        // Status 0 and Summary 1 are the reverse of their defaults, so the checks cannot pass on
        // defaults alone. Progress and Other are in the text to show that they are not written out
        // again.
        CDialogCustomize* dialog =
            new CDialogCustomize(nullptr, c.kind, "Status;0;Summary;1;Progress;0;Other;2;");
        EXPECT_EQ(dialog->GetCombo(8)->IsShown(), c.taskRows);
        EXPECT_EQ(dialog->GetCombo(9)->IsShown(), c.taskRows);
        heights[c.taskRows] = dialog->GetSize().y;
        EXPECT_EQ(dialog->GetCombo(0)->GetSelection(), 1);
        EXPECT_EQ(dialog->GetCombo(8)->GetSelection(), 0);
        // Changes Location, which the text does not mention, from its default 1 to 0.
        dialog->GetCombo(3)->SetSelection(0);
        // Has to be queued before ShowModal, which blocks until the dialog closes. Its own event
        // loop then runs the lambda, which sends the OK click that ends it.
        wxTheApp->CallAfter(
            [dialog]
            {
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(dialog->FindWindow(wxID_OK));
                dialog->GetEventHandler()->ProcessEvent(ok);
            });
        EXPECT_EQ(dialog->ShowModal(), wxID_OK);
        const CIndexMap map = CDialogCustomize::StringToMap(dialog->GetLayout());
        EXPECT_EQ(Page(map, "Summary"), 1);
        EXPECT_EQ(Page(map, "Location"), 0);
        // The hidden task rows keep what the text gave them.
        EXPECT_EQ(Page(map, "Status"), 0);
        // Only the ten fields are written.
        EXPECT_EQ(dialog->GetLayout().Freq(';'), 20);
        // Searches the text and not the map, because StringToMap would put Progress back from the
        // defaults.
        EXPECT_EQ(dialog->GetLayout().Find("Progress"), wxNOT_FOUND);
        EXPECT_EQ(dialog->GetLayout().Find("Other"), wxNOT_FOUND);
        dialog->Destroy();
    }
    // Without the two task rows the dialog is shorter.
    EXPECT_LT(heights[0], heights[1]);
}
