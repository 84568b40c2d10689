// The manager's rows: one per stored event or task, in the instance of a
// recurring item that the window's mode asks for, linked to parent tasks.
#include "DialogNewManager.h"

#include "AlarmManager.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "ShellApplication.h"
#include "TimeConverter.h"
#include "Util.h"

#include <wx/filename.h>

#include <unordered_set>

namespace
{
wxString Text(icalcomponent* component, icalproperty_kind kind)
{
    wxString value;
    CUtil::GetProperty(component, kind, value);
    return value;
}

int Frequency(icalcomponent* component)
{
    icalproperty* rule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    if (!rule || !icalproperty_get_value(rule))
        return ICAL_NO_RECURRENCE;
    const icalrecurrencetype value = icalproperty_get_rrule(rule);
    return value.freq;
}

wxString AttachmentName(icalcomponent* component)
{
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_ATTACH_PROPERTY);
    icalattach* attach = property ? icalproperty_get_attach(property) : nullptr;
    if (!attach || !icalattach_get_is_url(attach))
        return wxString();
    const char* url = icalattach_get_url(attach);
    if (!url || !*url)
        return wxString();
    const wxString name = CUtil::GetFileNameFromURI(wxString::FromUTF8(url)).GetFullName();
    const wxArrayString pieces = wxSplit(name, '~', '\\');
    return pieces.IsEmpty() ? name : pieces[0];
}
} // namespace

ListBoxComponent* CDialogNewManager::MakeRow(CalendarComponent* item, bool task)
{
    icalcomponent* ical = item->m_Component;
    ListBoxComponent* row = new ListBoxComponent;
    row->guid = CUtil::GetGUID(ical);
    bool allDay = false;
    CTimeConverter::GetStartAndEndTimes(item, row->start, row->end, allDay, false);
    row->allDay = allDay;
    row->summary = Text(ical, ICAL_SUMMARY_PROPERTY);
    row->location = Text(ical, ICAL_LOCATION_PROPERTY);
    row->description = Text(ical, ICAL_DESCRIPTION_PROPERTY);
    row->recurrence = Frequency(ical);
    row->url = Text(ical, ICAL_URL_PROPERTY);
    row->parentGuid = Text(ical, ICAL_RELATEDTO_PROPERTY);
    CUtil::GetAllProperties(ical, ICAL_CATEGORIES_PROPERTY, row->categories);
    for (wxString& category : row->categories)
        category = wxGetTranslation(category);
    for (CCalendarHandler* calendar : item->m_Calendars)
        if (calendar)
            row->calendars.Add(calendar->m_Name);
    if (task)
    {
        CUtil::GetProperty(ical, ICAL_PRIORITY_PROPERTY, row->priority);
        CUtil::GetProperty(ical, ICAL_PERCENTCOMPLETE_PROPERTY, row->percent);
        row->status = CCalendarManager::GetComponentStatus(item);
        CUtil::GetProperty(ical, ICAL_COMPLETED_PROPERTY, row->completed, CTimeConverter::FindTimeZone(item));
    }
    else
    {
        row->priority = 0;
        row->status = ICAL_STATUS_NONE;
    }
    CUtil::GetProperty(ical, ICAL_CLASS_PROPERTY, row->classification);
    CUtil::GetProperty(ical, ICAL_DTSTAMP_PROPERTY, row->created, nullptr);
    if (!CUtil::GetProperty(ical, ICAL_LASTMODIFIED_PROPERTY, row->modified, nullptr))
        row->modified = row->created;
    row->attachment = AttachmentName(ical);
    return row;
}

CListBoxComponentArray CDialogNewManager::CreateListItems(icalcomponent_kind kind, bool current, bool upcoming)
{
    CListBoxComponentArray rows;
    IShellApplication* application = GetShellApplication();
    CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
    CAlarmManager* alarms = application ? application->GetAlarmManager() : nullptr;
    if (!store)
        return rows;
    const bool task = kind == ICAL_VTODO_COMPONENT;
    const wxDateTime now = CClock::Now();
    rows.reserve(store->m_Components.size());
    for (CComponentMap::iterator it = store->m_Components.begin(); it != store->m_Components.end(); ++it)
    {
        CalendarComponent* item = it->second;
        if (!item || !item->m_Component || icalcomponent_isa(item->m_Component) != kind)
            continue;
        ListBoxComponent* row = MakeRow(item, task);

        if (current && row->recurrence != ICAL_NO_RECURRENCE && (row->start.IsValid() || row->end.IsValid()))
        {
            // The series as the store keeps it for the item: its end is
            // worked out once, its occurrences from the kept rules.
            const wxDateTime& last = CCalendarManager::FinalEnd(item);
            const wxDateTime reference = row->start.IsValid() ? row->start : row->end;
            const wxDateTime nearest = CCalendarManager::CalculateOwnNearestDate(item, reference, now);
            wxDateTime chosen = nearest;
            if (upcoming && nearest.IsValid())
            {
                const wxDateTime next = CCalendarManager::CalculateOwnNextDateFromToday(item, nearest);
                if (next.IsValid())
                    chosen = next;
            }
            if (last.IsValid() && chosen.IsValid() && chosen > last)
                chosen = last;
            if (chosen.IsValid())
            {
                if (row->start.IsValid())
                {
                    if (chosen > row->start)
                    {
                        if (row->end.IsValid())
                            row->end += chosen - row->start;
                        row->start = chosen;
                    }
                }
                else if (chosen > row->end)
                    row->end = chosen;
            }
        }
        if (upcoming && (row->start.IsValid() || row->end.IsValid()) &&
            !((row->start.IsValid() && row->start > now) || (row->end.IsValid() && row->end > now)))
        {
            delete row;
            continue;
        }
        if (!task && row->allDay && row->end.IsValid())
            row->end -= wxDateSpan::Day();

        int texts = 0;
        for (icalcomponent* alarm = icalcomponent_get_first_component(item->m_Component, ICAL_VALARM_COMPONENT);
             alarm; alarm = icalcomponent_get_next_component(item->m_Component, ICAL_VALARM_COMPONENT))
        {
            icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
            if (!trigger)
                continue;
            const icaltriggertype value = icalproperty_get_trigger(trigger);
            const int minutes = icaldurationtype_as_int(value.duration) / -60;
            row->alarmTexts.Add(CUtil::FormatMinutesToString(minutes, false));
            texts++;
            std::unique_ptr<wxDateTime> time(new wxDateTime);
            if (item->m_Alarms.size() >= static_cast<size_t>(texts) && item->m_Alarms[texts - 1])
                *time = item->m_Alarms[texts - 1]->m_AlarmTime;
            row->alarmTimes.push_back(std::move(time));
        }
        if (alarms)
        {
            row->dismissTime = alarms->GetAlarmDismissTime(item);
            row->snoozeTime = alarms->GetAlarmSnoozeTime(row->guid);
        }
        rows.push_back(row);
    }
    if (task)
        UpdateParentRelations(rows);
    return rows;
}

void CDialogNewManager::UpdateParentRelations(CListBoxComponentArray& rows)
{
    CListBoxComponentMap byUid(100);
    for (ListBoxComponent* row : rows)
        byUid[row->guid] = row;
    // A parent is linked unless the row is among its ancestors already: a
    // RELATED-TO cycle (or a task naming itself) leaves the row that would
    // close it at the top.
    for (ListBoxComponent* row : rows)
        row->parent = nullptr;
    for (ListBoxComponent* row : rows)
    {
        if (row->parentGuid.empty())
            continue;
        CListBoxComponentMap::iterator found = byUid.find(row->parentGuid);
        if (found == byUid.end())
            continue;
        bool cycle = false;
        for (ListBoxComponent* up = found->second; up && !cycle; up = up->parent)
            cycle = up == row;
        if (!cycle)
            row->parent = found->second;
    }
    // Depth is the number of ancestors, whatever the order of the rows.
    for (ListBoxComponent* row : rows)
    {
        int depth = 0;
        for (ListBoxComponent* up = row->parent; up; up = up->parent)
            depth++;
        row->depth = depth;
    }
}
