#pragma once

// A control window with its neighbours: the settings model over a settings
// file, a component store with calendars that count their reads, a script
// state whose program-event handlers record what they were told, skin
// windows made without showing them, and an item that answers with a menu.

#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "ConfigFile.h"
#include "ContextMenu.h"
#include "ControlWindow.h"
#include "Item.h"
#include "PluginManager.h"
#include "ScriptCallbacks.h"
#include "ScriptHost.h"
#include "ShellTestSupport.h"
#include "Skin.h"
#include "SkinData.h"
#include "StoreCalendarAccess.h"
#include "TestSupport.h"
#include "TimeConverter.h"
#include "WindowContainer.h"

#include <wx/app.h>
#include <wx/config.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

// A calendar that counts what the control window asks of it.
class CountingCalendar : public CCalendarHandler
{
public:
    explicit CountingCalendar(const wchar_t* name) : CCalendarHandler(nullptr, name, L"iCalendar Format") {}
    bool Read() override
    {
        ++m_Reads;
        return true;
    }
    // Reads again in place when the test says it can.
    bool Reread() override
    {
        ++m_Rereads;
        return m_InPlace;
    }
    void Initialize(void*) override { ++m_Initializes; }
    void SetEnabled(bool enabled) override { m_Enabled = enabled; }
    int m_Reads = 0;
    int m_Rereads = 0;
    bool m_InPlace = false;
    int m_Initializes = 0;
};

// A skin that only carries its name and the variables a test declares.
class TestSkin : public CSkin
{
public:
    explicit TestSkin(const wxString& name) : CSkin(name) {}
    bool LoadSkin(bool) override { return true; }
    void ReadCategories(bool) override {}
    CWindowContainer* CreateWindow(const wxString&) override { return nullptr; }
    CWindowTooltip* CreateTooltip() override { return nullptr; }
    void InitializeTrayIcon(CTrayIcon&) override {}
    CWindowAlarm* CreateAlarm() override { return nullptr; }
    SkinInfo* GetSkinInfo() override { return nullptr; }
    void LoadScripts(lua_State*) override {}
};

// An item that answers a right click inside it with a menu of its own.
class MenuItem : public CItem
{
public:
    MenuItem(CSkin* skin, IItemWindow* window, const wxRect& rect, const wxString& title)
        : CItem(skin, window), m_Title(title)
    {
        SetRect(rect);
    }
    CItem* Duplicate() const override { return nullptr; }
    wxRect Draw(wxBitmap&) override { return wxRect(); }
    CContextMenu* GetContextMenu(const wxPoint& point, wxString& text) override
    {
        m_Asked.push_back(point);
        CContextMenu* menu = new CContextMenu;
        CContextMenu::AppendMenuItem(menu, 118, "Edit event", wxString(), wxString(), false, nullptr);
        if (!m_Title.empty())
            text = m_Title;
        return menu;
    }
    std::vector<wxPoint> m_Asked;
    wxString m_Title;
};

// The script host of the tests: a script state whose handlers of program
// events append "event:field=value;..." to the global list "told".
class TestScriptHost : public IScriptHost
{
public:
    TestScriptHost()
    {
        m_State = luaL_newstate();
        luaL_openlibs(m_State);
        luaL_dostring(m_State, "told = {}\n"
                               "function record(fields, context)\n"
                               "  local keys = {}\n"
                               "  for key in pairs(fields or {}) do keys[#keys + 1] = key end\n"
                               "  table.sort(keys)\n"
                               "  local text = context .. ':'\n"
                               "  for _, key in ipairs(keys) do text = text .. key .. '=' .. fields[key] .. ';' end\n"
                               "  told[#told + 1] = text\n"
                               "end");
        SetScriptHost(this);
    }
    ~TestScriptHost() override
    {
        SetScriptHost(nullptr);
        lua_close(m_State);
    }
    // Lets the global function "record" handle the program event.
    void Listen(CScriptCallbacks* scripts, int eventId)
    {
        lua_getglobal(m_State, "record");
        const int reference = luaL_ref(m_State, LUA_REGISTRYINDEX);
        scripts->SetLuaEventHandler(reference, eventId, wxString::Format("%d", eventId));
    }
    std::vector<std::string> Told()
    {
        std::vector<std::string> told;
        lua_getglobal(m_State, "told");
        const lua_Integer count = luaL_len(m_State, -1);
        for (lua_Integer i = 1; i <= count; ++i)
        {
            lua_rawgeti(m_State, -1, i);
            told.push_back(lua_tostring(m_State, -1));
            lua_pop(m_State, 1);
        }
        lua_pop(m_State, 1);
        return told;
    }

    lua_State* GetLuaState() override { return m_State; }
    CScriptCallbacks* GetScriptCallbacks() override { return nullptr; }
    void ShowTodayWindow(bool) override {}
    void HideTodayWindow() override {}
    wxString GetLocaleName() override { return "en_GB"; }
    void SetMenuGUIDs(const wxArrayString&) override {}
    void SetMenuText(const wxString&) override {}
    void ResetMenuDateAndGroup() override {}
    int ShowMessageDialog(const wxString&, long) override { return 5100; }
    void PopupMenu(wxMenu*, const wxPoint&) override {}
    bool PlaySound(const wxString&, bool) override { return false; }
    void StopSounds() override {}
    bool ShowFileDialog(const wxString&, const wxString&, const wxString&, const wxString&, long,
                        wxString&) override
    {
        return false;
    }
    void ReloadConfig() override {}

    lua_State* m_State = nullptr;
};

// A control window over a settings file, a store with the calendars "A"
// and "B" (the settings list "A", "Missing", "B"), fake application
// services and the test script host, with the clock pinned to 10 March 2026,
// 10:00 in Berlin.
class ControlFixture
{
public:
    ControlFixture()
        : m_Zone("Europe/Berlin"), m_Clock(wxDateTime(10, wxDateTime::Mar, 2026, 10, 0))
    {
        CTimeConverter::Initialize();
        m_Path = m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini";
        m_File = std::make_unique<CConfigFile>(m_Path);
        wxConfigBase::Set(m_File.get());
        m_Model = std::make_unique<CConfig>(false);
        m_Model->m_CalendarNames.Add("A");
        m_Model->m_CalendarNames.Add("Missing");
        m_Model->m_CalendarNames.Add("B");
        m_Services.m_Config = m_Model.get();
        m_Plugins.RescanPlugins();
        SetCalendarAccess(&m_Access);
        m_A = new CountingCalendar(L"A");
        m_B = new CountingCalendar(L"B");
        m_Store.m_Handlers["A"] = m_A;
        m_Store.m_Handlers["B"] = m_B;
        m_Application.m_Store = &m_Store;
        m_Application.m_SkinData = &m_Skins;
        m_Application.m_DisplayMonth = wxDateTime(1, wxDateTime::Mar, 2026);
        m_Control = new CControlWindow;
        m_Services.m_ControlWindow = m_Control;
    }
    ~ControlFixture()
    {
        // The windows are the test's: the skin set must not delete them.
        m_Skins.m_Windows.clear();
        m_Skins.m_Today = nullptr;
        m_Services.m_ControlWindow = nullptr;
        delete m_Control;
        SetCalendarAccess(nullptr);
        m_Services.m_Config = nullptr;
        m_Model.reset();
        wxConfigBase::Set(nullptr);
        m_File.reset();
        CTimeConverter::Clear();
    }

    // Handles what was posted to the control window so far.
    static void Pump() { wxTheApp->ProcessPendingEvents(); }

    void Tick() { Fire(CControlWindow::TIMER_TICK); }
    // The event the control window's timer of the id sends; the timer itself
    // is never started.
    void Fire(int id)
    {
        wxTimer timer(m_Control, id);
        wxTimerEvent event(timer);
        m_Control->OnTimer(event);
    }
    void Command(int id, wxObject* menu = nullptr, const wxString& text = wxString())
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(menu);
        event.SetString(text);
        m_Control->OnCommand(event);
    }
    // A skin window of the skin, not shown.
    CWindowContainer* AddWindow(TestSkin& skin, const wxString& id)
    {
        m_Windows.push_back(std::make_unique<CWindowContainer>(id, &skin));
        m_Skins.m_Windows.push_back(m_Windows.back().get());
        return m_Windows.back().get();
    }

    ScopedTimeZone m_Zone;
    ScopedClock m_Clock;
    FakeCoreServices m_Services;
    FakeShellApplication m_Application;
    FakeShellDialogs m_Dialogs;
    TestScriptHost m_Scripts;
    wxString m_Path;
    std::unique_ptr<CConfigFile> m_File;
    std::unique_ptr<CConfig> m_Model;
    CPluginManager m_Plugins;
    CStoreCalendarAccess m_Access{&m_Plugins};
    CCalendarManager m_Store;
    CountingCalendar* m_A = nullptr;
    CountingCalendar* m_B = nullptr;
    SkinData m_Skins;
    std::vector<std::unique_ptr<CWindowContainer>> m_Windows;
    CControlWindow* m_Control = nullptr;
};
