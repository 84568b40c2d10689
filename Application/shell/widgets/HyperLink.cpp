/*
 * Draws a one-line text link and turns a mouse press on it into an opened address or, for the
 * address "save", into a button event. The constructor stores label and address, and Update
 * measures the text; DoGetBestSize hands that stored size to the layout, so a changed label needs
 * another Update. Hovering changes only the cursor and the foreground colour, which OnPaint reads
 * at the next repaint. OpenAddress alone decides between file, web address and refusal, and works
 * without a link object.
 */
#include "HyperLink.h"

#include "Log.h"
#include "Opener.h"
#include "WindowImplOSX.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>

wxIMPLEMENT_DYNAMIC_CLASS(CHyperLink, wxControl);

wxBEGIN_EVENT_TABLE(CHyperLink, wxControl)
    EVT_PAINT(CHyperLink::OnPaint)
    EVT_ENTER_WINDOW(CHyperLink::OnWindowEnter)
    EVT_LEAVE_WINDOW(CHyperLink::OnWindowLeave)
    EVT_LEFT_DCLICK(CHyperLink::OnActivate)
    EVT_LEFT_DOWN(CHyperLink::OnActivate)
wxEND_EVENT_TABLE()

namespace
{
wxFont LinkFont()
{
    return wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}

wxColour LinkColour()
{
    return CWindowImplOSX::IsDarkMode() ? wxColour(100, 100, 255) : wxColour(0, 0, 255);
}

// The word before the first ":" when it reads as a URI scheme.
wxString SchemeOf(const wxString& address)
{
    const size_t colon = address.find(':');
    // Two characters must stand before the colon: "c:/notes.txt" has it at 1, so a drive letter is
    // no scheme, while "mailto:x" has it at 6.
    if (colon == wxString::npos || colon < 2)
        return wxEmptyString;
    for (size_t i = 0; i < colon; ++i)
    {
        const wxUniChar c = address[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other))
            return wxEmptyString;
    }
    return address.Left(colon).Lower();
}
} // namespace

CHyperLink::CHyperLink() = default;

CHyperLink::CHyperLink(wxWindow* parent, int id, const wxString& label, const wxString& url)
{
    // The last argument is the window's name, not its text, so SetLabel must follow.
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, label);
    SetLabel(label);
    m_URL = url.empty() ? label : url;
    // Needs the label in place, since it measures GetLabel().
    Update();
    SetForegroundColour(LinkColour());
}

void CHyperLink::Update()
{
    // A memory device context: a client one of a window that is not shown
    // yet measures nothing on this toolkit.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(LinkFont());
    m_PreferredSize = dc.GetTextExtent(GetLabel());
    Refresh();
}

wxSize CHyperLink::DoGetBestSize() const
{
    return m_PreferredSize;
}

void CHyperLink::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetFont(LinkFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(GetLabel(), 0, 0);
}

void CHyperLink::OnWindowEnter(wxMouseEvent&)
{
    if (!IsEnabled())
        return;
    SetCursor(wxCursor(wxCURSOR_HAND));
    SetForegroundColour(wxColour(128, 128, 255));
    Refresh();
}

void CHyperLink::OnWindowLeave(wxMouseEvent&)
{
    if (!IsEnabled())
        return;
    SetCursor(wxNullCursor);
    SetForegroundColour(LinkColour());
    Refresh();
}

void CHyperLink::OnActivate(wxMouseEvent&)
{
    if (!IsEnabled())
        return;
    if (m_URL != "save")
    {
        OpenAddress(m_URL);
        return;
    }
    // A command event climbs to the parent windows, so the dialog can handle it by id.
    // ProcessEvent runs the handlers before it returns.
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}

bool CHyperLink::OpenAddress(const wxString& address)
{
    const wxString scheme = SchemeOf(address);
    // An empty address reaches none of the branches below, so it stays refused and is reported.
    COpener::eResult result = COpener::OPEN_REFUSED;
    if (scheme == "file")
    {
        wxFileName file = wxFileName::URLToFileName(address);
        result = COpener::OpenFile(file.GetFullPath());
    }
    else if (!scheme.empty())
        result = COpener::OpenURL(address);
    else if (!address.empty())
    {
        // As a browser reads a typed address: a path is a file (which the
        // opener refuses when it could run), else a web address
        // ("www.example.org").
        const bool path = address.StartsWith("/") || wxFileName::Exists(address);
        result = path ? COpener::OpenFile(address) : COpener::OpenURL("http://" + address);
    }
    if (result == COpener::OPEN_REFUSED)
        CLog::WarningArgs(L"The link \"%s\" was not opened: only web and mail links and local documents open.",
                          static_cast<const wchar_t*>(address.wc_str()));
    return result == COpener::OPEN_STARTED;
}
