// The manager's commands on the selected items: edit, delete, copy and move
// between calendars, change fields, the alarm and completion resets of the
// icon menus, and the selection commands.
#include "DialogNewManager.h"

#include "AlarmManager.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "ComponentListBox.h"
#include "Config.h"
#include "CoreServices.h"
#include "DialogMessage.h"
#include "PendingMoves.h"
#include "ShellApplication.h"
#include "ShellDialogs.h"
#include "SkinData.h"
#include "Util.h"
#include "WindowAlarm.h"

#include <wx/menu.h>

#include <deque>
#include <map>
#include <set>

namespace
{
// Each of these arrives as the integer of a command event: OnResetAlarm acts on the first three,
// OnResetStatus on the last, and both return without a change on other values.
enum
{
    ID_RESET_SNOOZE = 1137,
    ID_RESET_DISMISS = 1138,
    ID_DISMISS_NEXT = 1458,
    ID_RESET_COMPLETED = 1249,
};

// The test against this is strict: 10 selected items open without a question, 11 bring it up.
const int c_AskBeforeEditing = 10;

IShellApplication* Application()
{
    return GetShellApplication();
}

// Null when there is no application object or it has no calendar manager, so each command tests
// the result before it touches an item.
CCalendarManager* Store()
{
    IShellApplication* application = Application();
    return application ? application->GetCalendarManager() : nullptr;
}

void RedrawAll()
{
    if (IShellApplication* application = Application())
        application->RedrawAll(false, false);
}

// Flushes the store; true when it changed.
bool Flush(CCalendarManager* store)
{
    bool written = true;
    return store->FlushComponents(written);
}

// The plug-ins whose calendars live on a server.
bool IsOnlinePlugin(const wxString& plugin)
{
    // Names are compared whole and with case. A plug-in that is not listed here counts as local,
    // and CopyOrMove then moves to it without the warning about lost items.
    static const char* const c_Online[] = {"Network Shared Calendar", "Google Calendar", "Google Tasks",
                                           "Google Calendar (v3)", "CalDAV Calendar", "Remember The Milk",
                                           "Toodledo"};
    for (const char* name : c_Online)
        if (plugin == name)
            return true;
    return false;
}
} // namespace

// Walks breadth first from the given UIDs, so these come first in the result and their descendants
// follow level by level. With A selected, B and C under A and D under B, the result is A, B, C, D.
// With a null store the result is the given UIDs without repeats.
wxArrayString CDialogNewManager::WithSubTasks(CCalendarManager* store, const wxArrayString& uids)
{
    // Children by the UID their RELATED-TO names, read once for the whole
    // walk; each UID is taken once, so a cycle or a task that is its own
    // parent ends the walk.
    std::map<wxString, wxArrayString> children;
    if (store)
        for (CComponentMap::iterator it = store->m_Components.begin(); it != store->m_Components.end(); ++it)
        {
            icalcomponent* ical = it->second ? it->second->m_Component : nullptr;
            // Events are passed over even when they name a related item, so only tasks are ever
            // added as children.
            if (!ical || icalcomponent_isa(ical) != ICAL_VTODO_COMPONENT)
                continue;
            const wxString parent = CCalendarManager::PropertyText(ical, ICAL_RELATEDTO_PROPERTY);
            if (!parent.empty())
                children[parent].Add(it->first);
        }
    wxArrayString all;
    std::set<wxString> seen;
    std::deque<wxString> waiting(uids.begin(), uids.end());
    while (!waiting.empty())
    {
        const wxString uid = waiting.front();
        waiting.pop_front();
        // The insertion fails for a UID already taken. This also covers a selection that holds
        // both a parent and its child: the child is counted and deleted once.
        if (!seen.insert(uid).second)
            continue;
        all.Add(uid);
        std::map<wxString, wxArrayString>::const_iterator found = children.find(uid);
        if (found != children.end())
            for (const wxString& child : found->second)
                waiting.push_back(child);
    }
    return all;
}

void CDialogNewManager::OnButtonNew(wxCommandEvent&)
{
    OpenEditor(wxString());
}

void CDialogNewManager::OnButtonEdit(wxCommandEvent&)
{
    if (!listBox)
        return;
    // The UIDs are held in a local array, so the loop below does not depend on the selection
    // staying as it is while editors open.
    const wxArrayString uids = listBox->GetSelectedItemGuids();
    if (uids.size() > static_cast<size_t>(c_AskBeforeEditing) &&
        CDialogMessage::Question(this, _("Vantorelle"),
                                 _("Opening a lot of items for editing can take a long time. Are you sure you want "
                                   "to do this?")) != wxID_YES)
        return;
    for (const wxString& uid : uids)
        OpenEditor(uid);
}

void CDialogNewManager::OnButtonDelete(wxCommandEvent&)
{
    CCalendarManager* store = Store();
    if (!listBox || !store)
        return;
    const wxArrayString selected = listBox->GetSelectedItemGuids();
    if (selected.empty())
        return;
    // The question counts what goes: the selected items and their sub-tasks.
    wxArrayString uids = WithSubTasks(store, selected);
    // The number is that of the widened list: one selected task with two sub-tasks asks about 3
    // items.
    const wxString question = uids.size() == 1
                                  ? _("Do you want to delete the selected item?")
                                  : wxString::Format(_("Do you want to delete the selected %i items?"),
                                                     static_cast<int>(uids.size()));
    CConfig* config = GetCoreConfig();
    // Without a configuration the question is asked as well; only a setting that is switched off
    // skips it.
    if ((!config || config->m_ShowDeleteConfirmations.m_Value) &&
        CDialogMessage::Question(this, _("Vantorelle"), question) != wxID_YES)
        return;
    // Has to come before the deletion: a CRowBuilder keeps an iterator into the store's components
    // between its steps, and removing entries under it could leave that iterator invalid.
    StopListBuild();
    listBox->Remove(uids);
    UpdateToolbuttonStatus();
    // The array is also the answer: what it still holds after the call are the items that were not
    // deleted. The rows of all of them have already left the list, which is why the last step
    // refreshes it when some remain.
    store->DeleteComponents(uids);
    RedrawAll();
    if (uids.empty())
        return;
    CDialogMessage::Information(this, _("Unable to delete some items."),
                                uids.size() == 1
                                    ? _("The selected item is read only and cannot be deleted.")
                                    : wxString::Format(_("There were %i read only items which were not deleted."),
                                                       static_cast<int>(uids.size())));
    RefreshList(false);
}

void CDialogNewManager::OnButtonCopy(wxCommandEvent&)
{
    CopyOrMove(false);
}

void CDialogNewManager::OnButtonMove(wxCommandEvent&)
{
    CopyOrMove(true);
}

// Shared by both buttons. It offers the calendars that can take the items, writes a copy of each
// item to the chosen one, flushes, and for a move then registers which calendars are to give the
// item up.
void CDialogNewManager::CopyOrMove(bool move)
{
    CCalendarManager* store = Store();
    CConfig* config = GetCoreConfig();
    if (!listBox || !store)
        return;
    const wxArrayString uids = listBox->GetSelectedItemGuids();
    wxArrayString candidates;
    if (config)
        for (const wxString& name : config->m_CalendarNames)
        {
            CCalendarHandler* handler = store->FindHandler(name);
            if (!handler || !handler->m_Enabled)
                continue;
            const int flags = CUtil::GetHandlerFlags(handler, showTasks);
            // Two bits are needed together: 0x2, and 0x40 for tasks or 0x20 for events. With tasks
            // shown, flags of 0x42 pass while 0x22 or 0x40 alone do not.
            if ((flags & 0x2) && (flags & (showTasks ? 0x40 : 0x20)))
                candidates.Add(name);
        }
    if (candidates.empty())
    {
        CDialogMessage::Warning(this, _("Operation failed!"),
                                _("There are no calendars available that are able to store the items."));
        return;
    }
    ICoreServices* services = GetCoreServices();
    // Without core services the result is -1, which the range check below treats like no choice
    // made.
    const int chosen =
        services ? services->ShowSingleChoice(this,
                                              move ? _("Select the calendar where the items should be moved to:")
                                                   : _("Select the calendar where the items should be copied to:"),
                                              _("Calendar"), candidates, 0)
                 : -1;
    if (chosen < 0 || static_cast<size_t>(chosen) >= candidates.size())
        return;
    // Looked up again by name, since the list offered names only; a null result ends the command
    // before anything is written.
    CCalendarHandler* target = store->FindHandler(candidates[chosen]);
    if (!target)
    {
        CDialogMessage::Warning(this, _("Operation failed!"),
                                _("You need to select at least one calendar for the events."));
        return;
    }
    const wxString targets = target->m_Name + "\n";
    // Matters twice: a move to such a calendar needs a confirmation first, and the closing message
    // adds a note about the delay. A copy is not questioned, because its source stays.
    const bool online = IsOnlinePlugin(target->m_PluginName);
    if (move && online &&
        CDialogMessage::Question(
            this, _("Are you sure you want to do this?"),
            _("Moving items to an online calendar is not safe. If the destination calendar doesn't accept the "
              "items because of network problems or for some other reason you will lose all the moved "
              "events.\n\nSo, click \"Yes\" only if you are completely sure you know what you are doing.")) !=
            wxID_YES)
        return;

    // Every item is first written to the target, as a copy; a moved item
    // leaves its calendars only when the target confirmed that write.
    wxArrayString readOnly;
    // UID of each item to be moved, with the names of the calendars it has to leave. Nothing is
    // taken out of those calendars in this loop.
    std::vector<std::pair<wxString, wxArrayString>> moving;
    CHandlerArray calendars(1, target);
    int count = 0;
    for (const wxString& uid : uids)
    {
        CalendarComponent* item = store->GetComponent(uid);
        if (!item || !item->m_Component)
            continue;
        // Only the first calendar is asked whether it refuses writes. An item without calendars is
        // not locked, whatever its component says.
        const bool locked =
            !item->m_Calendars.empty() && ((item->m_Calendars[0] && item->m_Calendars[0]->RefusesWrites()) ||
                                           CUtil::IsReadOnly(item->m_Component, nullptr, true));
        if (locked)
            readOnly.Add(uid);
        // A locked item is still copied below, but it never enters the list of moves, so it stays
        // where it was.
        if (move && !locked)
        {
            wxArrayString sources;
            // The target must not be among the sources, or the move would take the item out of the
            // calendar it was just written to. An item in A and B that is moved to B leaves A
            // only; one that is in B alone gets no move entry.
            for (CCalendarHandler* calendar : item->m_Calendars)
                if (calendar && calendar != target)
                    sources.Add(calendar->m_Name);
            if (!sources.empty())
                moving.push_back(std::make_pair(uid, sources));
        }
        // Only the target is written: the item itself does not change.
        store->AddComponent(icalcomponent_new_clone(item->m_Component), calendars,
                            CCalendarManager::ADD_WRITE | CCalendarManager::ADD_COPY);
        count++;
    }
    // The moves are registered only after this. When the flush reports no change the command ends
    // here and every item keeps its calendars.
    if (!Flush(store))
        return;
    // Hands over the UID, the target to wait for and the calendars to leave; the removal itself is
    // not done in this method.
    for (const auto& item : moving)
        CPendingMoves::Get().Add(item.first, target->m_Name, item.second);

    wxString message = wxString::Format(move ? _("Moved %i items to these calendars:\n")
                                             : _("Copied %i items to these calendars:\n"),
                                        count) +
                       targets;
    if (online)
        message += "\n" + _("Important! Copying items to an online calendar takes some time so they won't be "
                            "available until after a while.");
    if (!readOnly.empty())
        message += "\n" + _("Some items were set as read-only and were copied instead moved.");
    CDialogMessage::Information(this, _("Operation finished!"), message);
    RefreshList(true);
    RedrawAll();
}

void CDialogNewManager::OnButtonChangeFields(wxCommandEvent&)
{
    CCalendarManager* store = Store();
    if (!listBox || !store)
        return;
    std::vector<CalendarComponent*> items;
    // A selected UID the store no longer knows is left out, so the dialog gets no null pointers.
    for (const wxString& uid : listBox->GetSelectedItemGuids())
        if (CalendarComponent* item = store->GetComponent(uid))
            items.push_back(item);
    // Any result other than 5100 ends the command without a flush or a refresh.
    if (GetShellDialogs()->ChangeFields(this, items, !showTasks) != 5100)
        return;
    if (Flush(store))
    {
        RefreshList(true);
        RedrawAll();
    }
}

// The event carries the item's UID as its string and the command as its integer. Resetting the
// snooze goes through the alarm window and the alarm manager by UID alone; the dismiss commands
// change the stored item and write it back.
void CDialogNewManager::OnResetAlarm(wxCommandEvent& event)
{
    const wxString uid = event.GetString();
    const int command = event.GetInt();
    IShellApplication* application = Application();
    CCalendarManager* store = Store();
    CAlarmManager* alarms = application ? application->GetAlarmManager() : nullptr;
    SkinData* skins = application ? application->GetSkinData() : nullptr;
    CWindowAlarm* alarmWindow = skins ? skins->m_Alarm : nullptr;
    if (command == ID_RESET_SNOOZE)
    {
        if (alarmWindow)
            alarmWindow->ResetSnooze(uid);
        // An invalid date replaces the snooze time. The item itself is not rewritten, so this
        // branch needs no flush.
        if (alarms)
            alarms->SetAlarmSnoozeTime(wxInvalidDateTime, uid);
        RefreshList(true);
        return;
    }
    if (command != ID_RESET_DISMISS && command != ID_DISMISS_NEXT)
        return;
    CalendarComponent* item = store ? store->GetComponent(uid) : nullptr;
    if (!item || !item->m_Component)
        return;
    // Starts out invalid, and ID_RESET_DISMISS passes it on like that. ID_DISMISS_NEXT fills in
    // the time of the item's first alarm: with that alarm at 09:00 the dismiss time becomes 09:00.
    wxDateTime dismiss;
    if (command == ID_DISMISS_NEXT)
    {
        // With no alarm to take a time from, the item is left alone; going on would pass the
        // invalid date and act as a reset.
        if (item->m_Alarms.empty() || !item->m_Alarms[0])
            return;
        dismiss = item->m_Alarms[0]->m_AlarmTime;
    }
    // Comes before the alarm update and the clone below, so that both work from the component as
    // this call leaves it.
    if (alarms)
        alarms->SetAlarmDismissTime(dismiss, item->m_Component, nullptr);
    CCalendarManager::UpdateAlarm(item);
    if (alarmWindow)
        alarmWindow->ExtractAlarmsFromComponents();
    // A clone is handed over because the item still holds its own component. It goes back to the
    // same calendars, overwriting the entry there.
    store->AddComponent(icalcomponent_new_clone(item->m_Component), item->m_Calendars,
                        CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
    Flush(store);
    RedrawAll();
    RefreshList(true);
}

void CDialogNewManager::OnResetStatus(wxCommandEvent& event)
{
    if (event.GetInt() != ID_RESET_COMPLETED)
        return;
    CCalendarManager* store = Store();
    CalendarComponent* item = store ? store->GetComponent(event.GetString()) : nullptr;
    if (!item || !item->m_Component)
        return;
    // The changes are made on a clone, so the stored component stays as it was until AddComponent
    // replaces it.
    icalcomponent* clone = icalcomponent_new_clone(item->m_Component);
    CUtil::RemoveProperty(clone, ICAL_COMPLETED_PROPERTY);
    const wxDateTime now = CClock::Now();
    // Stamped on the same clone, so the removal and its time are stored together; the rows show
    // this property as their modified time.
    CUtil::SetProperty(clone, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);
    store->AddComponent(clone, item->m_Calendars, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
    Flush(store);
    RedrawAll();
    RefreshList(true);
}

// The selection commands all end by updating the tool buttons, whose state has to follow the new
// selection.
void CDialogNewManager::OnMenuSelectAll(wxCommandEvent&)
{
    if (listBox)
        listBox->SelectAll();
    UpdateToolbuttonStatus();
}

void CDialogNewManager::OnMenuSelectNone(wxCommandEvent&)
{
    if (listBox)
        listBox->DeselectAll();
    UpdateToolbuttonStatus();
}

void CDialogNewManager::OnMenuSelectToggle(wxCommandEvent&)
{
    if (listBox)
        listBox->ToggleSelection();
    UpdateToolbuttonStatus();
}

void CDialogNewManager::OnMenuSelectDuplicates(wxCommandEvent&)
{
    if (listBox)
        listBox->SelectDuplicates();
    UpdateToolbuttonStatus();
}

// The menu item holds the state and the list is set to match it. The selection does not change, so
// the tool buttons are not updated.
void CDialogNewManager::OnMenuShowDescriptions(wxCommandEvent&)
{
    if (showDescriptionsItem && listBox)
        listBox->SetShowDescriptions(showDescriptionsItem->IsChecked());
}
