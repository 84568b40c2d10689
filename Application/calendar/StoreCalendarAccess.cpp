/*
 * Answers questions about items and calendars straight from the fields of the records, and about
 * plug-in abilities from the registry. The item queries accept a null item and give an empty
 * result; of the calendar queries, GetPluginFlags alone checks for null.
 */
#include "StoreCalendarAccess.h"

#include "CalendarComponent.h"
#include "PluginManager.h"

icalcomponent* CStoreCalendarAccess::GetIcalComponent(const CalendarComponent* item) const
{
    return item ? item->m_Component : nullptr;
}

std::vector<CCalendarHandler*> CStoreCalendarAccess::GetCalendars(const CalendarComponent* item) const
{
    return item ? item->m_Calendars : std::vector<CCalendarHandler*>();
}

// The first calendar with a zone of its own decides: zones "", "Europe/Rome", "Asia/Tokyo" give
// "Europe/Rome". An empty result means that no calendar of the item names one.
wxString CStoreCalendarAccess::GetItemTimeZone(const CalendarComponent* item) const
{
    // The record's own list, not a copy of it: this is asked for every item
    // whose times are read.
    if (item)
    {
        for (const CCalendarHandler* calendar : item->m_Calendars)
        {
            if (calendar && !calendar->m_TimeZone.empty())
                return calendar->m_TimeZone;
        }
    }
    return wxString();
}

wxString CStoreCalendarAccess::GetTimeZone(const CCalendarHandler* calendar) const
{
    return calendar->m_TimeZone;
}

wxString CStoreCalendarAccess::GetVisualCategory(const CCalendarHandler* calendar) const
{
    return calendar->m_VisualCategory;
}

bool CStoreCalendarAccess::IsEnabled(const CCalendarHandler* calendar) const
{
    return calendar->m_Enabled;
}

bool CStoreCalendarAccess::IsReadOnly(const CCalendarHandler* calendar) const
{
    return calendar->RefusesWrites();
}

bool CStoreCalendarAccess::GetPluginFlags(const CCalendarHandler* calendar, int& eventFlags,
                                          int& taskFlags) const
{
    // On false both masks keep the values the caller had in them, so they mean something only
    // after true.
    if (!m_Plugins || !calendar || !m_Plugins->FindPlugin(calendar->m_PluginName))
        return false;
    eventFlags = m_Plugins->GetPluginEventSupportFlags(calendar->m_PluginName);
    taskFlags = m_Plugins->GetPluginTaskSupportFlags(calendar->m_PluginName);
    return true;
}
