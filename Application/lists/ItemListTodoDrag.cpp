// Dragging tasks in the task list: the press, the drag, the drop indicators,
// the new position, parent and group of a dropped task, and Escape.

#include "ItemListTodo.h"

#include "CalendarManager.h"
#include "CoreServices.h"
#include "ElementBitmap.h"
#include "ItemGroupScroll.h"
#include "ItemServices.h"
#include "ListServices.h"
#include "Log.h"
#include "OccurrenceChange.h"
#include "PluginManager.h"
#include "Skin.h"
#include "TimeConverter.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// The pointer leads into the buffer of text and lasts no longer than that string. A temporary
// passed in lives to the end of the logging call, so use the result within the same statement and
// don't store it.
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// Frame 0 of a bitmap element of the skin; null when there is none.
const wxBitmap* SkinBitmap(CSkin* skin, const char* id)
{
    // The id is checked first, so GetElement is asked only for elements the skin has. An element
    // of another kind fails the cast and counts as none, and the callers then draw nothing.
    CElementBitmap* element =
        skin && skin->CheckElement(id) ? dynamic_cast<CElementBitmap*>(skin->GetElement(id)) : nullptr;
    return element ? element->GetBitmap(0) : nullptr;
}

// Null becomes the empty string, so a row without a value compares like an empty text in
// UpdateItemGroup.
wxString VariantText(const wxVariant& value)
{
    return value.IsNull() ? wxString() : value.MakeString();
}

// The gap left beside a neighbour when there is nothing on the other side to average with. It
// grows with the position: 100 for 10000. Callers test for a position above 0 first, because the
// root of a negative number can't be converted.
int64_t Root(int64_t position)
{
    return static_cast<int64_t>(std::sqrt(static_cast<double>(position)));
}

// A drop that changed nothing, and why.
void TellRefused(const wxString& reason)
{
    if (ICoreServices* core = GetCoreServices())
        core->ShowMessage(nullptr, wxOK | wxICON_INFORMATION, wxString(_("Unable to move the item.")) + "\n" + reason);
}
} // namespace

// Custom order as the second key counts too, since it then orders the tasks within each group of
// the first key. Under an alphabetical first key it doesn't. OnLeftDown lets no drag begin unless
// this holds.
bool CItemListTodo::IsCustomOrderActive() const
{
    const eTodoListSorting primary = GetSorting(true);
    const eTodoListSorting secondary = GetSorting(false);
    return primary == TODO_SORT_CUSTOM || (secondary == TODO_SORT_CUSTOM && primary != TODO_SORT_ALPHABETICAL);
}

// ---- row relations ----

CItemGroupItem* CItemListTodo::FindParentItem(CItemGroupItem* row)
{
    // The parent comes from the RELATED-TO of the stored task, not from the indent of the rows.
    // Null means no store, no parent, or a parent that has no row in the list.
    CCalendarManager* store = GetStore();
    if (!row || !store || m_Rows.empty())
        return nullptr;
    CalendarComponent* task = store->GetComponent(row->GetKey());
    wxString parent;
    if (!task || !task->m_Component || !CUtil::GetProperty(task->m_Component, ICAL_RELATEDTO_PROPERTY, parent) ||
        parent.empty())
        return nullptr;
    for (CItemGroupItem* candidate : m_Rows)
        if (candidate->GetKey() == parent)
            return candidate;
    return nullptr;
}

// Scans from the last row up and takes the nearest row above with the same indent level; the
// levels are compared, not the parents. The match is tested before passed is set, so a row is
// never its own sibling.
CItemGroupItem* CItemListTodo::FindPreviousSibling(CItemGroupItem* row)
{
    bool passed = false;
    for (size_t i = m_Rows.size(); i-- > 0;)
    {
        if (passed && m_Rows[i]->GetIndentLevel() == row->GetIndentLevel())
            return m_Rows[i];
        if (m_Rows[i] == row)
            passed = true;
    }
    return nullptr;
}

// The mirror of FindPreviousSibling, scanning from the first row down. Here too the match comes
// before passed is set, or the row itself would be returned.
CItemGroupItem* CItemListTodo::FindNextSibling(CItemGroupItem* row)
{
    bool passed = false;
    for (CItemGroupItem* candidate : m_Rows)
    {
        if (passed && candidate->GetIndentLevel() == row->GetIndentLevel())
            return candidate;
        if (candidate == row)
            passed = true;
    }
    return nullptr;
}

// Tests the row itself first, then its ancestors, and returns the first one for which stop is
// true. A callback that always returns false visits the whole chain, which CalculateNewPosition
// uses to find the topmost ancestor. The step limit ends a ring: with 3 rows there are at most 4
// tests, then null.
CItemGroupItem* CItemListTodo::WalkUp(CItemGroupItem* row, const std::function<bool(CItemGroupItem*)>& stop)
{
    // Every row is met at most once: RELATED-TO may run in a ring.
    for (size_t steps = 0; row && steps <= m_Rows.size(); steps++)
    {
        if (stop(row))
            return row;
        row = FindParentItem(row);
    }
    return nullptr;
}

// ---- pressing, dragging and cancelling ----

void CItemListTodo::EndDrag()
{
    // wxWidgets allows a release only by the window that holds the capture, and Escape may come
    // when nothing was pressed.
    if (m_Window && m_Window->HasCapture())
        m_Window->ReleaseMouse();
    // OnLeftDown switched the tooltip off when it set m_Pressed, so it is switched on again only
    // for such a press. This has to run before m_Pressed is cleared below.
    if (m_Pressed)
        if (IItemServices* services = GetItemServices())
            if (services->HasTooltipWindow())
                services->EnableTooltip(true);
    m_Pressed = false;
    m_Dragging = false;
    m_DraggedRow = nullptr;
    m_DropTarget = nullptr;
}

void CItemListTodo::EndDragOnRebuild()
{
    // The rows the drag knows go, or come to stand for other tasks: the
    // release would drop what is no longer under the pointer.
    if (!m_Pressed && !m_Dragging)
        return;
    CLog::DebugArgs(L"The task list %s is built anew: the drag ends without a change.", W(m_ID));
    EndDrag();
}

// The check box has the first claim on a press, then the base class handles it, and only then may
// a drag be prepared. The drag itself starts in OnMouseMove, so a plain click stays a click.
eEventResult CItemListTodo::OnLeftDown(const wxMouseEvent& event)
{
    if (PressCheckBox(event.GetPosition()))
        return EVENT_HANDLED;
    const eEventResult rows = CItemList::OnLeftDown(event);
    if (!IsCustomOrderActive() || !m_Rect.Contains(event.GetPosition()))
        return rows;
    // With the capture, the moves and the release arrive even when the pointer leaves the window.
    // Each way out goes through EndDrag, which gives it back.
    if (m_Window)
        m_Window->CaptureMouse();
    m_PressPoint = event.GetPosition();
    m_Pressed = true;
    if (IItemServices* services = GetItemServices())
        if (services->HasTooltipWindow())
            services->DisableTooltip();
    return EVENT_REDRAW_3;
}

eEventResult CItemListTodo::OnMouseMove(const wxMouseEvent& event)
{
    if (!m_Dragging)
    {
        // The pointer has to travel more than 5 pixels on one axis: (5, 5) is still a click, (6,
        // 0) starts the drag. Once m_Dragging is set the distance no longer matters, so moving
        // back to the start doesn't end the drag.
        const wxPoint distance = event.GetPosition() - m_PressPoint;
        if (!m_Pressed || (std::abs(distance.x) <= 5 && std::abs(distance.y) <= 5))
            return CItemList::OnMouseMove(event);
        // The point of the press is tested, not the present one, because the drag concerns what
        // was pressed. The date is only there to satisfy the call.
        wxDateTime date;
        if (!HitTest(m_PressPoint, date))
            return CItemList::OnMouseMove(event);
        m_Dragging = true;
    }
    // Only the pointer is recorded here. The drop target is worked out in DrawDragIndicators
    // during the redraw this asks for.
    m_MousePoint = event.GetPosition();
    return EVENT_REDRAW;
}

eEventResult CItemListTodo::OnKeyUp(const wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE)
        return EVENT_NONE;
    // Clearing m_Dragging is what cancels: the later release finds no drag in OnLeftUp and never
    // reaches Drop. Nothing has been written up to that point.
    EndDrag();
    return EVENT_REDRAW;
}

// ---- drop indicators ----

void CItemListTodo::FindDraggedRow()
{
    for (CItemGroupItem* row : m_Rows)
    {
        // The rectangles of the rows are relative to the list, so the origin of the list is added
        // before comparing with the press point.
        const wxRect rect(row->GetRect().GetPosition() + m_Rect.GetPosition(), row->GetRect().GetSize());
        if (rect.Contains(PressPointInList()))
        {
            m_DraggedRow = row;
            return;
        }
    }
}

wxPoint CItemListTodo::PressPointInList() const
{
    // Inside a scrolled group the offset of the contents is taken off, to compare the press with
    // the rows: with an offset of 40, a press at y 120 becomes 80. Any other parent fails the cast
    // and the point stays as it is.
    wxPoint press = m_PressPoint;
    if (CItemGroupScroll* scroll = dynamic_cast<CItemGroupScroll*>(m_Parent))
        if (scroll->GetRect().height > 0)
            press.y -= scroll->GetContentsOffset();
    return press;
}

// Handles one row, and does more than draw: it sets the dragged row, the drop target, the side,
// the row above the line and the depth. OnLeftUp and Drop act on these values, so a drop lands
// where the indicator was last worked out.
void CItemListTodo::DrawDragIndicators(wxBitmap& target, size_t index, const wxRect& rowRect)
{
    CItemGroupItem* row = m_Rows[index];
    const wxPoint press = PressPointInList();
    // Shifts the pointer by the same scroll correction as the press. If the press went from 120 to
    // 80, a pointer at 200 becomes 160, and the distance between the two stays true.
    const wxPoint current = m_MousePoint - (m_PressPoint - press);

    if (rowRect.Contains(press))
    {
        m_DraggedRow = row;
        if (const wxBitmap* frame = SkinBitmap(m_Skin, "internal.todo.drag.start"))
        {
            wxArrayInt margins;
            for (int margin : {5, 5, 5, 5})
                margins.Add(margin);
            DrawBitmap(frame, ALIGN_TOP_LEFT, SCALING_TILE, margins, target, wxRect(rowRect).Inflate(1), 0);
        }
    }

    // The band takes the full width of the list, so a pointer beside an indented row still meets
    // that row.
    const wxRect band(m_Rect.x, rowRect.y, m_Rect.width, rowRect.height);
    if (!band.Contains(current))
        return;
    const int bottom = rowRect.y + rowRect.height - 1;
    // A row with an empty key stands for no task. The line beside it is then tied to the
    // neighbouring row on that side.
    const bool taskRow = !row->GetKey().empty();
    int line = 0;
    // The upper half puts the line above the row, the lower half below it. For a row at y 100 with
    // height 20, bottom is 119: 100 to 108 is the upper half, 109 to 119 the lower.
    if (current.y < bottom - rowRect.height / 2)
    {
        line = rowRect.y - 1;
        if (taskRow)
        {
            m_DropTarget = row;
            m_InsertAfter = false;
            // Null for the first row and below a row without a key: there is no task to become a
            // child of, so the depth limit further down is 0.
            m_RowAboveLine = index > 0 && !m_Rows[index - 1]->GetKey().empty() ? m_Rows[index - 1] : nullptr;
        }
        else
        {
            if (index == 0)
                return;
            m_DropTarget = m_Rows[index - 1];
            m_InsertAfter = true;
            m_RowAboveLine = m_Rows[index - 1];
        }
    }
    else
    {
        line = bottom;
        if (taskRow)
        {
            m_DropTarget = row;
            m_InsertAfter = true;
            m_RowAboveLine = row;
        }
        else if (index + 1 < m_Rows.size())
        {
            m_DropTarget = m_Rows[index + 1];
            m_InsertAfter = false;
        }
    }

    if (!m_DraggedRow)
        return;
    // A task can be at most one level deeper than the row above the line, that is, its child.
    const int limit = m_RowAboveLine ? m_RowAboveLine->GetIndentLevel() + 1 : 0;
    // Each full 20 pixels sideways is one level, counted from the level the row had. A row of
    // level 1 moved 45 pixels right wants 2 + 1 = 3; below a row of level 1 the limit is 2, so it
    // gets 2. Moved 45 pixels left it wants -1 and gets 0.
    const int wanted = (current.x - press.x) / 20 + m_DraggedRow->GetIndentLevel();
    m_TargetDepth = wanted < 0 ? 0 : std::min(wanted, limit);
    CCalendarManager* store = GetStore();
    CalendarComponent* dragged = store ? store->GetComponent(m_DraggedRow->GetKey()) : nullptr;
    // A task whose first calendar lacks this flag is held at the top level, however far the
    // pointer moves sideways.
    if (dragged && !dragged->m_Calendars.empty() && !(CUtil::GetHandlerTaskFlags(dragged->m_Calendars[0]) & 0x2000))
        m_TargetDepth = 0;
    if (const wxBitmap* bar = SkinBitmap(m_Skin, "internal.todo.drag.target"))
    {
        wxArrayInt margins;
        for (int margin : {12, 0, 2, 0})
            margins.Add(margin);
        // The bar is 10 pixels high, centred on the line, and starts at the indent of the chosen
        // depth, which shows the user the level before the release.
        DrawBitmap(bar, ALIGN_TOP_LEFT, SCALING_TILE, margins, target,
                   wxRect(m_Rect.x + m_IndentStep * m_TargetDepth, line - 5, m_Rect.width, 10), 0);
    }
}

// ---- dropping ----

int64_t CItemListTodo::CalculateNewPosition(const wxString& targetUid, wxString& previousUid)
{
    // Derives the new position from the neighbours of the line and from the chosen depth n against
    // the level a of the target. previousUid receives the task to follow, or stays empty. A result
    // of 0 means that no position is to be written; Drop tests for that.
    const int n = m_TargetDepth;
    int a = 0;
    wxString above, below;
    long aboveIndex = -1;
    long found = -1;
    for (size_t i = 0; i < m_Rows.size(); i++)
        if (m_Rows[i]->GetKey() == targetUid)
        {
            found = static_cast<long>(i);
            break;
        }
    if (found >= 0)
    {
        // The rows on both sides of the line: after the target, the target is above and the next
        // row below; before it, the other way round. A neighbour that is missing or has no key
        // leaves its uid empty.
        a = m_Rows[static_cast<size_t>(found)]->GetIndentLevel();
        if (m_InsertAfter)
        {
            above = targetUid;
            aboveIndex = found;
            if (static_cast<size_t>(found) + 1 < m_Rows.size())
                below = m_Rows[static_cast<size_t>(found) + 1]->GetKey();
        }
        else
        {
            below = targetUid;
            if (found > 0)
            {
                aboveIndex = found - 1;
                above = m_Rows[static_cast<size_t>(aboveIndex)]->GetKey();
            }
        }
    }
    else if (!m_Rows.empty())
    {
        // Without the target in the list, the last row counts as the one above, and a stays 0.
        aboveIndex = static_cast<long>(m_Rows.size()) - 1;
        above = m_Rows.back()->GetKey();
    }
    CItemGroupItem* aboveRow = aboveIndex >= 0 ? m_Rows[static_cast<size_t>(aboveIndex)] : nullptr;

    // Nothing follows the line, so there is no second position to average with and the result
    // comes from the target alone.
    if (below.empty())
    {
        const int64_t target = GetItemPosition(targetUid);
        if (n < a)
        {
            // Out of a deeper level: after the topmost ancestor.
            CItemGroupItem* top = nullptr;
            // The callback never stops the walk, so top ends up holding the last ancestor reached.
            WalkUp(aboveRow ? FindParentItem(aboveRow) : nullptr, [&top](CItemGroupItem* row) {
                top = row;
                return false;
            });
            if (top)
                previousUid = top->GetKey();
            // Doubled for each level left: a target at 1000 on level 2 gives 4000 for a drop on
            // level 0.
            return target << (a - n);
        }
        if (n == a)
        {
            previousUid = above;
            // Just behind the target: 10000 gives 10100. A target without a position gives 0, and
            // none is written.
            return target > 0 ? target + Root(target) : 0;
        }
        if (aboveRow)
            if (CItemGroupItem* sibling = FindPreviousSibling(aboveRow))
                previousUid = sibling->GetKey();
        return target / 2;
    }
    const int64_t next = GetItemPosition(below);
    // With no task above, or one level deeper than the target, the task goes just in front of the
    // one below: 10000 gives 9900.
    if (above.empty() || n > a)
        return next > 0 ? next - Root(next) : 0;
    if (n < a)
    {
        previousUid = above;
        return 0;
    }
    if (m_InsertAfter)
        previousUid = above;
    else
    {
        // The row right above may be a child of the sibling, so the one to follow is looked up by
        // level.
        for (CItemGroupItem* row : m_Rows)
            if (row->GetKey() == below)
            {
                if (CItemGroupItem* sibling = FindPreviousSibling(row))
                    previousUid = sibling->GetKey();
                break;
            }
    }
    // Halfway between the two neighbours: 1000 and 2000 give 1500.
    return (GetItemPosition(above) + next) / 2;
}

// Gives the task the value of the group it was dropped into, for the first sort key. It changes
// only the clone and the caller's list of calendars, so the stored task is untouched until Drop
// writes. Sort keys without a case here change nothing.
void CItemListTodo::UpdateItemGroup(icalcomponent* clone, CalendarComponent* task, CHandlerArray& calendars)
{
    if (!m_DraggedRow || !m_DropTarget || !clone || !task)
        return;
    const eTodoListSorting key = GetSorting(true);
    const wxVariant& oldValue = m_DraggedRow->GetData();
    const wxVariant& newValue = m_DropTarget->GetData();
    const wxString oldText = VariantText(oldValue);
    const wxString newText = VariantText(newValue);
    icaltimezone* zone = CTimeConverter::FindTimeZone(task);

    switch (key)
    {
    case TODO_SORT_CATEGORY:
    {
        if (oldText.CmpNoCase(newText) == 0)
            return;
        wxArrayString categories;
        // Only the category of the old group is exchanged, the others stay: Work and Home, dragged
        // from Work to Garden, become Home and Garden. A category the task already has isn't added
        // twice, and an empty new group only takes the old one away.
        if (!oldText.empty())
        {
            wxArrayString all;
            CUtil::GetAllProperties(clone, ICAL_CATEGORIES_PROPERTY, all);
            for (const wxString& category : all)
                if (category != oldText)
                    categories.Add(category);
            if (!newText.empty() && categories.Index(newText, true) == wxNOT_FOUND)
                categories.Add(newText);
        }
        else
            categories.Add(newText);
        CUtil::SetProperty(clone, ICAL_CATEGORIES_PROPERTY, categories);
        return;
    }
    case TODO_SORT_DUE_DATE:
    case TODO_SORT_START_DATE:
    {
        // Data of another type leaves the date invalid, which stands for the group without a date.
        const wxDateTime oldDate = oldValue.GetType() == "datetime" ? oldValue.GetDateTime() : wxDateTime();
        const wxDateTime newDate = newValue.GetType() == "datetime" ? newValue.GetDateTime() : wxDateTime();
        if (oldDate.IsValid() && newDate.IsValid() && oldDate == newDate)
            return;
        const bool due = key == TODO_SORT_DUE_DATE;
        const icalproperty_kind kind = due ? ICAL_DUE_PROPERTY : ICAL_DTSTART_PROPERTY;
        icalproperty* own = icalcomponent_get_first_property(clone, kind);
        icalproperty* start = icalcomponent_get_first_property(clone, ICAL_DTSTART_PROPERTY);
        icalproperty* duration = icalcomponent_get_first_property(clone, ICAL_DURATION_PROPERTY);
        // Without DUE, a DURATION after DTSTART gives the due time. DUE and
        // DURATION never stand together, and DURATION counts from DTSTART
        // alone: a task that loses its DTSTART keeps the due time it gave.
        wxDateTime dueByDuration;
        if (start && duration && !icalcomponent_get_first_property(clone, ICAL_DUE_PROPERTY))
            dueByDuration = CTimeConverter::DateTimeFromIcalTime(
                icaltime_add(CTimeConverter::GetPropertyTime(start), icalproperty_get_duration(duration)), nullptr);
        if (!newDate.IsValid())
        {
            // The new DUE takes its form from DTSTART, so it is built while that property is still
            // in the clone.
            if (!due && dueByDuration.IsValid())
                icalcomponent_add_property(
                    clone, COccurrenceChange::NewTimeProperty(ICAL_DUE_PROPERTY, start, dueByDuration,
                                                              CTimeConverter::GetPropertyTime(start).is_date != 0));
            CUtil::RemoveProperty(clone, kind);
            CUtil::RemoveProperty(clone, ICAL_DURATION_PROPERTY);
            return;
        }
        // The new day at the time of day the task had, written like the old
        // value (a date, in its zone, UTC or floating); a task's DTSTART and
        // DUE are of one value type, so without an old value the other one
        // gives the form; without either, the task's zone.
        wxDateTime current;
        if (own)
            CUtil::GetProperty(clone, kind, current, nullptr);
        else if (due)
            current = dueByDuration;
        icalproperty* reference =
            own ? own : icalcomponent_get_first_property(clone, due ? ICAL_DTSTART_PROPERTY : ICAL_DUE_PROPERTY);
        const bool date = reference && CTimeConverter::GetPropertyTime(reference).is_date;
        wxDateTime day = newDate;
        // A task due on the 3rd at 14:30, dropped on the 7th, is due on the 7th at 14:30.
        // Date-only values and tasks without a time get midnight.
        if (!date && current.IsValid())
            day.SetHour(current.GetHour()).SetMinute(current.GetMinute()).SetSecond(current.GetSecond());
        else
            day.SetHour(0).SetMinute(0).SetSecond(0);
        // A new DUE takes the place of the duration. When DTSTART moves, the duration stays, and a
        // due time given by it moves along.
        if (due)
            CUtil::RemoveProperty(clone, ICAL_DURATION_PROPERTY);
        if (!reference)
        {
            CUtil::SetProperty(clone, kind, &day, false, zone);
            return;
        }
        // Built before the old property is removed, because reference may be that very property.
        icalproperty* written = COccurrenceChange::NewTimeProperty(kind, reference, day, date);
        CUtil::RemoveProperty(clone, kind);
        if (written)
            icalcomponent_add_property(clone, written);
        return;
    }
    case TODO_SORT_STATUS:
    case TODO_SORT_PRIORITY:
    {
        // Data that isn't a number gives -1, the rank of a group without a value.
        const long oldRank = oldValue.GetType() == "long" ? oldValue.GetLong() : -1;
        const long newRank = newValue.GetType() == "long" ? newValue.GetLong() : -1;
        if (oldRank == newRank)
            return;
        if (key == TODO_SORT_STATUS)
        {
            // The rank of the group is the index: 2 is completed. Ranks outside 1 to 3 fall back
            // to needs action.
            const icalproperty_status statuses[] = {ICAL_STATUS_NEEDSACTION, ICAL_STATUS_INPROCESS,
                                                    ICAL_STATUS_COMPLETED, ICAL_STATUS_CANCELLED};
            CCalendarManager::SetComponentStatus(
                clone, newRank >= 1 && newRank <= 3 ? statuses[newRank] : ICAL_STATUS_NEEDSACTION, 0, wxDateTime(),
                zone);
            if (IListServices* services = GetListServices())
                services->TakeBackCompletion(task, clone);
        }
        else
        {
            // Ranks 0, 1 and 2 become priorities 1, 5 and 9. Any other rank gives 0, which
            // iCalendar reads as no priority defined.
            const int priorities[] = {1, 5, 9};
            const int priority = newRank >= 0 && newRank <= 2 ? priorities[newRank] : 0;
            CUtil::SetProperty(clone, ICAL_PRIORITY_PROPERTY, &priority);
        }
        return;
    }
    case TODO_SORT_LOCATION:
        if (oldText.CmpNoCase(newText) == 0)
            return;
        if (newText.empty())
            CUtil::RemoveProperty(clone, ICAL_LOCATION_PROPERTY);
        else
            CUtil::SetProperty(clone, ICAL_LOCATION_PROPERTY, newText);
        return;
    case TODO_SORT_CALENDAR:
    {
        if (oldText.CmpNoCase(newText) == 0)
            return;
        // Only the calendar of the old group is exchanged. A task in A and B, dragged from A to C,
        // ends up in B and C; dragged from A to B it stays in B alone, since the loop below finds
        // B already listed.
        for (size_t i = 0; i < calendars.size(); i++)
            if (calendars[i] && calendars[i]->m_Name.CmpNoCase(oldText) == 0)
            {
                calendars.erase(calendars.begin() + static_cast<long>(i));
                break;
            }
        for (const CCalendarHandler* calendar : calendars)
            if (calendar && calendar->m_Name.CmpNoCase(newText) == 0)
                return;
        CCalendarManager* store = GetStore();
        if (CCalendarHandler* added = store ? store->FindHandler(newText) : nullptr)
            calendars.push_back(added);
        return;
    }
    default:
        return;
    }
}

eEventResult CItemListTodo::OnLeftUp(const wxMouseEvent& event)
{
    if (ReleaseCheckBox(event.GetPosition()))
        return EVENT_HANDLED;
    const bool dragging = m_Dragging;
    CItemGroupItem* dragged = m_DraggedRow;
    CItemGroupItem* target = m_DropTarget;
    // A press without a drag is a click: the capture is given back first, then the base class
    // handles the release.
    if (!dragging)
    {
        EndDrag();
        return CItemList::OnLeftUp(event);
    }
    // The same row at the same depth is no move. The same row at another depth goes on to Drop,
    // since that indents or outdents the task.
    if (!dragged || !target || (target == dragged && m_TargetDepth == dragged->GetIndentLevel()))
    {
        EndDrag();
        return EVENT_REDRAW;
    }
    // Drop reads the dragged row and the target from the members, so EndDrag may clear them only
    // afterwards.
    const eEventResult result = Drop();
    EndDrag();
    return result;
}

// All changes are made on a clone, in the order parent, position, group, and then written at once.
// The returns before AddComponent therefore leave the stored task as it was.
eEventResult CItemListTodo::Drop()
{
    CItemGroupItem* dragged = m_DraggedRow;
    CItemGroupItem* above = m_RowAboveLine;
    CLog::DebugArgs(L"Drag: %s", W(dragged->GetKey()));
    CLog::DebugArgs(L"Drop: %s", W(m_DropTarget->GetKey()));
    if (above)
        CLog::DebugArgs(L"Parent: %s", W(above->GetKey()));
    CCalendarManager* store = GetStore();
    CalendarComponent* task = store ? store->GetComponent(dragged->GetKey()) : nullptr;
    if (!task || !task->m_Component)
        return EVENT_REDRAW;
    // Read-only tasks and calendars are never written: the task stays.
    if (CUtil::IsReadOnly(task->m_Component, nullptr, false) || !(CUtil::GetHandlerFlags(task) & CAPABILITY_WRITE))
    {
        CLog::DebugArgs(L"The task %s is read only and stays where it was.", W(dragged->GetKey()));
        TellRefused(_("The item is read only and cannot be moved."));
        return EVENT_REDRAW;
    }
    // The test of the mask spares a position lookup for each row when debug logging is off.
    if (CLog::c_Mask & LOG_DEBUG)
        for (size_t i = 0; i < m_Rows.size(); i++)
            CLog::DebugArgs(L"Item %i (%llu): %s", static_cast<int>(i),
                            static_cast<unsigned long long>(GetItemPosition(m_Rows[i]->GetKey())),
                            W(m_Rows[i]->GetKey()));
    // The clone belongs to this method until AddComponent takes it; a return before that has to
    // free it.
    icalcomponent* clone = CCalendarManager::CloneForCalendar(task->m_Component);
    const wxString draggedUid = dragged->GetKey();

    wxString parent;
    // On the top level the link to the parent goes, and parent stays empty so that none is set
    // further down.
    if (!above || m_TargetDepth == 0)
    {
        CUtil::RemoveProperty(clone, ICAL_RELATEDTO_PROPERTY);
        CLog::Debug(L"Dropped on root");
    }
    else if (m_TargetDepth > above->GetIndentLevel())
    {
        parent = above->GetKey();
        CLog::DebugArgs(L"Dropped as child of item: %s", W(parent));
    }
    else
    {
        const int depth = m_TargetDepth;
        // Climbs from the row above to its ancestor on the chosen depth; the parent of that one
        // becomes the new parent. With A, its child B and B's child C, a drop below C on depth 1
        // climbs to B and makes the task a child of A.
        CItemGroupItem* level =
            WalkUp(above, [depth](CItemGroupItem* row) { return row->GetIndentLevel() == depth; });
        if (CItemGroupItem* parentRow = level ? FindParentItem(level) : nullptr)
            parent = parentRow->GetKey();
        CLog::DebugArgs(L"Dropped as child of item: %s", W(parent));
    }

    // True when the row above is the dragged task or one of its descendants. Taking a parent from
    // there could close a ring, so no new parent is set then.
    const bool ownSubtree =
        WalkUp(above, [&draggedUid](CItemGroupItem* row) { return row->GetKey() == draggedUid; }) != nullptr;
    if (ownSubtree)
        CLog::Debug(L"Dropped over child item");
    if (!parent.empty() && !ownSubtree && parent != draggedUid)
        CUtil::SetProperty(clone, ICAL_RELATEDTO_PROPERTY, parent);

    wxString previous;
    const int64_t position = CalculateNewPosition(m_DropTarget->GetKey(), previous);
    CLog::DebugArgs(L"New position for item: %llu", static_cast<unsigned long long>(position));
    if (position > 0)
        SetItemPosition(clone, position, previous);

    // A copy, because UpdateItemGroup may exchange a calendar in it. The loop after that call
    // checks this new list, as the test at the top saw only the present calendars of the task.
    CHandlerArray calendars = task->m_Calendars;
    UpdateItemGroup(clone, task, calendars);
    // Into the group of a calendar that may not be written: the task stays
    // where it was, in its own calendar too.
    for (const CCalendarHandler* calendar : calendars)
    {
        if (calendar && !(CUtil::GetHandlerFlags(calendar, true) & CAPABILITY_WRITE))
        {
            CLog::DebugArgs(L"The calendar %s is read only: the task %s stays where it was.", W(calendar->m_Name),
                            W(draggedUid));
            icalcomponent_free(clone);
            TellRefused(wxString::Format(_("The calendar \"%s\" is read only."), calendar->m_Name));
            return EVENT_REDRAW;
        }
    }

    COccurrenceChange::Touch(clone);

    // A calendar that refuses the copy gets the task back as it was.
    icalcomponent* original = CCalendarManager::CloneForCalendar(task->m_Component);
    // Both the old task and its calendars are copied before the overwriting AddComponent; task
    // isn't read after it.
    const CHandlerArray originalCalendars = task->m_Calendars;
    store->AddComponent(clone, calendars, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
    bool written = true;
    store->FlushComponents(written);
    if (written)
    {
        // After a success the spare copy is freed here. After a refusal it is handed to the store
        // instead and must not be freed.
        icalcomponent_free(original);
        return EVENT_REDRAW_ALL;
    }
    CLog::WarningArgs(L"The calendar refused the dropped task %s.", W(draggedUid));
    store->AddComponent(original, originalCalendars, CCalendarManager::ADD_OVERWRITE);
    bool again = true;
    store->FlushComponents(again);
    TellRefused(_("The calendar refused the change."));
    return EVENT_REDRAW_ALL;
}
