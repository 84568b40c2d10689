#pragma once

#include "Registered.h"

#include <wx/arrstr.h>
#include <wx/filedlg.h>
#include <wx/string.h>

#include <functional>
#include <utility>
#include <vector>

class CConfig;
class wxEvtHandler;
class wxWindow;

// Folder kinds of the application's folder lookup.
enum PATH_TYPE
{
    PATH_PROGRAM = 0,
    PATH_RESOURCES = 1,
    PATH_SKINS_PROGRAM = 2,
    PATH_SKINS_SETTINGS = 3,
    PATH_PLUGINS = 4,
    PATH_LOCALE_PROGRAM = 5,
    PATH_LOCALE_SETTINGS = 6,
    PATH_SCRIPTS_PROGRAM = 7,
    PATH_SCRIPTS_SETTINGS = 8,
    PATH_SETTINGS = 9,
    PATH_LOG = 10,
    PATH_BACKUPS = 11,
};

// The folders the program runs with. Settings, log and backup folders come
// from the command line or the defaults; every other kind is derived.
struct CoreFolders
{
    wxString m_Program;  // folder of the executable
    // Folder of the program's data (resources, skins, plug-ins, locale,
    // scripts); the program folder when empty.
    wxString m_Data;
    wxString m_Settings; // settings folder
    wxString m_Log;      // log folder
    wxString m_Backups;  // backup folder

    // The folder of a kind, always ending with a path separator; a kind
    // outside the table gives the program folder.
    wxString GetPath(int type) const;

    // Folder of the running executable.
    static wxString ExecutableFolder();
    // The data folder for an executable folder: $VANTORELLE_DATA when set;
    // else the executable's folder when it holds "resources" (the build
    // tree); else the installed data folder.
    static wxString DataFolder(const wxString& programFolder);
    // Default settings folder under the user's home: ~/.config/.vantorelle2
    // when ~/.config exists (and no older ~/.vantorelle2 is in use), else
    // ~/.vantorelle2. Created when missing.
    static wxString DefaultSettingsFolder();
};

// What a file dialog is asked to be. wxGTK decides whether a dialog opens or
// saves when it makes the dialog, so all of it is given at once.
struct FileDialogRequest
{
    // The dialog's title; empty: the toolkit's own prompt.
    wxString m_Title;
    // The toolkit's style bits: wxFD_OPEN or wxFD_SAVE, with
    // wxFD_FILE_MUST_EXIST, wxFD_OVERWRITE_PROMPT, wxFD_MULTIPLE.
    long m_Style = wxFD_OPEN;
    // The folder it starts in; empty, or a folder that is not there: the
    // user's home (never the working folder, which is the program's own).
    wxString m_Folder;
    // The file name it proposes (a name, no folder).
    wxString m_File;
    // The toolkit's wildcard text; empty: no filter.
    wxString m_Wildcard;
};

// What the lower libraries need of the application object. The application
// implements it and registers itself at start-up; tests register a fake.
class ICoreServices
{
public:
    virtual ~ICoreServices() = default;

    virtual wxString GetPath(int type) const = 0;
    // The start-up moment in whole seconds of CClock::SteadyMillis() (a
    // clock that a pinned or reset system time leaves alone).
    virtual long long GetStartTime() const = 0;
    // The settings model, or null before it exists.
    virtual CConfig* GetConfig() const = 0;
    // The hidden window that receives wxEVT_CUSTOM_EVENT requests; null when
    // there is none (then requests are dropped).
    virtual wxEvtHandler* GetControlWindow() const = 0;

    // The program's modal message boxes; title and message come translated.
    // A question offers "&Yes" (5103) and "&No" (5104), an error or a
    // warning one "&OK" (5100). The parent may be null. Returns the id of the button pressed.
    virtual int ShowQuestion(wxWindow* parent, const wxString& title, const wxString& message) = 0;
    virtual int ShowError(wxWindow* parent, const wxString& title, const wxString& message) = 0;
    // A warning box with one "&OK" (5100).
    virtual int ShowWarning(wxWindow* parent, const wxString& title, const wxString& message) = 0;
    // The program's message box made from message-box style bits (the
    // toolkit's wxOK, wxYES, wxNO and wxCANCEL buttons and its icon bits)
    // and a text whose first line is the title and the rest the message;
    // shown modally. Returns 5100 OK, 5101 Cancel, 5103 Yes or 5104 No.
    virtual int ShowMessage(wxWindow* parent, long style, const wxString& text) = 0;
    // The program's message box with buttons of the caller's own labels, in
    // the order given, each answering with its standard id (5100 OK, 5101
    // Cancel, 5103 Yes, 5104 No); iconStyle holds the toolkit's icon bits.
    // Shown modally; closing the box otherwise answers 5101.
    virtual int ShowChoice(wxWindow* parent, long iconStyle, const wxString& heading, const wxString& message,
                           const std::vector<std::pair<int, wxString>>& buttons) = 0;
    // A modal file dialog as the request describes it (see
    // FileDialogRequest). A save dialog that asks before overwriting asks
    // with the program's own question (ShowQuestion) when the chosen file
    // exists; No brings the dialog back in the chosen folder. True when the
    // user confirmed; then `path` holds the chosen file, except with
    // wxFD_MULTIPLE, where it stays empty. The toolkit's dialog unless a
    // test answers (SetFileDialogHook).
    virtual bool ShowFileDialog(wxWindow* parent, const FileDialogRequest& request, wxString& path);
    // A modal folder chooser with the title, starting in `path`. True when
    // the user confirmed; then `path` holds the chosen folder. The toolkit's
    // chooser unless a test answers.
    virtual bool ShowDirDialog(wxWindow* parent, const wxString& title, wxString& path);
    // A modal text prompt (the toolkit's text entry box, centred on the
    // parent) with the message and caption, starting from `text`. True when
    // the user confirmed; then `text` holds the answer. The toolkit's box
    // unless a test answers.
    virtual bool ShowTextEntry(wxWindow* parent, const wxString& message, const wxString& caption,
                               wxString& text);
    // A modal font chooser preset with the face at 10 points in black. True
    // when the user confirmed; then `faceName` holds the chosen face. The
    // toolkit's chooser unless a test answers.
    virtual bool ShowFontDialog(wxWindow* parent, wxString& faceName);
    // A modal list to pick one of the choices from (the toolkit's
    // single-choice box, resizable, with OK and Cancel), the given one
    // selected first. The index chosen, or -1 when the user cancelled.
    virtual int ShowSingleChoice(wxWindow* parent, const wxString& message, const wxString& caption,
                                 const wxArrayString& choices, int selection) = 0;

    // Answers the toolkit's file dialogs in place of the user: it gets each
    // dialog as made, before it would be shown, and returns true with the
    // chosen path or false for Cancel. Tests set it; null: the user answers.
    typedef std::function<bool(wxFileDialog& dialog, wxString& path)> FileDialogHook;
    static void SetFileDialogHook(FileDialogHook hook);
    static const FileDialogHook& GetFileDialogHook();

protected:
    // What every file dialog does around asking: the start folder, the
    // overwrite question and asking again after a No. `ask` shows one
    // dialog for the request (true with the chosen path).
    bool RunFileDialog(wxWindow* parent, const FileDialogRequest& request, wxString& path,
                       const std::function<bool(const FileDialogRequest& request, wxString& path)>& ask);
    // The toolkit's dialog for the request, made with its style and title
    // (the program asks about overwriting itself); shown unless the hook
    // answers.
    static bool AskToolkit(wxWindow* parent, const FileDialogRequest& request, wxString& path);
};

inline ICoreServices* GetCoreServices()
{
    return CRegistered<ICoreServices>::Get();
}

inline void SetCoreServices(ICoreServices* services)
{
    CRegistered<ICoreServices>::Set(services);
}

// The settings model of the registered services; null while none is
// registered or before the model exists.
inline CConfig* GetCoreConfig()
{
    ICoreServices* services = GetCoreServices();
    return services ? services->GetConfig() : nullptr;
}
