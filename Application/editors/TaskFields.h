#pragma once

// The task's own fields as the task editor and the bulk field-change dialog
// show them: the entries of the status and priority choices and what each
// entry writes.

#include <libical/ical.h>

namespace TaskFields
{
// Status entries: 0 none, 1 Needs Action, 2 In Process, 3 Completed,
// 4 Cancelled.
int StatusEntry(icalproperty_status status);
icalproperty_status StatusOfEntry(int entry);
// Priority entries: 0 none, 1 low, 2 medium, 3 high. iCalendar counts 1 as
// the highest and 9 as the lowest priority, 0 as none.
int PriorityEntry(int priority);
int PriorityOfEntry(int entry);
// Writes the status of the entry (with the percentage for In Process and
// the completion date for Completed, in the zone's terms). A task counts as
// completed while it has a completion date, so any other status removes it.
void SetStatus(icalcomponent* component, int entry, int percent, icaltimezone* zone);
} // namespace TaskFields
