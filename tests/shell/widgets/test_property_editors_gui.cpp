// Grid rows that open a dialog from their button: a folder, a font face and
// the editor layouts. Dialogs are answered by the test's services.
#include "CustomPropertyEditors.h"
#include "ShellTestSupport.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/fontenum.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <memory>

namespace
{
// Each test gets a frame with one empty grid, appends its own rows, and shows the frame where it
// needs real windows. A row's button is pressed either through PressButton, which calls the dialog
// adapter directly, or by a mouse click on the real button control. The fakes note what a row
// asked for and reply with the answer set beforehand, so a test sets the answer first, presses,
// and then reads the recorded request.
class PropertyEditors : public testing::Test
{
protected:
    void SetUp() override
    {
        // A wxFrame starts hidden; ShowAndWait shows it after the test has appended its rows.
        m_Frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(40, 40), wxSize(460, 240));
        m_Grid = new wxPropertyGrid(m_Frame, wxID_ANY);
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_Grid, 1, wxEXPAND);
        m_Frame->SetSizer(sizer);
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion, so the pump gives the loop a chance
        // to delete it while the fakes are still alive.
        m_Frame->Destroy();
        xprobe::Pump();
    }

    // Presses the row's button as the grid's own button does.
    bool PressButton(wxPGProperty* property)
    {
        // The caller owns the adapter, and a row without a dialog gives null, which counts as not
        // confirmed. The chosen value stays in the adapter and goes away with it here, so a true
        // result does not mean that the row's value has changed.
        std::unique_ptr<wxPGEditorDialogAdapter> adapter(property->GetEditorDialog());
        return adapter && adapter->ShowDialog(m_Grid, property);
    }

    // Requests add up in m_Messages over a test, so checks read the first entry, the last one or
    // the count.
    FakeCoreServices m_Services;
    // A layout request is kept as one line of text: the word "layout", the kind of editor and the
    // layout passed in.
    FakeShellDialogs m_Dialogs;
    // The frame owns the grid and TearDown destroys the frame, so neither pointer is deleted by
    // hand.
    wxFrame* m_Frame = nullptr;
    wxPropertyGrid* m_Grid = nullptr;
};

TEST_F(PropertyEditors, AFolderRowAsksForAFolderAndCancelLeavesTheValue)
{
    wxPGProperty* folder = m_Grid->Append(new wxFolderProperty("Sounds", "SoundFolder", "/home/user/Music"));
    ASSERT_TRUE(ShowAndWait(m_Frame));

    m_Services.m_FileConfirmed = false;
    EXPECT_FALSE(PressButton(folder));
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Kind, "folder");
    EXPECT_EQ(m_Services.m_Messages[0].m_Title, "Choose a directory");
    // Without an InitialPath attribute the dialog starts in the row's own value.
    EXPECT_EQ(m_Services.m_Messages[0].m_Message, "/home/user/Music");
    EXPECT_EQ(m_Services.m_Messages[0].m_Parent, m_Grid);
    EXPECT_EQ(m_Grid->GetPropertyValueAsString(folder), "/home/user/Music");

    // A confirmed choice is handed to the grid (which sets it while it
    // handles the button's event: see the clicked case below).
    m_Services.m_FileConfirmed = true;
    m_Services.m_FilePath = "/srv/sounds";
    EXPECT_TRUE(PressButton(folder));

    // The row's own title and start folder win.
    folder->SetAttribute("DialogTitle", "Where the alarm sounds are");
    folder->SetAttribute("InitialPath", "/usr/share/sounds");
    m_Services.m_FileConfirmed = false;
    EXPECT_FALSE(PressButton(folder));
    EXPECT_EQ(m_Services.m_Messages.back().m_Title, "Where the alarm sounds are");
    EXPECT_EQ(m_Services.m_Messages.back().m_Message, "/usr/share/sounds");
    // This is still the first value although one press was confirmed, because PressButton drops
    // the answer together with the adapter.
    EXPECT_EQ(folder->GetValue().GetString(), "/home/user/Music");
}

TEST_F(PropertyEditors, AFolderRowsButtonTakesTheChosenFolderAndCancelLeavesIt)
{
    wxPGProperty* folder = m_Grid->Append(new wxFolderProperty("Sounds", "SoundFolder", "/home/user/Music"));
    ASSERT_TRUE(ShowAndWait(m_Frame));
    // The button control exists only while its row is selected; false leaves the keyboard focus
    // where it is.
    m_Grid->SelectProperty(folder, false);
    xprobe::PumpFor(100);
    wxWindow* button = m_Grid->GetEditorControlSecondary();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ClickAt(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2)));
    // No answer has been set yet, so this click runs on the fake's default, which the unchanged
    // value below shows to be a cancel.
    ASSERT_TRUE(xprobe::WaitFor([this] { return !m_Services.m_Messages.empty(); }));
    EXPECT_EQ(m_Services.m_Messages[0].m_Kind, "folder");
    EXPECT_EQ(folder->GetValue().GetString(), "/home/user/Music");

    m_Services.m_FileConfirmed = true;
    m_Services.m_FilePath = "/srv/sounds";
    ASSERT_TRUE(ClickAt(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2)));
    // The grid stores the value while it handles the click in the event loop, so the test waits
    // for it.
    ASSERT_TRUE(xprobe::WaitFor([folder] { return folder->GetValue().GetString() == "/srv/sounds"; }));
    EXPECT_EQ(m_Services.m_Messages.size(), 2u);
}

// A file row's button opens the program's file dialog: an open dialog in
// the value's folder proposing its name; a value without a folder of its own
// starts in the user's home, never in the program's working folder.
TEST_F(PropertyEditors, AFileRowAsksWithTheProgramsFileDialog)
{
    const wxString folder = m_Services.m_Root.Path() + "sounds";
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700));
    wxPGProperty* file = m_Grid->Append(new CFileProperty("Alarm", "AlarmFile", folder + "/bell.wav"));
    wxPGProperty* relative = m_Grid->Append(new CFileProperty("Default", "DefaultFile", "resources/alarm.wav"));
    ASSERT_TRUE(ShowAndWait(m_Frame));
    // The grid library's file row, for every reader of the grid.
    EXPECT_EQ(wxString(file->GetClassInfo()->GetClassName()), "wxFileProperty");

    // Going through DirName and GetPath drops a trailing separator, so the text can be compared
    // with the folder the dialog was given.
    const wxString home = wxFileName::DirName(wxGetHomeDir()).GetPath();
    struct Case
    {
        wxPGProperty* row;
        wxString folder;
        const char* file;
    };
    // The first value has a full path and splits into its folder and "bell.wav". The second,
    // "resources/alarm.wav", is relative: its folder is dropped, and "alarm.wav" is proposed in
    // the home folder.
    const Case cases[] = {{file, folder, "bell.wav"}, {relative, home, "alarm.wav"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Starting from an empty record makes the count of one and entry 0 belong to this row
        // alone.
        m_Services.m_Messages.clear();
        m_Services.m_FileConfirmed = false;
        const wxString before = c.row->GetValue().GetString();
        // Only the chosen row shows its button.
        m_Grid->SelectProperty(c.row, false);
        EXPECT_FALSE(PressButton(c.row));
        ASSERT_EQ(m_Services.m_Messages.size(), 1u);
        const FakeCoreServices::ShownMessage& dialog = m_Services.m_Messages[0];
        EXPECT_TRUE(IsFileDialog(dialog, "Choose a file", false, c.folder));
        EXPECT_EQ(dialog.m_File, c.file);
        EXPECT_EQ(dialog.m_Parent, m_Grid);
        EXPECT_EQ(c.row->GetValue().GetString(), before);
    }

    // A confirmed choice is handed to the grid; the row's own title wins.
    m_Services.m_FileConfirmed = true;
    m_Services.m_FilePath = folder + "/gong.wav";
    // The loop ended with the other row selected.
    m_Grid->SelectProperty(file, false);
    EXPECT_TRUE(PressButton(file));
    file->SetAttribute("DialogTitle", "The alarm's sound");
    m_Services.m_FileConfirmed = false;
    EXPECT_FALSE(PressButton(file));
    EXPECT_EQ(m_Services.m_Messages.back().m_Title, "The alarm's sound");
}

TEST_F(PropertyEditors, FontFacesAreListedOncePerProcessAndAnUnknownFaceJoinsTheList)
{
    m_Grid->Append(new CFontFaceProperty("Font", "Font1", "Liberation Sans"));
    ASSERT_NE(wxPGGlobalVars->m_fontFamilyChoices, nullptr);
    // The list is global to the process and outlives the grid, so its address can be compared
    // across grids.
    const wxPGChoices* list = wxPGGlobalVars->m_fontFamilyChoices;
    const unsigned int listed = list->GetCount();
    EXPECT_GT(listed, 0u);
    // This holds even if an earlier test in the same process made a font row, since the faces are
    // listed only once.
    EXPECT_EQ(CFontFaceProperty::GetFaceListings(), 1);

    // A second grid with its own rows: the list is the same one.
    wxPropertyGrid* other = new wxPropertyGrid(m_Frame, wxID_ANY);
    other->Append(new CFontFaceProperty("Font", "Font2", "Liberation Serif"));
    wxPGProperty* unknown = other->Append(new CFontFaceProperty("Font", "Font3", "Quill Sans Unheard"));
    EXPECT_EQ(wxPGGlobalVars->m_fontFamilyChoices, list);
    EXPECT_EQ(CFontFaceProperty::GetFaceListings(), 1);

    // The unknown face was added in its sorted place, once.
    other->Append(new CFontFaceProperty("Font", "Font4", "Quill Sans Unheard"));
    // Exactly one more entry means that Liberation Serif was already listed, so that font has to
    // be installed, and that no earlier test in this process added the unknown face.
    ASSERT_EQ(list->GetCount(), listed + 1);
    const wxArrayString labels = list->GetLabels();
    const int at = labels.Index("Quill Sans Unheard");
    ASSERT_NE(at, wxNOT_FOUND);
    // A face at either end of the list has only one neighbour to compare with. The strict
    // comparison also rules out a second copy next to it.
    if (at > 0)
        EXPECT_LT(labels[at - 1].Cmp(labels[at]), 0);
    if (at + 1 < static_cast<int>(labels.size()))
        EXPECT_LT(labels[at].Cmp(labels[at + 1]), 0);
    EXPECT_EQ(other->GetPropertyValueAsString(unknown), "Quill Sans Unheard");
}

TEST_F(PropertyEditors, AFontRowTakesTypedTextAndTheChosenFace)
{
    CFontFaceProperty* font = new CFontFaceProperty("Font", "Font", "Liberation Sans");
    m_Grid->Append(font);
    ASSERT_TRUE(ShowAndWait(m_Frame));
    wxVariant value("Liberation Sans");
    // StringToValue returns true only when the text differs from the value passed in, and then
    // writes the new text into it.
    EXPECT_FALSE(font->StringToValue(value, "Liberation Sans"));
    EXPECT_TRUE(font->StringToValue(value, "DejaVu Sans"));
    EXPECT_EQ(value.GetString(), "DejaVu Sans");

    m_Grid->SelectProperty(font, false);
    xprobe::PumpFor(100);
    wxWindow* button = m_Grid->GetEditorControlSecondary();
    ASSERT_NE(button, nullptr);
    // The answer has to be in place before the click, because the dialog is answered while the
    // click is handled.
    m_Services.m_FontConfirmed = true;
    m_Services.m_FontFace = "DejaVu Serif";
    ASSERT_TRUE(ClickAt(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2)));
    ASSERT_TRUE(xprobe::WaitFor([font] { return font->GetValue().GetString() == "DejaVu Serif"; }));
    ASSERT_FALSE(m_Services.m_Messages.empty());
    EXPECT_EQ(m_Services.m_Messages[0].m_Kind, "font");
    EXPECT_EQ(m_Services.m_Messages[0].m_Message, "Liberation Sans");

    m_Services.m_FontConfirmed = false;
    ASSERT_TRUE(ClickAt(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2)));
    // A cancel changes no value that could be waited for, so the second recorded request shows
    // that the click was handled.
    ASSERT_TRUE(xprobe::WaitFor([this] { return m_Services.m_Messages.size() == 2; }));
    EXPECT_EQ(font->GetValue().GetString(), "DejaVu Serif");
}

TEST_F(PropertyEditors, ACustomizeRowShowsThePromptAndEditsTheLayoutOfItsEditor)
{
    wxPGEditor* editor = CCustomizeEditor::Register();
    // Registering again returns the same editor, so callers need not know whether it was done
    // before.
    EXPECT_EQ(CCustomizeEditor::Register(), editor);
    wxPGProperty* events = m_Grid->Append(new wxCustomizeProperty("Event editor", "CustomizeEvent", "Summary;0"));
    wxPGProperty* tasks = m_Grid->Append(new wxCustomizeProperty("Task editor", "CustomizeTodo", "Location;1"));
    events->SetEditor(editor);
    tasks->SetEditor(editor);
    ASSERT_TRUE(ShowAndWait(m_Frame));

    // The text shown is a fixed prompt, while the layout stays in the value; code that needs the
    // layout must read the value.
    EXPECT_EQ(m_Grid->GetPropertyValueAsString(events), "Click 'Customize' button");
    EXPECT_EQ(m_Grid->GetPropertyValue(events).GetString(), "Summary;0");

    m_Dialogs.m_LayoutConfirmed = false;
    EXPECT_FALSE(PressButton(events));
    ASSERT_EQ(m_Dialogs.m_Calls.size(), 1u);
    EXPECT_EQ(m_Dialogs.m_Calls[0], "layout Event Summary;0");
    EXPECT_EQ(events->GetValue().GetString(), "Summary;0");

    m_Dialogs.m_LayoutConfirmed = true;
    m_Dialogs.m_LayoutAnswer = "Location;0;Url;0";
    // The result is false although the dialog was confirmed: the row stores the new layout itself,
    // which the next checks show, and leaves nothing for the grid to set.
    EXPECT_FALSE(PressButton(tasks));
    EXPECT_EQ(m_Dialogs.m_Calls.back(), "layout Todo Location;1");
    EXPECT_EQ(tasks->GetValue().GetString(), "Location;0;Url;0");
    EXPECT_EQ(m_Grid->GetPropertyValueAsString(tasks), "Click 'Customize' button");

    // The row's "Customize" button, clicked.
    m_Grid->SelectProperty(events, false);
    xprobe::PumpFor(100);
    wxWindow* buttons = m_Grid->GetEditorControlSecondary();
    ASSERT_NE(buttons, nullptr);
    ASSERT_TRUE(ClickAt(buttons, wxPoint(buttons->GetClientSize().x / 2, buttons->GetClientSize().y / 2)));
    // Two requests came from PressButton above, so the third is this click.
    ASSERT_TRUE(xprobe::WaitFor([this] { return m_Dialogs.m_Calls.size() == 3; }));
    EXPECT_EQ(m_Dialogs.m_Calls.back(), "layout Event Summary;0");
    // The dialog still has the answer set for the task row, so the event row takes the same
    // layout.
    EXPECT_EQ(events->GetValue().GetString(), "Location;0;Url;0");
}

TEST_F(PropertyEditors, ATimeZoneRowCannotBeTyped)
{
    wxPGProperty* zone = m_Grid->Append(new wxTimeZoneProperty("Time zone", "TimeZone", "Europe/Helsinki"));
    // The flag stops editing of the text in place; the zone is chosen through the row's dialog.
    EXPECT_TRUE(zone->HasFlag(wxPG_PROP_NOEDITOR));
    EXPECT_EQ(m_Grid->GetPropertyValueAsString(zone), "Europe/Helsinki");
}
} // namespace
