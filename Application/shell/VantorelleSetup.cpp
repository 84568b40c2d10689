// The settings file before the program reads it, and the first
// configuration: a default calendar and the default skin's windows.
#include "Vantorelle.h"

#include "CalendarHandler.h"
#include "Config.h"
#include "DialogMessage.h"
#include "Displays.h"
#include "Log.h"
#include "PluginManager.h"
#include "ShellDialogs.h"
#include "SkinInfo.h"
#include "SkinManager.h"
#include "WindowImplOSX.h"
#include "WindowManager.h"
#include "iCalendarHandler.h"

#include <wx/config.h>
#include <wx/convauto.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

namespace
{
// The settings file is written only when its mode allows it, whoever runs
// the program (the settings file's own writer decides the same way).
bool IsWritable(const wxString& path)
{
    struct stat info;
    if (stat(path.fn_str(), &info) != 0)
        return false;
    return access(path.fn_str(), W_OK) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}
} // namespace

wxString CVantorelle::VerifyConfigurationFile(const wxFileName& folder)
{
    wxFileName file(folder.GetPath(), "vantorelle2.ini");
    const wxString path = file.GetFullPath();

    bool reset = false;
    m_KeepTodaysBackup = false;
    if (c_IsKeyDown(WXK_SHIFT) && c_IsKeyDown(WXK_CONTROL))
    {
        const int answer = CDialogMessage::ToolkitMessageBox(
            _("Do you want to reset all settings?") + "\n" + _("Note that your events and tasks will be left untouched."),
            "Vantorelle", wxYES_NO | wxICON_QUESTION);
        if (answer == wxYES)
        {
            wxRemoveFile(path);
            reset = true;
            m_KeepTodaysBackup = true;
        }
    }

    if (!reset)
    {
        const wxString backup = GetShellDialogs()->GetLatestBackup(GetPath(PATH_BACKUPS));
        const bool missing = !wxFileName::FileExists(path) || wxFileName::GetSize(path) == 0;
        if (missing && !backup.empty())
        {
            const int answer = CDialogMessage::ToolkitMessageBox(
                _("The settings file is missing or empty.\nDo you want to restore it from the latest back up file?"),
                "Vantorelle", wxYES_NO | wxICON_WARNING);
            // A restore that failed has told the user why; the archive it
            // could not read must not be replaced by today's backup of the
            // fresh settings.
            if (answer != wxYES || !GetShellDialogs()->ExtractBackedUpSettings(backup, path))
                m_KeepTodaysBackup = true;
        }
    }

    if (!wxFileName::DirExists(folder.GetPath()))
    {
        // A settings folder named on the command line is made with the
        // folders above it; like the default one, it is the user's alone.
        wxLogNull quiet;
        wxFileName::Mkdir(folder.GetPath(), 0700, wxPATH_MKDIR_FULL);
    }
    if (!wxFileName::FileExists(path))
    {
        // Created empty, never truncating a file that is there; readable by
        // the user alone, as it may hold secrets.
        const int created = open(path.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (created >= 0)
            close(created);
    }
    if (!wxFileName::FileExists(path))
    {
        CDialogMessage::ToolkitMessageBox(
            wxString::Format(
                _("Unable to create configuration file:\n\n%s\n\nMake sure that the folder has write permissions."),
                path),
            "Vantorelle", wxOK | wxCENTRE | wxICON_ERROR);
        return wxString();
    }

    wxDateTime::SetCountry(wxDateTime::Country_Default);

    m_KeepSettingsFile = IsSettingsFileDamaged(path);
    if (m_KeepSettingsFile)
        CDialogMessage::ToolkitMessageBox(
            wxString::Format(_("The configuration file is damaged:\n\n%s\n\nIt is kept as it is, and Vantorelle starts "
                               "with the default settings."),
                             path) +
                "\n\n" + _("You won't be able to store any settings permanently."),
            "Vantorelle", wxOK | wxCENTRE | wxICON_ERROR);
    else if (!IsWritable(path))
        CDialogMessage::ToolkitMessageBox(
            wxString::Format(_("The configuration file is not writable:\n\n%s\n\nMake sure that it has correct "
                               "permissions."),
                             path) +
                "\n\n" + _("You won't be able to store any settings permanently."),
            "Vantorelle", wxOK | wxCENTRE | wxICON_ERROR);
    return path;
}


bool CVantorelle::IsSettingsFileDamaged(const wxString& path)
{
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return false;
    wxString text;
    const wxFileOffset length = file.Length();
    if (length <= 0)
        return false;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (file.Read(&bytes[0], bytes.size()) != bytes.size())
        return true;
    // A settings file is text: a NUL byte means something else was written
    // over it (a crash while writing, another program).
    if (bytes.find('\0') != std::string::npos)
        return true;
    text = wxString(bytes.data(), wxConvAuto(), bytes.size());
    if (text.empty())
        return true;
    // Text, but no group header and no entry: not a settings file.
    return !text.Contains("=") && !text.Contains("[");
}

void CVantorelle::SetupInitialConfig(bool skinOnly)
{
    wxConfigBase* config = wxConfigBase::Get(false);
    const bool transparent = CWindowImplOSX::DoesDesktopSupportNativeTransparency();

    if (CDisplays::GetMainGeometry().width > 1920 && transparent)
    {
        CDialogMessage box(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
        box.AddButton(wxID_YES, _("&Large"), true);
        box.AddButton(wxID_NO, _("&Small"), true);
        box.AddMessage(wxICON_QUESTION, _("Use large default skin?"),
                       _("The default values might be too small for your screen resolution. Do you want to use "
                         "larger fonts and windows?"));
        if (box.ShowModal() == wxID_YES && config)
        {
            const wxString previous = config->GetPath();
            config->SetPath("/Variables/Duskline4");
            config->Write("Large", "1");
            config->SetPath("/DefaultSettings");
            config->Write("FontScale", "150");
            config->SetPath(previous);
            // The settings model writes its own value of FontScale at every
            // save: it must hold the new one, or the next save takes the
            // larger fonts back.
            if (m_Config)
                m_Config->m_FontScale.Set(wxEmptyString, wxEmptyString, 150);
            if (m_WindowManager)
            {
                m_WindowManager->SetPosition("Duskline4", "Calendar", wxPoint(0, 0));
                m_WindowManager->SetPosition("Duskline4", "Event List", wxPoint(0, 310));
                m_WindowManager->SetSize("Duskline4", "Event List", wxSize(330, 64));
                m_WindowManager->SetPosition("Duskline4", "Todo List", wxPoint(0, 376));
                m_WindowManager->SetSize("Duskline4", "Todo List", wxSize(330, 64));
            }
        }
    }

    // The default calendar: a handler of the built-in plug-in whose file is
    // "Default.ics" in the settings folder (beside the program, by its bare
    // name, in portable use).
    CCalendarArray calendars;
    std::unique_ptr<CalendarItem> calendar;
    std::unique_ptr<CCalendarHandler> handler;
    CalendarHandlerSetting** settings = nullptr;
    if (!skinOnly && m_PluginManager)
    {
        handler.reset(m_PluginManager->CreateCalendarHandler("iCalendar Format", _("Default")));
        if (handler)
        {
            calendar = std::make_unique<CalendarItem>();
            calendar->m_Name = _("Default");
            calendar->m_Handler = handler.get();
            calendar->m_Enabled = true;
            calendar->m_ReadOnly = false;
            calendar->m_SuppressAlarms = false;
            settings = handler->GetSettings(false);
            if (settings && settings[0])
                settings[0]->textValue =
                    GetPath(PATH_SETTINGS) == GetPath(PATH_PROGRAM) ? wxString("Default.ics")
                                                                    : GetPath(PATH_SETTINGS) + "Default.ics";
            calendars.push_back(calendar.get());
        }
    }

    const wxString skin = transparent ? "Duskline4" : "Prismatica";
    if (m_Config)
        m_Config->m_TransparencyType.Set(wxEmptyString, wxEmptyString, transparent ? 2 : 1);

    std::vector<SkinConfig> windows;
    std::unique_ptr<SkinInfo> info(m_SkinManager ? m_SkinManager->GetSkinInfo(skin) : nullptr);
    if (info)
    {
        for (const char* special : {"Alarm", "Tooltip", "TrayIcon", "Today"})
            windows.push_back({skin, special});
        for (const wxString& window : info->defaultWindows)
            windows.push_back({skin, window});
    }

    if (!skinOnly && m_Config)
    {
        m_Config->Save(true);
        m_Config->SaveCalendars(calendars);
        // The handler takes its edited settings back and writes its file
        // name (asking it for its settings again would give the old ones).
        if (handler)
        {
            handler->SetSettings(settings);
            CreateDefaultCalendarFile(*handler);
        }
    }

    CSkinConfigArray active;
    for (SkinConfig& window : windows)
        active.push_back(&window);
    if (m_Config)
        m_Config->SaveActiveSkins(active);
    m_LayOutFirstRun = true;

    handler.reset();
    calendar.reset();

    if (!skinOnly && m_Config)
    {
        m_Config->Load(false);
        m_Config->SetDefaultPaths();
    }
}

void CVantorelle::CreateDefaultCalendarFile(CCalendarHandler& handler)
{
    // A new user's calendar exists from the start, valid and empty, so that
    // its first read finds a calendar and not a missing file. A file that
    // is there (settings reset, a calendar of the user's) stays as it is.
    const wxString path = GetPath(PATH_SETTINGS) + "Default.ics";
    if (wxFileName::Exists(path))
        return;
    // The handler's own export writes it (a working file renamed into
    // place, readable by the user alone).
    CIcalComponentArray none;
    if (!handler.Export(none, path))
        CLog::WarningArgs(L"The calendar file \"%s\" could not be made.", static_cast<const wchar_t*>(path.wc_str()));
}

bool CVantorelle::ValidateDefaultSkin()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return false;
    const wxString previous = config->GetPath();
    bool found = false;
    const long count = config->ReadLong("/ActiveSkins/Count", 0);
    for (long i = 1; i <= count && !found; ++i)
    {
        config->SetPath(wxString::Format("/ActiveSkins/Window%li", i));
        found = config->Read("Skin", wxEmptyString) == "Duskline4" &&
                config->Read("Name", wxEmptyString) == "Large Calendar";
    }
    config->SetPath(previous);
    if (!found)
        return false;
    CDialogMessage::Information(nullptr, _("Skin error!"),
                                _("The 'Large Calendar' skin window in Duskline4 has been replaced with a 'Large' "
                                  "option for the default 'Calendar' window. Click OK to reset the skin."));
    return true;
}
