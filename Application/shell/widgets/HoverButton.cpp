#include "HoverButton.h"

#include "ImageTools.h"
#include "Util.h"
#include "WindowImplOSX.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(CHoverButton, wxControl);

wxBEGIN_EVENT_TABLE(CHoverButton, wxControl)
    EVT_ERASE_BACKGROUND(CHoverButton::OnEraseBackground)
    EVT_PAINT(CHoverButton::OnPaint)
    EVT_ENTER_WINDOW(CHoverButton::OnWindowEnter)
    EVT_LEAVE_WINDOW(CHoverButton::OnWindowLeave)
    EVT_LEFT_DCLICK(CHoverButton::OnActivate)
    EVT_LEFT_DOWN(CHoverButton::OnActivate)
wxEND_EVENT_TABLE()

namespace
{
// The endings of a button's pictures after its icon or background name.
const char* const c_NormalEnding = "-normal.png";
const char* const c_HoverEnding = "-hover.png";
const char* const c_TopEnding = "-top.png";

wxImage LoadPicture(const wxString& name, const char* ending, bool invertInDarkMode)
{
    return CImageTools::LoadKeptImage(name + ending, invertInDarkMode);
}

wxFont LabelFont()
{
    return wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}

void DrawImage(wxDC& dc, const wxImage& image, int x, int y)
{
    if (image.IsOk())
        dc.DrawBitmap(wxBitmap(image), x, y, false);
}

wxSize SizeOf(const wxImage& image)
{
    return image.IsOk() ? image.GetSize() : wxSize(0, 0);
}

// The label as drawn in a box of the width: a label that is too wide loses
// characters behind an ellipsis, or, when it holds a space, takes two lines.
wxString FitLabel(wxDC& dc, const wxString& label, int width)
{
    wxString text = label;
    if (dc.GetTextExtent(text).GetWidth() <= width)
        return text;
    const size_t space = text.find(' ');
    if (space != wxString::npos)
    {
        text[space] = '\n';
        return text;
    }
    while (!text.empty() && dc.GetTextExtent(text + "...").GetWidth() > width)
        text.RemoveLast();
    return text + "...";
}
} // namespace

CHoverButton::CHoverButton() = default;

CHoverButton::CHoverButton(const wxString& label, wxWindow* parent, int id, const wxString& icon,
                           const wxString& background, bool filler)
{
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, label);
    SetToolTip(label);
    LoadBitmap(icon, background);
    m_Label = label;
    m_PictureOnly = filler;
    m_Filler = filler;
    selected = false;
    m_FollowsSelected = false;
    m_Hovered = false;
    const double scale = CUtil::GetDPIScale();
    m_IconX = static_cast<int>(25 * scale);
    m_IconY = static_cast<int>(15 * scale);
    SetInitialSize(DoGetBestSize());
}

void CHoverButton::LoadBitmap(const wxString& icon, const wxString& background)
{
    // An icon drawn straight on the dialog (no background of its own) is
    // inverted in dark mode unless the archive holds a dark variant; on a
    // background it keeps its colours, as the background has a dark variant.
    const bool invertIcon = background.empty();
    if (!icon.empty())
    {
        m_IconNormal = LoadPicture(icon, c_NormalEnding, invertIcon);
        m_IconHover = LoadPicture(icon, c_HoverEnding, invertIcon);
    }
    if (!background.empty())
    {
        m_BackgroundNormal = LoadPicture(background, c_NormalEnding, false);
        m_BackgroundTop = LoadPicture(background, c_TopEnding, false);
    }
}

void CHoverButton::UpdateOtherButtonStates()
{
    wxSizer* sizer = GetContainingSizer();
    if (!sizer)
        return;
    bool afterThis = false;
    bool nextFound = false;
    for (wxSizerItem* item : sizer->GetChildren())
    {
        CHoverButton* button = dynamic_cast<CHoverButton*>(item->GetWindow());
        if (!button)
            continue;
        if (button == this)
        {
            // No button follows itself: one that followed the one chosen
            // before would keep the "-top" look where it shows no tab.
            m_FollowsSelected = false;
            afterThis = true;
            continue;
        }
        button->selected = false;
        button->m_FollowsSelected = afterThis && !nextFound;
        if (afterThis)
            nextFound = true;
        button->Refresh();
    }
}

wxSize CHoverButton::DoGetBestSize() const
{
    if (m_Filler)
        return wxSize(SizeOf(m_BackgroundNormal).GetWidth(), 10);
    if (m_BackgroundNormal.IsOk())
        return m_BackgroundNormal.GetSize();
    return SizeOf(m_IconNormal);
}

wxString CHoverButton::GetDrawnLabel(int width) const
{
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(LabelFont());
    return FitLabel(dc, m_Label.Upper(), width);
}

void CHoverButton::OnEraseBackground(wxEraseEvent&)
{
    // The paint covers what it must; what it leaves shows the side bar.
}

void CHoverButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize background = SizeOf(m_BackgroundNormal);
    const bool tab = selected && !m_PictureOnly;

    if (!tab)
    {
        if (m_FollowsSelected && m_BackgroundTop.IsOk())
            DrawImage(dc, m_BackgroundTop, 0, 0);
        else
            DrawImage(dc, m_BackgroundNormal, 0, 0);
    }
    else
    {
        // The selected page opens into the dialog like a tab.
        const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        dc.SetBrush(wxBrush(face));
        dc.SetPen(wxPen(face, 1));
        dc.DrawRectangle(0, 0, background.GetWidth(), background.GetHeight());
    }

    if (!m_Filler)
        DrawImage(dc, (m_Hovered || tab) ? m_IconHover : m_IconNormal, m_IconX, m_IconY);

    if (m_PictureOnly)
        return;
    dc.SetFont(LabelFont());
    const wxString text = FitLabel(dc, m_Label.Upper(), background.GetWidth());
    // Measured as it is drawn, so that a label broken into two lines rises
    // above the bottom edge instead of being cut by it.
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetMultiLineTextExtent(text, &width, &height);
    wxRect box(0, background.GetHeight() - height - 15, background.GetWidth(), background.GetHeight());
    const bool dark = CWindowImplOSX::IsDarkMode();
    // Drawn twice, the second one pixel higher, for an embossed look.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(dark ? wxColour(0, 0, 0) : wxColour(200, 200, 200));
    dc.DrawLabel(text, box, wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
    box.Offset(0, -1);
    dc.SetTextForeground(dark ? wxColour(120, 120, 120) : wxColour(80, 80, 80));
    dc.DrawLabel(text, box, wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
}

void CHoverButton::OnWindowEnter(wxMouseEvent&)
{
    m_Hovered = true;
    Refresh();
}

void CHoverButton::OnWindowLeave(wxMouseEvent&)
{
    m_Hovered = false;
    Refresh();
}

void CHoverButton::OnActivate(wxMouseEvent&)
{
    if (m_Filler)
        return;
    selected = true;
    UpdateOtherButtonStates();
    Refresh();
    if (GetParent())
        GetParent()->Refresh();
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}
