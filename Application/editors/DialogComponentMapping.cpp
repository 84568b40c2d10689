// The editor's fields and the iCalendar item: the common properties read
// into the fields and written back, only where the user changed them.
#include "DialogComponent.h"

#include "CalendarComponent.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "EditorServices.h"
#include "EditorWidgets.h"
#include "OccurrenceChange.h"
#include "TimeConverter.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

wxString CDialogComponent::FieldText(wxWindow* field)
{
    if (wxTextEntry* entry = dynamic_cast<wxTextEntry*>(field))
        return entry->GetValue();
    return wxString();
}

void CDialogComponent::SetFieldText(wxWindow* field, const wxString& text)
{
    // ChangeValue: a text put in by the program is no edit of the user's.
    if (wxTextEntry* entry = dynamic_cast<wxTextEntry*>(field))
        entry->ChangeValue(text);
}

void CDialogComponent::ReadTextFields(icalcomponent* component)
{
    wxString text;
    const struct
    {
        wxWindow* m_Field;
        icalproperty_kind m_Kind;
    } texts[] = {
        {m_Summary, ICAL_SUMMARY_PROPERTY},
        {m_Location, ICAL_LOCATION_PROPERTY},
        {m_Description, ICAL_DESCRIPTION_PROPERTY},
        {m_Url, ICAL_URL_PROPERTY},
    };
    for (const auto& field : texts)
    {
        text.clear();
        CUtil::GetProperty(component, field.m_Kind, text);
        SetFieldText(field.m_Field, text);
    }
    m_Uid = CUtil::GetGUID(component);
}

bool CDialogComponent::TextChanged(wxWindow* field, const wxString& shown) const
{
    return field && FieldText(field) != shown;
}

void CDialogComponent::RememberShown()
{
    m_Shown.m_Summary = FieldText(m_Summary);
    m_Shown.m_Location = FieldText(m_Location);
    m_Shown.m_Url = FieldText(m_Url);
    m_Shown.m_Description = FieldText(m_Description);
    m_Shown.m_Categories = GetSelectedCategories();
    m_Shown.m_Sensitivity = m_Sensitivity ? m_Sensitivity->GetSelection() : 0;
    m_Shown.m_Start = GetStart();
    m_Shown.m_End = GetEnd(false);
    m_Shown.m_AllDay = m_AllDay && m_AllDay->IsChecked();
    m_Shown.m_Busy = !m_Busy || m_Busy->IsChecked();
    m_Shown.m_Repeat = m_Repeat && m_Repeat->IsChecked();
    m_ShownAttachment = m_AttachmentFile.GetFullName().empty() ? wxString() : m_AttachmentFile.GetFullPath();
    // The item now holds what the recurrence page shows: each exception is
    // the EXDATE written for it, and the start they follow is the one
    // written.
    if (m_RuleWritten)
        m_RuleShown = true;
    if (m_ExceptionsWritten && m_WrittenExceptions.size() == m_ExceptionDates.size())
        for (size_t i = 0; i < m_ExceptionDates.size(); i++)
        {
            if (!m_WrittenExceptions[i])
                continue;
            ExceptionDate& exception = *m_ExceptionDates[i];
            if (exception.m_Original)
                icalproperty_free(exception.m_Original);
            exception.m_Original = m_WrittenExceptions[i].release();
            const wxDateTime day = RecurrenceRules::ShownDay(
                CTimeConverter::GetPropertyTime(exception.m_Original), DisplayZone());
            if (day.IsValid())
                exception.m_Date = day;
        }
    m_WrittenExceptions.clear();
    if (m_WrittenReference)
        m_StoredReference = std::move(m_WrittenReference);
    m_RuleWritten = false;
    m_ExceptionsWritten = false;
    m_AlarmsFromTemplate = false;
    m_RecurrenceTouched = false;
    m_ExceptionsTouched = false;
}

void CDialogComponent::SetChangedText(icalcomponent* component, icalproperty_kind kind, const wxString& text)
{
    // The value changed, not its language or other parameters; an
    // alternative representation (ALTREP) points at the old text's and
    // goes with it.
    std::vector<icalparameter*> kept;
    if (icalproperty* old = text.empty() ? nullptr : icalcomponent_get_first_property(component, kind))
        for (icalparameter* parameter = icalproperty_get_first_parameter(old, ICAL_ANY_PARAMETER); parameter;
             parameter = icalproperty_get_next_parameter(old, ICAL_ANY_PARAMETER))
            if (icalparameter_isa(parameter) != ICAL_ALTREP_PARAMETER &&
                icalparameter_isa(parameter) != ICAL_VALUE_PARAMETER)
                kept.push_back(icalparameter_new_clone(parameter));
    CUtil::SetProperty(component, kind, text);
    icalproperty* written = icalcomponent_get_first_property(component, kind);
    for (icalparameter* parameter : kept)
    {
        if (written)
            icalproperty_add_parameter(written, parameter);
        else
            icalparameter_free(parameter);
    }
}

icalcomponent* CDialogComponent::CreateComponent(icalcomponent_kind kind, icaltimezone* zone)
{
    icalcomponent* component = nullptr;
    // What the recurrence page writes into this item is told afresh.
    m_RuleWritten = false;
    m_ExceptionsWritten = false;
    m_WrittenReference.reset();
    m_WrittenExceptions.clear();
    // Save As New starts from the whole item (rule, exceptions, alarms,
    // participants, other programs' properties) under a new UID.
    const bool copy = m_Uid.empty() && !m_CopyOf.empty();
    if (copy)
        component = CopyOfItem(m_CopyOf);
    if (component)
        m_Uid = CUtil::GetGUID(component);
    else if (m_Uid.empty())
        m_Uid = CUtil::CreateGUID();
    else if (CCalendarManager* store = EditorStore())
    {
        // The stored item is the base, so that what the editor does not
        // show stays as it is.
        CalendarComponent* stored = m_BuildFromBase ? nullptr : store->GetComponent(m_Uid);
        if (stored && stored->m_Component)
            component = CCalendarManager::CloneForCalendar(stored->m_Component);
        else if (m_Base)
            // Gone from the store (deleted elsewhere and saved again): the
            // item as the editor knew it keeps what the fields do not show.
            component = icalcomponent_new_clone(m_Base);
    }
    // Everything is written into a new component; into the stored item's
    // copy only what the user changed since it was read or saved.
    const bool fresh = component == nullptr;
    m_FreshComponent = fresh;
    const bool all = fresh || !m_Loaded;
    if (fresh)
    {
        component = icalcomponent_new(kind);
        CUtil::SetProperty(component, ICAL_UID_PROPERTY, m_Uid);
    }

    const struct
    {
        wxWindow* m_Field;
        const wxString& m_Shown;
        icalproperty_kind m_Kind;
    } texts[] = {
        {m_Summary, m_Shown.m_Summary, ICAL_SUMMARY_PROPERTY},
        {m_Location, m_Shown.m_Location, ICAL_LOCATION_PROPERTY},
        {m_Url, m_Shown.m_Url, ICAL_URL_PROPERTY},
        {m_Description, m_Shown.m_Description, ICAL_DESCRIPTION_PROPERTY},
    };
    for (const auto& text : texts)
        if (text.m_Field && (all || TextChanged(text.m_Field, text.m_Shown)))
            SetChangedText(component, text.m_Kind, FieldText(text.m_Field));

    int sequence = 0;
    if (!fresh && !copy && CUtil::GetProperty(component, ICAL_SEQUENCE_PROPERTY, sequence))
    {
        sequence++;
        CUtil::SetProperty(component, ICAL_SEQUENCE_PROPERTY, &sequence);
    }

    const wxString categories = GetSelectedCategories();
    if (m_Category && (all || categories != m_Shown.m_Categories))
    {
        CConfig* config = EditorConfig();
        wxArrayString names = CUtil::ParseStrings(categories, L";", false);
        if (config && config->m_StoreEnglishCategories.m_Value)
        {
            for (wxString& name : names)
            {
                CStringMap::const_iterator found = m_CategoryNames.find(name);
                if (found != m_CategoryNames.end() && !found->second.empty())
                    name = found->second;
            }
        }
        CUtil::SetProperty(component, ICAL_CATEGORIES_PROPERTY, names);
    }

    const int sensitivity = m_Sensitivity ? m_Sensitivity->GetSelection() : 0;
    if (m_Sensitivity && (all || sensitivity != m_Shown.m_Sensitivity))
    {
        CUtil::RemoveProperty(component, ICAL_CLASS_PROPERTY);
        if (sensitivity == 1)
            icalcomponent_add_property(component, icalproperty_new_class(ICAL_CLASS_PRIVATE));
        else if (sensitivity == 2)
            icalcomponent_add_property(component, icalproperty_new_class(ICAL_CLASS_PUBLIC));
    }

    CreateAttachment(component, all);
    CreateAlarm(component, zone);

    const wxDateTime now = CClock::Now();
    if (fresh)
        CUtil::SetProperty(component, ICAL_DTSTAMP_PROPERTY, &now, false, nullptr);
    CUtil::SetProperty(component, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);
    return component;
}

icalcomponent* CDialogComponent::CopyOfItem(const wxString& uid) const
{
    CCalendarManager* store = EditorStore();
    CalendarComponent* stored = store ? store->GetComponent(uid) : nullptr;
    if (stored && stored->m_Component)
        return COccurrenceChange::NewItemFrom(stored->m_Component);
    // Gone from the store meanwhile: the item as the editor knew it.
    return m_Base && uid == CUtil::GetGUID(m_Base) ? COccurrenceChange::NewItemFrom(m_Base) : nullptr;
}

CDialogComponent::CItemCopy::CItemCopy(const CalendarComponent* item)
{
    if (item && item->m_Component)
        m_Item = std::make_unique<CalendarComponent>(icalcomponent_new_clone(item->m_Component), item->m_Calendars, 0);
}

CDialogComponent::CItemCopy::~CItemCopy()
{
    // The record does not free its component.
    if (m_Item)
        icalcomponent_free(m_Item->m_Component);
}

void CDialogComponent::SetBase(icalcomponent* stored)
{
    if (m_Base)
        icalcomponent_free(m_Base);
    m_Base = stored ? CCalendarManager::CloneForCalendar(stored) : nullptr;
}

wxDateTime CDialogComponent::OccurrenceDay(CalendarComponent* item, const wxDateTime* date)
{
    CalendarComponentTimes& times = CCalendarManager::GetTimes(item);
    const wxDateTime given = date && date->IsValid() ? wxDateTime(*date).ResetTime() : wxDateTime();
    if (!times.m_HasStart && !times.m_HasEnd)
        return given;
    // The store's times are the clock of the item's calendar (else the
    // machine's); a task's occurrences are named by their due.
    const wxDateTime start(times.m_HasStart ? times.m_Start : times.m_End);
    const wxTimeSpan toAnchor =
        m_IsTodo && times.m_HasStart && times.m_HasEnd ? wxDateTime(times.m_End) - start : wxTimeSpan();
    wxDateTime occurrence;
    if (given.IsValid())
    {
        // The occurrence shown on the day the editor was opened on.
        std::vector<wxDateTime> found;
        bool recurs = false;
        CCalendarManager::CalculateOwnOccurrences(item, start, given, CTimeConverter::AddLocalDays(given, 1),
                                                  found, nullptr, nullptr, recurs);
        if (!recurs || found.empty())
            return given;
        occurrence = found.front();
    }
    else
    {
        const wxDateTime nearest = CCalendarManager::CalculateOwnNearestDate(item, start, CClock::Now());
        if (nearest.IsValid())
            occurrence = CCalendarManager::CalculateOwnNextDateFromToday(item, nearest);
        if (!occurrence.IsValid())
            return wxInvalidDateTime;
    }
    if (times.m_AllDay)
        return occurrence.ResetTime();
    const icaltimetype instant = CTimeConverter::IcalTimeFromDateTime(occurrence + toAnchor, false,
                                                                      CTimeConverter::FindTimeZone(item));
    return RecurrenceRules::ShownDay(instant, DisplayZone());
}

void CDialogComponent::InitializeFromComponent(CalendarComponent* item, const wxDateTime* date)
{
    icalcomponent* component = item ? item->m_Component : nullptr;
    if (!component)
        return;
    SetBase(component);
    m_ItemReadOnly = CUtil::IsReadOnly(component, this, true);
    m_DeleteAllowed = true;
    m_DescriptionLocked = CUtil::GetXProperty(component, "X-VANTORELLE-DISABLE-DESCRIPTION") == "1";

    wxArrayString categories;
    CUtil::GetAllProperties(component, ICAL_CATEGORIES_PROPERTY, categories);
    wxString text;
    for (const wxString& category : categories)
        text += (text.empty() ? wxString() : wxString(";")) + wxGetTranslation(category);
    SetSelectedCategories(text);

    m_FromReadOnlyCalendar = true;
    wxString writable;
    for (CCalendarHandler* handler : item->m_Calendars)
    {
        if (handler && handler->m_Enabled && (CUtil::GetHandlerFlags(handler, m_IsTodo) & 0x2))
        {
            m_FromReadOnlyCalendar = false;
            writable += (writable.empty() ? wxString() : wxString(";")) + handler->m_Name;
        }
    }
    if (m_Calendar)
    {
        if (m_FromReadOnlyCalendar && m_ItemReadOnly)
        {
            // None of its calendars can be written: the box names the
            // item's own calendar, never another one of the list.
            wxString own;
            for (CCalendarHandler* handler : item->m_Calendars)
                if (handler && own.empty())
                    own = handler->m_Name;
            m_Calendar->SetSelection(wxNOT_FOUND);
            m_Calendar->ChangeValue(own);
        }
        else if (!m_FromReadOnlyCalendar)
        {
            const int found = GetEnabledCalendars().Index(writable.BeforeFirst(';'), true);
            if (m_Calendar->GetCount() > 0)
                m_Calendar->SetSelection(found == wxNOT_FOUND ? 0 : found);
        }
        else
        {
            m_Calendar->SetSelection(wxNOT_FOUND);
            m_Calendar->ChangeValue(wxString());
        }
    }

    // The exceptions picker offers the occurrence the editor was opened on,
    // else the next one, as the fields show its day.
    if (m_ExceptionDate)
    {
        const wxDateTime day = OccurrenceDay(item, date);
        if (day.IsValid())
            SetDateValue(m_ExceptionDate, day);
    }

    wxString attachment;
    CUtil::GetProperty(component, ICAL_ATTACH_PROPERTY, attachment);
    icalproperty* attach = icalcomponent_get_first_property(component, ICAL_ATTACH_PROPERTY);
    icalattach* value = attach ? icalproperty_get_attach(attach) : nullptr;
    if (value && !icalattach_get_is_url(value))
    {
        // Data kept in the item itself (base64) names no file: it is shown
        // by its media type. The property stays unless the user removes it.
        const char* type = icalproperty_get_parameter_as_string(attach, "FMTTYPE");
        m_AttachmentFile = wxFileName(wxString(), "attachment");
        m_ShownAttachment = m_AttachmentFile.GetFullPath();
        EditorWidgets::SetLinkLabel(m_AttachmentLink, type && *type ? wxString::FromUTF8(type) : _("attachment"));
    }
    else if (!attachment.empty())
    {
        ShowAttachment(CUtil::GetFileNameFromURI(attachment));
        m_ShownAttachment = m_AttachmentFile.GetFullName().empty() ? wxString() : m_AttachmentFile.GetFullPath();
    }
    ParseAlarm(component);
}

void CDialogComponent::ReadTimeForm(icalcomponent* component, icalproperty_kind endKind, bool utcZone)
{
    m_TimeForm = FORM_NEW;
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    if (!property)
        property = icalcomponent_get_first_property(component, endKind);
    if (!property)
        return;
    const icaltimetype time = icalvalue_get_datetimedate(icalproperty_get_value(property));
    const bool tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) != nullptr;
    if (time.is_date)
        m_TimeForm = FORM_NEW;
    else if (tzid && m_ItemTimeZone)
        m_TimeForm = FORM_ZONED;
    else if (icaltime_is_utc(time) || utcZone)
        m_TimeForm = FORM_UTC;
    else
        m_TimeForm = FORM_FLOATING;
}

void CDialogComponent::SetTimeProperty(icalcomponent* component, icalproperty_kind kind, const wxDateTime& time,
                                       bool allDay) const
{
    if (allDay)
    {
        CUtil::SetProperty(component, kind, &time, true, nullptr);
        return;
    }
    switch (m_TimeForm)
    {
    case FORM_ZONED:
        CUtil::SetProperty(component, kind, &time, false, m_ItemTimeZone);
        return;
    case FORM_UTC:
    {
        // The fields show the clock of the calendar's zone (or local time).
        wxDateTime instant = time;
        if (m_ShownZone)
            instant = CTimeConverter::DateTimeFromIcalTime(
                CTimeConverter::ToUtc(CTimeConverter::IcalTimeFromDateTime(time, false, m_ShownZone)), nullptr);
        CUtil::SetProperty(component, kind, &instant, false, nullptr);
        return;
    }
    case FORM_FLOATING:
    {
        CUtil::RemoveProperty(component, kind);
        const icaltimetype clock = CTimeConverter::IcalTimeFromFields(time.GetYear(), time.GetMonth() + 1, time.GetDay(),
                                                                      time.GetHour(), time.GetMinute(),
                                                                      time.GetSecond(), nullptr);
        icalproperty* property = icalproperty_new(kind);
        icalproperty_set_value(property, icalvalue_new_datetime(clock));
        icalcomponent_add_property(component, property);
        return;
    }
    case FORM_NEW:
        CUtil::SetProperty(component, kind, &time, false, FindCalendarTimezone());
        return;
    }
}
