// The month calendar under the mouse and keys: day clicks for the window's
// script, event boxes dragged by their top strip to another day (which
// moves the event, or one occurrence of a series, in its calendars),
// double clicks, the wheel and Escape.

#include "ItemCalendar.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "ContextMenu.h"
#include "CoreServices.h"
#include "ItemGeometry.h"
#include "ItemImage.h"
#include "ItemMonth.h"
#include "ItemScheduleEvent.h"
#include "ItemServices.h"
#include "Log.h"
#include "OccurrenceChange.h"
#include "PluginManager.h"
#include "TimeConverter.h"

#include <wx/intl.h>

#include <algorithm>

namespace
{
// The strip at the top of a box by which it is dragged.
const int c_DragStrip = 10;

// A box lower than ten pixels is grabbed anywhere: 6 high gives a strip of 6, while 40 high leaves
// the lower 30 pixels for other clicks.
bool InTopStrip(const wxRect& box, const wxPoint& point)
{
    wxRect strip = box;
    strip.height = std::min(strip.height, c_DragStrip);
    return strip.Contains(point);
}

} // namespace

// The first box in creation order wins where boxes overlap. The boxes must stand at the calendar's
// current place, so callers run EnsureCurrent or AlignEventBoxes first. The pointer still belongs
// to m_EventBoxes and dies with the next gather.
CItemScheduleEvent* CItemCalendar::BoxAt(const wxPoint& point) const
{
    for (CItem* item : m_EventBoxes)
    {
        if (item->GetRect().Contains(point))
            return dynamic_cast<CItemScheduleEvent*>(item);
    }
    return nullptr;
}

void CItemCalendar::SendDayEvent(LUA_EVENTS id, const wxDateTime& day)
{
    if (!m_Window)
        return;
    CStringMap parameters;
    // wxDateTime counts months from 0, hence the added 1: 5 March 2024 is sent as "05-03-2024".
    parameters["date"] =
        wxString::Format("%02i-%02i-%04i", day.GetDay(), static_cast<int>(day.GetMonth()) + 1, day.GetYear());
    parameters["calendar"] = m_ID;
    m_Window->SendLuaEvent(id, parameters);
}

// Works by cell arithmetic alone, so unlike HitTest it also gives a date for a cell whose day is
// not shown. With the first cell at (20, 10), 40 wide and 30 high, the point (150, 75) is column
// 3, row 2, hence 17 days after the first drawn date.
wxDateTime CItemCalendar::CellDate(const wxPoint& point)
{
    const wxRect first = GetFirstDayRect();
    // Guards the divisions below; the caller sees an invalid date and moves nothing.
    if (first.width <= 0 || first.height <= 0)
        return wxDateTime();
    // Truncated toward zero: a point just above the first row counts in it.
    const int column = (point.x - first.x) / first.width;
    const int row = (point.y - first.y) / first.height;
    wxDateTime date = GetFirstDrawnDate();
    CUtil::AddDays(date, column + 7 * row);
    return date;
}

// ---- drag image ----

void CItemCalendar::CreateDragItem()
{
    IItemServices* services = GetItemServices();
    // The suspension taken here is lifted by DeleteDragItems, so each drag has to end there.
    if (services && services->HasTooltipWindow())
        services->DisableTooltip();
    delete m_DragImage;
    m_DragImage = new CItemImage(m_Skin, m_Window);
    m_DragImage->SetElement("internal.background.drag");
    m_DragImage->SetScaling(SCALING_TILE);
    wxArrayInt margins;
    for (int i = 0; i < 4; i++)
        margins.Add(2);
    m_DragImage->SetMargins(margins);
    // No size is fixed here: RepositionDragItem hands over the area of one cell.
    for (int index : {COORD_X1, COORD_Y1, COORD_X2, COORD_Y2})
        m_DragImage->SetCoordinate(index, "0", "0");
    m_DragImage->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    m_DragImage->SetParent(this);
}

// Snaps the image to the cell under the point and tells whether that changed its place. With the
// first cell at x 20 and cells 40 wide, x 150 has the remainder 10 and snaps to 140; the event
// area margins are then added.
bool CItemCalendar::RepositionDragItem(const wxPoint& point)
{
    if (!m_DragImage)
        return false;
    const wxRect first = GetFirstDayRect();
    if (first.width <= 0 || first.height <= 0)
        return false;
    // The remainder takes the sign of the dividend, as the division truncates.
    const int cellX = point.x - ((point.x - first.x) % first.width);
    const int cellY = point.y - ((point.y - first.y) % first.height);
    const int left = ValueAt(m_EventAreaMargins, 0);
    const int top = ValueAt(m_EventAreaMargins, 1);
    const int x = cellX + left;
    const int y = cellY + top;
    const int width = first.width - (left + ValueAt(m_EventAreaMargins, 2));
    const int height = first.height - (top + ValueAt(m_EventAreaMargins, 3));
    // Read before the image is laid out again below, or the old and new places could not be
    // compared.
    const wxRect current = m_DragImage->GetRect();
    const bool moved = x != current.x || y != current.y;
    m_DragImage->Create(false);
    m_DragImage->CalculateWidth();
    m_DragImage->CalculateHeight();
    m_DragImage->CalculateX(width, nullptr);
    m_DragImage->CalculateY(height, nullptr);
    // The image is laid out for an area of this size first and shifted to the cell afterwards.
    m_DragImage->Initialize(wxSize(width, height));
    m_DragImage->Translate(wxPoint(x, y));
    return moved;
}

// Ends a drag for every reason: release, leaving the calendar, Escape, or a new gather.
void CItemCalendar::DeleteDragItems()
{
    // Every call lifts one level of tooltip suspension, whether or not a
    // drag was under way.
    IItemServices* services = GetItemServices();
    if (services && services->HasTooltipWindow())
        services->EnableTooltip(false);
    // The box itself stays, since m_EventBoxes owns it; only the drag lets go of it.
    m_DraggedBox = nullptr;
    if (!m_DragImage)
        return;
    delete m_DragImage;
    m_DragImage = nullptr;
    if (m_Window)
    {
        m_Window->SetCursor(wxCURSOR_ARROW, false);
        m_Window->ApplyCursor();
    }
}

// ---- mouse and keys ----

eEventResult CItemCalendar::OnLeftDown(const wxMouseEvent& event)
{
    // This can delete and rebuild every box, so it must come before BoxAt hands out a pointer.
    EnsureCurrent();
    const wxPoint point = event.GetPosition();
    const wxDateTime day = HitTest(point);
    if (day.IsValid())
    {
        SendDayEvent(LUA_EVENT_CALENDAR_DAY_CLICKED, day);
        // Kept for the release: OnLeftUp compares the drop day with it to tell a move from a
        // click.
        m_PressDate = day;
    }
    if (!HasEventBar())
        return EVENT_NONE;
    CItemScheduleEvent* box = BoxAt(point);
    if (!box)
        return EVENT_NONE;
    // The box's own handling goes first; a press it takes starts no drag.
    const eEventResult result = box->OnLeftDown(event);
    if (result != EVENT_NONE)
        return result;
    // Dragging is limited to the grid because CellDate and RepositionDragItem reckon with rows of
    // seven cells.
    if (WindowBool(&CConfig::m_ScheduleMouseInteraction, true) && m_Layout == LAYOUT_GRID &&
        InTopStrip(box->GetRect(), point))
    {
        m_DraggedBox = box;
        m_DragMoved = false;
        CreateDragItem();
        // The result is dropped on purpose: placing the image for the first time is not a move, so
        // m_DragMoved stays false.
        RepositionDragItem(point);
        m_PressPoint = point;
        return EVENT_REDRAW;
    }
    return EVENT_NONE;
}

eEventResult CItemCalendar::OnMouseMove(const wxMouseEvent& event)
{
    if (!HasEventBar())
        return EVENT_NONE;
    // Only the position is brought up to date here; a mouse move starts no gathering.
    AlignEventBoxes();
    const wxPoint point = event.GetPosition();
    if (m_DragImage)
    {
        // Leaving the calendar cancels the drag. A later release finds no image and moves nothing.
        if (!m_Rect.Contains(point))
        {
            DeleteDragItems();
            return EVENT_REDRAW;
        }
        // Moves within one cell need no redraw, as the image already stands there.
        if (RepositionDragItem(point))
        {
            m_DragMoved = true;
            return EVENT_REDRAW;
        }
        return EVENT_NONE;
    }
    CItemScheduleEvent* box = BoxAt(point);
    if (!box)
        return EVENT_NONE;
    const eEventResult result = box->OnMouseMove(event);
    if (result != EVENT_NONE)
        return result;
    // The conditions match those of OnLeftDown, so the cursor announces a drag just where one can
    // start.
    if (m_Window && WindowBool(&CConfig::m_ScheduleMouseInteraction, true) && m_Layout == LAYOUT_GRID &&
        InTopStrip(box->GetRect(), point))
        m_Window->SetCursor(wxCURSOR_SIZING, false);
    return EVENT_NONE;
}

eEventResult CItemCalendar::OnLeftUp(const wxMouseEvent& event)
{
    if (!HasEventBar())
        return EVENT_NONE;
    // A store that dropped items since the press cancels the drag: the
    // dragged component may be gone.
    EnsureCurrent();
    const wxPoint point = event.GetPosition();
    CItemScheduleEvent* box = BoxAt(point);
    const eEventResult boxResult = box ? box->OnLeftUp(event) : EVENT_NONE;
    // Without an image no drag is under way: none began, or it was cancelled, perhaps by a gather
    // in EnsureCurrent just now.
    if (!m_DragImage)
        return boxResult;
    const wxDateTime drop = HitTest(point);
    // Dragging away and back to the pressed day set m_DragMoved on the way, but it counts as no
    // move.
    if (drop.IsValid() && m_PressDate.IsValid() && drop.IsSameDate(m_PressDate))
        m_DragMoved = false;
    // The component and its occurrence are read before DeleteDragItems, which clears m_DraggedBox.
    CalendarComponent* component = m_DraggedBox ? m_DraggedBox->GetComponent() : nullptr;
    const wxDateTime occurrence = m_DraggedBox ? m_DraggedBox->GetOccurrence() : wxDateTime();
    DeleteDragItems();
    // The image has vanished, so at least a redraw is due even when nothing moves.
    const eEventResult result = CombineEventResult(EVENT_REDRAW, boxResult);
    if (!component || !component->m_Component || !m_DragMoved)
        return result;
    m_DragMoved = false;
    return MoveEvent(component, occurrence, point) ? EVENT_REDRAW_ALL : result;
}

// Moves the item to the day under the drop point, keeping its time of day and length. An
// occurrence from 10:30 to 12:00 on the 5th, dropped on the 8th, becomes 10:30 to 12:00 on the
// 8th. Returns false without touching the store when there is no start or no target day.
bool CItemCalendar::MoveEvent(CalendarComponent* component, const wxDateTime& grabbed, const wxPoint& drop)
{
    CCalendarManager* store = Store();
    if (!store)
        return false;
    wxDateTime start, end;
    bool allDay = false;
    CTimeConverter::GetStartAndEndTimes(component, start, end, allDay, false);
    if (!start.IsValid())
        return false;
    // An item without an end is treated as having no length, so its new end equals its new start.
    if (!end.IsValid())
        end = start;
    // A recurring item moves the grabbed occurrence at its own time of day.
    const wxDateTime occurrence = grabbed.IsValid() ? grabbed : start;
    const wxDateTime target = CellDate(drop);
    if (!target.IsValid())
        return false;
    wxDateTime newStart(target.GetDay(), target.GetMonth(), target.GetYear(), occurrence.GetHour(),
                        occurrence.GetMinute(), occurrence.GetSecond(), 0);
    // A date stays a date: an all-day task keeps DTSTART and DUE as dates.
    wxDateTime newEnd = newStart;
    // Whole days are counted for a date, not elapsed time: from the 3rd to the 5th is 2, so a drop
    // on the 10th ends on the 12th.
    if (allDay)
        CUtil::AddDays(newEnd, CCalendarManager::DifferenceInDays(start, end));
    else
        newEnd += end - start;
    return COccurrenceChange::MoveItem(store, component, occurrence, newStart, newEnd, allDay);
}

eEventResult CItemCalendar::OnLeftDoubleClick(const wxMouseEvent& event)
{
    EnsureCurrent();
    const wxPoint point = event.GetPosition();
    const wxDateTime day = HitTest(point);
    if (day.IsValid())
        SendDayEvent(LUA_EVENT_CALENDAR_DAY_DOUBLE_CLICKED, day);
    IItemServices* services = GetItemServices();
    const wxString key = WindowKey();
    // With event boxes a double click goes straight to a dialog: the one of the item under the
    // mouse, or a new event for an empty spot. The configured action below is not consulted.
    if (HasEventBar())
    {
        CItemScheduleEvent* box = BoxAt(point);
        CalendarComponent* component = box ? box->GetComponent() : nullptr;
        if (!day.IsValid() || !services)
            return EVENT_NONE;
        if (component && component->m_Component)
        {
            const wxString uid = CUtil::GetGUID(component->m_Component);
            // Tasks and events have separate dialogs, and the iCalendar component's kind decides
            // between them.
            if (icalcomponent_isa(component->m_Component) == ICAL_VTODO_COMPONENT)
                services->OpenTodoDialog(uid, static_cast<eTodoListSorting>(0), nullptr, key, wxString());
            else
                services->OpenEventDialog(uid, &day, true, key, nullptr);
        }
        else
            services->OpenEventDialog(wxString(), &day, true, key, nullptr);
        return EVENT_NONE;
    }

    // Action 3 does nothing and action 2 goes to the new event dialog. Other values pop up the
    // menu where there is one, and fall back to the dialog where there is none.
    const int action = WindowInt(&CConfig::m_DoubleClickCalendarAction, 0);
    if (action == 3)
        return EVENT_NONE;
    wxString scratch;
    CContextMenu* menu = GetContextMenu(point, scratch, action == 1);
    if (action != 2 && menu)
    {
        // The window pops the menu up on the control window, which carries
        // its commands out.
        if (m_Window)
            m_Window->PopupMenu(menu, point.x, point.y - 20);
        delete menu;
        return EVENT_NONE;
    }
    // Reached with action 2 or without a menu; the menu belongs to this method on both paths.
    delete menu;
    if (day.IsValid() && services)
        services->OpenEventDialog(wxString(), &day, true, key, nullptr);
    return EVENT_NONE;
}

eEventResult CItemCalendar::OnMouseWheel(const wxMouseEvent& event)
{
    return CItemMonth::StepDisplayMonth(m_LastWheelTime, event.GetWheelRotation(),
                                        WindowInt(&CConfig::m_CalendarWheelScroll, 0));
}

eEventResult CItemCalendar::OnKeyUp(const wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE)
        return EVENT_NONE;
    // Once the image is gone, the release that follows leaves the event where it was.
    DeleteDragItems();
    return EVENT_REDRAW;
}
