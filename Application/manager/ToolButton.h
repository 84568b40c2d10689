#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/font.h>

class wxDC;

// A button of the manager's tool bar: a picture with an upper-case caption
// under it, a hover picture, a faded look when disabled and a frame when
// pressed or chosen. Releasing the left button over it sends a button
// event with its id.
class CToolButton : public wxControl
{
public:
    // For making the button by class name; it has no window until created.
    CToolButton() = default;
    // Pictures: the base name with "-normal.png" and "-hover.png".
    CToolButton(wxWindow* parent, wxWindowID id, const wxString& name);

    void LoadBitmap(const wxString& name);
    // The caption, also the tooltip; the button takes the size it needs.
    void SetLabel(const wxString& label) override;
    // The caption as drawn (upper case, broken at a blank to fit) and its size.
    wxString CalculateText(wxSize& size) const;
    wxString AdjustAndCalcTextSize(wxDC& dc, const wxString& text, wxSize& size) const;
    const wxString& GetDisplayLabel() const { return displayLabel; }

    // Set by the owner, which refreshes the button afterwards.
    bool selected = false;
    bool enabled = true;
    // Follow the mouse.
    bool hover = false;
    bool pressed = false;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnWindowEnter(wxMouseEvent& event);
    void OnWindowLeave(wxMouseEvent& event);
    void OnMouseLeftDown(wxMouseEvent& event);
    void OnActivate(wxMouseEvent& event);

    wxBitmap normalBitmap;
    wxBitmap hoverBitmap;
    wxBitmap fadedBitmap;
    wxString displayLabel;
    wxFont captionFont;

    wxDECLARE_DYNAMIC_CLASS(CToolButton);
    wxDECLARE_EVENT_TABLE();
};
