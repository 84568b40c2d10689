#include "Vantorelle.h"

#include "Action.h"
#include "AlarmManager.h"
#include "CalendarManager.h"
#include "CategoryManager.h"
#include "Clock.h"
#include "CommandIds.h"
#include "Config.h"
#include "ConfigFile.h"
#include "ControlWindow.h"
#include "DialogMessage.h"
#include "IPCConnection.h"
#include "IPCServer.h"
#include "Log.h"
#include "LogFile.h"
#include "LuaSupport.h"
#include "ModalLoops.h"
#include "PasswordManager.h"
#include "PluginManager.h"
#include "RuntimeFolder.h"
#include "ShellDialogs.h"
#include "SkinData.h"
#include "SkinManager.h"
#include "SkinWindowFactory.h"
#include "SkinXMLWindows.h"
#include "SleepMonitor.h"
#include "StoreCalendarAccess.h"
#include "StoreComponentIntake.h"
#include "StoreHandlerFactory.h"
#include "TaskManager.h"
#include "VantorelleScriptHost.h"
#include "TimeConverter.h"
#include "TrayIcon.h"
#include "WindowImplOSX.h"
#include "Util.h"
#include "WindowManager.h"

#include <wx/cmdline.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/snglinst.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <curl/curl.h>
#include <glib-unix.h>
#include <glib.h>
#include <libical/ical.h>
#include <lua.hpp>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

CVantorelle& wxGetApp()
{
    return *static_cast<CVantorelle*>(wxApp::GetInstance());
}

namespace
{
bool IsKeyDownNow(int keyCode)
{
    return wxGetKeyState(static_cast<wxKeyCode>(keyCode));
}

// The dialog layouts, loaded in this order at start-up.
const char* const c_LayoutFiles[] = {"editors.xrs", "alarm.xrs",      "newmanager.xrs", "options.xrs",
                                     "about.xrs",   "print.xrs",      "bulkchange.xrs", "customize.xrs"};

const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// The signals that ask the program to end: a logout or shutdown (TERM),
// the terminal that went (HUP), Ctrl+C (INT).
const int c_QuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

// GLib turns the signal into a call on the main loop (it writes to a pipe
// in the handler), so the quit runs as ordinary main-thread code.
gboolean OnQuitSignal(gpointer data)
{
    const int signal = GPOINTER_TO_INT(data);
    if (CVantorelle* app = static_cast<CVantorelle*>(wxApp::GetInstance()))
        app->QuitFromOutside(wxString::Format("signal %i (%s)", signal, strsignal(signal)));
    return G_SOURCE_CONTINUE;
}

// An action's function: the global named by the first argument, called
// with the others.
int CallGlobalFunction(lua_State* state)
{
    lua_getglobal(state, lua_tostring(state, 1));
    lua_replace(state, 1);
    lua_call(state, lua_gettop(state) - 1, 0);
    return 0;
}
} // namespace

bool (*CVantorelle::c_IsKeyDown)(int keyCode) = IsKeyDownNow;
int CVantorelle::c_StartExitStatus = 1;

CVantorelle::CVantorelle()
{
    CLog::Initialize();
    m_StartTime = CClock::SteadyMillis() / 1000;
    curl_global_init(CURL_GLOBAL_ALL);
    Bind(wxEVT_IDLE, &CVantorelle::OnIdle, this);
}

CVantorelle::~CVantorelle()
{
    RemoveQuitHandlers();
    CSleepMonitor::Stop();
    for (Action* action : m_PendingActions)
        delete action;
    m_PendingActions.clear();
    if (m_LuaState)
    {
        lua_close(m_LuaState);
        m_LuaState = nullptr;
    }
    delete m_Locale;
    m_Locale = nullptr;
    delete m_KeptCommand;
    m_KeptCommand = nullptr;
    icaltimezone_free_builtin_timezones();
    icalmemory_free_ring();
    curl_global_cleanup();
}

wxString CVantorelle::GetPath(int type) const
{
    CoreFolders folders;
    folders.m_Program = m_ProgramPath.empty() ? CoreFolders::ExecutableFolder() : m_ProgramPath;
    folders.m_Data = m_DataPath;
    folders.m_Settings = m_ConfigPath;
    folders.m_Log = m_LogPath;
    folders.m_Backups = m_BackupPath;
    wxString path = folders.GetPath(type);
    CUtil::AddPathSeparator(path);
    return path;
}

void CVantorelle::SetDisplayMonth(const wxDateTime& date)
{
    if (!date.IsValid())
        return;
    wxDateTime month = date;
    CUtil::ResetTime(month);
    month.SetDay(1);
    m_DisplayMonth = month;
}

bool CVantorelle::OnInit()
{
    m_StartRefresh = true;
    // Relative paths of the command line belong to the caller's folder.
    m_CallerPath = wxGetCwd();
    m_ProgramPath = CoreFolders::ExecutableFolder();
    m_DataPath = FindDataFolder(m_ProgramPath);
    wxSetWorkingDirectory(m_ProgramPath);
    m_QuitFromOutside = false;
    CDialogMessage::SetUnattended(false);
    InstallQuitHandlers();
    // The handlers (and the wake listener) stay only when the program runs.
    struct QuitHandlers
    {
        CVantorelle* app;
        bool keep;
        ~QuitHandlers()
        {
            if (keep)
                return;
            app->RemoveQuitHandlers();
            CSleepMonitor::Stop();
        }
    } quitHandlers{this, false};
    delete wxLog::SetActiveTarget(new CLogStream(nullptr));

    m_HandOver = HANDOVER_NONE;
    c_StartExitStatus = 1;
    if (!wxApp::OnInit())
    {
        // Without a hand-over the parser refused the command line (it has
        // shown why).
        if (m_HandOver == HANDOVER_NONE)
            c_StartExitStatus = 2;
        else if (m_HandOver == HANDOVER_DONE)
            c_StartExitStatus = 0;
        return false;
    }
    SetCoreServices(this);

    static bool handlersAdded = false;
    if (!handlersAdded)
    {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        wxXmlResource::Get()->InitAllHandlers();
        wxInitAllImageHandlers();
        handlersAdded = true;
    }

    if (!m_Multiple && !CheckSingleInstance())
        return false;

    m_ConfigFile = VerifyConfigurationFile(wxFileName(m_ConfigPath, wxEmptyString));
    if (m_ConfigFile.empty())
        return false;
    OpenSettings();
    m_LuaState = nullptr;
    m_RefreshInProgress = false;

    OpenLogFile();
    CLog::MessageArgs(L"Vantorelle %i.%i.%i", VT_VERSION_MAJOR, VT_VERSION_MINOR, VT_VERSION_PATCH);
    CLog::Debug("Debugging enabled");
    if ((CLog::c_Mask & LOG_DEBUG) && c_IsKeyDown(WXK_SHIFT))
    {
        // A developer's check that assertion reports reach the user.
        wxDateTime invalid;
        invalid.Add(wxDateSpan::Day());
        CLog::Debug("Assert check done.");
    }

    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(GetPath(PATH_LOCALE_SETTINGS));
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(GetPath(PATH_LOCALE_PROGRAM));
    AddLanguages();
    CleanOldLanguages();

    const bool layoutsLoaded = LoadDialogLayouts();

    // Time zones come from the system's zone data through libical; they are
    // loaded here, on the main thread, before any calendar worker starts.
    CTimeConverter::Initialize();

    if (!layoutsLoaded)
    {
        CDialogMessage::ToolkitMessageBox(
            wxString::Format(_("Unable to load resources from path:\n%s"), GetPath(PATH_RESOURCES)), "Vantorelle",
            wxOK | wxCENTRE | wxICON_ERROR);
        return false;
    }

    CLog::Debug("Running the 64 bit version.");
    SetDisplayMonth(CClock::Today());
    CLog::DateTime(LOG_DEBUG, "Display month:", m_DisplayMonth, false);

    CreateServices();
    CSleepMonitor::Start([this]() {
        if (m_ControlWindow)
            m_ControlWindow->OnSystemResumed("the system bus said so");
    });

    m_IPCServer = new CIPCServer;
    if (!m_IPCServer->Create(CIPCServer::GetServiceName()))
        CLog::Debug("The single-instance channel could not be opened; a second start cannot hand its commands over.");

    CPasswordManager::Initialize();

    if (!RefreshSettings(true))
        return false;
    CLog::DebugArgs(L"DPI Scaling: %f", CUtil::GetDPIScale());
    // Commands of a second start that came while the first refresh ran
    // wait until the script state exists.
    CIPCConnection::OpenRequests();

    m_ControlWindow->CheckForUpdates();

    if (m_KeptCommand)
    {
        m_ControlWindow->GetEventHandler()->AddPendingEvent(*m_KeptCommand);
        delete m_KeptCommand;
        m_KeptCommand = nullptr;
    }

    if (m_Config->m_AutomaticBackups.m_Value > 0)
        GetShellDialogs()->OrganizeBackups(GetPath(PATH_BACKUPS), m_Config->m_AutomaticBackups.m_Value,
                                           !m_KeepTodaysBackup);

    ShowReleaseNotes();
    m_Started = true;
    quitHandlers.keep = true;
    return true;
}

bool CVantorelle::CheckSingleInstance()
{
    const wxString name = wxString::Format("Vantorelle2-%s", wxGetUserId());
    const wxString folder = CRuntimeFolder::Get();
    {
        wxLogNull quiet;
        m_SingleInstanceChecker = new wxSingleInstanceChecker;
        if (!m_SingleInstanceChecker->Create(name, folder) || !m_SingleInstanceChecker->IsAnotherRunning())
            return true;
    }
    delete m_SingleInstanceChecker;
    m_SingleInstanceChecker = nullptr;
    bool start = false;
    if (!m_Quiet)
    {
        const wxString message =
            _("Vantorelle seems to be already running. You can start another instance by selecting 'Yes'.") +
            _("\n\nIf this is not the case and this question pops up every time you start Vantorelle please remove "
              "this file:\n") +
            folder + name;
        start = CDialogMessage::Question(nullptr, _("Do you want to start another instance?"), message) != wxID_NO;
    }
    if (start)
        return true;
    // Ending here is what was asked for, unless a command of the command
    // line now goes nowhere: the running copy did not answer its channel.
    if (m_KeptCommand)
        ReportToCaller(_("Vantorelle is already running but did not answer; the command was not carried out."));
    c_StartExitStatus = m_KeptCommand ? 1 : 0;
    return false;
}

void CVantorelle::OpenLogFile()
{
    if (CLog::c_Mask == 0)
    {
        wxLog::EnableLogging(false);
        return;
    }
    m_LogFile = new wxFFile;
    FILE* file = nullptr;
    {
        wxLogNull quiet;
        const wxString path = GetPath(PATH_LOG) + "vantorelle2.log";
        file = CLogFile::Open(path);
    }
    if (file)
    {
        // The log target's stream owns the file and closes it; the member
        // only points at it.
        m_LogFile->Attach(file);
        delete wxLog::SetActiveTarget(new CLogStream(file));
    }
    else
        wxLog::EnableLogging(false);
}

bool CVantorelle::LoadDialogLayouts()
{
    bool all = true;
    const wxString folder = GetPath(PATH_RESOURCES);
    for (const char* name : c_LayoutFiles)
    {
        const wxString path = folder + name;
        if (!wxFileName::FileExists(path))
            all = false;
        wxLogNull quiet;
        wxXmlResource::Get()->Load(path);
    }
    return all;
}

void CVantorelle::CreateServices()
{
    m_ControlWindow = new CControlWindow;
    m_SkinManager = new CSkinManager;
    m_PluginManager = new CPluginManager;
    m_CalendarManager = new CCalendarManager;
    m_CategoryManager = new CCategoryManager;
    m_AlarmManager = new CAlarmManager;
    m_WindowManager = new CWindowManager;
    m_TaskManager = new CTaskManager;
    m_TrayIcon = new CTrayIcon(false);
    m_DockIcon = new CTrayIcon(true);
    RegisterServices(true);
}

void CVantorelle::RegisterServices(bool on)
{
    if (on)
    {
        delete m_CalendarAccess;
        delete m_HandlerFactory;
        delete m_ComponentIntake;
        delete m_WindowFactory;
        m_WindowFactory = new CSkinXMLWindowFactory;
        delete m_ScriptHost;
        m_ScriptHost = new CVantorelleScriptHost;
        m_CalendarAccess = new CStoreCalendarAccess(m_PluginManager);
        m_HandlerFactory = new CStoreHandlerFactory(m_CalendarManager, m_PluginManager);
        m_ComponentIntake = m_CalendarManager ? new CStoreComponentIntake(m_CalendarManager) : nullptr;
    }
    ICoreServices* core = on ? this : nullptr;
    SetCoreServices(core);
    SetCalendarAccess(on ? m_CalendarAccess : nullptr);
    SetCalendarHandlerFactory(on ? m_HandlerFactory : nullptr);
    SetComponentStore(on ? m_ComponentIntake : nullptr);
    SetStoreServices(on ? static_cast<IStoreServices*>(this) : nullptr);
    SetSkinServices(on ? static_cast<ISkinServices*>(this) : nullptr);
    SetSkinWindowFactory(on ? m_WindowFactory : nullptr);
    SetScriptHost(on ? m_ScriptHost : nullptr);
    SetCategoryServices(on ? static_cast<ICategoryServices*>(this) : nullptr);
    SetShellApplication(on ? static_cast<IShellApplication*>(this) : nullptr);
    SetItemServices(on ? static_cast<IItemServices*>(this) : nullptr);
    SetWindowServices(on ? static_cast<IWindowServices*>(this) : nullptr);
    SetListServices(on ? static_cast<IListServices*>(this) : nullptr);
    // A single file dropped on a skin window is installed or imported.
    CWindowImplOSX::SetDropHandler(on ? CWindowImplOSX::DropHandler([](const wxString& file) {
        return GetShellDialogs()->Install(file, false);
    })
                                      : CWindowImplOSX::DropHandler());
    if (!on)
    {
        delete m_CalendarAccess;
        m_CalendarAccess = nullptr;
        delete m_HandlerFactory;
        m_HandlerFactory = nullptr;
        delete m_ComponentIntake;
        m_ComponentIntake = nullptr;
        delete m_WindowFactory;
        m_WindowFactory = nullptr;
        delete m_ScriptHost;
        m_ScriptHost = nullptr;
    }
}

void CVantorelle::DrainCalendarWrites()
{
    if (!m_CalendarManager)
        return;
    // Writes still waiting in the store go to their calendars first.
    bool written = true;
    m_CalendarManager->FlushComponents(written);
    // Every worker is asked to finish and stop before any is waited for,
    // so that several calendars write side by side; dropping the handlers
    // then waits for each (bounded, logged when the wait runs out).
    for (CHandlerMap::iterator it = m_CalendarManager->m_Handlers.begin();
         it != m_CalendarManager->m_Handlers.end(); ++it)
        if (it->second)
            it->second->RequestStop();
}

int CVantorelle::OnExit()
{
    CLog::Debug("CVantorelle::OnExit()");
    CSleepMonitor::Stop();
    if (m_Config)
    {
        // A deferred save that the tick has not written yet is written now:
        // from here on saves are only counted.
        if (m_Config->GetPendingSaves() != 0)
            m_Config->Save(true);
        m_Config->SetExiting(true);
    }
    CloseAllDialogs();
    GetShellDialogs()->ReleaseCategoryPictures();
    if (m_ControlWindow)
        m_ControlWindow->HandleLuaEvent(1003, CStringMap());
    CTimeConverter::Clear();
    m_RefreshInProgress = true;

    delete m_IPCServer;
    m_IPCServer = nullptr;
    CIPCConnection::CloseRequests();
    if (m_HelpController)
    {
        m_HelpController->Quit();
        delete m_HelpController;
        m_HelpController = nullptr;
    }
    DeleteRetiredSkinData();
    delete m_SkinData;
    m_SkinData = nullptr;

    DrainCalendarWrites();
    // No worker hands in items once its handler is gone; the store stops
    // taking them before it goes.
    SetComponentStore(nullptr);
    delete m_CalendarManager;
    m_CalendarManager = nullptr;
    delete m_SkinManager;
    m_SkinManager = nullptr;
    SetCalendarHandlerFactory(nullptr);
    SetCalendarAccess(nullptr);
    delete m_PluginManager;
    m_PluginManager = nullptr;
    SetCategoryServices(nullptr);
    delete m_CategoryManager;
    m_CategoryManager = nullptr;
    delete m_AlarmManager;
    m_AlarmManager = nullptr;
    delete m_WindowManager;
    m_WindowManager = nullptr;
    delete m_TaskManager;
    m_TaskManager = nullptr;
    delete m_TrayIcon;
    m_TrayIcon = nullptr;
    delete m_DockIcon;
    m_DockIcon = nullptr;

    // Writes what is not on disk yet (never before the settings were read:
    // a model that was not loaded held its saves back).
    delete wxConfigBase::Set(nullptr);

    wxLog::Suspend();
    delete wxLog::SetActiveTarget(new CLogStream(nullptr));
    if (m_LogFile)
    {
        // The log target that went closed the file.
        m_LogFile->Detach();
        delete m_LogFile;
        m_LogFile = nullptr;
    }

    delete m_Config;
    m_Config = nullptr;
    if (m_Started)
    {
        m_ControlWindow->Destroy();
        m_ControlWindow = nullptr;
    }
    delete m_SingleInstanceChecker;
    m_SingleInstanceChecker = nullptr;
    RegisterServices(false);
    RemoveQuitHandlers();
    CDialogMessage::SetUnattended(false);
    return wxApp::OnExit();
}

void CVantorelle::InstallQuitHandlers()
{
    if (m_SignalSources.empty())
        for (int signal : c_QuitSignals)
            m_SignalSources.push_back(g_unix_signal_add(signal, &OnQuitSignal, GINT_TO_POINTER(signal)));
    Unbind(wxEVT_END_SESSION, &CVantorelle::OnEndSession, this);
    Bind(wxEVT_END_SESSION, &CVantorelle::OnEndSession, this);
}

void CVantorelle::RemoveQuitHandlers()
{
    // The last source of a signal gone, GLib gives the signal its default
    // action back.
    for (unsigned int source : m_SignalSources)
        g_source_remove(source);
    m_SignalSources.clear();
    Unbind(wxEVT_END_SESSION, &CVantorelle::OnEndSession, this);
}

void CVantorelle::OnEndSession(wxCloseEvent&)
{
    QuitFromOutside("the desktop session ends");
    // The session may take the display away before the main loop comes
    // back: the queued writes start now (they need no display).
    if (m_Config && m_Config->GetPendingSaves() != 0)
        m_Config->Save(true);
    DrainCalendarWrites();
}

void CVantorelle::QuitFromOutside(const wxString& reason)
{
    CLog::MessageArgs(L"Quitting: %s.", W(reason));
    if (m_QuitFromOutside)
        return;
    m_QuitFromOutside = true;
    // Nobody may be there to answer: no question holds the quit, and what
    // the user did not confirm is not written.
    CDialogMessage::SetUnattended(true);
    if (m_ControlWindow)
        m_ControlWindow->DropEditorChanges();
    if (IsBusy() || !m_Started || !m_ControlWindow)
    {
        // A question, dialog or menu that waits for an answer is closed, one
        // loop after the other; the quit follows once the refresh or the
        // modal loops are over (or, during the start-up, once the main loop
        // runs).
        EndModalLoops();
        m_QueuedExit = true;
        wxWakeUpIdle();
        return;
    }
    // As the Exit command, behind what is queued already (a command a
    // second start handed over just before), so that it is carried out;
    // it asks nothing now.
    wxCommandEvent exit(wxEVT_MENU, ID_EXIT);
    m_ControlWindow->GetEventHandler()->AddPendingEvent(exit);
}

void CVantorelle::EndModalLoops()
{
    const wxString ended = CModalLoops::EndInnermost();
    if (ended.empty())
        return;
    CLog::MessageArgs(L"Quitting: \"%s\" was closed without an answer.", W(ended));
    // The loop below runs again once this one has returned: the next idle
    // time ends it in turn.
    wxWakeUpIdle();
}

void CVantorelle::CloseAllDialogs()
{
    if (m_ControlWindow)
        m_ControlWindow->ForgetMessageDialog();
    CDialogMessage::DestroyWindows();

    for (const char* name : {"About", "NewManager", "DebugWindow", "Options"})
    {
        wxWindow* window = wxWindow::FindWindowByName(name);
        if (window && window->IsTopLevel() && !window->IsBeingDeleted())
            window->Destroy();
    }
    // Every open editor and settings dialog; the windows go with Destroy,
    // as code of theirs may still be on the stack.
    for (const char* name : {"EventDialog", "TodoDialog", "SkinSettings"})
        for (wxWindow* window : wxTopLevelWindows)
            if (window->GetName() == name && !window->IsBeingDeleted())
                window->Destroy();

    if (m_HelpController && m_HelpController->GetFrame() && m_HelpController->GetFrame()->IsShown())
        m_HelpController->GetFrame()->Close(false);
}

void CVantorelle::ReloadConfig()
{
    delete m_Config;
    m_Config = nullptr;
    // The restored file must not be overwritten by what the old object
    // still holds.
    CConfigFile* previous = dynamic_cast<CConfigFile*>(wxConfigBase::Get(false));
    if (previous)
        previous->DiscardChanges();
    OpenSettings();
}

void CVantorelle::OpenSettings()
{
    CConfigFile* settings = new CConfigFile(m_ConfigFile);
    if (m_KeepSettingsFile)
        settings->KeepFileAsItIs();
    delete wxConfigBase::Set(settings);
    m_Config = new CConfig(m_Portable);
    m_Config->HoldSavesUntilLoaded();
}

wxEvtHandler* CVantorelle::GetControlWindow() const
{
    return m_ControlWindow;
}

void CVantorelle::LogToolkitAssertion(const wxString& file, int line, const wxString& function,
                                      const wxString& condition, const wxString& message)
{
    CLog::ErrorArgs(L"Toolkit assertion failed in %s (%s:%i): %s [%s]", W(function), W(file), line, W(message),
                    W(condition));
}

// ---- requests that wait ----

bool CVantorelle::IsBusy() const
{
    if (m_RefreshInProgress)
        return true;
    // A modal loop runs above the main loop (or, during start-up, before
    // there is one).
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active && active != GetMainLoop())
        return true;
    // GTK runs loops of its own that the toolkit does not see (a native
    // message box, a pop-up menu): what they dispatch runs one level deeper
    // than what the main loop dispatches.
    return g_main_depth() > 1;
}

void CVantorelle::RequestExit()
{
    if (IsBusy())
    {
        CLog::Debug("Quitting once the refresh or the open dialog is over.");
        m_QueuedExit = true;
        return;
    }
    ExitMainLoop();
}

void CVantorelle::RunQueuedRequests()
{
    if (IsBusy())
        return;
    if (m_QueuedRefresh && m_QueuedExit && m_QuitFromOutside)
    {
        // The program ends: the settings the refresh would apply are saved
        // already, and it would only hold the quit up.
        CLog::Debug("The settings refresh that waited is dropped: the program ends.");
        m_QueuedRefresh = 0;
    }
    if (m_QueuedRefresh)
    {
        const bool full = m_QueuedRefresh == 2;
        m_QueuedRefresh = 0;
        RefreshSettings(full);
    }
    if (m_QueuedExit && !IsBusy())
    {
        m_QueuedExit = false;
        ExitMainLoop();
    }
}

void CVantorelle::OnIdle(wxIdleEvent& event)
{
    // Asked to end from outside: the modal loops still open end one after
    // the other, as control comes back to each, and one opened since (before
    // it learned that nobody answers) does not hold the quit either.
    if (m_QuitFromOutside && IsBusy())
    {
        EndModalLoops();
        event.RequestMore();
    }
    if (!IsBusy())
    {
        DeleteRetiredSkinData();
        if (m_QueuedRefresh || m_QueuedExit)
            RunQueuedRequests();
    }
    event.Skip();
}

// ---- actions ----

void CVantorelle::ExecuteAction(const Action* action)
{
    if (!action)
        return;
    if (!m_LuaState)
    {
        // The first settings refresh has not made the script state yet: the
        // action runs once it has.
        CLog::DebugArgs(L"The action \"%s\" waits for the scripts.", W(action->m_Name));
        m_PendingActions.push_back(CUtil::CopyAction(action));
        return;
    }
    const wxArrayString& arguments =
        action->m_SubstitutedArguments.empty() ? action->m_Arguments : action->m_SubstitutedArguments;
    if (arguments.size() > c_MaxActionArguments)
    {
        CLog::ErrorArgs(L"Running function \"%s\" failed: the action has %i arguments, more than %i.",
                        W(action->m_Name), static_cast<int>(arguments.size()), c_MaxActionArguments);
        return;
    }
    lua_State* state = m_LuaState;
    if (!lua_checkstack(state, static_cast<int>(arguments.size()) + LUA_MINSTACK))
    {
        CLog::ErrorArgs(L"Running function \"%s\" failed: the script's stack is full.", W(action->m_Name));
        return;
    }
    // The function is looked up inside the protected call: the globals may
    // have a metatable that raises an error for a name they lack.
    lua_pushcfunction(state, CallGlobalFunction);
    CLuaSupport::PushText(state, action->m_Name);
    for (const wxString& argument : arguments)
        CLuaSupport::PushText(state, argument);
    CLuaSupport::Call(state, static_cast<int>(arguments.size()) + 1, 0, L"Running function \"%s\" failed: %s",
                      action->m_Name);
}

void CVantorelle::RunPendingActions()
{
    std::vector<Action*> pending;
    pending.swap(m_PendingActions);
    for (Action* action : pending)
    {
        ExecuteAction(action);
        delete action;
    }
}

// ---- message boxes ----

int CVantorelle::ShowQuestion(wxWindow* parent, const wxString& title, const wxString& message)
{
    return CDialogMessage::Question(parent, title, message);
}

int CVantorelle::ShowError(wxWindow* parent, const wxString& title, const wxString& message)
{
    CDialogMessage::Error(parent, title, message);
    return wxID_OK;
}

int CVantorelle::ShowWarning(wxWindow* parent, const wxString& title, const wxString& message)
{
    CDialogMessage::Warning(parent, title, message);
    return wxID_OK;
}

int CVantorelle::ShowMessage(wxWindow* parent, long style, const wxString& text)
{
    std::unique_ptr<CDialogMessage> box(CDialogMessage::Create(parent, style, text));
    return box->ShowModal();
}

int CVantorelle::ShowChoice(wxWindow* parent, long iconStyle, const wxString& heading, const wxString& message,
                            const std::vector<std::pair<int, wxString>>& buttons)
{
    CDialogMessage box(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    for (const std::pair<int, wxString>& button : buttons)
        box.AddButton(button.first, button.second, true);
    box.AddMessage(static_cast<int>(iconStyle), heading, message);
    const int answer = box.ShowModal();
    // Escape and the close box end the program's box with No; a caller
    // that offered no such button reads that as Cancel.
    for (const std::pair<int, wxString>& button : buttons)
        if (button.first == answer)
            return answer;
    return wxID_CANCEL;
}

int CVantorelle::ShowSingleChoice(wxWindow* parent, const wxString& message, const wxString& caption,
                                  const wxArrayString& choices, int selection)
{
    return CDialogMessage::ToolkitSingleChoice(parent, message, caption, choices, selection);
}

bool CVantorelle::ShowFileDialog(wxWindow* parent, const FileDialogRequest& request, wxString& path)
{
    if (CDialogMessage::IsUnattended())
    {
        CDialogMessage::LogUnattended("a file dialog", "Cancel");
        return false;
    }
    return ICoreServices::ShowFileDialog(parent, request, path);
}
