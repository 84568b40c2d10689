// The month calendar's day menu: edit, move, dismiss, delete and create the
// items of a day. The control window carries the commands out; the calendar
// leaves it the day, the window and the UIDs the commands act on.

#include "ItemCalendar.h"

#include "CalendarManager.h"
#include "CommandIds.h"
#include "ContextMenu.h"
#include "ItemScheduleEvent.h"
#include "ItemServices.h"
#include "Skin.h"
#include "StoreServices.h"

#include <wx/intl.h>
#include <wx/variant.h>

namespace
{
// The earliest alarm still to come; invalid when none is.
wxDateTime NextAlarmTime(const CalendarComponent* component)
{
    wxDateTime next;
    for (const CalendarComponentAlarm* alarm : component->m_Alarms)
    {
        // The first valid alarm is taken because next starts out invalid; after that only an
        // earlier one replaces it. The clock plays no part: the result is the smallest valid time
        // in m_Alarms.
        if (alarm->m_AlarmTime.IsValid() && (!next.IsValid() || alarm->m_AlarmTime < next))
            next = alarm->m_AlarmTime;
    }
    return next;
}
} // namespace

// With always set to false, a day without items gives no menu.
CContextMenu* CItemCalendar::GetContextMenu(const wxPoint& point, wxString& text)
{
    return GetContextMenu(point, text, false);
}

// The steps are: store the window in the menu context, find the day under the point, then build
// one entry per item and the two "New" entries. The result is null for an empty day unless always
// is set, and also where the event bar or a point outside the days leads to no box.
CContextMenu* CItemCalendar::GetContextMenu(const wxPoint& point, wxString& text, bool always)
{
    EnsureCurrent();
    IItemServices* services = GetItemServices();
    ItemMenuContext* context = services ? services->GetMenuContext() : nullptr;
    if (context)
    {
        // These fields are filled before the first return, so a menu that comes from a box below
        // also finds its window here.
        context->m_MenuText = WindowKey();
        context->m_MenuWindow = WindowId();
        context->m_MenuSkin = m_Skin ? m_Skin->GetSkinName() : wxString();
    }
    const wxDateTime day = HitTest(point);
    if (day.IsValid() && services)
    {
        services->SetMenuDate(day);
        if (context)
        {
            context->m_MenuGrouping = static_cast<eTodoListSorting>(9);
            context->m_MenuGroupValue = wxVariant(day);
        }
    }
    if (HasEventBar() || !day.IsValid())
    {
        // Here the box under the point supplies the menu, and the UID list in the context is not
        // written.
        CItemScheduleEvent* box = BoxAt(point);
        return box ? box->GetContextMenu(point, text) : nullptr;
    }

    CComponentArray items = GetComponentsForDay(day);
    // "Delete all" acts on every item of the day, also those the menu has no
    // room for.
    wxArrayString allUids;
    // The UIDs must be collected before the list is cut to c_MaxMenuItems, or "Delete all" would
    // miss the items beyond it.
    for (CalendarComponent* item : items)
        allUids.Add(CUtil::GetGUID(item->m_Component));
    // The edit ids (200 + i) must stay below the delete ids (300 + i).
    if (items.size() > static_cast<size_t>(c_MaxMenuItems))
        items.resize(c_MaxMenuItems);
    // With always set, an empty day goes on and gets just "New event" and "New task".
    if (items.empty() && !always)
        return nullptr;

    const bool formatting = !WindowBool(&CConfig::m_DisableTextFormatting, false);
    wxArrayString briefs;
    for (CalendarComponent* item : items)
        briefs.Add(CUtil::GetBriefText(item->m_Component, true, formatting));
    auto shown = [](const wxString& brief) { return brief.empty() ? wxString(_("*Empty*")) : brief; };

    CContextMenu* menu = new CContextMenu;
    // Entry i stands for UID i in allUids: both lists have the same order, and the cut above
    // removes only the tail. Sorting one of them alone would make the commands act on the wrong
    // item.
    for (size_t i = 0; i < items.size(); i++)
        CContextMenu::AppendMenuItem(menu, ID_EDIT_ITEM_FIRST + static_cast<int>(i),
                                     wxString::Format(_("Edit \"%s\""), shown(briefs[i])), "pencil.png", wxString(),
                                     false, nullptr);
    // A single item gets its commands directly in the menu; two or more share a "Delete" submenu,
    // without the move and dismiss commands.
    if (items.size() == 1)
    {
        CalendarComponent* item = items[0];
        if (CCalendarManager::IsMovable(item->m_Component))
            CContextMenu::AppendMenuItem(menu, ID_MOVE_TO_NEXT_DAY, _("Move to next day"), "move.png", wxString(),
                                         false, nullptr);
        const wxDateTime alarm = NextAlarmTime(item);
        if (alarm.IsValid())
        {
            IStoreServices* store = GetStoreServices();
            const wxDateTime dismissed = store ? store->GetAlarmDismissTime(item) : wxDateTime();
            // A dismissal counts only if it is not older than the alarm. For an alarm at 10:00,
            // one dismissed at 09:00 still offers the command, one dismissed at 10:00 does not.
            // Without a store the time is invalid and the command is offered.
            if (!dismissed.IsValid() || dismissed < alarm)
            {
                menu->AppendSeparator();
                CContextMenu::AppendMenuItem(menu, ID_DISMISS_ALARM, _("Dismiss alarm"), "accept.png", wxString(),
                                             false, nullptr);
            }
        }
        menu->AppendSeparator();
        CContextMenu::AppendMenuItem(menu, ID_DELETE_ITEM_FIRST, wxString::Format(_("Delete \"%s\""), briefs[0]),
                                     "delete.png", wxString(), false, nullptr);
    }
    else if (items.size() > 1)
    {
        menu->AppendSeparator();
        wxMenu* remove = new wxMenu;
        for (size_t i = 0; i < items.size(); i++)
            CContextMenu::AppendMenuItem(remove, ID_DELETE_ITEM_FIRST + static_cast<int>(i), shown(briefs[i]),
                                         "delete.png", wxString(), false, nullptr);
        remove->AppendSeparator();
        CContextMenu::AppendMenuItem(remove, ID_DELETE_ALL, _("Delete all"), "delete_all.png", wxString(), false,
                                     nullptr);
        CContextMenu::AppendSubMenu(menu, _("Delete"), "delete.png", remove);
    }
    // An empty day has nothing above the "New" entries to separate.
    if (!items.empty())
        menu->AppendSeparator();
    CContextMenu::AppendMenuItem(menu, ID_NEW_EVENT, _("New event"), "add.png", wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(menu, ID_NEW_TODO, _("New task"), "add.png", wxString(), false, nullptr);

    // The list is handed over only once the day's own menu is complete; the earlier returns leave
    // the previous one in place.
    if (context)
        context->m_MenuGUIDs = allUids;
    return menu;
}
