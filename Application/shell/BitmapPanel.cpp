/*
 * Fills a client area with the background colour and lays a start, a repeated centre and an end
 * picture over it along one axis. The setters only store images; nothing is scaled or cached for a
 * given size, so each erase event works the layout out again from the current client size.
 * DrawPanel takes its device context and size as arguments, and the erase handler supplies both.
 */
#include "BitmapPanel.h"

#include "ImageTools.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(CBitmapPanel, wxPanel);

wxBEGIN_EVENT_TABLE(CBitmapPanel, wxPanel)
    EVT_PAINT(CBitmapPanel::OnPaint)
    EVT_ERASE_BACKGROUND(CBitmapPanel::OnEraseBackground)
wxEND_EVENT_TABLE()

namespace
{
const int c_PanelId = 5108;

// The size of a picture; one that is not set counts as 0 x 0.
wxSize SizeOf(const wxImage& image)
{
    return image.IsOk() ? image.GetSize() : wxSize(0, 0);
}

void DrawImage(wxDC& dc, const wxImage& image, int x, int y)
{
    dc.DrawBitmap(wxBitmap(image, -1, 1.0), x, y, false);
}
} // namespace

CBitmapPanel::CBitmapPanel() = default;

// A resize moves the end piece and changes how many centre copies fit, so the full repaint style
// is needed; redrawing only the newly exposed strip would leave old pieces behind.
CBitmapPanel::CBitmapPanel(wxWindow* parent, bool vertical, wxSize size)
    : wxPanel(parent, c_PanelId, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE),
      m_Vertical(vertical)
{
}

CBitmapPanel::~CBitmapPanel() = default;

void CBitmapPanel::SetStartImage(const wxString& name)
{
    m_StartImage = CImageTools::LoadKeptImage(name, true);
}

void CBitmapPanel::SetCenterImage(const wxString& name)
{
    m_CenterImage = CImageTools::LoadKeptImage(name, true);
}

void CBitmapPanel::SetEndImage(const wxString& name)
{
    m_EndImage = CImageTools::LoadKeptImage(name, true);
}

void CBitmapPanel::OnPaint(wxPaintEvent&)
{
    // Everything is drawn with the background; the paint only validates.
    wxPaintDC dc(this);
}

void CBitmapPanel::OnEraseBackground(wxEraseEvent& event)
{
    wxDC* dc = event.GetDC();
    if (dc)
        DrawPanel(*dc, GetClientSize());
    else
    {
        // An erase event may carry no device context; the panel then draws straight to its client
        // area.
        wxClientDC client(this);
        DrawPanel(client, GetClientSize());
    }
}

void CBitmapPanel::DrawPanel(wxDC& dc, const wxSize& size)
{
    const wxColour background = GetBackgroundColour();
    dc.SetBrush(wxBrush(background, wxBRUSHSTYLE_SOLID));
    // No outline: on an anti-aliasing device context a pen of the same
    // colour would blend the right and bottom edge with what lay there.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, size.GetWidth(), size.GetHeight());

    // A missing piece has length 0, so without an end picture the centre runs to the far edge.
    const wxSize start = SizeOf(m_StartImage);
    const wxSize centre = SizeOf(m_CenterImage);
    const wxSize end = SizeOf(m_EndImage);
    // Everything counts along the axis; across it every piece sits at 0.
    const int startLength = m_Vertical ? start.GetHeight() : start.GetWidth();
    const int centreLength = m_Vertical ? centre.GetHeight() : centre.GetWidth();
    const int endLength = m_Vertical ? end.GetHeight() : end.GetWidth();
    const int total = m_Vertical ? size.GetHeight() : size.GetWidth();
    auto at = [this](int position) { return m_Vertical ? wxPoint(0, position) : wxPoint(position, 0); };

    int position = 0;
    if (m_StartImage.IsOk())
    {
        DrawImage(dc, m_StartImage, 0, 0);
        position = startLength;
    }
    // May lie before the end of the start piece, or be negative, on a short panel. The centre is
    // then skipped and the end piece, drawn last, covers the start.
    const int endPosition = total - endLength;
    // A zero length would keep the loop below from advancing.
    if (m_CenterImage.IsOk() && centreLength > 0)
    {
        // Whole copies only: with total 100, start 10, centre 30 and end 20, copies go at 10 and
        // 40, and position stops at 70.
        while (position + centreLength <= endPosition)
        {
            const wxPoint point = at(position);
            DrawImage(dc, m_CenterImage, point.x, point.y);
            position += centreLength;
        }
        // The loop leaves less than one centre length, so the cut stays inside the picture; in the
        // example, 10 pixels at 70 meet the end piece at 80.
        const int gap = endPosition - position;
        if (gap > 0)
        {
            const wxRect piece = m_Vertical ? wxRect(0, 0, centre.GetWidth(), gap)
                                            : wxRect(0, 0, gap, centre.GetHeight());
            const wxPoint point = at(position);
            DrawImage(dc, m_CenterImage.GetSubImage(piece), point.x, point.y);
        }
    }
    if (m_EndImage.IsOk())
    {
        const wxPoint point = at(endPosition);
        DrawImage(dc, m_EndImage, point.x, point.y);
    }
}
