// The Advanced page's grid over the settings model: the rows this desktop
// offers, filling and reading back, format rows, the search filter, the
// customize rows and the proxy password.
#include "AdvancedSettings.h"
#include "CapturedLog.h"
#include "ConfigFile.h"
#include "CustomPropertyEditors.h"
#include "OptionsTestSupport.h"
#include "PasswordManager.h"
#include "SecretStoreFixture.h"

#include <wx/config.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A settings model on a private file and an in-memory secret store.
class AdvancedGrid : public SecretStoreFixture
{
protected:
    void SetUp() override
    {
        SecretStoreFixture::SetUp();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Grid", wxPoint(0, 0), wxSize(600, 800));
    }
    void TearDown() override
    {
        m_Frame->Destroy();
        m_Settings.reset();
        SecretStoreFixture::TearDown();
    }

    // A new grid filled from the model.
    wxPropertyGrid* Fill()
    {
        wxPropertyGrid* grid = new wxPropertyGrid(m_Frame, 116);
        m_Settings = std::make_unique<CAdvancedSettings>(*m_Model);
        m_Settings->FillAdvancedSettings(grid);
        grid->SetPropertyAttributeAll(wxPG_BOOL_USE_CHECKBOX, true);
        return grid;
    }
    void Read(wxPropertyGrid* grid)
    {
        CStringMap unused;
        m_Settings->ParseAdvancedSettings(grid, unused);
    }
    // Labels of the visible rows (no categories), in grid order.
    static std::vector<wxString> Visible(wxPropertyGrid* grid)
    {
        std::vector<wxString> rows;
        for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it)
            if (!(*it)->IsCategory() && (*it)->GetParent()->IsCategory())
                rows.push_back((*it)->GetLabel());
        return rows;
    }
    static std::vector<wxString> ChoiceLabels(wxPGProperty* row)
    {
        std::vector<wxString> labels;
        for (unsigned i = 0; row && i < row->GetChoices().GetCount(); ++i)
            labels.push_back(row->GetChoices().GetLabel(i));
        return labels;
    }

    std::unique_ptr<CAdvancedSettings> m_Settings;
    wxFrame* m_Frame = nullptr;
};
} // namespace

TEST_F(AdvancedGrid, RowsAreThoseThisDesktopOffers)
{
    struct Case
    {
        bool composited;
        bool windowManager;
        std::vector<wxString> transparency;
        bool fading;
        bool allDesktops;
    };
    const Case cases[] = {
        {true, true, {"Copy", "Region", "Native"}, true, true},
        {false, false, {"Copy", "Region"}, false, false},
    };
    for (const Case& c : cases)
    {
        Desktop desktop(c.composited, c.windowManager);
        wxPropertyGrid* grid = Fill();
        wxPGProperty* transparency = grid->GetProperty("Transparency type");
        ASSERT_NE(transparency, nullptr);
        EXPECT_EQ(ChoiceLabels(transparency), c.transparency);
        // The values are the kinds', whatever their position.
        EXPECT_EQ(transparency->GetChoices().GetValue(1), 1);
        EXPECT_EQ(grid->GetProperty("Fade duration (ms)") != nullptr, c.fading);
        EXPECT_EQ(grid->GetProperty("Tooltip fade duration (ms)") != nullptr, c.fading);
        EXPECT_EQ(grid->GetProperty("Show in all desktops") != nullptr, c.allDesktops);
        EXPECT_NE(grid->GetProperty("Copy transparency sleep time"), nullptr);
        EXPECT_EQ(m_Settings->GetRowCount(), c.composited ? 111u : 108u);
        EXPECT_EQ(Visible(grid).size(), m_Settings->GetRowCount());
        EXPECT_EQ(m_Settings->GetProperty(m_Model->m_FadeDuration) != nullptr, c.fading);
        grid->Destroy();
    }
}

TEST_F(AdvancedGrid, FillingAndReadingBackChangesNoSetting)
{
    Desktop desktop(false, false);
    // Values a grid row could normalise: bits without a choice, a choice the
    // desktop does not offer, formats of both kinds, "Default" spelled out.
    m_Model->m_TooltipTodoItems.m_Value = -1;
    m_Model->m_TransparencyType.Set(wxEmptyString, wxEmptyString, 2);
    m_Model->m_WeekendDays.Set(wxEmptyString, wxEmptyString, 65 | 0x400);
    m_Model->m_TimeFormat.m_Value = "%H:%M";
    m_Model->m_CheckForUpdates.m_Value = 7;
    m_Model->m_SkinLanguage.m_Value = "Klingon";
    m_Model->m_CustomizedEvent.m_Value = "Summary;1;";
    m_Model->m_DefaultCategories.m_Value = "Work;Home";
    m_Model->Save(true);
    const std::string before = ReadFile(m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini");

    wxPropertyGrid* grid = Fill();
    EXPECT_EQ(m_Model->m_TimeFormat.m_Value, "%H:%M");
    Read(grid);
    m_Model->Save(true);
    const std::string after = ReadFile(m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini");
    EXPECT_EQ(after, before);
    EXPECT_NE(after.find("SkinLanguage=Klingon\n"), std::string::npos);
    EXPECT_EQ(m_Model->m_TooltipTodoItems.m_Value, -1);
    EXPECT_EQ(m_Model->m_TransparencyType.Get(wxEmptyString, wxEmptyString), 2);
}

TEST_F(AdvancedGrid, FormatRowsShowDefaultAndStoreItEmpty)
{
    // Showing "Default" for an empty format leaves the model untouched; a
    // row left at "Default" stores an empty, untranslated value.
    wxPropertyGrid* grid = Fill();
    EXPECT_EQ(grid->GetPropertyValueAsString("Time format"), "Default");
    EXPECT_EQ(grid->GetPropertyValueAsString("Task list header format"), "Default");
    EXPECT_TRUE(m_Model->m_TimeFormat.m_Value.empty());
    EXPECT_TRUE(m_Model->m_TodoListHeaderFormat.Get(wxEmptyString, wxEmptyString).empty());

    grid->SetPropertyValue("Time format", wxString::FromUTF8("%#H:%M (e.g. \"7:42\")"));
    grid->SetPropertyValue("Date format", "Default");
    grid->SetPropertyValue("Event list header format",
                           wxString::FromUTF8("%A %d.%m.%Y (e.g. \"Monday 21.04.2012\")"));
    grid->SetPropertyValue("Task list header format", "%d/%m  ");
    Read(grid);
    EXPECT_EQ(m_Model->m_TimeFormat.m_Value, "%#H:%M");
    EXPECT_EQ(m_Model->m_DateFormat.m_Value, "");
    EXPECT_EQ(m_Model->m_EventListHeaderFormat.Get(wxEmptyString, wxEmptyString), "%A %d.%m.%Y");
    EXPECT_EQ(m_Model->m_TodoListHeaderFormat.Get(wxEmptyString, wxEmptyString), "%d/%m");
}

TEST(TrimFormatString, LeavesTheBareFormat)
{
    struct Case
    {
        const char* text;
        const char* format;
    };
    const Case cases[] = {
        {"Default", ""},
        {"%I:%M %p (e.g. \"01:42 pm\")", "%I:%M %p"},
        {"%Y-%m-%d (e.g. \"2012-04-21\")", "%Y-%m-%d"},
        {"%A %d.%m.%Y (e.g. \"Monday 21.04.2012\")", "%A %d.%m.%Y"},
        {"%d.%#m.%Y (e.g. \"21.4.2012\")", "%d.%#m.%Y"},
        // "%Y (" decides even where "%M (" stands first.
        {"%H:%M (x) %Y (y)", "%H:%M (x) %Y"},
        {"%d (day)", "%d"},
        {"Default %H:%M", " %H:%M"},
        {"%H:%MDefault   ", "%H:%M"},
        {"  %H:%M", "  %H:%M"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAdvancedSettings::TrimFormatString(wxString::FromUTF8(c.text)),
                  wxString::FromUTF8(c.format))
            << c.text;
}

TEST_F(AdvancedGrid, SearchShowsMatchingRowsByNameOrShownValue)
{
    Desktop desktop(true, true);
    m_Model->m_FadeDuration.Set(wxEmptyString, wxEmptyString, 500);
    m_Model->m_TooltipShowDelay.m_Value = 1234;
    wxString stored = "secret50";
    CPasswordManager::Initialize();
    m_Model->m_ProxyPassword.m_Value = CPasswordManager::StorePassword(stored, "Proxy");
    wxPropertyGrid* grid = Fill();
    const size_t all = Visible(grid).size();

    struct Case
    {
        const char* text;
        std::vector<wxString> rows; // empty: check only the named ones below
    };
    CAdvancedSettings::FilterAdvancedSettings(grid, "DeLaY");
    EXPECT_EQ(Visible(grid),
              (std::vector<wxString>{"Fade delay (ms)", "Reload delay after resume (s)",
                                     "Network access delay after startup (s)", "Tooltip show delay (ms)"}));
    // Categories are left alone, also those whose rows are all hidden.
    EXPECT_TRUE(grid->GetProperty("Editor")->IsVisible());

    CAdvancedSettings::FilterAdvancedSettings(grid, "1234");
    EXPECT_EQ(Visible(grid), (std::vector<wxString>{"Tooltip show delay (ms)"}));

    // A number finds the rows whose shown value holds its digits; the
    // masked password never matches through the password itself.
    CAdvancedSettings::FilterAdvancedSettings(grid, "50");
    const std::vector<wxString> fifty = Visible(grid);
    EXPECT_NE(std::find(fifty.begin(), fifty.end(), "Fade duration (ms)"), fifty.end());
    EXPECT_EQ(std::find(fifty.begin(), fifty.end(), "Proxy password"), fifty.end());
    CAdvancedSettings::FilterAdvancedSettings(grid, "secret");
    EXPECT_TRUE(Visible(grid).empty());
    CAdvancedSettings::FilterAdvancedSettings(grid, "proxy pass");
    EXPECT_EQ(Visible(grid), (std::vector<wxString>{"Proxy password"}));
    CAdvancedSettings::FilterAdvancedSettings(grid, "********");
    EXPECT_EQ(Visible(grid), (std::vector<wxString>{"Proxy password"}));

    // The editor-field rows are named apart from their labels and show a
    // prompt instead of their value.
    CAdvancedSettings::FilterAdvancedSettings(grid, "editor");
    const std::vector<wxString> editor = Visible(grid);
    EXPECT_EQ(std::find(editor.begin(), editor.end(), "Customize event editor fields"), editor.end());
    CAdvancedSettings::FilterAdvancedSettings(grid, "customize");
    EXPECT_EQ(Visible(grid),
              (std::vector<wxString>{"Customize event editor fields", "Customize task editor fields"}));
    CAdvancedSettings::FilterAdvancedSettings(grid, "Click");
    const std::vector<wxString> click = Visible(grid);
    EXPECT_NE(std::find(click.begin(), click.end(), "Customize task editor fields"), click.end());

    // A flags row's own sub-rows follow it.
    wxPGProperty* sunday = grid->GetProperty("Weekend days")->Item(0);
    EXPECT_TRUE(sunday->HasFlag(wxPG_PROP_HIDDEN));
    CAdvancedSettings::FilterAdvancedSettings(grid, wxEmptyString);
    EXPECT_EQ(Visible(grid).size(), all);
    EXPECT_FALSE(sunday->HasFlag(wxPG_PROP_HIDDEN));
}

TEST_F(AdvancedGrid, CustomizeEditorIsRegisteredOncePerProcess)
{
    wxPropertyGrid* first = Fill();
    wxPropertyGrid* second = Fill();
    wxPGEditor* editor = CCustomizeEditor::Register();
    EXPECT_EQ(editor, CCustomizeEditor::Register());
    EXPECT_EQ(wxPGGlobalVars->m_mapEditorClasses.count("CCustomizeEditor"), 1u);
    for (wxPropertyGrid* grid : {first, second})
        for (const char* name : {"CustomizeEvent", "CustomizeTodo"})
        {
            wxPGProperty* row = grid->GetProperty(name);
            ASSERT_NE(row, nullptr) << name;
            EXPECT_EQ(row->GetEditorClass(), editor);
        }
    // Read back through the stored value, not the prompt the row shows.
    m_Model->m_CustomizedTodo.m_Value = "Status;0;";
    wxPropertyGrid* third = Fill();
    third->SetPropertyValue("CustomizeEvent", "Alarms;0;");
    Read(third);
    EXPECT_EQ(m_Model->m_CustomizedEvent.m_Value, "Alarms;0;");
    EXPECT_EQ(m_Model->m_CustomizedTodo.m_Value, "Status;0;");
}

TEST_F(AdvancedGrid, ProxyPasswordIsMaskedNeverLoggedAndReplacesItsSecret)
{
    CapturedLog log;
    wxString stored = "first-pass";
    m_Model->m_ProxyPassword.m_Value = CPasswordManager::StorePassword(stored, "Proxy");
    const wxString first = m_Model->m_ProxyPassword.m_Value;
    ASSERT_TRUE(first.StartsWith("os:"));
    ASSERT_EQ(m_Secrets.Count(), 1u);

    wxPropertyGrid* grid = Fill();
    wxPGProperty* row = grid->GetProperty("Proxy password");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(grid->GetPropertyValueAsString(row), "first-pass");
    EXPECT_EQ(row->GetDisplayedString(), wxString('*', 10));

    // Left alone: the stored form stays as it was.
    Read(grid);
    EXPECT_EQ(m_Model->m_ProxyPassword.m_Value, first);

    // A new password takes the old one's place in the secret store.
    grid->SetPropertyValue(row, "second-pass");
    Read(grid);
    EXPECT_TRUE(m_Model->m_ProxyPassword.m_Value.StartsWith("os:"));
    EXPECT_EQ(m_Secrets.Count(), 1u);
    EXPECT_EQ(CPasswordManager::RestorePassword(m_Model->m_ProxyPassword.m_Value, "Proxy"), "second-pass");

    // Emptied: nothing stored, and no secret left behind.
    wxPropertyGrid* again = Fill();
    again->SetPropertyValue("Proxy password", wxString());
    Read(again);
    EXPECT_TRUE(m_Model->m_ProxyPassword.m_Value.empty());
    EXPECT_EQ(m_Secrets.Count(), 0u);

    // With the custom encoding chosen the password goes into the settings
    // enciphered, and the store keeps nothing.
    wxPropertyGrid* custom = Fill();
    custom->SetPropertyValue("Use custom password encrypting", true);
    custom->SetPropertyValue("Proxy password", "third-pass");
    Read(custom);
    EXPECT_TRUE(m_Model->m_ProxyPassword.m_Value.StartsWith("rs:"));
    EXPECT_EQ(m_Secrets.Count(), 0u);

    for (const char* secret : {"first-pass", "second-pass", "third-pass"})
        EXPECT_FALSE(log.Contains(secret)) << secret;
}

TEST_F(AdvancedGrid, SkinLanguageAndTemplatesOfferDefaultFirst)
{
    m_Model->m_DefaultEventTemplate.m_Value = "missing";
    wxPropertyGrid* grid = Fill();
    EXPECT_EQ(ChoiceLabels(grid->GetProperty("Skin language")), (std::vector<wxString>{"Default"}));
    EXPECT_EQ(grid->GetPropertyValueAsLong("Skin language"), 0);
    EXPECT_EQ(ChoiceLabels(grid->GetProperty("Default event template")), (std::vector<wxString>{"<None>"}));
    EXPECT_EQ(grid->GetPropertyValueAsLong("Default event template"), 0);
    Read(grid);
    EXPECT_TRUE(m_Model->m_SkinLanguage.m_Value.empty());
    // Left as shown, the name of a template that is gone stays stored.
    EXPECT_EQ(m_Model->m_DefaultEventTemplate.m_Value, "missing");
}
