#pragma once

#include "Config.h"

#include <wx/textctrl.h>

// The field of the options dialog's hot-key page in which a hot key is
// shown. This desktop offers the program no system-wide hot keys: the field
// takes no typing, and every stored definition reads as an empty text. The
// class also carries the program's names of key codes.
class CHotkeyControl : public wxTextCtrl
{
public:
    // For making the field by class name; it has no window until created.
    CHotkeyControl();
    CHotkeyControl(wxWindow* parent, int id);

    // The display text of a definition: empty on this desktop, whatever the
    // definition holds.
    static wxString ConvertHotkeyDefinitionToString(HotkeyDefinition* definition);
    // The display name of a toolkit key code; empty for a code without one.
    static wxString ConvertKeycode(int code);
    static int ConvertKeycodeToVK(int code);

    // The definition being entered; the options dialog copies it into its
    // list when a hot key is set or added. Never changed by the field here.
    HotkeyDefinition m_Hotkey;

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    // A system key is held; cleared when one is released.
    bool m_SystemKey = false;

    wxDECLARE_DYNAMIC_CLASS(CHotkeyControl);
    wxDECLARE_EVENT_TABLE();
};
