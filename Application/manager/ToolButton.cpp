/*
 * Draws a manager button by hand, a picture above a caption, and reports a click as an ordinary
 * button event. Mouse handlers only set flags and ask for a repaint; OnPaint then picks picture,
 * position and colours from those flags. Pictures, fonts and caption measurements are kept in
 * static maps for the whole process, keyed by what changes them, such as the display scale. A
 * label set through SetLabel is measured, broken into two lines if too wide, and used for the
 * minimum size.
 */
#include "ToolButton.h"

#include "ImageTools.h"
#include "Log.h"
#include "Util.h"
#include "WindowImplOSX.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/thread.h>
#include <wx/stopwatch.h>

#include <cmath>
#include <map>

wxIMPLEMENT_DYNAMIC_CLASS(CToolButton, wxControl);

wxBEGIN_EVENT_TABLE(CToolButton, wxControl)
    EVT_PAINT(CToolButton::OnPaint)
    EVT_ENTER_WINDOW(CToolButton::OnWindowEnter)
    EVT_LEAVE_WINDOW(CToolButton::OnWindowLeave)
    EVT_LEFT_DOWN(CToolButton::OnMouseLeftDown)
    EVT_LEFT_UP(CToolButton::OnActivate)
wxEND_EVENT_TABLE()

namespace
{
double Scale()
{
    return CUtil::GetDPIScale();
}

// The width a caption may have before it is broken, and also the least width of a button: 45 at
// scale 1, 90 at scale 2.
double Limit()
{
    return 45 * Scale();
}

// The font of the captions, made once for the process (for each display
// scale).
wxFont CaptionFont()
{
    static std::map<double, wxFont> fonts;
    const double scale = Scale();
    auto found = fonts.find(scale);
    if (found != fonts.end())
        return found->second;
    wxFont font(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxString());
    // Eight pixels make a caption of five-pixel letters here (the toolkit
    // takes the size for the whole line): ten read as the captions are meant.
    font.SetPixelSize(wxSize(static_cast<int>(std::lround(5 * scale)), static_cast<int>(std::lround(10 * scale))));
    return fonts.emplace(scale, font).first->second;
}

const char* const c_NormalEnding = "-normal.png";
const char* const c_HoverEnding = "-hover.png";

// The pictures of a button: read from the resources once for the process
// (for each appearance), as every manager window shows the same buttons.
struct Pictures
{
    wxBitmap normal, hover, faded;
};

// The key holds all that the pictures depend on, so a change of appearance, scale or layout
// direction loads a new set and leaves the old one in the map. A picture that could not be loaded
// is kept as invalid and not tried again. The reference stays valid, as a map does not move its
// entries when others are added.
const Pictures& PicturesOf(const wxString& name)
{
    static std::map<wxString, Pictures> kept;
    const wxString key = wxString::Format("%s|%d|%g|%d", name, CWindowImplOSX::IsDarkMode() ? 1 : 0, Scale(),
                                          CUtil::GetLayoutDirection());
    auto found = kept.find(key);
    if (found != kept.end())
        return found->second;
    Pictures pictures;
    pictures.normal = CImageTools::LoadBitmapFromResources(name + c_NormalEnding, false);
    pictures.hover = CImageTools::LoadBitmapFromResources(name + c_HoverEnding, false);
    if (pictures.normal.IsOk())
    {
        wxImage faded = pictures.normal.ConvertToImage();
        // The fading scales the alpha channel to a fifth, so a picture without one gets it first.
        if (!faded.HasAlpha())
            faded.InitAlpha();
        CImageTools::MultiplyAlpha(0.2, faded);
        pictures.faded = wxBitmap(faded);
    }
    return kept.emplace(key, pictures).first->second;
}
} // namespace

CToolButton::CToolButton(wxWindow* parent, wxWindowID id, const wxString& name)
{
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, wxString());
    // The system no longer erases the background, which wxAutoBufferedPaintDC requires; OnPaint
    // has to fill the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The toolkit's font and colours of a control, looked up once for all
    // buttons: a control without its own looks them up again (asking the
    // toolkit's style) for every drawing context it paints with.
    static wxVisualAttributes look;
    static int lookDark = -1;
    const int dark = CWindowImplOSX::IsDarkMode() ? 1 : 0;
    // Starting at -1, lookDark differs from both 0 and 1, so the first button always does the
    // lookup; later ones repeat it only after a switch between light and dark.
    if (lookDark != dark)
    {
        look = GetDefaultAttributes();
        lookDark = dark;
    }
    SetOwnFont(look.font);
    SetOwnForegroundColour(look.colFg);
    SetOwnBackgroundColour(look.colBg);
    LoadBitmap(name);
    // Set before the size is asked for, since DoGetBestSize measures with this font and falls back
    // to a fixed size without it.
    captionFont = CaptionFont();
    SetInitialSize(DoGetBestSize());
}

void CToolButton::LoadBitmap(const wxString& name)
{
    const Pictures& pictures = PicturesOf(name);
    normalBitmap = pictures.normal;
    hoverBitmap = pictures.hover;
    fadedBitmap = pictures.faded;
}

void CToolButton::SetLabel(const wxString& label)
{
    // The base class stores the label first, because CalculateText reads it back through GetLabel.
    // The tooltip keeps the text as given, while displayLabel is in capitals and may hold a line
    // break.
    wxControl::SetLabel(label);
    SetToolTip(label);
    wxSize size;
    displayLabel = CalculateText(size);
    SetMinSize(DoGetBestSize());
}

wxString CToolButton::CalculateText(wxSize& size) const
{
    // Every button of every manager window measures its caption in the same
    // font, several times as the window is laid out: each caption is
    // measured once for the process (for each display scale).
    static std::map<wxString, std::pair<wxString, wxSize>> measured;
    const wxString text = GetLabel().Upper();
    const wxString key = wxString::Format("%s|%g", text, Scale());
    auto found = measured.find(key);
    if (found == measured.end() || !wxIsMainThread())
    {
        // A memory context needs a bitmap selected to measure text; one pixel is enough, as
        // nothing is drawn.
        wxBitmap bitmap = CImageTools::CreateBitmap(1, 1, 0);
        wxMemoryDC dc(bitmap);
        dc.SetFont(captionFont);
        wxSize made;
        const wxString shown = AdjustAndCalcTextSize(dc, text, made);
        if (!wxIsMainThread())
        {
            size = made;
            return shown;
        }
        found = measured.emplace(key, std::make_pair(shown, made)).first;
    }
    size = found->second.second;
    return found->second.first;
}

// Puts in at most one line break, at the last blank where the first line still fits. If "NEW TASK
// LIST" is too wide and so is "NEW TASK", but "NEW" fits, the result is "NEW" above "TASK LIST".
// The second line is not checked and may still be wider than the limit; the size returned then
// makes the button wider. A single long word stays whole.
wxString CToolButton::AdjustAndCalcTextSize(wxDC& dc, const wxString& text, wxSize& size) const
{
    wxString result = text;
    size = dc.GetMultiLineTextExtent(result);
    const double limit = Limit();
    if (size.GetWidth() > limit)
    {
        if (text.Find(' ') != wxNOT_FOUND)
        {
            wxString cut = text;
            size_t position = cut.length();
            while (true)
            {
                const int blank = cut.Find(' ', true);
                if (blank == wxNOT_FOUND)
                {
                    // No blank left: the break goes after the first word.
                    position = cut.length();
                    break;
                }
                cut = cut.Left(static_cast<size_t>(blank));
                position = static_cast<size_t>(blank);
                if (dc.GetTextExtent(cut).GetWidth() <= limit)
                    break;
            }
            // The break replaces the blank, so the text keeps its length.
            if (position < result.length())
                result[position] = '\n';
        }
        size = dc.GetMultiLineTextExtent(result);
    }
    // Adds room at the sides when the caption nearly fills the button. At scale 1 a width of 40
    // becomes 50 and widens the button, while 30 stays and the button keeps its 45.
    if (size.GetWidth() + 10 >= limit)
        size.SetWidth(size.GetWidth() + 10);
    return result;
}

wxSize CToolButton::DoGetBestSize() const
{
    // The size may be asked for before captionFont is set, when there is nothing to measure with.
    if (!captionFont.IsOk())
        return wxSize(static_cast<int>(Limit()), static_cast<int>(57 * Scale()));
    wxSize size;
    CalculateText(size);
    // Only the width follows the caption; the height is the same for one line and for two.
    const int width = size.GetWidth() > Limit() ? size.GetWidth() : static_cast<int>(Limit());
    return wxSize(width, static_cast<int>(57 * Scale()));
}

void CToolButton::OnPaint(wxPaintEvent&)
{
    wxStopWatch watch;
    wxAutoBufferedPaintDC dc(this);
    const bool dark = CWindowImplOSX::IsDarkMode();
    const wxColour frame = dark ? wxColour(100, 100, 100) : wxColour(200, 200, 200);
    const wxColour relief = dark ? wxColour(0, 0, 0) : wxColour(240, 240, 240);
    const wxColour caption = dark ? wxColour(200, 200, 200) : wxColour(100, 100, 100);
    const wxColour disabled = dark ? wxColour(120, 120, 120) : wxColour(160, 160, 160);

    // The parent's colour fills the area first, so that the corners outside the rounded frame
    // blend into the window.
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
    dc.Clear();
    const wxSize size = GetSize();
    const int w = size.GetWidth();
    const int h = size.GetHeight();
    // Centred by the normal picture whichever one is drawn, so pictures of different widths keep
    // one left edge. A button 60 wide with a picture 32 wide gives 30 - 16 = 14.
    int x = w / 2 - (normalBitmap.IsOk() ? normalBitmap.GetWidth() : 0) / 2;
    int y = 2;
    if (pressed || selected)
    {
        dc.SetPen(wxPen(frame));
        dc.SetBrush(wxBrush(frame));
        dc.DrawRoundedRectangle(0, 1, w, static_cast<int>(57 * Scale() - 2), 3);
        // A press moves picture and caption one pixel right and down; a selected button stays in
        // place.
        if (pressed && !selected)
        {
            x += 1;
            y = 3;
        }
    }
    // Disabled comes first, so neither the mouse nor a selection brightens a faded picture.
    const wxBitmap& picture = !enabled ? fadedBitmap : (selected || hover) ? hoverBitmap : normalBitmap;
    if (picture.IsOk())
        dc.DrawBitmap(picture, x, y, true);

    const int pictureHeight = normalBitmap.IsOk() ? normalBitmap.GetHeight() : 0;
    wxRect rect = pressed && !selected ? wxRect(1, pictureHeight + 6, w, h) : wxRect(0, pictureHeight + 5, w, h);
    dc.SetFont(captionFont);
    // The caption is drawn twice: first in the relief colour, then one pixel higher in its own,
    // which leaves a thin edge below the letters.
    dc.SetTextForeground(relief);
    dc.DrawLabel(displayLabel, rect, wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
    rect.Offset(0, -1);
    dc.SetTextForeground(enabled ? caption : disabled);
    dc.DrawLabel(displayLabel, rect, wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
    CLog::Debug(wxString::Format("Painting %s took %i ms", GetLabel(), static_cast<int>(watch.Time())));
}

void CToolButton::OnWindowEnter(wxMouseEvent&)
{
    hover = true;
    Refresh();
}

void CToolButton::OnWindowLeave(wxMouseEvent&)
{
    hover = false;
    Refresh();
}

void CToolButton::OnMouseLeftDown(wxMouseEvent&)
{
    pressed = true;
    Refresh();
}

void CToolButton::OnActivate(wxMouseEvent&)
{
    // Cleared before the event goes out, so the button is no longer marked as pressed while a
    // handler runs, even one that opens a dialog.
    pressed = false;
    Refresh();
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    // Lets the event climb through the parents, so a window further up can handle it by the
    // button's id.
    event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    ProcessWindowEvent(event);
}
