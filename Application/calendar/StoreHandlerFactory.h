#pragma once

#include "CalendarHandlerFactory.h"

class CCalendarManager;
class CPluginManager;

// The settings model's way to the calendar handlers: the component store
// makes and registers each configured calendar's handler through the
// plug-in registry. The application registers one at start-up.
class CStoreHandlerFactory : public ICalendarHandlerFactory
{
public:
    CStoreHandlerFactory(CCalendarManager* store, CPluginManager* plugins)
        : m_Store(store), m_Plugins(plugins)
    {
    }

    CCalendarHandler* CreateHandler(const CalendarItem& calendar, const wxString& pluginName) override;
    wxString GetPluginName(const CCalendarHandler* handler) const override;
    wxArrayString GetPluginNames() const override;

private:
    CCalendarManager* m_Store; // not owned
    CPluginManager* m_Plugins; // not owned
};
