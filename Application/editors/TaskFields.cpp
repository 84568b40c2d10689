/*
 * Maps the entries of the status and priority choices to iCalendar values and back, and writes a
 * chosen status into a component.
 */
#include "TaskFields.h"

#include "CalendarManager.h"
#include "Util.h"

namespace TaskFields
{
int StatusEntry(icalproperty_status status)
{
    switch (status)
    {
    case ICAL_STATUS_NEEDSACTION:
        return 1;
    case ICAL_STATUS_INPROCESS:
        return 2;
    case ICAL_STATUS_COMPLETED:
        return 3;
    case ICAL_STATUS_CANCELLED:
        return 4;
    default:
        return 0;
    }
}

icalproperty_status StatusOfEntry(int entry)
{
    static const icalproperty_status statuses[] = {ICAL_STATUS_NONE, ICAL_STATUS_NEEDSACTION, ICAL_STATUS_INPROCESS,
                                                   ICAL_STATUS_COMPLETED, ICAL_STATUS_CANCELLED};
    return entry >= 0 && entry < 5 ? statuses[entry] : ICAL_STATUS_NONE;
}

int PriorityEntry(int priority)
{
    if (priority == 0)
        return 0;
    if (priority == 5)
        return 2;
    if (priority > 5)
        return 1;
    // Priorities 1 to 4 end here. The way back is coarser: 3 shows as entry 3, which
    // PriorityOfEntry turns into 1.
    return 3;
}

int PriorityOfEntry(int entry)
{
    static const int priorities[] = {0, 9, 5, 1};
    return entry >= 0 && entry < 4 ? priorities[entry] : 0;
}

void SetStatus(icalcomponent* component, int entry, int percent, icaltimezone* zone)
{
    CCalendarManager::SetComponentStatus(component, StatusOfEntry(entry), percent, wxInvalidDateTime, zone);
    // An entry out of range passes ICAL_STATUS_NONE above and loses the completion date here, just
    // as entry 0 does.
    if (entry != 3)
        CUtil::RemoveProperty(component, ICAL_COMPLETED_PROPERTY);
}
} // namespace TaskFields
