#pragma once

#include "CalendarComponent.h"
#include "Config.h"
#include "Registered.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/variant.h>

class CCalendarManager;
class CTaskManager;
class IItemWindow;
struct Action;
struct TooltipClient;

// The control window's menu context: what the commands of a pop-up menu act
// on. An item writes it just before it shows its menu (or before it opens
// an editor on a double click); the commands only read it.
struct ItemMenuContext
{
    // UIDs the menu was built for; command ids 200 + i and 300 + i act on
    // entry i, most item commands on the first.
    wxArrayString m_MenuGUIDs;
    // The day the menu was opened on; invalid means none.
    wxDateTime m_MenuDate;
    // Skin name and window id of the window whose menu was opened (the key
    // of the per-window settings a list command changes).
    wxString m_MenuWindow;
    wxString m_MenuSkin;
    // The task-list grouping and group value a new task joins.
    eTodoListSorting m_MenuGrouping = static_cast<eTodoListSorting>(9);
    wxVariant m_MenuGroupValue;
    // The window reference for new items: skin name, "::", window id.
    wxString m_MenuText;
};

// What items need of the application and its control window: the displayed
// month, the loaded skin set's tooltip window, the menu context, the
// editors and the stores. The application implements it and registers
// itself at start-up; tests register a fake. Without one, items show the
// current month, make no tooltips and open nothing.
//
// Actions that an item posts (command event 2000) go to the control window
// of ICoreServices (CItem::PostAction), not through this interface.
// Main thread only.
class IItemServices
{
public:
    virtual ~IItemServices() = default;

    // ---- displayed month ----

    // The application's displayed month: the first day of a month at
    // midnight.
    virtual wxDateTime GetDisplayDate() const = 0;
    // Sets the displayed month to the date's month (day 1, midnight); no
    // redraw.
    virtual void SetDisplayMonth(const wxDateTime& date) = 0;

    // ---- tooltip window of the loaded skin set ----

    // False while no skin set or no tooltip window exists; the other calls
    // then do nothing (CreateTooltip gives null).
    virtual bool HasTooltipWindow() const = 0;
    // The record being shown or waiting to be shown; null when none.
    virtual TooltipClient* GetCurrentTooltip() const = 0;
    // Stops the tooltip window's timers, hides it, forgets its record and
    // lowers its enable count by one.
    virtual void DisableTooltip() = 0;
    // With reset the enable count becomes 0; otherwise it rises by one.
    virtual void EnableTooltip(bool reset) = 0;
    // A new record (owned by the caller) with one entry per component shown
    // for the date, for a rectangle of the window; null when nothing would
    // show.
    virtual TooltipClient* CreateTooltip(CComponentArray& components, IItemWindow* window, const wxRect& rect,
                                         const wxDateTime& date) = 0;
    // The same with one entry per occurrence, each with its own times (a
    // series may have several on one day). Without its own, the items' own
    // times.
    virtual TooltipClient* CreateOccurrenceTooltip(const CDayOccurrenceArray& occurrences, IItemWindow* window,
                                                   const wxRect& rect, const wxDateTime& date)
    {
        CComponentArray components;
        for (const DayOccurrence& occurrence : occurrences)
            components.push_back(occurrence.m_Item);
        return CreateTooltip(components, window, rect, date);
    }

    // ---- control window ----

    // The menu context that the next menu command reads; null when there
    // is no control window.
    virtual ItemMenuContext* GetMenuContext() = 0;
    // Sets the menu context's date (logged at debug level).
    virtual void SetMenuDate(const wxDateTime& date) = 0;
    // Raises the editor already open for the UID, or opens the event
    // editor for the stored item; an empty UID opens a new event for the
    // date (null: none), dateOnly meaning that the editor proposes the time
    // itself. The window reference limits the calendars a new event is
    // offered. A valid end sets the new event's end.
    virtual void OpenEventDialog(const wxString& uid, const wxDateTime* date, bool dateOnly,
                                 const wxString& windowReference, const wxDateTime* end) = 0;
    // The same for tasks; an empty UID opens a new task preset by the key
    // and value (null: none), as a sub-task of parentUid when not empty.
    virtual void OpenTodoDialog(const wxString& uid, eTodoListSorting presetKey, const wxVariant* presetValue,
                                const wxString& windowReference, const wxString& parentUid) = 0;
    // Runs the action at once (the caller keeps it).
    virtual void ExecuteAction(const Action* action) = 0;

    // ---- stores ----

    // Null while they do not exist.
    virtual CCalendarManager* GetCalendarManager() const = 0;
    virtual CTaskManager* GetTaskManager() const = 0;
};

inline IItemServices* GetItemServices()
{
    return CRegistered<IItemServices>::Get();
}

inline void SetItemServices(IItemServices* services)
{
    CRegistered<IItemServices>::Set(services);
}
