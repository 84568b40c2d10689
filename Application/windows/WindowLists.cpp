/*
 * Walks the windows of a skin set and hands the calendar name to the item lists in them,
 * descending through nested groups by recursion.
 */
#include "WindowLists.h"

#include "ItemGroup.h"
#include "ItemList.h"
#include "SkinData.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowTooltip.h"

namespace
{
template <class Items>
void ClearItems(const Items& items, const wxString& calendarName)
{
    for (CItem* item : items)
    {
        // An item that is neither a list nor a group is passed over.
        if (CItemList* list = dynamic_cast<CItemList*>(item))
            list->ClearEvents(calendarName);
        else if (CItemGroup* group = dynamic_cast<CItemGroup*>(item))
            ClearItems(group->GetItems(), calendarName);
    }
}

void ClearWindow(const CWindowContainer* window, const wxString& calendarName)
{
    if (window)
        ClearItems(window->GetItems(), calendarName);
}
} // namespace

void ClearListEvents(const SkinData* skins, const wxString& calendarName)
{
    if (!skins)
        return;
    for (const CWindowContainer* window : skins->m_Windows)
        ClearWindow(window, calendarName);
    // These three are single pointers outside the array; ClearWindow skips one that is null.
    ClearWindow(skins->m_Today, calendarName);
    ClearWindow(skins->m_Tooltip, calendarName);
    ClearWindow(skins->m_Alarm, calendarName);
}
