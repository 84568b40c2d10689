#pragma once

// A refresh harness for the script functions: the settings file and model,
// a control window that records what scripts post to it, the control
// window's script records, and a script host and application that answer
// at once. Refresh() runs the scripting steps of a settings refresh; Run()
// runs a chunk in the current state.

#include "../skin/SkinTestSupport.h"
#include "CapturedLog.h"
#include "CustomEvent.h"
#include "LuaBindings.h"
#include "LuaSupport.h"
#include "ScriptCallbacks.h"
#include "ScriptHost.h"
#include "ScriptState.h"
#include "ShellApplication.h"
#include "Skin.h"
#include "SkinData.h"
#include "SkinManager.h"
#include "SkinServices.h"
#include "TestSupport.h"
#include "WindowAlarm.h"
#include "WindowReference.h"
#include "WindowTooltip.h"

#include <wx/menu.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The control window as scripts reach it: menu commands and custom events
// posted to it are recorded when its pending events are processed. The
// download report (2007) goes on to the script records.
class ScriptControlWindow : public wxEvtHandler
{
public:
    struct Posted
    {
        bool m_Menu; // a menu command, else a custom event
        int m_Id;
        wxString m_Text;
    };

    ScriptControlWindow()
    {
        Bind(wxEVT_MENU, [this](wxCommandEvent& event) { m_Posted.push_back({true, event.GetId(), wxString()}); });
        Bind(wxEVT_CUSTOM_EVENT,
             [this](wxCommandEvent& event)
             {
                 if (event.GetId() == CScriptCallbacks::c_DownloadedEvent)
                     event.Skip();
                 else
                     m_Posted.push_back({false, event.GetId(), event.GetString()});
             });
    }

    // Whether something (a worker thread, a script) queued an event here.
    bool HasPending()
    {
        wxCriticalSectionLocker lock(m_pendingEventsLock);
        return m_pendingEvents && !m_pendingEvents->IsEmpty();
    }
    // The toolkit hands over one queued event per call: drain them all.
    void Process()
    {
        while (HasPending())
            ProcessPendingEvents();
    }
    std::vector<Posted> Menus()
    {
        Process();
        std::vector<Posted> found;
        for (const Posted& posted : m_Posted)
            if (posted.m_Menu)
                found.push_back(posted);
        return found;
    }
    std::vector<Posted> Custom()
    {
        Process();
        std::vector<Posted> found;
        for (const Posted& posted : m_Posted)
            if (!posted.m_Menu)
                found.push_back(posted);
        return found;
    }

    std::vector<Posted> m_Posted;
};

// The windows of a skin set go with the set.
class DeletingSkinServices : public ISkinServices
{
public:
    CTrayIcon* GetTrayIcon(int) override { return nullptr; }
    void BindTrayIcon(CTrayIcon&, CSkin*, const wxString&) override {}
    void DestroyWindow(CWindowTooltip* window) override { delete window; }
    void DestroyWindow(CWindowAlarm* window) override { delete window; }
    void DestroyWindow(CWindowContainer* window) override { delete window; }
};

class TestScriptHost : public IScriptHost
{
public:
    lua_State* GetLuaState() override { return m_State; }
    CScriptCallbacks* GetScriptCallbacks() override { return m_Callbacks; }
    void ShowTodayWindow(bool raise) override { m_TodayCalls.Add(raise ? "show raised" : "show"); }
    void HideTodayWindow() override { m_TodayCalls.Add("hide"); }
    wxString GetLocaleName() override { return m_Locale; }
    void SetMenuGUIDs(const wxArrayString& uids) override { m_MenuGUIDs = uids; }
    void SetMenuText(const wxString& text) override { m_MenuText = text; }
    void ResetMenuDateAndGroup() override { ++m_MenuResets; }
    int ShowMessageDialog(const wxString& text, long style) override
    {
        m_MessageText = text;
        m_MessageStyle = style;
        return m_MessageAnswer;
    }
    // The choice seam: m_Choose picks the id of an item (0: closed without
    // a choice), which reaches the script records as the control window's
    // dispatch hands it over.
    void PopupMenu(wxMenu* menu, const wxPoint& position) override
    {
        m_PopupPosition = position;
        ++m_Popups;
        const int id = m_Choose ? m_Choose(menu) : 0;
        if (id != 0)
            m_Callbacks->OnScriptMenuCommand(id, false);
    }
    bool PlaySound(const wxString& path, bool loop) override
    {
        m_Sounds.Add(path + (loop ? " (loop)" : ""));
        return true;
    }
    void StopSounds() override { ++m_SoundStops; }
    bool ShowFileDialog(const wxString& title, const wxString& folder, const wxString& file,
                        const wxString& wildcard, long style, wxString& path) override
    {
        m_FileDialogs.push_back({title, folder, file, wildcard, style});
        if (m_FileAnswer.empty())
            return false;
        path = m_FileAnswer;
        return true;
    }
    void ReloadConfig() override { ++m_Reloads; }

    struct FileDialog
    {
        wxString m_Title, m_Folder, m_File, m_Wildcard;
        long m_Style;
    };

    lua_State* m_State = nullptr;
    CScriptCallbacks* m_Callbacks = nullptr;
    wxArrayString m_TodayCalls;
    wxString m_Locale = "en_GB";
    wxArrayString m_MenuGUIDs;
    wxString m_MenuText;
    int m_MenuResets = 0;
    wxString m_MessageText;
    long m_MessageStyle = 0;
    int m_MessageAnswer = 5100;
    std::function<int(wxMenu*)> m_Choose;
    wxPoint m_PopupPosition;
    int m_Popups = 0;
    wxArrayString m_Sounds;
    int m_SoundStops = 0;
    std::vector<FileDialog> m_FileDialogs;
    wxString m_FileAnswer;
    int m_Reloads = 0;
};

class TestShellApplication : public IShellApplication
{
public:
    CCalendarManager* GetCalendarManager() override { return m_Store; }
    CAlarmManager* GetAlarmManager() override { return nullptr; }
    CTaskManager* GetTaskManager() override { return m_Tasks; }
    CSkinManager* GetSkinManager() override { return &m_SkinManager; }
    SkinData* GetSkinData() override { return m_SkinData.get(); }
    CWindowManager* GetWindowManager() override { return m_WindowManager; }
    bool RefreshSettings(bool) override { return false; }
    bool IsBusy() const override { return false; }
    void RedrawAll(bool force, bool monthChangeOnly) override
    {
        m_Redraws.Add(wxString::Format("all %d %d", force, monthChangeOnly));
    }
    void RedrawChanged() override { RedrawAll(false, false); }
    bool RedrawOne(CWindowContainer*, bool force, wxPoint&) override
    {
        m_Redraws.Add(wxString::Format("one %d", force));
        return true;
    }
    wxDateTime GetDisplayMonth() const override { return m_DisplayMonth; }
    void SetDisplayMonth(const wxDateTime& date) override
    {
        m_DisplayMonth = wxDateTime(1, date.GetMonth(), date.GetYear());
    }
    void ExecuteAction(const Action*) override {}
    wxVector<CWindowContainer*> FindWindows(const wxString& id) override
    {
        wxVector<CWindowContainer*> found;
        for (CWindowContainer* window : CWindowReference::FindWindows(m_SkinData.get(), id))
            found.push_back(window);
        return found;
    }
    void ShowHelp(const wxString&) override {}
    void SetStartTime(long long) override {}
    void RequestExit() override {}

    CCalendarManager* m_Store = nullptr;
    CTaskManager* m_Tasks = nullptr;
    CSkinManager m_SkinManager;
    std::unique_ptr<SkinData> m_SkinData;
    CWindowManager* m_WindowManager = nullptr;
    wxArrayString m_Redraws;
    wxDateTime m_DisplayMonth = wxDateTime(1, wxDateTime::Jan, 2030);
};

class LuaHarness
{
public:
    LuaHarness() : m_Settings(m_Core), m_Callbacks(&m_Control)
    {
        // Downloads start at once.
        m_Core.m_StartTime = 0;
        m_Core.m_ControlWindow = &m_Control;
        m_Host.m_Callbacks = &m_Callbacks;
        SetScriptHost(&m_Host);
        SetShellApplication(&m_App);
        RegisterArchiveHandler();
    }
    ~LuaHarness()
    {
        m_Callbacks.ClearScriptTimers();
        m_Callbacks.ClearScriptHandlers();
        m_Callbacks.ClearScriptMenus();
        m_App.m_SkinData.reset();
        if (m_Host.m_State)
            lua_close(m_Host.m_State);
        SetShellApplication(nullptr);
        SetScriptHost(nullptr);
    }
    LuaHarness(const LuaHarness&) = delete;
    LuaHarness& operator=(const LuaHarness&) = delete;

    // The scripting steps of a settings refresh, in the application's
    // order: event 1002 to the old state, the script records cleared, a new
    // state with the program's functions, the common scripts of the
    // program's and then the settings' folder, the skins' scripts.
    void Refresh()
    {
        m_Callbacks.HandleLuaEvent(1002, CStringMap());
        m_Callbacks.ClearScriptTimers();
        m_Callbacks.ClearScriptHandlers();
        m_Callbacks.ClearScriptMenus();
        if (m_Host.m_State)
            lua_close(m_Host.m_State);
        m_Host.m_State = CScriptState::Create();
        RegisterLuaFunctions(m_Host.m_State);
        const wxString program = m_Core.GetPath(PATH_SCRIPTS_PROGRAM);
        const wxString settings = m_Core.GetPath(PATH_SCRIPTS_SETTINGS);
        m_App.m_SkinManager.ReadCommonScripts(m_Host.m_State, program);
        if (settings != program)
            m_App.m_SkinManager.ReadCommonScripts(m_Host.m_State, settings);
        if (m_App.m_SkinData)
            for (auto& skin : m_App.m_SkinData->m_Skins)
                if (skin.second)
                    skin.second->LoadScripts(m_Host.m_State);
    }

    lua_State* L() const { return m_Host.m_State; }

    // Runs a text chunk; false when it failed (the error is logged).
    bool Run(const std::string& code)
    {
        if (luaL_loadbufferx(L(), code.data(), code.size(), "=test", "t") != LUA_OK)
        {
            ADD_FAILURE() << lua_tostring(L(), -1);
            lua_pop(L(), 1);
            return false;
        }
        return CLuaSupport::Call(L(), 0, 0, L"Test chunk failed: %s");
    }
    // The (first) value of an expression as Lua's tostring gives it; "nil"
    // for a call that returns nothing.
    std::string Eval(const std::string& expression)
    {
        if (!Run("__result = tostring((" + expression + "))"))
            return "<error>";
        lua_getglobal(L(), "__result");
        const char* text = lua_tostring(L(), -1);
        std::string value = text ? text : "";
        lua_pop(L(), 1);
        return value;
    }

    // Adds an XML skin from a folder in the settings' skins folder to the
    // loaded skin set (made when there is none).
    CSkin* AddSkin(const wxString& name, const SkinFiles& files)
    {
        const wxString folder = m_Core.GetPath(PATH_SKINS_SETTINGS) + name;
        if (!WriteSkinFolder(folder, files))
            return nullptr;
        CSkin* skin = CSkinManager::CreateSkin(folder + "/skin.xml", name);
        if (!skin || !skin->LoadSkin(false))
        {
            delete skin;
            return nullptr;
        }
        if (!m_App.m_SkinData)
            m_App.m_SkinData = std::make_unique<SkinData>();
        m_App.m_SkinData->m_Skins[name] = skin;
        m_App.m_SkinManager.RescanSkins();
        return skin;
    }

    FakeCoreServices m_Core;
    TestSettings m_Settings;
    ScriptControlWindow m_Control;
    CScriptCallbacks m_Callbacks;
    TestScriptHost m_Host;
    TestShellApplication m_App;
};
