#pragma once

#include "NativeEditControl.h"

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/string.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

class CWindowImplOSX;
typedef struct _cairo_surface cairo_surface_t;

// The native window behind a skin window: a borderless GTK top-level window
// without taskbar or pager entry. It paints the surface its layer filled and
// passes its input on to the layer's owner.
class CSkinFrame : public wxFrame
{
public:
    // rgba: the screen is composited and the window takes an RGBA visual.
    CSkinFrame(CWindowImplOSX* layer, bool rgba);
    ~CSkinFrame() override;

    bool HasRgbaVisual() const { return m_Rgba; }

    // Copies the premultiplied RGBA bytes of the bitmap into the surface:
    // ARGB words as they are on an RGBA visual, straight colours on an
    // opaque one. Each pixel is read and written once.
    void SetPixels(const wxBitmap& bitmap);
    void SetAlpha(int alpha) { m_Alpha = alpha; }
    int GetAlpha() const { return m_Alpha; }
    // The shown surface's size (0 x 0 before the first bitmap).
    wxSize GetSurfaceSize() const;
    // What the window paints, with straight colours and alpha (an opaque
    // visual's pixels all have alpha 255); invalid before the first bitmap.
    wxImage GetSurfaceImage() const;

    // The layer whose owner receives the events; null once the layer is gone.
    void Detach() { m_Layer = nullptr; }

    // Hands a toolkit event to the owner as a new event without an object
    // and with id 0.
    void Forward(wxEvent& event);

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    CWindowImplOSX* m_Layer;
    bool m_Rgba;
    int m_Alpha = 255;
    cairo_surface_t* m_Surface = nullptr;
};

// A borderless single-line text field over a skin window.
class COSXEditControl : public CNativeEditControl
{
public:
    static CNativeEditControl* CreateControl(const wxRect& rect, INativeEditClient* client, CSkinFrame* frame);

    ~COSXEditControl() override;

    void Show(bool show) override;
    void SetFocus(bool focus) override;
    bool HasFocus() override;
    void SetRect(const wxRect& rect) override;
    void SetText(const wxString& text) override;
    void SetInfoText(const wxString& text) override;
    wxString GetText() override;
    wxString GetInfoText() override;
    void SetColors(const wxColour& text, const wxColour& info, const wxColour& background) override;
    void SetFont(wxFont* font) override;

    // The toolkit control (tests type into it).
    wxTextCtrl* GetControl() const { return m_Field.get(); }

private:
    COSXEditControl() = default;
    bool Create(const wxRect& rect, INativeEditClient* client, CSkinFrame* frame);

    wxWeakRef<wxTextCtrl> m_Field;
    wxString m_InfoText;
    wxColour m_TextColor;
    wxColour m_InfoColor;
};
