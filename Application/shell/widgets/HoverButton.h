#pragma once

#include <wx/control.h>
#include <wx/image.h>

// A picture button of the dialogs' side bars (one per page) and of the
// search fields (the clear button). Buttons that share one sizer act as a
// group of radio buttons: the pressed one stays selected and is drawn as a
// tab cut into the side bar, and the button right below it shows the
// "-top" background that joins that tab. A filler only paints the side-bar
// background below the last button and ignores clicks.
//
// Pictures come from the resource archive: the icon name with "-normal.png"
// and "-hover.png", the background name with "-normal.png" and "-top.png".
// A click sends a button-clicked command event with the button's id.
class CHoverButton : public wxControl
{
public:
    // For making the button by class name; it has no window until created.
    CHoverButton();
    // filler: the button has no label or icon of its own (picture-only) and
    // ignores clicks.
    CHoverButton(const wxString& label, wxWindow* parent, int id, const wxString& icon,
                 const wxString& background, bool filler);

    // Loads the icon and background pictures; an empty name loads nothing.
    void LoadBitmap(const wxString& icon, const wxString& background);
    // Deselects every other hover button of this button's sizer and gives
    // the first one after it the "-top" background.
    void UpdateOtherButtonStates();

    // Where the icon is drawn; an owner may move it (a clear button at 0, 0).
    int m_IconX = 0;
    int m_IconY = 0;
    // No label is drawn and the button is never drawn as the selected tab;
    // an owner may set it on a button that still takes clicks.
    bool m_PictureOnly = false;
    // The chosen button of its group; the owning dialog sets it for the
    // first page and then calls UpdateOtherButtonStates.
    bool selected = false;

    // Read by tests and owners; changed only through clicks and
    // UpdateOtherButtonStates.
    bool IsFollowingSelected() const { return m_FollowsSelected; }
    bool IsHovered() const { return m_Hovered; }
    bool IsFiller() const { return m_Filler; }
    // The text the label is drawn with (upper case, shortened or broken
    // into two lines to fit the background), for the given width.
    wxString GetDrawnLabel(int width) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnWindowEnter(wxMouseEvent& event);
    void OnWindowLeave(wxMouseEvent& event);
    void OnActivate(wxMouseEvent& event);

    wxImage m_IconNormal;
    wxImage m_IconHover;
    wxImage m_BackgroundTop;
    wxImage m_BackgroundNormal;
    wxString m_Label;
    bool m_FollowsSelected = false;
    bool m_Hovered = false;
    bool m_Filler = false;

    wxDECLARE_DYNAMIC_CLASS(CHoverButton);
    wxDECLARE_EVENT_TABLE();
};
