#include "WindowImplOSXHelpers.h"

#include "WindowImplOSX.h"

#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/graphics.h>
#include <wx/rawbmp.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Takes exactly one dropped local file to the program's drop handler.
class CSkinDropTarget : public wxFileDropTarget
{
public:
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override
    {
        if (files.size() != 1)
        {
            CWindowImplOSX::Log(wxString::Format("Drop of %i files refused", static_cast<int>(files.size())));
            return false;
        }
        CWindowImplOSX::Log("Dropped " + files[0]);
        const CWindowImplOSX::DropHandler& handler = CWindowImplOSX::GetDropHandler();
        return handler ? handler(files[0]) : false;
    }
};
} // namespace

CSkinFrame::CSkinFrame(CWindowImplOSX* layer, bool rgba) : m_Layer(layer), m_Rgba(rgba)
{
    // Must be set before the native window exists: it is what makes the
    // toolkit pick the screen's RGBA visual and leave the background to us.
    if (m_Rgba)
        SetBackgroundStyle(wxBG_STYLE_TRANSPARENT);
    else
        SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(nullptr, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(1, 1),
           wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_SHAPED);
    if (GtkWidget* widget = static_cast<GtkWidget*>(GetHandle()))
    {
        gtk_window_set_skip_pager_hint(GTK_WINDOW(widget), TRUE);
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(widget), TRUE);
        if (m_Rgba)
            m_Rgba = gtk_widget_get_visual(widget) == gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget));
        // The native window exists from now on, so that shapes and input
        // shapes can be set before the first show.
        gtk_widget_realize(widget);
    }

    Bind(wxEVT_PAINT, &CSkinFrame::OnPaint, this);
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
          wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION, wxEVT_ENTER_WINDOW,
          wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(type, &CSkinFrame::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &CSkinFrame::OnRightDown, this);
    Bind(wxEVT_KEY_DOWN, &CSkinFrame::OnKey, this);
    Bind(wxEVT_KEY_UP, &CSkinFrame::OnKey, this);
    Bind(wxEVT_MOVE, &CSkinFrame::OnMove, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSkinFrame::OnCaptureLost, this);
    Bind(wxEVT_CONTEXT_MENU, &CSkinFrame::OnContextMenu, this);
    SetDropTarget(new CSkinDropTarget);
}

CSkinFrame::~CSkinFrame()
{
    if (m_Surface)
        cairo_surface_destroy(m_Surface);
}

wxSize CSkinFrame::GetSurfaceSize() const
{
    if (!m_Surface)
        return wxSize(0, 0);
    return wxSize(cairo_image_surface_get_width(m_Surface), cairo_image_surface_get_height(m_Surface));
}

wxImage CSkinFrame::GetSurfaceImage() const
{
    if (!m_Surface)
        return wxImage();
    cairo_surface_flush(m_Surface);
    const int width = cairo_image_surface_get_width(m_Surface);
    const int height = cairo_image_surface_get_height(m_Surface);
    const int stride = cairo_image_surface_get_stride(m_Surface);
    const unsigned char* data = cairo_image_surface_get_data(m_Surface);
    wxImage image(width, height);
    image.InitAlpha();
    for (int y = 0; y < height; ++y)
    {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
        {
            const uint32_t pixel = row[x];
            const unsigned a = m_Rgba ? pixel >> 24 : 255;
            unsigned r = (pixel >> 16) & 0xFF;
            unsigned g = (pixel >> 8) & 0xFF;
            unsigned b = pixel & 0xFF;
            if (a != 0 && a != 255)
            {
                r = std::min(255u, r * 255 / a);
                g = std::min(255u, g * 255 / a);
                b = std::min(255u, b * 255 / a);
            }
            image.SetRGB(x, y, r, g, b);
            image.SetAlpha(x, y, a);
        }
    }
    return image;
}

void CSkinFrame::SetPixels(const wxBitmap& source)
{
    if (!source.IsOk() || source.GetDepth() != 32)
        return;
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    const cairo_format_t format = m_Rgba ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    if (!m_Surface || cairo_image_surface_get_width(m_Surface) != width ||
        cairo_image_surface_get_height(m_Surface) != height)
    {
        if (m_Surface)
            cairo_surface_destroy(m_Surface);
        m_Surface = cairo_image_surface_create(format, width, height);
    }
    // Cairo refuses some sizes (more than 32,767 pixels a side) with a
    // surface that has no pixels: nothing is shown then.
    if (cairo_surface_status(m_Surface) != CAIRO_STATUS_SUCCESS || !cairo_image_surface_get_data(m_Surface))
    {
        CWindowImplOSX::Log(wxString::Format("CSkinFrame::SetPixels(): no surface of %i x %i pixels", width, height));
        cairo_surface_destroy(m_Surface);
        m_Surface = nullptr;
        return;
    }
    cairo_surface_flush(m_Surface);
    unsigned char* target = cairo_image_surface_get_data(m_Surface);
    const int stride = cairo_image_surface_get_stride(m_Surface);

    // Raw access reads the bitmap's own buffer; a copy of the handle shares
    // it and converts nothing.
    wxBitmap bitmap = source;
    wxAlphaPixelData data(bitmap);
    if (!data)
        return;
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < height; ++y)
    {
        wxAlphaPixelData::Iterator pixel = row;
        uint32_t* out = reinterpret_cast<uint32_t*>(target + y * stride);
        for (int x = 0; x < width; ++x, ++pixel)
        {
            const uint32_t a = pixel.Alpha();
            uint32_t r = pixel.Red();
            uint32_t g = pixel.Green();
            uint32_t b = pixel.Blue();
            if (!m_Rgba && a != 255)
            {
                // An opaque window shows straight colours; pixels that the
                // shape keeps are drawn as the skin meant them.
                if (a == 0)
                    r = g = b = 0;
                else
                {
                    r = r * 255 / a;
                    g = g * 255 / a;
                    b = b * 255 / a;
                }
            }
            // On an opaque visual the top byte would reach the server's
            // pixel as it stands: it stays 0 there.
            out[x] = (m_Rgba ? a << 24 : 0) | (r << 16) | (g << 8) | b;
        }
        row.OffsetY(data, 1);
    }
    cairo_surface_mark_dirty(m_Surface);
}

void CSkinFrame::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    wxGraphicsContext* context = dc.GetGraphicsContext();
    cairo_t* cr = context ? static_cast<cairo_t*>(context->GetNativeContext()) : nullptr;
    if (!cr)
        return;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    if (m_Surface)
    {
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, m_Surface, 0, 0);
        if (m_Rgba && m_Alpha < 255)
            cairo_paint_with_alpha(cr, m_Alpha / 255.0);
        else
            cairo_paint(cr);
    }
    cairo_restore(cr);
}

void CSkinFrame::Forward(wxEvent& event)
{
    if (!m_Layer || !m_Layer->m_Owner)
        return;
    wxEvent* copy = event.Clone();
    copy->SetEventObject(nullptr);
    copy->SetId(0);
    m_Layer->m_Owner->ProcessEvent(*copy);
    delete copy;
}

void CSkinFrame::OnMouse(wxMouseEvent& event)
{
    Forward(event);
}

void CSkinFrame::OnRightDown(wxMouseEvent& event)
{
    Forward(event);
    // The context menu follows the right press at once, at the screen point.
    if (m_Layer)
    {
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, 0, ClientToScreen(event.GetPosition()));
        Forward(menu);
    }
}

void CSkinFrame::OnKey(wxKeyEvent& event)
{
    Forward(event);
}

void CSkinFrame::OnMove(wxMoveEvent& event)
{
    wxMoveEvent move(GetPosition(), 0);
    Forward(move);
}

void CSkinFrame::OnCaptureLost(wxMouseCaptureLostEvent& event)
{
    Forward(event);
}

void CSkinFrame::OnContextMenu(wxContextMenuEvent&)
{
    // The toolkit's own menu events (menu key) are not passed on: the owner
    // gets one after every right press instead.
}

// ---- edit field ----

CNativeEditControl* COSXEditControl::CreateControl(const wxRect& rect, INativeEditClient* client, CSkinFrame* frame)
{
    COSXEditControl* control = new COSXEditControl;
    if (!control->Create(rect, client, frame))
    {
        delete control;
        return nullptr;
    }
    return control;
}

bool COSXEditControl::Create(const wxRect& rect, INativeEditClient* client, CSkinFrame* frame)
{
    if (!frame)
        return false;
    wxTextCtrl* field = new wxTextCtrl(frame, wxID_ANY, wxEmptyString, rect.GetPosition(), rect.GetSize(),
                                       wxBORDER_NONE | wxTE_PROCESS_ENTER);
    m_Field = field;
    if (client)
    {
        // Only the user's typing reports changes: SetText uses ChangeValue,
        // which sends no text event.
        field->Bind(wxEVT_TEXT_ENTER, [client](wxCommandEvent&) { client->onEditEnter(); });
        field->Bind(wxEVT_TEXT, [client](wxCommandEvent&) { client->onEditUpdate(); });
    }
    return true;
}

COSXEditControl::~COSXEditControl()
{
    // The field may already have gone with its window.
    if (m_Field)
        m_Field->Destroy();
}

void COSXEditControl::Show(bool show)
{
    if (m_Field)
        m_Field->Show(show);
}

void COSXEditControl::SetFocus(bool focus)
{
    if (!m_Field)
        return;
    if (focus)
        m_Field->SetFocus();
    else if (HasFocus())
        m_Field->GetParent()->SetFocus();
}

bool COSXEditControl::HasFocus()
{
    return m_Field && wxWindow::FindFocus() == m_Field.get();
}

void COSXEditControl::SetRect(const wxRect& rect)
{
    if (m_Field)
        m_Field->SetSize(rect);
}

void COSXEditControl::SetText(const wxString& text)
{
    if (m_Field)
        m_Field->ChangeValue(text);
}

void COSXEditControl::SetInfoText(const wxString& text)
{
    m_InfoText = text;
    if (m_Field)
        m_Field->SetHint(text);
}

wxString COSXEditControl::GetText()
{
    return m_Field ? m_Field->GetValue() : wxString();
}

wxString COSXEditControl::GetInfoText()
{
    return m_InfoText;
}

void COSXEditControl::SetColors(const wxColour& text, const wxColour& info, const wxColour& background)
{
    // The placeholder's colour comes from the desktop theme; it is kept only.
    m_TextColor = text;
    m_InfoColor = info;
    if (!m_Field)
        return;
    m_Field->SetForegroundColour(text);
    m_Field->SetBackgroundColour(background);
}

void COSXEditControl::SetFont(wxFont* font)
{
    if (m_Field && font && font->IsOk())
        m_Field->SetFont(*font);
}
