/*
 * Turns a configured calendar into a live handler and answers plug-in name queries. The store
 * creates the handler, the settings are copied onto it, and it is then initialized. Without a
 * store or registry the results are null or empty.
 */
#include "StoreHandlerFactory.h"

#include "CalendarItem.h"
#include "CalendarManager.h"
#include "PluginManager.h"

CCalendarHandler* CStoreHandlerFactory::CreateHandler(const CalendarItem& calendar,
                                                      const wxString& pluginName)
{
    CCalendarHandler* handler = m_Store ? m_Store->CreateHandler(calendar.m_Name, pluginName) : nullptr;
    if (!handler)
        return nullptr;
    handler->SetEnabled(calendar.m_Enabled);
    handler->m_ReadOnly = calendar.m_ReadOnly;
    handler->m_SuppressAlarms = calendar.m_SuppressAlarms;
    handler->m_VisualCategory = calendar.m_VisualCategory;
    handler->m_TimeOffset = calendar.m_TimeOffset;
    handler->m_TimeZone = calendar.m_TimeZone;
    handler->m_DefaultAlarm = calendar.m_DefaultAlarm;
    // Comes after the copying, so that initialization runs with the calendar's settings, such as
    // its time zone and read-only state, already in place.
    handler->Initialize(nullptr);
    return handler;
}

wxString CStoreHandlerFactory::GetPluginName(const CCalendarHandler* handler) const
{
    return handler ? handler->m_PluginName : wxString();
}

wxArrayString CStoreHandlerFactory::GetPluginNames() const
{
    return m_Plugins ? m_Plugins->GetPluginNames() : wxArrayString();
}
