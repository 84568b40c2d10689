// The settings refresh: the one path by which settings take effect, at
// start-up and whenever they change.
//
// The refresh step in the settings file tells the next refresh how far this
// one got: 1 while the skins load, 2 after they loaded, 0 when done. A
// program that died on the way finds 1 or 2 at its next start and offers a
// way out.
#include "Vantorelle.h"

#include "AlarmManager.h"
#include "CalendarHandler.h"
#include "CalendarManager.h"
#include "CategoryManager.h"
#include "Clock.h"
#include "Config.h"
#include "ControlWindow.h"
#include "DialogMessage.h"
#include "Displays.h"
#include "LuaBindings.h"
#include "Log.h"
#include "Opener.h"
#include "PasswordManager.h"
#include "PluginManager.h"
#include "ScriptState.h"
#include "ShellDialogs.h"
#include "Skin.h"
#include "SkinData.h"
#include "SkinManager.h"
#include "TaskManager.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"
#include "WindowManager.h"

#include <wx/config.h>
#include <wx/convauto.h>
#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/propgrid/propgridiface.h>
#include <wx/tokenzr.h>

#include <lua.hpp>

namespace
{
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// Lines of the settings dump that would show a secret.
const char* const c_SecretKeys[] = {"AuthCode=",   "RefreshToken=", "AccessToken=",  "access_token",
                                    "refresh_token", "ClientId=",   "ClientSecret=", "ApiKey="};
} // namespace

bool CVantorelle::RefreshSettings(bool full)
{
    if (IsBusy())
    {
        // Carried out when the running refresh or the open modal loop ends.
        m_QueuedRefresh = std::max(m_QueuedRefresh, full ? 2 : 1);
        CLog::DebugArgs(L"Settings refresh (%s) queued.", full ? L"full" : L"keeping the calendars");
        return true;
    }

    m_RefreshInProgress = true;
    const bool todayShown = m_SkinData && m_SkinData->m_Today && m_SkinData->m_Today->GetImpl().IsShown();

    CloseAllDialogs();
    if (m_ControlWindow)
    {
        m_ControlWindow->HandleLuaEvent(1002, CStringMap());
        m_ControlWindow->UnregisterHotkeys();
        m_ControlWindow->ClearScriptTimers();
        m_ControlWindow->ClearScriptHandlers();
        m_ControlWindow->ClearScriptMenus();
    }

    if (full && m_CalendarManager)
    {
        // Writes that wait in the store or in a calendar's queue are carried
        // out before the handlers go.
        DrainCalendarWrites();
        m_CalendarManager->Clear(wxEmptyString, true);
        if (m_PluginManager)
            m_PluginManager->RescanPlugins();
    }

    int step = 0;
    RefreshCrashCheck(step);
    RefreshLanguage();

    m_Config->Load(!full);
    CPasswordManager::SetMachineID(m_Config->m_MachineID.m_Value);
    if (m_CategoryManager)
        m_CategoryManager->ReloadCustomCategories();
    if (m_AlarmManager)
        m_AlarmManager->ReloadAlarms();
    if (m_TaskManager)
        m_TaskManager->ReloadTaskStates();
    if (m_WindowManager)
        m_WindowManager->Reload();

    if (m_ControlWindow)
        m_ControlWindow->CreateMenuBar();

    if (!m_SkinManager->RescanSkins())
    {
        CDialogMessage::ToolkitMessageBox(
            wxString::Format(_("There are no skins in path:\n%s"), GetPath(PATH_SKINS_PROGRAM)),
            wxMessageBoxCaptionStr, wxOK | wxCENTRE);
        m_RefreshInProgress = false;
        return false;
    }

    if (m_Config->m_FirstRun.m_Value)
        SetupInitialConfig(false);
    if (step == 1 &&
        CDialogMessage::Question(m_ControlWindow, _("Startup error!"),
                                 _("Vantorelle was not able to load the selected skin. Do you want to use the default "
                                   "skin instead?")) == wxID_YES)
        SetupInitialConfig(true);
    if (ValidateDefaultSkin())
        SetupInitialConfig(true);

    m_Config->SetRefreshStep(1);
    SkinData* skins = m_SkinManager->LoadSkin(m_Config->m_ActiveSkins);
    if (!skins)
        return RefreshSkinFailed();
    m_Config->SetRefreshStep(2);
    // The store keeps its items when the calendars stay, so nothing rebuilds
    // the new alarm window's list: it takes the due alarms over from the
    // old window, without announcing again those already shown.
    wxArrayString shownAlarms;
    if (m_SkinData && m_SkinData->m_Alarm)
        shownAlarms = m_SkinData->m_Alarm->GetVisibleAlarmGUIDs();
    RetireSkinData(m_SkinData);
    m_SkinData = skins;
    if (!full && m_SkinData->m_Alarm)
        m_SkinData->m_Alarm->ContinueShowing(shownAlarms);

    wxPropertyGridInterface::SetBoolChoices(_("Yes"), _("No"));

    RefreshLogState();

    if (m_LuaState)
        lua_close(m_LuaState);
    m_LuaState = CScriptState::Create();

    CLog::Message("Available plugins:");
    if (m_PluginManager)
        for (const wxString& name : m_PluginManager->GetPluginNames())
            if (const PluginDescription* plugin = m_PluginManager->FindPlugin(name))
                CLog::MessageArgs(L"\t%s (%i.%i.%i)", W(plugin->name), static_cast<int>(plugin->version >> 28),
                                  static_cast<int>((plugin->version >> 16) & 0xFF),
                                  static_cast<int>(plugin->version & 0xFFFF));

    if (CLog::c_Mask & LOG_DEBUG)
        DumpSettings();

    if (full && m_CalendarManager)
    {
        // The reads run on the calendars' threads; their items reach the
        // store through its pending queue while the windows are up.
        for (const wxString& name : m_Config->m_CalendarNames)
        {
            CLog::DebugArgs(L"Calendar Handler: %s", W(name));
            CCalendarHandler* handler = m_CalendarManager->FindHandler(name);
            if (handler && handler->m_Enabled)
                handler->Read();
        }
        bool written = true;
        m_CalendarManager->FlushComponents(written);
    }

    RefreshScripts(full);

    if (m_ControlWindow)
        m_ControlWindow->RegisterHotkeys();
    // The editors' category pictures are drawn by the month calendar of the
    // skins just loaded, in their categories' looks.
    GetShellDialogs()->ReleaseCategoryPictures();
    RedrawAll(true, false);
    GetShellDialogs()->MakeCategoryPictures();
    // Settings that list windows but hold the place of none of them (made
    // by hand or by a script, not by a first start) would show every window
    // at its skin's own place, on top of each other: they are laid out as a
    // first start lays them out.
    // Windows told not to keep their places stay at the skin's, and so do
    // windows of which one is larger than the screen (no column layout
    // keeps such windows in sight).
    if (m_StartRefresh && !m_LayOutFirstRun && m_WindowManager)
    {
        const wxRect screen = CDisplays::GetMainGeometry();
        bool keeping = false;
        bool placed = false;
        bool fits = true;
        for (CWindowContainer* window : m_SkinData->m_Windows)
        {
            const wxString skin = window->GetSkinName();
            const wxString id = window->GetWindowID();
            const wxSize size = window->GetSize();
            fits = fits && size.x <= screen.width && size.y <= screen.height;
            if (m_Config->m_SaveWindowPosition.Get(skin, id) == 0)
                continue;
            keeping = true;
            placed = placed || m_WindowManager->HasValue(skin, id);
        }
        m_LayOutFirstRun = keeping && !placed && fits;
    }
    m_StartRefresh = false;
    if (m_LayOutFirstRun)
    {
        m_LayOutFirstRun = false;
        LayOutFirstRun();
    }

    // The windows' start-up ("oncreate") actions; each window's "oninit"
    // ran at the end of its layout in the redraw above.
    for (CWindowContainer* window : m_SkinData->m_Windows)
        if (const Action* action = window->GetCreateAction())
            ExecuteAction(action);
    if (todayShown && m_Config->m_EventsInTray.m_Value && m_SkinData->m_Today)
    {
        if (const Action* action = m_SkinData->m_Today->GetCreateAction())
            ExecuteAction(action);
        if (m_ControlWindow)
            m_ControlWindow->ShowTodayWindow(false);
    }

    m_Config->SetRefreshStep(0);
    if (m_ControlWindow)
        m_ControlWindow->UpdateTaskbarVisibility();
    m_RefreshInProgress = false;
    return true;
}

void CVantorelle::RetireSkinData(SkinData* skins)
{
    if (!skins)
        return;
    for (CWindowContainer* window : skins->m_Windows)
        window->HideWindow(true);
    if (skins->m_Today)
        skins->m_Today->HideWindow(true);
    // A retired alarm window would show its alarms again on its next check.
    if (skins->m_Alarm)
    {
        skins->m_Alarm->StopChecking();
        skins->m_Alarm->HideWindow(true);
    }
    m_RetiredSkinData.push_back(skins);
}

void CVantorelle::DeleteRetiredSkinData()
{
    std::vector<SkinData*> retired;
    retired.swap(m_RetiredSkinData);
    for (SkinData* skins : retired)
        delete skins;
}

bool CVantorelle::RefreshCrashCheck(int& step)
{
    bool asked = false;
    for (;;)
    {
        step = m_Config->GetRefreshStep();
        if (step != 2)
            return asked;
        asked = true;
        CDialogMessage box(m_ControlWindow, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxDEFAULT_DIALOG_STYLE);
        box.AddButton(wxID_YES, _("&Reset"), true);
        box.AddButton(wxID_OK, _("&Use backup"), true);
        box.AddButton(wxID_NO, _("&Keep"), true);
        box.AddMessage(wxICON_QUESTION, _("Startup error!"),
                       _("Vantorelle was not able to refresh the settings correctly. Do you want to reset all settings "
                         "and try again or use one of the backed up versions?"));
        const int answer = box.ShowModal();
        if (answer == wxID_OK)
        {
            if (GetShellDialogs()->ExtractBackedUpSettings())
                ReloadConfig();
            continue;
        }
        if (answer == wxID_YES)
        {
            m_Config->ResetAllSettings();
            m_KeepTodaysBackup = true;
        }
        // Reset, Keep or the box closed: go on as after a refresh that got
        // past the skins.
        step = 2;
        return asked;
    }
}

void CVantorelle::RefreshLanguage()
{
    delete m_Locale;
    m_Locale = new wxLocale;
    {
        // A language the system has no locale for still gets the program's
        // catalogue; the toolkit's complaint goes to the log only.
        wxLogNull quiet;
        m_Locale->Init(m_Config->GetLanguage(), wxLOCALE_LOAD_DEFAULT);
        m_Locale->AddCatalog("vantorelle2");
    }
    const wxString name = wxLocale::GetLanguageName(m_Locale->GetLanguage());
    if (!name.empty())
        CLog::Debug("Language: " + name);
    else
    {
        CLog::Debug("Language: " + m_Locale->GetLocale());
        CLog::DebugArgs(L"Language: GetLocale: %s", W(m_Locale->GetLocale()));
    }
}

void CVantorelle::RefreshLogState()
{
    CLog::DateTime(LOG_MESSAGE, "Local Time:", CClock::Now(), false);
    CLog::DateTime(LOG_MESSAGE, "  UTC Time:", CClock::Now(), true);
    CLog::Message("Paths:");
    CLog::MessageArgs(L"\tProgram: %s", W(GetPath(PATH_PROGRAM)));
    CLog::MessageArgs(L"\tResources: %s", W(GetPath(PATH_RESOURCES)));
    CLog::MessageArgs(L"\tSkins (program): %s", W(GetPath(PATH_SKINS_PROGRAM)));
    CLog::MessageArgs(L"\tSkins (config): %s", W(GetPath(PATH_SKINS_SETTINGS)));
    CLog::MessageArgs(L"\tPlugins: %s", W(GetPath(PATH_PLUGINS)));
    CLog::MessageArgs(L"\tLocale (program): %s", W(GetPath(PATH_LOCALE_PROGRAM)));
    CLog::MessageArgs(L"\tLocale (config): %s", W(GetPath(PATH_LOCALE_SETTINGS)));
    CLog::MessageArgs(L"\tScripts (program): %s", W(GetPath(PATH_SCRIPTS_PROGRAM)));
    CLog::MessageArgs(L"\tScripts (config): %s", W(GetPath(PATH_SCRIPTS_SETTINGS)));
    CLog::MessageArgs(L"\tBackup: %s", W(GetPath(PATH_BACKUPS)));
    CLog::MessageArgs(L"\tConfig: %s", W(m_ConfigFile));
}

wxString CVantorelle::MaskSettingsLine(const wxString& line)
{
    if (line.Contains("Password="))
        return "Password=<REMOVED FROM LOG>";
    for (const char* key : c_SecretKeys)
        if (line.Contains(key))
            return wxString::Format("<REMOVED FROM LOG> (len: %i)", static_cast<int>(line.length()));
    wxString doubled = line;
    doubled.Replace("%", "%%");
    return doubled;
}

void CVantorelle::DumpSettings()
{
    CLog::c_Mask &= ~LOG_DEFAULT_BIT;
    CLog::Verbose("--------SETTINGS--------");
    wxFFile file(m_ConfigFile, "rb");
    wxString text;
    if (file.IsOpened())
        file.ReadAll(&text, wxConvAuto());
    wxStringTokenizer lines(text, "\n");
    while (lines.HasMoreTokens())
    {
        wxString line = lines.GetNextToken();
        line.Trim();
        if (!line.empty())
            CLog::Verbose(MaskSettingsLine(line));
    }
    CLog::Verbose("------------------------");
    CLog::c_Mask |= LOG_DEFAULT_BIT;
}

void CVantorelle::RefreshScripts(bool full)
{
    if (m_LuaState)
    {
        RegisterLuaFunctions(m_LuaState);
        const wxString previous = wxGetCwd();
        wxSetWorkingDirectory(GetPath(PATH_PROGRAM));
        m_SkinManager->ReadCommonScripts(m_LuaState, GetPath(PATH_SCRIPTS_PROGRAM));
        if (GetPath(PATH_SCRIPTS_SETTINGS) != GetPath(PATH_SCRIPTS_PROGRAM))
            m_SkinManager->ReadCommonScripts(m_LuaState, GetPath(PATH_SCRIPTS_SETTINGS));
        wxSetWorkingDirectory(previous);
    }
    for (CSkinMap::iterator it = m_SkinData->m_Skins.begin(); it != m_SkinData->m_Skins.end(); ++it)
    {
        if (!it->second)
            continue;
        if (m_LuaState)
            it->second->LoadScripts(m_LuaState);
        it->second->ReadCategories(false);
    }

    if (m_LuaState)
    {
        CLog::c_Mask &= ~LOG_DEFAULT_BIT;
        CScriptState::LogGlobals(m_LuaState);
        CLog::c_Mask |= LOG_DEFAULT_BIT;
        // Actions that came before there was a script state run now.
        RunPendingActions();
    }
}

bool CVantorelle::RefreshSkinFailed()
{
    CDialogMessage box(m_ControlWindow, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                       wxDEFAULT_DIALOG_STYLE);
    box.AddButton(wxID_YES, _("&Ok"), true);
    box.AddButton(wxID_NO, _("&Show log"), true);
    box.AddMessage(wxICON_WARNING, _("Unable to load the skin!"),
                   _("The selected skin could not be loaded. You can find more details from the Vantorelle's log."));
    if (box.ShowModal() == wxID_NO)
        COpener::OpenFile(GetPath(PATH_LOG) + "vantorelle2.log");
    // The step stays 1: the next refresh offers the default skin.
    m_RefreshInProgress = false;
    return false;
}
