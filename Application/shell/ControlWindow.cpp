#include "ControlWindow.h"

#include "Action.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "CommandIds.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "DialogMessage.h"
#include "DownloadThread.h"
#include "Log.h"
#include "ScriptCallbacks.h"
#include "ShellApplication.h"
#include "ShellDialogs.h"
#include "SkinData.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/menu.h>

#include <chrono>
#include <vector>

namespace
{
// Program script events raised here.
const int c_ScriptEventResumed = 1000;
const int c_ScriptEventStatus = 1001;

IShellApplication* Application()
{
    return GetShellApplication();
}
} // namespace

wxBEGIN_EVENT_TABLE(CControlWindow, wxFrame)
    EVT_COMMAND(CUSTOM_EVENT_EXECUTE_ACTION, wxEVT_CUSTOM_EVENT, CControlWindow::OnExecuteCommand)
    EVT_COMMAND(CUSTOM_EVENT_REFRESH_SETTINGS, wxEVT_CUSTOM_EVENT, CControlWindow::OnRefreshSettings)
    EVT_COMMAND(CUSTOM_EVENT_REFRESH_SETTINGS_PARTIAL, wxEVT_CUSTOM_EVENT, CControlWindow::OnRefreshSettings)
    EVT_COMMAND(CUSTOM_EVENT_REDRAW_ALL, wxEVT_CUSTOM_EVENT, CControlWindow::OnRedrawAll)
    EVT_COMMAND(CUSTOM_EVENT_SHOW_MESSAGE, wxEVT_CUSTOM_EVENT, CControlWindow::OnShowMessage)
    EVT_COMMAND(CUSTOM_EVENT_INSTALL, wxEVT_CUSTOM_EVENT, CControlWindow::OnInstallCommand)
    EVT_COMMAND(CUSTOM_EVENT_QUICK_ADD, wxEVT_CUSTOM_EVENT, CControlWindow::OnAddCommand)
    EVT_COMMAND(CUSTOM_EVENT_RELOAD_COMPONENTS, wxEVT_CUSTOM_EVENT, CControlWindow::OnReloadComponents)
    EVT_COMMAND(CUSTOM_EVENT_WRITE_SETTING, wxEVT_CUSTOM_EVENT, CControlWindow::OnWriteSetting)
    // 2007, a finished script download, is bound by the script callbacks.
    EVT_COMMAND(CUSTOM_EVENT_VERSION_DOWNLOADED, wxEVT_CUSTOM_EVENT, CControlWindow::OnVersionDownloaded)
    EVT_COMMAND(CUSTOM_EVENT_UPDATE_STATUS, wxEVT_CUSTOM_EVENT, CControlWindow::OnUpdateStatus)
    EVT_COMMAND(CUSTOM_EVENT_EVENT_WRITTEN, wxEVT_CUSTOM_EVENT, CControlWindow::OnEventWritten)
    EVT_DISPLAY_CHANGED(CControlWindow::OnDisplayChanged)
    EVT_PAINT(CControlWindow::OnPaint)
    EVT_ACTIVATE(CControlWindow::OnActivate)
    EVT_TIMER(CControlWindow::TIMER_TICK, CControlWindow::OnTimer)
    EVT_TIMER(CControlWindow::TIMER_REDRAW, CControlWindow::OnTimer)
    EVT_TIMER(CControlWindow::TIMER_TRAY, CControlWindow::OnTimer)
    EVT_TIMER(CControlWindow::TIMER_RESUME, CControlWindow::OnTimer)
    EVT_TIMER(CControlWindow::TIMER_RELOAD, CControlWindow::OnTimer)
    EVT_TIMER(CControlWindow::TIMER_STORE_WORK, CControlWindow::OnTimer)
    EVT_MENU_RANGE(100, 1999, CControlWindow::OnCommand)
    EVT_MENU_RANGE(wxID_LOWEST, 5999, CControlWindow::OnCommand)
    EVT_MENU_RANGE(ID_SCRIPT_MENU_FIRST, 20000, CControlWindow::OnCommand)
wxEND_EVENT_TABLE()

CControlWindow::CControlWindow()
    : wxFrame(nullptr, wxID_ANY, "Vantorelle2 Control Window", wxDefaultPosition, wxDefaultSize, 0),
      m_Timer(this, TIMER_TICK),
      m_RedrawTimer(this, TIMER_REDRAW), m_ResumeTimer(this, TIMER_RESUME), m_TrayTimer(this, TIMER_TRAY),
      m_ReloadTimer(this, TIMER_RELOAD), m_StoreWorkTimer(this, TIMER_STORE_WORK), m_ReloadCalendars(101),
      m_Today(CClock::Now())
{
    m_Scripts = new CScriptCallbacks(this);
    if (wxAppConsole* application = wxAppConsole::GetInstance())
        application->Bind(wxEVT_IDLE, &CControlWindow::OnAppIdle, this);
    m_Timer.Start(1000);
    SetSize(1, 1);
    Hide();
}

CControlWindow::~CControlWindow()
{
    if (wxAppConsole* application = wxAppConsole::GetInstance())
        application->Unbind(wxEVT_IDLE, &CControlWindow::OnAppIdle, this);
    m_Timer.Stop();
    m_RedrawTimer.Stop();
    m_ResumeTimer.Stop();
    m_TrayTimer.Stop();
    m_ReloadTimer.Stop();
    m_StoreWorkTimer.Stop();
    delete m_MenuBar;
    m_MenuBar = nullptr;
    // The script side goes first: its timers are bound to this window.
    delete m_Scripts;
    m_Scripts = nullptr;
    // A version download still running ends and deletes itself; its event
    // must find no window.
    if (m_VersionThread)
        m_VersionThread->Delete();
    m_VersionThread = nullptr;
    if (m_MessageDialog)
        m_MessageDialog->Destroy();
    m_MessageDialog = nullptr;
}

bool CControlWindow::IsTimerRunning(int id) const
{
    switch (id)
    {
    case TIMER_TICK:
        return m_Timer.IsRunning();
    case TIMER_REDRAW:
        return m_RedrawTimer.IsRunning();
    case TIMER_RESUME:
        return m_ResumeTimer.IsRunning();
    case TIMER_TRAY:
        return m_TrayTimer.IsRunning();
    case TIMER_RELOAD:
        return m_ReloadTimer.IsRunning();
    case TIMER_STORE_WORK:
        return m_StoreWorkTimer.IsRunning() || m_StoreWorkAfterIdle;
    default:
        return false;
    }
}

// ---- custom events ----

void CControlWindow::OnExecuteCommand(wxCommandEvent& event)
{
    Action* action = static_cast<Action*>(event.GetClientData());
    if (!action)
        return;
    event.SetClientData(nullptr);
    if (IShellApplication* application = Application())
        application->ExecuteAction(action);
    delete action;
}

void CControlWindow::OnRefreshSettings(wxCommandEvent& event)
{
    const bool full = event.GetId() == CUSTOM_EVENT_REFRESH_SETTINGS;
    // The refresh closes the editors: their unsaved changes are asked about
    // first. One the user goes on editing holds the refresh back until it
    // closes.
    if (!AskEditorsToSave())
    {
        m_RefreshAfterEditors = std::max(m_RefreshAfterEditors, full ? 2 : 1);
        CLog::Debug("The settings refresh waits for an open editor.");
        return;
    }
    if (IShellApplication* application = Application())
        application->RefreshSettings(full);
}

void CControlWindow::OnRedrawAll(wxCommandEvent&)
{
    if (IShellApplication* application = Application())
        application->RedrawAll(false, false);
}

void CControlWindow::OnReloadComponents(wxCommandEvent& event)
{
    const wxString calendar = event.GetString();
    CLog::DebugArgs(L"Reloading components for calendar %s in 500 millisecs...",
                    static_cast<const wchar_t*>(calendar.wc_str()));
    m_ReloadTimer.StartOnce(500);
    m_ReloadCalendars.insert(calendar);
}

void CControlWindow::OnUpdateStatus(wxCommandEvent& event)
{
    CStringMap fields;
    switch (event.GetInt())
    {
    case 0:
        fields["status"] = "ok";
        break;
    case 1:
        fields["status"] = "offline";
        break;
    case 2:
        fields["status"] = "sync";
        break;
    default:
        break;
    }
    fields["calendar"] = event.GetString();
    SendScriptEvent(c_ScriptEventStatus, fields);
    SetTrayStatus(event.GetInt(), event.GetString());
    // A worker tells "sync" as it begins a pass and another status as it
    // ends it, once it has handed in everything the pass read.
    if (event.GetInt() != 2)
    {
        MergeAfterPass();
        RetryWaitingAdds();
    }
}

void CControlWindow::OnEventWritten(wxCommandEvent& event)
{
    const CWriteReportEvent* report = dynamic_cast<const CWriteReportEvent*>(&event);
    const wxArrayString uids = report ? report->GetUids() : wxArrayString();
    const wxString reason = report ? report->GetReason() : wxString();
    // Only the editors that wait for the calendar's report of their save
    // hear of it; they may close while they do: walk a copy.
    const std::vector<IComponentEditor*> editors = m_Dialogs;
    for (IComponentEditor* editor : editors)
        if (std::find(m_Dialogs.begin(), m_Dialogs.end(), editor) != m_Dialogs.end() &&
            editor->IsWaitingForWrite(event.GetString()))
            editor->SetEventWritten(event.GetExtraLong() != 0, event.GetString(), uids, reason);
    TellWriteReportListeners(event.GetExtraLong() != 0, event.GetString(), uids, reason);
}

// ---- timers ----

void CControlWindow::OnTimer(wxTimerEvent& event)
{
    IShellApplication* application = Application();
    if (!application || !application->GetCalendarManager())
        return;
    switch (event.GetId())
    {
    case TIMER_REDRAW:
        application->RedrawAll(true, false);
        UpdateTrayIcons();
        break;
    case TIMER_RESUME:
        CLog::Debug("Got resume timer event. Reloading the components...");
        SendScriptEvent(c_ScriptEventResumed, CStringMap());
        ReloadComponents(wxString(), false);
        break;
    case TIMER_TRAY:
        ShowTrayTooltip();
        break;
    case TIMER_RELOAD:
    {
        // The calendars are read once the refresh or the modal loop that
        // runs now is over.
        if (application->IsBusy())
        {
            m_ReloadTimer.StartOnce(500);
            break;
        }
        const CStringSet calendars = m_ReloadCalendars;
        m_ReloadCalendars.clear();
        for (const wxString& calendar : calendars)
            ReloadComponents(calendar, true);
        break;
    }
    case TIMER_STORE_WORK:
        ContinueStoreWork();
        break;
    default:
        Tick();
        break;
    }
}

void CControlWindow::Tick()
{
    IShellApplication* application = Application();
    CCalendarManager* store = application->GetCalendarManager();
    CConfig* config = GetCoreConfig();
    const wxDateTime now = CClock::Now();

    // While the computer sleeps no tick comes and the awake clock stands
    // still, but the wall clock runs on.
    const long long awake = CClock::AwakeMillis();
    if (m_LastTickAwake >= 0 && m_LastTickTime.IsValid() &&
        (now - m_LastTickTime).GetMilliseconds().GetValue() - (awake - m_LastTickAwake) > c_SleepJumpMs)
        OnSystemResumed("the clock jumped ahead");
    m_LastTickTime = now;
    m_LastTickAwake = awake;

    // Items that arrive in a burst are merged one second after the last.
    // Counted on the monotonic clock the store stamps them with: "now" is
    // for the date (and may be pinned or set back).
    const long long second = CClock::Millis() / 1000;
    const long long lastAdd = store->m_LastAddTime;
    if (lastAdd == 0 || lastAdd < second)
        StartFlush();
    RetryWaitingAdds();

    // A burst of deferred saves is written once the count stops changing.
    if (config)
    {
        const int pending = config->GetPendingSaves();
        if (pending != 0 && pending == m_SaveCount)
        {
            config->Save(true);
            m_SaveCount = 0;
        }
        else
            m_SaveCount = pending;
    }

    bool startOfDay = m_FirstTick;
    if (now.GetDay() != m_Today.GetDay() || now.GetMonth() != m_Today.GetMonth() ||
        now.GetYear() != m_Today.GetYear())
    {
        m_Today = now;
        application->SetDisplayMonth(m_Today);
        application->RedrawAll(false, false);
        // A change noticed later than midnight (after a sleep) is drawn
        // once more when the desktop has settled.
        if (now.GetHour() != 0 || now.GetMinute() != 0)
            m_RedrawTimer.StartOnce(15000);
        if (config && config->m_AutomaticBackups.m_Value > 0)
        {
            ICoreServices* services = GetCoreServices();
            GetShellDialogs()->OrganizeBackups(services ? services->GetPath(PATH_BACKUPS) : wxString(),
                                               config->m_AutomaticBackups.m_Value, true);
        }
        startOfDay = true;
    }

    if (startOfDay && config && config->m_EventsInTray.m_Value)
    {
        if (config->m_ShowTrayIcon.m_Value)
            m_TrayTimer.StartOnce(5000);
        m_FirstTick = false;
        ShowTodayWindow(false);
    }

    if (config && config->m_HideFromTaskbar.Get(wxString(), wxString()) && IsShown())
        Hide();
}

bool CControlWindow::FlushComponents()
{
    IShellApplication* application = Application();
    CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
    if (!store)
        return false;
    bool written = true;
    const bool changed = store->FlushComponents(written);
    if (!written)
        ReportRefused(_("Write error!"), _("A calendar refused to write the changed items."));
    return changed;
}

void CControlWindow::StartFlush()
{
    IShellApplication* application = Application();
    CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
    if (!store)
        return;
    bool written = true;
    if (store->StartFlush(written))
        application->RedrawChanged();
    if (!written)
        ReportRefused(_("Write error!"), _("A calendar refused to write the changed items."));
    if (store->IsWorking() && !IsTimerRunning(TIMER_STORE_WORK))
        m_StoreWorkTimer.StartOnce(1);
}

void CControlWindow::MergeAfterPass()
{
    IShellApplication* application = Application();
    CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
    if (!store)
        return;
    if (store->IsWorking())
    {
        m_MergeAfterWork = true;
        return;
    }
    StartFlush();
}

void CControlWindow::MergeAfterWork(CCalendarManager& store)
{
    if (!m_MergeAfterWork || store.IsWorking())
        return;
    m_MergeAfterWork = false;
    StartFlush();
}

void CControlWindow::ContinueStoreWork()
{
    IShellApplication* application = Application();
    CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
    if (!store)
        return;
    // The windows read what they show and are drawn at timer events of
    // their own, which the main loop runs as tasks apart: at the end of a
    // large merge, a slice, the reading and the drawing together would hold
    // the main thread for three times as long.
    MergeAfterWork(*store);
    if (!store->IsWorking())
    {
        if (m_WindowsBehind == WINDOWS_TO_ANSWER)
        {
            // The days the month calendar will ask for are worked out first,
            // in steps of their own; the reading starts in a task of its own.
            if (!store->AnswerExpectedDays(c_StoreSliceMs))
                m_WindowsBehind = WINDOWS_TO_GATHER;
            ContinueStoreWorkLater();
        }
        else if (m_WindowsBehind == WINDOWS_TO_GATHER)
        {
            // The windows read in steps too; each step begins with the
            // window that has not finished.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(c_StoreSliceMs);
            bool done = true;
            if (SkinData* skins = application->GetSkinData())
            {
                std::vector<CWindowContainer*> windows = skins->m_Windows;
                if (skins->m_Today)
                    windows.push_back(skins->m_Today);
                for (CWindowContainer* window : windows)
                    if (!window->GatherDataUntil(until) || std::chrono::steady_clock::now() >= until)
                    {
                        done = false;
                        break;
                    }
            }
            if (done)
                m_WindowsBehind = WINDOWS_TO_DRAW;
            ContinueStoreWorkLater();
        }
        else if (m_WindowsBehind == WINDOWS_TO_DRAW)
        {
            m_WindowsBehind = WINDOWS_CURRENT;
            application->RedrawAll(false, false);
        }
        return;
    }
    bool changed = false;
    bool written = true;
    store->ContinueWork(c_StoreSliceMs, changed, written);
    if (!written)
        ReportRefused(_("Write error!"), _("A calendar refused to write the changed items."));
    if (changed)
        m_WindowsBehind = WINDOWS_TO_ANSWER;
    MergeAfterWork(*store);
    if (store->IsWorking() || m_WindowsBehind != WINDOWS_CURRENT)
        ContinueStoreWorkLater();
}

void CControlWindow::ContinueStoreWorkLater()
{
    m_StoreWorkAfterIdle = true;
    wxWakeUpIdle();
}

void CControlWindow::OnAppIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!m_StoreWorkAfterIdle)
        return;
    m_StoreWorkAfterIdle = false;
    if (!m_StoreWorkTimer.IsRunning())
        m_StoreWorkTimer.StartOnce(1);
}

void CControlWindow::ReportRefused(const wxString& heading, const wxString& reason)
{
    CLog::WarningArgs(L"%s %s", static_cast<const wchar_t*>(heading.wc_str()),
                      static_cast<const wchar_t*>(reason.wc_str()));
    ICoreServices* services = GetCoreServices();
    PostCustomEvent(services ? services->GetControlWindow() : nullptr, CUSTOM_EVENT_SHOW_MESSAGE,
                    heading + "\n" + reason, 0, wxOK | wxICON_ERROR);
}

void CControlWindow::SendScriptEvent(int id, const CStringMap& parameters)
{
    HandleLuaEvent(id, parameters);
}

void CControlWindow::HandleLuaEvent(int eventId, const CStringMap& parameters)
{
    if (m_Scripts)
        m_Scripts->HandleLuaEvent(eventId, parameters);
}

void CControlWindow::ClearScriptTimers()
{
    if (m_Scripts)
        m_Scripts->ClearScriptTimers();
}

void CControlWindow::ClearScriptHandlers()
{
    if (m_Scripts)
        m_Scripts->ClearScriptHandlers();
}

void CControlWindow::ClearScriptMenus()
{
    if (m_Scripts)
        m_Scripts->ClearScriptMenus();
}

// ---- calendars, power, taskbar ----

void CControlWindow::ReloadComponents(const wxString& calendar, bool clear)
{
    IShellApplication* application = Application();
    CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
    CConfig* config = GetCoreConfig();
    if (!store)
        return;
    // A calendar whose handler reads it again in place keeps its items: only
    // what changed reaches the store, and the windows are drawn again once
    // it is merged.
    if (clear && !calendar.empty())
    {
        CCalendarHandler* handler = store->FindHandler(calendar);
        if (handler && handler->m_Enabled && handler->Reread())
            return;
    }
    // One calendar is dropped in slices, its items shown until the end; its
    // read runs meanwhile, and the items it hands in wait until then.
    if (clear && (calendar.empty() || !store->StartClear(calendar)))
        store->Clear(calendar, false);
    if (config)
    {
        for (const wxString& name : config->m_CalendarNames)
        {
            CCalendarHandler* handler = store->FindHandler(name);
            if (handler && handler->m_Enabled && (calendar.empty() || calendar == name))
                handler->Read();
        }
    }
    StartFlush();
    application->RedrawAll(true, false);
}

void CControlWindow::ClearCalendars(const wxArrayString& calendars)
{
    IShellApplication* application = Application();
    CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
    if (!store || calendars.empty())
        return;
    if (store->m_Components.size() >= store->m_SliceFrom && store->StartClear(calendars))
    {
        if (!IsTimerRunning(TIMER_STORE_WORK))
            m_StoreWorkTimer.StartOnce(1);
        return;
    }
    for (const wxString& calendar : calendars)
        store->Clear(calendar, false);
}

void CControlWindow::ResumePower()
{
    CConfig* config = GetCoreConfig();
    const int delay = config ? config->m_ResumeDelaySecs.m_Value : 3;
    CLog::DebugArgs(L"Resuming the power in %i secs...", delay);
    if (delay < 1)
        return;
    const int startupDelay = config ? config->m_StartupDelaySecs.m_Value : 5;
    // The start reference counts on the steady clock the workers wait on.
    const long long now = CClock::SteadyMillis() / 1000;
    const long long start = now + delay - startupDelay;
    if (IShellApplication* application = Application())
        application->SetStartTime(start);
    CLog::DebugArgs(L"Startup time set to %i. Next check in %i. Time is now %i.", static_cast<int>(start),
                    static_cast<int>(start + startupDelay), static_cast<int>(now));
    m_ResumeTimer.StartOnce(delay * 1000);
}

void CControlWindow::OnSystemResumed(const wxString& how)
{
    const long long awake = CClock::AwakeMillis();
    // One wake is often told twice (the bus, then the first tick after it).
    if (m_LastResume >= 0 && awake - m_LastResume < 2 * c_SleepJumpMs)
        return;
    m_LastResume = awake;
    CLog::MessageArgs(L"The computer woke up (%s).", static_cast<const wchar_t*>(how.wc_str()));
    ResumePower();
}

void CControlWindow::UpdateTaskbarVisibility()
{
    CConfig* config = GetCoreConfig();
    if (!config || config->m_HideFromTaskbar.Get(wxString(), wxString()))
    {
        Hide();
        return;
    }
    // The program's entry among the desktop's windows: never a window on
    // the desktop that shows or catches a click.
    CWindowImplOSX::ShowAsTaskbarEntry(this);
}

// ---- display and paint ----

void CControlWindow::OnDisplayChanged(wxDisplayChangedEvent& event)
{
    wxDisplay::InvalidateCache();
    m_RedrawTimer.Stop();
    m_RedrawTimer.StartOnce(1000);
    event.Skip();
}

void CControlWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
}
