#include "BackupHelper.h"

#include "BackupJob.h"
#include "CoreServices.h"
#include "Log.h"
#include "SetupMessages.h"
#include "ThreadHelper.h"
#include "Util.h"
#include "ZipExtractor.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/window.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace
{
const char* const c_SettingsFiles[] = {"vantorelle2.ini", "categories.ini", "alarms.ini", "windows.ini",
                                       "taskstates.ini"};

// The places a restore may write to: what a backup of this program holds.
// In the settings folder its settings and state files and, at its top,
// calendar files (".ics") with their attachment folders; elsewhere the
// files of the configured calendars and their attachment folders. Nothing
// else: a backup from elsewhere must not put scripts, skins or anything
// else on the disk.
class CRestorePlaces
{
public:
    explicit CRestorePlaces(const CBackupJob& job) : m_Job(job) {}

    // The path to write, or empty when the target is none of the places;
    // root receives the folder below which missing folders may be made
    // (empty: none may be).
    wxString Resolve(const wxString& target, wxString& root) const
    {
        root.clear();
        if (target.empty() || target[0] != '/')
            return wxString();
        wxStringTokenizer parts(target, "/", wxTOKEN_STRTOK);
        while (parts.HasMoreTokens())
        {
            const wxString part = parts.GetNextToken();
            if (part == ".." || part == ".")
                return wxString();
        }
        // The files the program itself writes are written where they are,
        // through a link the user made there too; below an attachments
        // folder the path must stay inside.
        // The folder as the program names it: with its separator.
        const wxString& settings = m_Job.m_SettingsFolder;
        if (!settings.empty() && target.StartsWith(settings))
        {
            const wxString rest = target.Mid(settings.length());
            const wxString top = rest.BeforeFirst('/');
            if (!rest.Contains("/"))
            {
                for (const char* name : c_SettingsFiles)
                    if (rest == name)
                        return target;
                if (IsCalendarName(rest))
                    return target;
            }
            else if (top.EndsWith("-attachments") && IsCalendarName(top.Left(top.length() - 12)))
                return Below(settings, target, root);
        }
        for (const CBackupJob::Calendar& calendar : m_Job.m_Calendars)
        {
            if (target == calendar.m_File)
                return target;
            if (target.StartsWith(calendar.m_File + "-attachments/"))
                return Below(wxFileName(calendar.m_File).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR), target,
                             root);
        }
        return wxString();
    }

private:
    static bool IsCalendarName(const wxString& name)
    {
        return name.length() > 4 && name.Right(4).CmpNoCase(".ics") == 0;
    }

    // A file below a calendar's folder: the folders on its way may be made
    // from there (when that folder is gone, the write fails and says so).
    static wxString Below(const wxString& folder, const wxString& target, wxString& root)
    {
        if (!wxFileName::DirExists(folder))
            return target;
        if (!CZipExtractor::IsInside(folder, target))
            return wxString();
        root = folder;
        return target;
    }

    const CBackupJob& m_Job;
};

// The entries of a backup name their targets in their comments; their
// names are the calendars' names, which need not look like paths.
CZipCheck::Limits BackupLimits()
{
    CZipCheck::Limits limits = CZipCheck::UnpackLimits();
    limits.m_NamesAreLabels = true;
    return limits;
}

// The calendars' access lock, held while a restore replaces files, so that
// no calendar writes its file meanwhile. Taken with a bounded wait: a
// calendar may be in the middle of a long pass.
class CCalendarsHeld
{
public:
    CCalendarsHeld() = default;
    ~CCalendarsHeld()
    {
        if (m_Held)
            CThreadHelper::c_AccessCriticalSection.Leave();
    }
    CCalendarsHeld(const CCalendarsHeld&) = delete;
    CCalendarsHeld& operator=(const CCalendarsHeld&) = delete;

    void Take()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(c_WaitSeconds);
        while (!(m_Held = CThreadHelper::c_AccessCriticalSection.TryEnter()) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool IsHeld() const { return m_Held; }

private:
    static constexpr int c_WaitSeconds = 30;
    bool m_Held = false;
};

wxWindow* ControlWindow()
{
    ICoreServices* services = GetCoreServices();
    return services ? dynamic_cast<wxWindow*>(services->GetControlWindow()) : nullptr;
}

// The date key of a backup's name: its leading number.
long LeadingNumber(const wxString& name)
{
    size_t end = 0;
    if (end < name.length() && (name[end] == '-' || name[end] == '+'))
        ++end;
    while (end < name.length() && name[end] >= '0' && name[end] <= '9')
        ++end;
    long value = 0;
    name.Left(end).ToLong(&value);
    return value;
}
} // namespace

bool CBackupHelper::RestoreBackup(wxWindow* parent, const wxString& archive, wxString& leftovers, int* written)
{
    int count = 0;
    if (written)
        *written = 0;
    CZipExtractor extractor;
    wxString problem;
    CCalendarsHeld held;
    {
        CSetupMessages::Busy busy;
        if (!extractor.Open(archive, problem, BackupLimits()))
        {
            CLog::Error(wxString::Format("The backup %s is refused: %s", archive, problem));
            if (parent)
                CSetupMessages::Error(parent, _("Restore error!"),
                                      _("The backup archive cannot be restored:") + "\n" + problem);
            return false;
        }
        held.Take();
    }
    if (!held.IsHeld())
    {
        CLog::Error(wxString::Format("The backup %s is not restored: a calendar kept working during the whole wait",
                                     archive));
        if (parent)
            CSetupMessages::Error(parent, _("Restore error!"),
                                  _("The calendars are busy. Please try the restore again later."));
        return false;
    }

    const CBackupJob current = CBackupJob::Collect();
    const wxString settingsFile = current.m_SettingsFolder + "vantorelle2.ini";
    bool result = true;
    // Writes one entry to its place: asks first (with a parent), tells of a
    // failure. True when the file was written.
    const auto put = [&](const wxString& path, const wxString& root)
    {
        if (parent && wxFileName::Exists(path) &&
            CSetupMessages::Question(parent, _("Do you want to overwrite the file?"),
                                     _("The file already exists:") + "\n" + path) != wxID_YES)
            return false;
        wxString error;
        bool done = false;
        {
            CSetupMessages::Busy busy;
            const wxString folder = wxFileName(path).GetPath();
            done = (root.empty() || CZipExtractor::MakeFolders(root, folder, error)) &&
                   extractor.WriteTo(path, 0600, error);
        }
        if (done)
        {
            if (written)
                *written = ++count;
            return true;
        }
        CLog::Error(wxString::Format("Unable to restore the file %s: %s", path, error));
        if (parent)
        {
            CSetupMessages::Warning(parent, _("Restore error!"),
                                    wxString::Format(_("Unable to restore the file:\n%s\n\nYou need to extract the "
                                                       "file manually from the backup archive."),
                                                     path));
            result = false;
        }
        return false;
    };
    const auto targetOf = [&](const CZipExtractor::Entry& entry)
    {
        return entry.m_Comment.StartsWith("VT:") ? FixString(entry.m_Comment.Mid(3), false, current.m_SettingsFolder)
                                                 : wxString();
    };

    // The settings file comes first: the calendar files that it names are
    // the places of the calendars (on a new machine the running program
    // knows none of them yet).
    CZipExtractor::Entry entry;
    size_t settingsEntry = SIZE_MAX;
    bool settingsRestored = false;
    for (size_t index = 0; extractor.Next(entry); ++index)
        if (!entry.m_Folder && targetOf(entry) == settingsFile)
        {
            settingsEntry = index;
            settingsRestored = put(settingsFile, wxString());
            break;
        }
    // The calendars the program runs with stay places too.
    CBackupJob job = current;
    if (settingsRestored)
        for (const CBackupJob::Calendar& calendar :
             CBackupJob::CollectFrom(settingsFile, current.m_SettingsFolder).m_Calendars)
            job.m_Calendars.push_back(calendar);
    const CRestorePlaces places(job);
    if (!extractor.Rewind())
    {
        CLog::Error(wxString::Format("The backup %s cannot be read again", archive));
        return false;
    }
    for (size_t index = 0; extractor.Next(entry); ++index)
    {
        if (index == settingsEntry)
            continue;
        wxString root;
        const wxString path = places.Resolve(targetOf(entry), root);
        if (path.empty() || entry.m_Folder)
        {
            leftovers += CBackupJob::EntryNameAsWritten(entry.m_Name) + "\n";
            continue;
        }
        put(path, root);
    }
    return result;
}

bool CBackupHelper::ExtractBackedUpSettings(const wxString& archive, const wxString& target)
{
    CZipExtractor extractor;
    wxString problem;
    if (!extractor.Open(archive, problem, BackupLimits()))
    {
        CLog::Error(wxString::Format("The backup %s is refused: %s", archive, problem));
        CSetupMessages::Error(ControlWindow(), _("Restore error!"),
                              _("The backup archive cannot be restored:") + "\n" + archive + "\n" + problem);
        return false;
    }
    CZipExtractor::Entry entry;
    while (extractor.Next(entry))
    {
        if (entry.m_Name != "vantorelle2.ini" || entry.m_Folder)
            continue;
        wxString error;
        if (extractor.WriteTo(target, 0600, error))
            return true;
        CLog::Error(wxString::Format("Unable to restore the settings file %s: %s", target, error));
        CSetupMessages::Warning(ControlWindow(), _("Restore error!"),
                                wxString::Format(_("Unable to restore the file:\n%s\n\nYou need to extract the "
                                                   "file manually from the backup archive."),
                                                 target));
        return false;
    }
    CSetupMessages::Information(ControlWindow(), _("The settings do not exist!"),
                                _("The selected backup file doesn't contain the settings file."));
    return false;
}

bool CBackupHelper::ExtractBackedUpSettings()
{
    ICoreServices* services = GetCoreServices();
    if (!services)
        return false;
    const wxString folder = services->GetPath(PATH_BACKUPS);
    wxArrayString paths;
    wxArrayString labels;
    {
        wxLogNull quiet;
        wxDir dir(folder);
        wxString name;
        for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more;
             more = dir.GetNext(&name))
        {
            if (!name.Contains("Vantorelle2Backup"))
                continue;
            const long key = LeadingNumber(name);
            const int year = static_cast<int>(key / 10000);
            const int month = static_cast<int>((key / 100) % 100);
            const int day = static_cast<int>(key % 100);
            wxString label = name;
            if (key > 0 && month >= 1 && month <= 12 && day >= 1 &&
                day <= wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year))
                label = CUtil::FormatDate(
                    wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                               year),
                    false);
            paths.Add(folder + name);
            labels.Add(label);
        }
    }
    if (paths.empty())
    {
        CSetupMessages::Information(ControlWindow(), _("No backups found!"),
                                    _("There are no backups available in the backup folder."));
        return false;
    }
    const int chosen =
        CSetupMessages::SingleChoice(nullptr, _("Choose the backup file:"), _("Select") + " .:. Vantorelle2", labels, 0);
    if (chosen < 0 || chosen >= static_cast<int>(paths.size()))
        return false;
    ExtractBackedUpSettings(paths[chosen], services->GetPath(PATH_SETTINGS) + "vantorelle2.ini");
    return true;
}
