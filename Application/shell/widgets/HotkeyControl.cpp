/*
 * Gives toolkit key codes their display names and provides a text field that consumes its key
 * events. The naming functions are static and touch no field state, so they work without a window.
 * The event table routes presses and releases to two handlers, and neither skips its event, so the
 * base text control's own key handling does not run.
 */
#include "HotkeyControl.h"

#include "Log.h"

wxIMPLEMENT_DYNAMIC_CLASS(CHotkeyControl, wxTextCtrl);

wxBEGIN_EVENT_TABLE(CHotkeyControl, wxTextCtrl)
    EVT_KEY_DOWN(CHotkeyControl::OnKeyDown)
    EVT_KEY_UP(CHotkeyControl::OnKeyUp)
wxEND_EVENT_TABLE()

CHotkeyControl::CHotkeyControl() = default;

CHotkeyControl::CHotkeyControl(wxWindow* parent, int id)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                 wxTextCtrlNameStr)
{
}

// The pointer is never read, so null gives the same empty text.
wxString CHotkeyControl::ConvertHotkeyDefinitionToString(HotkeyDefinition*)
{
    return wxEmptyString;
}

wxString CHotkeyControl::ConvertKeycode(int code)
{
    CLog::DebugArgs(L"Hotkey code: %i", code);
    // A letter keeps the case of its code: 'a' gives "a", 'A' gives "A".
    if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'))
        return wxString(static_cast<wxChar>(code));
    if (code >= '0' && code <= '9')
        return wxString::Format("%i", code - '0');
    // Number pad digits get the same text as the top row, so the name alone cannot tell them
    // apart.
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9)
        return wxString::Format("%i", code - WXK_NUMPAD0);
    // The function key codes are consecutive: WXK_F12 lies 11 above WXK_F1, and 11 + 1 gives
    // "F12".
    if (code >= WXK_F1 && code <= WXK_F24)
        return wxString::Format("F%i", code - WXK_F1 + 1);
    // Word names are translated at each call, so they suit display, not storage or comparison.
    switch (code)
    {
    case WXK_BACK:
        return _("Back");
    case WXK_TAB:
        return _("Tab");
    case WXK_RETURN:
        return _("Return");
    case WXK_ESCAPE:
        return _("Esc");
    case WXK_SPACE:
        return _("Space");
    case WXK_DELETE:
        return _("Delete");
    case WXK_END:
        return _("End");
    case WXK_HOME:
        return _("Home");
    case WXK_LEFT:
        return _("Left");
    case WXK_UP:
        return _("Up");
    case WXK_RIGHT:
        return _("Right");
    case WXK_DOWN:
        return _("Down");
    case WXK_INSERT:
        return _("Insert");
    case WXK_NUMLOCK:
        return _("NumLock");
    case WXK_SCROLL:
        return _("ScrollLock");
    case WXK_PAGEUP:
        return _("Page Up");
    case WXK_PAGEDOWN:
        return _("Page Down");
    case WXK_NUMPAD_MULTIPLY:
        return "*";
    case WXK_NUMPAD_ADD:
        return "+";
    // The number pad's separator key is named "." and its decimal key ",".
    case WXK_NUMPAD_SEPARATOR:
        return ".";
    case WXK_NUMPAD_SUBTRACT:
        return "-";
    case WXK_NUMPAD_DECIMAL:
        return ",";
    case WXK_NUMPAD_DIVIDE:
        return "/";
    default:
        // Modifier keys such as WXK_SHIFT also end here.
        return wxEmptyString;
    }
}

int CHotkeyControl::ConvertKeycodeToVK(int code)
{
    return code;
}

void CHotkeyControl::OnKeyDown(wxKeyEvent&)
{
    // Not passed on: no key reaches the field, so typing never changes it.
}

void CHotkeyControl::OnKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_WINDOWS_LEFT || event.GetKeyCode() == WXK_WINDOWS_RIGHT)
        m_SystemKey = false;
}
