// The task texts and the status menu that other lists and the tooltip
// window share with the task list.
#include "ItemListTodo.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "CommandIds.h"
#include "ContextMenu.h"
#include "PropertyIndex.h"
#include "TimeConverter.h"
#include "Util.h"

#include <wx/intl.h>

// Fills the entry's cached fields from its calendar record, once per entry. The hierarchy pass
// calls this for each entry that has a component, before it looks at UIDs and parents.
void CItemListTodo::ReadTask(SortableTodoItem* entry)
{
    if (entry->m_TaskRead)
        return;
    // Set before the checks below, so an entry without a component is not tried again on every
    // later call.
    entry->m_TaskRead = true;
    CalendarComponent* task = entry->m_Component;
    if (!task || !task->m_Component)
        return;
    icalcomponent* component = task->m_Component;
    // One walk over the task's properties serves every lookup below.
    CPropertyIndex index(component);
    // A UID that is already filled in is kept; only an empty one is looked up in the component.
    if (entry->m_Uid.empty())
        entry->m_Uid = CUtil::GetGUID(component);
    // The fields are reset before their lookups, so that a task without the property ends with an
    // empty text or 0 and not with an older value. An empty parent UID is what makes a task
    // top-level in OrganizeSome.
    entry->m_ParentUid.clear();
    CUtil::GetProperty(component, ICAL_RELATEDTO_PROPERTY, entry->m_ParentUid);
    entry->m_Status = CCalendarManager::GetComponentStatus(task);
    entry->m_Priority = 0;
    CUtil::GetProperty(component, ICAL_PRIORITY_PROPERTY, entry->m_Priority);
    entry->m_Due = CCalendarManager::CalculateDueTime(component, CTimeConverter::FindTimeZone(task));
    entry->m_Url.clear();
    CUtil::GetProperty(component, ICAL_URL_PROPERTY, entry->m_Url);
}

// iCalendar counts 1 as the highest priority and 9 as the lowest, with 0 for undefined. So 4 gives
// High, 5 gives Medium and 6 to 9 give Low.
wxString CItemListTodo::GetPriorityText(int priority)
{
    if (priority == 0)
        return _("None");
    if (priority <= 4)
        return _("High");
    if (priority == 5)
        return _("Medium");
    return _("Low");
}

// Statuses that iCalendar defines for events and journals, such as CONFIRMED or DRAFT, read as
// None here; a value outside the listed ones gives an empty text.
wxString CItemListTodo::GetStatusText(icalproperty_status status)
{
    switch (status)
    {
    case ICAL_STATUS_NONE:
    case ICAL_STATUS_X:
    case ICAL_STATUS_TENTATIVE:
    case ICAL_STATUS_CONFIRMED:
    case ICAL_STATUS_DRAFT:
    case ICAL_STATUS_FINAL:
        return _("None");
    case ICAL_STATUS_COMPLETED:
        return _("Completed");
    case ICAL_STATUS_NEEDSACTION:
        return _("Needs Action");
    case ICAL_STATUS_CANCELLED:
        return _("Cancelled");
    case ICAL_STATUS_INPROCESS:
        return _("In Progress");
    default:
        return wxString();
    }
}

void CItemListTodo::AddTaskStatusMenu(wxMenu* menu, CalendarComponent* task)
{
    if (!menu || !task || !task->m_Component)
        return;
    icalcomponent* component = task->m_Component;
    const icalproperty_status status = CCalendarManager::GetComponentStatus(task);
    // Stays 0 unless the task is in progress, so the percentage of a completed or cancelled task
    // is not looked at.
    int percent = 0;
    if (status == ICAL_STATUS_INPROCESS)
        CUtil::GetProperty(component, ICAL_PERCENTCOMPLETE_PROPERTY, percent);

    wxMenuItem* none =
        CContextMenu::AppendMenuItem(menu, ID_STATUS_NONE, _("None"), wxEmptyString, wxEmptyString, true, nullptr);
    wxMenuItem* needsAction = CContextMenu::AppendMenuItem(menu, ID_STATUS_NEEDS_ACTION, _("Needs Action"),
                                                           wxEmptyString, wxEmptyString, true, nullptr);

    // Calendars that keep no percentages offer one "In Progress" item.
    int flags = -1;
    // Starting from all bits set, the AND keeps only the bits that every calendar of the task has.
    // One calendar without the bit is enough to bring the percentage submenu, and so is a result
    // that is still -1.
    for (const CCalendarHandler* calendar : task->m_Calendars)
        flags &= CUtil::GetHandlerFlags(calendar, true);
    if (!task->m_Calendars.empty() && flags != -1 && (flags & 0x800000))
    {
        wxMenuItem* item = CContextMenu::AppendMenuItem(menu, ID_STATUS_IN_PROGRESS, _("In Progress"),
                                                        wxEmptyString, wxEmptyString, true, nullptr);
        item->Check(status == ICAL_STATUS_INPROCESS);
    }
    else
    {
        wxMenu* percentages = new wxMenu();
        // Eleven items, 0% to 100%, take the ids from ID_STATUS_IN_PROGRESS to
        // ID_STATUS_IN_PROGRESS + 10, so these must stay clear of other commands.
        for (int i = 0; i <= 10; ++i)
        {
            wxMenuItem* item =
                CContextMenu::AppendMenuItem(percentages, ID_STATUS_IN_PROGRESS + i, wxString::Format("%i%%", 10 * i),
                                             wxEmptyString, wxEmptyString, true, nullptr);
            // Integer division picks the step below: 47 percent checks the 40% item, and 100
            // percent the last one.
            item->Check(status == ICAL_STATUS_INPROCESS && percent / 10 == i);
        }
        CContextMenu::AppendSubMenu(menu, _("In Progress"), wxEmptyString, percentages);
    }

    wxMenuItem* completed = CContextMenu::AppendMenuItem(menu, ID_STATUS_COMPLETED, _("Completed"), wxEmptyString,
                                                         wxEmptyString, true, nullptr);
    if (icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY))
    {
        const wxDateTime due = CCalendarManager::CalculateDueTime(component, CTimeConverter::FindTimeZone(task));
        // Only a repeating task gets here. The item is offered when the due time has been reached,
        // or when there is none.
        if (!due.IsValid() || !due.IsLaterThan(CClock::Now()))
            CContextMenu::AppendMenuItem(menu, ID_STATUS_COMPLETED_NOW, _("Completed to now"), wxEmptyString,
                                         wxEmptyString, false, nullptr);
    }
    wxMenuItem* cancelled = CContextMenu::AppendMenuItem(menu, ID_STATUS_CANCELLED, _("Cancelled"), wxEmptyString,
                                                         wxEmptyString, true, nullptr);
    if (status == ICAL_STATUS_COMPLETED)
        completed->Check(true);
    else if (status == ICAL_STATUS_NEEDSACTION)
        needsAction->Check(true);
    else if (status == ICAL_STATUS_CANCELLED)
        cancelled->Check(true);
    else if (status != ICAL_STATUS_INPROCESS)
        // No status of a task's own (as the task list's status text says).
        none->Check(true);
}
