/*
 * Supplies the fallback behaviour of a calendar whose plug-in overrides nothing: storage
 * operations report failure, texts come back empty and there are no settings. The two preparation
 * steps, PrepareCalendarFile and RunPreSettingsAction, succeed instead, so a handler with nothing
 * to prepare does not hold up its caller. Real work is done only in the settings lookup, the flag
 * test and the copying of options between handlers.
 */
#include "CalendarHandler.h"

// A null name or plug-in name becomes an empty string, since wxString must not be built from a
// null pointer.
CCalendarHandler::CCalendarHandler(wxConfigBase* config, const wchar_t* name, const wchar_t* pluginName)
    : m_Config(config), m_Name(name ? name : L""), m_PluginName(pluginName ? pluginName : L"")
{
}

CCalendarHandler::~CCalendarHandler() = default;

CCalendarHandler* CCalendarHandler::Duplicate()
{
    return nullptr;
}

void CCalendarHandler::Initialize(void*) {}

void CCalendarHandler::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
}

wxString CCalendarHandler::GetOfflineCopy()
{
    return wxEmptyString;
}

bool CCalendarHandler::Read()
{
    return false;
}

bool CCalendarHandler::Reread()
{
    return false;
}

bool CCalendarHandler::Write(CIcalComponentArray&)
{
    return false;
}

bool CCalendarHandler::Remove(CIcalComponentArray&)
{
    return false;
}

bool CCalendarHandler::Import(CIcalComponentArray&, const wxString&)
{
    return false;
}

bool CCalendarHandler::CanImport(const wxString&)
{
    return false;
}

bool CCalendarHandler::Export(const CIcalComponentArray&, const wxString&)
{
    return false;
}

bool CCalendarHandler::SaveAttachment(const wxString&, const wxString&)
{
    return false;
}

wxString CCalendarHandler::GetImportString()
{
    return wxEmptyString;
}

wxString CCalendarHandler::GetExportString()
{
    return wxEmptyString;
}

// Name and type must both match, and the first match wins. A null array counts as empty. The
// result points at the array's own entry, so it lasts no longer than that entry.
CalendarHandlerSetting* FindHandlerSetting(CalendarHandlerSetting** settings, const wxString& name, int type)
{
    for (CalendarHandlerSetting** setting = settings; setting && *setting; setting++)
        if ((*setting)->type == type && (*setting)->name == name)
            return *setting;
    return nullptr;
}

CalendarHandlerSetting** CCalendarHandler::GetSettings(bool)
{
    return nullptr;
}

void CCalendarHandler::SetSettings(CalendarHandlerSetting**) {}

void CCalendarHandler::InitSettings(CalendarHandlerSetting**) {}

bool CCalendarHandler::SettingsChanged(CalendarHandlerSetting**, const wxString&)
{
    return false;
}

wxString CCalendarHandler::GetBackupFile()
{
    return wxEmptyString;
}

wxString CCalendarHandler::GetWizardDescription()
{
    return wxEmptyString;
}

wxConfigBase* CCalendarHandler::GetConfig()
{
    return m_Config;
}

wxString CCalendarHandler::GetSuggestedName()
{
    return wxEmptyString;
}

bool CCalendarHandler::PrepareCalendarFile(const wxString&, wxString&)
{
    return true;
}

wxString CCalendarHandler::GetWizardButtonText()
{
    return wxEmptyString;
}

void CCalendarHandler::SetAuthCode(const wxString&) {}

bool CCalendarHandler::RunPreSettingsAction(bool, wxWindow*)
{
    return true;
}

wxArrayInt CCalendarHandler::RunSettingsAction(wxString&)
{
    return wxArrayInt();
}

wxString CCalendarHandler::GetImportProblem()
{
    return wxEmptyString;
}

// With flags 6, required 2 passes (6 & 2 is 2) but required 3 fails (6 & 3 is 2). Required 0
// passes for any flags.
bool CCalendarHandler::IsValidCalendar(int flags, int required)
{
    return (flags & required) == required;
}

// Copies member by member, so a new option must be added here too. The config pointer is then
// shared, while the storage state stays this handler's own.
void CCalendarHandler::DuplicateData(CCalendarHandler* other)
{
    if (!other || other == this)
        return;
    m_Config = other->m_Config;
    m_Name = other->m_Name;
    m_PluginName = other->m_PluginName;
    m_Enabled = other->m_Enabled;
    m_ReadOnly = other->m_ReadOnly;
    m_VisualCategory = other->m_VisualCategory;
    m_SuppressAlarms = other->m_SuppressAlarms;
    m_DefaultAlarm = other->m_DefaultAlarm;
    m_TimeOffset = other->m_TimeOffset;
    m_TimeZone = other->m_TimeZone;
}

void CCalendarHandler::RequestStop() {}
