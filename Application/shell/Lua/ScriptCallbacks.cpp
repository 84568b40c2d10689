#include "ScriptCallbacks.h"

#include "Config.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "DownloadThread.h"
#include "Log.h"
#include "LuaSupport.h"
#include "ScriptHost.h"
#include "ShellApplication.h"
#include "Skin.h"
#include "SkinData.h"

#include <wx/menu.h>
#include <wx/timer.h>

#include <lua.hpp>

#include <algorithm>

namespace
{
void EraseThread(std::vector<CDownloadThread*>& threads, CDownloadThread* thread)
{
    threads.erase(std::remove(threads.begin(), threads.end(), thread), threads.end());
}

bool Contains(const std::vector<CDownloadThread*>& threads, const CDownloadThread* thread)
{
    return std::find(threads.begin(), threads.end(), thread) != threads.end();
}
} // namespace

TimerData::TimerData(wxTimer* timer, int function, const wxString& context)
    : m_Timer(timer), m_Function(function), m_TimerID(timer->GetId()), m_Context(context)
{
}

TimerData::~TimerData()
{
    delete m_Timer;
}

CScriptCallbacks::CScriptCallbacks(wxEvtHandler* owner) : m_Owner(owner)
{
    if (m_Owner)
        m_Owner->Bind(wxEVT_CUSTOM_EVENT, &CScriptCallbacks::OnScriptDownloaded, this, c_DownloadedEvent);
}

CScriptCallbacks::~CScriptCallbacks()
{
    ClearScriptTimers();
    ClearScriptHandlers();
    ClearScriptMenus();
    // A thread deleted here ends and deletes itself; its report, if it was
    // already queued, goes with the owner's pending events.
    for (CDownloadThread* thread : m_Abandoned)
        thread->Delete();
    m_Abandoned.clear();
    if (m_Owner)
        m_Owner->Unbind(wxEVT_CUSTOM_EVENT, &CScriptCallbacks::OnScriptDownloaded, this, c_DownloadedEvent);
}

lua_State* CScriptCallbacks::State()
{
    IScriptHost* host = GetScriptHost();
    return host ? host->GetLuaState() : nullptr;
}

// ---- timers ----

void CScriptCallbacks::CreateScriptTimer(int interval, int function, const wxString& context)
{
    wxTimer* timer = new wxTimer(m_Owner, wxID_ANY);
    m_Owner->Bind(wxEVT_TIMER, &CScriptCallbacks::OnScriptTimer, this, timer->GetId());
    timer->Start(interval, wxTIMER_CONTINUOUS);
    m_ScriptTimers.push_back(new TimerData(timer, function, context));
}

void CScriptCallbacks::OnScriptTimer(wxTimerEvent& event)
{
    size_t index = 0;
    while (index < m_ScriptTimers.size() && m_ScriptTimers[index]->m_TimerID != event.GetId())
        ++index;
    lua_State* state = State();
    if (index == m_ScriptTimers.size() || !state)
        return;

    TimerData* timer = m_ScriptTimers[index];
    CLuaSupport::PushReference(state, timer->m_Function);
    CLuaSupport::PushText(state, timer->m_Context);
    bool stop = false;
    if (CLuaSupport::Call(state, 1, 1, L"Script timer callback failed: %s"))
    {
        stop = lua_isboolean(state, -1) && !lua_toboolean(state, -1);
        lua_pop(state, 1);
    }
    else if (CLuaSupport::WasStopped())
    {
        // Every tick would stop the program for the whole budget again.
        CLog::Warning("The script timer whose callback ran out of time is stopped.");
        stop = true;
    }
    // Else a failing callback keeps its timer.
    if (!stop)
        return;
    // The callback may have run a nested loop in which other timers came
    // and went: find the record again.
    for (index = 0; index < m_ScriptTimers.size(); ++index)
        if (m_ScriptTimers[index] == timer)
        {
            CLuaSupport::Unreference(state, timer->m_Function);
            DeleteTimer(index);
            break;
        }
}

void CScriptCallbacks::DeleteTimer(size_t index)
{
    TimerData* timer = m_ScriptTimers[index];
    timer->m_Timer->Stop();
    m_Owner->Unbind(wxEVT_TIMER, &CScriptCallbacks::OnScriptTimer, this, timer->m_TimerID);
    m_ScriptTimers.erase(m_ScriptTimers.begin() + static_cast<std::ptrdiff_t>(index));
    delete timer;
}

void CScriptCallbacks::ClearScriptTimers()
{
    // The references go with the state, which is closed right after.
    while (!m_ScriptTimers.empty())
        DeleteTimer(m_ScriptTimers.size() - 1);
}

// ---- program-event handlers ----

void CScriptCallbacks::SetLuaEventHandler(int function, int eventId, const wxString& context)
{
    m_ScriptHandlers.push_back(new LuaHandler{eventId, function, context});
}

void CScriptCallbacks::HandleLuaEvent(int eventId, const CStringMap& parameters)
{
    lua_State* state = State();
    if (m_ScriptHandlers.empty() || !state)
        return;
    // The length is read again after every call: a handler that registers
    // another one for the same event has it called in this dispatch.
    for (size_t i = 0; i < m_ScriptHandlers.size(); ++i)
    {
        if (m_ScriptHandlers[i]->m_EventID != eventId)
            continue;
        LuaHandler* record = m_ScriptHandlers[i];
        const LuaHandler handler = *record;
        CLuaSupport::PushReference(state, handler.m_Function);
        CLuaSupport::PushStringMap(state, parameters);
        CLuaSupport::PushText(state, handler.m_Context);
        if (CLuaSupport::Call(state, 2, 0, L"Script event callback failed: %s") || !CLuaSupport::WasStopped())
            continue;
        // A handler that ran out of time would do so at every event again.
        // The handler may have changed the list meanwhile: find it again.
        const std::vector<LuaHandler*>::iterator found =
            std::find(m_ScriptHandlers.begin(), m_ScriptHandlers.end(), record);
        if (found == m_ScriptHandlers.end())
            continue;
        CLog::WarningArgs(L"The handler of script event %i ran out of time and is removed.", eventId);
        const size_t at = static_cast<size_t>(found - m_ScriptHandlers.begin());
        m_ScriptHandlers.erase(found);
        delete record;
        if (at <= i)
            --i;
    }
}

void CScriptCallbacks::ClearScriptHandlers()
{
    for (LuaHandler* handler : m_ScriptHandlers)
        delete handler;
    m_ScriptHandlers.clear();
    ClearScriptDownloads();
}

// ---- downloads ----

bool CScriptCallbacks::CreateScriptDownloader(const wxString& url, int function, const wxString& elementId,
                                              const wxString& skinName, const wxString& context)
{
    CDownloadThread* thread =
        new CDownloadThread(m_Owner, url, function, elementId, skinName, context, c_DownloadedEvent,
                            DownloadSettings::FromConfig(GetCoreConfig()));
    const wxThreadError error = thread->Run();
    if (error != wxTHREAD_NO_ERROR)
    {
        CLog::ErrorArgs(L"Unable to start the download thread (%i)", static_cast<int>(error));
        // A detached thread that never ran is deleted by its creator.
        delete thread;
        return false;
    }
    m_Downloads.push_back(thread);
    return true;
}

void CScriptCallbacks::OnScriptDownloaded(wxCommandEvent& event)
{
    CDownloadThread* thread = static_cast<CDownloadThread*>(event.GetClientData());
    if (!thread)
        return;
    if (Contains(m_Abandoned, thread))
    {
        // Started by a state that is gone: its callback means nothing now.
        CLog::DebugArgs(L"Dropped the download of %s started before the refresh.", thread->GetUrl().wc_str());
        EraseThread(m_Abandoned, thread);
        thread->Delete();
        return;
    }
    if (!Contains(m_Downloads, thread))
        return;
    // Out of the list before the callback runs, which may start downloads
    // or refresh the settings in a nested loop.
    EraseThread(m_Downloads, thread);

    lua_State* state = State();
    if (state)
    {
        const int function = thread->GetCallerData();
        CLuaSupport::PushReference(state, function);
        lua_pushinteger(state, event.GetInt());
        const wxString& elementId = thread->GetCallerText1();
        const wxMemoryBuffer& bytes = thread->GetBuffer();
        if (!elementId.empty())
        {
            const wxString& skinName = thread->GetCallerText2();
            IShellApplication* application = GetShellApplication();
            SkinData* skins = application ? application->GetSkinData() : nullptr;
            CSkin* skin = nullptr;
            if (skins)
            {
                CSkinMap::iterator found = skins->m_Skins.find(skinName);
                if (found != skins->m_Skins.end())
                    skin = found->second;
            }
            if (skin)
                skin->CreateElement(bytes, thread->GetUrl(), elementId);
            else
                CLog::WarningArgs(L"No such skin: %s", skinName.wc_str());
            lua_pushnil(state);
        }
        else
        {
            // A successful body ends with the zero byte the thread added:
            // the text ends at the first zero byte.
            const char* data = static_cast<const char*>(bytes.GetData());
            const size_t length = data ? strnlen(data, bytes.GetDataLen()) : 0;
            lua_pushlstring(state, data ? data : "", length);
        }
        CLuaSupport::PushText(state, thread->GetCallerText3());
        CLuaSupport::Call(state, 3, 0, L"Script download callback failed: %s");
        CLuaSupport::Unreference(state, function);
    }
    thread->Delete();
}

void CScriptCallbacks::ClearScriptDownloads()
{
    // Their threads may have reported already (the event waits in the
    // queue); they are kept until the report arrives, so that it never
    // points at a deleted thread.
    m_Abandoned.insert(m_Abandoned.end(), m_Downloads.begin(), m_Downloads.end());
    m_Downloads.clear();
}

// ---- menus ----

void CScriptCallbacks::RegisterMenu(wxMenu* menu, const wxArrayString& keys, int function)
{
    m_RegisteredMenus.push_back(menu);
    for (const wxString& key : keys)
        m_ScriptMenus.push_back(new MenuData{function, key});
}

void CScriptCallbacks::ClearScriptMenus()
{
    for (wxMenu* menu : m_RegisteredMenus)
        delete menu;
    m_RegisteredMenus.clear();
    for (MenuData* item : m_ScriptMenus)
        delete item;
    m_ScriptMenus.clear();
}

void CScriptCallbacks::OnScriptMenuCommand(int id, bool fromScriptItems)
{
    m_LastMenuID = id;
    const int index = id - c_FirstMenuID;
    if (!fromScriptItems || index < 0 || static_cast<size_t>(index) >= m_ScriptMenus.size())
        return;
    lua_State* state = State();
    if (!state)
        return;
    const MenuData item = *m_ScriptMenus[static_cast<size_t>(index)];
    CLog::Debug("Selected menu item: " + item.m_Key);
    CLuaSupport::PushReference(state, item.m_Function);
    CLuaSupport::PushText(state, item.m_Key);
    CLuaSupport::Call(state, 1, 0, L"Script menu callback failed: %s");
}
