// Script functions that inspect and steer the skin windows: listing,
// showing and hiding, size and position, redrawing, item and element
// values, the schedule's first day and the displayed month. Windows are
// named by the window reference (WindowReference.h).
#include "LuaBindings.h"

#include "Config.h"
#include "CoreServices.h"
#include "Item.h"
#include "Log.h"
#include "LuaSupport.h"
#include "LuaWindowAccess.h"
#include "ScriptHost.h"
#include "ShellApplication.h"
#include "Skin.h"
#include "SkinData.h"
#include "WindowContainer.h"
#include "WindowManager.h"

#include <lua.hpp>

#include <vector>

namespace
{
IShellApplication* Application()
{
    return GetShellApplication();
}

// Looked up anew at each call instead of being cached, so a binding sees the skin data current at
// that moment. Null when there is no application, or when the application returns null itself.
SkinData* Skins()
{
    IShellApplication* application = Application();
    return application ? application->GetSkinData() : nullptr;
}

// The pointer belongs to the text and is no copy: use it only while that string lives unchanged,
// as the log calls here do within a single statement.
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// Copies the application's matches into a std::vector of borrowed pointers; the windows themselves
// are not copied. An empty result means either that nothing matched or that there is no
// application, so the callers' "not found" warnings cover both cases.
std::vector<CWindowContainer*> Find(const wxString& reference)
{
    std::vector<CWindowContainer*> found;
    IShellApplication* application = Application();
    if (!application)
        return found;
    const wxVector<CWindowContainer*> windows = application->FindWindows(reference);
    found.assign(windows.begin(), windows.end());
    return found;
}

// The one window the reference names; null after the function's warning
// when none or several match.
CWindowContainer* FindExactlyOne(const wxString& reference, const wchar_t* function)
{
    // The lookup must give exactly one match. With two matches neither is taken, unlike FindFirst,
    // which settles for the first; callers that read a single value or attach a handler depend on
    // this refusal.
    const std::vector<CWindowContainer*> found = Find(reference);
    if (found.empty())
        CLog::WarningArgs(L"%s(): Unable to find window \"%s\".", function, W(reference));
    else if (found.size() > 1)
        CLog::WarningArgs(L"%s(): Found more than one window called \"%s\".", function, W(reference));
    else
        return found.front();
    return nullptr;
}

// The reference of the first argument, or the function's warning.
bool CheckReference(lua_State* state, int index, const wchar_t* function, wxString& reference)
{
    // The output text is assigned even when the check fails; on false it is empty and the caller
    // should return without looking for a window.
    reference = CLuaSupport::CheckText(state, index);
    if (!reference.empty())
        return true;
    CLog::WarningArgs(L"%s(): The window parameter is missing.", function);
    return false;
}

// The first window the reference names, or the function's warnings.
CWindowContainer* FindFirst(lua_State* state, const wchar_t* function)
{
    wxString reference;
    if (!CheckReference(state, 1, function, reference))
        return nullptr;
    // Several matches are no error here: the first in the application's order is used and the
    // others are left untouched, without a warning.
    const std::vector<CWindowContainer*> found = Find(reference);
    if (found.empty())
    {
        CLog::WarningArgs(L"%s(): The window \"%s\" was not found.", function, W(reference));
        return nullptr;
    }
    return found.front();
}

// Records the wish to see the window under its skin name and window id, the same pair
// Lua_IsWindowVisible reads back. It does not touch the window on screen, so the callers show or
// hide it themselves. The configuration is saved at each call: hiding three matching windows saves
// three times.
void SetVisibleSetting(CWindowContainer* window, bool visible)
{
    if (CConfig* config = GetCoreConfig())
    {
        config->m_WindowVisible.Set(window->GetSkinName(), window->GetWindowID(), visible);
        config->Save(true);
    }
}

// A window placed by a script follows neither a screen edge nor another
// window any more.
void FreeFromLayout(CWindowContainer* window)
{
    IShellApplication* application = Application();
    CWindowManager* layout = application ? application->GetWindowManager() : nullptr;
    if (!layout)
        return;
    // Edge 0 and an empty link are the cleared values. Both are stored by skin name and window id,
    // and both must be cleared, since either one alone would still tie the window to something.
    layout->SetEdge(window->GetSkinName(), window->GetWindowID(), 0);
    layout->SetLink(window->GetSkinName(), window->GetWindowID(), wxEmptyString);
}

// The skin of a loaded set by its exact name, or the function's warnings.
CSkin* FindSkin(const wxString& name, const wchar_t* function)
{
    SkinData* skins = Skins();
    if (!skins)
    {
        CLog::WarningArgs(L"%s(): There is no current skin.", function);
        return nullptr;
    }
    // Searched with find and not with the index operator, which would add an empty entry for an
    // unknown name. A name that is present but has a null skin is reported just like an absent
    // one.
    CSkinMap::iterator found = skins->m_Skins.find(name);
    if (found == skins->m_Skins.end() || !found->second)
    {
        CLog::WarningArgs(L"%s(): The skin \"%s\" cannot be found. Is it active?", function, W(name));
        return nullptr;
    }
    return found->second;
}
} // namespace

// Attaches the script function to a window's own event slot. When the reference matches no window
// or several, only the warning is logged and nothing is registered. The warning carries the name
// Lua_SetEventHandler, not the name of this function.
void SetWindowEventHandler(const wxString& reference, int function, int slot, const wxString& context)
{
    if (CWindowContainer* window = FindExactlyOne(reference, L"Lua_SetEventHandler"))
        window->SetLuaEventHandler(function, slot, context);
}

int Lua_GetWindows(lua_State* state)
{
    // Without skin data the key list stays empty and is still handed to PushList, so the script
    // gets one result either way. Null entries in the window list are skipped.
    wxArrayString keys;
    if (SkinData* skins = Skins())
        for (CWindowContainer* window : skins->m_Windows)
            if (window)
                keys.Add(window->GetWindowKey());
    CLuaSupport::PushList(state, keys);
    return 1;
}

int Lua_HideWindow(lua_State* state)
{
    wxString reference;
    if (!CheckReference(state, 1, L"Lua_HideWindow", reference))
        return 0;
    // Compared without regard to case, so "today" and "TODAY" also take this branch. It comes
    // before the general lookup and returns, so the reference never reaches Find or the visibility
    // setting.
    if (reference.CmpNoCase("Today") == 0)
    {
        // The Today window keeps its setting; only the command hides it.
        if (IScriptHost* host = GetScriptHost())
            host->HideTodayWindow();
        return 0;
    }
    const std::vector<CWindowContainer*> windows = Find(reference);
    if (windows.empty())
        CLog::WarningArgs(L"Lua_HideWindow(): The window \"%s\" was not found.", W(reference));
    // Acts on every window the reference matches; with no match the loop does nothing after the
    // warning. The setting is stored before the window is hidden.
    for (CWindowContainer* window : windows)
    {
        SetVisibleSetting(window, false);
        window->HideWindow(false);
    }
    return 0;
}

int Lua_ShowWindow(lua_State* state)
{
    wxString reference;
    if (!CheckReference(state, 1, L"Lua_ShowWindow", reference))
        return 0;
    // As when hiding, the Today window goes through the script host and its visibility setting is
    // not written.
    if (reference.CmpNoCase("Today") == 0)
    {
        if (IScriptHost* host = GetScriptHost())
            host->ShowTodayWindow(true);
        return 0;
    }
    const std::vector<CWindowContainer*> windows = Find(reference);
    if (windows.empty())
        CLog::WarningArgs(L"Lua_ShowWindow(): The window \"%s\" was not found.", W(reference));
    for (CWindowContainer* window : windows)
    {
        SetVisibleSetting(window, true);
        // The redraw comes before the state is read, so a change of state made while redrawing
        // already counts in the test below.
        window->RedrawWindow(true, false);
        // A window that hid itself for lack of content stays hidden until
        // its items have something to show.
        if (window->GetState() != WINDOW_STATE_SMART_HIDDEN)
            window->ShowWindow(true);
    }
    return 0;
}

int Lua_IsWindowVisible(lua_State* state)
{
    wxString reference;
    if (!CheckReference(state, 1, L"Lua_IsWindowVisible", reference))
        return 0;
    if (reference.CmpNoCase("Today") == 0)
    {
        // The Today window is answered from the real window's shown state, while the other windows
        // below are answered from their stored setting. Without a Today window no value is
        // returned, which a script reads as nil and not as false.
        SkinData* skins = Skins();
        if (!skins || !skins->m_Today)
        {
            CLog::Warning("Lua_IsWindowVisible(): The today window is not in the active skin.");
            return 0;
        }
        lua_pushboolean(state, skins->m_Today->GetImpl().IsShown());
        return 1;
    }
    const std::vector<CWindowContainer*> windows = Find(reference);
    if (windows.empty())
    {
        CLog::WarningArgs(L"Lua_IsWindowVisible(): The window \"%s\" was not found.", W(reference));
        return 0;
    }
    // The user's wish, not what the screen shows at this moment.
    CConfig* config = GetCoreConfig();
    // One visible match is enough: for two windows stored as false and true the answer is true.
    // Without a configuration the answer stays false. An unknown window has returned earlier with
    // no value, so a script can tell nil from false.
    bool visible = false;
    for (CWindowContainer* window : windows)
        visible = visible || (config && config->m_WindowVisible.Get(window->GetSkinName(), window->GetWindowID()));
    lua_pushboolean(state, visible);
    return 1;
}

int Lua_GetWindowSize(lua_State* state)
{
    CWindowContainer* window = FindFirst(state, L"Lua_GetWindowSize");
    if (!window)
        return 0;
    // Two results, width then height. When the window is not found there are none, so both
    // variables of the script's assignment become nil.
    lua_pushnumber(state, window->GetSize().x);
    lua_pushnumber(state, window->GetSize().y);
    return 2;
}

int Lua_SetWindowSize(lua_State* state)
{
    // The text is thrown away; the call only makes the arguments get checked in their order, 1
    // before 2 and 3. FindFirst reads the reference again afterwards, so the window is looked up
    // only once the numbers have been read.
    CLuaSupport::CheckText(state, 1);
    const int width = CLuaSupport::CheckInt(state, 2);
    const int height = CLuaSupport::CheckInt(state, 3);
    CWindowContainer* window = FindFirst(state, L"Lua_SetWindowSize");
    if (!window)
        return 0;
    const wxSize size(width, height);
    // The order matters: the window takes its size, then edge and link are cleared, and only then
    // does the event run the size handler, which thus no longer finds the old layout ties. The
    // redraw comes last and works with the new size.
    window->SetSize(size);
    FreeFromLayout(window);
    // Id 1 tells the window's size handler that a script placed it: the
    // size is stored as after a user's resize.
    wxSizeEvent event(size, 1);
    window->ProcessEvent(event);
    window->RedrawWindow(true, true);
    return 0;
}

int Lua_GetWindowPosition(lua_State* state)
{
    CWindowContainer* window = FindFirst(state, L"Lua_GetWindowPosition");
    if (!window)
        return 0;
    // Returns x, then y, in the order Lua_SetWindowPosition takes them after the reference.
    lua_pushnumber(state, window->GetPosition().x);
    lua_pushnumber(state, window->GetPosition().y);
    return 2;
}

int Lua_SetWindowPosition(lua_State* state)
{
    // Checked first for the order of the arguments, as in Lua_SetWindowSize; the value itself is
    // read again by FindFirst.
    CLuaSupport::CheckText(state, 1);
    const int x = CLuaSupport::CheckInt(state, 2);
    const int y = CLuaSupport::CheckInt(state, 3);
    CWindowContainer* window = FindFirst(state, L"Lua_SetWindowPosition");
    if (!window)
        return 0;
    const wxPoint position(x, y);
    window->Move(position, false);
    FreeFromLayout(window);
    // Follows the same steps as a script's resize: move, clear the layout ties, then send the
    // event by hand with id 1, then redraw.
    wxMoveEvent event(position, 1);
    window->ProcessEvent(event);
    window->RedrawWindow(true, true);
    return 0;
}

int Lua_Redraw(lua_State* state)
{
    // Only the number 1 asks for a full redraw; 0, 2 or -1 all give the lighter one.
    const bool full = CLuaSupport::CheckInt(state, 1) == 1;
    const wxString reference = CLuaSupport::OptText(state, 2);
    IShellApplication* application = Application();
    if (!application)
        return 0;
    // The second argument is optional. Left out or empty, it means all windows, so here an empty
    // reference is not a mistake to warn about.
    if (reference.empty())
    {
        application->RedrawAll(full, false);
        return 0;
    }
    const std::vector<CWindowContainer*> windows = Find(reference);
    if (windows.empty())
        CLog::WarningArgs(L"Lua_Redraw(): The window \"%s\" was not found.", W(reference));
    for (CWindowContainer* window : windows)
    {
        // Declared inside the loop so that each window starts from (0, 0) and nothing is carried
        // over from the window before; the value left in it is not used.
        wxPoint next(0, 0);
        application->RedrawOne(window, full, next);
    }
    return 0;
}

int Lua_GetDisplayDate(lua_State* state)
{
    IShellApplication* application = Application();
    // Without an application this is a default-constructed date, which is invalid, so the check
    // below covers that case too and the script gets no values.
    const wxDateTime date = application ? application->GetDisplayMonth() : wxDateTime();
    if (!date.IsValid())
        return 0;
    lua_pushnumber(state, date.GetDay());
    // Months count from 0, as in the toolkit: 15 March 2024 is returned as 15, 2, 2024.
    // Lua_SetDisplayDate expects the same numbering, so the three results can be passed straight
    // back.
    lua_pushnumber(state, date.GetMonth());
    lua_pushnumber(state, date.GetYear());
    return 3;
}

int Lua_SetDisplayDate(lua_State* state)
{
    // The arguments come as day, month, year, with the month from 0 to 11. For example (29, 1,
    // 2024) is accepted because that February has 29 days, while (29, 1, 2023) is refused with the
    // warning and the displayed month stays as it was. The month's range is tested before the day
    // count is asked for, since the cast to the toolkit's month type needs a valid number.
    const int day = CLuaSupport::CheckTruncated(state, 1);
    const int month = CLuaSupport::CheckTruncated(state, 2);
    const int year = CLuaSupport::CheckTruncated(state, 3);
    // A date that does not exist is refused here rather than by the
    // toolkit's date setter, which would stop on an assertion; so is a year
    // the calendar cannot show.
    if (year < 1 || year > 9999 || month < 0 || month > 11 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month), year))
    {
        CLog::WarningArgs(L"Lua_SetDisplayDate(): The date (%i, %i, %i) does not exist.", day, month, year);
        return 0;
    }
    if (IShellApplication* application = Application())
        application->SetDisplayMonth(
            wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month), year));
    return 0;
}

int Lua_GetAllItems(lua_State* state)
{
    const wxString reference = CLuaSupport::CheckText(state, 1);
    // An empty reference ends quietly with no result; an unknown or ambiguous one is reported by
    // FindExactlyOne.
    if (reference.empty())
        return 0;
    CWindowContainer* window = FindExactlyOne(reference, L"Lua_GetAllItems");
    if (!window)
        return 0;
    wxArrayString ids;
    for (CItem* item : window->GetItems())
        if (item)
            ids.Add(item->GetID());
    CLuaSupport::PushList(state, ids);
    return 1;
}

int Lua_GetItemValue(lua_State* state)
{
    const wxString reference = CLuaSupport::CheckText(state, 1);
    const wxString id = CLuaSupport::CheckText(state, 2);
    const wxString name = CLuaSupport::CheckText(state, 3);
    if (reference.empty() || id.empty() || name.empty())
    {
        CLog::Warning("Lua_GetItemValue(): Some parameter is missing");
        return 0;
    }
    // A single value is returned, so the reference must name a single window; Lua_SetItemValue, in
    // contrast, writes to all matches.
    CWindowContainer* window = FindExactlyOne(reference, L"Lua_GetItemValue");
    if (!window)
        return 0;
    CItem* item = window->FindItem(id);
    if (!item)
    {
        CLog::WarningArgs(L"Lua_GetItemValue(): Unable to find item \"%s\" from window \"%s\".", W(id),
                          W(reference));
        return 0;
    }
    CLuaSupport::PushText(state, item->Get(name));
    return 1;
}

int Lua_SetItemValue(lua_State* state)
{
    const wxString reference = CLuaSupport::CheckText(state, 1);
    const wxString id = CLuaSupport::CheckText(state, 2);
    const wxString name = CLuaSupport::CheckText(state, 3);
    const wxString value = CLuaSupport::CheckText(state, 4);
    // The value is left out of this check on purpose of use: an empty text is a valid value to
    // store.
    if (reference.empty() || id.empty() || name.empty())
    {
        CLog::Warning("Lua_SetItemValue(): Some parameter is missing");
        return 0;
    }
    const std::vector<CWindowContainer*> windows = Find(reference);
    if (windows.empty())
        CLog::WarningArgs(L"Lua_SetItemValue(): Unable to find window \"%s\".", W(reference));
    for (CWindowContainer* window : windows)
    {
        // Each matching window is searched for its own item of this id. One that lacks it gets a
        // warning and the loop goes on, so a call may change some windows and not others.
        CItem* item = window->FindItem(id);
        if (item)
            item->Set(name, value);
        else
            CLog::WarningArgs(L"Lua_SetItemValue(): Unable to find item %s from window \"%s\".", W(id),
                              W(reference));
    }
    return 0;
}

int Lua_GetElementValue(lua_State* state)
{
    const wxString skinName = CLuaSupport::CheckText(state, 1);
    const wxString id = CLuaSupport::CheckText(state, 2);
    const wxString name = CLuaSupport::CheckText(state, 3);
    if (skinName.empty() || id.empty() || name.empty())
    {
        CLog::Warning("Lua_GetElementValue(): Some parameter is missing");
        return 0;
    }
    // Elements belong to a skin and not to a window, so the first argument is a skin name looked
    // up by FindSkin, not a window reference.
    CSkin* skin = FindSkin(skinName, L"Lua_GetElementValue");
    if (!skin)
        return 0;
    CLuaSupport::PushText(state, skin->Get(id, name));
    return 1;
}

int Lua_SetElementValue(lua_State* state)
{
    const wxString skinName = CLuaSupport::CheckText(state, 1);
    const wxString id = CLuaSupport::CheckText(state, 2);
    const wxString name = CLuaSupport::CheckText(state, 3);
    const wxString value = CLuaSupport::CheckText(state, 4);
    // As for items, an empty value is let through and set; only the skin, the element id and the
    // property name are required.
    if (skinName.empty() || id.empty() || name.empty())
    {
        CLog::Warning("Lua_SetElementValue(): Some parameter is missing");
        return 0;
    }
    if (CSkin* skin = FindSkin(skinName, L"Lua_SetElementValue"))
        skin->Set(id, name, value);
    return 0;
}

int Lua_ChangeScheduleDate(lua_State* state)
{
    const int days = CLuaSupport::CheckInt(state, 1);
    const wxString reference = CLuaSupport::CheckText(state, 2);
    if (reference.empty())
    {
        CLog::Warning("Lua_ChangeScheduleDate(): Some parameter is missing");
        return 0;
    }
    const std::vector<CWindowContainer*> windows = Find(reference);
    if (windows.empty())
        CLog::WarningArgs(L"Lua_ChangeScheduleDate(): The window \"%s\" was not found.", W(reference));
    // The shift is relative to each window's own offset, so windows that differ keep their
    // distance: offsets 0 and 7 with 1 day become 1 and 8. Negative days go back, and 0 sets the
    // same offset again.
    for (CWindowContainer* window : windows)
        window->SetScheduleDateOffset(window->GetScheduleDateOffset() + days);
    return 0;
}

int Lua_ResetScheduleDate(lua_State* state)
{
    const wxString reference = CLuaSupport::CheckText(state, 1);
    if (reference.empty())
    {
        CLog::Warning("Lua_ResetScheduleDate(): Some parameter is missing");
        return 0;
    }
    const std::vector<CWindowContainer*> windows = Find(reference);
    if (windows.empty())
        CLog::WarningArgs(L"Lua_ResetScheduleDate(): The window \"%s\" was not found.", W(reference));
    // Sets the offset itself to 0 whatever it was, so windows that Lua_ChangeScheduleDate had kept
    // apart end up on the same offset.
    for (CWindowContainer* window : windows)
        window->SetScheduleDateOffset(0);
    return 0;
}
