/*
 * Gives settings rows a button that opens a dialog, and carries the chosen value back into the
 * grid. The rows do this through a dialog adapter, their own event handler or the file row's
 * dialog hook. Where the result is known on return, true tells the grid to take the new value and
 * false leaves the row alone. The time-zone and layout adapters return false in every case,
 * because the row is written by other means than the adapter's value.
 */
#include "CustomPropertyEditors.h"

#include "CoreServices.h"
#include "DialogTimeZoneSelector.h"
#include "Log.h"
#include "ShellDialogs.h"

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/fontenum.h>
#include <wx/propgrid/propgrid.h>

// ---- file ----

CFileProperty::CFileProperty(const wxString& label, const wxString& name, const wxString& value)
    : wxFileProperty(label, name, value)
{
}

bool CFileProperty::DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value)
{
    // The text the row's editor holds; the row's value when it has none.
    const wxFileName current(value.IsNull() ? GetValue().GetString() : value.GetString());
    // With no initial path set, "/data/a.png" opens in "/data" and proposes "a.png". A bare
    // "a.png" has no folder, so the base path is used.
    wxString folder = m_initialPath;
    if (folder.empty())
        folder = current.GetPath();
    if (folder.empty())
        folder = m_basePath;
    const FileDialogRequest request{m_dlgTitle.empty() ? _("Choose a file") : m_dlgTitle,
                                    m_dlgStyle ? m_dlgStyle : static_cast<long>(wxFD_OPEN), folder,
                                    current.GetFullName(), m_wildcard};
    ICoreServices* services = GetCoreServices();
    wxString path;
    if (!services || !services->ShowFileDialog(grid ? grid->GetPanel() : nullptr, request, path))
        return false;
    // Reached only when the dialog succeeded, so cancelling leaves the caller's value untouched.
    value = path;
    return true;
}

// ---- folder ----

wxPG_IMPLEMENT_PROPERTY_CLASS(wxFolderProperty, wxFileProperty, TextCtrlAndButton)

wxFolderProperty::wxFolderProperty(const wxString& label, const wxString& name, const wxString& value)
    : wxFileProperty(label, name, value)
{
}

wxPGEditorDialogAdapter* wxFolderProperty::GetEditorDialog() const
{
    // Each call makes a new adapter, so no value carries over from an earlier opening.
    return new wxPGFolderDialogAdapter;
}

bool wxPGFolderDialogAdapter::DoShowDialog(wxPropertyGrid* grid, wxPGProperty* property)
{
    const wxString value = property->GetValue().GetString();
    const wxVariant titleAttribute = property->GetAttribute("DialogTitle");
    const wxString title = titleAttribute.IsNull() ? _("Choose a directory") : titleAttribute.GetString();
    const wxVariant initialAttribute = property->GetAttribute("InitialPath");
    // One variable serves both ways: it goes in as the starting folder and comes back as the
    // chosen one.
    wxString path = initialAttribute.IsNull() ? value : initialAttribute.GetString();
    ICoreServices* services = GetCoreServices();
    if (!services || !services->ShowDirDialog(grid, title, path))
        return false;
    // This stores the choice in the adapter, not in the row; the grid applies it because the
    // method returns true.
    SetValue(wxVariant(path));
    return true;
}

// ---- time zone ----

wxPG_IMPLEMENT_PROPERTY_CLASS(wxTimeZoneProperty, wxLongStringProperty, TextCtrlAndButton)

wxTimeZoneProperty::wxTimeZoneProperty(const wxString& label, const wxString& name, const wxString& value)
    : wxLongStringProperty(label, name, value)
{
    // The text part takes no typing, so a mistyped zone id cannot get in; the button still works.
    SetFlag(wxPG_PROP_NOEDITOR);
}

wxPGEditorDialogAdapter* wxTimeZoneProperty::GetEditorDialog() const
{
    return new wxPGTimeZoneDialogAdapter;
}

wxPoint wxPGTimeZoneDialogAdapter::PlaceBelowRow(wxPropertyGrid* grid, wxPGProperty* property, const wxSize& size)
{
    const int rowHeight = grid->GetRowHeight();
    const wxRect row = grid->GetPropertyRect(property, property);
    // The row's rectangle counts from the top of the whole scrolled content, so it is turned into
    // a window position before the conversion to screen coordinates.
    const wxPoint top = grid->CalcScrolledPosition(wxPoint(grid->GetSplitterPosition(), row.y));
    wxPoint place = grid->ClientToScreen(wxPoint(top.x, top.y + rowHeight));
    int display = wxDisplay::GetFromWindow(grid);
    // A grid that lies on no display is measured against the first one.
    if (display == wxNOT_FOUND)
        display = 0;
    const wxRect area = wxDisplay(static_cast<unsigned int>(display)).GetClientArea();
    // GetBottom is the last row inside the area, hence the 1. For a 20 pixel row at y 900, a
    // selector 300 high and an area ending at 1080, the place below is 920 and would reach 1220.
    // Taking off 320 gives 600, so the selector ends at 900, the row's top.
    if (place.y + size.GetHeight() > area.GetBottom() + 1)
        place.y -= size.GetHeight() + rowHeight;
    return place;
}

bool wxPGTimeZoneDialogAdapter::DoShowDialog(wxPropertyGrid* grid, wxPGProperty* property)
{
    // Made on the heap because the popup is still open when this method returns.
    CDialogTimeZoneSelector* selector = new CDialogTimeZoneSelector(grid, property);
    selector->SetTimeZone(property->GetValue().GetString());
    // Placed before it shows, so that a window manager takes the place as
    // given and the popup does not jump.
    selector->Move(PlaceBelowRow(grid, property, selector->GetSize()));
    selector->Show();
    return false;
}

// ---- font face ----

wxPG_IMPLEMENT_PROPERTY_CLASS(CFontFaceProperty, wxPGProperty, TextCtrlAndButton)

int CFontFaceProperty::c_FaceListings = 0;

CFontFaceProperty::CFontFaceProperty(const wxString& label, const wxString& name, const wxString& value)
    : wxPGProperty(label, name)
{
    // Set before the early returns below, which skip only the work on the shared list.
    SetValue(wxVariant(value));
    // The grid library's own list, which its font rows share: listing the
    // system's faces takes long, so it is done once per process.
    if (!wxPGGlobalVars)
        return;
    // If one of the library's own font rows has filled the list already, it is used as it is and
    // the listing count does not rise.
    if (!wxPGGlobalVars->m_fontFamilyChoices)
    {
        wxArrayString faces = wxFontEnumerator::GetFacenames();
        faces.Sort();
        ++c_FaceListings;
        wxPGGlobalVars->m_fontFamilyChoices = new wxPGChoices(faces);
    }
    wxPGChoices& choices = *wxPGGlobalVars->m_fontFamilyChoices;
    if (value.empty() || choices.Index(value) != wxNOT_FOUND)
        return;
    // Keeps the list in the case-sensitive order that Sort gave it. With "Arial", "Courier" and
    // "Times", the value "Georgia" passes two labels and goes in at position 2.
    unsigned int position = 0;
    while (position < choices.GetCount() && choices.GetLabel(position).Cmp(value) < 0)
        ++position;
    choices.Insert(value, static_cast<int>(position));
}

wxString CFontFaceProperty::ValueToString(wxVariant& value, int) const
{
    return value.GetString();
}

bool CFontFaceProperty::StringToValue(wxVariant& value, const wxString& text, int) const
{
    // False tells the grid that nothing changed. Other text is accepted without a look at the face
    // list.
    if (value.GetString() == text)
        return false;
    value = text;
    return true;
}

bool CFontFaceProperty::OnEvent(wxPropertyGrid* grid, wxWindow*, wxEvent& event)
{
    if (event.GetEventType() != wxEVT_BUTTON)
        return false;
    wxString face = GetValue().GetString();
    ICoreServices* services = GetCoreServices();
    if (!services || !services->ShowFontDialog(grid, face))
        return false;
    // The face is handed over as a pending value, so the grid checks it and reports the change as
    // it does for typed text. Setting the value directly would bypass that.
    grid->EditorsValueWasModified();
    SetValueInEvent(wxVariant(face));
    return true;
}

// ---- editor layout ----

wxPG_IMPLEMENT_PROPERTY_CLASS(wxCustomizeProperty, wxLongStringProperty, TextCtrlAndButton)

wxCustomizeProperty::wxCustomizeProperty(const wxString& label, const wxString& name, const wxString& value)
    : wxLongStringProperty(label, name, value)
{
    // The row's text is a prompt and not its value, so typing must never be taken for a layout.
    SetFlag(wxPG_PROP_NOEDITOR);
    SetFlag(wxPG_PROP_READONLY);
}

wxString wxCustomizeProperty::ValueToString(wxVariant&, int) const
{
    return _("Click 'Customize' button");
}

wxPGEditorDialogAdapter* wxCustomizeProperty::GetEditorDialog() const
{
    return new wxCustomizeDialogAdapter(GetName() == "CustomizeEvent" ? "Event" : "Todo");
}

wxCustomizeDialogAdapter::wxCustomizeDialogAdapter(const wxString& kind) : m_Kind(kind)
{
}

bool wxCustomizeDialogAdapter::DoShowDialog(wxPropertyGrid* grid, wxPGProperty* property)
{
    // The stored layout, not the prompt the row shows.
    wxString layout = property->GetValue().GetString();
    if (GetShellDialogs()->EditEditorLayout(grid, m_Kind, layout))
        property->SetValue(wxVariant(layout));
    // False even after OK: the row already holds the layout, and the adapter's own value, which
    // true would have the grid apply, was never set.
    return false;
}

wxIMPLEMENT_DYNAMIC_CLASS(CCustomizeEditor, wxPGTextCtrlEditor);

wxPGWindowList CCustomizeEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                                const wxSize& size) const
{
    // The buttons come first because their width decides how much room is left for the text
    // control. Finalize then puts them in place.
    wxPGMultiButton* buttons = new wxPGMultiButton(grid, size);
    // The toolkit gives the first button the id of a row's main button, so
    // pressing it opens the row's editor dialog.
    buttons->Add(_("Customize"));
    wxPGWindowList controls = wxPGTextCtrlEditor::CreateControls(grid, property, pos, buttons->GetPrimarySize());
    buttons->Finalize(grid, pos);
    controls.SetSecondary(buttons);
    return controls;
}

wxString CCustomizeEditor::GetName() const
{
    // The grid library registers the editor under this name, so it must differ from every other
    // editor's.
    return "CCustomizeEditor";
}

// The static is initialized on the first call only; later calls return the same editor without
// making another.
wxPGEditor* CCustomizeEditor::Register()
{
    // The grid library refuses a second editor of the same name.
    static wxPGEditor* registered = wxPropertyGrid::RegisterEditorClass(new CCustomizeEditor);
    return registered;
}
