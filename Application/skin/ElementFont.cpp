/*
 * Measures and draws one line of text with a toolkit font that is built lazily from the element's
 * attributes. Changing one of those attributes drops the font together with the sizes measured
 * with it, and the next request builds them again. DrawText picks the colours for the link state,
 * works out a bitmap with room for shadow, border and blur, and has it filled by one of two
 * routes: directly with alpha, or as colours plus a grey mask. The finished bitmap is then blended
 * onto the target so that the text itself, not its effect, lands at the aligned position.
 */
#include "ElementFont.h"

#include "Appearance.h"
#include "Config.h"
#include "CoreServices.h"
#include "ImageTools.h"
#include "Log.h"
#include "Skin.h"
#include "WindowImplOSX.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// Text is measured on a context of its own rather than on a drawing target;
// it lives as long as the program (main thread only).
wxDC& MeasuringContext()
{
    // A memory context needs a selected bitmap before it can measure. One pixel is enough, as
    // nothing is drawn here, but the bitmap has to live as long as the context.
    static wxBitmap* bitmap = new wxBitmap(1, 1, 32);
    static wxMemoryDC* dc = new wxMemoryDC(*bitmap);
    return *dc;
}

// Colour ids of the skin, or colour texts when there is no skin.
wxColour ResolveColor(CSkin* skin, const wxString& text)
{
    return skin ? skin->GetColor(text) : CUtil::ParseColor(text);
}

// Drops the colour's own alpha, which the drawing routes apply in a separate step; leaving it in
// would apply it twice.
wxColour Opaque(const wxColour& colour)
{
    return wxColour(colour.Red(), colour.Green(), colour.Blue(), 255);
}

// A mask pixel: the grey level, 0 to 255, later becomes the alpha of the pixel at the same place.
wxColour Grey(int level)
{
    return wxColour(level, level, level, 255);
}

// One copy of the text with its strikethrough line.
void DrawCopy(wxDC& dc, const wxString& text, int x, int y, const wxSize& size, bool strikethrough)
{
    // The strikethrough line runs at half the given height, so a size 15 pixels high puts it 7
    // pixels below y.
    dc.DrawText(text, x, y);
    if (strikethrough)
        dc.DrawLine(x, y + size.y / 2, x + size.x, y + size.y / 2);
}

// The shadow (one copy at the offset) or the border (four copies around it).
void DrawEffect(wxDC& dc, const wxString& text, int x, int y, eEffect effect, const wxSize& size,
                bool strikethrough)
{
    if (effect == EFFECT_SHADOW)
        DrawCopy(dc, text, x, y, size, strikethrough);
    else if (effect == EFFECT_BORDER)
    {
        // The middle stays without a copy of its own, because the callers draw the text there
        // afterwards, on top.
        DrawCopy(dc, text, x - 1, y, size, strikethrough);
        DrawCopy(dc, text, x + 1, y, size, strikethrough);
        DrawCopy(dc, text, x, y - 1, size, strikethrough);
        DrawCopy(dc, text, x, y + 1, size, strikethrough);
    }
}

void SetColour(wxDC& dc, const wxColour& colour)
{
    // Glyphs take the text foreground but the strikethrough line takes the pen, so both have to be
    // set for them to match.
    dc.SetTextForeground(colour);
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
}

void WarnBitmapFailed(const wxString& text)
{
    CLog::WarningArgs(L"Bitmap creation failed. Unable to draw the text '%s'.",
                      static_cast<const wchar_t*>(text.wc_str()));
}

wxFontFamily ToFamily(int family)
{
    // Skin values arrive as plain integers; one outside the enumeration must not be cast, so it
    // becomes the default family.
    return family >= wxFONTFAMILY_DEFAULT && family <= wxFONTFAMILY_TELETYPE
               ? static_cast<wxFontFamily>(family)
               : wxFONTFAMILY_DEFAULT;
}

wxFontStyle ToStyle(int style)
{
    return style == wxFONTSTYLE_ITALIC || style == wxFONTSTYLE_SLANT ? static_cast<wxFontStyle>(style)
                                                                     : wxFONTSTYLE_NORMAL;
}
} // namespace

// Text on this platform
// ---------------------
// wxGTK draws text with cairo into an ARGB surface: glyph coverage lands in
// the alpha channel, antialiased edges included, over a fully transparent
// bitmap (measured by the text element tests: the background keeps alpha 0,
// glyph cores reach 255 with the exact text colour, and edges carry partial
// alpha with the colour unchanged once unpremultiplied). So without blur the
// text is drawn straight into a transparent working bitmap, shadow and
// border included. With blur the effect must be blurred without the text,
// which needs the text's coverage as a separate grey mask: that path draws a
// colour bitmap and a mask and joins them.
bool CElementFont::DrawsTextWithAlpha()
{
    return CWindowImplOSX::GetSupportFlags(SUPPORT_ALPHA_TEXT) != 0;
}

CElementFont::CElementFont(const wxString& id) : CElement(id) {}

CElementFont::~CElementFont()
{
    DropFont();
}

// Throws away everything derived from the attributes. A pointer obtained from GetFont earlier is
// dangling after this, so callers should not hold one across Set.
void CElementFont::DropFont()
{
    delete m_Font;
    m_Font = nullptr;
    m_Measured.clear();
    m_MeasuredLength = 0;
    m_Height = -1;
}

void CElementFont::Set(const wxString& key, const wxString& value)
{
    if (key.CmpNoCase("face") == 0)
        m_Face = value;
    else if (key.CmpNoCase("size") == 0)
    {
        // Just the upper limit is applied here, so Get reports the reduced value: 600 is stored as
        // 500. A size below 1 is stored as given and raised to 1 when GetFont builds the font.
        m_Size = ToWhole(value);
        if (m_Size > c_MaxSize)
        {
            CLog::WarningArgs(L"The font \"%s\" is %i points high; %i is used instead.", GetID().wc_str(), m_Size,
                              c_MaxSize);
            m_Size = c_MaxSize;
        }
    }
    else if (key.CmpNoCase("family") == 0)
        m_Family = ToWhole(value);
    else if (key.CmpNoCase("style") == 0)
        m_Style = ToWhole(value);
    else if (key.CmpNoCase("weight") == 0)
        m_Weight = ToWhole(value);
    else if (key.CmpNoCase("underlined") == 0)
        m_Underlined = ToWhole(value) != 0;
    else if (key.CmpNoCase("encoding") == 0)
        m_Encoding = ToWhole(value);
    else if (key.CmpNoCase("uppercase") == 0)
        m_Uppercase = ToWhole(value);
    else if (key.CmpNoCase("strikethrough") == 0)
        m_Strikethrough = ToWhole(value) != 0;
    else
    {
        CElement::Set(key, value);
        return;
    }
    // Needed even for attributes that are not part of the toolkit font: the case conversion
    // changes the measured widths, and those are stored under the unconverted text.
    DropFont();
}

wxString CElementFont::Get(const wxString& key)
{
    if (key.CmpNoCase("face") == 0)
        return m_Face;
    if (key.CmpNoCase("size") == 0)
        return wxString::Format("%i", m_Size);
    if (key.CmpNoCase("family") == 0)
        return wxString::Format("%i", m_Family);
    if (key.CmpNoCase("style") == 0)
        return wxString::Format("%i", m_Style);
    if (key.CmpNoCase("weight") == 0)
        return wxString::Format("%i", m_Weight);
    if (key.CmpNoCase("underlined") == 0)
        return wxString::Format("%i", m_Underlined ? 1 : 0);
    if (key.CmpNoCase("encoding") == 0)
        return wxString::Format("%i", m_Encoding);
    if (key.CmpNoCase("uppercase") == 0)
        return wxString::Format("%i", m_Uppercase);
    if (key.CmpNoCase("strikethrough") == 0)
        return wxString::Format("%i", m_Strikethrough ? 1 : 0);
    return CElement::Get(key);
}

wxFont* CElementFont::GetFont()
{
    if (m_Font)
        return m_Font;
    wxString face = m_Face;
    const CConfig* config = GetCoreConfig();
    if (config)
    {
        // The user's face is read when the font is built, so a change to it shows up only after an
        // attribute change has dropped the current font.
        const wxString userFace = config->m_FontFace.Get(wxEmptyString, wxEmptyString);
        if (!userFace.empty())
            face = userFace;
    }
    // Values outside the toolkit's ranges would trip its assertions; they
    // fall back to the toolkit's defaults (weights are numeric, 1 to 1000).
    wxFontInfo info(std::min(std::max(m_Size, 1), c_MaxSize));
    info.Family(ToFamily(m_Family))
        .Style(ToStyle(m_Style))
        .Weight(std::min(std::max(m_Weight, 1), 1000))
        .Underlined(m_Underlined)
        .FaceName(face)
        .Encoding(m_Encoding >= wxFONTENCODING_DEFAULT && m_Encoding < wxFONTENCODING_MAX
                      ? static_cast<wxFontEncoding>(m_Encoding)
                      : wxFONTENCODING_DEFAULT);
    m_Font = new wxFont(info);
    return m_Font;
}

// For "hELLO big-wORLD", mode 3 gives "Hello big-world" and mode 4 gives "Hello Big-world": words
// begin after a space or a tab, not after a hyphen. Converting a converted text again leaves it
// unchanged, which DrawText relies on.
wxString CElementFont::ConvertTextCase(const wxString& text) const
{
    switch (m_Uppercase)
    {
    case 1:
        return text.Upper();
    case 2:
        return text.Lower();
    case 3:
        if (text.empty())
            return text;
        return text.Left(1).Upper() + text.Mid(1).Lower();
    case 4:
    {
        wxString result;
        result.reserve(text.length());
        wxUniChar previous = ' ';
        for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        {
            const wxString c(*it);
            result += (it == text.begin() || previous == ' ' || previous == '\t') ? c.Upper() : c.Lower();
            previous = *it;
        }
        return result;
    }
    default:
        return text;
    }
}

wxSize CElementFont::CalculateTextSize(const wxString& text, AppearanceItem* appearance)
{
    wxCoord width = 0;
    wxCoord height = 0;
    // The stored size is the bare text; the room for an effect is added after the lookup, so one
    // entry serves every appearance.
    CTextSizeMap::const_iterator known = m_Measured.find(text);
    if (known != m_Measured.end())
    {
        width = known->second.x;
        height = known->second.y;
    }
    else
    {
        wxDC& dc = MeasuringContext();
        dc.SetFont(*GetFont());
        dc.GetTextExtent(ConvertTextCase(text), &width, &height);
        // Each entry counts its length plus 16, so that many short texts reach the limit too:
        // texts of 84 characters count 100 each, about ten thousand of them in all. Emptying comes
        // before the insertion, so the new size is kept.
        if (m_MeasuredLength > 1000000)
        {
            m_Measured.clear();
            m_MeasuredLength = 0;
        }
        m_Measured[text] = wxSize(width, height);
        m_MeasuredLength += text.length() + 16;
    }
    if (appearance && appearance->effect == EFFECT_SHADOW)
        return wxSize(width + 1, height + 1);
    if (appearance && appearance->effect == EFFECT_BORDER)
        return wxSize(width + 2, height + 2);
    return wxSize(width, height);
}

// The absolute value keeps a negative pixel height from looking like the -1 that means not yet
// measured.
int CElementFont::GetHeight()
{
    // The toolkit measures a sample text on a context of its own for this.
    if (m_Height < 0)
        m_Height = std::abs(GetFont()->GetPixelSize().GetHeight());
    return m_Height;
}

// Returns the area of the target that was blended, margins for the effect included, or an empty
// rectangle when nothing was drawn. With wholeRect the working bitmap takes the size of the
// rectangle instead of the size of the text.
wxRect CElementFont::DrawText(CSkin* skin, wxString text, wxBitmap& target, const wxRect& rect,
                              AppearanceItem* appearance, eLinkState linkState, bool wholeRect)
{
    if (!appearance || text.empty())
        return wxRect(0, 0, 0, 0);

    const int ox = appearance->effectoffset.x;
    const int oy = appearance->effectoffset.y;
    const int blur = appearance->effectblur;
    const eEffect effect = appearance->effect;
    wxColour textColour = ResolveColor(skin, appearance->color);
    const wxColour effectColour = ResolveColor(skin, appearance->effectcolor);
    if (linkState == LINK_NORMAL || linkState == LINK_HOVER)
        textColour = ResolveColor(skin, appearance->linkcolor);
    else if (linkState == LINK_PRESSED)
    {
        // Half of each link channel: (200, 100, 50) becomes (100, 50, 25). The pressed colour is
        // opaque whatever the link colour's alpha.
        const wxColour link = ResolveColor(skin, appearance->linkcolor);
        textColour = wxColour(link.Red() >> 1, link.Green() >> 1, link.Blue() >> 1, 255);
    }

    // Hovered and pressed links are underlined without touching the
    // element's own font.
    wxFont font = *GetFont();
    if ((linkState == LINK_HOVER || linkState == LINK_PRESSED) && !font.GetUnderlined())
        font.SetUnderlined(true);

    // CalculateTextSize converts the case once more, which is harmless, but the drawing routes do
    // not, so the text has to be converted here.
    text = ConvertTextCase(text);
    const wxSize size = CalculateTextSize(text, appearance);
    // Position of the text inside the working bitmap. A negative offset puts the effect left of or
    // above the text, so the text moves in to make room, and blur needs a margin on each side.
    // With offset (-2, 3), blur 4 and a size of 51 by 13, the text starts at (6, 4), the shadow at
    // (4, 7), and the bitmap is 61 by 24.
    int tx = std::max(0, -ox) + blur;
    int ty = std::max(0, -oy) + blur;
    int width = wholeRect ? rect.width : std::abs(ox) + 2 * blur + size.x;
    int height = wholeRect ? rect.height : std::abs(oy) + 2 * blur + size.y;
    // The border copies reach one pixel left of and above the text, so the text moves in by one
    // and the bitmap grows on both sides.
    if (effect == EFFECT_BORDER)
    {
        ++tx;
        ++ty;
        width += 2;
        height += 2;
    }

    wxBitmap working;
    // Blur rules out the direct route even where the platform supports it, because there text and
    // effect share one bitmap and would be blurred together.
    const bool drawn = (DrawsTextWithAlpha() && blur == 0)
                           ? DrawThroughAlpha(font, text, working, tx, ty, ox, oy, effect, textColour,
                                              effectColour, size, wxSize(width, height))
                           : DrawThroughMask(font, text, working, tx, ty, ox, oy, blur, effect, textColour,
                                             effectColour, size, wxSize(width, height));
    if (!drawn)
    {
        WarnBitmapFailed(text);
        return wxRect(0, 0, 0, 0);
    }

    // Alignment applies to the text, so the bitmap is moved back by the text's position inside it:
    // for text at (100, 20) and an inner position of (6, 4), the bitmap goes to (94, 16).
    const wxPoint at = AlignCoords(appearance->align, rect, size);
    const wxRect area(at.x - tx, at.y - ty, width, height);
    CImageTools::AlphaBlit(working, wxRect(0, 0, width, height), target, area, 0);
    return area;
}

// Draws the effect first and the text over it, into a bitmap that starts fully transparent, so the
// glyph coverage itself becomes the alpha. The result is premultiplied, ready for AlphaBlit.
bool CElementFont::DrawThroughAlpha(const wxFont& font, const wxString& text, wxBitmap& working, int tx,
                                    int ty, int ox, int oy, eEffect effect, const wxColour& textColour,
                                    const wxColour& effectColour, const wxSize& textSize, const wxSize& size)
{
    working = CImageTools::CreateBitmap(size.x, size.y, 0);
    if (!working.IsOk())
        return false;
    {
        wxMemoryDC dc(working);
        dc.SetFont(font);
        if (effect != EFFECT_NORMAL)
        {
            SetColour(dc, effectColour);
            DrawEffect(dc, text, tx + ox, ty + oy, effect, textSize, m_Strikethrough);
        }
        // The text's own alpha is applied to the whole picture below, so
        // that it fades the effect too.
        SetColour(dc, Opaque(textColour));
        DrawCopy(dc, text, tx, ty, textSize, m_Strikethrough);
        // Releases the bitmap from the context, so that its pixels can be read and changed below.
        dc.SelectObject(wxNullBitmap);
    }
    // The drawing context leaves straight colours behind.
    if (textColour.Alpha() != 255)
    {
        // A text alpha of 51 gives the factor 0.2, so an opaque shadow fades to a fifth along with
        // the text. This has to come before premultiplying, while the colours are still straight.
        wxImage image = working.ConvertToImage();
        CImageTools::MultiplyAlpha(textColour.Alpha() / 255.0, image);
        working = wxBitmap(image, 32);
    }
    CImageTools::PreMultiplyAlpha(working);
    return working.IsOk();
}

// Keeps colour and shape apart: one bitmap says which colour each pixel has, the mask says how
// opaque it is. Both use the same positions, so that text colour and text coverage meet when they
// are joined.
bool CElementFont::DrawThroughMask(const wxFont& font, const wxString& text, wxBitmap& working, int tx,
                                   int ty, int ox, int oy, int blur, eEffect effect,
                                   const wxColour& textColour, const wxColour& effectColour,
                                   const wxSize& textSize, const wxSize& size)
{
    working = CImageTools::CreateBitmap(size.x, size.y, 255);
    wxBitmap mask = CImageTools::CreateBitmap(size.x, size.y, 255);
    if (!working.IsOk() || !mask.IsOk())
        return false;
    {
        wxMemoryDC dc(working);
        dc.SetFont(font);
        if (effect != EFFECT_NORMAL)
        {
            // The whole background takes the effect colour, so wherever the blur spreads there is
            // already the right colour beneath it. Without an effect the bitmap is plain text
            // colour and the mask alone shapes the glyphs.
            dc.SetBackground(wxBrush(Opaque(effectColour)));
            dc.Clear();
            SetColour(dc, Opaque(textColour));
            DrawCopy(dc, text, tx, ty, textSize, m_Strikethrough);
        }
        else
        {
            dc.SetBackground(wxBrush(Opaque(textColour)));
            dc.Clear();
        }
        dc.SelectObject(wxNullBitmap);
    }
    {
        wxMemoryDC dc(mask);
        dc.SetFont(font);
        // Black means fully transparent, so whatever is not drawn in the mask disappears from the
        // result.
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        SetColour(dc, Grey(effectColour.Alpha()));
        DrawEffect(dc, text, tx + ox, ty + oy, effect, textSize, m_Strikethrough);
        if (blur > 0 && effect != EFFECT_NORMAL)
        {
            // The bitmap object is replaced by its blurred copy, so it must leave the context
            // first and be selected again before drawing goes on.
            dc.SelectObject(wxNullBitmap);
            wxImage image = mask.ConvertToImage();
            mask = wxBitmap(CImageTools::Blur(blur, image), 32);
            dc.SelectObject(mask);
        }
        // Drawn after the blur, so the text keeps sharp edges. Its grey replaces the effect's
        // where glyphs cover it: with text alpha 255 over effect alpha 128, glyph cores end at
        // 255.
        SetColour(dc, Grey(textColour.Alpha()));
        DrawCopy(dc, text, tx, ty, textSize, m_Strikethrough);
        dc.SelectObject(wxNullBitmap);
    }
    CImageTools::SetAlpha(working, mask);
    return working.IsOk();
}
