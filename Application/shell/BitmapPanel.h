#pragma once

#include <wx/image.h>
#include <wx/panel.h>

class wxDC;

// A panel that paints itself from up to three pictures of the resource
// archive: a start piece, a centre piece repeated to fill the length and an
// end piece, laid out left to right or top to bottom. The dialogs put it
// behind button strips and search fields; child controls are placed on it
// by its users.
class CBitmapPanel : public wxPanel
{
public:
    // For making the panel by class name; it has no window until created.
    CBitmapPanel();
    CBitmapPanel(wxWindow* parent, bool vertical, wxSize size);
    ~CBitmapPanel() override;

    // Load the named picture ("res/" of the archive) as the start, centre
    // or end piece. No redraw: set the pictures before the panel shows.
    void SetStartImage(const wxString& name);
    void SetCenterImage(const wxString& name);
    void SetEndImage(const wxString& name);

    // Paints the background and the pieces for a client area of the size.
    void DrawPanel(wxDC& dc, const wxSize& size);

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

private:
    wxImage m_StartImage;
    wxImage m_CenterImage;
    wxImage m_EndImage;
    bool m_Vertical = false;

    wxDECLARE_DYNAMIC_CLASS(CBitmapPanel);
    wxDECLARE_EVENT_TABLE();
};
