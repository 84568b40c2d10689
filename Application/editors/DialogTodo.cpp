/*
 * Fills, guards and writes back the editor window of one task. The constructor builds the frame,
 * reads the stored task or presets a new one, sets the control states, and then has RememberShown
 * take the fields as shown for a baseline. CreateComponent later compares the fields with that
 * baseline and rewrites start, due, priority, status and the calendar flag where they differ, so
 * unchanged values keep their stored form. The ticks for start and due steer both UpdateControls
 * and CreateComponent, because recurrence and alarms depend on the due date.
 */
#include "DialogTodo.h"

#include "CalendarComponent.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "ComponentTemplate.h"
#include "Config.h"
#include "CoreServices.h"
#include "EditorServices.h"
#include "Log.h"
#include "TaskFields.h"
#include "TimeConverter.h"
#include "Vantorelle.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/variant.h>
#include <wx/xrc/xmlres.h>
#include <wx/button.h>

// clang-format off
wxBEGIN_EVENT_TABLE(CDialogTodo, CDialogComponent)
    EVT_CHECKBOX(ID_TODO_START, CDialogTodo::UpdateControlsHandler)
    EVT_CHECKBOX(ID_TODO_START + c_Additional, CDialogTodo::UpdateControlsHandler)
    EVT_CHECKBOX(ID_TODO_DUE, CDialogTodo::UpdateControlsHandler)
    EVT_CHECKBOX(ID_TODO_DUE + c_Additional, CDialogTodo::UpdateControlsHandler)
    EVT_CHECKBOX(ID_SHOW_IN_CALENDAR, CDialogTodo::OnFieldChanged)
    EVT_CHECKBOX(ID_SHOW_IN_CALENDAR + c_Additional, CDialogTodo::OnFieldChanged)
    EVT_COMBOBOX(ID_STATUS, CDialogTodo::UpdateControlsHandler)
    EVT_COMBOBOX(ID_STATUS + c_Additional, CDialogTodo::UpdateControlsHandler)
    EVT_COMBOBOX(ID_PRIORITY, CDialogTodo::OnFieldChanged)
    EVT_COMBOBOX(ID_PRIORITY + c_Additional, CDialogTodo::OnFieldChanged)
    EVT_COMBOBOX(ID_PROGRESS, CDialogTodo::OnFieldChanged)
    EVT_COMBOBOX(ID_PROGRESS + c_Additional, CDialogTodo::OnFieldChanged)
    EVT_TEXT(ID_PROGRESS, CDialogTodo::OnFieldChanged)
    EVT_TEXT(ID_PROGRESS + c_Additional, CDialogTodo::OnFieldChanged)
    EVT_TEXT(ID_START_TIME, CDialogTodo::OnFieldChanged)
    EVT_TEXT(ID_START_TIME + c_Additional, CDialogTodo::OnFieldChanged)
    EVT_TEXT(ID_END_TIME, CDialogTodo::OnDueChanged)
    EVT_TEXT(ID_END_TIME + c_Additional, CDialogTodo::OnDueChanged)
wxEND_EVENT_TABLE()
// clang-format on

int CDialogTodo::c_Instances = 0;

namespace
{
// Written as "1" when the box is ticked and removed otherwise, so a task without the property
// reads as unticked.
const char* const c_ShowInCalendar = "X-VANTORELLE-SHOWINCALENDAR";

// The names must match exactly, case included. WritesDueAsDate relies on this to decide whether a
// due time is cut down to its date.
bool IsGooglePlugin(const wxString& plugin)
{
    return plugin == "Google Calendar" || plugin == "Google Calendar (v3)";
}

// A task's relative trigger without RELATED counts from its DTSTART once it
// has one: the alarms of a task that gets a start keep counting from its
// due time.
void KeepAlarmsOnDue(icalcomponent* task)
{
    for (icalcomponent* alarm = icalcomponent_get_first_component(task, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(task, ICAL_VALARM_COMPONENT))
    {
        icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        // Left alone are alarms without a trigger, those that already name their reference point,
        // and those set to an absolute time, which no start date can shift.
        if (!trigger || icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER) ||
            !icaltime_is_null_time(icalproperty_get_trigger(trigger).time))
            continue;
        // For a task, RELATED=END means the due time: a trigger of -PT15M still fires 15 minutes
        // before the due time after DTSTART is added.
        icalproperty_add_parameter(trigger, icalparameter_new_related(ICAL_RELATED_END));
    }
}
} // namespace

// ---- construction ----

CDialogTodo::CDialogTodo(CalendarComponent* item, eTodoListSorting sortKey, const wxVariant* groupValue,
                         const wxString& windowId, const wxString& parentUid)
    : CDialogComponent(windowId), m_ParentUid(parentUid)
{
    m_PositionKey = "TodoDialog";
    m_IsTodo = true;
    m_KindMask = 0x42;

    // If the layout cannot be loaded, a bare frame stands in for it. Its controls are then absent,
    // which is one reason the methods below test control pointers before using them.
    if (!wxXmlResource::Get()->LoadFrame(this, nullptr, "Editor"))
    {
        CLog::Error("The editor layout \"Editor\" could not be loaded.");
        Create(nullptr, wxID_ANY, _("Task"));
    }
    SetName("TodoDialog");
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    SetExtraStyle(GetExtraStyle() & ~wxTOPLEVEL_EX_DIALOG);
    // Clearing wxFRAME_NO_TASKBAR gives the editor its own task bar button, as an independent
    // window needs.
    SetWindowStyle((GetWindowStyle() & ~wxFRAME_NO_TASKBAR) | wxDEFAULT_FRAME_STYLE);

    // The controls have to be set up before the readers below fill them. Called from the
    // constructor, this runs the version of this class, even if a derived class overrides it.
    InitializeControls();

    const CItemCopy copy(item);
    if (copy.Get())
        InitializeFromTodo(copy.Get());
    else
    {
        // A new task has no zone of its own to show.
        for (wxWindow* window : {static_cast<wxWindow*>(m_TimeZoneCaption), static_cast<wxWindow*>(m_TimeZone)})
            if (window)
                window->Hide();
        // The template comes first, so that a value taken from the task-list group overrides the
        // one the template set.
        SetDefaultTemplate();
        InitializeFromData(sortKey, groupValue);
        // A task repeats its due date: the page offers that day's choices
        // once the due date is set.
        InitializeRecurrence(GetDateValue(m_EndDate), true);
    }

    // Runs once the fields are filled, because what is enabled or shown depends on the ticks and
    // the status just set.
    UpdateControls();
    SetTitle(_("Task") + " .:. " + CUtil::FormatDate(GetDateValue(m_StartDate), false) + " .:. " +
             CVantorelle::GetApplicationTitle());
    FitMinimumSize();
    CUtil::PlaceDialog(this, "Dialog", "TodoDialog", c_Instances, wxSize(600, 500), false);
    // The placed size is raised to the minimum in each direction: a height of 400 with a minimum
    // of 450 becomes 450, while a width already above its minimum stays.
    SetSize(wxSize(std::max(GetSize().GetWidth(), GetMinSize().GetWidth()),
                   std::max(GetSize().GetHeight(), GetMinSize().GetHeight())));
    // Filling the fields can itself raise change bits through their text events. They are cleared
    // before the baseline is taken, so that only what the user does from here on counts.
    m_Changes = 0;
    RememberShown();
    c_Instances++;
}

// Pairs with the increment that ends the constructor. A constructor that throws never reaches that
// increment and gets no destructor call, so the count stays right.
CDialogTodo::~CDialogTodo()
{
    c_Instances--;
}

void CDialogTodo::InitializeControls()
{
    CDialogComponent::InitializeControls();
    if (m_AllDay)
        m_AllDay->SetLabel(_("Date only"));
    // Entry 0 is chosen so that GetSelection gives a real entry and not wxNOT_FOUND when the
    // stored task has no value for the field.
    for (wxComboBox* box : {m_Status, m_Progress, m_Priority})
        if (box && box->GetCount() > 0)
            box->SetSelection(0);
    // The caption is found by its place: two siblings before the due date picker. If the layout's
    // order changes, the cast gives null and the caption keeps its text.
    wxWindow* defined = m_EndDate ? m_EndDate->GetPrevSibling() : nullptr;
    if (wxStaticText* label = defined ? dynamic_cast<wxStaticText*>(defined->GetPrevSibling()) : nullptr)
        label->SetLabel(_("Due time:"));
    Layout();
}

// A box missing from the layout counts as unticked, so callers need no null test of their own.
bool CDialogTodo::IsTicked(wxCheckBox* box) const
{
    return box && box->IsChecked();
}

// "50 %" and "50" both give 50, so the sign that InitializeFromTodo adds and a template leaves out
// makes no difference.
int CDialogTodo::GetProgress() const
{
    return m_Progress ? static_cast<int>(EditorRules::LeadingNumber(m_Progress->GetValue())) : 0;
}

// ---- reading ----

void CDialogTodo::ShowTimeZone(CalendarComponent* item, icaltimezone* zone)
{
    // Zones are compared by pointer, not by name. A UTC task shows no zone, since its times are
    // shown in the calendar's zone.
    const bool show = zone && zone != icaltimezone_get_utc_timezone() && zone != CTimeConverter::FindTimeZone(item);
    if (m_TimeZone && show)
    {
        // Falls back from the display name to the TZID, and to an empty text when the zone has
        // neither.
        const char* display = icaltimezone_get_display_name(zone);
        const char* tzid = icaltimezone_get_tzid(zone);
        // A zone's name may hold "&" ("Pacific Time (US & Canada)"): shown
        // as it is, not as a mnemonic.
        m_TimeZone->SetLabelText(wxString::FromUTF8(display && *display ? display : (tzid ? tzid : "")));
    }
    for (wxWindow* window : {static_cast<wxWindow*>(m_TimeZoneCaption), static_cast<wxWindow*>(m_TimeZone)})
        if (window)
            window->Show(show);
}

// Needs an item with a component, as neither is tested here; the constructor calls it only with a
// copy that exists. The time fields are filled before m_Start, m_End and the recurrence are taken
// from them.
void CDialogTodo::InitializeFromTodo(CalendarComponent* item)
{
    icalcomponent* component = item->m_Component;
    icaltimezone* zone = CTimeConverter::CheckForTimeZone(component);
    const bool utc = zone == icaltimezone_get_utc_timezone();
    ShowTimeZone(item, zone);
    if (zone && !utc)
        m_ItemTimeZone = zone;
    ReadTimeForm(component, ICAL_DUE_PROPERTY, utc);
    // Marks a task whose due time is given as start plus DURATION, so that CreateComponent knows
    // to remove the DURATION when the due date is unticked.
    m_HadDuration = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY) &&
                    !icalcomponent_get_first_property(component, ICAL_DUE_PROPERTY);
    m_HasAlarms = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT) != nullptr;

    bool allDay = true;
    wxDateTime start;
    wxDateTime due;
    CTimeConverter::GetStartAndEndTimes(item, start, due, allDay, !utc);
    // The fields show times in the task's own zone, or in the calendar's zone when the task is in
    // UTC or names none.
    m_ShownZone = zone && !utc ? zone : CTimeConverter::FindTimeZone(item);

    if (m_Status)
        m_Status->SetSelection(TaskFields::StatusEntry(CCalendarManager::GetComponentStatus(item)));
    int percent = 0;
    // ChangeValue sends no text event, so reading the percentage does not look like an edit.
    if (m_Progress && CUtil::GetProperty(component, ICAL_PERCENTCOMPLETE_PROPERTY, percent))
        m_Progress->ChangeValue(wxString::Format("%i %%", percent));
    int priority = 0;
    if (m_Priority && CUtil::GetProperty(component, ICAL_PRIORITY_PROPERTY, priority))
        m_Priority->SetSelection(TaskFields::PriorityEntry(priority));

    ReadTextFields(component);

    if (m_AllDay)
        m_AllDay->SetValue(allDay);
    const struct
    {
        const wxDateTime& m_Time;
        wxDatePickerCtrl* m_Date;
        wxComboBox* m_Clock;
        wxCheckBox* m_Defined;
    } ends[] = {
        {start, m_StartDate, m_StartTime, m_TodoStart},
        {due, m_EndDate, m_EndTime, m_TodoDue},
    };
    for (const auto& end : ends)
    {
        // An invalid time means that the task lacks this end: its box stays unticked and its
        // picker keeps the day it had.
        if (!end.m_Time.IsValid())
            continue;
        SetDateValue(end.m_Date, end.m_Time);
        if (end.m_Defined)
            end.m_Defined->SetValue(true);
        if (allDay)
        {
            if (end.m_Clock && end.m_Clock->GetCount() > 0)
                end.m_Clock->SetSelection(0);
        }
        else
            SetTimeToControl(end.m_Clock, end.m_Time);
    }
    // The date that is not set follows the one that is, so that ticking it
    // later offers a sensible day.
    const bool startDefined = IsTicked(m_TodoStart);
    const bool dueDefined = IsTicked(m_TodoDue);
    // Only a pair in the wrong order is adjusted. With the due date on 3 May and an unticked start
    // showing 10 May, the start moves to 3 May; a start showing 1 May stays.
    if (dueDefined && !startDefined && GetEnd(false) < GetStart())
        SetStart(GetEnd(false));
    else if (startDefined && !dueDefined && GetEnd(false) < GetStart())
        SetEnd(GetStart());

    if (m_Sensitivity)
    {
        int sensitivity = ICAL_CLASS_NONE;
        // Without a CLASS property entry 0 is selected, for PRIVATE entry 1, and for any other
        // class entry 2.
        if (!CUtil::GetProperty(component, ICAL_CLASS_PROPERTY, sensitivity))
            m_Sensitivity->SetSelection(0);
        else
            m_Sensitivity->SetSelection(sensitivity == ICAL_CLASS_PRIVATE ? 1 : 2);
    }
    if (m_ShowInCalendar)
        m_ShowInCalendar->SetValue(CUtil::GetXProperty(component, c_ShowInCalendar).IsSameAs("1", false));
    // Cleared first, so that a parent passed to the constructor does not outlive the reading of a
    // stored task that has no RELATED-TO.
    m_ParentUid.clear();
    CUtil::GetProperty(component, ICAL_RELATEDTO_PROPERTY, m_ParentUid);

    InitializeFromComponent(item, nullptr);
    // Taken back from the controls, so that later comparisons work with the values as the fields
    // can show them.
    m_Start = GetStart();
    m_End = GetEnd(false);
    // A task's rule repeats its due date.
    InitializeRecurrence(m_End, true);
    ParseRecurrence(item, m_End, allDay, utc);
    // Set last. While it is false, CreateComponent writes all the fields instead of only the
    // changed ones.
    m_Loaded = true;
}

// Both pickers start on today with neither box ticked by this step. Without a group value the type
// is empty, no case below matches it, and the task keeps just these days.
void CDialogTodo::InitializeFromData(eTodoListSorting sortKey, const wxVariant* groupValue)
{
    const wxDateTime today = CClock::Today();
    SetDateValue(m_StartDate, today);
    SetDateValue(m_EndDate, today);
    const wxString type = groupValue ? groupValue->GetType() : wxString();
    auto presetDate = [this](const wxDateTime& date, wxComboBox* clock, wxDatePickerCtrl* picker, wxCheckBox* defined)
    {
        if (clock)
            clock->ChangeValue(CUtil::FormatTime(date));
        SetTimeToControl(clock, date);
        SetDateValue(picker, date);
        // The tick must precede UpdateControls, which would otherwise leave the date and time
        // fields disabled.
        if (defined)
            defined->SetValue(true);
        UpdateControls();
    };
    switch (static_cast<int>(sortKey))
    {
    case TODO_SORT_CATEGORY:
        if (type == "string")
            SetSelectedCategories(groupValue->GetString());
        break;
    case TODO_SORT_DUE_DATE:
        if (type == "datetime" && groupValue->GetDateTime().IsValid())
            presetDate(groupValue->GetDateTime(), m_EndTime, m_EndDate, m_TodoDue);
        break;
    case TODO_SORT_START_DATE:
        if (type == "datetime" && groupValue->GetDateTime().IsValid())
            presetDate(groupValue->GetDateTime(), m_StartTime, m_StartDate, m_TodoStart);
        break;
    case TODO_SORT_STATUS:
        if (type == "long" && m_Status)
        {
            // The list's groups: 0 Needs Action, 1 In Progress, 2 Completed,
            // 3 Cancelled.
            const long group = groupValue->GetLong();
            // Entry 0 stands before the four statuses, so the group number is shifted by one:
            // group 2, Completed, selects entry 3. A number outside 0 to 3 selects entry 0.
            m_Status->SetSelection(group >= 0 && group <= 3 ? static_cast<int>(group) + 1 : 0);
        }
        break;
    case TODO_SORT_PRIORITY:
        if (type == "long" && m_Priority)
        {
            // The list's groups: 0 high, 1 medium, 2 low.
            const long group = groupValue->GetLong();
            // The box runs the other way round from the list: group 0 (high) gives entry 3, group
            // 1 gives entry 2 and group 2 (low) gives entry 1. Any other number gives entry 0.
            m_Priority->SetSelection(group >= 0 && group <= 2 ? 3 - static_cast<int>(group) : 0);
        }
        break;
    case TODO_SORT_LOCATION:
        if (type == "string")
            SetFieldText(m_Location, groupValue->GetString());
        break;
    case TODO_SORT_CALENDAR:
        if (type == "string" && m_Calendar)
        {
            // The search respects case. A name that is not in the list is put into the box as
            // text, so the group's calendar is not lost.
            const int found = m_Calendar->FindString(groupValue->GetString(), true);
            if (found != wxNOT_FOUND)
                m_Calendar->SetSelection(found);
            else
                m_Calendar->ChangeValue(groupValue->GetString());
        }
        break;
    case 9:
        if (type == "datetime" && groupValue->GetDateTime().IsValid())
        {
            // Both pickers take the group's day, but neither box is ticked: the day is only an
            // offer until the user sets a start or due date.
            SetDateValue(m_StartDate, groupValue->GetDateTime());
            SetDateValue(m_EndDate, groupValue->GetDateTime());
        }
        break;
    default:
        break;
    }
    m_Start = GetStart();
    m_End = GetEnd(false);
}

// ---- control states ----

void CDialogTodo::UpdateControls()
{
    // Without the start box, as in the bare fallback frame, there are no task fields to update.
    if (!m_TodoStart)
        return;
    int flags = 0;
    bool applies = false;
    CCalendarManager* store = EditorStore();
    // If no handler is found for the selection, applies stays false and no restriction holds. A
    // set bit in the flags takes a feature away.
    if (CCalendarHandler* handler = store ? store->FindHandler(GetSelectedCalendars()) : nullptr)
    {
        flags = CUtil::GetHandlerFlags(handler, true);
        applies = true;
    }
    auto restricted = [&](int bit) { return applies && (flags & bit); };

    const bool startAllowed = !restricted(0x10000);
    m_TodoStart->Enable(startAllowed);
    // The tick is read even when the box is disabled. A start the calendar does not allow thus
    // keeps its tick, while its date and time fields are locked.
    const bool startDefined = m_TodoStart->IsChecked();
    for (wxWindow* field : {static_cast<wxWindow*>(m_StartDate), static_cast<wxWindow*>(m_StartTime)})
        if (field)
            field->Enable(startDefined && startAllowed);

    const bool dueDefined = IsTicked(m_TodoDue);
    for (wxWindow* field : {static_cast<wxWindow*>(m_EndDate), static_cast<wxWindow*>(m_EndTime),
                            static_cast<wxWindow*>(m_Repeat), static_cast<wxWindow*>(m_ShowInCalendar)})
        if (field)
            field->Enable(dueDefined);
    // Disabling alone would leave the tick standing on a task that has no date to repeat.
    if (!dueDefined && m_Repeat)
        m_Repeat->SetValue(false);
    if (m_Link)
        m_Link->Enable(startDefined && dueDefined);

    if (m_AllDay)
    {
        // The calendar takes only date-only tasks, so the box is ticked and locked. If this
        // happens after the baseline was taken, CreateComponent sees a changed form and rewrites
        // the ticked start and due as dates.
        if (restricted(0x2000000))
        {
            m_AllDay->SetValue(true);
            m_AllDay->Disable();
        }
        else
            m_AllDay->Enable(startDefined || dueDefined);
    }
    const bool dateOnly = IsTicked(m_AllDay);
    for (wxComboBox* clock : {m_StartTime, m_EndTime})
    {
        if (!clock)
            continue;
        // This has to follow the enabling above, which looks only at the start and due ticks and
        // would leave the time boxes of a date-only task active.
        if (dateOnly)
            clock->Disable();
        clock->Show(!dateOnly);
    }

    if (m_Status && m_ProgressCaption && m_Progress)
    {
        // Entry 2 is "in progress", the one status for which a percentage is shown.
        // CreateComponent likewise heeds an edited percentage only for this entry.
        const bool inProcess = m_Status->GetSelection() == 2;
        m_ProgressCaption->Show(inProcess);
        m_Progress->Show(inProcess);
        if (wxSizer* sizer = m_Progress->GetContainingSizer())
            sizer->Layout();
    }

    // The frame's rules cover the repeat box and the alarms too, so the limits set by a missing
    // due date are applied after this call.
    CDialogComponent::UpdateControls();
    // A task repeats its due date: without one the frame's recurrence
    // rules leave the repeat box as the due date has it.
    if (m_Repeat && !dueDefined)
        m_Repeat->Disable();

    // Alarms fire relative to the due date: without one there are no rows
    // to show or add (the stored alarms stay, see CreateComponent).
    if (!dueDefined)
    {
        if (!m_Alarms.empty())
            DropAlarmRows(false);
        if (m_AddAlarm)
            m_AddAlarm->Disable();
    }

    // One message at a time: missing recurrence support wins over a missing due date, and the
    // empty text clears an earlier message.
    if (restricted(0x100))
        ShowInfoText(_("The selected calendar does not support recurrence."), true, false);
    else if (dueDefined)
        ShowInfoText(wxString(), true, false);
    else
        ShowInfoText(_("The due date needs to be set before recurrence can be defined."), true, false);

    // A due before the start is only compared while both are set.
    m_EndBeforeStart = startDefined && dueDefined && m_End.IsValid() && m_Start.IsValid() && m_End < m_Start;
    // A due time equal to the start is accepted: 10:00 to 10:00 gives no message, 10:00 to 9:59
    // does. The alarm hint below yields to write failures and read-only states, so it does not
    // replace their messages.
    if (m_EndBeforeStart)
        ShowInfoText(_("The due time cannot be earlier than the start time."), false, false);
    else if (m_HasAlarms && !dueDefined && m_WriteFailure.empty() && !m_ItemReadOnly && !m_FromReadOnlyCalendar &&
             !GetSelectedCalendars().empty())
        ShowInfoText(_("The task has alarms. They are kept as they are, and can be changed once the due date is "
                       "set."),
                     false, false);
    EnableMenuItems();

    if (m_Priority)
    {
        m_Priority->Enable(!restricted(0x100000));
        // This may only narrow the state. Without the IsEnabled test, the box would be enabled
        // again for a task that has no due date.
        if (m_ShowInCalendar && m_ShowInCalendar->IsEnabled())
            m_ShowInCalendar->Enable(!restricted(0x200000));
        if (m_Sensitivity)
            m_Sensitivity->Enable(!restricted(0x400000));
        if (m_Progress)
            m_Progress->Enable(!restricted(0x800000));
    }
    // Comes last, so that no enabling above can undo a lock.
    LockFields();
}

// ---- writing ----

void CDialogTodo::RememberShown()
{
    CDialogComponent::RememberShown();
    m_TodoShown.m_StartDefined = IsTicked(m_TodoStart);
    m_TodoShown.m_DueDefined = IsTicked(m_TodoDue);
    m_TodoShown.m_ShowInCalendar = IsTicked(m_ShowInCalendar);
    m_TodoShown.m_Status = m_Status ? m_Status->GetSelection() : 0;
    m_TodoShown.m_Priority = m_Priority ? m_Priority->GetSelection() : 0;
    m_TodoShown.m_Progress = m_Progress ? m_Progress->GetValue() : wxString();
}

// One matching calendar among the selected ones is enough. Without a store the answer is no.
bool CDialogTodo::WritesDueAsDate() const
{
    CCalendarManager* store = EditorStore();
    if (!store)
        return false;
    for (const wxString& name : CUtil::ParseStrings(GetSelectedCalendars(), L";", false))
        if (CCalendarHandler* handler = store->FindHandler(name))
            if (IsGooglePlugin(handler->m_PluginName))
                return true;
    return false;
}

icalcomponent* CDialogTodo::CreateComponent(icalcomponent_kind kind, icaltimezone* zone)
{
    icalcomponent* component = CDialogComponent::CreateComponent(kind, zone);
    if (!component)
        return nullptr;
    // A fresh component has no stored values to preserve, so every field is written, whether or
    // not the user touched it.
    const bool all = m_FreshComponent || !m_Loaded;
    const bool allDay = IsTicked(m_AllDay);
    // Switching between dates and times affects both ends: DTSTART and DUE must share one value
    // type, so each is rewritten even if its day is the same.
    const bool formChanged = allDay != m_Shown.m_AllDay;

    const bool startDefined = IsTicked(m_TodoStart);
    const wxDateTime start = GetStart();
    if (all || formChanged || startDefined != m_TodoShown.m_StartDefined || start != m_Shown.m_Start)
    {
        if (startDefined)
            SetTimeProperty(component, ICAL_DTSTART_PROPERTY, start, allDay);
        else
            CUtil::RemoveProperty(component, ICAL_DTSTART_PROPERTY);
        // Only a start newly added to a stored task changes what the triggers count from. Moving
        // an existing start leaves their reference as it was.
        if (startDefined && !m_TodoShown.m_StartDefined && !all)
            KeepAlarmsOnDue(component);
    }

    const bool dueDefined = IsTicked(m_TodoDue);
    const wxDateTime due = GetEnd(false);
    if (dueDefined)
    {
        const bool dueAsDate = allDay || WritesDueAsDate();
        // The last test catches a due time in a calendar that keeps only dates: with 14:00 shown,
        // allDay is false and dueAsDate true, so DUE is written as a date even though the user
        // changed nothing.
        if (all || formChanged || !m_TodoShown.m_DueDefined || due != m_Shown.m_End || dueAsDate != allDay)
        {
            // DUE and DURATION are never both in a task.
            CUtil::RemoveProperty(component, ICAL_DURATION_PROPERTY);
            SetTimeProperty(component, ICAL_DUE_PROPERTY, due, dueAsDate);
        }
        CreateRecurrence(component, due, allDay, zone);
    }
    else if (all || m_TodoShown.m_DueDefined || m_HadDuration)
    {
        // DURATION has to go as well, because start plus duration would give the task a due time
        // again.
        CUtil::RemoveProperty(component, ICAL_DUE_PROPERTY);
        CUtil::RemoveProperty(component, ICAL_DURATION_PROPERTY);
    }

    // Alarms need a due date to be shown and changed; without one, a stored
    // task's alarms go back as they were, whatever the fields did.
    if (!dueDefined && m_HasAlarms && !m_Uid.empty())
    {
        CCalendarManager* store = EditorStore();
        CalendarComponent* stored = store ? store->GetComponent(m_Uid) : nullptr;
        if (stored && stored->m_Component)
        {
            // Each round asks for the first alarm again, since removing one disturbs a running
            // iteration. A removed component no longer belongs to its parent and must be freed
            // here.
            for (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); alarm;
                 alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT))
            {
                icalcomponent_remove_component(component, alarm);
                icalcomponent_free(alarm);
            }
            // A component can have only one parent, so clones are added and the store keeps its
            // own alarms.
            for (icalcomponent* alarm = icalcomponent_get_first_component(stored->m_Component, ICAL_VALARM_COMPONENT);
                 alarm; alarm = icalcomponent_get_next_component(stored->m_Component, ICAL_VALARM_COMPONENT))
                icalcomponent_add_component(component, icalcomponent_new_clone(alarm));
        }
    }

    // A task that is not completed keeps no completion date once its due
    // date or time was changed; a completed one keeps the day it was
    // completed (below). Leaving the due time box without changing it
    // changes nothing.
    const int status = m_Status ? m_Status->GetSelection() : 0;
    // The change bit tells only that the time box was touched, this tells whether the value
    // differs. Typing 15:00 over 15:00 sets the bit but leaves the completion date in place.
    const bool dueMoved = dueDefined != m_TodoShown.m_DueDefined || (dueDefined && due != m_Shown.m_End);
    if ((m_Changes & CHANGE_END) && dueMoved && status != 3)
        CUtil::RemoveProperty(component, ICAL_COMPLETED_PROPERTY);

    const int priority = m_Priority ? m_Priority->GetSelection() : 0;
    // An unchanged entry is not written back: PRIORITY runs from 0 to 9 and the box is coarser, so
    // a stored 2 could otherwise turn into the one value its entry stands for.
    if (m_Priority && (all || priority != m_TodoShown.m_Priority))
    {
        const int value = TaskFields::PriorityOfEntry(priority);
        CUtil::SetProperty(component, ICAL_PRIORITY_PROPERTY, &value);
    }

    // The status, and with it the completion date and the progress, are
    // written only when the user changed them: a completed task keeps the
    // day it was completed.
    const bool progressChanged = status == 2 && m_Progress && m_Progress->GetValue() != m_TodoShown.m_Progress;
    if (m_Status && (all || status != m_TodoShown.m_Status || progressChanged))
    {
        // An edited percentage is enough to get here: with entry 2 selected, going from "30 %" to
        // "50 %" passes 50 along with the unchanged status.
        TaskFields::SetStatus(component, status, GetProgress(), zone);
    }

    const bool showInCalendar = IsTicked(m_ShowInCalendar);
    if (m_ShowInCalendar && (all || showInCalendar != m_TodoShown.m_ShowInCalendar))
    {
        // Removing first avoids a second copy of the property when ticked and leaves none when
        // unticked.
        CUtil::RemoveXProperty(component, c_ShowInCalendar);
        if (showInCalendar)
            CUtil::SetXProperty(component, c_ShowInCalendar, "1");
    }

    wxString related;
    CUtil::GetProperty(component, ICAL_RELATEDTO_PROPERTY, related);
    // The parent link is only set here, never removed: with an empty m_ParentUid, an existing
    // RELATED-TO stays.
    if (!m_ParentUid.empty() && related != m_ParentUid)
        CUtil::SetProperty(component, ICAL_RELATEDTO_PROPERTY, m_ParentUid);
    CUtil::DumpEvent(component);
    return component;
}

void CDialogTodo::CreateNewAlarm(int amount, int unit, eAlarmType type, const wxString& sound, bool silent)
{
    if (IsTicked(m_TodoDue))
    {
        CDialogComponent::CreateNewAlarm(amount, unit, type, sound, silent);
        return;
    }
    // While stored alarms are read, a missing due date is no mistake of the user's, so the alarm
    // is passed over without a message.
    if (m_ReadingAlarms)
        return;
    if (ICoreServices* services = GetCoreServices())
        services->ShowChoice(nullptr, wxICON_INFORMATION, _("Unable to add new alarm!"),
                             _("The due date needs to be specified for the task before it can have alarms."),
                             {{5100, _("&OK")}});
}

void CDialogTodo::ParseAlarm(icalcomponent* item)
{
    // Raised around the base call, so that a CreateNewAlarm reached from it stays quiet.
    m_ReadingAlarms = true;
    CDialogComponent::ParseAlarm(item);
    m_ReadingAlarms = false;
}

void CDialogTodo::OnDueChanged(wxCommandEvent&)
{
    // Only notes that the box was touched; CreateComponent decides whether the due time really
    // differs.
    m_Changes |= CHANGE_END;
}

void CDialogTodo::OnSave(wxCommandEvent& event)
{
    SaveItem(event);
}

// ---- templates ----

void CDialogTodo::SetFromTemplate(const ComponentTemplate* record)
{
    if (!record)
        return;
    if (m_TodoStart)
        m_TodoStart->SetValue(record->StartDefined);
    if (m_TodoDue)
        m_TodoDue->SetValue(record->DueDefined);
    if (m_ShowInCalendar)
        m_ShowInCalendar->SetValue(record->ShowInCalendar);
    // An entry number outside the box's list is ignored and the current selection stays.
    if (m_Priority && record->Priority >= 0 && record->Priority < static_cast<int>(m_Priority->GetCount()))
        m_Priority->SetSelection(record->Priority);
    if (m_Status && record->Status >= 0 && record->Status < static_cast<int>(m_Status->GetCount()))
        m_Status->SetSelection(record->Status);
    if (m_Progress)
        m_Progress->ChangeValue(wxString::Format("%i", record->Progress));
    // Called after the task's own ticks are set, so that the base works with the template's start
    // and due states.
    CDialogComponent::SetFromTemplate(record);
}

ComponentTemplate* CDialogTodo::CreateTemplate(const wxString& name)
{
    ComponentTemplate* record = CDialogComponent::CreateTemplate(name);
    // The times belong to the template only while their dates are set.
    if (!IsTicked(m_TodoStart))
        record->StartTime = -1;
    if (!IsTicked(m_TodoDue))
        record->EndTime = -1;
    record->Busy = false;
    record->StartDefined = IsTicked(m_TodoStart);
    record->DueDefined = IsTicked(m_TodoDue);
    record->ShowInCalendar = IsTicked(m_ShowInCalendar);
    // GetSelection gives -1 when nothing is selected; the template stores entry 0 instead, which
    // SetFromTemplate accepts.
    record->Priority = m_Priority ? std::max(0, m_Priority->GetSelection()) : 0;
    record->Status = m_Status ? std::max(0, m_Status->GetSelection()) : 0;
    record->Progress = GetProgress();
    return record;
}
