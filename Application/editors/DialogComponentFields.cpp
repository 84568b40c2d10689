// The editor's fields: dates and times, start and end together, the
// calendars offered and chosen, the categories with their sample pictures,
// and the states of the controls.
#include "DialogComponent.h"

#include "CalendarManager.h"
#include "CategoryManager.h"
#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "EditorServices.h"
#include "EditorWidgets.h"
#include "ImageTools.h"
#include "ItemCalendar.h"
#include "Log.h"
#include "TimeConverter.h"
#include "WindowImplOSX.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/bmpbuttn.h>

namespace
{
// The step is the number of minutes between two entries of the time lists, 30 without a
// configuration. GetTimeFromControl multiplies by it and SetTimeToControl divides by it, so it
// must not be zero and has to match the step the lists were filled with.
int TimeStep()
{
    CConfig* config = EditorConfig();
    return EditorRules::ClampTimeStep(config ? config->m_TimeSpanInEditor.m_Value : 30);
}
} // namespace

// ---- dates and times ----

wxDateTime CDialogComponent::GetDateValue(wxDatePickerCtrl* picker)
{
    // A missing picker gives an invalid date, which the callers handle like a date that is not
    // set.
    if (!picker)
        return wxInvalidDateTime;
    wxDateTime value = picker->GetValue();
    if (value.IsValid() && value.GetHour() == 23)
    {
        // A picker may hand back the evening before a change to daylight
        // saving time for the day of the change.
        CLog::DateTime(LOG_DEBUG, "CDialogComponent::GetDateValue: DST problem. ", value, false);
        // Adding one hour moves 23:00 on the 28th to 00:00 on the 29th, the day that was meant.
        value += wxTimeSpan::Hour();
    }
    return value;
}

void CDialogComponent::SetDateValue(wxDatePickerCtrl* picker, const wxDateTime& date)
{
    // An invalid date leaves the picker as it is. Setting the value from code does not raise a
    // date change event, so the handlers below can call this without calling themselves again.
    if (!picker || !date.IsValid())
        return;
    wxDateTime day = date;
    day.ResetTime();
    picker->SetValue(day);
}

wxDateTime CDialogComponent::GetStart()
{
    wxDateTime date = GetDateValue(m_StartDate);
    // For an all-day item the time box is ignored and the date is returned as the picker gives it.
    if (!date.IsValid() || !m_StartTime || (m_AllDay && m_AllDay->IsChecked()))
        return date;
    GetTimeFromControl(m_StartTime, date);
    return date;
}

wxDateTime CDialogComponent::GetEnd(bool withTime)
{
    wxDateTime date = GetDateValue(m_EndDate);
    if (!date.IsValid() || !m_EndTime)
        return date;
    // With withTime set, the time box is read even for an all-day item. The handlers in this class
    // pass false, so that m_End of an all-day item is a plain date.
    if (!(m_AllDay && m_AllDay->IsChecked() && !withTime))
        GetTimeFromControl(m_EndTime, date);
    return date;
}

// Unlike SetEnd, this does not update m_Start: the callers here assign it themselves. For an
// all-day item the time box keeps its text, so the time is still there when the box is unchecked.
void CDialogComponent::SetStart(const wxDateTime& start)
{
    SetDateValue(m_StartDate, start);
    if (!(m_AllDay && m_AllDay->IsChecked()))
        SetTimeToControl(m_StartTime, start);
}

void CDialogComponent::SetEnd(const wxDateTime& end)
{
    SetDateValue(m_EndDate, end);
    if (!(m_AllDay && m_AllDay->IsChecked()))
        SetTimeToControl(m_EndTime, end);
    // The end shown is the end remembered: the schedule sets a dragged end
    // after the editor was filled, and moving the start moves this end.
    m_End = GetEnd(false);
}

void CDialogComponent::GetTimeFromControl(wxComboBox* box, wxDateTime& date)
{
    if (!box || !date.IsValid())
        return;
    const int step = TimeStep();
    const int selected = box->GetSelection();
    // The box can keep a selection while the user types other text. The index therefore counts
    // only while the text is still that of the selected entry, and other text is parsed below.
    if (selected != wxNOT_FOUND && box->GetValue() == box->GetString(static_cast<unsigned>(selected)))
    {
        // The list starts at midnight, so the index gives the time: with a step of 30, entry 17 is
        // 510 minutes, which is 8:30.
        const int minutes = selected * step;
        date.SetHour(static_cast<wxDateTime::wxDateTime_t>(minutes / 60));
        date.SetMinute(static_cast<wxDateTime::wxDateTime_t>(minutes % 60));
        date.SetSecond(0);
        date.SetMillisecond(0);
        return;
    }
    CUtil::ParseTime(date, box->GetValue());
}

void CDialogComponent::SetTimeToControl(wxComboBox* box, const wxDateTime& time) const
{
    if (!box || !time.IsValid())
        return;
    const int step = TimeStep();
    const int minutes = time.GetHour() * 60 + time.GetMinute();
    const wxString text = CUtil::FormatTime(time);
    const int entry = minutes / step;
    // A time between the list's steps (or after its last entry) is shown
    // as its text.
    if (minutes % step != 0 || entry >= static_cast<int>(box->GetCount()))
    {
        box->SetSelection(wxNOT_FOUND);
        box->ChangeValue(text);
        return;
    }
    box->SetSelection(entry);
    // The computed entry may read differently from the formatted time, so the list is searched for
    // the text without regard to case. If no entry matches, the computed one stays selected.
    if (box->GetString(static_cast<unsigned>(entry)) != text)
    {
        for (unsigned i = 0; i < box->GetCount(); i++)
            if (box->GetString(i).IsSameAs(text, false))
            {
                box->SetSelection(static_cast<int>(i));
                break;
            }
    }
}

// A date picker that takes typed text reports every date its text makes
// on the way ("12/23/2" is the year 2): a typed date counts once it is
// finished, when the picker is left or the item saved.
void CDialogComponent::BindDateTyping()
{
    for (wxDatePickerCtrl* picker : {m_StartDate, m_EndDate})
    {
        if (!picker)
            continue;
        // Text events travel up from the picker, so the dialog can catch them by the picker's id.
        // Focus events do not travel up to parent windows, which is why the next handler is bound
        // to the picker itself.
        Bind(wxEVT_TEXT, &CDialogComponent::OnDateText, this, picker->GetId());
        picker->Bind(wxEVT_KILL_FOCUS, &CDialogComponent::OnLeaveDate, this);
    }
}

void CDialogComponent::OnDateText(wxCommandEvent& event)
{
    event.Skip();
    wxDatePickerCtrl* picker = dynamic_cast<wxDatePickerCtrl*>(event.GetEventObject());
    if (!picker || (picker != m_StartDate && picker != m_EndDate))
        return;
    // A day chosen in the picker's calendar also shows as text: only text
    // the user types is waited for.
    bool choosing = false;
    for (wxWindow* child : picker->GetChildren())
        if (wxComboCtrl* combo = dynamic_cast<wxComboCtrl*>(child))
            choosing = choosing || combo->IsPopupShown();
    // The mark tells DateTyped that the next date event of this picker comes from typing. A date
    // picked in the open popup clears it and is applied at once.
    m_TypingDate = choosing ? nullptr : picker;
}

// Decides whether a date event is to be put off. If the picker carries the mark set by OnDateText,
// the mark is used up, the date is noted in m_TypedDates and the caller leaves it for
// CommitTypedDates. This needs the text event to arrive before the date event.
bool CDialogComponent::DateTyped(wxObject* picker)
{
    if (!picker || picker != m_TypingDate)
        return false;
    m_TypingDate = nullptr;
    if (picker == m_StartDate)
        m_TypedDates |= TYPED_START;
    else
        m_TypedDates |= TYPED_END;
    return true;
}

void CDialogComponent::OnLeaveDate(wxFocusEvent& event)
{
    event.Skip();
    // Focus also leaves a picker while the dialog is being destroyed, when its controls must no
    // longer be read or changed.
    if (!IsBeingDeleted())
        CommitTypedDates();
}

bool CDialogComponent::CommitTypedDates()
{
    // The notes are taken and cleared before anything is applied. A refused date shows a warning,
    // which can move the focus and lead back here through OnLeaveDate; that second call then finds
    // nothing to do.
    const int typed = m_TypedDates;
    m_TypedDates = 0;
    m_TypingDate = nullptr;
    bool accepted = true;
    if (typed & TYPED_START)
        accepted = ApplyStartDate() && accepted;
    // The call stands before "&& accepted" so that it runs even after the start date was refused.
    // The result is false if either date was refused.
    if (typed & TYPED_END)
        accepted = ApplyEndDate() && accepted;
    return accepted;
}

bool CDialogComponent::AcceptDate(wxDatePickerCtrl* picker, const wxDateTime& last)
{
    const wxDateTime value = GetDateValue(picker);
    // An invalid value, such as an empty picker, is accepted here, because only a year outside the
    // editable range is refused.
    if (!value.IsValid() || EditorRules::IsEditableYear(value.GetYear()))
        return true;
    // The picker goes back to the date it had; nothing moved meanwhile.
    if (last.IsValid())
        SetDateValue(picker, last);
    if (ICoreServices* services = GetCoreServices())
        services->ShowWarning(this, _("The date is not valid."),
                              wxString::Format(_("Please enter a date between the years %i and %i."),
                                               EditorRules::c_FirstYear, EditorRules::c_LastYear));
    return false;
}

void CDialogComponent::OnStartDateChanged(wxDateEvent& event)
{
    // A typed date waits until the picker is left or the item is saved, while one chosen from the
    // calendar is applied immediately.
    if (!DateTyped(event.GetEventObject()))
        ApplyStartDate();
}

bool CDialogComponent::ApplyStartDate()
{
    // A refused date returns before the change flags and remembered dates are touched, so the
    // editor's state stays that of the last accepted date.
    if (!AcceptDate(m_StartDate, m_Start))
        return false;
    m_Changes |= CHANGE_FIELDS;
    if (m_DatesLinked && m_EndDate && m_Start.IsValid() && m_End.IsValid())
    {
        // Whole days, so that a change to or from daylight saving time
        // between the two dates does not shift the end's day.
        const int days = CUtil::DifferenceInDays(m_Start, m_End);
        // The distance is taken from the remembered dates, which still hold the old start here. An
        // item from the 10th to the 12th has 2 days, so moving its start to the 20th puts the end
        // on the 22nd.
        wxDateTime end = CTimeConverter::AddLocalDays(GetDateValue(m_StartDate), days);
        SetDateValue(m_EndDate, end);
    }
    // Both dates are read back after the end picker has moved. RecurrenceAnchorMoved and
    // UpdateControls come last because they depend on the new values.
    m_Start = GetStart();
    m_End = GetEnd(false);
    RecurrenceAnchorMoved();
    UpdateControls();
    return true;
}

void CDialogComponent::OnEndDateChanged(wxDateEvent& event)
{
    if (!DateTyped(event.GetEventObject()))
        ApplyEndDate();
}

bool CDialogComponent::ApplyEndDate()
{
    if (!AcceptDate(m_EndDate, m_End))
        return false;
    m_Changes |= CHANGE_END;
    m_End = GetEnd(false);
    // While the dates are linked, the end cannot lie before the start: the start is pulled back to
    // the end. Unlinked dates are left alone, and UpdateControls notes the wrong order in
    // m_EndBeforeStart.
    if (m_DatesLinked && m_End.IsValid() && m_Start.IsValid() && m_End < m_Start)
    {
        m_Start = m_End;
        SetStart(m_Start);
    }
    // The start of an event, the due of a task: what the rule repeats.
    RecurrenceAnchorMoved();
    UpdateControls();
    return true;
}

void CDialogComponent::OnStartTimeChanged(wxCommandEvent&)
{
    m_Changes |= CHANGE_TIME;
    const wxDateTime start = GetStart();
    // The end moves by as much as the start did: for 9:00 to 10:00, a new start of 9:30 gives an
    // end of 10:30. This has to happen before m_Start is overwritten. A second call with the same
    // time adds zero, so the end does not move twice.
    if (m_DatesLinked && start.IsValid() && m_Start.IsValid() && m_End.IsValid())
        SetEnd(m_End + (start - m_Start));
    m_Start = start;
    RecurrenceAnchorMoved();
    UpdateControls();
}

void CDialogComponent::OnEndTimeChanged(wxCommandEvent&)
{
    m_Changes |= CHANGE_END | CHANGE_TIME;
    m_End = GetEnd(false);
    // The same rule as for the end date: a linked start follows an end that was set before it.
    if (m_DatesLinked && m_End.IsValid() && m_Start.IsValid() && m_End < m_Start)
    {
        m_Start = m_End;
        SetStart(m_Start);
    }
    RecurrenceAnchorMoved();
    UpdateControls();
}

void CDialogComponent::OnKillFocusStartTime(wxFocusEvent& event)
{
    // A typed time may not have sent a selection event, so leaving the box runs the same handler.
    // It does not look at its event, so an empty one will do.
    wxCommandEvent change;
    OnStartTimeChanged(change);
    event.Skip();
}

void CDialogComponent::OnKillFocusEndTime(wxFocusEvent& event)
{
    wxCommandEvent change;
    OnEndTimeChanged(change);
    event.Skip();
}

void CDialogComponent::OnLinkDates(wxCommandEvent&)
{
    m_Changes |= CHANGE_FIELDS;
    m_DatesLinked = !m_DatesLinked;
    // Linking dates that are in the wrong order moves the end up to the start. This is the
    // opposite of editing the end, where the start gives way.
    if (m_DatesLinked && m_End.IsValid() && m_Start.IsValid() && m_End < m_Start)
        SetEnd(m_Start);
    UpdateControls();
}

void CDialogComponent::OnAllDay(wxCommandEvent&)
{
    // The readings depend on the all-day box, so both dates are taken again once it has changed:
    // with the box checked they lose their times, and with it unchecked they regain them from the
    // time boxes.
    m_Start = GetStart();
    m_End = GetEnd(false);
    UpdateControls();
    Layout();
}

void CDialogComponent::OnFieldChanged(wxCommandEvent&)
{
    m_Changes |= CHANGE_FIELDS;
}

void CDialogComponent::UpdateControlsHandler(wxCommandEvent&)
{
    m_Changes |= CHANGE_FIELDS;
    UpdateControls();
}

void CDialogComponent::OnCalendarChanged(wxCommandEvent&)
{
    // For an item that cannot be saved the box only names where a copy
    // goes: nothing to ask about when the editor closes.
    if (!IsLocked())
        m_Changes |= CHANGE_CALENDAR;
    UpdateControls();
}

void CDialogComponent::OnDescriptionKey(wxKeyEvent& event)
{
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61), so either case matches. Alt is excluded
    // because AltGr is reported as Ctrl+Alt on some systems. The handled key is not skipped, which
    // keeps the control from acting on it as well.
    if ((event.GetKeyCode() | 0x20) == 'a' && event.ControlDown() && !event.AltDown())
    {
        if (m_Description)
            m_Description->SelectAll();
        return;
    }
    event.Skip();
}

// ---- calendars ----

wxString CDialogComponent::GetSelectedCalendars() const
{
    // The text of the box is itself the list: calendar names joined by semicolons, which the
    // callers split.
    return m_Calendar ? m_Calendar->GetValue() : wxString();
}

wxArrayString CDialogComponent::GetEnabledCalendars() const
{
    wxArrayString usable;
    CConfig* config = EditorConfig();
    CCalendarManager* store = EditorStore();
    if (!config || !store)
        return usable;
    for (const wxString& name : config->m_CalendarNames)
    {
        // A configured name may have no handler. Such calendars are left out, as are disabled ones
        // and those that do not accept this kind of item. The order is that of the configuration.
        CCalendarHandler* handler = store->FindHandler(name);
        if (handler && handler->m_Enabled &&
            handler->IsValidCalendar(CUtil::GetHandlerFlags(handler, m_IsTodo), static_cast<int>(m_KindMask)))
            usable.Add(name);
    }
    return usable;
}

wxString CDialogComponent::FilterCalendars(const wxString& selected) const
{
    wxString included;
    wxString excluded;
    CConfig* config = EditorConfig();
    if (config && !m_WindowId.empty())
    {
        wxString section;
        wxString name = m_WindowId;
        const int separator = m_WindowId.Find("::");
        // An id such as "Main::Week" is split into the section "Main" and the name "Week". If
        // nothing follows the separator, as in "Main::", the whole id is used as the name with an
        // empty section.
        if (separator != wxNOT_FOUND && static_cast<size_t>(separator) + 2 < m_WindowId.length())
        {
            section = m_WindowId.Left(static_cast<size_t>(separator));
            name = m_WindowId.Mid(static_cast<size_t>(separator) + 2);
        }
        included = config->m_IncludedCalendars.Get(section, name);
        excluded = config->m_ExcludedCalendars.Get(section, name);
    }
    // Without a configuration or a window id both lists are empty at this point.
    return EditorRules::FilterCalendars(selected, included, excluded, GetEnabledCalendars());
}

icaltimezone* CDialogComponent::FindCalendarTimezone() const
{
    // The item's own zone comes first, except UTC, which says nothing about where the item
    // belongs; the calendar's zone is used instead.
    if (m_ItemTimeZone && m_ItemTimeZone != icaltimezone_get_utc_timezone())
        return m_ItemTimeZone;
    CCalendarManager* store = EditorStore();
    if (!store)
        return nullptr;
    // The first selected calendar that has a handler decides, and later ones are not looked at.
    for (const wxString& name : CUtil::ParseStrings(GetSelectedCalendars(), L";", false))
        if (CCalendarHandler* handler = store->FindHandler(name))
            return CTimeConverter::FindTimeZone(handler->m_TimeZone, false);
    return nullptr;
}

int CDialogComponent::GetSelectedCalendarFlags(bool* ignoreAlarms, bool* google) const
{
    // All bits are set at the start and each calendar's flags are combined with AND, so a bit
    // survives only if every calendar found has it. Calendars with 0x5000 and 0x1000 give 0x1000.
    // A limit thus applies only when the calendars share it. If no calendar is found the result
    // stays -1, which UpdateControls reads as "no restriction".
    int flags = -1;
    if (ignoreAlarms)
        *ignoreAlarms = false;
    if (google)
        *google = false;
    CCalendarManager* store = EditorStore();
    if (!store)
        return flags;
    for (const wxString& name : CUtil::ParseStrings(GetSelectedCalendars(), L";", false))
    {
        CCalendarHandler* handler = store->FindHandler(name);
        if (!handler)
            continue;
        flags &= CUtil::GetHandlerFlags(handler, m_IsTodo);
        if (ignoreAlarms)
            *ignoreAlarms = handler->m_SuppressAlarms;
        // One calendar of either plugin is enough, and later calendars do not reset the answer.
        if (google && (handler->m_PluginName == "Google Calendar" || handler->m_PluginName == "Google Calendar (v3)"))
            *google = true;
    }
    return flags;
}

// ---- categories ----

void CDialogComponent::CreateCategoryBitmaps()
{
    CItemCalendar* calendar = CItemCalendar::c_CalendarItem;
    // The pictures are made once and kept until ClearCategoryBitmaps empties the map. They are
    // drawn by the calendar item, so nothing is made while there is none.
    if (!c_CategoryBitmaps->empty() || !calendar)
        return;
    wxStopWatch watch;
    const CStringMap categories = CCategoryManager::GetAllCategories();
    const int day = CClock::Today().GetDay();
    for (CStringMap::const_iterator it = categories.begin(); it != categories.end(); ++it)
    {
        // The map owns these bitmaps, and ClearCategoryBitmaps deletes them.
        wxBitmap* bitmap = new wxBitmap(CImageTools::CreateBitmap(18, 16, 0));
        calendar->DrawSampleDay(bitmap, day, wxSize(18, 16), it->first);
        (*c_CategoryBitmaps)[it->first] = bitmap;
    }
    c_DefaultCategoryBitmap = CImageTools::CreateBitmap(18, 16, 0);
    calendar->DrawSampleDay(&c_DefaultCategoryBitmap, day, wxSize(18, 16), wxString());
    CLog::DebugArgs(L"Created %i category images in %i ms", static_cast<int>(categories.size()) + 1,
                    static_cast<int>(watch.Time()));
}

// Pointers obtained from GetCategoryBitmap to pictures in the map are invalid after this, so they
// must not be kept. The default picture is reset too and will be made again when needed.
void CDialogComponent::ClearCategoryBitmaps()
{
    for (CBitmapMap::iterator it = c_CategoryBitmaps->begin(); it != c_CategoryBitmaps->end(); ++it)
        delete it->second;
    c_CategoryBitmaps->clear();
    c_DefaultCategoryBitmap = wxBitmap();
}

// The result is not null and remains the property of this class. A category without a picture of
// its own gets the shared default, which is a blank one if none has been drawn yet.
wxBitmap* CDialogComponent::GetCategoryBitmap(const wxString& name)
{
    CBitmapMap::iterator found = c_CategoryBitmaps->find(name);
    if (found != c_CategoryBitmaps->end())
        return found->second;
    if (!c_DefaultCategoryBitmap.IsOk())
        c_DefaultCategoryBitmap = CImageTools::CreateBitmap(16, 16, 0);
    return &c_DefaultCategoryBitmap;
}

void CDialogComponent::FillCategories(wxStaticText*, wxBitmapComboBox*& box)
{
    // The pictures are those the last settings refresh made.
    const CStringMap categories = CCategoryManager::GetAllCategories();
    // The entries are the names as they are: a combo box's list shows its
    // texts without mnemonics, and the chosen entry is the text written.
    wxArrayString names;
    for (CStringMap::const_iterator it = categories.begin(); it != categories.end(); ++it)
        names.Add(it->first);
    names.Sort();

    // A box that sits in a sizer is replaced by a new one. The pointer is passed by reference, so
    // the caller's variable refers to the new box afterwards; other copies of the old pointer must
    // not be used.
    if (box && box->GetContainingSizer())
    {
        wxSizer* sizer = box->GetContainingSizer();
        wxWindow* parent = box->GetParent();
        wxBitmapComboBox* replacement = EditorWidgets::CreateCategoryBox(parent, ID_CATEGORY);
        // The new box takes its place in the tab order while the old one still exists to be named.
        replacement->MoveAfterInTabOrder(box);
        // Detach only takes the old box out of the sizer, and Destroy then removes the window
        // itself.
        sizer->Detach(box);
        box->Destroy();
        box = replacement;
        box->SetMaxSize(wxSize(200, 40));
        sizer->Add(box, 1, wxEXPAND | wxALL, 5);
        sizer->Layout();
        parent->Fit();
    }
    if (!box)
        return;

    CConfig* config = EditorConfig();
    // Only the first of the selected categories can be preselected: "Work;Private" gives "Work".
    const wxString preselected = config ? config->m_SelectedCategories.m_Value.BeforeFirst(';') : wxString();
    box->Freeze();
    box->Clear();
    // The empty first entry stands for no category. It and the hidden entry at the end are added
    // outside the loop, so sorting does not move them.
    box->Append(wxString(), *GetCategoryBitmap(wxString()));
    for (const wxString& name : names)
        box->Append(name, *GetCategoryBitmap(name));
    box->Append(_("<Hidden>"), wxNullBitmap);
    box->Thaw();
    // The search ignores case. A category that is not in the list is shown as free text, and
    // ChangeValue does so without sending a text event that would look like an edit.
    const int found = box->FindString(preselected, false);
    if (found != wxNOT_FOUND)
        box->SetSelection(found);
    else
        box->ChangeValue(preselected);
}

void CDialogComponent::SetSelectedCategories(const wxString& text)
{
    // A disabled box belongs to a calendar that does not take categories. UpdateControls has
    // emptied it, and it must stay empty.
    if (!m_Category || !m_Category->IsEnabled())
        return;
    const int found = m_Category->FindString(text, false);
    if (found != wxNOT_FOUND)
        m_Category->SetSelection(found);
    else
        m_Category->ChangeValue(text);
}

wxString CDialogComponent::GetSelectedCategories() const
{
    return m_Category ? m_Category->GetValue() : wxString();
}

// ---- control states ----

void CDialogComponent::UpdateControls()
{
    // The remembered dates are compared here, not the pickers, so callers update m_Start and m_End
    // before they call this method.
    m_EndBeforeStart = m_End.IsValid() && m_Start.IsValid() && m_End < m_Start;

    if (m_Link)
    {
        const wxImage& picture = m_DatesLinked ? m_LinkClosedImage : m_LinkOpenImage;
        if (picture.IsOk())
            m_Link->SetBitmap(wxBitmap(picture));
    }

    bool ignoreAlarms = false;
    bool google = false;
    const int flags = GetSelectedCalendarFlags(&ignoreAlarms, &google);
    const bool restricted = flags != -1;
    UpdateAlarmControls(flags, ignoreAlarms, google);

    // The recurrence message is cleared first, so that one from an earlier calendar does not stay
    // when neither case below applies.
    ShowInfoText(wxString(), true, false);
    if (restricted && (flags & 0x100) && m_Repeat)
    {
        m_Repeat->SetValue(false);
        m_Repeat->Disable();
        ShowInfoText(_("The selected calendar does not support recurrence."), true, false);
    }
    else if (!m_RuleShown && !m_RecurrenceTouched)
        ShowInfoText(_("The item repeats in a way this page cannot show completely. The stored recurrence is kept "
                       "unless you change it here."),
                     true, false);

    // The first condition that holds decides the text, so reasons why the item cannot be saved
    // come before the notes and the tip comes last. If none holds, the alarm message is shown.
    // Only the tip has a close button.
    wxString info = m_AlarmInfo;
    bool showClose = false;
    const bool task = m_IsTodo;
    if (m_ItemReadOnly)
        info = task ? _("The task is read-only and the modifications cannot be saved.")
                    : _("The event is read-only and the modifications cannot be saved.");
    else if (m_FromReadOnlyCalendar)
        info = task ? _("The task is from a read-only calendar.") : _("The event is from a read-only calendar.");
    else if (m_Calendar && m_Calendar->GetCount() == 0)
        info = task ? _("There are no calendars available which can store tasks.")
                    : _("There are no calendars available which can store events.");
    else if (GetSelectedCalendars().empty())
        info = _("No target calendar has been selected.");
    else if (!m_WriteFailure.empty())
        info = m_WriteFailure;
    else if (m_DescriptionLocked)
        info = _("The original description is in HTML and cannot be edited.");
    else if (CConfig* config = EditorConfig(); config && config->m_ShowCustomizeTip.m_Value)
    {
        info = _("Tip: You can customize the editor from Options->Advanced->Customize event/task editor fields.");
        showClose = true;
    }
    ShowInfoText(info, false, showClose);

    struct Restriction
    {
        wxWindow* m_Field;
        int m_Bit;
    };
    // Each bit marks a field that the selected calendars cannot store. A set bit therefore
    // disables its field.
    const Restriction restrictions[] = {
        {m_Location, 0x4000}, {m_Category, 0x1000}, {m_Url, 0x8000}, {m_Sensitivity, 0x400000}, {m_Description, 0x40000},
    };
    for (const Restriction& restriction : restrictions)
    {
        wxWindow* field = restriction.m_Field;
        if (!field)
            continue;
        const bool enable = !(restricted && (flags & restriction.m_Bit)) &&
                            !(field == m_Description && m_DescriptionLocked);
        field->Enable(enable);
        // A field the calendar cannot store is emptied as well as disabled, so its old value is
        // not shown as if it would be saved. A description locked because it is HTML keeps its
        // text. Choosing another calendar enables the field again but does not bring the text
        // back.
        if (enable || (field == m_Description && m_DescriptionLocked))
            continue;
        if (field == m_Location)
        {
            m_Location->Clear();
            m_Location->ChangeValue(wxString());
        }
        else if (field == m_Category)
        {
            m_Category->Clear();
            m_Category->ChangeValue(wxString());
        }
        else if (field == m_Sensitivity)
            m_Sensitivity->SetSelection(wxNOT_FOUND);
        else
            SetFieldText(field, wxString());
    }
    // The loop above enables fields by the calendar's flags alone, so the lock for read-only items
    // has to follow it.
    LockFields();

    EnableMenuItems();
    UpdateRecurrenceControls(flags);

    // This bit works the other way round: it has to be set for attachments to be offered, and with
    // several calendars each of them needs it. With no calendar found the row is shown.
    const bool attachments = !restricted || (flags & 0x8000000);
    if (m_AttachmentLink)
        m_AttachmentLink->Show(attachments);
    if (m_AttachmentRow)
        m_AttachmentRow->Show(attachments);
    if (m_RemoveAttachment)
        m_RemoveAttachment->Show(attachments && !m_AttachmentFile.GetFullName().empty());
    if (m_AttachmentRow && m_AttachmentRow->GetParent() && m_AttachmentRow->GetParent()->GetSizer())
        m_AttachmentRow->GetParent()->GetSizer()->Layout();
}

void CDialogComponent::LockFields()
{
    // An item that cannot be saved is shown, not edited: a change the user
    // could make would be lost.
    if (!m_ItemReadOnly && !m_FromReadOnlyCalendar)
        return;
    // Text fields are made read-only rather than disabled, so their text can still be selected and
    // copied. The cast gives null for a missing field or one that is no text entry, and such a
    // field is passed over.
    for (wxWindow* field : {static_cast<wxWindow*>(m_Summary), static_cast<wxWindow*>(m_Location),
                            static_cast<wxWindow*>(m_Url), static_cast<wxWindow*>(m_Description)})
        if (wxTextEntry* entry = dynamic_cast<wxTextEntry*>(field))
            entry->SetEditable(false);
    for (wxWindow* field :
         {static_cast<wxWindow*>(m_Sensitivity), static_cast<wxWindow*>(m_StartDate),
          static_cast<wxWindow*>(m_StartTime), static_cast<wxWindow*>(m_EndDate), static_cast<wxWindow*>(m_EndTime),
          static_cast<wxWindow*>(m_AllDay), static_cast<wxWindow*>(m_Busy), static_cast<wxWindow*>(m_Link),
          static_cast<wxWindow*>(m_Category), static_cast<wxWindow*>(m_TodoStart), static_cast<wxWindow*>(m_TodoDue),
          static_cast<wxWindow*>(m_ShowInCalendar), static_cast<wxWindow*>(m_Status),
          static_cast<wxWindow*>(m_Priority), static_cast<wxWindow*>(m_Progress),
          static_cast<wxWindow*>(m_AddAlarm), static_cast<wxWindow*>(m_RemoveAttachment)})
        if (field)
            field->Disable();
    // The item's own calendar is shown as it is; an item that is only in
    // read-only calendars may still be copied into a writable one.
    if (m_Calendar)
        m_Calendar->Enable(!m_ItemReadOnly);
    for (AlarmControl* row : m_Alarms)
        for (wxWindow* control : {static_cast<wxWindow*>(row->m_RemoveButton), static_cast<wxWindow*>(row->m_Amount),
                                  static_cast<wxWindow*>(row->m_Unit), static_cast<wxWindow*>(row->m_SoundButton),
                                  static_cast<wxWindow*>(row->m_Type)})
            if (control)
                control->Disable();
}

// Reverses LockFields without regard to the calendar's flags or a locked description. A call of
// UpdateControls afterwards applies those limits again.
void CDialogComponent::UnlockFields()
{
    for (wxWindow* field : {static_cast<wxWindow*>(m_Summary), static_cast<wxWindow*>(m_Location),
                            static_cast<wxWindow*>(m_Url), static_cast<wxWindow*>(m_Description)})
        if (wxTextEntry* entry = dynamic_cast<wxTextEntry*>(field))
            entry->SetEditable(true);
    for (wxWindow* field :
         {static_cast<wxWindow*>(m_Sensitivity), static_cast<wxWindow*>(m_StartDate),
          static_cast<wxWindow*>(m_StartTime), static_cast<wxWindow*>(m_EndDate), static_cast<wxWindow*>(m_EndTime),
          static_cast<wxWindow*>(m_AllDay), static_cast<wxWindow*>(m_Busy), static_cast<wxWindow*>(m_Link),
          static_cast<wxWindow*>(m_Category), static_cast<wxWindow*>(m_Calendar),
          static_cast<wxWindow*>(m_TodoStart), static_cast<wxWindow*>(m_TodoDue),
          static_cast<wxWindow*>(m_ShowInCalendar), static_cast<wxWindow*>(m_Status),
          static_cast<wxWindow*>(m_Priority), static_cast<wxWindow*>(m_Progress),
          static_cast<wxWindow*>(m_AddAlarm), static_cast<wxWindow*>(m_RemoveAttachment)})
        if (field)
            field->Enable();
    for (AlarmControl* row : m_Alarms)
    {
        // Only the remove button and the type are enabled directly. The amount, unit and sound
        // controls depend on the type chosen, so EnableAlarmControls settles them for each row.
        for (wxWindow* control : {static_cast<wxWindow*>(row->m_RemoveButton), static_cast<wxWindow*>(row->m_Type)})
            if (control)
                control->Enable();
        if (row->m_Type)
            EnableAlarmControls(row->m_Type, true);
    }
}
