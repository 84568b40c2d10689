#include "iCalendarHandler.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <cstring>

namespace
{
// The wizard's throw-away handler; its settings are never stored.
const wchar_t* const c_DummyName = L"Dummy";
} // namespace

CiCalendarHandler::CiCalendarHandler(wxConfigBase* config, const wchar_t* name, const wchar_t* pluginName)
    : CPluginHandler(config, name, pluginName)
{
    m_Settings[0] = new CalendarHandlerSetting;
    m_Settings[1] = new CalendarHandlerSetting;
    m_Settings[2] = nullptr;
    ReadSettings();
}

CiCalendarHandler::~CiCalendarHandler()
{
    delete m_Settings[0];
    delete m_Settings[1];
    m_Settings[0] = m_Settings[1] = nullptr;
}

wxString CiCalendarHandler::EnterSettingsGroup()
{
    // The global configuration has no lock and every user expects to find it
    // in the group it left. Going back to the remembered group (rather than
    // up a counted number of levels) also holds for a calendar name that
    // contains the group separator.
    const wxString previous = m_Config->GetPath();
    wxString group = "/" + m_PluginName;
    if (!m_Name.empty())
        group += "/" + m_Name;
    m_Config->SetPath(group);
    return previous;
}

void CiCalendarHandler::ReadSettings()
{
    if (!m_Config)
        return;
    const wxString previous = EnterSettingsGroup();
    m_Filename = m_Config->Read("Filename", wxEmptyString);
    m_Monitor = m_Config->ReadBool("Monitor", false);
    m_Config->SetPath(previous);
}

void CiCalendarHandler::WriteSettings()
{
    if (!m_Config || m_Name == c_DummyName)
        return;
    const wxString previous = EnterSettingsGroup();
    m_Config->Write("Filename", m_Filename);
    m_Config->Write("Monitor", m_Monitor);
    m_Config->SetPath(previous);
}

iCalendarSettings* CiCalendarHandler::DuplicateSettings()
{
    iCalendarSettings* settings = new iCalendarSettings;
    settings->fileName = m_Filename;
    settings->monitor = m_Monitor;
    return settings;
}

CCalendarHandler* CiCalendarHandler::Duplicate()
{
    CiCalendarHandler* copy = new CiCalendarHandler(m_Config, m_Name.wc_str(), m_PluginName.wc_str());
    copy->DuplicateData(this);
    for (int i = 0; i < 2; ++i)
        *copy->m_Settings[i] = *m_Settings[i];
    return copy;
}

CalendarHandlerSetting** CiCalendarHandler::GetSettings(bool)
{
    CalendarHandlerSetting* file = m_Settings[0];
    file->label = _("Filename");
    file->type = SETTING_FILE;
    file->textValue = m_Filename;
    file->showInWizard = true;

    CalendarHandlerSetting* monitor = m_Settings[1];
    monitor->label = _("Monitor changes");
    monitor->type = SETTING_CHECKBOX;
    monitor->boolValue = m_Monitor;
    monitor->showInWizard = false;
    return m_Settings;
}

void CiCalendarHandler::SetSettings(CalendarHandlerSetting** settings)
{
    if (settings && settings[0])
    {
        m_Filename = settings[0]->textValue;
        if (settings[1])
            m_Monitor = settings[1]->boolValue;
    }
    WriteSettings();
}

wxString CiCalendarHandler::GetBackupFile()
{
    return m_Filename;
}

wxString CiCalendarHandler::GetWizardDescription()
{
    return _(
        "Choose a file for the calendar.\n\nYou can select an existing ics-file or type a new path name in "
        "which case a new file will be created.");
}

wxString CiCalendarHandler::GetSuggestedName()
{
    return wxFileName(m_Filename).GetName();
}

wxString CiCalendarHandler::GetImportString()
{
    return _("iCalendar files (*.ics)|*.ics|vCalendar files (*.vcs)|*.vcs");
}

wxString CiCalendarHandler::GetExportString()
{
    return _("iCalendar files (*.ics)|*.ics");
}

void CiCalendarHandler::UpdateXCalName(icalcomponent* calendar)
{
    if (!calendar || m_Name.empty())
        return;
    icalproperty* property = GetFirstXProperty(calendar, "X-WR-CALNAME");
    if (!property)
    {
        property = icalproperty_new_x(m_Name.utf8_str().data());
        if (!property)
            return;
        icalproperty_set_x_name(property, "X-WR-CALNAME");
        icalcomponent_add_property(calendar, property);
        return;
    }
    if (icalproperty_get_value(property))
        icalproperty_set_x(property, m_Name.utf8_str().data());
}
