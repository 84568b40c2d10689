/*
 * Shows a frame of a skin bitmap and keeps the bitmap's size for layout. Create measures the image
 * after the base class has read the coordinates, so that a missing width or height can be filled
 * in before the layout passes. Draw fetches the bitmap again through GetImage, which derived
 * classes can replace, and uses the measured size when it decides whether to scale. The two
 * tooltip methods need the final rectangle.
 */
#include "ItemImage.h"

#include "ElementBitmap.h"
#include "Log.h"
#include "Skin.h"

CItemImage::CItemImage(CSkin* skin, IItemWindow* window) : CItem(skin, window)
{
    m_Margins.assign(4, 0);
}

CItemImage::CItemImage(const CItemImage* other)
    : CItem(other),
      m_Align(other->m_Align),
      m_Scaling(other->m_Scaling),
      m_Margins(other->m_Margins),
      m_Element(other->m_Element),
      m_Tooltip(other->m_Tooltip),
      m_TooltipHeader(other->m_TooltipHeader),
      m_TooltipText(other->m_TooltipText),
      m_Frame(other->m_Frame),
      m_MinSizeFromImage(other->m_MinSizeFromImage),
      m_MaxSizeFromImage(other->m_MaxSizeFromImage),
      m_AlphaThreshold(other->m_AlphaThreshold)
{
}

CItem* CItemImage::Duplicate() const
{
    return new CItemImage(this);
}

void CItemImage::SetMargins(const wxArrayInt& margins)
{
    // A list of another length leaves the old margins, so the four zeros set by the constructor
    // hold until a complete list comes.
    if (margins.size() == 4)
        m_Margins = margins;
}

void CItemImage::Create(bool reExpand)
{
    // The base call comes first: it clears the layout values and flags, and would wipe a size
    // filled in below.
    CItem::Create(reExpand);

    if (m_Skin && !m_Element.empty() && m_Skin->CheckElement(m_Element))
    {
        if (CElementBitmap* element = dynamic_cast<CElementBitmap*>(m_Skin->GetElement(m_Element)))
        {
            wxBitmap* bitmap = GetFrameBitmap(element, m_Frame);
            // The fallback to frame 0 serves the size alone; GetImage has no such fallback for a
            // frame that is missing.
            if (!bitmap)
                bitmap = GetFrameBitmap(element, 0);
            if (bitmap)
            {
                m_ImageWidth = bitmap->GetWidth();
                m_ImageHeight = bitmap->GetHeight();
            }
        }
    }

    if (m_MinSizeFromImage)
    {
        // A width written in the item's coordinates wins. Marking the image's width as given lets
        // CalculateWidth derive x2: x1 10 and an image 32 wide give 42.
        if (m_Working[COORD_W].empty())
        {
            SetLayoutValue(COORD_W, m_ImageWidth);
            SetGiven(FLAG_W);
        }
        if (m_Working[COORD_H].empty())
        {
            SetLayoutValue(COORD_H, m_ImageHeight);
            SetGiven(FLAG_H);
        }
    }
}

wxBitmap* CItemImage::GetImage()
{
    if (m_Element.empty() || !m_Skin)
        return nullptr;
    const bool exists = m_Skin->CheckElement(m_Element);
    if (exists)
    {
        CElementBitmap* element = dynamic_cast<CElementBitmap*>(m_Skin->GetElement(m_Element));
        if (wxBitmap* bitmap = GetFrameBitmap(element, m_Frame))
        {
            // Forgetting the name after a success lets a later failure of the same element be
            // reported.
            m_ReportedElement.clear();
            return bitmap;
        }
    }
    // Items ask on every paint; the same fault is told once.
    if (m_ReportedElement != m_Element)
    {
        m_ReportedElement = m_Element;
        // An element that exists can still fail by being of another kind or by lacking the frame;
        // both give the first message.
        if (exists)
            CLog::MessageArgs(L"CItemImage::GetImage(): Unsupported element \"%s\"",
                              static_cast<const wchar_t*>(m_Element.wc_str()));
        else
            CLog::MessageArgs(L"CItemImage::GetImage(): Unable to find the element \"%s\"",
                              static_cast<const wchar_t*>(m_Element.wc_str()));
    }
    return nullptr;
}

wxRect CItemImage::Draw(wxBitmap& target)
{
    wxBitmap* image = GetImage();
    if (!image)
        return wxRect();
    eScaling scaling = m_Scaling;
    // A 32 by 32 image in a box of 48 by 40 is drawn unscaled; in a box of 24 by 40 the set
    // scaling applies, since both directions must have room.
    if (m_MaxSizeFromImage && m_Rect.width >= m_ImageWidth && m_Rect.height >= m_ImageHeight)
        scaling = SCALING_NONE;
    return DrawBitmap(image, m_Align, scaling, m_Margins, target, m_Rect, m_AlphaThreshold);
}

void CItemImage::AddTooltips()
{
    if (m_TooltipHeader.empty() && m_TooltipText.empty())
        return;
    TooltipClient* client = new TooltipClient();
    client->m_Rect = m_Rect;
    client->m_Window = m_Window;
    TooltipText* text = new TooltipText();
    text->m_Header = m_TooltipHeader;
    text->m_Text = m_TooltipText;
    client->m_Texts.push_back(text);
    m_Tooltips.push_back(client);
}

void CItemImage::AddStandardTooltip()
{
    if (m_Tooltip.empty() || !m_Window)
        return;
    // The window position of the point (0, 0) is added to a copy, so m_Rect itself stays in the
    // parent's coordinates.
    wxRect rect = m_Rect;
    rect.Offset(ConvertToWindow(wxPoint(0, 0)));
    m_Window->AddStandardTooltip(m_Tooltip, rect);
}

// Names match in any letter case. A changed element or frame is used at the next paint, but the
// measured size follows at the next Create.
void CItemImage::Set(const wxString& name, const wxString& value)
{
    if (name.CmpNoCase("align") == 0)
        m_Align = CUtil::ParseAlign(value);
    else if (name.CmpNoCase("scaling") == 0)
        m_Scaling = CUtil::ParseScaling(value);
    else if (name.CmpNoCase("margins") == 0)
        SetMargins(CUtil::ParseInts(value, ','));
    else if (name.CmpNoCase("element") == 0)
        m_Element = value;
    else if (name.CmpNoCase("tooltip") == 0)
        m_Tooltip = value;
    else if (name.CmpNoCase("tooltipHeader") == 0)
        m_TooltipHeader = value;
    else if (name.CmpNoCase("tooltipText") == 0)
        m_TooltipText = value;
    else if (name.CmpNoCase("frame") == 0)
        m_Frame = static_cast<int>(ToNumber(value, 0));
    else if (name.CmpNoCase("maxsizefromimage") == 0)
        m_MaxSizeFromImage = ToNumber(value, 0) != 0;
    else if (name.CmpNoCase("minsizefromimage") == 0)
        m_MinSizeFromImage = ToNumber(value, 0) != 0;
    else if (name.CmpNoCase("alphathreshold") == 0)
        m_AlphaThreshold = static_cast<int>(ToNumber(value, 0));
    else
        CItem::Set(name, value);
}

// The two size flags come back as 1 or 0, a form that Set accepts.
wxString CItemImage::Get(const wxString& name)
{
    if (name.CmpNoCase("align") == 0)
        return CUtil::CreateAlign(m_Align);
    if (name.CmpNoCase("scaling") == 0)
        return CUtil::CreateScaling(m_Scaling);
    if (name.CmpNoCase("margins") == 0)
        return CUtil::CreateInts(m_Margins);
    if (name.CmpNoCase("element") == 0)
        return m_Element;
    if (name.CmpNoCase("tooltip") == 0)
        return m_Tooltip;
    if (name.CmpNoCase("tooltipHeader") == 0)
        return m_TooltipHeader;
    if (name.CmpNoCase("tooltipText") == 0)
        return m_TooltipText;
    if (name.CmpNoCase("frame") == 0)
        return wxString::Format("%i", m_Frame);
    if (name.CmpNoCase("maxsizefromimage") == 0)
        return wxString::Format("%i", m_MaxSizeFromImage ? 1 : 0);
    if (name.CmpNoCase("minsizefromimage") == 0)
        return wxString::Format("%i", m_MinSizeFromImage ? 1 : 0);
    if (name.CmpNoCase("alphathreshold") == 0)
        return wxString::Format("%i", m_AlphaThreshold);
    return CItem::Get(name);
}
