#pragma once

#include "Registered.h"

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class CScriptCallbacks;
class wxMenu;
struct lua_State;

// What the script functions need of the application object and the
// control window beyond what the shell's other interfaces give them. The
// application registers an implementation at start-up; tests register
// their own. Main thread only.
//
// The store, the task states, the skins, the loaded skin set, the layout
// store, redrawing and the displayed month come through IShellApplication;
// the settings model and the control window's event handler through the
// core services (GetCoreServices); backups through IShellDialogs; the
// settings file through the toolkit's configuration object.
class IScriptHost
{
public:
    virtual ~IScriptHost() = default;

    // ---- the script state and the control window's script records ----

    // The current state; null before the first settings refresh made one.
    virtual lua_State* GetLuaState() = 0;
    virtual CScriptCallbacks* GetScriptCallbacks() = 0;

    // ---- the control window ----

    // The Today window, as the control window's commands show and hide it.
    virtual void ShowTodayWindow(bool raise) = 0;
    virtual void HideTodayWindow() = 0;

    // ---- the application ----

    // The short canonical name of the user-interface locale ("en_GB").
    virtual wxString GetLocaleName() = 0;
    // The control window's menu context, read by the next menu command.
    virtual void SetMenuGUIDs(const wxArrayString& uids) = 0;
    virtual void SetMenuText(const wxString& windowReference) = 0;
    // No date, no task group ("grouping" 9 and an empty value).
    virtual void ResetMenuDateAndGroup() = 0;
    // A modal message dialog over the control window with the caption
    // "Vantorelle" and the toolkit's style bits; the id of the button
    // pressed (5100 OK, 5101 Cancel, 5103 Yes, 5104 No).
    virtual int ShowMessageDialog(const wxString& text, long style) = 0;
    // Pops the menu up on the control window (at the pointer for -1, -1)
    // and returns when it closed; a chosen item's command reaches the
    // control window's dispatch, which records it in the script records.
    virtual void PopupMenu(wxMenu* menu, const wxPoint& position) = 0;
    // Plays a sound file without waiting, looped when asked; false when it
    // does not load.
    virtual bool PlaySound(const wxString& path, bool loop) = 0;
    virtual void StopSounds() = 0;
    // A modal file dialog with a title, the folder and file name it starts
    // with, the wildcard and the toolkit's file-dialog style bits; true with
    // the chosen path when the user confirmed.
    virtual bool ShowFileDialog(const wxString& title, const wxString& folder, const wxString& file,
                                const wxString& wildcard, long style, wxString& path) = 0;
    // Makes the settings file object and the settings model anew.
    virtual void ReloadConfig() = 0;
};

inline IScriptHost* GetScriptHost()
{
    return CRegistered<IScriptHost>::Get();
}

inline void SetScriptHost(IScriptHost* host)
{
    CRegistered<IScriptHost>::Set(host);
}
