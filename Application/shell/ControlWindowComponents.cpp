// The commands on events and tasks: opening the editors, deleting with the
// occurrence choice of recurring items, moving to the next day, changing a
// task's status, and the requests that create an item from a quick-add text,
// install a file, write a settings entry and store a window's settings.
#include "ControlWindow.h"

#include "AlarmManager.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "CommandIds.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "ItemReference.h"
#include "Log.h"
#include "PluginManager.h"
#include "QuickAdd.h"
#include "ShellApplication.h"
#include "ShellDialogs.h"
#include "TimeConverter.h"
#include "Util.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <climits>

namespace
{
CCalendarManager* Store()
{
    IShellApplication* application = GetShellApplication();
    return application ? application->GetCalendarManager() : nullptr;
}

CConfig* Config()
{
    return GetCoreConfig();
}

void RedrawAll(bool force, bool monthChangeOnly)
{
    if (IShellApplication* application = GetShellApplication())
        application->RedrawAll(force, monthChangeOnly);
}

bool IsTask(icalcomponent* component)
{
    return component && icalcomponent_isa(component) == ICAL_VTODO_COMPONENT;
}

// The item's one-line text for the questions; "*Empty*" when it has none.
wxString BriefText(icalcomponent* component)
{
    const wxString text = CUtil::GetBriefText(component, false, true);
    return text.empty() ? _("*Empty*") : text;
}

void Information(const wxString& heading, const wxString& text)
{
    if (ICoreServices* services = GetCoreServices())
        services->ShowMessage(nullptr, wxOK | wxICON_INFORMATION, heading + "\n" + text);
}

int Question(const wxString& heading, const wxString& text)
{
    ICoreServices* services = GetCoreServices();
    return services ? services->ShowQuestion(nullptr, heading, text) : 5104;
}

void Error(const wxString& heading, const wxString& text)
{
    if (ICoreServices* services = GetCoreServices())
        services->ShowError(nullptr, heading, text);
}

// The toolkit date-time "now" in UTC, as LAST-MODIFIED and COMPLETED want it.
icaltimetype UtcTime(const wxDateTime& time)
{
    return icaltime_from_timet_with_zone(static_cast<time_t>(time.GetTicks()), 0,
                                         icaltimezone_get_utc_timezone());
}

void SetLastModified(icalcomponent* component)
{
    CUtil::RemoveProperty(component, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(component, icalproperty_new_lastmodified(UtcTime(CClock::Now())));
}

void SetCompleted(icalcomponent* component, const wxDateTime& date, const icaltimezone* displayZone)
{
    CUtil::RemoveProperty(component, ICAL_COMPLETED_PROPERTY);
    icaltimetype time = CTimeConverter::IcalTimeFromDateTime(date, false, displayZone);
    time = icaltime_convert_to_zone(time, icaltimezone_get_utc_timezone());
    icalcomponent_add_property(component, icalproperty_new_completed(time));
}

// How DTSTART of an item is written: a date, a floating time, UTC, or a
// time of the zone its TZID names.
struct StartForm
{
    bool m_Date = false;
    bool m_Floating = false;
    bool m_Utc = false;
    const icaltimezone* m_Zone = nullptr;
    wxString m_Tzid;
};

StartForm ReadStartForm(icalcomponent* component)
{
    StartForm form;
    icalproperty* start = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    if (!start)
        return form;
    const icaltimetype time = CTimeConverter::GetPropertyTime(start);
    form.m_Date = time.is_date != 0;
    form.m_Utc = !form.m_Date && icaltime_is_utc(time);
    icalparameter* tzid = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER);
    if (!form.m_Date && !form.m_Utc && tzid && time.zone)
    {
        form.m_Zone = time.zone;
        form.m_Tzid = CUtil::ConvertString(icalparameter_get_tzid(tzid));
    }
    form.m_Floating = !form.m_Date && !form.m_Utc && !form.m_Zone;
    return form;
}

// A time the program shows (local clock, or the clock of the calendar's
// display zone) written the way the item writes DTSTART: a date, a floating
// clock time, UTC, or the clock time of DTSTART's zone (UTC instead when
// utcForZone is set, as UNTIL wants it).
icaltimetype InStartForm(const wxDateTime& shown, const icaltimezone* displayZone, const StartForm& form,
                         bool utcForZone)
{
    if (form.m_Date)
        return CTimeConverter::IcalTimeFromDateTime(shown, true, nullptr);
    icaltimetype time = CTimeConverter::IcalTimeFromDateTime(shown, false, displayZone);
    if (form.m_Floating)
    {
        // A floating item shows its clock time as it is.
        time = CTimeConverter::IcalTimeFromDateTime(shown, false, icaltimezone_get_utc_timezone());
        time.zone = nullptr;
        return time;
    }
    if (form.m_Utc || utcForZone)
        return icaltime_convert_to_zone(time, icaltimezone_get_utc_timezone());
    return icaltime_convert_to_zone(time, const_cast<icaltimezone*>(form.m_Zone));
}

// The occurrence of a recurring item the menu date points at, as the item
// is shown; invalid when there is none.
wxDateTime OccurrenceAt(CalendarComponent* item, const wxDateTime& menuDate)
{
    wxDateTime start;
    wxDateTime end;
    bool allDay = false;
    icalrecurrencetype rule;
    if (!CTimeConverter::GetStartAndEndTimes(item, start, end, allDay, false) ||
        !CCalendarManager::GetOwnRule(item->m_Component, rule))
        return wxInvalidDateTime;
    return CCalendarManager::CalculateNearestDate(item->m_Component, rule, start, menuDate);
}

// A copy of the recurring item without the occurrence at the menu date: an
// EXDATE naming the occurrence's own start as DTSTART is written.
icalcomponent* ExcludeOccurrence(CalendarComponent* item, const wxDateTime& menuDate)
{
    const wxDateTime occurrence = OccurrenceAt(item, menuDate);
    if (!occurrence.IsValid())
    {
        CLog::Warning("No occurrence of the series was found at the date to delete.");
        return nullptr;
    }
    const icaltimezone* display = CTimeConverter::FindTimeZone(item);
    icalcomponent* clone = CUtil::CloneComponent(item->m_Component);
    const StartForm form = ReadStartForm(clone);
    icalproperty* exdate = icalproperty_new_exdate(InStartForm(occurrence, display, form, false));
    if (!form.m_Tzid.empty())
        icalproperty_add_parameter(exdate, icalparameter_new_tzid(form.m_Tzid.utf8_str()));
    icalcomponent_add_property(clone, exdate);
    SetLastModified(clone);
    if (IsTask(clone))
        SetCompleted(clone, menuDate, display);
    return clone;
}

// A copy of the recurring item that ends on the day before the menu date:
// UNTIL of DTSTART's value type (UTC for a zoned start) in place of COUNT.
icalcomponent* EndSeriesBefore(CalendarComponent* item, const wxDateTime& menuDate)
{
    icalcomponent* clone = CUtil::CloneComponent(item->m_Component);
    icalproperty* property = icalcomponent_get_first_property(clone, ICAL_RRULE_PROPERTY);
    if (!property)
    {
        icalcomponent_free(clone);
        return nullptr;
    }
    const icaltimezone* display = CTimeConverter::FindTimeZone(item);
    const StartForm form = ReadStartForm(clone);
    // The last moment of the day before, as the calendar shows days.
    wxDateTime last = menuDate;
    CUtil::ResetTime(last);
    last = CTimeConverter::AddLocalDays(last, -1);
    last.SetHour(23);
    last.SetMinute(59);
    last.SetSecond(59);

    icalrecurrencetype rule = icalproperty_get_rrule(property);
    rule.count = 0;
    rule.until = InStartForm(last, display, form, true);
    icalproperty_set_rrule(property, rule);
    SetLastModified(clone);
    if (IsTask(clone))
        SetCompleted(clone, menuDate, display);
    return clone;
}

// Whether every calendar of the item lets it be written.
bool IsWritable(CalendarComponent* item)
{
    return (CUtil::GetHandlerFlags(item) & CAPABILITY_WRITE) != 0;
}

// The first eligible calendar (in the order of the settings) of the quick
// add, or every eligible one the text named.
CHandlerArray QuickAddTargets(CCalendarManager* store, bool task, const wxArrayString& named,
                              const ComponentFilter& filter)
{
    CHandlerArray targets;
    CConfig* config = Config();
    if (!store || !config)
        return targets;
    for (const wxString& name : config->m_CalendarNames)
    {
        CCalendarHandler* calendar = store->FindHandler(name);
        if (!calendar || !calendar->m_Enabled || calendar->RefusesWrites() ||
            !(CUtil::GetHandlerFlags(calendar, task) & (task ? CAPABILITY_TASKS : CAPABILITY_EVENTS)))
            continue;
        if (named.empty())
        {
            if (!CCalendarManager::CheckFilter(&filter, CHandlerArray{calendar}))
            {
                targets.push_back(calendar);
                break;
            }
        }
        else if (named.Index(calendar->m_Name, true) != wxNOT_FOUND &&
                 std::find(targets.begin(), targets.end(), calendar) == targets.end())
            targets.push_back(calendar);
    }
    return targets;
}

// The editor already open on the item, shown and raised; null when none is
// (or the uid is empty).
wxTopLevelWindow* RaiseOpenEditor(const wxString& uid, const wchar_t* kind)
{
    if (uid.empty())
        return nullptr;
    for (wxWindow* window : wxTopLevelWindows)
    {
        IComponentEditor* editor = dynamic_cast<IComponentEditor*>(window);
        if (editor && editor->GetComponentUid() == uid)
        {
            CLog::DebugArgs(L"The editor for %s %s is already open", kind,
                            static_cast<const wchar_t*>(uid.wc_str()));
            wxTopLevelWindow* open = static_cast<wxTopLevelWindow*>(window);
            open->Show();
            open->Raise();
            return open;
        }
    }
    return nullptr;
}
} // namespace

// ---- editors ----

wxTopLevelWindow* CControlWindow::OpenEventDialog(const wxString& uid, const wxDateTime* date, bool dayOnly,
                                                  const wxString& windowReference)
{
    // A tooltip left over the editor would hide its fields.
    HideTooltip();
    if (wxTopLevelWindow* open = RaiseOpenEditor(uid, L"event"))
        return open;
    CCalendarManager* store = Store();
    CalendarComponent* item = !uid.empty() && store ? store->GetComponent(uid) : nullptr;
    wxTopLevelWindow* editor = GetShellDialogs()->CreateEventEditor(item, date, dayOnly, windowReference);
    if (editor)
    {
        editor->Show();
        editor->Raise();
    }
    return editor;
}

wxTopLevelWindow* CControlWindow::OpenTodoDialog(const wxString& uid, eTodoListSorting grouping,
                                                 const wxVariant* groupValue, const wxString& windowReference,
                                                 const wxString& parentUid)
{
    HideTooltip();
    if (wxTopLevelWindow* open = RaiseOpenEditor(uid, L"task"))
        return open;
    CCalendarManager* store = Store();
    CalendarComponent* item = !uid.empty() && store ? store->GetComponent(uid) : nullptr;
    wxTopLevelWindow* editor =
        GetShellDialogs()->CreateTodoEditor(item, grouping, groupValue, windowReference, parentUid);
    if (editor)
    {
        editor->Show();
        editor->Raise();
    }
    return editor;
}

void CControlWindow::AddEditor(IComponentEditor* editor)
{
    if (editor && std::find(m_Dialogs.begin(), m_Dialogs.end(), editor) == m_Dialogs.end())
        m_Dialogs.push_back(editor);
}

void CControlWindow::RemoveEditor(IComponentEditor* editor)
{
    m_Dialogs.erase(std::remove(m_Dialogs.begin(), m_Dialogs.end(), editor), m_Dialogs.end());
    if (m_RefreshAfterEditors)
    {
        // The refresh that waited for an editor is asked for again; the
        // editors still open are asked again then.
        const bool full = m_RefreshAfterEditors == 2;
        m_RefreshAfterEditors = 0;
        PostCustomEvent(this, full ? CUSTOM_EVENT_REFRESH_SETTINGS : CUSTOM_EVENT_REFRESH_SETTINGS_PARTIAL,
                        wxString());
    }
}

bool CControlWindow::AskEditorsToSave()
{
    // An editor may close while it is asked: walk a copy.
    const std::vector<IComponentEditor*> editors = m_Dialogs;
    for (IComponentEditor* editor : editors)
        if (std::find(m_Dialogs.begin(), m_Dialogs.end(), editor) != m_Dialogs.end() &&
            !editor->AskToSaveChanges())
            return false;
    return true;
}

void CControlWindow::DropEditorChanges()
{
    for (IComponentEditor* editor : m_Dialogs)
        editor->DropUnsavedChanges();
}

// ---- deleting ----

void CControlWindow::DeleteWithSubTasks(CalendarComponent* item)
{
    CCalendarManager* store = Store();
    if (!store || !item)
        return;
    // The item goes with the deletions below: keep what is needed of it.
    const wxString uid = CUtil::GetGUID(item->m_Component);
    if (IsTask(item->m_Component))
    {
        bool refused = false;
        for (const wxString& subTask : store->GetSubTaskGuids(uid, true))
        {
            CalendarComponent* child = store->GetComponent(subTask);
            if (!child || subTask == uid)
                continue;
            // A sub-task no calendar of it may change stays, and the user
            // hears of it: dropping it here would only hide it until the
            // calendar is read again.
            if (CUtil::IsReadOnly(child->m_Component, nullptr, true) || !IsWritable(child))
            {
                refused = true;
                continue;
            }
            store->DeleteComponent(subTask, nullptr, true, false);
        }
        if (refused)
            ReportRefused(_("Unable to delete the item."),
                          _("Some of its sub-tasks are read only and were not deleted."));
    }
    store->DeleteComponent(uid, nullptr, true, false);
}

void CControlWindow::DeleteComponent(CalendarComponent* item)
{
    CCalendarManager* store = Store();
    if (!item || !item->m_Component || !store)
        return;
    icalcomponent* component = item->m_Component;
    const int flags = CUtil::GetHandlerFlags(item);
    if (CUtil::IsReadOnly(component, nullptr, false) || !(flags & CAPABILITY_WRITE))
    {
        Information(_("Unable to delete the item."), _("The item is read only and cannot be deleted."));
        return;
    }

    // The questions below run the event loop, in which another program's
    // change may reach the store: the item is looked up again after them.
    const CItemReference reference(item);
    const auto gone = []
    {
        Information(_("Unable to delete the item."), CItemReference::DescribeGone(1));
    };
    const wxString brief = BriefText(component);
    if (CCalendarManager::HasRecurrence(component) && m_MenuDate.IsValid() && !(flags & 0x80000))
    {
        const wxString text = wxString::Format(_("This is a recurring item:\n\n%s\n\nYou can either delete just "
                                                 "this instance (%s), all the following events or the whole "
                                                 "recurring event."),
                                               brief, CUtil::FormatDate(m_MenuDate, false));
        ICoreServices* services = GetCoreServices();
        const int answer =
            services ? services->ShowChoice(nullptr, wxICON_QUESTION, _("Do you want to delete this item?"), text,
                                            {{5103, _("This instance")},
                                             {5104, _("Whole event")},
                                             {5100, _("All following")},
                                             {5101, _("Cancel")}})
                     : 5101;
        if (answer != 5103 && answer != 5100 && answer != 5104)
            return;
        item = reference.Find(store);
        if (!item)
        {
            gone();
            return;
        }
        if (answer == 5103 || answer == 5100)
        {
            icalcomponent* changed =
                answer == 5103 ? ExcludeOccurrence(item, m_MenuDate) : EndSeriesBefore(item, m_MenuDate);
            if (!changed)
                return;
            store->AddComponent(changed, item->m_Calendars, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
            FlushComponents();
            RedrawAll(false, false);
        }
        else if (answer == 5104)
        {
            DeleteWithSubTasks(item);
            RedrawAll(false, false);
        }
        return;
    }

    CConfig* config = Config();
    if (config && config->m_ShowDeleteConfirmations.m_Value &&
        Question(_("Do you want to delete this item?"), brief) != 5103)
        return;
    item = reference.Find(store);
    if (!item)
    {
        gone();
        return;
    }
    DeleteWithSubTasks(item);
    RedrawAll(false, false);
}

void CControlWindow::DeleteAllEvents()
{
    CCalendarManager* store = Store();
    if (!store)
        return;
    wxString text;
    for (const wxString& uid : m_MenuGUIDs)
        if (CalendarComponent* item = store->GetComponent(uid))
            text += BriefText(item->m_Component) + "\n";
    CConfig* config = Config();
    if (config && config->m_ShowDeleteConfirmations.m_Value &&
        Question(_("Do you want to delete these items?"), text) != 5103)
        return;
    // The list is the menu's own: deleting must not change what is walked.
    // Every item of the day that may be written goes; the others stay shown,
    // and the user hears how many.
    const wxArrayString uids = m_MenuGUIDs;
    int kept = 0;
    for (const wxString& uid : uids)
    {
        CalendarComponent* item = store->GetComponent(uid);
        if (!item)
            continue;
        if (CUtil::IsReadOnly(item->m_Component, nullptr, true) || !IsWritable(item) ||
            !store->DeleteComponent(uid, nullptr, true, false))
            kept++;
    }
    RedrawAll(false, false);
    if (kept > 0)
        Information(_("Some items were not deleted."),
                    wxString::Format(wxPLURAL("%i item is read only and was kept.",
                                              "%i items are read only and were kept.", kept),
                                     kept));
}

// ---- moving and status ----

void CControlWindow::MoveToNextDay(CalendarComponent* item)
{
    CCalendarManager* store = Store();
    if (!item || !store)
        return;
    if (CUtil::IsReadOnly(item->m_Component, nullptr, false) || !IsWritable(item))
    {
        Information(_("Unable to move the item."), _("The item is read only and cannot be moved."));
        return;
    }
    store->MoveToNextDay(CUtil::GetGUID(item->m_Component));
    FlushComponents();
    RedrawAll(false, false);
}

icalcomponent* CControlWindow::HandleTaskStatus(CalendarComponent* task, int id, int percent)
{
    if (!task || !task->m_Component || CUtil::IsReadOnly(task->m_Component, nullptr, false))
        return nullptr;
    if (!IsWritable(task))
    {
        // The change would stay in memory only and vanish with the next read.
        ReportRefused(_("Unable to change the task."), _("The task's calendar is read only."));
        return nullptr;
    }

    icalcomponent* clone = CUtil::CloneComponent(task->m_Component);
    icaltimezone* zone = CTimeConverter::FindTimeZone(task);
    IShellApplication* application = GetShellApplication();
    CAlarmManager* alarms = application ? application->GetAlarmManager() : nullptr;
    const bool done = id >= ID_STATUS_COMPLETED && id <= ID_STATUS_CANCELLED;
    if (!done)
    {
        icalproperty_status status = ICAL_STATUS_INPROCESS;
        if (id == ID_STATUS_NEEDS_ACTION)
        {
            status = ICAL_STATUS_NEEDSACTION;
            percent = 0;
        }
        else if (id == ID_STATUS_NONE)
        {
            status = ICAL_STATUS_NONE;
            percent = 0;
        }
        CCalendarManager::SetComponentStatus(clone, status, percent, wxInvalidDateTime, zone);
        // Taken back, its alarms still ahead ring again.
        if (alarms)
            alarms->TakeBackCompletion(task, clone);
    }
    else
    {
        const icalproperty_status status = id == ID_STATUS_CANCELLED ? ICAL_STATUS_CANCELLED : ICAL_STATUS_COMPLETED;
        const wxDateTime completed = id == ID_STATUS_COMPLETED_NOW ? CClock::Now() : wxDateTime(wxInvalidDateTime);
        CCalendarManager::SetComponentStatus(clone, status, 0, completed, zone);

        // A task without alarms (none of its own, none its calendars give
        // it) gets no acknowledgement stamp: there is nothing to dismiss.
        if (alarms && !task->m_Alarms.empty())
            alarms->SetCompletionDismissTime(CAlarmManager::CompletionDismissTime(task, clone, zone), task, clone,
                                             zone);
        DismissFromAlarmWindow(CUtil::GetGUID(task->m_Component));
    }
    SetLastModified(clone);
    return clone;
}

// ---- requests ----

void CControlWindow::OnAddCommand(wxCommandEvent& event)
{
    QuickAdd(event.GetString(), CClock::Millis());
}

void CControlWindow::QuickAdd(const wxString& request, long long arrived)
{
    wxString text = request;
    ComponentFilter filter;
    const int separator = text.Find("|-|");
    if (separator != wxNOT_FOUND)
    {
        const wxArrayString window = CUtil::ParseStrings(text.Mid(separator + 3), L":", false);
        text = text.Left(separator);
        CConfig* config = Config();
        if (window.size() == 2 && config)
        {
            filter.m_IncludedCalendars = CUtil::ParseStrings(config->m_IncludedCalendars.Get(window[0], window[1]), L";", false);
            filter.m_ExcludedCalendars = CUtil::ParseStrings(config->m_ExcludedCalendars.Get(window[0], window[1]), L";", false);
            filter.m_IncludedCategories = CUtil::ParseStrings(config->m_IncludedCategories.Get(window[0], window[1]), L";", false);
            filter.m_ExcludedCategories = CUtil::ParseStrings(config->m_ExcludedCategories.Get(window[0], window[1]), L";", false);
        }
    }

    wxArrayString named;
    icalcomponent* item = CQuickAdd::ParseString(text, named);
    if (!item)
    {
        Error(_("Parse Error!"), _("Unable to create a new item from the string:\n") + text);
        return;
    }
    CCalendarManager* store = Store();
    const CHandlerArray targets = QuickAddTargets(store, IsTask(item), named, filter);
    // A calendar not read yet (an add handed over at start-up comes before
    // the calendars are read) may turn out to be one that cannot be read and
    // takes nothing: the add waits until it is known, for a while.
    CConfig* config = Config();
    const long long waitMs = 1000LL * (60 + (config ? config->m_StartupDelaySecs.m_Value : 5));
    const bool unknown = std::any_of(targets.begin(), targets.end(), [](const CCalendarHandler* calendar)
                                     { return calendar->GetStorageState() == CCalendarHandler::STORAGE_NOT_READ; });
    if (unknown && CClock::Millis() - arrived < waitMs)
    {
        icalcomponent_free(item);
        if (m_WaitingAdds.empty())
            CLog::Debug("The quick add waits until its calendar has been read");
        m_WaitingAdds.emplace_back(request, arrived);
        return;
    }
    if (targets.empty())
    {
        icalcomponent_free(item);
        Error(_("Create Error!"), _("Unable to select the target calendar for the item."));
        return;
    }
    store->AddComponent(item, targets, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE);
}

void CControlWindow::RetryWaitingAdds()
{
    if (m_WaitingAdds.empty())
        return;
    std::vector<std::pair<wxString, long long>> waiting;
    waiting.swap(m_WaitingAdds);
    for (const std::pair<wxString, long long>& add : waiting)
        QuickAdd(add.first, add.second);
}

void CControlWindow::OnInstallCommand(wxCommandEvent& event)
{
    const wxFileName file(event.GetString());
    GetShellDialogs()->Install(file.GetFullPath(), event.GetInt() != 0);
}

void CControlWindow::OnWriteSetting(wxCommandEvent& event)
{
    const wxString text = event.GetString();
    const wxArrayString parts = CUtil::ParseStrings(text, L";", false);
    wxConfigBase* settings = wxConfigBase::Get(false);
    if ((parts.size() != 2 && parts.size() != 3) || !settings)
    {
        CLog::WarningArgs(L"The setting doesn't contain all components: %s", static_cast<const wchar_t*>(text.wc_str()));
        return;
    }
    const wxString path = settings->GetPath();
    settings->SetPath(parts[0]);
    if (parts.size() == 3)
    {
        settings->Write(parts[1], parts[2]);
        CLog::DebugArgs(L"Wrote setting (%s) %s=%s", static_cast<const wchar_t*>(parts[0].wc_str()),
                        static_cast<const wchar_t*>(parts[1].wc_str()), static_cast<const wchar_t*>(parts[2].wc_str()));
    }
    else
    {
        settings->DeleteEntry(parts[1], true);
        CLog::DebugArgs(L"Cleared setting (%s) %s", static_cast<const wchar_t*>(parts[0].wc_str()),
                        static_cast<const wchar_t*>(parts[1].wc_str()));
    }
    settings->SetPath(path);
    settings->Flush();
}

void CControlWindow::OnUpdateSkinSettings(wxCommandEvent& event)
{
    if (GetShellDialogs()->StoreSkinSettings(event.GetEventObject()))
        if (CConfig* config = Config())
            config->Save(true);
    // A refresh closes the open dialogs: an options dialog the user is
    // working in would lose its edits without a word. The settings are
    // stored already; the refresh that shows them waits until that dialog
    // has closed.
    wxWindow* options = wxWindow::FindWindowByName("Options");
    if (options && options->IsTopLevel() && !options->IsBeingDeleted())
    {
        if (!m_RefreshAfterOptions)
        {
            m_RefreshAfterOptions = true;
            options->Bind(wxEVT_DESTROY, [this, options](wxWindowDestroyEvent& destroyed) {
                destroyed.Skip();
                if (destroyed.GetEventObject() != options || !m_RefreshAfterOptions)
                    return;
                m_RefreshAfterOptions = false;
                PostCustomEvent(this, CUSTOM_EVENT_REFRESH_SETTINGS, wxString());
            });
        }
        return;
    }
    PostCustomEvent(this, CUSTOM_EVENT_REFRESH_SETTINGS, wxString());
}
