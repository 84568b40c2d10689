#pragma once

#include <wx/control.h>

// A text link drawn in blue. A click opens its address with the desktop's
// default program (web and mail links, and existing local files that cannot
// run by themselves), or, for the address "save", acts as a push button of
// its dialog: the dialog receives a button-clicked event with the link's id.
class CHyperLink : public wxControl
{
public:
    // For making the link by class name; it has no window until created.
    CHyperLink();
    // An empty url makes the label the address.
    CHyperLink(wxWindow* parent, int id, const wxString& label, const wxString& url);

    // Measures the label in the link font, keeps that as the preferred size
    // and repaints. Replaces the toolkit's immediate repaint, so the toolkit
    // calls it too.
    void Update() override;

    const wxString& GetURL() const { return m_URL; }

    // Opens an address as a link click does: web and mail links and
    // "file:" links through the opener; an address without a scheme is an
    // existing local file, else a web address. Other schemes are refused.
    // False when nothing was started.
    static bool OpenAddress(const wxString& address);

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnWindowEnter(wxMouseEvent& event);
    void OnWindowLeave(wxMouseEvent& event);
    void OnActivate(wxMouseEvent& event);

    wxString m_URL;
    wxSize m_PreferredSize;

    wxDECLARE_DYNAMIC_CLASS(CHyperLink);
    wxDECLARE_EVENT_TABLE();
};
