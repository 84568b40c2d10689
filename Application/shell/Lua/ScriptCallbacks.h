#pragma once

#include "Util.h"

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

#include <vector>

class CDownloadThread;
class wxMenu;
class wxTimer;
class wxTimerEvent;
struct lua_State;

// One script timer: a repeating toolkit timer owned by the control window
// and the callback it calls.
struct TimerData
{
    TimerData(wxTimer* timer, int function, const wxString& context);
    ~TimerData();
    TimerData(const TimerData&) = delete;
    TimerData& operator=(const TimerData&) = delete;

    wxTimer* m_Timer; // owned
    int m_Function;   // registry reference of the callback
    int m_TimerID;    // the timer's id, by which its events are matched
    wxString m_Context;
};

// One handler of a program script event (1000-1004).
struct LuaHandler
{
    int m_EventID;
    int m_Function;
    wxString m_Context;
};

// One item a script registered for the window pop-up menu; its position in
// the list, plus 10000, is its command id.
struct MenuData
{
    int m_Function; // shared by all items of one registration
    wxString m_Key;
};

// The script side of the control window: the timers, program-event
// handlers, running downloads and registered menu items that the scripts
// of the current state set up, and the dispatch of their events. The
// control window owns one and hands it the refresh's clearing, its script
// menu commands and (through the binding made here) the download-finished
// event 2007. Main thread only.
//
// Every callback is a registry reference of the state current when it was
// made; a settings refresh clears everything before the state is replaced,
// and a download still running then is dropped when it ends.
class CScriptCallbacks
{
public:
    // Command ids of script menu items.
    static constexpr int c_FirstMenuID = 10000;
    static constexpr int c_LastMenuID = 19999;
    // The custom event by which a script download reports its end.
    static constexpr int c_DownloadedEvent = 2007;

    // owner: the control window, which owns the timers and receives the
    // download events. The script state and the skins are the script
    // host's (GetScriptHost) at the time a callback runs.
    explicit CScriptCallbacks(wxEvtHandler* owner);
    ~CScriptCallbacks();
    CScriptCallbacks(const CScriptCallbacks&) = delete;
    CScriptCallbacks& operator=(const CScriptCallbacks&) = delete;

    // ---- timers ----

    // Starts a repeating timer of the interval (ms) that calls the function
    // with the context until the function returns false.
    void CreateScriptTimer(int interval, int function, const wxString& context);
    void OnScriptTimer(wxTimerEvent& event);
    void ClearScriptTimers();
    const std::vector<TimerData*>& GetScriptTimers() const { return m_ScriptTimers; }

    // ---- program-event handlers ----

    void SetLuaEventHandler(int function, int eventId, const wxString& context);
    // Calls every handler of the id, in registration order, with a table of
    // the parameters (nil when there are none) and its context.
    void HandleLuaEvent(int eventId, const CStringMap& parameters);
    // Deletes the program-event handlers and drops the callbacks of the
    // downloads still running (a settings refresh is about to replace the
    // state they belong to).
    void ClearScriptHandlers();
    const std::vector<LuaHandler*>& GetScriptHandlers() const { return m_ScriptHandlers; }

    // ---- downloads ----

    // Starts a download thread; its end calls the function with the HTTP
    // status, the body (nil for an element download, whose bytes become a
    // bitmap element of the named skin) and the context. False when the
    // thread could not start: the function is then never called.
    bool CreateScriptDownloader(const wxString& url, int function, const wxString& elementId,
                                const wxString& skinName, const wxString& context);
    void OnScriptDownloaded(wxCommandEvent& event);
    size_t GetDownloadCount() const { return m_Downloads.size(); }

    // ---- menus ----

    // Keeps the menu (taking it over) and one MenuData for each key.
    void RegisterMenu(wxMenu* menu, const wxArrayString& keys, int function);
    // Deletes the registered menus and their items; the next registration
    // starts again from id 10000.
    void ClearScriptMenus();
    // The menus whose items the window pop-up menu borrows, in
    // registration order.
    const std::vector<wxMenu*>& GetRegisteredMenus() const { return m_RegisteredMenus; }
    size_t GetMenuItemCount() const { return m_ScriptMenus.size(); }
    // The control window's dispatch of a command id from 10000 to 19999:
    // records it and, when it came from a menu that carries the registered
    // script items, calls that item's function with its key.
    void OnScriptMenuCommand(int id, bool fromScriptItems);
    int GetLastMenuID() const { return m_LastMenuID; }
    void SetLastMenuID(int id) { m_LastMenuID = id; }

private:
    static lua_State* State();
    void DeleteTimer(size_t index);
    // Running downloads whose callbacks will not be called: their threads
    // are deleted when they report.
    void ClearScriptDownloads();

    wxEvtHandler* m_Owner;
    std::vector<TimerData*> m_ScriptTimers;
    std::vector<LuaHandler*> m_ScriptHandlers;
    std::vector<CDownloadThread*> m_Downloads;
    // Downloads of a replaced state, waiting for their report to be deleted.
    std::vector<CDownloadThread*> m_Abandoned;
    std::vector<MenuData*> m_ScriptMenus;
    std::vector<wxMenu*> m_RegisteredMenus;
    int m_LastMenuID = 0;
};
