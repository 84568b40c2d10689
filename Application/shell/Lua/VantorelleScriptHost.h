#pragma once

#include "ScriptHost.h"

#include <memory>

class wxSound;

// The script host of the running program: the application object (its
// script state, locale and settings) and its control window (script
// records, menu context, Today window, pop-up menus). The application makes
// one at start-up and registers it with SetScriptHost.
class CVantorelleScriptHost : public IScriptHost
{
public:
    CVantorelleScriptHost();
    ~CVantorelleScriptHost() override;

    lua_State* GetLuaState() override;
    CScriptCallbacks* GetScriptCallbacks() override;
    void ShowTodayWindow(bool raise) override;
    void HideTodayWindow() override;
    wxString GetLocaleName() override;
    void SetMenuGUIDs(const wxArrayString& uids) override;
    void SetMenuText(const wxString& windowReference) override;
    void ResetMenuDateAndGroup() override;
    int ShowMessageDialog(const wxString& text, long style) override;
    void PopupMenu(wxMenu* menu, const wxPoint& position) override;
    bool PlaySound(const wxString& path, bool loop) override;
    void StopSounds() override;
    bool ShowFileDialog(const wxString& title, const wxString& folder, const wxString& file,
                        const wxString& wildcard, long style, wxString& path) override;
    void ReloadConfig() override;

private:
    // The last sound a script started (the player keeps its own reference
    // to the sound's data while it plays).
    std::unique_ptr<wxSound> m_Sound;
};
