#include "WindowContainer.h"

#include "Log.h"
#include "WindowManager.h"
#include "WindowServices.h"

// The input side of the item window: size and move events reach the layout
// store; the mouse, key and context-menu handlers and the script handler
// table join this file.

void CWindowContainer::SendLuaEvent(LUA_EVENTS id, const CStringMap& parameters)
{
    // Window script handlers are registered through the handler table that
    // comes with the script bindings; without a registered handler there is
    // nothing to call.
}

void CWindowContainer::OnSize(wxSizeEvent& event)
{
    CConfig* config = GetConfig();
    if (!config || config->m_SaveWindowPosition.Get(GetSkinName(), m_WindowID) == 0)
        return;
    // Only a user resize or a script (id 1) stores the size; the window's
    // own SetSize sends id 0.
    if (!m_Resizing && event.GetId() != 1)
        return;
    m_Size = event.GetSize();
    CLog::DebugArgs(L"Saved size to settings (%s): %i, %i", static_cast<const wchar_t*>(m_WindowID.wc_str()),
                    m_Size.x, m_Size.y);
    IWindowServices* services = GetWindowServices();
    CWindowManager* store = services ? services->GetWindowManager() : nullptr;
    if (!store)
        return;
    store->SetSize(GetSkinName(), m_WindowID, m_Size);
    if (!services->IsRedrawingAll())
        store->UpdateWindowLinks();
}
