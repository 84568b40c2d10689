#pragma once

#include "Registered.h"

#include <wx/arrstr.h>
#include <wx/string.h>

class CCalendarHandler;
struct CalendarItem;

// What the settings model needs of the calendar layer, which lies above it:
// making the handler of each configured calendar while the settings load,
// and the plug-in names when the calendar list is saved. The component
// store implements it and the application registers it at start-up; tests
// register a fake.
class ICalendarHandlerFactory
{
public:
    virtual ~ICalendarHandlerFactory() = default;

    // Makes the handler of a configured calendar through the component store
    // (which registers and owns it), switches it on or off by
    // calendar.m_Enabled, gives it the row's read-only and suppress-alarms
    // flags, visual category, time offset, time zone and default alarm, and
    // initialises it from the settings file (no parent window). Null when no
    // plug-in of that name is known. calendar.m_Handler is not read. Called
    // with the settings file's root as the current group.
    virtual CCalendarHandler* CreateHandler(const CalendarItem& calendar, const wxString& pluginName) = 0;
    // The plug-in name of a handler ("Plugin" of its calendar's group).
    virtual wxString GetPluginName(const CCalendarHandler* handler) const = 0;
    // The names of every plug-in the registry knows.
    virtual wxArrayString GetPluginNames() const = 0;
};

inline ICalendarHandlerFactory* GetCalendarHandlerFactory()
{
    return CRegistered<ICalendarHandlerFactory>::Get();
}

inline void SetCalendarHandlerFactory(ICalendarHandlerFactory* factory)
{
    CRegistered<ICalendarHandlerFactory>::Set(factory);
}
