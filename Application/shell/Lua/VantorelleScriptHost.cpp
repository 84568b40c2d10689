/*
 * Carries out script requests by passing them to the application object, its control window, the
 * core services and the toolkit's sound player. The application and its control window are looked
 * up afresh on each call, so nothing here holds a pointer to them. While either is absent, the
 * calls that need it do nothing or give back null or an empty string. The one thing kept between
 * calls is the last sound that started.
 */
#include "VantorelleScriptHost.h"

#include "ControlWindow.h"
#include "CoreServices.h"
#include "DialogMessage.h"
#include "Vantorelle.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sound.h>

namespace
{
CControlWindow* Control()
{
    // wxGetApp() dereferences wxTheApp, so that is tested first; the window itself may still be
    // null, which callers must check.
    return wxTheApp ? wxGetApp().m_ControlWindow : nullptr;
}
} // namespace

CVantorelleScriptHost::CVantorelleScriptHost() = default;

CVantorelleScriptHost::~CVantorelleScriptHost()
{
    // Ends playback that may still be running asynchronously before the sound object goes.
    StopSounds();
}

lua_State* CVantorelleScriptHost::GetLuaState()
{
    return wxTheApp ? wxGetApp().m_LuaState : nullptr;
}

CScriptCallbacks* CVantorelleScriptHost::GetScriptCallbacks()
{
    CControlWindow* control = Control();
    return control ? control->GetScripts() : nullptr;
}

void CVantorelleScriptHost::ShowTodayWindow(bool raise)
{
    if (CControlWindow* control = Control())
        control->ShowTodayWindow(raise);
}

void CVantorelleScriptHost::HideTodayWindow()
{
    if (CControlWindow* control = Control())
        control->HideTodayWindow();
}

wxString CVantorelleScriptHost::GetLocaleName()
{
    wxLocale* locale = wxTheApp ? wxGetApp().m_Locale : nullptr;
    return locale ? locale->GetCanonicalName() : wxString();
}

void CVantorelleScriptHost::SetMenuGUIDs(const wxArrayString& uids)
{
    if (CControlWindow* control = Control())
        control->m_MenuGUIDs = uids;
}

void CVantorelleScriptHost::SetMenuText(const wxString& windowReference)
{
    if (CControlWindow* control = Control())
        control->m_MenuText = windowReference;
}

void CVantorelleScriptHost::ResetMenuDateAndGroup()
{
    CControlWindow* control = Control();
    if (!control)
        return;
    control->SetMenuDate(wxInvalidDateTime);
    // The task-list grouping of a menu that belongs to no task group.
    control->m_MenuGrouping = static_cast<eTodoListSorting>(9);
    control->m_MenuGroupValue = wxVariant();
}

int CVantorelleScriptHost::ShowMessageDialog(const wxString& text, long style)
{
    // Asked before any dialog is made, so an unattended run gets its answer without a modal loop
    // waiting for a user.
    if (CDialogMessage::IsUnattended())
        return CDialogMessage::AnswerUnattended(text, style, true);
    wxMessageDialog dialog(Control(), text, "Vantorelle", style);
    return dialog.ShowModal();
}

void CVantorelleScriptHost::PopupMenu(wxMenu* menu, const wxPoint& position)
{
    if (CControlWindow* control = Control())
        control->PopupMenu(menu, position);
}

bool CVantorelleScriptHost::PlaySound(const wxString& path, bool loop)
{
    // Held locally until it plays: a file that fails to load or start leaves m_Sound as it was.
    std::unique_ptr<wxSound> sound(new wxSound(path));
    if (!sound->IsOk())
        return false;
    if (!sound->Play(wxSOUND_ASYNC | (loop ? wxSOUND_LOOP : 0)))
        return false;
    m_Sound = std::move(sound);
    return true;
}

void CVantorelleScriptHost::StopSounds()
{
    // Stop() is static and needs no m_Sound; playback ends first, then the object is freed.
    wxSound::Stop();
    m_Sound.reset();
}

bool CVantorelleScriptHost::ShowFileDialog(const wxString& title, const wxString& folder, const wxString& file,
                                           const wxString& wildcard, long style, wxString& path)
{
    ICoreServices* services = GetCoreServices();
    // Without core services this is false and path stays untouched.
    return services && services->ShowFileDialog(nullptr, {title, style, folder, file, wildcard}, path);
}

void CVantorelleScriptHost::ReloadConfig()
{
    if (wxTheApp)
        wxGetApp().ReloadConfig();
}
