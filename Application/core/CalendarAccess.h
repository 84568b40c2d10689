#pragma once

#include "Registered.h"

#include <wx/string.h>

#include <vector>

struct icalcomponent_impl;
typedef struct icalcomponent_impl icalcomponent;
struct CalendarComponent;
class CCalendarHandler;

// What the core's time and property helpers read of the calendar layer. The
// item records, the calendars and the plug-in registry live in a library
// above this one; that library registers an implementation when the store is
// made, tests register a small fake. Without one, items have no calendars.
class ICalendarAccess
{
public:
    virtual ~ICalendarAccess() = default;

    // The libical component of a stored item (null for a null item).
    virtual icalcomponent* GetIcalComponent(const CalendarComponent* item) const = 0;
    // The calendars the item belongs to, in their order; entries may be null.
    virtual std::vector<CCalendarHandler*> GetCalendars(const CalendarComponent* item) const = 0;

    // The time zone setting of the first of the item's calendars that has
    // one; empty when none has.
    virtual wxString GetItemTimeZone(const CalendarComponent* item) const
    {
        for (CCalendarHandler* calendar : GetCalendars(item))
        {
            if (!calendar)
                continue;
            wxString setting = GetTimeZone(calendar);
            if (!setting.empty())
                return setting;
        }
        return wxString();
    }

    // Fields of one calendar (never called with null).
    virtual wxString GetTimeZone(const CCalendarHandler* calendar) const = 0;
    virtual wxString GetVisualCategory(const CCalendarHandler* calendar) const = 0;
    virtual bool IsEnabled(const CCalendarHandler* calendar) const = 0;
    virtual bool IsReadOnly(const CCalendarHandler* calendar) const = 0;

    // Capability masks of the calendar's plug-in, looked up by the plug-in's
    // name in the plug-in registry; false when no such plug-in is registered.
    virtual bool GetPluginFlags(const CCalendarHandler* calendar, int& eventFlags, int& taskFlags) const = 0;
};

inline ICalendarAccess* GetCalendarAccess()
{
    return CRegistered<ICalendarAccess>::Get();
}

inline void SetCalendarAccess(ICalendarAccess* access)
{
    CRegistered<ICalendarAccess>::Set(access);
}
