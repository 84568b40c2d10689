// The window settings dialog on its own: the rows of skin variables and how
// they read back, the groups each page value shows, what OK hands back
// through the custom event 2013, and the writing of a confirmed dialog of a
// live window into the settings.
#include "ConfigFile.h"
#include "CustomEvent.h"
#include "DialogOptions.h"
#include "DialogSkinSettings.h"
#include "OptionsTestSupport.h"
#include "TestSupport.h"
#include "Variable.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Every variable belongs to the skin "S", the skin the dialogs here are initialised with, so a
// global one appears under a name such as "S::c". The result is a value: a test either passes the
// address of its local copy or copies it to the heap when a dialog is to own it.
Variable MakeVariable(const char* name, const char* value, const char* values = "", const char* defaultValue = "",
                      const char* type = "")
{
    Variable variable;
    variable.skin = "S";
    variable.name = name;
    variable.value = value;
    variable.values = values;
    variable.defaultValue = defaultValue;
    variable.type = type;
    return variable;
}

// A catalogue made in memory: the texts given, in the language "xx".
class MemoryCatalogue : public wxTranslationsLoader
{
public:
    // Takes the pairs of original and translation by value. The map keeps them sorted by original,
    // the order the ".mo" format asks for so that readers can search the table by halving.
    explicit MemoryCatalogue(std::map<std::string, std::string> texts) : m_Texts(std::move(texts))
    {
        // The entry with the empty original carries the catalogue's own header, and the charset in
        // it tells wxWidgets how to decode the other texts. An empty string sorts first, so it
        // becomes entry 0.
        m_Texts[""] = "Content-Type: text/plain; charset=UTF-8\n";
    }
    // Builds the file image from the map on each call. The language argument is ignored, so the
    // same texts serve whatever language is asked for.
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override
    {
        // The ".mo" layout: a header, the tables of the originals and of
        // the translations (length, offset), then the texts.
        const uint32_t count = static_cast<uint32_t>(m_Texts.size());
        // The header is seven 4-byte words, 28 bytes, and a table entry is two words. With three
        // pairs plus the header entry, count is 4: the originals start at 28, the translations at
        // 60 and the texts at 92.
        const uint32_t originals = 28, translations = originals + 8 * count;
        std::string tables, texts;
        uint32_t offset = translations + 8 * count;
        std::vector<uint32_t> table;
        // The first pass writes the originals and the second the translations. Both walk the map
        // in the same order, so entry n of one table belongs to entry n of the other.
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& entry : m_Texts)
            {
                const std::string& text = pass == 0 ? entry.first : entry.second;
                // The length leaves out the closing NUL although the NUL is written, so the offset
                // has to move on by one more than the length. "[None]" is entered as 6 and takes 7
                // bytes.
                table.push_back(static_cast<uint32_t>(text.size()));
                table.push_back(offset);
                texts += text + '\0';
                offset += static_cast<uint32_t>(text.size()) + 1;
            }
        // The words are the format's magic number, revision 0, the number of texts, the two table
        // offsets and an empty hash table. They are in the machine's byte order, which a reader
        // tells from the magic number.
        std::vector<uint32_t> header = {0x950412de, 0, count, originals, translations, 0, 0};
        header.insert(header.end(), table.begin(), table.end());
        // Header and tables are one run of words: for four entries 7 + 16 = 23 words, or 92 bytes,
        // exactly the offset given to the first text. The texts must therefore follow with no gap.
        std::string data(reinterpret_cast<const char*>(header.data()), header.size() * 4);
        data += texts;
        // The buffer made from these bytes does not own them, so they have to live in a member. A
        // local string would be gone when the catalogue reads its texts.
        m_Data = data;
        return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(m_Data.data(), m_Data.size()),
                                            domain);
    }
    // wxTranslations picks from this list when a catalogue is added, so the language has to be
    // offered here as well as set by the test.
    wxArrayString GetAvailableTranslations(const wxString&) const override
    {
        return wxArrayString(1, std::vector<wxString>{"xx"}.data());
    }

private:
    std::map<std::string, std::string> m_Texts;
    std::string m_Data;
};

// SettingsModel brings the services and the settings model the dialogs read and write. The dialogs
// are made on the heap and never shown modally, so a test sends button events itself and runs the
// event loop where a deletion has to take effect.
class SkinSettingsDialog : public testing::Test, protected SettingsModel
{
protected:
    void SetUp() override { m_Services.m_Folders.m_Data = VT_BIN_DIR; }
    // Destroy on a top-level window only queues it for deletion. Running the events here deletes
    // the dialogs while the settings model of the fixture still exists.
    void TearDown() override { Pump(); }
    static void Pump() { PumpEvents(); }
    // A dialog of one window of skin S with the pages and variables given.
    static CDialogSkinSettings* Make(int pages, CVariableArray windowVariables = {},
                                     CVariableArray globalVariables = {})
    {
        CDialogSkinSettings* dialog = new CDialogSkinSettings(nullptr, "S - W");
        // Initialize builds the rows from these fields, so they have to be set before it. The
        // arrays hold pointers, so the caller's variables must stay alive as long as the dialog
        // uses them.
        dialog->m_Pages = pages;
        dialog->m_Variables = windowVariables;
        dialog->m_GlobalVariables = globalVariables;
        dialog->Initialize("S", "W", 0);
        return dialog;
    }
    static std::vector<wxString> Names(wxPropertyGrid* grid)
    {
        std::vector<wxString> names;
        // Iterating over everything also yields the category headings and rows inside collapsed
        // groups, so the expected lists contain headings such as "Window variables" in their place
        // between the rows.
        for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            names.push_back((*it)->GetName());
        return names;
    }
};
} // namespace

TEST_F(SkinSettingsDialog, VariableRowsShowAndStoreTheirValues)
{
    struct Case
    {
        Variable variable;
        const char* kind;      // the row's class
        const char* shown;     // the row's text as built
        wxVariant change;      // a new value (null: keep)
        const char* stored;    // the value read back
    };
    // The array is not const because reading back writes into each variable. For a row of choices
    // the new value is the index of a choice: "Small:10;Large:20" with 0 stores "10". An entry is
    // split at its first colon, so "Time:%H:%M" has the label "Time" and the value "%H:%M".
    Case cases[] = {
        {MakeVariable("Size", "20", "Small:10;Large:20"), "wxEnumProperty", "Large", wxVariant(0L), "10"},
        // The whole-entry match is case-sensitive, so nothing is chosen;
        // left alone, the row keeps the stored value ...
        {MakeVariable("Side", "right", "Left;Right"), "wxEnumProperty", "", wxVariant(), "right"},
        // ... the value after the colon is not.
        {MakeVariable("Side2", "RIGHT", "Left:left;Right:right"), "wxEnumProperty", "Right", wxVariant(), "RIGHT"},
        {MakeVariable("Side3", "RIGHT", "Left:left;Right:right"), "wxEnumProperty", "Right", wxVariant(0L), "left"},
        // A value no choice offers stays as it is until a choice is made.
        {MakeVariable("Number", "14", "10;12"), "wxEnumProperty", "", wxVariant(), "14"},
        {MakeVariable("Number2", "14", "10;12"), "wxEnumProperty", "", wxVariant(1L), "12"},
        {MakeVariable("Format", "%x", "Time:%H:%M;Date:%x"), "wxEnumProperty", "Date", wxVariant(0L), "%H:%M"},
        {MakeVariable("List", "a;c", "a;b;c", "a;b"), "wxMultiChoiceProperty", "\"a\" \"c\"", wxVariant(), "a;c"},
        // A list of label:value entries stores each chosen value.
        {MakeVariable("Pairs", "1;3", "One:1;Two:2;Three:3", "1;2"), "wxMultiChoiceProperty",
         "\"One\" \"Three\"",
         wxVariant(wxArrayString(2, std::vector<wxString>{"Two", "Three"}.data())), "2;3"},
        {MakeVariable("Flag", "True", "", "", "Boolean"), "wxBoolProperty", "False", wxVariant(), "True"},
        {MakeVariable("Flag1", "True", "", "", "Boolean"), "wxBoolProperty", "False", wxVariant(true), "1"},
        {MakeVariable("Flag2", "true", "", "", "boolean"), "wxBoolProperty", "True", wxVariant(false), "0"},
        // A boolean whose choices are only its two states is a check box;
        // the menu's "true" shows ticked and stays "true" when left alone,
        // and a change is spelt as the choices are.
        {MakeVariable("Today", "true", "0;1", "0", "boolean"), "wxBoolProperty", "True", wxVariant(), "true"},
        {MakeVariable("Today2", "true", "0;1", "0", "boolean"), "wxBoolProperty", "True", wxVariant(false), "0"},
        {MakeVariable("Today3", "1", "Off:false;On:true", "false", "boolean"), "wxBoolProperty", "True",
         wxVariant(false), "false"},
        // Texts come back as typed, whatever they look like.
        {MakeVariable("Text", "true"), "wxStringProperty", "true", wxVariant(), "true"},
        {MakeVariable("Quoted", "x"), "wxStringProperty", "x", wxVariant("\"a word\""), "\"a word\""},
        {MakeVariable("Folder", "/tmp", "", "", "FOLDER"), "wxFolderProperty", "/tmp", wxVariant(), "/tmp"},
        {MakeVariable("Sound", "a.wav", "", "", "file"), "wxFileProperty", "a.wav", wxVariant(), "a.wav"},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.variable.name.utf8_str().data());
        // The array points at the variable inside the case, so the result of ResolveVariableValues
        // can be read from c.variable afterwards.
        CVariableArray variables = {&c.variable};
        CDialogSkinSettings* dialog = Make(0x1F, variables);
        wxPGProperty* row = dialog->GetVariablesGrid()->GetPropertyByName(c.variable.name);
        ASSERT_TRUE(row);
        // Compares the exact class name, so a row of a derived or a more general property class
        // would fail too.
        EXPECT_EQ(row->GetClassInfo()->GetClassName(), wxString(c.kind));
        // A row whose value matches no choice can be unspecified and then has no text to ask for.
        // It counts as empty here, as for the value "14" among "10;12".
        EXPECT_EQ(row->IsValueUnspecified() ? wxString() : row->GetValueAsString(), c.shown);
        // SetPropertyValue changes the row without sending the events of a user's edit. The
        // variable itself changes later, when the rows are read back.
        if (!c.change.IsNull())
            dialog->GetVariablesGrid()->SetPropertyValue(row, c.change);
        // False reads the rows of window variables, which go by their bare names. An untouched row
        // must keep the stored spelling: "RIGHT" stays "RIGHT" although the choice shown for it
        // has the value "right".
        dialog->ResolveVariableValues(variables, false);
        EXPECT_EQ(c.variable.value, c.stored);
        dialog->Destroy();
        Pump();
    }
}

TEST_F(SkinSettingsDialog, VariablesAreSortedAndGlobalOnesCarryTheirSkin)
{
    // The two global names prove that case is ignored in sorting: "c" comes before "Font size",
    // while in byte order the capital F would be first. "A" and "b" would come out the same either
    // way.
    Variable b = MakeVariable("b", "1"), a = MakeVariable("A", "2"), c = MakeVariable("c", "3"),
             font = MakeVariable("Font_size", "10");
    // The variable c is given in both lists. The skin prefix keeps its two rows apart as "S::c"
    // and "c", since a row is looked up by its name.
    CDialogSkinSettings* dialog = Make(0x1F, {&b, &a, &c}, {&font, &c});
    const std::vector<wxString> expected = {"Global variables", "S::c", "S::Font size", "Window variables",
                                            "A", "b", "c"};
    EXPECT_EQ(Names(dialog->GetVariablesGrid()), expected);
    EXPECT_EQ(dialog->GetVariablesGrid()->GetPropertyByName("S::Font size")->GetLabel(), "S::Font size");
    // The underscore of "Font_size" is shown as a space, and the row goes by that shown name.
    // Reading back still has to find the variable, whose own name keeps the underscore.
    dialog->GetVariablesGrid()->SetPropertyValue("S::Font size", "12");
    dialog->ResolveVariableValues(dialog->m_GlobalVariables, true);
    EXPECT_EQ(font.value, "12");
    dialog->Destroy();
}

TEST_F(SkinSettingsDialog, PageValueChoosesTheGroups)
{
    Desktop desktop(true, true);
    struct Case
    {
        int pages;
        // The expected names in grid order, headings included.
        std::vector<wxString> rows;
        bool gridShown;
    };
    const std::vector<wxString> filters = {"Filters", "Included calendars", "Excluded calendars",
                                           "Included categories", "Excluded categories"};
    // The value 0x15 is 0x1, 0x4 and 0x10 together. The third case has 0x1 without the other two
    // and keeps "Scale", but loses the window position, the click through row and the whole group
    // of filters.
    std::vector<wxString> today = {"General", "Window position", "Click through", "Scale"};
    today.insert(today.end(), filters.begin(), filters.end());
    std::vector<wxString> lists = {"General", "Scale", "Task list", "Primary sort order", "Secondary sort order",
                                   "Reverse primary sorting", "Reverse secondary sorting", "Empty at top",
                                   "Hide completed tasks", "Hide canceled tasks", "Hide upcoming tasks",
                                   "Event list", "Hide dismissed events", "Hide past events", "Reverse sorting",
                                   "Show empty days"};
    // With 0x8 alone the heading "General" stays without rows. The bit 0x8000 overrides the
    // others: 0x1F set beside it adds no row to the two of the tray icon.
    const Case cases[] = {
        {0x15, today, true},
        {0x8, {"General"}, true},
        {0x1 | 0x20 | 0x40, lists, true},
        // The tray icon's element alone, behind the note.
        {0x8000 | 0x1F, {"TrayIcon", "Appearance"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pages);
        CDialogSkinSettings* dialog = Make(c.pages);
        // The whole list is compared, so an extra row or a changed order fails as well as a lost
        // one.
        EXPECT_EQ(Names(dialog->GetSettingsGrid()), c.rows);
        // IsShown reports a control's own flag and not whether it can be seen, so it works
        // although the dialog is never shown. In the tray icon's case the grid is filled but
        // hidden behind the note.
        EXPECT_EQ(dialog->GetSettingsGrid()->IsShown(), c.gridShown);
        EXPECT_EQ(dialog->GetNoSettingsText()->IsShown(), !c.gridShown);
        EXPECT_FALSE(dialog->GetSingleWindowText()->IsShown());
        dialog->Destroy();
        Pump();
    }
    // Without a window only the global variables are offered.
    CDialogSkinSettings* dialog = new CDialogSkinSettings(nullptr, wxEmptyString);
    // Empty names for skin and window stand for having no window: the settings grid gives way to
    // the other text, and the title falls back to one beginning with "Settings".
    dialog->Initialize(wxEmptyString, wxEmptyString, 0);
    EXPECT_FALSE(dialog->GetSettingsGrid()->IsShown());
    EXPECT_TRUE(dialog->GetSingleWindowText()->IsShown());
    EXPECT_TRUE(dialog->GetTitle().StartsWith("Settings .:. "));
    dialog->Destroy();
}

TEST_F(SkinSettingsDialog, OkHandsBackTheEditedBlockAndCancelNothing)
{
    Desktop desktop(true, true);
    m_Model->m_CalendarNames.Add("Home");
    m_Model->m_CalendarNames.Add("Work");
    // The same edits are made in both rounds, so the button alone decides whether they are handed
    // back.
    for (bool confirm : {true, false})
    {
        CDialogSkinSettings* dialog = new CDialogSkinSettings(nullptr, "S - W");
        dialog->m_Pages = 0x1F;
        dialog->m_WindowScale = 120;
        dialog->m_WindowPosition = 2;
        dialog->m_ClickThrough = 0;
        dialog->m_IncludedCalendars.Add("[None]");
        // The instance number is joined to the window's name, so 3 gives the id "W.3".
        dialog->Initialize("S", "W", 3);
        EXPECT_EQ(dialog->m_WindowID, "W.3");
        EXPECT_EQ(dialog->GetName(), "SkinSettings");
        wxPropertyGrid* grid = dialog->GetSettingsGrid();
        EXPECT_EQ(grid->GetPropertyByName("Window position")->GetValueAsString(), "Normal");
        EXPECT_EQ(grid->GetPropertyByName("Included calendars")->GetValueAsString(), "\"[None]\"");
        // Zero lies below the smallest scale, and the block handed back holds 1 instead. The
        // previous scale of 120 does not return.
        grid->SetPropertyValue("Scale", 0L);
        grid->SetPropertyValue("Click through", 2L);
        grid->SetPropertyValue("Window position", 4L);
        grid->SetPropertyValue("Visible", false);
        // The selection is given in this order and must come back in it, as "Work;[None]".
        grid->SetPropertyValue("Excluded calendars",
                               wxVariant(wxArrayString(2, std::vector<wxString>{"Work", "[None]"}.data())));
        // Storing a dialog here keeps just its WindowSettingsBlock part. This copy and those of
        // the two lists outlive the dialog, which is deleted before the values are checked.
        std::vector<WindowSettingsBlock> received;
        std::vector<wxArrayString> excluded, included;
        dialog->Bind(wxEVT_CUSTOM_EVENT,
                     [&](wxCommandEvent& event) {
                         CDialogSkinSettings* sender = dynamic_cast<CDialogSkinSettings*>(event.GetEventObject());
                         // Inside the lambda a failed ASSERT leaves the lambda and not the test,
                         // so the count of received blocks is checked again below.
                         ASSERT_TRUE(sender);
                         received.push_back(*sender);
                         excluded.push_back(sender->m_ExcludedCalendars);
                         included.push_back(sender->m_IncludedCalendars);
                     },
                     CUSTOM_EVENT_UPDATE_SKIN_SETTINGS);
        // A made-up click runs the dialog's own button handler at once, without showing the dialog
        // or needing a user.
        wxCommandEvent click(wxEVT_BUTTON, confirm ? wxID_OK : wxID_CANCEL);
        dialog->GetEventHandler()->ProcessEvent(click);
        // The dialog closes itself but is deleted in the event loop, so without this the search by
        // name could still find it.
        Pump();
        EXPECT_EQ(wxWindow::FindWindowByName("SkinSettings"), nullptr);
        // Every way out stores the geometry.
        EXPECT_NE(m_Model->GetDialogSize("Dialog", "SkinSettings"), wxSize(-1, -1));
        if (!confirm)
        {
            EXPECT_TRUE(received.empty());
            continue;
        }
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].m_WindowScale, 1);
        EXPECT_EQ(received[0].m_ClickThrough, 2);
        EXPECT_EQ(received[0].m_WindowPosition, 4);
        EXPECT_FALSE(received[0].m_WindowVisible);
        // "[None]" survives OK, stored as the program's own word.
        EXPECT_EQ(CUtil::CreateStrings(included[0], ';'), "[None]");
        EXPECT_EQ(CUtil::CreateStrings(excluded[0], ';'), "Work;[None]");
    }
}

TEST_F(SkinSettingsDialog, TrayIconElementDefaultsToTheWordDefault)
{
    for (const char* stored : {"tray.ring", "gone"})
    {
        CDialogSkinSettings* dialog = new CDialogSkinSettings(nullptr, "S - TrayIcon");
        dialog->m_Pages = 0x8000;
        dialog->m_TrayIconElements.Add("tray.day");
        dialog->m_TrayIconElements.Add("tray.ring");
        dialog->m_TrayIconElement = stored;
        dialog->Initialize("S", "TrayIcon", 0);
        wxString element;
        dialog->Bind(wxEVT_CUSTOM_EVENT,
                     [&element](wxCommandEvent& event) {
                         element = dynamic_cast<CDialogSkinSettings*>(event.GetEventObject())->m_TrayIconElement;
                     },
                     CUSTOM_EVENT_UPDATE_SKIN_SETTINGS);
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        dialog->GetEventHandler()->ProcessEvent(click);
        // The handler has filled element before ProcessEvent returns, so no events need to run
        // first. The stored "tray.ring" is among the offered elements and is kept, while "gone" is
        // not and falls back to "Default".
        EXPECT_EQ(element, wxString(stored) == "gone" ? "Default" : stored);
        Pump();
    }
}

TEST_F(SkinSettingsDialog, AnOpenDialogIsRaisedAndAConfirmedOneIsStored)
{
    // Both variables are on the heap because the dialog takes them over, as m_OwnsVariables
    // confirms. The test deletes neither of them.
    Variable* days = new Variable(MakeVariable("Days", "7", "One:1;Week:7"));
    Variable* large = new Variable(MakeVariable("Large", "0", "", "", "boolean"));
    CTreeData record;
    CDialogOptions::FillTreeData(&record, "S", "Schedule.2");
    record.m_Variables.push_back(days);
    CDialogSkinSettings* dialog = CDialogOptions::ShowSkinSettings(nullptr, "S - Schedule.2", &record, {large},
                                                                   0x1F, true);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_TRUE(dialog->m_OwnsVariables);
    // A second request raises the open one; the copies made for it go.
    CTreeData again;
    // These are fresh copies, since the second request disposes of what it is given. Passing the
    // same pointers would free variables the open dialog still uses.
    again.m_Variables.push_back(new Variable(*days));
    EXPECT_EQ(CDialogOptions::ShowSkinSettings(nullptr, "S - Schedule.2", &again, {new Variable(*large)}, 0x1F,
                                               true),
              nullptr);
    EXPECT_TRUE(again.m_Variables.empty());

    // Choice 0 of "One:1;Week:7" stands for the value "1". The global variable needs its skin in
    // the row's name, the window's own does not.
    dialog->GetVariablesGrid()->SetPropertyValue("Days", 0L);
    dialog->GetVariablesGrid()->SetPropertyValue("S::Large", true);
    dialog->GetSettingsGrid()->SetPropertyValue("Scale", 80L);
    bool stored = false;
    // Does what a live window does with a confirmed dialog: the event object is the dialog itself,
    // and StoreSkinSettings writes its values into the settings and tells whether it could.
    dialog->Bind(wxEVT_CUSTOM_EVENT,
                 [&stored](wxCommandEvent& event) { stored = CDialogOptions::StoreSkinSettings(event.GetEventObject()); },
                 CUSTOM_EVENT_UPDATE_SKIN_SETTINGS);
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    dialog->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(stored);
    // The window's variables under its id, the skin's own under the skin.
    EXPECT_EQ(m_Model->ReadVariable("S", "Schedule.2", "Days"), "1");
    EXPECT_EQ(m_Model->ReadVariable("S", "", "Days"), "");
    EXPECT_EQ(m_Model->ReadVariable("S", "", "Large"), "1");
    EXPECT_EQ(m_Model->ReadVariable("S", "Schedule.2", "Large"), "");
    EXPECT_EQ(m_Model->m_WindowScale.Get("S", "Schedule.2"), 80);
    // An event without a dialog as its object is refused with false.
    EXPECT_FALSE(CDialogOptions::StoreSkinSettings(nullptr));
    Pump();
}

TEST_F(SkinSettingsDialog, WithoutAWindowOnlyTheGlobalVariablesAreStored)
{
    // A known value under the empty skin and window, so that a wrong write to that place would
    // show.
    m_Model->m_WindowScale.Set("", "", 100);
    Variable* large = new Variable(MakeVariable("Large", "1"));
    // A null record means there is no window. The dialog then carries the global variables and
    // nothing else to store.
    CDialogSkinSettings* dialog = CDialogOptions::ShowSkinSettings(nullptr, "Globals", nullptr, {large}, 0, true);
    ASSERT_TRUE(dialog);
    // If the window part were stored regardless, this 5 would replace the 100 under the empty
    // names.
    dialog->m_WindowScale = 5;
    dialog->Bind(wxEVT_CUSTOM_EVENT,
                 [](wxCommandEvent& event) { CDialogOptions::StoreSkinSettings(event.GetEventObject()); },
                 CUSTOM_EVENT_UPDATE_SKIN_SETTINGS);
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    dialog->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(m_Model->ReadVariable("S", "", "Large"), "1");
    EXPECT_EQ(m_Model->m_WindowScale.Get("", ""), 100);
    Pump();
}

TEST_F(SkinSettingsDialog, WordsOfTheProgramAreStoredUntranslated)
{
    // The translations object takes over the loader, and wxTranslations::Set takes over the
    // translations object, so neither is deleted by hand.
    wxTranslations* translations = new wxTranslations;
    translations->SetLoader(
        new MemoryCatalogue({{"[None]", "[Keine]"}, {"Holiday", "Feiertag"}, {"Default", "Standard"}}));
    // The language has to be set before the catalogue is added, because adding loads the texts for
    // the current language.
    translations->SetLanguage("xx");
    translations->AddCatalog("vantorelle");
    wxTranslations::Set(translations);
    // Without a working catalogue the words would be shown untranslated and the checks below would
    // say nothing about translation, so the test stops here.
    ASSERT_EQ(wxGetTranslation("[None]"), "[Keine]");
    m_Model->m_DefaultCategories.m_Value = "Holiday";
    m_Model->GetCategories().insert("Holiday");
    m_Model->m_CalendarNames.Add("Home");

    CDialogSkinSettings* dialog = new CDialogSkinSettings(nullptr, "S - W");
    dialog->m_Pages = 0x10;
    // The settings hold the untranslated words. They are entered before Initialize, which builds
    // the rows with the translated labels.
    dialog->m_IncludedCalendars.Add("[None]");
    dialog->m_ExcludedCategories.Add("Holiday");
    dialog->Initialize("S", "W", 0);
    wxPropertyGrid* grid = dialog->GetSettingsGrid();
    EXPECT_EQ(grid->GetPropertyByName("Included calendars")->GetValueAsString(), "\"[Keine]\"");
    EXPECT_EQ(grid->GetPropertyByName("Excluded categories")->GetValueAsString(), "\"Feiertag\"");
    wxArrayString included, excluded;
    dialog->Bind(wxEVT_CUSTOM_EVENT,
                 [&](wxCommandEvent& event) {
                     const CDialogSkinSettings* sender = dynamic_cast<CDialogSkinSettings*>(event.GetEventObject());
                     included = sender->m_IncludedCalendars;
                     excluded = sender->m_ExcludedCategories;
                 },
                 CUSTOM_EVENT_UPDATE_SKIN_SETTINGS);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->GetEventHandler()->ProcessEvent(ok);
    // The row showed "[Keine]", yet the list handed back has the word that is stored. Otherwise
    // the settings would stop matching once the language changes.
    EXPECT_EQ(CUtil::CreateStrings(included, ';'), "[None]");
    EXPECT_EQ(CUtil::CreateStrings(excluded, ';'), "Holiday");

    // No element is set for this dialog, so its row stands on the default choice: shown as
    // "Standard", handed back as "Default".
    CDialogSkinSettings* tray = new CDialogSkinSettings(nullptr, "S - TrayIcon");
    tray->m_Pages = 0x8000;
    tray->m_TrayIconElements.Add("tray.day");
    tray->Initialize("S", "TrayIcon", 0);
    EXPECT_EQ(tray->GetSettingsGrid()->GetPropertyByName("Appearance")->GetValueAsString(), "Standard");
    wxString element;
    tray->Bind(wxEVT_CUSTOM_EVENT,
               [&element](wxCommandEvent& event) {
                   element = dynamic_cast<CDialogSkinSettings*>(event.GetEventObject())->m_TrayIconElement;
               },
               CUSTOM_EVENT_UPDATE_SKIN_SETTINGS);
    tray->GetEventHandler()->ProcessEvent(ok);
    EXPECT_EQ(element, "Default");
    // Deletes the translations with their loader, so that later tests see the untranslated texts
    // again.
    wxTranslations::Set(nullptr);
    Pump();
}
