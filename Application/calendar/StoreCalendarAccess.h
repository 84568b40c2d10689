#pragma once

#include "CalendarAccess.h"

class CPluginManager;

// The core's view of the calendar layer over the real records: an item's
// component and calendars, a calendar's settings and its plug-in's
// capability masks from the plug-in registry. The application registers one
// (SetCalendarAccess) once the registry exists.
class CStoreCalendarAccess : public ICalendarAccess
{
public:
    explicit CStoreCalendarAccess(CPluginManager* plugins) : m_Plugins(plugins) {}

    icalcomponent* GetIcalComponent(const CalendarComponent* item) const override;
    std::vector<CCalendarHandler*> GetCalendars(const CalendarComponent* item) const override;
    wxString GetItemTimeZone(const CalendarComponent* item) const override;
    wxString GetTimeZone(const CCalendarHandler* calendar) const override;
    wxString GetVisualCategory(const CCalendarHandler* calendar) const override;
    bool IsEnabled(const CCalendarHandler* calendar) const override;
    bool IsReadOnly(const CCalendarHandler* calendar) const override;
    bool GetPluginFlags(const CCalendarHandler* calendar, int& eventFlags, int& taskFlags) const override;

private:
    CPluginManager* m_Plugins; // not owned
};
