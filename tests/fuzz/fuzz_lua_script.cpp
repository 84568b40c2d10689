// Random Lua run the way the program runs a skin's script: a fresh script
// state per input with the program's script functions registered, the
// input run as a skin script under the start-up budget, then every timer,
// program-event handler and registered menu item it left behind called
// once, as the control window would. The store is real (without
// calendars), and so is a loaded skin with elements and variables.
//
// Budgets: each call into the script runs at most 100 ms (the program's
// own budget hook stops it), and the state may hold 64 MiB.
//
// What would reach outside the process (other processes, files written,
// the network, the clipboard, standard input) or end it is taken out of
// the state: that is the fuzzer's safety, not the program's.
#include "AlarmManager.h"
#include "CalendarManager.h"
#include "CustomEvent.h"
#include "FuzzSupport.h"
#include "LuaBindings.h"
#include "LuaSupport.h"
#include "Opener.h"
#include "PluginManager.h"
#include "ScriptCallbacks.h"
#include "ScriptHost.h"
#include "ScriptState.h"
#include "ShellApplication.h"
#include "Skin.h"
#include "SkinData.h"
#include "SkinManager.h"
#include "StoreCalendarAccess.h"
#include "StoreServices.h"
#include "FakeStoreServices.h"
#include "TimeConverter.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <lua.hpp>

#include <algorithm>
#include <memory>

namespace
{
const size_t c_MemoryLimit = 64u * 1024u * 1024u;

const char* const c_Skin = R"SKIN(<?xml version="1.0" encoding="UTF-8"?>
<skin version="1.0">
  <info><author>Fuzz</author></info>
  <variables>
    <variable name="size" default="12" values="8,12,16" type="number"/>
    <variable name="mode" default="dark" window="Main"/>
  </variables>
  <elements>
    <solid id="red" color="255,0,0,255"/>
    <gradient id="fade" color1="0,0,0,255" color2="255,255,255,255"/>
    <font id="plain" size="%size%"/>
  </elements>
  <colors><color id="text" rgba="1,2,3,255"/></colors>
  <window id="Main" default="1" w="80" h="40"/>
</skin>
)SKIN";

// The control window as scripts reach it: what they post is dropped.
class Control : public wxEvtHandler
{
public:
    Control()
    {
        Bind(wxEVT_MENU, [](wxCommandEvent&) {});
        Bind(wxEVT_CUSTOM_EVENT, [](wxCommandEvent& event) { event.Skip(); });
    }
};

class Host : public IScriptHost
{
public:
    lua_State* GetLuaState() override { return m_State; }
    CScriptCallbacks* GetScriptCallbacks() override { return m_Callbacks; }
    void ShowTodayWindow(bool) override {}
    void HideTodayWindow() override {}
    wxString GetLocaleName() override { return "en_GB"; }
    void SetMenuGUIDs(const wxArrayString&) override {}
    void SetMenuText(const wxString&) override {}
    void ResetMenuDateAndGroup() override {}
    int ShowMessageDialog(const wxString&, long) override { return 5100; }
    // The first item of the menu is chosen, as a user would.
    void PopupMenu(wxMenu* menu, const wxPoint&) override
    {
        if (menu->GetMenuItemCount() > 0)
            m_Callbacks->OnScriptMenuCommand(menu->FindItemByPosition(0)->GetId(), false);
    }
    bool PlaySound(const wxString&, bool) override { return false; }
    void StopSounds() override {}
    bool ShowFileDialog(const wxString&, const wxString&, const wxString&, const wxString&, long, wxString&) override
    {
        return false;
    }
    void ReloadConfig() override {}

    lua_State* m_State = nullptr;
    CScriptCallbacks* m_Callbacks = nullptr;
};

class Application : public IShellApplication
{
public:
    CCalendarManager* GetCalendarManager() override { return m_Store; }
    CAlarmManager* GetAlarmManager() override { return nullptr; }
    CTaskManager* GetTaskManager() override { return nullptr; }
    CSkinManager* GetSkinManager() override { return &m_SkinManager; }
    SkinData* GetSkinData() override { return &m_Skins; }
    CWindowManager* GetWindowManager() override { return nullptr; }
    bool RefreshSettings(bool) override { return false; }
    bool IsBusy() const override { return false; }
    void RedrawAll(bool, bool) override {}
    void RedrawChanged() override {}
    bool RedrawOne(CWindowContainer*, bool, wxPoint&) override { return false; }
    wxDateTime GetDisplayMonth() const override { return m_Month; }
    void SetDisplayMonth(const wxDateTime& date) override { m_Month = date; }
    void ExecuteAction(const Action*) override {}
    wxVector<CWindowContainer*> FindWindows(const wxString&) override { return wxVector<CWindowContainer*>(); }
    void ShowHelp(const wxString&) override {}
    void SetStartTime(long long) override {}
    void RequestExit() override {}

    CCalendarManager* m_Store = nullptr;
    CSkinManager m_SkinManager;
    SkinData m_Skins;
    wxDateTime m_Month = wxDateTime(1, wxDateTime::Jan, 2030);
};

struct Memory
{
    lua_Alloc m_Allocate;
    void* m_Data;
    size_t m_Used = 0;
};

void* LimitedAllocate(void* data, void* block, size_t oldSize, size_t newSize)
{
    Memory* memory = static_cast<Memory*>(data);
    const size_t old = block ? oldSize : 0;
    if (newSize > old && memory->m_Used - old + newSize > c_MemoryLimit)
        return nullptr;
    void* result = memory->m_Allocate(memory->m_Data, block, oldSize, newSize);
    if (result || newSize == 0)
        memory->m_Used = memory->m_Used - old + newSize;
    return result;
}

// Takes out of the standard libraries what reaches outside the process or
// ends it, and of the program's functions what starts threads (downloads)
// or writes outside the settings (backups).
void Sandbox(lua_State* state)
{
    static const char* const c_Code = R"LUA(
        io = nil
        print = function() end
        dofile = nil
        loadfile = nil
        os = {time = os.time, clock = os.clock, date = os.date, difftime = os.difftime}
        package.loadlib = nil
        package.searchers[3] = nil
        package.searchers[4] = nil
        package.cpath = ''
        Vantorelle_Download = function() end
        Vantorelle_DownloadElement = function() end
        Vantorelle_Backup = function() end
        Vantorelle_Restore = function() end
        Vantorelle_CopyToClipboard = function() end
    )LUA";
    if (luaL_dostring(state, c_Code) != LUA_OK)
        fuzz::Fail("the sandbox did not load", lua_tostring(state, -1));
}

struct World
{
    World()
    {
        FakeCoreServices& services = fuzz::Services(true);
        CTimeConverter::Initialize();
        services.m_ControlWindow = &m_Control;
        SetStoreServices(&m_StoreServices);
        SetCalendarAccess(&m_Access);
        m_App.m_Store = &m_Store;
        SetShellApplication(&m_App);
        m_Host.m_Callbacks = &m_Callbacks;
        SetScriptHost(&m_Host);
        COpener::SetProcessSink([](const wxArrayString&) { return true; });

        const wxString folder = services.GetPath(PATH_SKINS_SETTINGS) + "Fuzz/";
        if (!wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL) || !WriteFile(folder + "skin.xml", c_Skin))
            fuzz::Fail("cannot write the skin");
        CSkin* skin = CSkinManager::CreateSkin(folder + "skin.xml", "Fuzz");
        if (!skin || !skin->LoadSkin(false) || !skin->ReadElements())
            fuzz::Fail("the skin did not load");
        skin->ReadColors();
        m_App.m_Skins.m_Skins["Fuzz"] = skin;
        m_App.m_SkinManager.RescanSkins();
        CLuaSupport::SetBudgets(100, 100);
    }

    Control m_Control;
    CPluginManager m_Plugins;
    CAlarmManager m_Alarms;
    FakeStoreServices m_StoreServices{&m_Plugins, &m_Alarms};
    CStoreCalendarAccess m_Access{&m_Plugins};
    CCalendarManager m_Store;
    Application m_App;
    CScriptCallbacks m_Callbacks{&m_Control};
    Host m_Host;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World* world = new World();
    lua_State* state = CScriptState::Create();
    if (!state)
        fuzz::Fail("no script state");
    // What Lua counts as in use is exactly what it holds of its allocator.
    Memory memory;
    memory.m_Allocate = lua_getallocf(state, &memory.m_Data);
    memory.m_Used = static_cast<size_t>(lua_gc(state, LUA_GCCOUNT, 0)) * 1024 +
                    static_cast<size_t>(lua_gc(state, LUA_GCCOUNTB, 0));
    lua_setallocf(state, LimitedAllocate, &memory);
    RegisterLuaFunctions(state);
    Sandbox(state);
    world->m_Host.m_State = state;

    const std::string code = fuzz::Bytes(data, size);
    CLuaSupport::RunScript(state, "fuzz.lua",
                           [&code](lua_State* target)
                           { return luaL_loadbufferx(target, code.data(), code.size(), "=fuzz", "t"); });

    // What the script left with the control window, each called once.
    CScriptCallbacks& callbacks = world->m_Callbacks;
    const std::vector<TimerData*> timers = callbacks.GetScriptTimers();
    for (size_t i = 0; i < timers.size() && i < 8; ++i)
    {
        // A callback may delete timers: fire only those still there.
        const std::vector<TimerData*>& now = callbacks.GetScriptTimers();
        if (std::find(now.begin(), now.end(), timers[i]) != now.end())
            timers[i]->m_Timer->Notify();
    }
    CStringMap parameters;
    parameters["calendar"] = "Work";
    parameters["state"] = "enabled";
    for (int id = 1000; id <= 1004; ++id)
        callbacks.HandleLuaEvent(id, parameters);
    for (size_t i = 0; i < callbacks.GetMenuItemCount() && i < 8; ++i)
        callbacks.OnScriptMenuCommand(CScriptCallbacks::c_FirstMenuID + static_cast<int>(i), true);

    callbacks.HandleLuaEvent(1002, CStringMap());
    callbacks.ClearScriptTimers();
    callbacks.ClearScriptHandlers();
    callbacks.ClearScriptMenus();
    world->m_Host.m_State = nullptr;
    lua_close(state);
    // What the script posted to the control window (commands, refreshes).
    for (int i = 0; i < 100000 && wxTheApp->HasPendingEvents(); ++i)
        wxTheApp->ProcessPendingEvents();
    return 0;
}
