#pragma once

// Rows of the settings grids that open a dialog from a button: a folder
// path, a time-zone id, a font face name and the editor-field layouts of the
// event and task editors. Each shows its value as text and is creatable by
// class name.

#include <wx/propgrid/editors.h>
#include <wx/propgrid/props.h>

// A file path, the grid library's file row, whose button opens the
// program's file dialog (through the application's services, which tests
// answer): titled by the attribute "DialogTitle" (default "Choose a file"),
// starting in the attribute "InitialPath", else the value's folder, else
// the user's home, proposing the value's file name, with the row's dialog
// style and wildcard. Cancel leaves the value. It keeps the class
// information of the grid library's row.
class CFileProperty : public wxFileProperty
{
public:
    CFileProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                  const wxString& value = wxEmptyString);

protected:
    bool DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value) override;
};

// A folder path; the button opens a folder chooser titled by the attribute
// "DialogTitle" (default "Choose a directory") and starting in the attribute
// "InitialPath" (default: the value). Cancel leaves the value.
class wxFolderProperty : public wxFileProperty
{
    WX_PG_DECLARE_PROPERTY_CLASS(wxFolderProperty)
public:
    wxFolderProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                     const wxString& value = wxEmptyString);

    wxPGEditorDialogAdapter* GetEditorDialog() const override;
};

class wxPGFolderDialogAdapter : public wxPGEditorDialogAdapter
{
public:
    bool DoShowDialog(wxPropertyGrid* grid, wxPGProperty* property) override;
};

// A time-zone id, changed only through the button: it opens the time-zone
// selector below the row (above it near the bottom of the screen), which
// writes the chosen zone into the row itself.
class wxTimeZoneProperty : public wxLongStringProperty
{
    WX_PG_DECLARE_PROPERTY_CLASS(wxTimeZoneProperty)
public:
    wxTimeZoneProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                       const wxString& value = wxEmptyString);

    wxPGEditorDialogAdapter* GetEditorDialog() const override;
};

class wxPGTimeZoneDialogAdapter : public wxPGEditorDialogAdapter
{
public:
    // Opens the selector without modality; always false (the selector sets
    // the value when it closes).
    bool DoShowDialog(wxPropertyGrid* grid, wxPGProperty* property) override;
    // Where the selector of the given size opens for a row: below the row
    // at the value column, or above it when it would pass the bottom of
    // the display's client area. Screen coordinates.
    static wxPoint PlaceBelowRow(wxPropertyGrid* grid, wxPGProperty* property, const wxSize& size);
};

// A font face name, typed as text or chosen with the font dialog behind the
// button. The first one made fills the grid library's shared list of face
// names (the system's, sorted) once per process; a face the system lacks is
// added to that list.
class CFontFaceProperty : public wxPGProperty
{
    WX_PG_DECLARE_PROPERTY_CLASS(CFontFaceProperty)
public:
    CFontFaceProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                      const wxString& value = wxEmptyString);

    wxString ValueToString(wxVariant& value, int flags = 0) const override;
    bool StringToValue(wxVariant& value, const wxString& text, int flags = 0) const override;
    bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override;

    // How often the system's face names were listed in this process.
    static int GetFaceListings() { return c_FaceListings; }

private:
    static int c_FaceListings;
};

// An editor-field layout (field and page pairs); the grid shows a fixed
// prompt instead, and the button runs the layout dialog of the event editor
// (a row named "CustomizeEvent") or of the task editor (any other name).
class wxCustomizeProperty : public wxLongStringProperty
{
    WX_PG_DECLARE_PROPERTY_CLASS(wxCustomizeProperty)
public:
    wxCustomizeProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                        const wxString& value = wxEmptyString);

    wxString ValueToString(wxVariant& value, int flags = 0) const override;
    wxPGEditorDialogAdapter* GetEditorDialog() const override;
};

class wxCustomizeDialogAdapter : public wxPGEditorDialogAdapter
{
public:
    explicit wxCustomizeDialogAdapter(const wxString& kind);
    // Sets the row's value itself on OK; always false.
    bool DoShowDialog(wxPropertyGrid* grid, wxPGProperty* property) override;

    const wxString& GetKind() const { return m_Kind; }

private:
    wxString m_Kind;
};

// The customize rows' editor: the text and one "Customize" button, which
// opens the row's layout dialog. Registered with the grid library once per
// process (Register); the grid owner sets it on its customize rows.
class CCustomizeEditor : public wxPGTextCtrlEditor
{
    wxDECLARE_DYNAMIC_CLASS(CCustomizeEditor);

public:
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override;
    wxString GetName() const override;

    // The registered editor, registered on the first call.
    static wxPGEditor* Register();
};
