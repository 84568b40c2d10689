/*
 * Works out the folders the program runs with and puts up the toolkit's file, folder, text and
 * font dialogs. Folder lookups derive their paths from a few base folders and end them through one
 * helper. A file dialog passes from ShowFileDialog to RunFileDialog, which settles the start
 * folder and the overwrite question, and on to AskToolkit, which shows the dialog or hands it to
 * the hook. The Show functions change the caller's string only after a confirmed answer.
 */
#include "CoreServices.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/fontdata.h>
#include <wx/fontdlg.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

namespace
{
// An empty path stays empty, because a lone separator would turn "not set" into the root folder.
// "/opt/app" becomes "/opt/app/", and a path that already ends so is unchanged.
wxString WithSeparator(const wxString& path)
{
    if (path.empty() || path.Last() == wxFileName::GetPathSeparator())
        return path;
    return path + wxFileName::GetPathSeparator();
}
} // namespace

// With m_Program "/opt/app" and m_Data empty, PATH_RESOURCES gives "/opt/app/resources/".
wxString CoreFolders::GetPath(int type) const
{
    const wxString program = WithSeparator(m_Program);
    const wxString data = m_Data.empty() ? program : WithSeparator(m_Data);
    const wxString settings = WithSeparator(m_Settings);
    switch (type)
    {
    case PATH_RESOURCES:
        return WithSeparator(data + "resources");
    case PATH_SKINS_PROGRAM:
        return WithSeparator(data + "skins");
    case PATH_SKINS_SETTINGS:
        return WithSeparator(settings + "skins");
    case PATH_PLUGINS:
        return WithSeparator(data + "plugins");
    case PATH_LOCALE_PROGRAM:
        return WithSeparator(data + "locale");
    case PATH_LOCALE_SETTINGS:
        return WithSeparator(settings + "locale");
    case PATH_SCRIPTS_PROGRAM:
        return WithSeparator(data + "scripts");
    case PATH_SCRIPTS_SETTINGS:
        return WithSeparator(settings + "scripts");
    case PATH_SETTINGS:
        return settings;
    case PATH_LOG:
        return WithSeparator(m_Log);
    case PATH_BACKUPS:
        return WithSeparator(m_Backups);
    default:
        return program;
    }
}

wxString CoreFolders::ExecutableFolder()
{
    return WithSeparator(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
}

wxString CoreFolders::DataFolder(const wxString& programFolder)
{
    wxString overridden;
    // A variable set to nothing counts as unset. The folder it names is taken without testing that
    // it exists.
    if (wxGetEnv("VANTORELLE_DATA", &overridden) && !overridden.empty())
        return WithSeparator(overridden);
    const wxString program = WithSeparator(programFolder);
    if (wxFileName::DirExists(program + "resources"))
        return program;
#ifdef VT_INSTALLED_DATA_DIR
    return WithSeparator(wxString::FromUTF8(VT_INSTALLED_DATA_DIR));
#else
    return program;
#endif
}

wxString CoreFolders::DefaultSettingsFolder()
{
    const wxString home = WithSeparator(wxGetHomeDir());
    const wxString config = home + ".config";
    const wxString legacy = home + ".vantorelle2";
    const wxString inConfig = config + wxFileName::GetPathSeparator() + ".vantorelle2";
    wxString folder = legacy;
    // With ~/.config present, an existing legacy folder wins only while the one in ~/.config is
    // missing; when both exist, the one in ~/.config is used. Without ~/.config it is the legacy
    // folder.
    if (wxFileName::DirExists(config) && (!wxFileName::DirExists(legacy) || wxFileName::DirExists(inConfig)))
        folder = inConfig;
    if (!wxFileName::DirExists(folder))
    {
        // A failed Mkdir is not logged, and the path is returned all the same. A folder that
        // already exists keeps its permissions.
        wxLogNull quiet;
        // The settings may hold secrets: the folder is the user's alone.
        wxFileName::Mkdir(folder, 0700);
    }
    return WithSeparator(folder);
}

namespace
{
// A local static is built on first use, so the hook can be set even during another file's static
// initialisation.
ICoreServices::FileDialogHook& FileHook()
{
    static ICoreServices::FileDialogHook hook;
    return hook;
}
} // namespace

void ICoreServices::SetFileDialogHook(FileDialogHook hook)
{
    FileHook() = std::move(hook);
}

const ICoreServices::FileDialogHook& ICoreServices::GetFileDialogHook()
{
    return FileHook();
}

bool ICoreServices::ShowFileDialog(wxWindow* parent, const FileDialogRequest& request, wxString& path)
{
    return RunFileDialog(parent, request, path, [parent](const FileDialogRequest& asked, wxString& chosen)
                         { return AskToolkit(parent, asked, chosen); });
}

bool ICoreServices::RunFileDialog(wxWindow* parent, const FileDialogRequest& request, wxString& path,
                                  const std::function<bool(const FileDialogRequest&, wxString&)>& ask)
{
    // A copy, since the loop changes the folder and file name between attempts.
    FileDialogRequest asked = request;
    // The program runs in its own folder, where a dialog without a folder
    // would start.
    if (asked.m_Folder.empty() || !wxFileName(asked.m_Folder).IsAbsolute() || !wxFileName::DirExists(asked.m_Folder))
        asked.m_Folder = wxGetHomeDir();
    const bool multiple = (asked.m_Style & wxFD_MULTIPLE) != 0;
    // The question needs one file to name, so a dialog for several files skips it.
    const bool confirm = (asked.m_Style & wxFD_SAVE) && (asked.m_Style & wxFD_OVERWRITE_PROMPT) && !multiple;
    for (;;)
    {
        wxString chosen;
        if (!ask(asked, chosen))
            return false;
        // Any answer but Yes, closing the box included, asks again. The loop ends with Cancel,
        // with Yes, or with a file that does not exist yet.
        if (confirm && wxFileName::FileExists(chosen) &&
            ShowQuestion(parent, _("Do you want to overwrite the file?"),
                         _("The file already exists:") + "\n" + chosen) != wxID_YES)
        {
            // Back to choosing, where the user was.
            const wxFileName name(chosen);
            // After a No for "/tmp/plan.ics" the next dialog opens in "/tmp" and proposes
            // "plan.ics".
            asked.m_Folder = name.GetPath();
            asked.m_File = name.GetFullName();
            continue;
        }
        path = multiple ? wxString() : chosen;
        return true;
    }
}

bool ICoreServices::AskToolkit(wxWindow* parent, const FileDialogRequest& request, wxString& path)
{
    // wxGTK makes an open or a save dialog by the style given here; a style
    // set later changes nothing. Its own overwrite question would come
    // before the program's.
    const long style = request.m_Style & ~static_cast<long>(wxFD_OVERWRITE_PROMPT);
    wxFileDialog dialog(parent, request.m_Title.empty() ? wxString(wxFileSelectorPromptStr) : request.m_Title,
                        request.m_Folder, request.m_File, request.m_Wildcard, style);
    // The hook comes after construction, so it sees the title, folder and style the user would
    // have got.
    if (FileHook())
        return FileHook()(dialog, path);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // GetPath serves single selection only; with wxFD_MULTIPLE wxWidgets gives the files through
    // GetPaths.
    path = (style & wxFD_MULTIPLE) ? wxString() : dialog.GetPath();
    return true;
}

bool ICoreServices::ShowDirDialog(wxWindow* parent, const wxString& title, wxString& path)
{
    wxDirDialog dialog(parent, title, path, wxDD_DEFAULT_STYLE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

bool ICoreServices::ShowTextEntry(wxWindow* parent, const wxString& message, const wxString& caption,
                                  wxString& text)
{
    wxTextEntryDialog dialog(parent, message, caption, text, wxTextEntryDialogStyle | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    text = dialog.GetValue();
    return true;
}

bool ICoreServices::ShowFontDialog(wxWindow* parent, wxString& faceName)
{
    wxFontData data;
    data.SetInitialFont(wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, faceName));
    data.SetColour(*wxBLACK);
    wxFontDialog dialog(parent, data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // Only the face is taken; a size, style or colour picked in the dialog is dropped.
    faceName = dialog.GetFontData().GetChosenFont().GetFaceName();
    return true;
}
