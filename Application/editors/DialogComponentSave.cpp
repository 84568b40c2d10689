// The editor's way out: OK, Save, Close, Cancel, Delete, Print and Save To
// File, the question about unsaved changes, the location history, the wait
// for the calendars' write reports, the information rows and the states of
// the commands.
#include "DialogComponent.h"

#include "AlarmManager.h"
#include "BitmapPanel.h"
#include "CalendarComponent.h"
#include "CalendarManager.h"
#include "Config.h"
#include "CoreServices.h"
#include "EditConflict.h"
#include "EditorServices.h"
#include "CustomEvent.h"
#include "Log.h"
#include "OccurrenceChange.h"
#include "PluginManager.h"
#include "SaveQuestion.h"
#include "ShellApplication.h"
#include "StoreServices.h"
#include "TimeConverter.h"
#include "WindowImplOSX.h"
#include "iCalendarHandler.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// The pointer belongs to the string passed in, so it may be used only while that string lives
// unchanged. The callers here pass it straight into a log call.
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// A stored task whose saved copy takes it back from completed: the alarms
// its completion dismissed ring again where they are still ahead.
void TakeBackCompletion(CCalendarManager* store, icalcomponent* component)
{
    // Needs the alarm manager and the stored copy. With either missing, as for an item not stored
    // yet, nothing is taken back.
    IShellApplication* application = GetShellApplication();
    CAlarmManager* alarms = application ? application->GetAlarmManager() : nullptr;
    CalendarComponent* stored = store && component ? store->GetComponent(CUtil::GetGUID(component)) : nullptr;
    if (alarms && stored)
        alarms->TakeBackCompletion(stored, component);
}

// The overridden occurrences of a series, copied for the stored copy of the
// series under its UID and into its calendars. An override whose occurrence
// the copy does not have (its times or rule differ) stays behind.
void CopyExceptions(CCalendarManager* store, const wxString& series, const wxString& copy)
{
    // The copy must already be in the store, since its calendars and its times are read from
    // there.
    CalendarComponent* copied = store ? store->GetComponent(copy) : nullptr;
    if (!copied || !copied->m_Component)
        return;
    const CComponentArray exceptions = store->GetExceptions(series);
    if (exceptions.empty())
        return;
    // The start, or for a task without one the due time, anchors the count of the copy's
    // occurrences below.
    wxDateTime start, end;
    bool allDay = false;
    CTimeConverter::GetStartAndEndTimes(copied, start, end, allDay, false);
    // A task without a start counts its occurrences by their due times.
    const wxDateTime anchor = start.IsValid() ? start : end;
    icaltimezone* zone = CTimeConverter::FindTimeZone(copied);
    bool added = false;
    for (CalendarComponent* exception : exceptions)
    {
        // RECURRENCE-ID names the occurrence an override replaces. It is read in the copy's time
        // zone so that it can be compared with the occurrences worked out for the copy.
        icalproperty* id = icalcomponent_get_first_property(exception->m_Component, ICAL_RECURRENCEID_PROPERTY);
        const wxDateTime when =
            id ? CTimeConverter::DateTimeFromIcalTime(CTimeConverter::GetPropertyTime(id), zone) : wxDateTime();
        std::vector<wxDateTime> occurrences;
        bool recurs = false;
        // An override without a RECURRENCE-ID, or a copy with neither start nor due time, cannot
        // be matched to an occurrence and is skipped.
        if (!when.IsValid() || !anchor.IsValid())
            continue;
        // The window is one millisecond long, so it can only find an occurrence at exactly the
        // override's time. If the series ran at 09:00 and the copy runs at 10:00, an override for
        // 09:00 finds nothing and is left out.
        CCalendarManager::CalculateOwnOccurrences(copied, anchor, when, when + wxTimeSpan::Milliseconds(1),
                                                  occurrences, nullptr, nullptr, recurs);
        if (std::find(occurrences.begin(), occurrences.end(), when) == occurrences.end())
            continue;
        if (icalcomponent* occurrence = COccurrenceChange::CopyUnder(exception->m_Component, copy))
        {
            store->AddComponent(occurrence, copied->m_Calendars,
                                CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
            added = true;
        }
    }
    bool written = true;
    // One flush after the loop covers all the overrides added, and none is made when nothing was
    // added.
    if (added)
        store->FlushComponents(written);
}
} // namespace

// ---- OK, save, store ----

void CDialogComponent::OnOK(wxCommandEvent& event)
{
    // A read-only item, or one that ends before it starts, is not saved,
    // however the command came.
    if (!CommitTypedDates() || IsLocked() || m_EndBeforeStart || m_WriteWait.IsWaiting())
    {
        EnableMenuItems();
        return;
    }
    // A stored item the user did not change is not written again: a new
    // SEQUENCE and new stamps would tell everyone of a change there was not.
    if (m_DeleteAllowed && !m_Uid.empty() && m_Changes == 0)
    {
        // With no changes SaveChanges returns 5104, so this closes the editor without a question.
        wxCommandEvent close;
        OnCancel(close);
        return;
    }
    if (m_OkButton)
        m_OkButton->Disable();
    if (GetSelectedCalendars().empty())
    {
        // Only chooses between the two messages: it turns true once one configured calendar is
        // enabled and accepts this kind of item. The user is then told to pick a calendar rather
        // than to create one.
        bool any = false;
        CConfig* config = EditorConfig();
        CCalendarManager* store = EditorStore();
        if (config && store)
            for (const wxString& name : config->m_CalendarNames)
            {
                CCalendarHandler* handler = store->FindHandler(name);
                any = any || (handler && handler->m_Enabled &&
                              handler->IsValidCalendar(CUtil::GetHandlerFlags(handler, m_IsTodo),
                                                       static_cast<int>(m_KindMask)));
            }
        const wxString message =
            any ? _("There is no calendar selected for the item. Please choose the calendar where you want to store "
                    "the item.")
                : _("There are no valid calendars where the item can be saved. You need to go to the options and "
                    "create a new calendar for the item. Note that some calendars do not support both events and "
                    "tasks.");
        if (ICoreServices* services = GetCoreServices())
            services->ShowWarning(this, _("Unable to save the item."), message);
        return;
    }

    // OnSave reports back through these two flags, so what an earlier attempt left in them must be
    // cleared before they are read below.
    m_WriteRefused = false;
    m_EditDropped = false;
    OnSave(event);
    if (m_EditDropped)
    {
        CloseWindow();
        return;
    }
    // A calendar that refused the item at once (it cannot be written) keeps
    // the editor open: closing it would lose the change.
    if (m_WriteRefused)
    {
        // A nonzero value keeps the edit alive: the next OK does not take the shortcut for
        // unchanged items, and closing asks about saving.
        m_Changes = CHANGE_FIELDS;
        EnableMenuItems();
        return;
    }
    // With the option on, the editor stays open and disabled until the calendars report, and
    // SetEventWritten closes it. Otherwise it closes now; the save has set m_Changes to zero, so
    // OnCancel has no question to ask.
    CConfig* config = EditorConfig();
    if (config && config->m_KeepEditorOpenDuringUpdate.m_Value)
        WaitForWrite();
    else
    {
        wxCommandEvent close;
        OnCancel(close);
    }
}

// Takes over the component: it is freed here when no calendar is found, and otherwise goes to the
// store and is not touched again. Failure is reported through m_WriteRefused, which the callers
// read.
void CDialogComponent::AddComponent(icalcomponent* component)
{
    CCalendarManager* store = EditorStore();
    CHandlerArray calendars;
    // Selected names without a handler are skipped. The item is refused only when no name is left,
    // so one unknown calendar among several does not stop the save.
    if (store)
        for (const wxString& name : CUtil::ParseStrings(GetSelectedCalendars(), L";", false))
            if (CCalendarHandler* handler = store->FindHandler(name))
                calendars.push_back(handler);
    if (calendars.empty())
    {
        if (ICoreServices* services = GetCoreServices())
            services->ShowWarning(this, "Vantorelle",
                                  _("Unable to find any calendar handlers for the event. The event was not saved."));
        icalcomponent_free(component);
        m_WriteRefused = true;
        return;
    }
    store->AddComponent(component, calendars, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
    bool written = true;
    store->FlushComponents(written);
    // A failed flush leaves its reason in m_WriteFailure. The case above needs none, as the user
    // has already seen a warning.
    if (!written)
    {
        m_WriteRefused = true;
        m_WriteFailure = _("The calendar refused to store the item. The changes were not saved.");
    }
}

// Does the bookkeeping around a save and writes no item itself: SaveItem stores the item first and
// then calls this. After a refusal the choices and the location are still remembered, but the
// editor is not marked as saved.
void CDialogComponent::OnSave(wxCommandEvent&)
{
    m_Saving = true;
    CConfig* config = EditorConfig();
    // Only a new item's choices are remembered. This has to come before m_DeleteAllowed is set
    // below; after a refused save the flag stays unset, so the next attempt remembers them again.
    if (config && !m_DeleteAllowed)
    {
        config->m_SelectedCategories.m_Value = GetSelectedCategories();
        config->m_SelectedCalendars.m_Value = GetSelectedCalendars();
        config->Save(false);
    }
    const wxString location = FieldText(m_Location);
    if (config && !location.empty())
    {
        // The older list is passed in beside the counted one and then emptied, so its entries are
        // handed over only once.
        config->m_PreviousLocationsWithCount.m_Value = EditorRules::AddLocation(
            config->m_PreviousLocationsWithCount.m_Value, config->m_PreviousLocations.m_Value, location,
            config->m_PreviousLocationMode.m_Value, config->m_PreviousLocationCount.m_Value);
        config->m_PreviousLocations.m_Value.clear();
        config->Save(false);
    }
    // Marks the item as stored and unchanged. After a refusal all of this is left alone, so the
    // changes still count as unsaved.
    if (!m_WriteRefused)
    {
        m_DeleteAllowed = true;
        m_Changes = 0;
        m_WriteFailure.clear();
        // The stored item now holds what the fields show.
        m_Loaded = true;
        RememberShown();
    }
    EnableMenuItems();
    if (ICoreServices* services = GetCoreServices())
        PostCustomEvent(services->GetControlWindow(), CUSTOM_EVENT_REDRAW_ALL, wxString());
    m_Saving = false;
}

// Stores what the fields show: checks the input, settles changes made by other programs, builds
// the component, hands it to AddComponent and ends with the common bookkeeping. Callers learn the
// result from m_WriteRefused and m_EditDropped, not from a return value.
void CDialogComponent::SaveItem(wxCommandEvent& event)
{
    // A locked item is refused only if it has a UID. OnSaveAsNew clears the UID first, which lets
    // an item of a read-only calendar be copied.
    if (!CommitTypedDates() || (IsLocked() && !m_Uid.empty()) || m_EndBeforeStart)
    {
        m_WriteRefused = true;
        return;
    }
    m_WriteRefused = false;
    m_EditDropped = false;
    icalcomponent* theirs = nullptr;
    std::set<std::string> taken;
    // On false the check has already set m_EditDropped or m_WriteRefused, and has handed over
    // nothing that needs freeing.
    if (!CheckOutsideChanges(theirs, taken))
    {
        EnableMenuItems();
        return;
    }
    icalcomponent* component = CreateComponent(GetItemKind(), FindCalendarTimezone());
    // Set only when the user chose the other program's version. The conflicting parts are then put
    // into the new component, while the user's other changes stay in it.
    if (theirs)
    {
        EditConflict::TakeParts(component, theirs, taken);
        icalcomponent_free(theirs);
    }
    // A save that changes alarms or times resets every acknowledgement.
    if (component && m_IsTodo && !(m_Changes & (CHANGE_ALARMS | CHANGE_TIME)))
        TakeBackCompletion(EditorStore(), component);
    // This overwrites the stored copy. TakeBackCompletion has to run before it, while the store
    // still holds the previous state to compare with.
    if (component)
        AddComponent(component);
    // The copy just stored becomes the base of the next comparison. Otherwise the editor's own
    // save would look like another program's change the next time.
    if (!m_WriteRefused)
        if (CCalendarManager* store = EditorStore())
            if (CalendarComponent* stored = store->GetComponent(m_Uid))
                SetBase(stored->m_Component);
    // The qualified name runs this class's bookkeeping even where OnSave is overridden, so an
    // override that calls SaveItem does not end up calling itself.
    CDialogComponent::OnSave(event);
    // Needed a second time: OnSave worked out the command states while m_Saving was still set.
    EnableMenuItems();
}

// Compares three versions: the item as the editor last knew it, the user's edit and the stored
// copy. True means the save may go on; theirs and parts are filled only if the user takes the
// other version, and the caller must then free theirs. False means stop, with m_EditDropped or
// m_WriteRefused saying why.
bool CDialogComponent::CheckOutsideChanges(icalcomponent*& theirs, std::set<std::string>& parts)
{
    CCalendarManager* store = EditorStore();
    // A new item, or a copy whose UID was cleared, has no earlier state that another program could
    // have changed.
    if (!m_Base || m_Uid.empty() || !store)
        return true;
    CalendarComponent* stored = store->GetComponent(m_Uid);
    if (!stored || !stored->m_Component)
    {
        CSaveQuestion question(this,
                               m_IsTodo ? _("The task was deleted by another program.")
                                        : _("The event was deleted by another program."),
                               _("Do you want to save it again or drop your changes?"),
                               {{wxID_YES, _("Save &again")}, {wxID_NO, _("&Drop changes")}});
        const int answer = question.Ask();
        if (answer == wxID_YES)
            return true;
        // Dropping sets m_Changes to zero so that the editor can close without asking again. Any
        // other answer but saving again counts as a refusal and keeps it open.
        if (answer == wxID_NO)
        {
            m_EditDropped = true;
            m_Changes = 0;
        }
        else
            m_WriteRefused = true;
        return false;
    }
    // Compared on copies: the question below lets the store drop its own.
    icalcomponent* now = CCalendarManager::CloneForCalendar(stored->m_Component);
    std::set<std::string> conflicts;
    // If the stored copy still equals the base, no trial component is built and there can be no
    // conflict.
    if (!EditConflict::ChangedParts(m_Base, now).empty())
    {
        // The trial component starts from the base, so it differs from it only by the user's
        // edits. If the user changed the title and the other program the location, nothing
        // conflicts; if both changed the location, it does. The flag is cleared at once because
        // the real save starts from the stored copy.
        m_BuildFromBase = true;
        icalcomponent* mine = CreateComponent(GetItemKind(), FindCalendarTimezone());
        m_BuildFromBase = false;
        conflicts = EditConflict::Conflicts(m_Base, mine, now);
        if (mine)
            icalcomponent_free(mine);
    }
    if (conflicts.empty())
    {
        // What only the other program changed stays: the save starts from
        // the stored copy and writes only what the user changed.
        icalcomponent_free(now);
        return true;
    }
    wxString fields;
    for (const wxString& name : EditConflict::FieldNames(conflicts))
        fields += (fields.empty() ? wxString() : wxString(", ")) + name;
    CSaveQuestion question(this, _("Another program changed the item while you edited it."),
                           wxString::Format(_("It changed what you changed too: %s.\n\nDo you want to keep your "
                                              "changes, take the other program's, or go on editing?"),
                                            fields),
                           {{wxID_YES, _("&Keep mine")}, {wxID_NO, _("&Take theirs")}, {wxID_CANCEL, _("&Go on editing")}});
    const int answer = question.Ask();
    // The store can change while the question is open. Starting over with the item gone leads to
    // the question about a deleted item, instead of quietly storing it again.
    if ((answer == wxID_YES || answer == wxID_NO) && !store->GetComponent(m_Uid))
    {
        // Deleted while the question was open: that is asked next.
        icalcomponent_free(now);
        return CheckOutsideChanges(theirs, parts);
    }
    // theirs stays null, so SaveItem writes the user's fields over the conflicting parts.
    if (answer == wxID_YES)
    {
        icalcomponent_free(now);
        return true;
    }
    if (answer == wxID_NO)
    {
        // Ownership of the clone passes to the caller here; the other paths free it themselves.
        theirs = now;
        parts = conflicts;
        return true;
    }
    // The user has seen the other program's version: a later save writes
    // the fields over it.
    SetBase(now);
    icalcomponent_free(now);
    // Going on with the edit is reported as a refusal, so that OK and closing leave the editor
    // open.
    m_WriteRefused = true;
    return false;
}

// Saves without closing. The editor goes away only when the user drops the edit because the item
// was deleted elsewhere.
void CDialogComponent::OnSaveMenu(wxCommandEvent& event)
{
    m_EditDropped = false;
    OnSave(event);
    if (m_EditDropped)
        CloseWindow();
}

// Stores the fields as a second item and moves the editor on to it. IsLocked is not tested here,
// because copying an item that cannot be changed is allowed.
void CDialogComponent::OnSaveAsNew(wxCommandEvent& event)
{
    if (GetSelectedCalendars().empty() || m_EndBeforeStart || m_WriteWait.IsWaiting())
    {
        EnableMenuItems();
        return;
    }
    // An empty UID makes the save treat the item as new. The original UID is kept to restore the
    // editor if the save fails and to find the series' overrides.
    const wxString original = m_Uid;
    m_CopyOf = original;
    m_Uid.clear();
    m_WriteRefused = false;
    OnSave(event);
    m_CopyOf.clear();
    CCalendarManager* store = EditorStore();
    // Success is judged by the store: there must be a new UID, different from the original, with
    // an item stored under it.
    const bool stored = !m_Uid.empty() && m_Uid != original && store && store->GetComponent(m_Uid);
    if (!stored)
    {
        // Nothing was copied: the editor stays on the item it showed.
        m_Uid = original;
        EnableMenuItems();
        return;
    }
    // The copy shows the series' changed occurrences as the series does.
    CopyExceptions(store, original, m_Uid);
    // The editor now edits the copy, which sits in the calendars chosen;
    // a copy of an item of a read-only calendar can be changed.
    if (m_FromReadOnlyCalendar && !m_ItemReadOnly)
    {
        m_FromReadOnlyCalendar = false;
        UnlockFields();
        UpdateControls();
    }
    EnableMenuItems();
}

void CDialogComponent::OnSaveToFile(wxCommandEvent&)
{
    // Exports what the fields show now, including unsaved edits. SaveToFile only borrows the
    // component, so it is freed here.
    icalcomponent* component = CreateComponent(GetItemKind(), FindCalendarTimezone());
    if (!component)
        return;
    SaveToFile(component);
    icalcomponent_free(component);
}

// ---- closing ----

void CDialogComponent::OnCancel(wxCommandEvent&)
{
    // Cancel takes the same path as closing the window. The event may be vetoed, so the user can
    // still choose to stay.
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
    close.SetEventObject(this);
    close.SetCanVeto(true);
    OnClose(close);
}

// The answer decides what the callers do: 5101 keeps the editor open, 5103 saves first, and any
// other lets it go unsaved. With no changes it gives 5104 without asking.
int CDialogComponent::SaveChanges()
{
    if (m_Changes == 0)
        return 5104;
    // The question is told whether a save is possible at all: a calendar is chosen, the item is
    // not locked and its end is not before its start.
    CSaveQuestion question(this, !GetSelectedCalendars().empty() && !IsLocked() && !m_EndBeforeStart);
    return question.Ask();
}

void CDialogComponent::OnClose(wxCloseEvent& event)
{
    // A date typed just before closing is a change like any other.
    CommitTypedDates();
    const int answer = SaveChanges();
    // If the close cannot be vetoed, this answer is passed over and the window closes all the
    // same.
    if (answer == 5101 && event.CanVeto())
    {
        if (m_OkButton)
            m_OkButton->Enable();
        EnableMenuItems();
        event.Veto();
        return;
    }
    if (answer == 5103)
    {
        wxCommandEvent save;
        m_WriteRefused = false;
        OnSave(save);
        // An edit dropped during the save is no refusal, so it goes on to CloseWindow.
        if (m_WriteRefused && event.CanVeto())
        {
            // The change would be lost: the editor stays, with the reason.
            m_Changes = CHANGE_FIELDS;
            UpdateControls();
            event.Veto();
            return;
        }
    }
    CloseWindow();
}

// Settles unsaved changes without closing the window. False means the caller must not go on: the
// user cancelled or the save was refused.
bool CDialogComponent::AskToSaveChanges()
{
    const int answer = SaveChanges();
    if (answer == 5101)
        return false;
    if (answer == 5103)
    {
        wxCommandEvent save;
        m_WriteRefused = false;
        OnSave(save);
        if (m_WriteRefused)
        {
            m_Changes = CHANGE_FIELDS;
            UpdateControls();
            return false;
        }
    }
    // Saved or discarded: nothing of the editor is left to lose.
    m_Changes = 0;
    return true;
}

// Gives up the edit without a question and leaves only a log entry. Afterwards SaveChanges sees no
// changes and does not ask.
void CDialogComponent::DropUnsavedChanges()
{
    if (m_Changes == 0 && m_TypedDates == 0)
        return;
    const wxString summary = m_Summary ? m_Summary->GetValue() : wxString();
    CLog::MessageArgs(L"Quitting: the unsaved changes of the %s \"%s\" were not saved.", m_IsTodo ? L"task" : L"event",
                      static_cast<const wchar_t*>(summary.wc_str()));
    m_Changes = 0;
    m_TypedDates = 0;
    m_TypingDate = nullptr;
}

void CDialogComponent::CloseWindow()
{
    // Closing can be asked for more than once; a window already on its way out is left alone.
    if (IsBeingDeleted())
        return;
    FindAndSetFocus(m_CommonPanel);
    // A modal dialog runs its own event loop, which must end before the editor is destroyed.
    if (wxWindow* sounds = wxWindow::FindWindowByName("AlarmSound"))
        if (wxDialog* dialog = dynamic_cast<wxDialog*>(sounds); dialog && dialog->IsModal())
            dialog->EndModal(0);
    CUtil::SaveWindowPosition("Dialog", m_PositionKey, this);
    m_UpdateTimer.Stop();
    Destroy();
}

// ---- deleting ----

void CDialogComponent::OnDelete(wxCommandEvent&)
{
    const wxString title = m_IsTodo ? _("Are you sure you want to delete the task?")
                                    : _("Are you sure you want to delete the event?");
    const wxString message =
        m_Repeat && m_Repeat->IsChecked() ? _("Note that all the recurring instances will be deleted.") : wxString();
    CConfig* config = EditorConfig();
    ICoreServices* services = GetCoreServices();
    // Only 5103 goes on to delete. With confirmations switched off, nothing is asked.
    if (config && config->m_ShowDeleteConfirmations.m_Value && services &&
        services->ShowQuestion(this, title, message) != 5103)
        return;
    CCalendarManager* store = EditorStore();
    if (!store)
        return;
    // The calendars that will report the removal, taken before the item
    // leaves the store.
    wxArrayString calendars;
    if (CalendarComponent* stored = store->GetComponent(m_Uid))
        for (CCalendarHandler* handler : stored->m_Calendars)
            if (handler && (CUtil::GetHandlerFlags(handler, m_IsTodo) & 0x2))
                calendars.Add(handler->m_Name);
    // The list of subtasks is taken while the parent is still in the store, and they are deleted
    // before it.
    if (m_IsTodo)
        for (const wxString& uid : store->GetSubTaskGuids(m_Uid, true))
            store->DeleteComponent(uid, nullptr, true, false);
    store->DeleteComponent(m_Uid, nullptr, true, false);
    if (IShellApplication* application = GetShellApplication())
        application->RedrawAll(false, false);
    if (IStoreServices* storeServices = GetStoreServices())
        storeServices->NotifyManager();
    CUtil::SaveWindowPosition("Dialog", m_PositionKey, this);
    if (config && config->m_KeepEditorOpenDuringUpdate.m_Value && !calendars.empty())
    {
        // The item is gone, so nothing is left to save. The wait starts here with the calendars
        // that held the item; WaitForWrite then finds it running and does not start it from the
        // calendars selected in the fields.
        m_Changes = 0;
        m_WriteWait.Start(calendars, m_Uid);
        for (const wxString& name : calendars)
            CLog::DebugArgs(L"Added calendar %s to the pending queue", W(name));
        WaitForWrite();
        return;
    }
    // Destroys the window directly rather than through OnClose, which could offer to save the
    // deleted item.
    m_UpdateTimer.Stop();
    Destroy();
}

// ---- printing and files ----

void CDialogComponent::OnPrint(wxCommandEvent&)
{
    // Prints what the fields show, saved or not.
    icalcomponent* component = CreateComponent(GetItemKind(), FindCalendarTimezone());
    if (!component)
        return;
    // The record does not free its component.
    CalendarComponent item(component, CHandlerArray(), 0);
    GetShellDialogs()->PrintComponent(&item, this);
    icalcomponent_free(component);
}

void CDialogComponent::SaveToFile(icalcomponent* component)
{
    ICoreServices* services = GetCoreServices();
    if (!component || !services)
        return;
    wxString name = CUtil::GetBriefText(component, true, true);
    if (name.empty())
        name = _("Event");
    // A file name from the item's text names no folder.
    name.Replace("&&", "&");
    // The order matters little, but each mark is replaced throughout: "Q&&A 3/4" becomes "Q&A
    // 3_4", and the dialog proposes "Q&A 3_4.ics".
    name.Replace("/", "_");
    name.Replace("\\", "_");
    name.Replace("..", "_");
    wxString path;
    if (!services->ShowFileDialog(this,
                                  {_("Choose a file"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxString(), name + ".ics",
                                   _("iCalendar files (*.ics)|*.ics")},
                                  path))
        return;
    IStoreServices* storeServices = GetStoreServices();
    CPluginManager* plugins = storeServices ? storeServices->GetPluginManager() : nullptr;
    if (!plugins || !plugins->FindPlugin("iCalendar Format"))
        return;
    std::unique_ptr<CiCalendarHandler> handler(plugins->CreateCalendarHandler("iCalendar Format", wxString()));
    if (!handler)
        return;
    // The array only borrows the component; whoever called SaveToFile still frees it.
    CIcalComponentArray components;
    components.push_back(component);
    handler->Export(components, path);
}

// ---- waiting for the write ----

void CDialogComponent::WaitForWrite()
{
    // OnDelete has already started the wait with its own list. After a save it starts here, for
    // the selected calendars and this item's UID.
    if (!m_WriteWait.IsWaiting())
    {
        const wxArrayString calendars = CUtil::ParseStrings(GetSelectedCalendars(), L";", false);
        m_WriteWait.Start(calendars, m_Uid);
        for (const wxString& name : calendars)
            CLog::DebugArgs(L"Added calendar %s to the pending queue", W(name));
    }
    m_UpdateTimer.Start(300);
    // The fields are locked so that they cannot drift from what is being written. SetEventWritten
    // enables the same four pages again.
    for (wxWindow* page : {static_cast<wxWindow*>(m_CommonPanel), static_cast<wxWindow*>(m_AdditionalPanel),
                           static_cast<wxWindow*>(m_RecurrencePanel), static_cast<wxWindow*>(m_SideBar)})
        if (page)
            page->Disable();
    if (m_StatusText)
        m_StatusText->SetLabel(_("Updating"));
    if (m_OkButton)
        m_OkButton->Disable();
    if (m_DeleteButton)
        m_DeleteButton->Disable();
}

void CDialogComponent::OnTimer(wxTimerEvent&)
{
    if (!m_StatusText)
        return;
    // Each tick adds a dot, and after three they are removed: "Updating", "Updating.",
    // "Updating..", "Updating..." and back. At 300 ms a tick, one round takes 1.2 seconds.
    wxString text = m_StatusText->GetLabel();
    if (text.EndsWith("..."))
        text.RemoveLast(3);
    else
        text += ".";
    m_StatusText->SetLabel(text);
    if (wxSizer* sizer = m_StatusText->GetContainingSizer())
        sizer->Layout();
}

bool CDialogComponent::IsWaitingForWrite(const wxString& calendar) const
{
    // Names are compared with case, so "Home" does not match a report for "home".
    return m_WriteWait.IsWaiting() && m_WriteWait.GetPending().Index(calendar, true) != wxNOT_FOUND;
}

// Takes one calendar's report on a write or a removal. Reports for other calendars or other items
// change nothing; the editor is released only once the wait has an outcome.
void CDialogComponent::SetEventWritten(bool success, const wxString& calendar, const wxArrayString& uids,
                                       const wxString& reason)
{
    CLog::DebugArgs(L"Event was written to calendar %s (status %i).", W(calendar), success ? 1 : 0);
    if (!IsWaitingForWrite(calendar))
    {
        // The control window tells only the editors that wait for the
        // calendar; a report that reaches another one is only logged.
        CLog::DebugArgs(L"Calendar %s is not in the pending list.", W(calendar));
        return;
    }
    const EditorRules::CWriteWait::eOutcome outcome = m_WriteWait.Report(success, calendar, uids, reason);
    if (outcome == EditorRules::CWriteWait::NOT_MINE)
    {
        CLog::DebugArgs(L"The report of calendar %s is about other items.", W(calendar));
        return;
    }
    // Other calendars have yet to report, so the pages stay disabled and the dots keep running.
    if (outcome == EditorRules::CWriteWait::STILL_WAITING)
        return;

    m_UpdateTimer.Stop();
    if (m_StatusText)
        m_StatusText->SetLabel(wxString());
    for (wxWindow* page : {static_cast<wxWindow*>(m_CommonPanel), static_cast<wxWindow*>(m_AdditionalPanel),
                           static_cast<wxWindow*>(m_RecurrencePanel), static_cast<wxWindow*>(m_SideBar)})
        if (page)
            page->Enable();
    if (outcome == EditorRules::CWriteWait::ALL_WRITTEN)
    {
        // Set to zero before OnClose, which would otherwise ask about changes that are already
        // written.
        m_Changes = 0;
        EnableMenuItems();
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
        close.SetEventObject(this);
        OnClose(close);
        return;
    }
    // A calendar did not write the item: the editor stays open with its
    // changes, and says why.
    m_Changes = CHANGE_FIELDS;
    m_WriteFailure = m_WriteWait.GetReason().empty() ? wxString(_("The calendar could not write the item."))
                                                     : m_WriteWait.GetReason();
    UpdateControls();
}

// ---- commands and information rows ----

void CDialogComponent::EnableMenuItems()
{
    const EditorRules::CommandStates states = EditorRules::GetCommandStates(
        !GetSelectedCalendars().empty(), IsLocked(), m_EndBeforeStart, m_Saving, m_DeleteAllowed);
    // While the editor waits for its write, nothing is saved or deleted
    // again.
    const bool waiting = m_WriteWait.IsWaiting();
    // The buttons are set before the menu bar is looked at, so they are right even in a window
    // without menus.
    if (m_DeleteButton)
        m_DeleteButton->Enable(states.m_DeleteButton && !waiting);
    if (m_OkButton)
        m_OkButton->Enable(states.m_OkButton && !waiting);
    wxMenuBar* bar = GetMenuBar();
    if (!bar || bar->GetMenuCount() == 0)
        return;
    const struct
    {
        int m_Id;
        bool m_Enable;
    } items[] = {
        {ID_MENU_DELETE, states.m_DeleteItem},       {ID_MENU_SAVE, states.m_SaveItem},
        {ID_MENU_SAVE_AS_NEW, states.m_SaveAsNewItem}, {ID_MENU_SAVE_TO_FILE, states.m_SaveToFileItem},
        {ID_MENU_CLOSE_ACCEPT, states.m_CloseAcceptItem},
    };
    // Not every menu bar need hold all of these commands, and wxWidgets asserts when an unknown id
    // is enabled.
    for (const auto& item : items)
        if (bar->FindItem(item.m_Id))
            bar->Enable(item.m_Id, item.m_Enable && !waiting);
}

// Fills one of the two information rows; an empty text hides the row.
void CDialogComponent::ShowInfoText(const wxString& text, bool recurrenceRow, bool showClose)
{
    wxWindow* panel = FindWindow(recurrenceRow ? ID_RECURRENCE_INFO : ID_INFO);
    wxStaticText* message = dynamic_cast<wxStaticText*>(FindWindow(recurrenceRow ? ID_RECURRENCE_INFO_TEXT : ID_INFO_TEXT));
    wxStaticBitmap* icon =
        dynamic_cast<wxStaticBitmap*>(FindWindow(recurrenceRow ? ID_RECURRENCE_INFO_ICON : ID_INFO_ICON));
    if (panel && message && icon)
    {
        if (CWindowImplOSX::IsDarkMode())
        {
            panel->SetBackgroundColour(wxColour(0, 0, 0, 255));
            message->SetBackgroundColour(wxColour(0, 0, 0, 255));
        }
        // Must be worked out before the panel and label are set, while they still hold the old
        // state. The parent is laid out again only when something differs.
        const bool changed = panel->IsShown() != !text.empty() || message->GetLabel() != text;
        panel->Show(!text.empty());
        message->SetLabel(text);
        // A long reason takes several lines rather than widening the window.
        message->Wrap(c_InfoWidth);
        if (!icon->GetBitmap().IsOk())
            icon->SetBitmap(CUtil::ReadIcon("information.png"));
        if (changed && panel->GetParent())
            panel->GetParent()->Layout();
    }
    // The close button belongs to the general row alone.
    if (recurrenceRow)
        return;
    if (wxButton* close = dynamic_cast<wxButton*>(FindWindow(ID_INFO_CLOSE)))
    {
        if (m_RemoveImage.IsOk() && !close->GetBitmap().IsOk())
            close->SetBitmap(wxBitmap(m_RemoveImage));
        close->Show(showClose);
    }
}

void CDialogComponent::OnCloseInfoText(wxCommandEvent&)
{
    if (CConfig* config = EditorConfig())
    {
        // Saved in the configuration, so the tip stays off for later editors too. UpdateControls
        // then refreshes the rows.
        config->m_ShowCustomizeTip.m_Value = false;
        config->Save(false);
    }
    UpdateControls();
}

wxString CDialogComponent::GetInfoText() const
{
    wxWindow* panel = FindWindow(ID_INFO);
    wxStaticText* message = dynamic_cast<wxStaticText*>(FindWindow(ID_INFO_TEXT));
    if (!panel || !message || !panel->IsShown())
        return wxString();
    // The text as it was set, without the breaks the wrapping put in.
    wxString text = message->GetLabel();
    // Wrapping breaks lines at spaces, so turning each break back into a space restores the text.
    // A line break the text had of its own becomes a space as well.
    text.Replace("\n", " ");
    return text;
}

wxString CDialogComponent::GetStatusText() const
{
    return m_StatusText ? m_StatusText->GetLabel() : wxString();
}
