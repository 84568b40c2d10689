// The schedule under the mouse and keys: the date under a point, boxes
// moved by their top strip and stretched by their bottom strip, new ranges
// drawn with a modifier key held, snapping to half rows, the drop written
// into the item's calendars, double clicks, the wheel, Escape and menus.

#include "ItemSchedule.h"

#include "CalendarManager.h"
#include "ContextMenu.h"
#include "ItemGroupScroll.h"
#include "ItemImage.h"
#include "ItemScheduleEvent.h"
#include "ItemServices.h"
#include "ItemText.h"
#include "Log.h"
#include "OccurrenceChange.h"
#include "Skin.h"
#include "TimeConverter.h"

#include <wx/utils.h>

#include <cmath>

namespace
{
// The strips at the top and bottom of a box by which it is moved and
// stretched.
const int c_EdgeStrip = 10;

// Divides elapsed minutes by 1440 and truncates toward zero, so a time of day in `to` adds no day:
// from Monday 00:00 to Tuesday 23:59 is 2879 minutes, which gives 1.
int WholeDays(const wxDateTime& from, const wxDateTime& to)
{
    return static_cast<int>((to - from).GetMinutes() / 1440);
}

// Asks for the keyboard state at the moment of the call instead of reading the flags of a mouse
// event.
bool AnyModifierHeld()
{
    return wxGetKeyState(WXK_ALT) || wxGetKeyState(WXK_SHIFT) || wxGetKeyState(WXK_CONTROL);
}
} // namespace

bool CItemSchedule::ColumnOf(int x, int& column) const
{
    // The width is 0 until a layout has set it, and it is the divisor below.
    if (m_DayWidth <= 0)
        return false;
    // Truncated toward zero: up to a day's width left of the first column
    // counts as the first day.
    column = (x - m_AllDayGroup->GetRect().x) / m_DayWidth;
    // `column` is written even when the result is false, so callers may use it only after a true
    // result.
    return column >= 0 && column < m_DayCount;
}

// Turns a window y into content y by adding the scroll offset, then rounds to the nearest step.
// With a step of 15, no margin, the group at y 50 and scrolled by 30, a window y of 72 is 52 below
// the top, 3.47 steps, so k is 3 and the result 45. The result stays in content coordinates, as
// RectToStartAndEndTimes expects.
int CItemSchedule::SnappedGridY(int y) const
{
    const double steps = (y - m_GridGroup->GetRect().y - m_TopMargin + m_GridGroup->GetContentsOffset()) / m_SnapStep;
    const double k = std::trunc(steps + 0.5);
    // The step may be fractional, so rounding to pixels happens once, after the multiplication;
    // rounding the step itself would let the error grow with k.
    return static_cast<int>(std::trunc(k * m_SnapStep + 0.5 + m_TopMargin));
}

// A point in the all-day strip gives its day at 00:00, a point in the grid gives its day plus the
// start of the row it lies in, and other points give an invalid date that callers test with
// IsValid.
wxDateTime CItemSchedule::GetHitDate(const wxPoint& point) const
{
    wxDateTime result;
    int column = 0;
    if (m_AllDayGroup->GetRect().Contains(point) && ColumnOf(point.x, column))
    {
        result = GetFirstDay();
        CUtil::AddDays(result, column);
    }
    const wxRect grid = m_GridGroup->GetRect();
    // This is also the way out for a point in the all-day strip, whose date is already in
    // `result`.
    if (!grid.Contains(point) || !ColumnOf(point.x, column))
        return result;
    int startHour = 0, endHour = 24;
    GetHours(startHour, endHour);
    result = GetFirstDay();
    CUtil::AddDays(result, column);
    // Only the rows stand for time, so both margins are taken off the content height.
    const int rowsHeight = m_GridGroup->GetContentsSize().y - m_TopMargin - m_BottomMargin;
    // A grid without a whole row has no height to divide by: its one time
    // is the start hour.
    int minutes = startHour * 60;
    if (rowsHeight > 0)
    {
        const long long y = point.y + m_GridGroup->GetContentsOffset() - grid.y - m_TopMargin;
        // Scales the distance below the top margin to minutes since the start hour. With hours 8
        // to 18, 300 pixels of rows and y 95 this is 190; 60-minute rows cut it to 180, and adding
        // 480 gives 660, which is 11:00.
        int m = static_cast<int>((endHour - startHour) * y * 60 / rowsHeight);
        // The remainder is removed before the start hour is added, so rows are counted from the
        // start hour and not from midnight.
        m = m - (m % m_RowDuration) + startHour * 60;
        minutes = m;
    }
    // Points in the margins can fall before the first or after the last row; the clamp keeps the
    // time between 00:00 and 23:59 of the column's own day.
    minutes = std::max(0, std::min(1439, minutes));
    result += wxTimeSpan::Minutes(minutes);
    return result;
}

// Searches the group under the point in child order and stops at the first event box that contains
// it. `box` is set for every nonzero result, including 3, and is null for 0.
int CItemSchedule::IsOverEvent(const wxPoint& point, CItemScheduleEvent*& box) const
{
    box = nullptr;
    const bool inGrid = m_GridGroup->GetRect().Contains(point);
    CItemGroupScroll* group = inGrid ? m_GridGroup : m_AllDayGroup;
    if (!inGrid && !m_AllDayGroup->GetRect().Contains(point))
        return 0;
    // Child rectangles are in content coordinates, so the group's position is taken off and its
    // scroll offset added.
    const wxPoint local(point.x - group->GetRect().x, point.y - group->GetRect().y + group->GetContentsOffset());
    for (CItem* child : group->GetItems())
    {
        // The groups also hold cells, labels and drag items, which the cast filters out.
        CItemScheduleEvent* event = dynamic_cast<CItemScheduleEvent*>(child);
        if (!event || !event->GetRect().Contains(local))
            continue;
        box = event;
        const wxRect rect = event->GetRect();
        // The top strip is tested first and so wins in a low box: one 15 pixels tall has 10 rows
        // for moving and 5 for stretching, and one of 10 or less can only be moved.
        if (local.y < rect.y + c_EdgeStrip)
            return 1;
        // True for the last ten pixel rows: a box at 100 with height 40 is stretched from 130 to
        // 139. Boxes in the all-day strip have no such zone.
        if (inGrid && local.y > rect.y + rect.height - 11)
            return 2;
        return 3;
    }
    return 0;
}

// Reads a rectangle in grid content coordinates, where the days begin right of the time column.
// Its width is ignored, and on false `start` and `end` are left untouched.
bool CItemSchedule::RectToStartAndEndTimes(const wxRect& rect, wxDateTime& start, wxDateTime& end) const
{
    if (m_DayWidth <= 0)
        return false;
    const int column = (rect.x - m_TimeWidth) / m_DayWidth;
    if (column < 0 || column >= m_DayCount)
        return false;
    int startHour = 0, endHour = 24;
    GetHours(startHour, endHour);
    start = GetFirstDay();
    CUtil::AddDays(start, column);
    // With rows of 30 pixels and 60 minutes, a start hour of 8 and no margin, y 45 is 90 + 480 =
    // 570 minutes, so 9:30; a height of 15 then puts the end 30 minutes later, at 10:00.
    start += wxTimeSpan::Minutes((rect.y - m_TopMargin) * m_RowDuration / m_RowHeight + startHour * 60);
    end = start + wxTimeSpan::Minutes(m_RowDuration * rect.height / m_RowHeight);
    return true;
}

// The reverse of RectToStartAndEndTimes, again in grid content coordinates. Vertical position and
// height come from the times of day alone; the date of `start` only picks the column.
wxRect CItemSchedule::StartAndEndTimesToRect(const wxDateTime& start, const wxDateTime& end) const
{
    int startHour = 0, endHour = 24;
    GetHours(startHour, endHour);
    const int y =
        (start.GetHour() * 60 + start.GetMinute() - startHour * 60) * m_RowHeight / m_RowDuration + m_TopMargin;
    int height =
        (end.GetHour() * 60 + end.GetMinute() - startHour * 60) * m_RowHeight / m_RowDuration + m_TopMargin - y;
    // An end past midnight has an earlier time of day than the start, so a day's height is added.
    // From 23:00 to 01:00 with 30-pixel hours and a start hour of 0, 30 - 690 = -660 becomes 60.
    if (height < 0)
        height += m_RowHeight * 1440 / m_RowDuration;
    const int day = WholeDays(GetFirstDay(), start);
    return wxRect(m_DayWidth * day + m_TimeWidth, y, m_DayWidth, height);
}

// ---- drag items ----

void CItemSchedule::CreateDragItems(bool inGrid)
{
    // Builds the box and its two time labels and puts them in one group. They have no useful place
    // until RepositionDragItems runs, which needs m_DragStart and m_DragEnd set first.
    // DeleteDragItems is the counterpart that frees them and turns the tooltip back on.
    Changed();
    IItemServices* services = GetItemServices();
    if (services && services->HasTooltipWindow())
        services->DisableTooltip();
    m_DragBox = new CItemImage(m_Skin, m_Window);
    m_DragBox->SetElement("internal.background.drag");
    wxArrayInt margins;
    for (int i = 0; i < 4; i++)
        margins.Add(2);
    m_DragBox->SetMargins(margins);
    m_DragBox->SetScaling(SCALING_TILE);
    for (int index : {COORD_X1, COORD_Y1, COORD_X2, COORD_Y2})
        m_DragBox->SetCoordinate(index, "0", "0");
    // The second corner is measured from the bottom right, so with all four coordinates 0 the box
    // fills whatever area it is laid out in.
    m_DragBox->SetOrigin2(ALIGN_BOTTOM_RIGHT);

    m_StartLabel = new CItemText(m_Skin, m_Window);
    m_StartLabel->Set("element", "internal.font.small");
    m_StartLabel->SetCoordinate(COORD_X1, "0", "0");
    m_StartLabel->SetCoordinate(COORD_Y1, "1", "1");
    m_StartLabel->SetCoordinate(COORD_X2, "0", "0");
    m_StartLabel->SetCoordinate(COORD_Y2, "0", "0");
    m_StartLabel->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    m_StartLabel->Set("align", "TOP-LEFT");
    m_StartLabel->Set("color", "128,128,128");

    m_EndLabel = new CItemText(m_Skin, m_Window);
    m_EndLabel->Set("element", "internal.font.small");
    m_EndLabel->SetCoordinate(COORD_X1, "0", "0");
    m_EndLabel->SetCoordinate(COORD_Y1, "0", "0");
    m_EndLabel->SetCoordinate(COORD_X2, "-1", "-1");
    m_EndLabel->SetCoordinate(COORD_Y2, "0", "0");
    m_EndLabel->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    m_EndLabel->Set("align", "BOTTOM-RIGHT");
    m_EndLabel->Set("color", "128,128,128");

    // The chosen group becomes the parent of the items, and the later steps of the drag ask the
    // box for its parent to tell a grid drag from an all-day one.
    CItemGroupScroll* group = inGrid ? m_GridGroup : m_AllDayGroup;
    group->AddItem(m_DragBox);
    group->AddItem(m_StartLabel);
    group->AddItem(m_EndLabel);
}

void CItemSchedule::RepositionDragItems()
{
    Changed();
    if (!m_DragBox || !m_StartLabel || !m_EndLabel)
        return;
    wxRect rect;
    // The parent decides the coordinates and the look: times and labels in the grid, whole day
    // columns without labels in the all-day strip.
    if (m_DragBox->GetParent() == m_GridGroup)
    {
        rect = StartAndEndTimesToRect(m_DragStart, m_DragEnd);
        CLog::DateTime(16, "Drag start", m_DragStart, false);
        CLog::DateTime(16, "Drag end", m_DragEnd, false);
        m_StartLabel->Set("text", CUtil::FormatTime(m_DragStart));
        m_StartLabel->SetVisible(true);
        // A box no taller than one snap step shows only its start time.
        const bool showEnd = m_SnapStep < rect.height;
        if (showEnd)
            m_EndLabel->Set("text", CUtil::FormatTime(m_DragEnd));
        m_EndLabel->SetVisible(showEnd);
    }
    else
    {
        m_StartLabel->SetVisible(false);
        m_EndLabel->SetVisible(false);
        // The strip's content begins at the first day column, so no time column width is added
        // here. Using the scroll offset as y and the strip's height keeps the box over the visible
        // part however far the strip is scrolled.
        rect = wxRect(m_DayWidth * WholeDays(GetFirstDay(), m_DragStart), m_AllDayGroup->GetContentsOffset(),
                      m_DayWidth * WholeDays(m_DragStart, m_DragEnd), m_AllDayGroup->GetRect().height);
    }
    for (CItem* item : {static_cast<CItem*>(m_DragBox), static_cast<CItem*>(m_StartLabel),
                        static_cast<CItem*>(m_EndLabel)})
    {
        // The layout starts from the origin each time, so the translation that follows does not
        // add up over repeated moves.
        LayOutItem(item, rect.width, rect.height);
        item->Translate(rect.GetPosition());
    }
}

// Ends the visible part of a drag but leaves m_DragMode as it is. When a drag is cancelled, the
// nonzero mode without a box makes further moves pass to the groups, until the button's release
// resets it.
void CItemSchedule::DeleteDragItems()
{
    IItemServices* services = GetItemServices();
    if (services && services->HasTooltipWindow())
        services->EnableTooltip(false);
    if (!m_DragBox)
        return;
    Changed();
    // The group must be found while the box still exists, since its parent is the only record of
    // which group holds the three items.
    CItemGroupScroll* group = m_DragBox->GetParent() == m_GridGroup ? m_GridGroup : m_AllDayGroup;
    for (CItem* item : {static_cast<CItem*>(m_DragBox), static_cast<CItem*>(m_StartLabel),
                        static_cast<CItem*>(m_EndLabel)})
    {
        // The item leaves the group before it is deleted, so that the group keeps no pointer to
        // freed memory.
        group->RemoveItem(item);
        delete item;
    }
    m_DragBox = nullptr;
    m_StartLabel = nullptr;
    m_EndLabel = nullptr;
    if (m_Window)
    {
        m_Window->SetCursor(wxCURSOR_ARROW, false);
        m_Window->ApplyCursor();
    }
}

// ---- mouse ----

eEventResult CItemSchedule::OnLeftDown(const wxMouseEvent& event)
{
    // Hover, press, scroll and drag states of the boxes and groups may change.
    Changed();
    const wxPoint point = event.GetPosition();
    for (CItemGroupScroll* group : {m_AllDayGroup, m_GridGroup})
    {
        // The area that takes a press reaches 5 pixels past the group's right edge; OnMouseWheel
        // uses the same width.
        wxRect widened = group->GetRect();
        widened.width += 5;
        if (!widened.Contains(point))
            continue;
        // The group sees the press first, and a drag can begin only if it returns EVENT_NONE.
        const eEventResult result = group->OnLeftDown(event);
        if (result != EVENT_NONE)
            return result;
    }
    if (!MouseInteraction())
        return EVENT_NONE;
    m_Moved = false;
    m_DraggedBox = nullptr;

    const wxRect grid = m_GridGroup->GetRect();
    int column = 0;
    if (AnyModifierHeld())
    {
        if (!grid.Contains(point) || !ColumnOf(point.x, column))
            return EVENT_NONE;
        // A new range uses the same mode as stretching a box. What sets it apart is that
        // m_DraggedBox is null, on which OnLeftUp opens the editor instead of moving an item.
        m_DragMode = 2;
        m_DragOrigin = point;
        m_PressDate = wxDateTime();
        CreateDragItems(true);
        // The range starts one snap step long at the snapped press position, so a release without
        // any movement still has a start and an end.
        RectToStartAndEndTimes(wxRect(column * m_DayWidth + m_TimeWidth, SnappedGridY(point.y), 0,
                                      static_cast<int>(m_SnapStep)),
                               m_DragStart, m_DragEnd);
        m_OccurrenceStart = m_DragStart;
    }
    else
    {
        CItemScheduleEvent* box = nullptr;
        const int zone = IsOverEvent(point, box);
        m_DraggedBox = box;
        CalendarComponent* component = box ? box->GetComponent() : nullptr;
        // Only the two edge strips start a drag; a press inside a box, or on one without a
        // component, is left alone.
        if (!component || !component->m_Component || (zone != 1 && zone != 2))
        {
            m_DraggedBox = nullptr;
            return EVENT_NONE;
        }
        wxDateTime start, end;
        bool allDay = false;
        if (!CTimeConverter::GetStartAndEndTimes(component, start, end, allDay, false) || !start.IsValid())
        {
            m_DraggedBox = nullptr;
            return EVENT_NONE;
        }
        // An item without an end is dragged as a range of zero length.
        if (!end.IsValid())
            end = start;
        m_DragMode = zone;
        m_DragOrigin = box->GetRect().GetPosition();
        m_PressDate = wxDateTime();
        if (grid.Contains(point))
        {
            // The box position is in content coordinates; this makes m_DragOrigin a window point,
            // as it is when a new range is drawn, so OnMouseMove can treat both alike.
            m_DragOrigin += wxPoint(grid.x, grid.y - m_GridGroup->GetContentsOffset());
            CreateDragItems(true);
        }
        else
        {
            const wxRect strip = m_AllDayGroup->GetRect();
            m_DragOrigin += wxPoint(strip.x, strip.y - m_AllDayGroup->GetContentsOffset());
            CreateDragItems(false);
            // The day that was pressed, which need not be the day the item starts on. OnLeftUp
            // compares it with the drag start to recognise a drop on the same day.
            m_PressDate = GetHitDate(point);
        }
        // The occurrence under the pointer, as the box was made for it: of
        // a series, one its rules or dates give (a day may hold several),
        // which the drop takes out by its own start.
        const wxDateTime occurrence = box->GetOccurrence();
        // The component's own times supply only the length here: if they run from 10:00 to 11:00
        // and the box stands for an occurrence two weeks later, the drag starts at that later
        // 10:00 and ends an hour after it.
        if (occurrence.IsValid())
        {
            m_DragStart = occurrence;
            m_DragEnd = m_DragStart + (end - start);
        }
        else
        {
            m_DragStart = start;
            m_DragEnd = end;
        }
        // Kept unchanged while m_DragStart follows the mouse, because the drop needs the original
        // start to identify the occurrence being moved.
        m_OccurrenceStart = m_DragStart;
        CLog::DateTime(16, "Drag start", m_DragStart, false);
        CLog::DateTime(16, "Drag end", m_DragEnd, false);
        CLog::DateTime(16, "Drag target", box->GetDate(), false);
    }
    RepositionDragItems();
    return EVENT_REDRAW;
}

eEventResult CItemSchedule::OnMouseMove(const wxMouseEvent& event)
{
    // Hover, press, scroll and drag states of the boxes and groups may change.
    Changed();
    const wxPoint point = event.GetPosition();
    // Both groups get the move wherever the pointer is, and their results are combined.
    const auto forward = [&]() {
        return CombineEventResult(m_AllDayGroup->OnMouseMove(event), m_GridGroup->OnMouseMove(event));
    };
    if (!MouseInteraction())
        return forward();
    // With no drag running, the cursor shows what a press here would do: stretch at the bottom
    // strip, move at the top strip.
    if (m_DragMode == 0)
    {
        CItemScheduleEvent* box = nullptr;
        const int zone = IsOverEvent(point, box);
        if (m_Window)
            m_Window->SetCursor(zone == 2 ? wxCURSOR_SIZENS : zone == 1 ? wxCURSOR_SIZING : wxCURSOR_ARROW, false);
        return forward();
    }
    // The button is still down but the drag was cancelled, so nothing is moved any more.
    if (!m_DragBox)
        return forward();

    wxDateTime newStart, newEnd;
    int column = 0;
    if (!m_GridGroup->GetRect().Contains(point))
    {
        // Only a move may enter the all-day strip. Leaving both strips, or leaving the grid while
        // stretching or drawing a range, cancels the drag.
        if (!m_AllDayGroup->GetRect().Contains(point) || m_DragMode != 1)
        {
            DeleteDragItems();
            return EVENT_REDRAW;
        }
        if (!ColumnOf(point.x, column))
            return forward();
        newStart = GetFirstDay();
        CUtil::AddDays(newStart, column);
        // A move keeps the length: both ends shift together, here to the column's day at 00:00.
        newEnd = newStart + (m_DragEnd - m_DragStart);
    }
    else
    {
        const int snapped = SnappedGridY(point.y);
        if (m_DragMode == 1)
        {
            if (!ColumnOf(point.x, column))
                return forward();
            wxDateTime ignored;
            // The rectangle has no height because only the start is wanted; the end follows from
            // the length of the dragged range.
            if (!RectToStartAndEndTimes(wxRect(column * m_DayWidth + m_TimeWidth, snapped, 0, 0), newStart, ignored))
                return forward();
            newEnd = newStart + (m_DragEnd - m_DragStart);
        }
        else
        {
            // The range runs from the origin to the pointer in either direction and includes the
            // step at its far end. With a step of 15 and the origin at 60, a pointer at 90 gives
            // top 60 and height 45, and one at 30 gives top 30 and height 45. It never gets
            // shorter than one step.
            const int origin = SnappedGridY(m_DragOrigin.y);
            const int d = snapped - origin;
            const int top = d <= 0 ? snapped : origin;
            const int length = d <= 0 ? -d : d;
            if (!RectToStartAndEndTimes(wxRect(m_DragOrigin.x - m_GridGroup->GetRect().x, top, 0,
                                               static_cast<int>(length + m_SnapStep)),
                                        newStart, newEnd))
                return forward();
            CLog::DateTime(16, "dtNewStart", newStart, false);
            CLog::DateTime(16, "dtNewEnd", newEnd, false);
        }
    }
    // Movement within the same snap step or day changes nothing, so it neither redraws nor counts
    // as moved.
    if (newStart.IsEqualTo(m_DragStart) && newEnd.IsEqualTo(m_DragEnd))
        return forward();
    m_DragStart = newStart;
    m_DragEnd = newEnd;
    m_Moved = true;
    RepositionDragItems();
    return EVENT_REDRAW;
}

eEventResult CItemSchedule::OnLeftUp(const wxMouseEvent& event)
{
    // Hover, press, scroll and drag states of the boxes and groups may change.
    Changed();
    // Without a box there was no drag or it was cancelled; the mode is reset so that the next move
    // is a plain hover, and nothing is written.
    if (!MouseInteraction() || !m_DragBox)
    {
        if (MouseInteraction())
            m_DragMode = 0;
        return CombineEventResult(m_AllDayGroup->OnLeftUp(event), m_GridGroup->OnLeftUp(event));
    }
    m_DragMode = 0;
    // Must be read before DeleteDragItems clears m_DragBox. The box stays in the group where the
    // drag began, so this tells where the item was picked up, not where the pointer is now.
    const bool allDayDrop = m_DragBox->GetParent() == m_AllDayGroup;
    DeleteDragItems();
    if (!m_DraggedBox)
    {
        // A new range: the editor opens with it, for this window's calendars.
        IItemServices* services = GetItemServices();
        if (services)
            services->OpenEventDialog(wxString(), &m_DragStart, false, WindowKey(), &m_DragEnd);
        return EVENT_REDRAW;
    }
    CLog::DateTime(16, "Drop start", m_DragStart, false);
    CLog::DateTime(16, "Drop end", m_DragEnd, false);
    // Moving within the pressed day is no move. An item from Monday to Wednesday pressed on
    // Wednesday gets Wednesday as its start at the first mouse move; released there, it equals
    // m_PressDate and the item keeps its dates.
    if (m_PressDate.IsValid() && m_PressDate.IsEqualTo(m_DragStart))
        m_Moved = false;
    CalendarComponent* component = m_DraggedBox->GetComponent();
    m_DraggedBox = nullptr;
    // A press and release without a change of range ends here, so a plain click on an edge strip
    // writes nothing.
    if (!component || !component->m_Component || !m_Moved)
        return EVENT_REDRAW;
    m_Moved = false;
    // An event dropped on the all-day strip is written as dates; a task
    // keeps the form of its own values there, a date staying a date.
    const bool task = icalcomponent_isa(component->m_Component) == ICAL_VTODO_COMPONENT;
    wxDateTime start, end;
    bool allDayTask = false;
    // Only the all-day flag is used from this call: a task with times keeps them even when dropped
    // on the all-day strip.
    if (task)
        CTimeConverter::GetStartAndEndTimes(component, start, end, allDayTask, false);
    // A refused write leaves the item, and so its box, where it was.
    if (!COccurrenceChange::MoveItem(Store(), component, m_OccurrenceStart, m_DragStart, m_DragEnd,
                                     allDayDrop && (!task || allDayTask)))
        return EVENT_REDRAW;
    return EVENT_REDRAW_ALL;
}

eEventResult CItemSchedule::OnLeftDoubleClick(const wxMouseEvent& event)
{
    // Hover, press, scroll and drag states of the boxes and groups may change.
    Changed();
    const wxPoint point = event.GetPosition();
    const wxDateTime date = GetHitDate(point);
    const bool inAllDay = m_AllDayGroup->GetRect().Contains(point);
    eEventResult result = EVENT_NONE;
    if (inAllDay)
        result = m_AllDayGroup->OnLeftDoubleClick(event);
    if (m_GridGroup->GetRect().Contains(point))
        result = m_GridGroup->OnLeftDoubleClick(event);
    // The editor for a new item opens only when neither group handled the click: at 00:00 and as
    // all-day from the strip, at the row's start from the grid. The result stays EVENT_NONE in
    // that case.
    if (result == EVENT_NONE && date.IsValid())
    {
        IItemServices* services = GetItemServices();
        if (services)
            services->OpenEventDialog(wxString(), &date, inAllDay, WindowKey(), nullptr);
    }
    return result;
}

eEventResult CItemSchedule::OnMouseWheel(const wxMouseEvent& event)
{
    // Hover, press, scroll and drag states of the boxes and groups may change.
    Changed();
    // The first group whose widened area holds the pointer takes the wheel, with the all-day strip
    // asked before the grid.
    for (CItemGroupScroll* group : {m_AllDayGroup, m_GridGroup})
    {
        wxRect widened = group->GetRect();
        widened.width += 5;
        if (widened.Contains(event.GetPosition()))
            return group->OnMouseWheel(event);
    }
    return EVENT_NONE;
}

eEventResult CItemSchedule::OnKeyUp(const wxKeyEvent& event)
{
    // Hover, press, scroll and drag states of the boxes and groups may change.
    Changed();
    if (event.GetKeyCode() != WXK_ESCAPE)
        return EVENT_NONE;
    // m_DragMode is left set, so the release that follows finds no box and drops nothing.
    DeleteDragItems();
    return EVENT_REDRAW;
}

CContextMenu* CItemSchedule::GetContextMenu(const wxPoint& point, wxString& text)
{
    // Hover, press, scroll and drag states of the boxes and groups may change.
    Changed();
    const wxDateTime date = GetHitDate(point);
    IItemServices* services = GetItemServices();
    if (services)
    {
        // Set on every request, even with an invalid date outside both strips, so that the date of
        // an earlier click does not linger.
        services->SetMenuDate(date);
        if (ItemMenuContext* context = services->GetMenuContext())
        {
            context->m_MenuGrouping = static_cast<eTodoListSorting>(9);
            context->m_MenuGroupValue = wxVariant(date);
        }
    }
    if (m_AllDayGroup->GetRect().Contains(point))
        return m_AllDayGroup->GetContextMenu(point, text);
    if (m_GridGroup->GetRect().Contains(point))
        return m_GridGroup->GetContextMenu(point, text);
    return nullptr;
}
