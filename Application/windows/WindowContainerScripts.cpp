// The skin window's script hooks: the handler table that skin scripts fill
// and the protocol by which the window calls them. A handler answers for
// one event key; it is called with a table of the event, the window's key
// and its context text, and consumes the event by returning false.

#include "WindowContainer.h"

#include "Log.h"
#include "LuaSupport.h"
#include "WindowServices.h"

#include <lua.hpp>

namespace
{
// The event key of each handler slot: the mouse events, then the window
// script events.
const int c_SlotCount = 17;

int EventKeyOfSlot(int slot)
{
    switch (slot)
    {
    case 0:
        return wxEVT_LEFT_DOWN;
    case 1:
        return wxEVT_LEFT_UP;
    case 2:
        return wxEVT_MIDDLE_DOWN;
    case 3:
        return wxEVT_MIDDLE_UP;
    case 4:
        return wxEVT_RIGHT_DOWN;
    case 5:
        return wxEVT_RIGHT_UP;
    case 6:
        return wxEVT_MOTION;
    case 7:
        return wxEVT_ENTER_WINDOW;
    case 8:
        return wxEVT_LEAVE_WINDOW;
    case 9:
        return wxEVT_LEFT_DCLICK;
    case 10:
        return wxEVT_MIDDLE_DCLICK;
    case 11:
        return wxEVT_RIGHT_DCLICK;
    case 12:
        return wxEVT_MOUSEWHEEL;
    default:
        return LUA_EVENT_WINDOW_INITIALIZED + (slot - 13);
    }
}

lua_State* CurrentState()
{
    IWindowServices* services = GetWindowServices();
    return services ? services->GetLuaState() : nullptr;
}
} // namespace

void CWindowContainer::SetLuaEventHandler(int reference, int slot, const wxString& context)
{
    if (slot < 0 || slot >= c_SlotCount)
    {
        CLog::WarningArgs(L"The event id (%i) is larger than maximum (%i)", slot, c_SlotCount);
        return;
    }
    const int key = EventKeyOfSlot(slot);
    lua_State* state = CurrentState();
    CLuaHandlerMap::iterator found = m_LuaHandlers.find(key);
    if (found != m_LuaHandlers.end() && found->second.m_State == state && state &&
        found->second.m_Reference != reference)
        CLuaSupport::Unreference(state, found->second.m_Reference);
    WindowLuaHandler& handler = m_LuaHandlers[key];
    handler.m_Event = key;
    handler.m_Reference = reference;
    handler.m_Context = context;
    handler.m_State = state;
}

void CWindowContainer::EncodeEvent(lua_State* state, const wxEvent* event)
{
    lua_newtable(state);
    const wxMouseEvent* mouse = dynamic_cast<const wxMouseEvent*>(event);
    if (!mouse)
    {
        CLog::Warning("Unknown event type. Unable to create a Lua table from it.");
        return;
    }
    lua_pushinteger(state, mouse->GetX());
    lua_setfield(state, -2, "x");
    lua_pushinteger(state, mouse->GetY());
    lua_setfield(state, -2, "y");
    lua_pushinteger(state, mouse->GetWheelRotation());
    lua_setfield(state, -2, "wheel");
    lua_pushinteger(state, mouse->GetButton());
    lua_setfield(state, -2, "button");
}

namespace
{
// Calls the handler with the first argument already on the stack above
// the function; returns the answer (false only for a boolean false).
bool CallHandler(lua_State* state, const WindowLuaHandler& handler, const wxString& windowKey)
{
    CLuaSupport::PushText(state, windowKey);
    CLuaSupport::PushText(state, handler.m_Context);
    if (!CLuaSupport::Call(state, 3, 1, L"Script event callback failed: %s"))
        return true;
    const bool answer = !(lua_isboolean(state, -1) && !lua_toboolean(state, -1));
    lua_pop(state, 1);
    return answer;
}
} // namespace

bool CWindowContainer::HandleLuaEvent(const wxEvent* event)
{
    if (!event)
        return true;
    CLuaHandlerMap::const_iterator found = m_LuaHandlers.find(event->GetEventType());
    if (found == m_LuaHandlers.end())
        return true;
    lua_State* state = CurrentState();
    // A handler of an earlier script state is no longer callable.
    if (!state || state != found->second.m_State)
        return true;
    CLuaSupport::PushReference(state, found->second.m_Reference);
    EncodeEvent(state, event);
    const bool answer = CallHandler(state, found->second, GetWindowKey());
    DropHandlerOutOfTime(event->GetEventType());
    return answer;
}

bool CWindowContainer::CallLuaEvent(LUA_EVENTS id, const CStringMap& parameters)
{
    CLuaHandlerMap::const_iterator found = m_LuaHandlers.find(static_cast<int>(id));
    if (found == m_LuaHandlers.end())
        return true;
    lua_State* state = CurrentState();
    if (!state || state != found->second.m_State)
        return true;
    CLuaSupport::PushReference(state, found->second.m_Reference);
    CLuaSupport::PushStringMap(state, parameters);
    const bool answer = CallHandler(state, found->second, GetWindowKey());
    DropHandlerOutOfTime(static_cast<int>(id));
    return answer;
}

void CWindowContainer::DropHandlerOutOfTime(int key)
{
    // A handler that ran out of its time would stop the program for as long
    // again at every event of its kind.
    if (!CLuaSupport::WasStopped())
        return;
    CLuaHandlerMap::iterator found = m_LuaHandlers.find(key);
    if (found == m_LuaHandlers.end())
        return;
    CLog::WarningArgs(L"The script handler of the event %i of window \"%s\" ran out of time and is removed.", key,
                      m_WindowID.wc_str());
    m_LuaHandlers.erase(found);
}

void CWindowContainer::SendLuaEvent(LUA_EVENTS id, const CStringMap& parameters)
{
    CallLuaEvent(id, parameters);
}
