// The recurrence page: how often and until when the item repeats, and the
// dates left out, read from the item's RRULE and EXDATEs and written back.
//
// What the page cannot show is kept: a stored rule with parts the page
// does not model (BYMONTH, a weekday position of its own, BYSETPOS,
// hourly rules, several RRULEs, RDATE) stays as it is until the user
// changes a recurrence control, and exceptions the user did not remove
// stay as they were written, unless the start moves: one that named an
// occurrence moves with it.
//
// The page shows days and times as the fields show them, in the item's own
// zone (or floating, or dates); they are turned into the form of the
// item's start once, when the item is written.
#include "DialogComponent.h"

#include "CalendarComponent.h"
#include "RecurrenceRules.h"
#include "TimeConverter.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/button.h>
#include <wx/panel.h>

namespace
{
// The clock time of a libical time as a wxDateTime's fields.
wxDateTime ClockOf(const icaltimetype& time)
{
    // A null time becomes an invalid date, which callers test with IsValid. Otherwise the fields
    // are copied with no zone conversion, so 18:00Z gives 18:00.
    if (icaltime_is_null_time(time))
        return wxInvalidDateTime;
    // libical counts months from 1 and wxDateTime from 0, so month 3 is passed as 2 for March. A
    // pure date gets midnight whatever its clock fields hold.
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(time.day), static_cast<wxDateTime::Month>(time.month - 1),
                      time.year, static_cast<wxDateTime::wxDateTime_t>(time.is_date ? 0 : time.hour),
                      static_cast<wxDateTime::wxDateTime_t>(time.is_date ? 0 : time.minute),
                      static_cast<wxDateTime::wxDateTime_t>(time.is_date ? 0 : time.second));
}

// Walks with the component's own property cursor, so it must not be called from inside another
// first/next loop over the same component.
int CountProperties(icalcomponent* component, icalproperty_kind kind)
{
    int count = 0;
    for (icalproperty* p = icalcomponent_get_first_property(component, kind); p;
         p = icalcomponent_get_next_property(component, kind))
        count++;
    return count;
}
} // namespace

// m_Original is a clone that belongs to no component, so it is freed here. The lists hold the
// records by unique_ptr, and moving one between vectors frees nothing.
CDialogComponent::ExceptionDate::~ExceptionDate()
{
    if (m_Original)
        icalproperty_free(m_Original);
}

// The property the recurrence is counted from: a task's due before its start, otherwise the start
// before the due. It still belongs to the component, so callers clone it when it has to outlive
// the item.
icalproperty* CDialogComponent::RecurrenceReference(icalcomponent* component) const
{
    if (!component)
        return nullptr;
    const icalproperty_kind first = m_IsTodo ? ICAL_DUE_PROPERTY : ICAL_DTSTART_PROPERTY;
    const icalproperty_kind second = m_IsTodo ? ICAL_DTSTART_PROPERTY : ICAL_DUE_PROPERTY;
    icalproperty* reference = icalcomponent_get_first_property(component, first);
    return reference ? reference : icalcomponent_get_first_property(component, second);
}

// Pairs the anchor as the fields show it with the anchor as the item stores it. The two can fall
// on different days: 5 March 20:00 shown in New York and stored in UTC is 6 March 01:00, so
// m_Shown is the 5th and m_Written the 6th. Without a usable start or due, both stay at the shown
// value.
RecurrenceRules::Anchor CDialogComponent::AnchorOf(icalcomponent* component, const wxDateTime& anchor,
                                                    bool allDay) const
{
    RecurrenceRules::Anchor result;
    result.m_Shown = anchor;
    result.m_AllDay = allDay;
    result.m_Written = anchor;
    result.m_ShownZone = DisplayZone();
    icalproperty* reference = RecurrenceReference(component);
    if (!reference)
        return result;
    const icaltimetype time = CTimeConverter::GetPropertyTime(reference);
    if (icaltime_is_null_time(time))
        return result;
    result.m_Written = ClockOf(time);
    result.m_AllDay = time.is_date != 0;
    // Floating means a clock time bound to no zone at all. A TZID parameter rules it out even when
    // no zone was resolved for the time.
    result.m_Floating = !time.is_date && !icaltime_is_utc(time) && !time.zone &&
                        !icalproperty_get_first_parameter(reference, ICAL_TZID_PARAMETER);
    return result;
}

icaltimezone* CDialogComponent::DisplayZone() const
{
    // A new item shows the times of the calendar it goes to.
    return m_TimeForm == FORM_NEW ? FindCalendarTimezone() : m_ShownZone;
}

// The start (or a task's due) as it would be written now from the fields. The caller owns the
// result and frees it; null means the fields hold no valid time.
icalproperty* CDialogComponent::ShownReference()
{
    const bool allDay = m_AllDay && m_AllDay->IsChecked();
    const wxDateTime anchor = m_IsTodo ? GetEnd(false) : GetStart();
    const wxDateTime& shown = m_IsTodo ? m_Shown.m_End : m_Shown.m_Start;
    // Nothing moved since the item was read or saved: the stored property itself is copied, so its
    // exact form is kept instead of being rebuilt from the fields.
    if (m_StoredReference && anchor == shown && allDay == m_Shown.m_AllDay)
        return icalproperty_new_clone(m_StoredReference.get());
    if (!anchor.IsValid())
        return nullptr;
    // Written as a save would write it.
    const icalproperty_kind kind = m_IsTodo ? ICAL_DUE_PROPERTY : ICAL_DTSTART_PROPERTY;
    // SetTimeProperty writes only into a component, so a throwaway one receives the value. The
    // property is cloned before the component is freed, because freeing it frees its properties
    // too.
    icalcomponent* scratch = icalcomponent_new(GetItemKind());
    SetTimeProperty(scratch, kind, anchor, allDay);
    icalproperty* written = icalcomponent_get_first_property(scratch, kind);
    icalproperty* reference = written ? icalproperty_new_clone(written) : nullptr;
    icalcomponent_free(scratch);
    return reference;
}

// Builds the EXDATE for one listed exception; the caller owns it. m_Original decides the path:
// set, the exception came from the item; null, the user added it as a plain day. The anchor is
// used only for an added one.
icalproperty* CDialogComponent::ExceptionProperty(const ExceptionDate& exception, icalproperty* reference,
                                                  const RecurrenceRules::Anchor& anchor) const
{
    if (exception.m_Original)
    {
        // A move is measured from the stored start to the new one. With either missing there is
        // nothing to measure, and the exception is copied as it was.
        if (!m_StoredReference || !reference)
            return icalproperty_new_clone(exception.m_Original);
        return RecurrenceRules::MovedException(
            exception.m_Original, CTimeConverter::GetPropertyTime(m_StoredReference.get()), reference);
    }
    return RecurrenceRules::NewException(reference, exception.m_Date, anchor);
}

void CDialogComponent::RecurrenceAnchorMoved()
{
    const wxDateTime day = GetDateValue(m_IsTodo ? m_EndDate : m_StartDate);
    // Only a change of day prepares the page again, since that clears the weekdays the user
    // ticked. A change of the time alone goes straight to the list, whose exceptions may still
    // move with it.
    if (day.IsValid() && !(m_PreparedDay.IsValid() && day.IsSameDate(m_PreparedDay)))
        InitializeRecurrence(day, false);
    RefreshExceptionList();
}

// ---- the page ----

void CDialogComponent::InitializeRecurrence(const wxDateTime& anchor, bool keepWeekdays)
{
    if (!m_Repeat || !anchor.IsValid())
        return;
    // Kept at midnight so that RecurrenceAnchorMoved can tell whether the page already fits this
    // day.
    m_PreparedDay = anchor;
    m_PreparedDay.ResetTime();
    // While this is set the change handlers return at once. Values filled in by the program would
    // otherwise set m_RecurrenceTouched, and the next save would rewrite a stored rule the user
    // never changed.
    m_FillingRecurrence = true;
    for (wxRadioButton* radio : m_Monthly)
        if (radio)
            radio->Hide();
    if (!keepWeekdays)
        for (wxCheckBox* box : m_Weekdays)
            if (box)
                box->SetValue(false);
    // Weekdays run from 0 for Sunday to 6 for Saturday, the index of the boxes too. The anchor's
    // own weekday is ticked and cannot be unticked.
    const int weekday = anchor.GetWeekDay();
    if (m_Weekdays[weekday])
    {
        m_Weekdays[weekday]->SetValue(true);
        m_Weekdays[weekday]->Disable();
    }
    // UpdateRecurrenceControls enables the other boxes and leaves this one disabled, which also
    // releases the box locked for an earlier anchor.
    m_LockedWeekday = weekday;

    // Bit i of the mask says whether m_Monthly[i] suits this date; labels, the fallback below and
    // UpdateRecurrenceControls all go by it.
    m_MonthlyMask = RecurrenceRules::MonthlyChoices(anchor, [](int day) { return CUtil::IsWeekend(day); });
    const int d = anchor.GetDay();
    // The position of a weekday in its month is (d - 1) / 7: the 17th gives 16 / 7 = 2, "third",
    // and the 29th to 31st give 4, "fifth".
    const wxString ordinals[] = {_("first"), _("second"), _("third"), _("fourth"), _("fifth")};
    const wxString name = CUtil::GetWeekdayName(weekday, false, false, true);
    const wxString labels[] = {
        wxString::Format(_("On the %s day of the month"), CUtil::GetOrdinalNumber(d)),
        wxString::Format(_("On the %s %s of the month"), ordinals[std::min((d - 1) / 7, 4)], name),
        wxString::Format(_("On the last %s of the month"), name),
        _("On the first weekday of the month"),
        _("On the last weekday of the month"),
        _("On the last day of the month"),
    };
    bool chosenAvailable = false;
    for (int i = 0; i < 6; i++)
    {
        if (!m_Monthly[i])
            continue;
        if (m_MonthlyMask & (1 << i))
            m_Monthly[i]->SetLabel(labels[i]);
        chosenAvailable = chosenAvailable || (m_Monthly[i]->GetValue() && (m_MonthlyMask & (1 << i)));
    }
    // A choice the new date does not offer falls back to the same day.
    if (!chosenAvailable && m_Monthly[0])
        m_Monthly[0]->SetValue(true);
    // An end before the new start is pulled up to it. The comparison is with midnight, so an end
    // on the start's own day stays.
    const wxDateTime until = GetDateValue(m_Until);
    if (m_Until && until.IsValid() && until < wxDateTime(anchor).ResetTime())
        SetDateValue(m_Until, anchor);
    m_FillingRecurrence = false;
    UpdateControls();
}

RecurrenceRules::Page CDialogComponent::ReadRecurrencePage() const
{
    // Missing controls give neutral values: interval 1, frequency -1, count 1. With neither end
    // radio set, m_End keeps the default of a new Page.
    RecurrenceRules::Page page;
    page.m_Repeat = m_Repeat && m_Repeat->IsChecked();
    page.m_Interval = m_Interval ? m_Interval->GetValue() : 1;
    page.m_Frequency = m_Frequency ? m_Frequency->GetSelection() : -1;
    for (int i = 0; i < 7; i++)
        page.m_Weekdays[i] = m_Weekdays[i] && m_Weekdays[i]->IsChecked();
    // The first radio set wins, as m_Monthly is no longer negative after it.
    for (int i = 0; i < 6; i++)
        if (page.m_Monthly < 0 && m_Monthly[i] && m_Monthly[i]->GetValue())
            page.m_Monthly = i;
    if (m_EndAfter && m_EndAfter->GetValue())
        page.m_End = RecurrenceRules::END_COUNT;
    else if (m_EndBy && m_EndBy->GetValue())
        page.m_End = RecurrenceRules::END_UNTIL;
    page.m_Count = m_Count ? m_Count->GetValue() : 1;
    page.m_Until = GetDateValue(m_Until);
    return page;
}

void CDialogComponent::ShowRecurrencePage(const RecurrenceRules::Page& page)
{
    // The flag is set and cleared around the call because FillRecurrencePage returns early for an
    // item that does not repeat; clearing it here covers both ways out.
    m_FillingRecurrence = true;
    FillRecurrencePage(page);
    m_FillingRecurrence = false;
}

void CDialogComponent::FillRecurrencePage(const RecurrenceRules::Page& page)
{
    // m_Repeat must exist; ParseRecurrence checks it before coming here. For a page that does not
    // repeat, the other controls keep what they show.
    m_Repeat->SetValue(page.m_Repeat);
    if (!page.m_Repeat)
        return;
    if (m_Frequency)
        m_Frequency->SetSelection(page.m_Frequency);
    // The frequency is the choice's row: 1 is weekly and 2 monthly, as UpdateRecurrenceControls
    // also assumes. The boxes of the pattern not in use are left alone.
    if (page.m_Frequency == 1)
        for (int i = 0; i < 7; i++)
            if (m_Weekdays[i])
                m_Weekdays[i]->SetValue(page.m_Weekdays[i]);
    if (page.m_Frequency == 2)
        for (int i = 0; i < 6; i++)
            if (m_Monthly[i])
                m_Monthly[i]->SetValue(i == page.m_Monthly);
    if (m_Interval)
        m_Interval->SetValue(wxString::Format("%i", page.m_Interval));
    // A count or an end date is shown only if both its radio and its field exist; otherwise the
    // page falls back to no end.
    if (page.m_End == RecurrenceRules::END_COUNT && m_EndAfter && m_Count)
    {
        m_EndAfter->SetValue(true);
        m_Count->SetValue(wxString::Format("%i", page.m_Count));
    }
    else if (page.m_End == RecurrenceRules::END_UNTIL && m_EndBy && m_Until)
    {
        m_EndBy->SetValue(true);
        SetDateValue(m_Until, page.m_Until);
    }
    else if (m_NoEnd)
        m_NoEnd->SetValue(true);
}

// The rule the page describes, counted from an anchor the caller chooses instead of from an item.
// OnExceptionAdd uses it to find the next day to offer.
icalrecurrencetype CDialogComponent::CreateRecurrenceType(const wxDateTime& anchor, bool allDay, icaltimezone* zone)
{
    RecurrenceRules::Page page = ReadRecurrencePage();
    // The rule is wanted for its pattern, whether or not the repeat box is ticked.
    page.m_Repeat = true;
    RecurrenceRules::Anchor written;
    written.m_Shown = anchor;
    written.m_AllDay = allDay;
    written.m_Written = allDay ? anchor
                               : ClockOf(CTimeConverter::IcalTimeFromDateTime(anchor, false, zone));
    return RecurrenceRules::BuildRule(page, written);
}

// Writes the rule and the exceptions into the item. The item's start or due must be written before
// this call: the anchor and the form of the exceptions are read from the item, not from the
// fields.
void CDialogComponent::CreateRecurrence(icalcomponent* item, const wxDateTime& anchor, bool allDay, icaltimezone*)
{
    if (!m_Repeat || !item)
        return;
    const bool repeat = m_Repeat->IsChecked();
    const wxDateTime& shownAnchor = m_IsTodo ? m_Shown.m_End : m_Shown.m_Start;
    // Compared with what was shown at the last read or save. A new item has no earlier anchor, so
    // nothing counts as moved.
    const bool anchorMoved = m_Loaded && (anchor != shownAnchor || allDay != m_Shown.m_AllDay);
    // A moved start rebuilds the rule only if the page showed all of it. For a stored rule with
    // BYMONTH, m_RuleShown is false: moving the start by a day leaves the rule as it is, and only
    // touching a recurrence control replaces it.
    const bool rewriteRule = !m_Loaded || m_FreshComponent || m_RecurrenceTouched || (anchorMoved && m_RuleShown);
    // Exceptions are written again whenever the rule or the start changes, as each must name an
    // occurrence in the start's current form.
    const bool rewriteExceptions = rewriteRule || m_ExceptionsTouched || anchorMoved;
    const RecurrenceRules::Anchor written = AnchorOf(item, anchor, allDay);
    icalproperty* reference = RecurrenceReference(item);
    // These members record what went into this item. RememberShown later makes them the stored
    // state, so they hold clones of their own and do not depend on how long the item lives.
    m_RuleWritten = rewriteRule;
    m_ExceptionsWritten = rewriteExceptions;
    m_WrittenReference.reset(reference ? icalproperty_new_clone(reference) : nullptr);
    m_WrittenExceptions.clear();
    if (rewriteRule)
    {
        CUtil::RemoveProperty(item, ICAL_RRULE_PROPERTY);
        const icalrecurrencetype rule = RecurrenceRules::BuildRule(ReadRecurrencePage(), written);
        // With the box unticked, or no frequency in the rule, the item is left without an RRULE.
        if (repeat && rule.freq != ICAL_NO_RECURRENCE)
            icalcomponent_add_property(item, icalproperty_new_rrule(rule));
    }
    if (!rewriteExceptions)
        return;
    // Removed before the test below, so an item that stops repeating loses its old exceptions as
    // well. m_WrittenExceptions is then empty and RememberShown leaves the listed ones untouched.
    CUtil::RemoveProperty(item, ICAL_EXDATE_PROPERTY);
    // An item that no longer repeats has no dates to leave out.
    if (!icalcomponent_get_first_property(item, ICAL_RRULE_PROPERTY) &&
        !icalcomponent_get_first_property(item, ICAL_RDATE_PROPERTY))
        return;
    // Each exception names its occurrence's own start, in the start's value
    // type and zone: one the user added, the occurrence on its day; one that
    // was written before, as it was, or moved with the start when it named
    // one of the start's occurrences.
    for (const std::unique_ptr<ExceptionDate>& exception : m_ExceptionDates)
    {
        icalproperty* exdate = ExceptionProperty(*exception, reference, written);
        // One entry for each listed exception, null where none was written: RememberShown matches
        // the two lists by index. The clone is needed because the item takes over the property
        // added to it.
        m_WrittenExceptions.emplace_back(exdate ? icalproperty_new_clone(exdate) : nullptr);
        if (exdate)
            icalcomponent_add_property(item, exdate);
    }
}

// Fills the page from the stored item and sets the state that CreateRecurrence compares with:
// whether the page shows the whole rule, the start as stored, and the exceptions as written.
void CDialogComponent::ParseRecurrence(CalendarComponent* item, const wxDateTime& anchor, bool allDay, bool)
{
    icalcomponent* component = item ? item->m_Component : nullptr;
    if (!m_Repeat || !component)
        return;
    const int rules = CountProperties(component, ICAL_RRULE_PROPERTY);
    const bool dates = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY) != nullptr;
    const RecurrenceRules::Anchor written = AnchorOf(component, anchor, allDay);
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    if (property)
    {
        const icalrecurrencetype rule = icalproperty_get_rrule(property);
        // The page shows as much of the first rule as it can, while m_RuleShown tells whether that
        // is everything. With two RRULEs rules is 2, the flag is false, and a moved start keeps
        // both.
        ShowRecurrencePage(RecurrenceRules::ReadRule(rule, written));
        m_RuleShown = rules == 1 && !dates && RecurrenceRules::PageShowsRule(rule, written);
    }
    else
    {
        m_Repeat->SetValue(false);
        // An item with only RDATEs repeats in a way the page cannot show: the box is unticked, yet
        // the page is not counted as showing the recurrence.
        m_RuleShown = !dates;
    }
    m_RecurrenceTouched = false;
    m_ExceptionsTouched = false;
    icalproperty* reference = RecurrenceReference(component);
    // The base that later moves of the start are measured from, in ShownReference and
    // ExceptionProperty. It is a clone because the component may be gone by then.
    m_StoredReference.reset(reference ? icalproperty_new_clone(reference) : nullptr);

    // Every exception is listed as written, on the day the fields' clock
    // shows it (the start's own zone), and kept as it was unless the user
    // removes it.
    m_ExceptionDates.clear();
    for (icalproperty* exdate = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); exdate;
         exdate = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY))
    {
        const wxDateTime day =
            RecurrenceRules::ShownDay(CTimeConverter::GetPropertyTime(exdate), DisplayZone());
        if (!day.IsValid())
            continue;
        // m_Date is for the list and m_Original for writing back; the clone keeps the exception's
        // value type, zone and parameters.
        std::unique_ptr<ExceptionDate> exception(new ExceptionDate);
        exception->m_Date = day;
        exception->m_Original = icalproperty_new_clone(exdate);
        m_ExceptionDates.push_back(std::move(exception));
    }
    RefreshExceptionList();
}

// Takes over the date on every path and deletes it, so the caller must pass one made with new and
// not use it afterwards. False means null or a day already listed.
bool CDialogComponent::AddExceptionDate(wxDateTime* date)
{
    if (!date)
        return false;
    // The page lists days: a day listed already is not listed twice.
    for (const std::unique_ptr<ExceptionDate>& exception : m_ExceptionDates)
        if (exception->m_Date.IsSameDate(*date))
        {
            delete date;
            return false;
        }
    // m_Original stays null, which marks the exception as the user's own, to be written in the
    // form of the start.
    std::unique_ptr<ExceptionDate> exception(new ExceptionDate);
    exception->m_Date = *date;
    delete date;
    m_ExceptionDates.push_back(std::move(exception));
    return true;
}

void CDialogComponent::RefreshExceptionList()
{
    if (!m_Exceptions)
        return;
    // An exception read from the item shows where the start's move takes it.
    icalproperty* reference = nullptr;
    // Despite its name this only tells that some exception came from the item; without one, the
    // current start need not be worked out.
    bool moved = false;
    for (const std::unique_ptr<ExceptionDate>& exception : m_ExceptionDates)
        moved = moved || exception->m_Original;
    if (moved && m_StoredReference)
        reference = ShownReference();
    wxArrayString shown;
    // The rows keep the order of m_ExceptionDates, without sorting: OnExceptionDelete takes a
    // row's number as the index into that vector.
    for (const std::unique_ptr<ExceptionDate>& exception : m_ExceptionDates)
    {
        wxDateTime day = exception->m_Date;
        if (exception->m_Original && reference)
        {
            // An empty anchor is enough, since ExceptionProperty does not read it for an exception
            // that has an original.
            icalproperty* exdate = ExceptionProperty(*exception, reference, RecurrenceRules::Anchor());
            const wxDateTime shown =
                RecurrenceRules::ShownDay(CTimeConverter::GetPropertyTime(exdate), DisplayZone());
            if (shown.IsValid())
                day = shown;
            if (exdate)
                icalproperty_free(exdate);
        }
        shown.Add(day.Format("%x"));
    }
    if (reference)
        icalproperty_free(reference);
    // The same rows keep the user's selection.
    if (m_Exceptions->GetCount() == shown.size())
    {
        for (unsigned i = 0; i < shown.size(); i++)
            if (m_Exceptions->GetString(i) != shown[i])
                m_Exceptions->SetString(i, shown[i]);
        return;
    }
    // The number of rows differs after an addition or a removal, so the list is built anew and its
    // selection is dropped.
    m_Exceptions->Clear();
    m_Exceptions->Append(shown);
}

// The days as read or added. Unlike the list, they do not follow a start moved in the fields;
// RememberShown brings them up to date from the exceptions written.
std::vector<wxDateTime> CDialogComponent::GetExceptionDates() const
{
    std::vector<wxDateTime> dates;
    for (const std::unique_ptr<ExceptionDate>& exception : m_ExceptionDates)
        dates.push_back(exception->m_Date);
    return dates;
}

// ---- handlers ----

void CDialogComponent::OnRecurrenceChanged(wxCommandEvent&)
{
    if (m_FillingRecurrence)
        return;
    m_Changes |= CHANGE_FIELDS;
    // From here on the page replaces the stored rule at the next save, including parts of it the
    // page cannot show.
    m_RecurrenceTouched = true;
    UpdateControls();
}

void CDialogComponent::OnRecurrenceDateChanged(wxDateEvent&)
{
    if (m_FillingRecurrence)
        return;
    m_Changes |= CHANGE_FIELDS;
    m_RecurrenceTouched = true;
    UpdateControls();
}

void CDialogComponent::OnExceptionSelected(wxCommandEvent&)
{
    // Whether the delete button is enabled depends on the selection.
    UpdateControls();
}

void CDialogComponent::OnExceptionAdd(wxCommandEvent&)
{
    m_Changes |= CHANGE_FIELDS;
    m_ExceptionsTouched = true;
    const wxDateTime picked = GetDateValue(m_ExceptionDate);
    if (!picked.IsValid())
        return;
    wxDateTime day = picked;
    day.ResetTime();
    // The result is not needed: for a day listed already nothing is added, but the picker still
    // steps on below.
    AddExceptionDate(new wxDateTime(day));
    // The rule is counted from the day just added, so repeated presses walk through the
    // occurrences. Weekly on Mondays, adding Monday the 3rd offers Monday the 10th. With no
    // further occurrence the picker stays where it is.
    const wxDateTime next = RecurrenceRules::NextOccurrence(CreateRecurrenceType(day, true, nullptr), day);
    if (next.IsValid())
        SetDateValue(m_ExceptionDate, next);
    RefreshExceptionList();
    UpdateControls();
}

void CDialogComponent::OnExceptionDelete(wxCommandEvent&)
{
    m_Changes |= CHANGE_FIELDS;
    m_ExceptionsTouched = true;
    if (m_Exceptions)
    {
        // The exceptions not selected are moved over in order. Replacing the vector destroys the
        // others, which frees the EXDATEs they hold.
        std::vector<std::unique_ptr<ExceptionDate>> kept;
        for (size_t i = 0; i < m_ExceptionDates.size(); i++)
            if (!m_Exceptions->IsSelected(static_cast<int>(i)))
                kept.push_back(std::move(m_ExceptionDates[i]));
        m_ExceptionDates = std::move(kept);
    }
    RefreshExceptionList();
    UpdateControls();
}

void CDialogComponent::UpdateRecurrenceControls(int flags)
{
    if (!m_Repeat)
        return;
    // -1 stands for no restrictions. It has to be tested apart, because as a bit mask -1 has all
    // bits set and would forbid everything.
    const bool restricted = flags != -1;
    const bool locked = m_ItemReadOnly || m_FromReadOnlyCalendar;
    m_Repeat->Enable(!locked && !(restricted && (flags & 0x100)));
    const bool enable = m_Repeat->IsChecked() && !locked;
    for (wxWindow* control : {static_cast<wxWindow*>(m_Interval), static_cast<wxWindow*>(m_Frequency),
                              static_cast<wxWindow*>(m_NoEnd), static_cast<wxWindow*>(m_EndAfter),
                              static_cast<wxWindow*>(m_EndBy)})
        if (control)
            control->Enable(enable);
    for (int i = 0; i < 7; i++)
        if (m_Weekdays[i])
            m_Weekdays[i]->Enable(enable && i != m_LockedWeekday);
    for (wxRadioButton* radio : m_Monthly)
        if (radio)
            radio->Enable(enable);
    // A count or an end date can be edited only while its own radio is chosen.
    if (m_Count)
        m_Count->Enable(enable && m_EndAfter && m_EndAfter->GetValue());
    if (m_Until)
        m_Until->Enable(enable && m_EndBy && m_EndBy->GetValue());
    const bool exceptions = enable && !(restricted && (flags & 0x80000));
    for (wxWindow* control : {static_cast<wxWindow*>(m_ExceptionAdd), static_cast<wxWindow*>(m_ExceptionDate),
                              static_cast<wxWindow*>(m_Exceptions)})
        if (control)
            control->Enable(exceptions);
    if (m_ExceptionDelete)
    {
        // GetSelections needs an array to fill; only the number it returns matters here.
        wxArrayInt selected;
        m_ExceptionDelete->Enable(exceptions && m_Exceptions && m_Exceptions->GetSelections(selected) > 0);
    }

    const int frequency = m_Frequency ? m_Frequency->GetSelection() : -1;
    // The rows have no member of their own, so each is reached through the sizer that holds one of
    // its controls.
    wxSizer* weekly = m_Weekdays[1] ? m_Weekdays[1]->GetContainingSizer() : nullptr;
    wxSizer* monthly = m_Monthly[0] ? m_Monthly[0]->GetContainingSizer() : nullptr;
    if (weekly)
        weekly->ShowItems(frequency == 1);
    if (monthly)
    {
        // ShowItems shows the whole row, including choices the date does not offer, so those have
        // to be hidden again after it.
        monthly->ShowItems(frequency == 2);
        for (int i = 0; i < 6; i++)
            if (m_Monthly[i] && !(m_MonthlyMask & (1 << i)))
                m_Monthly[i]->Hide();
    }
    // Laid out only once visibility is settled, as hidden items take no space; the panel comes
    // last, around the finished rows.
    if (weekly)
        weekly->Layout();
    if (monthly)
        monthly->Layout();
    if (m_RecurrencePanel && m_RecurrencePanel->GetSizer())
        m_RecurrencePanel->GetSizer()->Layout();
}
