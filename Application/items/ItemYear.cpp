/*
 * Draws the year of the date its window displays, shifted by the showmonth setting. Set stores
 * that setting as text, Create parses it into an offset and an absolute flag, and Draw turns both
 * into a date through GetShownDate, so a changed setting counts from the next Create on. Create
 * also supplies a width or height the skin left out, measured from a bitmap font.
 */
#include "ItemYear.h"

#include "ElementBitmapFont.h"
#include "ElementTextable.h"
#include "Log.h"
#include "Skin.h"

CItemYear::CItemYear(CSkin* skin, IItemWindow* window) : CItem(skin, window) {}

CItemYear::CItemYear(const CItemYear* other)
    : CItem(other),
      m_Appearance(other->m_Appearance),
      m_ShowMonth(other->m_ShowMonth),
      m_MonthOffset(other->m_MonthOffset),
      m_AbsoluteMonth(other->m_AbsoluteMonth)
{
}

CItem* CItemYear::Duplicate() const
{
    return new CItemYear(this);
}

wxDateTime CItemYear::GetShownDate() const
{
    return GetDisplayDate(m_MonthOffset, m_AbsoluteMonth);
}

void CItemYear::Create(bool reExpand)
{
    CItem::Create(reExpand);
    CUtil::ParseShowMonth(m_ShowMonth, m_MonthOffset, m_AbsoluteMonth);
    // An empty coordinate was not given. Only the missing side is filled in below, so a given
    // width survives a missing height.
    const bool noWidth = GetCoordinate(COORD_W).empty();
    const bool noHeight = GetCoordinate(COORD_H).empty();
    if (!noWidth && !noHeight)
        return;
    wxSize text(0, 0);
    if (m_Skin && !m_Appearance.element.empty() && m_Skin->CheckElement(m_Appearance.element))
    {
        // Four characters take the room of a four-digit year. An element of another kind leaves
        // the size at zero, and a missing side then becomes 0.
        if (CElementBitmapFont* font = dynamic_cast<CElementBitmapFont*>(m_Skin->GetElement(m_Appearance.element)))
            text = font->GetSize("XXXX");
    }
    // The size is the part of the text on the item's side of its anchor.
    const int align = m_Appearance.align;
    if (noWidth)
    {
        // A text 40 wide gives 40 when aligned left, 20 when centred and 0 when aligned right,
        // where the text lies wholly left of its anchor.
        int width = text.GetWidth();
        if (align & (ALIGN_TOP_RIGHT | ALIGN_CENTER_RIGHT | ALIGN_BOTTOM_RIGHT))
            width = 0;
        else if (align & (ALIGN_TOP_CENTER | ALIGN_CENTER | ALIGN_BOTTOM_CENTER))
            width = text.GetWidth() / 2;
        SetLayoutValue(COORD_W, width);
        SetGiven(FLAG_W);
    }
    if (noHeight)
    {
        int height = text.GetHeight();
        if (align & (ALIGN_BOTTOM_LEFT | ALIGN_BOTTOM_CENTER | ALIGN_BOTTOM_RIGHT))
            height = 0;
        else if (align & (ALIGN_CENTER_LEFT | ALIGN_CENTER | ALIGN_CENTER_RIGHT))
            height = text.GetHeight() / 2;
        SetLayoutValue(COORD_H, height);
        SetGiven(FLAG_H);
    }
}

wxRect CItemYear::Draw(wxBitmap& target)
{
    const wxString year = wxString::Format("%i", GetShownDate().GetYear());
    CElement* element = m_Skin ? m_Skin->GetElement(m_Appearance.element) : nullptr;
    if (!element)
    {
        CLog::MessageArgs(L"CItemYear::Draw(): Unable to find the element \"%s\"", m_Appearance.element.wc_str());
        return wxRect();
    }
    if (IElementTextable* textable = dynamic_cast<IElementTextable*>(element))
        return textable->DrawText(m_Skin, year, target, m_Rect, &m_Appearance, LINK_NONE, false);
    // A picture cannot show a year.
    CLog::MessageArgs(L"CItemYear::Draw(): Unsupported element \"%s\"", m_Appearance.element.wc_str());
    return wxRect();
}

void CItemYear::Set(const wxString& name, const wxString& value)
{
    // Appearance properties are tried first, so a name they take reaches neither showmonth nor the
    // base class.
    if (SetAppearanceProperty(m_Appearance, name, value))
        return;
    if (name.CmpNoCase("showmonth") == 0)
        m_ShowMonth = value;
    else
        CItem::Set(name, value);
}

wxString CItemYear::Get(const wxString& name)
{
    wxString value;
    if (GetAppearanceProperty(m_Appearance, name, value))
        return value;
    if (name.CmpNoCase("showmonth") == 0)
        return m_ShowMonth;
    return CItem::Get(name);
}
