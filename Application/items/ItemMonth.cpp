/*
 * Shows one month of the calendar, as a name or as a frame of a picture strip, and lets the wheel
 * move the displayed month. Set stores the showmonth text, Create parses it into an offset and an
 * absolute flag, and GetShownDate applies both whenever Draw needs the month. The wheel does not
 * touch this state: it changes the display date held by the item services and asks for a month
 * redraw, after which Draw works out its month again.
 */
#include "ItemMonth.h"

#include "Clock.h"
#include "ElementBitmap.h"
#include "ElementTextable.h"
#include "ItemServices.h"
#include "ItemSettings.h"
#include "Log.h"
#include "Skin.h"

namespace
{
int ReadInt(const wxString& text)
{
    // Takes the first number of a comma-separated list, so "1,0" gives 1 and text without numbers
    // gives 0.
    const wxArrayInt values = CUtil::ParseInts(text, ',');
    return values.empty() ? 0 : values[0];
}
} // namespace

CItemMonth::CItemMonth(CSkin* skin, IItemWindow* window) : CItem(skin, window) {}

// The last wheel time is left out, so a copy starts at 0 and accepts its first wheel step at once.
CItemMonth::CItemMonth(const CItemMonth* other)
    : CItem(other),
      m_Appearance(other->m_Appearance),
      m_ShowMonth(other->m_ShowMonth),
      m_MonthOffset(other->m_MonthOffset),
      m_AbsoluteMonth(other->m_AbsoluteMonth),
      m_Abbreviate(other->m_Abbreviate)
{
}

CItem* CItemMonth::Duplicate() const
{
    return new CItemMonth(this);
}

wxDateTime CItemMonth::GetShownDate() const
{
    return GetDisplayDate(m_MonthOffset, m_AbsoluteMonth);
}

void CItemMonth::Create(bool reExpand)
{
    CItem::Create(reExpand);
    // Set only stores the text, so a changed showmonth has no effect on the shown month until this
    // has run.
    CUtil::ParseShowMonth(m_ShowMonth, m_MonthOffset, m_AbsoluteMonth);
    if (!m_Skin || m_Appearance.align != ALIGN_TOP_LEFT || m_Appearance.element.empty() ||
        !m_Skin->CheckElement(m_Appearance.element))
        return;
    // A picture strip anchored top-left sizes the item by its first cell.
    CElementBitmap* element = dynamic_cast<CElementBitmap*>(m_Skin->GetElement(m_Appearance.element));
    wxBitmap* frame = element ? element->GetBitmap(1) : nullptr;
    if (!frame || !frame->IsOk())
        return;
    // Width and height are filled in separately, and a coordinate the skin wrote wins. With a 120
    // by 30 frame, an empty width and a height of "40", the item becomes 120 wide and stays 40
    // high.
    if (GetCoordinate(COORD_W).empty())
    {
        SetLayoutValue(COORD_W, frame->GetWidth());
        SetGiven(FLAG_W);
    }
    if (GetCoordinate(COORD_H).empty())
    {
        SetLayoutValue(COORD_H, frame->GetHeight());
        SetGiven(FLAG_H);
    }
}

wxRect CItemMonth::Draw(wxBitmap& target)
{
    // wxDateTime counts months from 0, while the names and frames used here count from 1: January
    // is 1, December 12.
    const int month = static_cast<int>(GetShownDate().GetMonth()) + 1;
    CElement* element = m_Skin ? m_Skin->GetElement(m_Appearance.element) : nullptr;
    if (!element)
    {
        CLog::MessageArgs(L"CItemMonth::Draw(): Unable to find the element \"%s\"", m_Appearance.element.wc_str());
        return wxRect();
    }
    // Tested before the bitmap case, so an element that is both draws the month's name rather than
    // a frame.
    if (IElementTextable* textable = dynamic_cast<IElementTextable*>(element))
        return textable->DrawText(m_Skin, CUtil::GetMonthName(month, m_Abbreviate), target, m_Rect, &m_Appearance,
                                  LINK_NONE, false);
    if (CElementBitmap* bitmapElement = dynamic_cast<CElementBitmap*>(element))
    {
        // A strip without a frame for this month falls back to frame 0.
        wxBitmap* frame = bitmapElement->GetBitmap(bitmapElement->HasBitmap(month) ? month : 0);
        if (!frame || !frame->IsOk())
            return wxRect();
        return DrawBitmap(target, *frame, m_Appearance.align, m_Rect, frame->GetSize(), false);
    }
    CLog::MessageArgs(L"CItemMonth::Draw(): Unsupported element \"%s\"", m_Appearance.element.wc_str());
    return wxRect();
}

eEventResult CItemMonth::OnMouseWheel(const wxMouseEvent& event)
{
    return StepDisplayMonth(m_LastWheelTime, event.GetWheelRotation(),
                            WindowSetting(m_Window, &CConfig::m_CalendarWheelScroll, 0));
}

eEventResult CItemMonth::StepDisplayMonth(long long& lastWheelTime, int rotation, int months)
{
    // One flick of a wheel or trackpad sends many steps: one per 250 ms is
    // taken.
    const long long now = CClock::Millis();
    // A last time of 0 means no step was taken yet. After a step at 1000, one at 1250 is dropped
    // and one at 1251 is taken. Dropped steps leave the time alone, so a long spin still moves on
    // at intervals instead of being blocked until it ends.
    if (lastWheelTime != 0 && lastWheelTime + 250 >= now)
        return EVENT_NONE;
    lastWheelTime = now;
    IItemServices* services = GetItemServices();
    if (services)
    {
        wxDateTime month = services->GetDisplayDate();
        if (rotation > 0)
            month += wxDateSpan::Months(months);
        else
            month -= wxDateSpan::Months(months);
        services->SetDisplayMonth(month);
    }
    return EVENT_REDRAW_MONTH;
}

void CItemMonth::Set(const wxString& name, const wxString& value)
{
    // Appearance properties are tried first, then this item's own names, and the rest goes to the
    // base class. Get asks in the same order, so a name is read from where it was written.
    if (SetAppearanceProperty(m_Appearance, name, value))
        return;
    if (name.CmpNoCase("abbreviate") == 0)
        m_Abbreviate = ReadInt(value) != 0;
    else if (name.CmpNoCase("showmonth") == 0)
        m_ShowMonth = value;
    else
        CItem::Set(name, value);
}

wxString CItemMonth::Get(const wxString& name)
{
    wxString value;
    if (GetAppearanceProperty(m_Appearance, name, value))
        return value;
    if (name.CmpNoCase("abbreviate") == 0)
        return m_Abbreviate ? "1" : "0";
    if (name.CmpNoCase("showmonth") == 0)
        return m_ShowMonth;
    return CItem::Get(name);
}
