#include "CoreServices.h"

#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/fontdata.h>
#include <wx/fontdlg.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

namespace
{
wxString WithSeparator(const wxString& path)
{
    if (path.empty() || path.Last() == wxFileName::GetPathSeparator())
        return path;
    return path + wxFileName::GetPathSeparator();
}
} // namespace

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
    if (wxFileName::DirExists(config) && (!wxFileName::DirExists(legacy) || wxFileName::DirExists(inConfig)))
        folder = inConfig;
    if (!wxFileName::DirExists(folder))
    {
        wxLogNull quiet;
        // The settings may hold secrets: the folder is the user's alone.
        wxFileName::Mkdir(folder, 0700);
    }
    return WithSeparator(folder);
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
    faceName = dialog.GetFontData().GetChosenFont().GetFaceName();
    return true;
}
