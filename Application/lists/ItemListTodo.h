#pragma once

#include "CalendarComponent.h"
#include "ItemList.h"

#include <wx/menu.h>
#include <wx/string.h>

#include <libical/ical.h>

// The task list. This header starts with the texts and the status menu that
// the tooltip window and the alarm list share with it (ItemListTodoTexts.cpp);
// the list itself joins it.
class CItemListTodo : public CItemList
{
public:
    // "None" for 0, "High" up to 4, "Medium" for 5, "Low" above (translated).
    static wxString GetPriorityText(int priority);
    // "None", "Needs Action", "In Progress", "Completed", "Cancelled"
    // (translated); empty for the statuses a task does not use.
    static wxString GetStatusText(icalproperty_status status);
    // Appends the status items of the task: None, Needs Action, In Progress
    // (one item, or a submenu of percentages), Completed, Completed to now
    // (recurring tasks that are due), Cancelled; the task's status checked.
    static void AddTaskStatusMenu(wxMenu* menu, CalendarComponent* task);
};
