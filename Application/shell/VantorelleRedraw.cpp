// Redraw and placement of the desktop windows, the lookup of windows by id.
#include "Vantorelle.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "ControlWindow.h"
#include "DialogMessage.h"
#include "Displays.h"
#include "Log.h"
#include "SkinData.h"
#include "TrayIcon.h"
#include "Util.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"
#include "WindowManager.h"
#include "WindowReference.h"
#include "WindowTooltip.h"

#include <wx/stopwatch.h>

#include <algorithm>
#include <set>

namespace
{
// Link chains are followed at most this far, whatever the stored links say,
// so that a cycle of links ends.
const int c_MaxLinkSteps = 99;
const int c_MaxPushedWindows = 100;

// Windows with no stored place are centred across the display at the origin
// and stacked downwards from y = 100 in drawing order: the place of the next
// such window of the given size; moves the stacking point on.
wxPoint NextStackedPlace(const wxSize& size, wxPoint& nextPosition)
{
    const int display = CDisplays::GetFromPoint(wxPoint(0, 0));
    const std::vector<wxRect> geometries = CDisplays::GetGeometries();
    if (display < 0 || display >= static_cast<int>(geometries.size()))
        return wxPoint(0, 0);
    nextPosition.x = (geometries[display].width - size.x) / 2;
    if (nextPosition.y == 0)
        nextPosition.y = 100;
    const wxPoint place = nextPosition;
    nextPosition.y += size.y;
    return place;
}

// Places windows of the given sizes in columns inside the area, each column
// as wide as its widest window, the windows centred in their column and
// stacked downwards without gaps, the columns side by side and centred as a
// whole. Where all fit in one column below y = 100 of the area, that is
// where they go, as windows without a stored place are stacked.
std::vector<wxPoint> ArrangeInColumns(const std::vector<wxSize>& sizes, const wxRect& area)
{
    int total = 0;
    for (const wxSize& size : sizes)
        total += size.y;
    const int top = total + 100 <= area.height ? area.y + 100 : area.y;
    const int bottom = area.y + area.height;

    std::vector<int> column(sizes.size(), 0);
    std::vector<int> widths(1, 0);
    int y = top;
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        if (y + sizes[i].y > bottom && y > top)
        {
            widths.push_back(0);
            y = top;
        }
        column[i] = static_cast<int>(widths.size()) - 1;
        widths.back() = std::max(widths.back(), sizes[i].x);
        y += sizes[i].y;
    }
    int width = 0;
    for (int w : widths)
        width += w;
    std::vector<int> lefts;
    int left = area.x + std::max(0, (area.width - width) / 2);
    for (int w : widths)
    {
        lefts.push_back(left);
        left += w;
    }

    std::vector<wxPoint> places;
    std::vector<int> tops(widths.size(), top);
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        const int c = column[i];
        places.push_back(wxPoint(lefts[c] + (widths[c] - sizes[i].x) / 2, tops[c]));
        tops[c] += sizes[i].y;
    }
    return places;
}

} // namespace

void CVantorelle::LayOutFirstRun()
{
    if (!m_SkinData || !m_WindowManager)
        return;
    const std::vector<wxRect> areas = CDisplays::GetClientAreas();
    const int main = CDisplays::GetFromPoint(CDisplays::GetMainGeometry().GetPosition());
    if (areas.empty())
        return;
    wxRect area = areas[main >= 0 && main < static_cast<int>(areas.size()) ? main : 0];

    // A window placed already (the large-skin choice) keeps its place
    // unless it would overlap one kept before it; the others go to the
    // right of those kept.
    std::vector<CWindowContainer*> windows;
    std::vector<wxRect> kept;
    for (CWindowContainer* window : m_SkinData->m_Windows)
    {
        const wxString skin = window->GetSkinName();
        const wxString id = window->GetWindowID();
        if (m_Config && !m_Config->m_WindowVisible.Get(skin, id))
            continue;
        const wxRect rect = window->GetRect();
        bool free = m_WindowManager->HasValue(skin, id);
        for (const wxRect& other : kept)
            free = free && !other.Intersects(rect);
        if (!free)
        {
            windows.push_back(window);
            continue;
        }
        kept.push_back(rect);
        const int right = rect.GetRight() + 1;
        if (area.Intersects(rect) && right > area.x && right < area.GetRight())
        {
            area.width -= right - area.x;
            area.x = right;
        }
    }
    if (CWindowContainer* today = m_SkinData->m_Today)
        if (!m_WindowManager->HasValue(today->GetSkinName(), today->GetWindowID()))
        {
            today->Initialize(false);
            windows.push_back(today);
        }
    if (windows.empty())
        return;

    std::vector<wxSize> sizes;
    for (CWindowContainer* window : windows)
        sizes.push_back(window->GetSize());
    const std::vector<wxPoint> places = ArrangeInColumns(sizes, area);
    for (size_t i = 0; i < windows.size(); ++i)
    {
        CWindowContainer* window = windows[i];
        const wxString skin = window->GetSkinName();
        const wxString id = window->GetWindowID();
        window->Move(places[i], false);
        if (m_Config && m_Config->m_SaveWindowPosition.Get(skin, id) == 0)
            continue;
        wxPoint stored = places[i];
        if (m_Config && m_Config->m_GrowUpwards.Get(skin, id))
            stored.y += window->GetSize().y;
        m_WindowManager->SetPosition(skin, id, stored);
    }
    // Windows stacked one below the other hang together from now on.
    m_WindowManager->UpdateWindowLinks();
}

void CVantorelle::RedrawAll(bool force, bool monthChangeOnly)
{
    if (m_WindowManager)
        m_WindowManager->UpdateScreenSize();
    wxStopWatch watch;
    if (!m_SkinData)
        return;

    m_SnappingSuspended = true;
    CWindowTooltip* tooltip = m_SkinData->m_Tooltip;
    if (tooltip)
        tooltip->DisableTooltip();

    bool visible = false;
    bool trayTooltipShown = false;
    if (!monthChangeOnly)
    {
        // Every window shows the store as it is now.
        if (m_CalendarManager)
            m_CalendarManager->TakeChanges();
        UpdateAlarmAndTray(tooltip, trayTooltipShown);
        // Only an icon a user can see and click counts: the Dock icon is a
        // stand-in that shows nothing, and a desktop without a tray shows
        // no tray icon.
        visible = m_TrayIcon && (m_TrayIcon->IsSeenByUser() || (m_DockIcon && m_DockIcon->IsSeenByUser()));
    }

    // The top of a stack of linked windows is drawn before the windows that
    // hang below it, so that they can be placed under it.
    std::vector<CWindowContainer*> work(m_SkinData->m_Windows.begin(), m_SkinData->m_Windows.end());
    wxPoint nextPosition(0, 0);
    while (!work.empty())
    {
        CWindowContainer* current = TakeNextInStack(work);
        if (!monthChangeOnly || current->RedrawOnMonthChange())
        {
            if (RedrawOne(current, force, nextPosition))
                visible = true;
        }
        else if (!m_WindowManager || !m_WindowManager->HasValue(current->GetSkinName(), current->GetWindowID()))
        {
            // A window left as it is still holds its place in the stack, so
            // that the windows stacked after it (the Today window) keep theirs.
            NextStackedPlace(current->GetSize(), nextPosition);
        }
    }

    if (TodayShown())
        RedrawOne(m_SkinData->m_Today, force, nextPosition);

    if (!monthChangeOnly && !visible && !m_SkinData->m_Windows.empty() && m_Config &&
        m_Config->m_CheckHiddenWindows.m_Value)
    {
        const int answer = CDialogMessage::Question(
            m_ControlWindow, _("Everything is hidden."),
            _("It looks like all the windows and the trayicon have been hidden. Was this your purpose?\n\nClick 'Yes' "
              "if you want to keep everything hidden and never see this dialog again. Click 'No' to make all windows "
              "visible again."));
        if (answer == wxID_YES)
        {
            m_Config->m_CheckHiddenWindows.m_Value = false;
            m_Config->Save(false);
        }
        else
            for (CWindowContainer* window : m_SkinData->m_Windows)
            {
                m_Config->m_WindowVisible.Set(window->GetSkinName(), window->GetWindowID(), true);
                window->ShowWindow(true);
            }
    }

    if (tooltip)
        tooltip->EnableTooltip(true);
    m_SnappingSuspended = false;
    if (trayTooltipShown)
        ShowTrayTooltipAgain(tooltip);
    CLog::DebugArgs(L"Redrawing all windows took %i ms", static_cast<int>(watch.Time()));
}

bool CVantorelle::RedrawSome(const std::set<CWindowContainer*>& windows, bool withToday)
{
    CWindowContainer* today = m_SkinData->m_Today;
    const std::set<CWindowContainer*>& changed = windows;
    const bool todayShown = withToday && today;
    // In the order RedrawAll takes them, so that a window without a stored
    // place is stacked where it stands; a window left as it is still holds
    // its place in the stack.
    m_SnappingSuspended = true;
    bool resized = false;
    wxPoint nextPosition(0, 0);
    auto redraw = [&](CWindowContainer* window)
    {
        if (!changed.count(window))
        {
            if (!m_WindowManager || !m_WindowManager->HasValue(window->GetSkinName(), window->GetWindowID()))
                NextStackedPlace(window->GetSize(), nextPosition);
            return;
        }
        const wxSize size = window->GetSize();
        RedrawOne(window, false, nextPosition);
        resized = resized || window->GetSize() != size;
    };
    std::vector<CWindowContainer*> work(m_SkinData->m_Windows.begin(), m_SkinData->m_Windows.end());
    while (!work.empty())
        redraw(TakeNextInStack(work));
    if (todayShown)
        redraw(today);
    m_SnappingSuspended = false;
    return resized;
}

void CVantorelle::RedrawWindow(CWindowContainer* window)
{
    if (!m_SkinData || !window)
        return;
    if (RedrawSome({window}, TodayShown()))
        RedrawAll(false, false);
}

void CVantorelle::RedrawChanged()
{
    if (!m_SkinData || !m_CalendarManager)
    {
        RedrawAll(false, false);
        return;
    }
    const StoreChanges changes = m_CalendarManager->TakeChanges();
    if (changes.m_Everything)
    {
        CLog::Debug("The store changed as a whole: every window is drawn again.");
        RedrawAll(false, false);
        return;
    }
    wxStopWatch watch;
    // Each window is asked before any is laid out: a window that gathers
    // ahead compares what it showed with what it gathers now.
    std::set<CWindowContainer*> changed;
    for (CWindowContainer* window : m_SkinData->m_Windows)
        if (window->ShowsChanged(changes))
            changed.insert(window);
    const bool todayShown = TodayShown();
    if (todayShown && m_SkinData->m_Today->ShowsChanged(changes))
        changed.insert(m_SkinData->m_Today);

    CWindowTooltip* tooltip = m_SkinData->m_Tooltip;
    bool trayTooltipShown = false;
    // The tray tooltip is built again while tooltips are off.
    const bool trayTooltip = m_TrayIcon && tooltip;
    if (trayTooltip)
        tooltip->DisableTooltip();
    UpdateAlarmAndTray(tooltip, trayTooltipShown);
    if (trayTooltip)
        tooltip->EnableTooltip(true);
    if (trayTooltipShown)
        ShowTrayTooltipAgain(tooltip);
    if (changed.empty())
    {
        CLog::DebugArgs(L"Redrawing no window after a change: %i ms", static_cast<int>(watch.Time()));
        return;
    }

    const bool resized = RedrawSome(changed, todayShown);
    CLog::DebugArgs(L"Redrawing %i changed windows took %i ms", static_cast<int>(changed.size()),
                    static_cast<int>(watch.Time()));
    // The windows linked below one that changed its size move with it.
    if (resized)
        RedrawAll(false, false);
}

CWindowContainer* CVantorelle::TakeNextInStack(std::vector<CWindowContainer*>& work) const
{
    CWindowContainer* current = work.front();
    if (m_WindowManager)
        for (int step = 0; step < c_MaxLinkSteps; ++step)
        {
            CWindowContainer* above = m_WindowManager->GetLinkedWindow(work, current);
            if (!above)
                break;
            current = above;
        }
    work.erase(std::find(work.begin(), work.end(), current));
    return current;
}

bool CVantorelle::TodayShown() const
{
    CWindowContainer* today = m_SkinData ? m_SkinData->m_Today : nullptr;
    return today && (today->GetImpl().IsShown() || today->GetState() == WINDOW_STATE_SMART_HIDDEN);
}

void CVantorelle::UpdateAlarmAndTray(CWindowTooltip* tooltip, bool& trayTooltipShown)
{
    if (m_SkinData && m_SkinData->m_Alarm)
        m_SkinData->m_Alarm->ShowWindowIfNecessary(true);
    if (!m_TrayIcon)
        return;
    m_TrayIcon->UpdateIcon(m_RefreshInProgress);
    if (m_DockIcon)
        m_DockIcon->UpdateIcon(m_RefreshInProgress);
    if (tooltip)
        UpdateTrayTooltip(*tooltip, trayTooltipShown);
}

void CVantorelle::ShowTrayTooltipAgain(CWindowTooltip* tooltip)
{
    if (!m_TrayIcon || !tooltip)
        return;
    const wxPoint point = m_TrayIcon->GetIconPos();
    if (point.x != -1 && point.y != -1)
        tooltip->ShowTrayTooltip(point, (m_Config ? m_Config->m_TrayShowDurationSecs.m_Value : 0) * 1000);
}

void CVantorelle::UpdateTrayTooltip(CWindowTooltip& tooltip, bool& wasShown)
{
    // The tray tooltip lists today's events; it is built again on every
    // full redraw, and shown again afterwards when it was up.
    wasShown = tooltip.GetImpl().IsShown();
    CDayOccurrenceArray events;
    if (m_CalendarManager)
        m_CalendarManager->GetOccurrences(events, CClock::Today(), 2, nullptr);
    tooltip.SetTrayTooltip(events.empty() ? new TooltipClient()
                                          : tooltip.CreateTooltip(events, nullptr, wxRect(), CClock::Now()));
}

bool CVantorelle::RedrawOne(CWindowContainer* window, bool force, wxPoint& nextPosition)
{
    if (!window)
        return false;
    window->Initialize(false);

    const wxString skin = window->GetSkinName();
    const wxString id = window->GetWindowID();
    const wxSize size = window->GetSize();
    const bool growUpwards = m_Config && m_Config->m_GrowUpwards.Get(skin, id);
    const bool keepOnScreen = !m_Config || m_Config->m_KeepOnScreen.m_Value;

    wxPoint place;
    if (m_WindowManager && m_WindowManager->HasValue(skin, id))
    {
        place = m_WindowManager->GetPosition(skin, id);
        if (growUpwards)
            place.y -= size.y;
        const int edge = m_WindowManager->GetEdge(skin, id);
        if (keepOnScreen && (edge & 0xF))
        {
            const int display = CDisplays::GetFromPoint(place);
            const std::vector<wxRect> areas = CDisplays::GetClientAreas();
            if (display >= 0 && display == (edge >> 16) && display < static_cast<int>(areas.size()))
            {
                const wxRect& area = areas[display];
                if (edge & EDGE_LEFT)
                    place.x = area.x;
                else if (edge & EDGE_RIGHT)
                    place.x = area.x + area.width - size.x - 1;
                if (edge & EDGE_TOP)
                    place.y = area.y;
                else if (edge & EDGE_BOTTOM)
                    place.y = area.y + area.height - size.y - 1;
            }
        }
    }
    else
        place = NextStackedPlace(size, nextPosition);

    if (m_WindowManager && m_SkinData)
    {
        std::vector<CWindowContainer*> all(m_SkinData->m_Windows.begin(), m_SkinData->m_Windows.end());
        if (growUpwards)
        {
            // The stack above is pushed up so that it rests on this window.
            int y = place.y;
            CWindowContainer* below = window;
            for (int count = 0; count < c_MaxPushedWindows; ++count)
            {
                CWindowContainer* above = m_WindowManager->GetLinkedWindow(all, below);
                if (!above || above == window)
                    break;
                y -= above->GetSize().y;
                above->Move(wxPoint(above->GetPosition().x, y), false);
                below = above;
            }
        }
        else if (CWindowContainer* above = m_WindowManager->GetLinkedWindow(all, window))
            place.y = above->GetPosition().y + above->GetSize().y;
    }

    place = CUtil::MapRectangleToScreen(wxRect(place, size), size.x, size.y, false);
    window->Move(place, false);
    window->RedrawWindow(true, force);

    const bool windowVisible = !m_Config || m_Config->m_WindowVisible.Get(skin, id);
    const int level = m_Config ? m_Config->m_WindowPosition.Get(skin, id) : 1;
    CWindowImplOSX& impl = window->GetImpl();
    if (windowVisible && !impl.IsShown() && window->GetState() != WINDOW_STATE_SMART_HIDDEN)
        window->ShowWindow(level < 2);
    else if (!windowVisible && impl.IsShown())
        window->HideWindow(false);
    impl.SetZPosition(level);
    impl.Refresh(false, nullptr);
    return windowVisible;
}

wxVector<CWindowContainer*> CVantorelle::FindWindows(const wxString& id)
{
    wxVector<CWindowContainer*> found;
    for (CWindowContainer* window : CWindowReference::FindWindows(m_SkinData, id))
        found.push_back(window);
    return found;
}
