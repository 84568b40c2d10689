// The attachment row: choosing a file, opening or saving a copy of a
// stored one through the calendar's handler, and the ATTACH property with
// its thumbnail.
#include "DialogComponent.h"

#include "AttachmentRules.h"
#include "CalendarManager.h"
#include "Config.h"
#include "ContextMenu.h"
#include "CoreServices.h"
#include "EditorServices.h"
#include "EditorWidgets.h"
#include "Log.h"
#include "Opener.h"
#include "RuntimeFolder.h"
#include "base64.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sizer.h>

#include <cstdlib>

namespace
{
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// This is the default behind c_PopupHook. The call blocks until the menu closes and gives the id
// of the chosen entry, or wxID_NONE when the menu is dismissed, which OnAddAttachment treats as a
// cancel.
int ShowPopupMenu(wxWindow* window, wxMenu& menu)
{
    return window->GetPopupMenuSelectionFromUser(menu);
}

void Warn(wxWindow* parent, const wxString& text)
{
    // Without core services there is nobody to show the message, so the warning is dropped
    // silently.
    if (ICoreServices* services = GetCoreServices())
        services->ShowWarning(parent, _("Operation failed."), text);
}

// An empty folder stays empty, because adding a separator would turn it into the root folder.
// "/run/a" becomes "/run/a/", and "/run/a/" is returned as it is.
wxString FolderWithSeparator(const wxString& folder)
{
    if (folder.empty() || folder.EndsWith(wxFILE_SEP_PATH))
        return folder;
    return folder + wxFILE_SEP_PATH;
}
} // namespace

// OnAddAttachment calls through this pointer without testing it, so it must not be null. A
// replacement has to return the id of the chosen menu entry, 1 to open or 2 to save.
int (*CDialogComponent::c_PopupHook)(wxWindow* window, wxMenu& menu) = ShowPopupMenu;

// The remembered file and the link's label are set together here, so they cannot drift apart. A
// file without a name means there is no attachment, which is what the other methods test for. The
// change flags are left to the callers.
void CDialogComponent::ShowAttachment(const wxFileName& file)
{
    m_AttachmentFile = file;
    EditorWidgets::SetLinkLabel(m_AttachmentLink, file.GetFullName().empty()
                                                      ? _("Add...")
                                                      : AttachmentRules::DisplayName(file.GetFullName()));
    if (m_AttachmentLink)
        m_AttachmentLink->Refresh();
}

void CDialogComponent::LayoutAttachmentRow()
{
    // UpdateControls shows or hides the row and its remove button according to the calendar and
    // the current file, so it has to run before the sizer places them.
    UpdateControls();
    wxWindow* row = m_AttachmentRow ? m_AttachmentRow->GetParent() : nullptr;
    if (row && row->GetSizer())
        row->GetSizer()->Layout();
}

void CDialogComponent::OnAddAttachment(wxCommandEvent&)
{
    CConfig* config = EditorConfig();
    ICoreServices* services = GetCoreServices();
    // The same link serves two purposes: without a file it lets the user choose one, and with a
    // file it offers to open or save the stored attachment.
    if (m_AttachmentFile.GetFullName().empty())
    {
        wxString path;
        if (services && services->ShowFileDialog(this,
                                                 {_("Choose a file"), wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                                                  config ? config->GetDefaultPath("Attachment") : wxString(),
                                                  wxString(), _("All files (*.*)|*.*")},
                                                 path))
        {
            ShowAttachment(wxFileName(path));
            if (m_AttachmentLink)
            {
                // A file just chosen is not yet stored with the item, so there is nothing for the
                // handler to fetch. The link stays disabled until OnRemoveAttachment enables it
                // again.
                m_AttachmentLink->Disable();
                m_AttachmentLink->Update();
            }
            m_Changes |= CHANGE_FIELDS;
            if (config)
                config->SetDefaultPath("Attachment", wxFileName(path).GetPath());
        }
        LayoutAttachmentRow();
        return;
    }

    CCalendarManager* store = EditorStore();
    // Several calendars may be selected, but the attachment is fetched through the first one:
    // "Work;Home" asks the handler of "Work".
    const wxString first = GetSelectedCalendars().BeforeFirst(';');
    CCalendarHandler* handler = store && !first.empty() ? store->FindHandler(first) : nullptr;
    if (!handler)
    {
        Warn(this, _("There is no calendar selected which can fetch the attachment."));
        return;
    }
    CContextMenu menu;
    CContextMenu::AppendMenuItem(&menu, 1, _("Open"), "application.png", wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(&menu, 2, _("Save"), "disk.png", wxString(), false, nullptr);
    const int chosen = c_PopupHook(this, menu);
    const wxString name = AttachmentRules::SafeFileName(AttachmentRules::DisplayName(m_AttachmentFile.GetFullName()));
    if (chosen == 1)
    {
        // The copy goes to the user's own runtime folder: a shared
        // temporary folder would let another user put a file in its place.
        const wxString folder = CRuntimeFolder::Get();
        const wxString target = folder.empty() ? wxString() : folder + "attachments";
        // Mode 0700 creates the folder with access for its owner alone on systems with Unix
        // permissions.
        if (!target.empty() && !wxDirExists(target))
            wxMkdir(target, 0700);
        // With an empty target this path is a bare file name. The test of the target comes first
        // in the condition below, so the handler is not asked to write there.
        const wxString path = FolderWithSeparator(target) + name;
        if (target.empty() || !handler->SaveAttachment(m_AttachmentFile.GetFullPath(), path))
        {
            Warn(this, _("Failed to read the attachment."));
            return;
        }
        // The copy has been written at this point, so a failure to open it is logged rather than
        // shown to the user.
        if (COpener::OpenFile(path) != COpener::OPEN_STARTED)
            CLog::WarningArgs(L"The attachment %s was not opened", W(path));
        return;
    }
    if (chosen != 2)
        return;
    wxString path;
    if (services && services->ShowFileDialog(this,
                                             {_("Save to a file"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                                              config ? config->GetDefaultPath("Attachment") : wxString(), name,
                                              _("All files (*.*)|*.*")},
                                             path))
    {
        if (!handler->SaveAttachment(m_AttachmentFile.GetFullPath(), path))
            Warn(this, _("Failed to save the attachment."));
        if (config)
            config->SetDefaultPath("Attachment", wxFileName(path).GetPath());
    }
    LayoutAttachmentRow();
}

void CDialogComponent::OnRemoveAttachment(wxCommandEvent&)
{
    // Taking the attachment away is a change the user is asked about when
    // the editor closes.
    if (!m_AttachmentFile.GetFullName().empty())
        m_Changes |= CHANGE_FIELDS;
    // An empty file name puts the label back to "Add..." and makes CreateAttachment remove the
    // stored property at the next save.
    ShowAttachment(wxFileName());
    if (m_AttachmentLink)
    {
        m_AttachmentLink->Update();
        m_AttachmentLink->Enable();
    }
    LayoutAttachmentRow();
}

// A hidden row means the calendar cannot take attachments, and the component then keeps what it
// has. With "all" set the property is written even if the row still shows the file it started
// with.
void CDialogComponent::CreateAttachment(icalcomponent* component, bool all)
{
    if (!component || !m_AttachmentRow || !m_AttachmentRow->IsShown())
        return;
    const wxString path = m_AttachmentFile.GetFullName().empty() ? wxString() : m_AttachmentFile.GetFullPath();
    if (!all && path == m_ShownAttachment)
        return;
    // Only the attachment the row showed is replaced; others the item may
    // have stay.
    if (icalproperty* shown = icalcomponent_get_first_property(component, ICAL_ATTACH_PROPERTY))
    {
        // Removing the property only detaches it from the component. Ownership passes to this
        // method, which therefore has to free it.
        icalcomponent_remove_property(component, shown);
        icalproperty_free(shown);
    }
    if (path.empty())
    {
        CUtil::RemoveXProperty(component, "X-VANTORELLE-THUMBNAIL");
        return;
    }
    // The attach object is reference counted: the new property takes its own reference, so the one
    // held here is released once the property exists.
    icalattach* value = icalattach_new_from_url(CUtil::MakeFileURI(path).utf8_str());
    icalcomponent_add_property(component, icalproperty_new_attach(value));
    icalattach_unref(value);
    const bool picture = AttachmentRules::HasThumbnail(m_AttachmentFile.GetExt());
    const wxString thumbnail = picture ? LoadScaleAndEncode(m_AttachmentFile) : wxString();
    // If the picture cannot be read but the path is unchanged, neither branch runs and the stored
    // thumbnail stays, since it still shows the same file.
    if (!thumbnail.empty())
        CUtil::SetXProperty(component, "X-VANTORELLE-THUMBNAIL", thumbnail);
    else if (!picture || path != m_ShownAttachment)
        // The thumbnail of the file this one replaces shows another file.
        CUtil::RemoveXProperty(component, "X-VANTORELLE-THUMBNAIL");
}

// The result is the scaled picture as PNG in base64 text. Each failure is logged and gives an
// empty string, which CreateAttachment takes as "no new thumbnail".
wxString CDialogComponent::LoadScaleAndEncode(wxFileName file)
{
    const wxString path = file.GetFullPath();
    wxImage image;
    {
        // While this object lives, wxWidgets does not report its own errors, so an unreadable
        // picture does not bring up a message box.
        wxLogNull quiet;
        if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk())
        {
            CLog::WarningArgs(L"Unable to open image %s", W(path));
            return wxString();
        }
    }
    CConfig* config = EditorConfig();
    const int edge = AttachmentRules::ThumbnailEdge(config ? config->m_ThumbnailSize.Get(wxString(), wxString()) : 1);
    const wxSize size = AttachmentRules::ThumbnailSize(image.GetSize(), edge);
    image.Rescale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_NORMAL);
    wxMemoryOutputStream buffer;
    {
        wxLogNull quiet;
        if (!image.SaveFile(buffer, wxBITMAP_TYPE_PNG) || buffer.GetLength() == 0)
        {
            CLog::WarningArgs(L"Creating thumbnail for %s failed", W(path));
            return wxString();
        }
    }
    // An empty stream was turned away above, so the string has at least one byte to copy into.
    std::string bytes(static_cast<size_t>(buffer.GetLength()), '\0');
    buffer.CopyTo(&bytes[0], bytes.size());
    char* encoded = nullptr;
    const size_t length = Curl_base64_encode(bytes.data(), bytes.size(), &encoded);
    if (!encoded || length == 0)
    {
        // The encoder allocates the buffer with malloc, so it is released with free, which also
        // accepts null.
        free(encoded);
        CLog::WarningArgs(L"Base64 encode failed for %s", W(path));
        return wxString();
    }
    const wxString text = wxString::FromUTF8(encoded, length);
    free(encoded);
    return text;
}
