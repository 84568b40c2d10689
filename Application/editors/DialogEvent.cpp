/*
 * Lets the user edit an event: fills the controls from an existing item or from a date, and writes
 * them back into an iCalendar component. The constructor loads the layout, takes one of the two
 * ways to fill it, and then clears the change marks and remembers what is shown. CreateComponent
 * later compares the controls with the remembered values in m_Shown, so the times and the busy
 * state of a loaded event are rewritten only where needed. m_Start and m_End follow the fields and
 * are read again after the code fills them.
 */
#include "DialogEvent.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "EditorServices.h"
#include "Log.h"
#include "TimeConverter.h"
#include "Vantorelle.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>
#include <wx/radiobut.h>

// Counts the open event editors. PlaceDialog gets the number before this editor is added, so the
// first one passes 0; the destructor takes it off again.
int CDialogEvent::c_Instances = 0;

// An item takes precedence over the date, which is then only passed along with it. Without an
// item, an invalid date stands for the current time, and a null one leaves the fields unfilled and
// logs a message.
CDialogEvent::CDialogEvent(CalendarComponent* item, const wxDateTime* date, bool dateOnly, const wxString& windowId)
    : CDialogComponent(windowId)
{
    if (date)
        CLog::DateTime(LOG_DEBUG, "Event dialog opened on date", *date, false);
    wxStopWatch watch;
    m_PositionKey = "EventDialog";
    m_NewOnDate = false;
    m_IsTodo = false;
    m_KindMask = 0x22;

    if (!wxXmlResource::Get()->LoadFrame(this, nullptr, "Editor"))
    {
        // Without its layout the editor is an empty window that still
        // closes as an editor does.
        CLog::Error("The editor layout \"Editor\" could not be loaded.");
        Create(nullptr, wxID_ANY, _("Event"));
    }
    SetName("EventDialog");
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    SetExtraStyle(GetExtraStyle() & ~wxTOPLEVEL_EX_DIALOG);
    // Clearing the no-taskbar style gives the editor its own taskbar button like any other frame.
    SetWindowStyle((GetWindowStyle() & ~wxFRAME_NO_TASKBAR) | wxDEFAULT_FRAME_STYLE);

    // Can run only after the layout is loaded, since the controls do not exist before that.
    InitializeControls();

    const CItemCopy copy(item);
    if (copy.Get())
        InitializeFromEvent(copy.Get(), date);
    else if (date)
    {
        // A new event has no foreign time zone to tell of.
        for (wxWindow* window : {static_cast<wxWindow*>(m_TimeZoneCaption), static_cast<wxWindow*>(m_TimeZone)})
            if (window)
                window->Hide();
        // The template goes first so that the requested date wins over it. With dateOnly the times
        // are not set from the date, and those of the template remain.
        SetDefaultTemplate();
        const wxDateTime preset = date->IsValid() ? *date : CClock::Now();
        InitializeFromDate(preset, dateOnly);
        InitializeRecurrence(m_Start, true);
        // Lets CreateComponent ask whether a birthday or anniversary should repeat.
        m_NewOnDate = true;
    }
    else
        CLog::Message("Unable to open the event dialog because neither a date or the event was specified.");

    UpdateControls();
    SetTitle(_("Event") + " .:. " + CUtil::FormatDate(GetDateValue(m_StartDate), false) + " .:. " +
             CVantorelle::GetApplicationTitle());
    FitMinimumSize();
    CUtil::PlaceDialog(this, "Dialog", "EventDialog", c_Instances, wxSize(600, 500), false);
    // Raises the placed size to the minimum where it is smaller: a width of 580 with a minimum of
    // 640 becomes 640, and the height is treated on its own.
    SetSize(wxSize(std::max(GetSize().GetWidth(), GetMinSize().GetWidth()),
                   std::max(GetSize().GetHeight(), GetMinSize().GetHeight())));
    // Must follow all the filling above: what the code has set is the starting state, not an edit.
    m_Changes = 0;
    RememberShown();
    c_Instances++;
    CLog::DebugArgs(L"Opening event dialog took %i ms", static_cast<int>(watch.Time()));
}

CDialogEvent::~CDialogEvent()
{
    c_Instances--;
}

void CDialogEvent::InitializeControls()
{
    CDialogComponent::InitializeControls();
    Layout();
}

// Shows the zone only when it tells the user something: an item without a zone or in UTC gets no
// note. Otherwise the ids of the item's and the calendar's zones are compared, and a missing or
// empty id counts as no difference.
void CDialogEvent::ShowTimeZone(CalendarComponent* item, icaltimezone* zone, const wxDateTime& start)
{
    bool show = false;
    if (zone && zone != icaltimezone_get_utc_timezone())
    {
        icaltimezone* calendarZone = CTimeConverter::FindTimeZone(item);
        const char* own = icaltimezone_get_tzid(zone);
        if (calendarZone)
        {
            const char* other = icaltimezone_get_tzid(calendarZone);
            show = own && *own && other && *other && strcmp(own, other) != 0;
        }
        else if (start.IsValid())
        {
            // A calendar without a zone of its own shows its items in local
            // time: the note tells that these times are another zone's.
            const wxDateTime instant = CTimeConverter::DateTimeFromIcalTime(
                CTimeConverter::ToUtc(CTimeConverter::IcalTimeFromDateTime(start, false, zone)), nullptr);
            // 09:00 in a zone two hours ahead of the local one is 07:00 here, so the note appears.
            // If both zones have the same offset at that moment, the times are equal and it stays
            // hidden.
            show = instant != start;
        }
    }
    if (m_TimeZone && show)
    {
        // The zone's id stands in when it has no display name.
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

void CDialogEvent::InitializeFromEvent(CalendarComponent* item, const wxDateTime* date)
{
    icalcomponent* component = item->m_Component;
    icaltimezone* zone = CTimeConverter::CheckForTimeZone(component);
    const bool utc = zone == icaltimezone_get_utc_timezone();
    if (zone && !utc)
        m_ItemTimeZone = zone;

    ReadTimeForm(component, ICAL_DTEND_PROPERTY, utc);
    // DURATION counts only when there is no DTEND. CreateComponent uses this to keep the event in
    // the form it came in.
    m_HadDuration = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY) &&
                    !icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY);

    bool allDay = true;
    wxDateTime start;
    wxDateTime end;
    CTimeConverter::GetStartAndEndTimes(item, start, end, allDay, !utc);
    // UTC does not count as the item's own zone: such an item is shown with the calendar's zone,
    // as is one without any.
    m_ShownZone = zone && !utc ? zone : CTimeConverter::FindTimeZone(item);
    ShowTimeZone(item, zone, start);

    ReadTextFields(component);

    // An end missing or before the start is the start (a day later for an
    // all-day event, whose end date is the day after its last).
    if (start.IsValid() && (!end.IsValid() || end < start || (allDay && end <= start)))
    {
        // An all-day event on 10 June without an end gets 11 June here, and the step back by a day
        // further down shows 10 June again.
        end = start;
        if (allDay)
            end = CTimeConverter::AddLocalDays(end, 1);
    }

    if (m_Busy)
    {
        int transparency = ICAL_TRANSP_NONE;
        CUtil::GetProperty(component, ICAL_TRANSP_PROPERTY, transparency);
        // An event without this property counts as busy; only the two transparent values clear the
        // box.
        m_Busy->SetValue(transparency != ICAL_TRANSP_TRANSPARENT &&
                         transparency != ICAL_TRANSP_TRANSPARENTNOCONFLICT);
    }

    if (allDay)
    {
        if (m_AllDay)
            m_AllDay->SetValue(true);
        for (wxComboBox* box : {m_StartTime, m_EndTime})
            if (box && box->GetCount() > 0)
                box->SetSelection(0);
        // The stored end is the day after the last one: an event from 10 to 12 June ends on 13
        // June in the component and is shown as ending on the 12th.
        end = CTimeConverter::AddLocalDays(end, -1);
    }
    else
        SetTimeControls(start, end);
    SetDateValue(m_StartDate, start);
    SetDateValue(m_EndDate, end);

    if (m_Sensitivity)
    {
        int sensitivity = ICAL_CLASS_NONE;
        if (!CUtil::GetProperty(component, ICAL_CLASS_PROPERTY, sensitivity))
            m_Sensitivity->SetSelection(0);
        else
            m_Sensitivity->SetSelection(sensitivity == ICAL_CLASS_PRIVATE ? 1 : 2);
    }

    InitializeFromComponent(item, date);
    // The start must be read back before the recurrence page is set up from it. ParseRecurrence
    // comes after that set-up, so that the item's own rule has the last word.
    m_Start = GetStart();
    m_End = GetEnd(false);
    InitializeRecurrence(m_Start, true);
    ParseRecurrence(item, m_Start, allDay, utc);
    // From here on CreateComponent may compare with the values shown; without this mark it writes
    // them all.
    m_Loaded = true;
}

// Puts the date into both date fields, and into the times too unless only the day is known. An
// event that then has no length gets the default duration.
void CDialogEvent::InitializeFromDate(const wxDateTime& date, bool dateOnly)
{
    if (date.IsValid())
    {
        SetDateValue(m_StartDate, date);
        SetDateValue(m_EndDate, date);
        if (!dateOnly)
            SetTimeControls(date, date);
    }
    m_Start = GetStart();
    m_End = GetEnd(false);
    // Start and end differ when a template has brought its own times, and that length is kept.
    if (m_Start.IsValid() && m_Start == m_End)
    {
        CConfig* config = EditorConfig();
        // A negative setting, or no settings at all, adds nothing.
        const int minutes = std::max(0, config ? config->m_DefaultEventDuration.m_Value : 0);
        wxDateTime candidate = GetEnd(true);
        if (candidate.IsValid())
        {
            // With a default of 60 minutes, 10:00 gives an end at 11:00. 23:30 would give 00:30 on
            // the next day, so there the end stays at 23:30.
            candidate += wxTimeSpan::Minutes(minutes);
            // The default never lengthens an event past midnight.
            if (candidate.GetDay() == date.GetDay())
            {
                SetTimeToControl(m_EndTime, candidate);
                SetDateValue(m_EndDate, candidate);
                // The end the fields show is the end remembered, so that
                // moving the start keeps the default length.
                m_End = GetEnd(false);
            }
        }
    }
}

void CDialogEvent::SetTimeControls(const wxDateTime& start, const wxDateTime& end)
{
    CLog::DateTime(LOG_DEBUG, "Start date for the event", start, false);
    CLog::DateTime(LOG_DEBUG, "End date for the event", end, false);
    // Setting times makes it a timed event, so the all-day mark has to go.
    if (m_AllDay)
        m_AllDay->SetValue(false);
    SetTimeToControl(m_StartTime, start);
    SetTimeToControl(m_EndTime, end);
}

void CDialogEvent::UpdateControls()
{
    int flags = 0;
    bool applies = false;
    CCalendarManager* store = EditorStore();
    // The flags of the chosen calendar's handler can switch off the start time and the busy box.
    // If no handler is found, neither limit applies.
    if (CCalendarHandler* handler = store ? store->FindHandler(GetSelectedCalendars()) : nullptr)
    {
        flags = CUtil::GetHandlerFlags(handler, false);
        applies = true;
    }
    const bool allDay = m_AllDay && m_AllDay->IsChecked();
    if (m_StartTime)
    {
        m_StartTime->Enable(!allDay && !(applies && (flags & 0x10000)));
        m_StartTime->Show(!allDay);
    }
    if (m_EndTime)
    {
        m_EndTime->Enable(!allDay);
        m_EndTime->Show(!allDay);
    }
    if (m_Busy)
        m_Busy->Enable(!(applies && (flags & 0x20000)));

    CDialogComponent::UpdateControls();

    // This only warns and corrects nothing; equal times are allowed. If such an event is built
    // with changed times, CreateComponent leaves out the end.
    if (m_End.IsValid() && m_Start.IsValid() && m_End < m_Start)
        ShowInfoText(_("The end time cannot be earlier than the start time."), false, false);
}

// Looks only at the first categories property and asks when it contains one of the words. The
// match minds upper and lower case.
void CDialogEvent::AskForYearlyRecurrence(icalcomponent* component)
{
    wxString first;
    if (icalproperty* property = icalcomponent_get_first_property(component, ICAL_CATEGORIES_PROPERTY))
        first = CUtil::ConvertString(icalproperty_get_categories(property));
    bool yearly = false;
    // The English words are tested beside the translated ones, so an English category is also
    // found in a translated program.
    for (const wxString& word : {wxString("Birthday"), wxString("Anniversary"), wxGetTranslation("Birthday"),
                                 wxGetTranslation("Anniversary")})
        yearly = yearly || first.Contains(word);
    ICoreServices* services = GetCoreServices();
    if (!yearly || !services)
        return;
    const int answer =
        services->ShowQuestion(this, "Vantorelle",
                               _("You have created a birthday or anniversary but didn't define any recurrence.\nDo "
                                 "you want to make the event repeat every year?"));
    if (answer != 5103)
        return;
    // What the question sets is the user's choice: the rule is written
    // like one the user made on the page.
    m_RecurrenceTouched = true;
    m_Changes |= CHANGE_FIELDS;
    if (m_Repeat)
        m_Repeat->SetValue(true);
    // An interval of 1 with the fourth frequency entry means every year, without an end.
    if (m_Interval)
        m_Interval->SetValue(1);
    if (m_Frequency)
        m_Frequency->SetSelection(3);
    if (m_NoEnd)
        m_NoEnd->SetValue(true);
}

// Takes the component from the base class and adds the times, the recurrence and the busy state.
// The yearly question has to come before CreateRecurrence, because its answer only sets the
// controls from which the rule is made.
icalcomponent* CDialogEvent::CreateComponent(icalcomponent_kind kind, icaltimezone* zone)
{
    icalcomponent* component = CDialogComponent::CreateComponent(kind, zone);
    if (!component)
        return nullptr;
    // A fresh component, or an editor not filled from an item, has nothing to keep, so every value
    // is written.
    const bool all = m_FreshComponent || !m_Loaded;
    const bool allDay = m_AllDay && m_AllDay->IsChecked();
    const wxDateTime start = GetStart();
    const wxDateTime shownEnd = GetEnd(false);
    // An all-day event's last day is shown; iCalendar stores the day after.
    const wxDateTime end = allDay ? CTimeConverter::AddLocalDays(shownEnd, 1) : shownEnd;
    CLog::DateTime(LOG_DEBUG, "Event start:", start, false);

    // Asked once, on the build that is saved.
    if (m_NewOnDate && !m_BuildFromBase && !(m_Repeat && m_Repeat->IsChecked()))
        AskForYearlyRecurrence(component);

    // Switching between all-day and timed rewrites both ends even if the days are the same, since
    // a date and a date with time are stored differently.
    const bool formChanged = allDay != m_Shown.m_AllDay;
    const bool startChanged = all || formChanged || start != m_Shown.m_Start;
    const bool endChanged = all || formChanged || shownEnd != m_Shown.m_End;
    if (startChanged)
        SetTimeProperty(component, ICAL_DTSTART_PROPERTY, start, allDay);
    // An event kept with DURATION keeps it while its length stays.
    const bool sameLength = start.IsValid() && shownEnd.IsValid() && m_Shown.m_Start.IsValid() &&
                            m_Shown.m_End.IsValid() && shownEnd - start == m_Shown.m_End - m_Shown.m_Start;
    // An event from 10:00 with a duration of one hour that is moved to 14:00 to 15:00 gets a new
    // start and keeps its DURATION.
    const bool keepDuration = m_HadDuration && !all && !formChanged && sameLength;
    // The start can change the end's form too: with one hour from 10:00, moving only the start to
    // 09:00 leaves 11:00 on screen, but the old duration would now end at 10:00. So DTEND replaces
    // it.
    if (!keepDuration && (endChanged || (m_HadDuration && startChanged)))
    {
        CUtil::RemoveProperty(component, ICAL_DURATION_PROPERTY);
        // An end not after the start is not written, and an old one is removed.
        if (end.IsValid() && start.IsValid() && end > start)
            SetTimeProperty(component, ICAL_DTEND_PROPERTY, end, allDay);
        else
            CUtil::RemoveProperty(component, ICAL_DTEND_PROPERTY);
    }

    // The rule and its exceptions are written in the form of the start.
    CreateRecurrence(component, start, allDay, zone);

    // Written only when the box has changed, so a finer transparent value in a loaded event
    // survives as long as the user leaves the box alone.
    if (m_Busy && (all || m_Busy->IsChecked() != m_Shown.m_Busy))
    {
        CUtil::RemoveProperty(component, ICAL_TRANSP_PROPERTY);
        icalcomponent_add_property(
            component, icalproperty_new_transp(m_Busy->IsChecked() ? ICAL_TRANSP_OPAQUE : ICAL_TRANSP_TRANSPARENT));
    }
    CUtil::DumpEvent(component);
    return component;
}

void CDialogEvent::OnSave(wxCommandEvent& event)
{
    SaveItem(event);
}
