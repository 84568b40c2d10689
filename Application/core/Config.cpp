/*
 * Loads the settings model from the global wxConfigBase object and writes it back, moving between
 * groups by changing that object's shared current path. Load resets the model, then reads the
 * defaults, the per-window overrides, the global values and finally the other groups. Save either
 * writes everything at once or just counts a request. The refresh step and the language bypass the
 * model and go straight to the configuration object. Each SetPath into a group has to be undone,
 * because the code that follows uses relative paths from the root.
 */
#include "Util.h"
#include "Config.h"

#include "CoreServices.h"
#include "ExpansionOff.h"
#include "Log.h"
#include "SafeFile.h"

#include <wx/config.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

CConfig::CConfig(bool passwordEncodingDefault) : m_PasswordEncodingDefault(passwordEncodingDefault)
{
    Clear();
    m_PendingSaves = 0;
}

CConfig::~CConfig()
{
    // Frees the records that the collections hold by pointer.
    Clear();
}

void CConfig::Clear()
{
    InitCatalogue();

    m_GridList.Clear();
    m_CalendarNames.Clear();
    m_Categories.clear();
    ClearCollections();

    // m_CustomTodoPositions is left alone: positions read by an earlier load
    // stay until a later load overwrites them.
}

void CConfig::ReadAll(const wxString& section, const wxString& name)
{
    for (CConfigBase* setting : m_Settings)
        setting->Read(section, name);

    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    // wxConfigBase expands environment variables in the text it reads unless told otherwise; the
    // object covers the two format strings until the function returns.
    CExpansionOff off(config);
    m_EventListHeaderFormat.Read(section, name);
    m_TodoListHeaderFormat.Read(section, name);
}

void CConfig::Load(bool keepHandlers)
{
    Clear();
    m_HoldSaves = false;
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;

    // An empty section and name stand for the defaults, which are read before the overrides.
    config->SetPath("DefaultSettings");
    ReadAll(wxEmptyString, wxEmptyString);
    config->SetPath("..");

    config->SetPath("OverriddenSettings");
    wxString section;
    long sectionIndex = 0;
    for (bool more = config->GetFirstGroup(section, sectionIndex); more;
         more = config->GetNextGroup(section, sectionIndex))
    {
        config->SetPath(section);
        wxString name;
        long nameIndex = 0;
        for (bool moreNames = config->GetFirstGroup(name, nameIndex); moreNames;
             moreNames = config->GetNextGroup(name, nameIndex))
        {
            config->SetPath(name);
            // The encoded group names serve for SetPath, while the settings get the decoded
            // section and name.
            ReadAll(CUtil::DecodeForIni(section), CUtil::DecodeForIni(name));
            config->SetPath("..");
        }
        // Must come before the next GetNextGroup, which enumerates the subgroups of the current
        // group.
        config->SetPath("..");
    }
    config->SetPath("..");

    config->SetPath("GlobalSettings");
    for (CConfigBase* value : m_Values)
        value->Read();
    // Runs after the loop over the values, so that a millisecond entry still in the file has the
    // last word.
    ConvertLegacyMilliseconds("TrayShowDuration", m_TrayShowDurationSecs);
    ConvertLegacyMilliseconds("ResumeDelay", m_ResumeDelaySecs);
    ConvertLegacyMilliseconds("StartupDelay", m_StartupDelaySecs);
    {
        CExpansionOff off(config);
        m_DateFormat.Read();
        m_TimeFormat.Read();
        m_TooltipFormat.Read();
    }
    config->SetPath("..");

    ReadCalendars(keepHandlers);
    ReadHotkeys();
    ReadActiveSkins();
    ReadCustomTodoPositions();
    // FillCategories and ParseSnoozeTimes work on texts from the global values, so both must
    // follow the reading of that group.
    FillCategories();
    ParseSnoozeTimes();
    ReadTemplates();
    ReadManagerColumns();

    // Drops requests counted before or during the load, since the model now matches the file.
    m_PendingSaves = 0;
}

void CConfig::ConvertLegacyMilliseconds(const wxString& oldKey, CConfigValue<int>& seconds)
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (config->HasEntry(oldKey) || config->HasGroup(oldKey))
    {
        // Only an entry holds milliseconds; a group of that name leaves the
        // seconds value alone.
        long milliseconds = 0;
        // Whole seconds only: 2500 ms becomes 2, and 999 ms becomes 0.
        if (config->Read(oldKey, &milliseconds))
            seconds.m_Value = static_cast<int>(milliseconds / 1000);
    }
    else
        seconds.Read();
}

void CConfig::Save(bool now)
{
    if (!now || m_Exiting || m_HoldSaves)
    {
        // Three calls of Save(false) leave the count at 3; a later Save(true) that gets through
        // writes once and sets it to 0.
        ++m_PendingSaves;
        return;
    }
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;

    for (CConfigBase* setting : m_Settings)
        setting->Write();

    // Cleared before the global values are written, so that the file no longer announces a first
    // run.
    m_FirstRun.m_Value = false;
    config->SetPath("GlobalSettings");
    for (CConfigBase* value : m_Values)
        value->Write();
    // The seconds have just been written. A millisecond entry left behind would override them at
    // the next load.
    config->DeleteEntry("TrayShowDuration", true);
    config->DeleteEntry("ResumeDelay", true);
    config->DeleteEntry("StartupDelay", true);
    config->SetPath("/");

    Flush();
    m_PendingSaves = 0;
}

void CConfig::Flush()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    wxStopWatch watch;
    if (!config->Flush())
    {
        CLog::Debug("Flushing failed. Waiting a while and trying again.");
        // Blocks the calling thread for half a second; the time logged below includes this wait
        // and the second attempt.
        wxMilliSleep(500);
        if (!config->Flush())
            CLog::Debug("Flushing failed again.");
    }
    CLog::DebugArgs(L"Flushed the config to disk (time: %i)", static_cast<int>(watch.Time()));
}

void CConfig::SetRefreshStep(int step)
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    config->SetPath("GlobalSettings");
    // Written directly instead of through Save, so the step reaches the file even while saves are
    // held or shut-down has begun.
    config->Write("RefreshStep", static_cast<long>(step));
    config->SetPath("..");
    Flush();
    CLog::DebugArgs(L"Refresh step %i", step);
}

int CConfig::GetRefreshStep() const
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return 0;
    config->SetPath("GlobalSettings");
    const long step = config->ReadLong("RefreshStep", 0);
    config->SetPath("..");
    return static_cast<int>(step);
}

int CConfig::GetLanguage() const
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return 0;
    config->SetPath("GlobalSettings");
    const wxString name = config->Read("LanguageName", wxEmptyString);
    const long language = config->ReadLong("Language", 0);
    config->SetPath("..");
    CLog::DebugArgs(L"Language: GetLanguage: %s %i", static_cast<const wchar_t*>(name.wc_str()),
                    static_cast<int>(language));
    // The stored name takes precedence over the number. The number is used when the name is empty
    // or wxLocale does not know it.
    if (!name.empty())
    {
        if (const wxLanguageInfo* info = wxLocale::FindLanguageInfo(name))
        {
            CLog::DebugArgs(L"Language: FindLanguageInfo: %i", info->Language);
            return info->Language;
        }
    }
    return static_cast<int>(language);
}

void CConfig::SetLanguage(int language)
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    const wxString name = wxLocale::GetLanguageCanonicalName(language);
    config->SetPath("GlobalSettings");
    // Stores both forms that GetLanguage looks for. Unlike SetRefreshStep, this method does not
    // flush.
    config->Write("LanguageName", name);
    config->Write("Language", static_cast<long>(language));
    config->SetPath("..");
    CLog::DebugArgs(L"Language: SetLanguage: %s %i", static_cast<const wchar_t*>(name.wc_str()), language);
}

void CConfig::ResetAllSettings()
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->DeleteAll();
    if (ICoreServices* services = GetCoreServices())
    {
        const wxString folder = services->GetPath(PATH_SETTINGS);
        for (const char* name : {"vantorelle2.ini", "windows.ini"})
        {
            const wxString path = folder + name;
            wxString error;
            // Replaces the file with empty content. A failure is logged and the loop goes on to
            // the next file.
            if (!CSafeFile::Replace(path, "", 0, CSafeFile::Options(), error))
                CLog::ErrorArgs(L"Unable to write \"%s\": %s", static_cast<const wchar_t*>(path.wc_str()),
                                static_cast<const wchar_t*>(error.wc_str()));
        }
    }
    m_FirstRun.m_Value = true;
}
