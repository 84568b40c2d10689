// Script functions for the application as a whole: the log, a message box,
// opening links, the version, the program's dialogs, quitting, refreshing,
// sounds and backups. Most of them post a command to the control window,
// which carries it out after the script returned.
#include "LuaBindings.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "CommandIds.h"
#include "Config.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "Log.h"
#include "LuaSupport.h"
#include "Opener.h"
#include "ScriptHost.h"
#include "ShellApplication.h"
#include "ShellDialogs.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <lua.hpp>

namespace
{
const int c_VersionMajor = VT_VERSION_MAJOR;
const int c_VersionMinor = VT_VERSION_MINOR;
const int c_VersionRevision = VT_VERSION_PATCH;
const int c_VersionBuild = VT_VERSION_BUILD;

wxEvtHandler* ControlWindow()
{
    ICoreServices* services = GetCoreServices();
    return services ? services->GetControlWindow() : nullptr;
}

// Queues a menu command to the control window's dispatch.
void PostMenuCommand(int id)
{
    if (wxEvtHandler* control = ControlWindow())
        wxQueueEvent(control, new wxCommandEvent(wxEVT_MENU, id));
}

struct DialogCommand
{
    const char* m_Name;
    int m_New;      // the second argument names no item
    int m_Existing; // it is the UID of an existing item
};

const DialogCommand c_DialogCommands[] = {
    {"About", ID_ABOUT, ID_ABOUT},
    {"Event", ID_NEW_EVENT, ID_EDIT_EVENT},
    {"Todo", ID_NEW_TODO, ID_EDIT_TODO},
    {"Manager", ID_MANAGER, ID_MANAGER},
    {"Options", ID_OPTIONS, ID_OPTIONS},
};

// The style bits a script gives its message box, kept to the buttons and
// icons a message box has, in a combination the toolkit accepts: Yes and
// No only together, and then without OK.
long MessageStyle(long style)
{
    style &= wxOK | wxYES_NO | wxCANCEL | wxICON_EXCLAMATION | wxICON_HAND | wxICON_QUESTION | wxICON_INFORMATION;
    if ((style & wxYES_NO) != wxYES_NO)
        style &= ~wxYES_NO;
    if (style & wxYES_NO)
        style &= ~wxOK;
    return style;
}

// Asks for a backup file in the folder last used; true with the chosen
// path, whose folder becomes the one last used.
bool ChooseBackupFile(long style, const wxString& file, wxString& path)
{
    IScriptHost* host = GetScriptHost();
    CConfig* config = GetCoreConfig();
    if (!host)
        return false;
    const wxString folder = config ? config->m_PreviousBackupPath.m_Value : wxString();
    if (!host->ShowFileDialog(_("Choose the backup path"), folder, file, _("Archive (*.zip)|*.zip"), style, path))
        return false;
    if (config)
    {
        config->m_PreviousBackupPath.m_Value = wxFileName(path).GetPath();
        config->Save(false);
    }
    return true;
}
} // namespace

int Lua_Log(lua_State* state)
{
    // The logger hands the text on as an argument, never as a format: a
    // "%" in it stays as it is.
    CLog::Message(CLuaSupport::CheckText(state, 1));
    return 0;
}

int Lua_Message(lua_State* state)
{
    const wxString text = CLuaSupport::CheckText(state, 1);
    const long style = MessageStyle(CLuaSupport::CheckInt(state, 2));
    IScriptHost* host = GetScriptHost();
    CLuaSupport::UserWait wait;
    const int answer = host ? host->ShowMessageDialog(text, style) : wxID_CANCEL;
    lua_pushnumber(state, answer);
    return 1;
}

int Lua_Execute(lua_State* state)
{
    wxString text = CLuaSupport::CheckText(state, 1);
    const size_t scheme = text.find("://");
    if (scheme != wxString::npos)
    {
        wxString rest = text.Mid(scheme + 3);
        rest.Replace("//", "/");
        text = text.Left(scheme + 3) + rest;
    }
    // Links leave the program only as web and mail links, files only when
    // they cannot run by themselves.
    if (COpener::IsAllowedURL(text))
        COpener::OpenURL(text);
    else if (COpener::OpenFile(text) == COpener::OPEN_REFUSED)
        CLog::WarningArgs(L"Lua_Execute(): \"%s\" is neither a web or mail link nor a file that can be opened.",
                          text.wc_str());
    return 0;
}

int Lua_Version(lua_State* state)
{
    lua_pushnumber(state, c_VersionMajor);
    lua_pushnumber(state, c_VersionMinor);
    lua_pushnumber(state, c_VersionRevision);
    lua_pushnumber(state, c_VersionBuild);
    return 4;
}

int Lua_OpenDialog(lua_State* state)
{
    const wxString name = CLuaSupport::CheckText(state, 1);
    const wxString second = CLuaSupport::OptText(state, 2);
    IScriptHost* host = GetScriptHost();
    IShellApplication* application = GetShellApplication();
    if (!host)
        return 0;

    // A UID of an existing item is the item to edit; any other text is the
    // window whose calendars a new item may go to.
    bool existing = false;
    if (!second.empty())
    {
        CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
        existing = store && store->GetComponent(second);
        if (existing)
            host->SetMenuGUIDs(wxArrayString(1, &second));
        else
            host->SetMenuText(second);
    }
    if (name.empty())
    {
        CLog::Warning("Lua_OpenDialog(): The dialog parameter is missing.");
        return 0;
    }
    host->ResetMenuDateAndGroup();
    for (const DialogCommand& command : c_DialogCommands)
    {
        if (name.CmpNoCase(command.m_Name) == 0)
        {
            PostMenuCommand(existing ? command.m_Existing : command.m_New);
            return 0;
        }
    }
    CLog::WarningArgs(L"Lua_OpenDialog(): The dialog \"%s\" was not found.", name.wc_str());
    return 0;
}

int Lua_QuitApplication(lua_State*)
{
    PostMenuCommand(ID_EXIT);
    return 0;
}

int Lua_Refresh(lua_State*)
{
    PostCustomEvent(ControlWindow(), CUSTOM_EVENT_REFRESH_SETTINGS, wxEmptyString);
    return 0;
}

int Lua_PlaySound(lua_State* state)
{
    const wxString path = CLuaSupport::CheckText(state, 1);
    const lua_Integer loop = luaL_optinteger(state, 2, 0);
    IScriptHost* host = GetScriptHost();
    if (!path.empty() && host)
        host->PlaySound(path, loop == 1);
    return 0;
}

int Lua_StopSound(lua_State*)
{
    if (IScriptHost* host = GetScriptHost())
        host->StopSounds();
    return 0;
}

int Lua_Backup(lua_State* state)
{
    wxString target = CLuaSupport::CheckText(state, 1);
    CLuaSupport::UserWait wait;
    const wxDateTime now = CClock::Now();
    if (target.empty() &&
        !ChooseBackupFile(wxFD_SAVE | wxFD_OVERWRITE_PROMPT, now.Format("Vantorelle2 backup %Y-%m-%d.zip"), target))
        return 0;
    if (wxFileName::DirExists(target))
        target = wxFileName(target, now.Format("Vantorelle2 backup %Y-%m-%d %H-%M-%S.zip")).GetFullPath();
    GetShellDialogs()->CreateBackup(target);
    return 0;
}

int Lua_Restore(lua_State* state)
{
    wxString file = CLuaSupport::CheckText(state, 1);
    CLuaSupport::UserWait wait;
    if (file.empty() && !ChooseBackupFile(wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxEmptyString, file))
        return 0;
    GetShellDialogs()->RestoreBackup(file);
    // Whatever the restore managed, the settings are read again.
    if (IScriptHost* host = GetScriptHost())
        host->ReloadConfig();
    PostCustomEvent(ControlWindow(), CUSTOM_EVENT_REFRESH_SETTINGS, wxEmptyString);
    return 0;
}
