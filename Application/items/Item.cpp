/*
 * Gives skin items their shared defaults: input handlers that decline, access to properties by
 * name, tooltip records and the posting of actions. Set and Get turn text into fields and back; a
 * new coordinate text does not touch the rectangle by itself, which waits for a layout. The static
 * appearance helpers report whether they knew a name, so a subclass can pass the rest on to Set or
 * Get here, which log unknown ones. Tooltip records are owned by their item and go with it.
 */
#include "Item.h"

#include "Action.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "ItemServices.h"
#include "Log.h"

#include <algorithm>
#include <cwchar>

TooltipText::~TooltipText()
{
    for (AppearanceItem* appearance : m_Appearances)
        delete appearance;
}

// Deleting a client releases the whole record, since each text deletes its appearances in turn.
TooltipClient::~TooltipClient()
{
    for (TooltipText* text : m_Texts)
        delete text;
}

CItem::CItem(CSkin* skin, IItemWindow* window) : m_Skin(skin), m_Window(window) {}

// m_Tooltips is left out because both items would otherwise delete the same records, and m_GUID
// because an empty one makes GetGUID create a new value. A field added to the class must be added
// here too, or copies silently get its default.
CItem::CItem(const CItem* other)
    : m_Skin(other->m_Skin),
      m_Window(other->m_Window),
      m_Parent(other->m_Parent),
      m_ID(other->m_ID),
      m_UpdateRate(other->m_UpdateRate),
      m_Visible(other->m_Visible),
      m_ZOrder(other->m_ZOrder),
      m_SmartHideStatus(other->m_SmartHideStatus),
      m_Origin1(other->m_Origin1),
      m_Origin2(other->m_Origin2),
      m_Working(other->m_Working),
      m_Raw(other->m_Raw),
      m_Rect(other->m_Rect),
      m_ExtraArea(other->m_ExtraArea),
      m_Value(other->m_Value),
      m_Given(other->m_Given),
      m_GivenFlags(other->m_GivenFlags),
      m_RelativeFlags(other->m_RelativeFlags),
      m_AnchorModes(other->m_AnchorModes),
      m_ResolvedFlags(other->m_ResolvedFlags)
{
}

const wxString& CItem::GetGUID() const
{
    // An empty string marks a guid not made yet; m_GUID is mutable so that this const getter can
    // fill it.
    if (m_GUID.empty())
        m_GUID = CUtil::CreateGUID();
    return m_GUID;
}

CItem::~CItem()
{
    // Not virtual dispatch: a subclass's records are its own to clear.
    CItem::ClearTooltips();
}

// The base knows nothing of what a subclass shows, so it gives the answer that can cost a needless
// update but cannot leave old contents standing.
bool CItem::ShowsChanged(const StoreChanges&)
{
    return true;
}

void CItem::AddTooltips() {}

void CItem::ClearTooltips()
{
    IItemServices* services = GetItemServices();
    // Without services or a tooltip window the records are still deleted; only the talk with the
    // window is skipped.
    const bool hasWindow = services && services->HasTooltipWindow();
    for (TooltipClient* client : m_Tooltips)
    {
        // The window must let go of the record before the delete below, or it would hold a pointer
        // to freed memory.
        if (hasWindow && services->GetCurrentTooltip() == client)
            services->DisableTooltip();
        delete client;
    }
    m_Tooltips.clear();
    if (hasWindow)
        services->EnableTooltip(true);
}

// Smaller areas win so that a detail inside a larger area keeps its own tooltip: a 20 x 10 area
// (200) beats the 100 x 100 one (10000) around it. The strict comparison keeps the earlier of two
// equal areas.
TooltipClient* CItem::GetToolTip(const wxPoint& point)
{
    TooltipClient* found = nullptr;
    long long foundArea = 0;
    for (TooltipClient* client : m_Tooltips)
    {
        if (!client->m_Rect.Contains(point))
            continue;
        // Widened before multiplying, so that large rectangles cannot overflow int.
        const long long area = static_cast<long long>(client->m_Rect.width) * client->m_Rect.height;
        if (!found || area < foundArea)
        {
            found = client;
            foundArea = area;
        }
    }
    return found;
}

// This and the handlers below answer EVENT_NONE, the lowest result, so in CombineEventResult they
// never override another item's answer.
eEventResult CItem::OnMouseMove(const wxMouseEvent&)
{
    return EVENT_NONE;
}

eEventResult CItem::OnLeftDown(const wxMouseEvent&)
{
    return EVENT_NONE;
}

eEventResult CItem::OnLeftUp(const wxMouseEvent&)
{
    return EVENT_NONE;
}

eEventResult CItem::OnLeftDoubleClick(const wxMouseEvent&)
{
    return EVENT_NONE;
}

eEventResult CItem::OnRightDown(const wxMouseEvent&)
{
    return EVENT_NONE;
}

eEventResult CItem::OnRightUp(const wxMouseEvent&)
{
    return EVENT_NONE;
}

eEventResult CItem::OnRightDoubleClick(const wxMouseEvent&)
{
    return EVENT_NONE;
}

eEventResult CItem::OnMiddleDown(const wxMouseEvent&)
{
    return EVENT_NONE;
}

eEventResult CItem::OnMiddleUp(const wxMouseEvent&)
{
    return EVENT_NONE;
}

eEventResult CItem::OnMiddleDoubleClick(const wxMouseEvent&)
{
    return EVENT_NONE;
}

eEventResult CItem::OnMouseWheel(const wxMouseEvent&)
{
    return EVENT_NONE;
}

eEventResult CItem::OnKeyUp(const wxKeyEvent&)
{
    return EVENT_NONE;
}

eEventResult CItem::OnKeyDown(const wxKeyEvent&)
{
    return EVENT_NONE;
}

eEventResult CItem::OnTimer()
{
    return EVENT_NONE;
}

CContextMenu* CItem::GetContextMenu(const wxPoint&, wxString&)
{
    return nullptr;
}

void CItem::SetWindow(IItemWindow* window)
{
    m_Window = window;
}

CItem* CItem::FindID(const wxString& id)
{
    return m_ID == id ? this : nullptr;
}

int CItem::GetSmartHideStatus()
{
    return m_SmartHideStatus;
}

void CItem::AddStandardTooltip() {}

// Climbs the parents, adding each group's position. A point (5, 5) in a group at (10, 20), itself
// inside a top-level group at (100, 0), becomes (115, 25).
wxPoint CItem::ConvertToWindow(wxPoint point)
{
    if (!m_Parent)
        return point;
    return point + m_Parent->ConvertToWindow(m_Parent->GetRect().GetPosition());
}

bool CItem::RedrawOnMonthChange()
{
    return false;
}

void CItem::SetExtraArea(int left, int top, int right, int bottom)
{
    m_ExtraArea = {{left, top, right, bottom}};
}

void CItem::SetCoordinate(int index, const wxString& working, const wxString& raw)
{
    m_Working[index] = working;
    m_Raw[index] = raw;
}

namespace
{
// The coordinate index of a property name; -1 for other names.
int CoordinateIndex(const wxString& name)
{
    // The order must match COORD_X1 to COORD_H, because the position found here indexes m_Working
    // and m_Raw.
    static const char* const names[] = {"x1", "y1", "x2", "y2", "w", "h"};
    for (int i = 0; i < 6; i++)
        if (name.CmpNoCase(names[i]) == 0)
            return i;
    return -1;
}

void WarnUnknownField(const wxString& name, const wxString& id)
{
    CLog::WarningArgs(L"Unknown field (%s) for item (%s).", static_cast<const wchar_t*>(name.wc_str()),
                      static_cast<const wchar_t*>(id.wc_str()));
}
} // namespace

// The value of "visible" is read as a number, so "1" shows the item, while a word such as "true"
// falls back to 0 and hides it.
void CItem::Set(const wxString& name, const wxString& value)
{
    const int index = CoordinateIndex(name);
    if (index >= 0)
    {
        m_Working[index] = value;
        // The size texts keep the raw text the skin reader stored.
        if (index < COORD_W)
            m_Raw[index] = value;
    }
    else if (name.CmpNoCase("origin1") == 0)
        m_Origin1 = CUtil::ParseAlign(value);
    else if (name.CmpNoCase("origin2") == 0)
        m_Origin2 = CUtil::ParseAlign(value);
    else if (name.CmpNoCase("visible") == 0)
        m_Visible = ToNumber(value, 0) != 0;
    else if (name.CmpNoCase("extraarea") == 0)
    {
        const wxArrayInt values = CUtil::ParseInts(value, ',');
        // A list of another length leaves the extra area as it was, without a warning.
        if (values.size() == 4)
            SetExtraArea(values[0], values[1], values[2], values[3]);
    }
    else
        WarnUnknownField(name, m_ID);
}

// Coordinates come back as the working text, not as the evaluated number; the layout values have
// their own getter.
wxString CItem::Get(const wxString& name)
{
    const int index = CoordinateIndex(name);
    if (index >= 0)
        return m_Working[index];
    if (name.CmpNoCase("origin1") == 0)
        return CUtil::CreateAlign(m_Origin1);
    if (name.CmpNoCase("origin2") == 0)
        return CUtil::CreateAlign(m_Origin2);
    if (name.CmpNoCase("visible") == 0)
        return wxString::Format("%i", m_Visible ? 1 : 0);
    if (name.CmpNoCase("extraarea") == 0)
    {
        wxArrayInt values;
        for (int value : m_ExtraArea)
            values.push_back(value);
        return CUtil::CreateInts(values);
    }
    // Groups and the copy group read every copy's showmonth; items without
    // a month have none to give, which is no fault.
    if (name.CmpNoCase("showmonth") == 0)
        return wxString();
    WarnUnknownField(name, m_ID);
    return wxString();
}

// Relies on eEventResult being ordered by how much must be redrawn: EVENT_HANDLED (1) with
// EVENT_REDRAW_MONTH (5) gives 5. A new result has to be placed in that order.
eEventResult CItem::CombineEventResult(eEventResult a, eEventResult b)
{
    return a > b ? a : b;
}

// False means the name is not an appearance property and nothing was changed, so the caller can
// try it elsewhere. GetAppearanceProperty mirrors this list; a name added to one belongs in the
// other.
bool CItem::SetAppearanceProperty(AppearanceItem& appearance, const wxString& name, const wxString& value)
{
    if (name.CmpNoCase("element") == 0)
        appearance.element = value;
    else if (name.CmpNoCase("color") == 0)
        appearance.color = value;
    else if (name.CmpNoCase("align") == 0)
        appearance.align = CUtil::ParseAlign(value);
    else if (name.CmpNoCase("effect") == 0)
        appearance.effect = CUtil::ParseEffect(value);
    else if (name.CmpNoCase("effectcolor") == 0)
        appearance.effectcolor = value;
    else if (name.CmpNoCase("effectblur") == 0)
        appearance.effectblur = static_cast<int>(ToNumber(value, 0));
    else if (name.CmpNoCase("effectoffset") == 0)
    {
        const wxArrayInt numbers = CUtil::ParseInts(value, ',');
        // A list holding only 3 gives the offset (3, 0).
        appearance.effectoffset =
            wxPoint(numbers.size() > 0 ? numbers[0] : 0, numbers.size() > 1 ? numbers[1] : 0);
    }
    else
        return false;
    return true;
}

bool CItem::GetAppearanceProperty(const AppearanceItem& appearance, const wxString& name, wxString& value)
{
    if (name.CmpNoCase("element") == 0)
        value = appearance.element;
    else if (name.CmpNoCase("color") == 0)
        value = appearance.color;
    else if (name.CmpNoCase("align") == 0)
        value = CUtil::CreateAlign(appearance.align);
    else if (name.CmpNoCase("effect") == 0)
        value = CUtil::CreateEffect(appearance.effect);
    else if (name.CmpNoCase("effectcolor") == 0)
        value = appearance.effectcolor;
    else if (name.CmpNoCase("effectblur") == 0)
        value = wxString::Format("%i", appearance.effectblur);
    else if (name.CmpNoCase("effectoffset") == 0)
        value = wxString::Format("%i,%i", appearance.effectoffset.x, appearance.effectoffset.y);
    else
        return false;
    return true;
}

// "12px" gives 12 and "-3" gives -3. Text without leading digits leaves end at start, which tells
// a failed parse from a real 0. Numbers too large for long are clamped to its limits by wcstol.
long CItem::ToNumber(const wxString& text, long fallback)
{
    const wchar_t* start = text.wc_str();
    wchar_t* end = nullptr;
    const long value = std::wcstol(start, &end, 10);
    return end == start ? fallback : value;
}

void CItem::PostAction(const Action* action)
{
    if (!action)
        return;
    const ICoreServices* services = GetCoreServices();
    wxEvtHandler* target = services ? services->GetControlWindow() : nullptr;
    // Checked before the action is copied, since a copy without a receiver would have no owner.
    if (!target)
        return;
    wxCommandEvent event(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_EXECUTE_ACTION);
    // The event is handled later and carries only a pointer, so it gets its own copy; the caller
    // may change or delete its action as soon as this returns.
    event.SetClientData(CUtil::CopyAction(action));
    target->AddPendingEvent(event);
}

int CItem::BoundCount(int value, int low, int high, const char* name) const
{
    // Needs low <= high. With bounds 1 and 100, a value of 250 becomes 100 and 0 becomes 1, each
    // with a warning; 50 passes unchanged and logs nothing.
    const int bounded = std::max(low, std::min(high, value));
    if (bounded != value)
        CLog::WarningArgs(L"The item \"%s\" asks for %S %i; %i is used.", static_cast<const wchar_t*>(m_ID.wc_str()),
                          name, value, bounded);
    return bounded;
}
