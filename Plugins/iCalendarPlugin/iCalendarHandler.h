#pragma once

#include "PluginHandler.h"

// The copy of a calendar's file settings that a thread of the handler keeps.
struct iCalendarSettings
{
    wxString fileName;
    bool monitor = false;
};

// The built-in handler "iCalendar Format": a calendar kept in one local
// iCalendar file. Its own settings live in the settings file under the group
// named after the plug-in and, inside it, the group named after the calendar.
class CiCalendarHandler : public CPluginHandler
{
public:
    CiCalendarHandler(wxConfigBase* config, const wchar_t* name, const wchar_t* pluginName);
    ~CiCalendarHandler() override;

    CCalendarHandler* Duplicate() override;
    wxString GetImportString() override;
    wxString GetExportString() override;
    CalendarHandlerSetting** GetSettings(bool flag) override;
    void SetSettings(CalendarHandlerSetting** settings) override;
    wxString GetBackupFile() override;
    wxString GetWizardDescription() override;
    wxString GetSuggestedName() override;

    void ReadSettings();
    void WriteSettings();
    // A new record owned by the caller.
    iCalendarSettings* DuplicateSettings();
    // Puts the calendar's name into the calendar's X-WR-CALNAME. Reads only
    // the name, so the worker may call it.
    void UpdateXCalName(icalcomponent* calendar);

    // Two records and the null pointer that ends the array.
    CalendarHandlerSetting* m_Settings[3];
    // As configured: a relative name is relative to the settings folder.
    wxString m_Filename;
    bool m_Monitor = false;

private:
    // Moves the configuration into this calendar's group and gives the group
    // it was in, to be restored with SetPath.
    wxString EnterSettingsGroup();
};
