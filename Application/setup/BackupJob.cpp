#include "BackupJob.h"

#include "BackupHelper.h"
#include "CalendarManager.h"
#include "CoreServices.h"
#include "Log.h"
#include "SafeOutputStream.h"
#include "ShellApplication.h"
#include "ThreadHelper.h"
#include "Util.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
const char* const c_StateFiles[] = {"categories.ini", "alarms.ini", "windows.ini", "taskstates.ini"};
const size_t c_Block = 256 * 1024;

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load();
}

// A private folder beside the archive for the copies of the calendars'
// files (on the archive's file system, so that large attachments need no
// memory); removed with its contents when the backup ends.
class CStagingFolder
{
public:
    explicit CStagingFolder(const wxString& folder)
    {
        std::string pattern(wxString(folder + ".VTbackup-XXXXXX").fn_str());
        if (mkdtemp(&pattern[0]))
            m_Path = wxString(pattern.c_str(), *wxConvFileName) + "/";
    }
    ~CStagingFolder()
    {
        for (const wxString& file : m_Files)
            unlink(file.fn_str());
        if (!m_Path.empty())
            rmdir(m_Path.fn_str());
    }
    CStagingFolder(const CStagingFolder&) = delete;
    CStagingFolder& operator=(const CStagingFolder&) = delete;

    bool IsOk() const { return !m_Path.empty(); }
    // A new name in the folder, removed with it.
    wxString NewFile()
    {
        m_Files.push_back(m_Path + wxString::Format("%zu", m_Files.size()));
        return m_Files.back();
    }

private:
    wxString m_Path;
    std::vector<wxString> m_Files;
};

bool CopyStream(wxInputStream& source, wxOutputStream& target, const std::atomic<bool>* cancel)
{
    std::vector<char> block(c_Block);
    for (;;)
    {
        if (Cancelled(cancel))
            return false;
        source.Read(block.data(), block.size());
        const size_t got = source.LastRead();
        if (got == 0)
            break;
        target.Write(block.data(), got);
        if (target.LastWrite() != got)
            return false;
    }
    return source.GetLastError() != wxSTREAM_READ_ERROR;
}

bool CopyFile(const wxString& from, const wxString& to, const std::atomic<bool>* cancel)
{
    wxLogNull quiet;
    wxFFileInputStream source(from);
    if (!source.IsOk())
        return false;
    wxFFileOutputStream target(to, "wb");
    return target.IsOk() && CopyStream(source, target, cancel) && target.Close();
}

// Every file below the folder at any depth, links not followed.
wxArrayString AttachmentsOf(const wxString& folder)
{
    wxArrayString files;
    wxLogNull quiet;
    if (wxFileName::DirExists(folder))
        wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
    return files;
}

// One entry of the archive: its name, the file its bytes come from, the
// path its comment records.
struct Item
{
    wxString m_Name;
    wxString m_Source;
    wxString m_Origin;
};

// Waits for the calendars' access lock; false when cancelled first.
bool EnterCalendarLock(const std::atomic<bool>* cancel)
{
    while (!CThreadHelper::c_AccessCriticalSection.TryEnter())
    {
        if (Cancelled(cancel))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

wxString BackupName(const wxDateTime& date)
{
    return date.Format("%Y%m%d-") + "Vantorelle2Backup.zip";
}
} // namespace

CBackupJob CBackupJob::Collect()
{
    CBackupJob job;
    ICoreServices* services = GetCoreServices();
    job.m_SettingsFolder = services ? services->GetPath(PATH_SETTINGS) : wxString();
    IShellApplication* application = GetShellApplication();
    CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
    if (!store)
        return job;
    for (CHandlerMap::iterator it = store->m_Handlers.begin(); it != store->m_Handlers.end(); ++it)
    {
        CCalendarHandler* handler = it->second;
        const wxString file = handler ? handler->GetBackupFile() : wxString();
        if (file.empty())
            continue;
        wxFileName absolute(file);
        absolute.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE, job.m_SettingsFolder);
        job.m_Calendars.push_back({handler->m_Name, absolute.GetFullPath()});
    }
    return job;
}

bool CBackupJob::Write(const wxString& path, wxArrayString& names, wxString& error,
                       const std::atomic<bool>* cancel) const
{
    std::vector<Item> items;
    // Replaced whole by the program (never written in place): read as they
    // are.
    items.push_back({"vantorelle2.ini", m_SettingsFolder + "vantorelle2.ini",
                     m_SettingsFolder + "vantorelle2.ini"});
    names.Add("vantorelle2.ini");
    for (const char* name : c_StateFiles)
        if (wxFileName::FileExists(m_SettingsFolder + name))
        {
            items.push_back({name, m_SettingsFolder + name, m_SettingsFolder + name});
            names.Add(name);
        }

    const wxString folder = wxFileName(path).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    CStagingFolder staging(folder.empty() ? wxString("./") : folder);
    if (!staging.IsOk())
    {
        error = "no working folder can be made beside the archive";
        return false;
    }
    if (!m_Calendars.empty())
    {
        if (!EnterCalendarLock(cancel))
        {
            error = "cancelled";
            return false;
        }
        for (const Calendar& calendar : m_Calendars)
        {
            if (Cancelled(cancel))
                break;
            const wxString copy = staging.NewFile();
            if (!CopyFile(calendar.m_File, copy, cancel))
            {
                CLog::Warning("Unable to open file: " + calendar.m_File);
                continue;
            }
            const wxString fullName = wxFileName(calendar.m_File).GetFullName();
            items.push_back({calendar.m_Name + "/" + fullName, copy, calendar.m_File});
            names.Add(fullName);
            for (const wxString& attachment : AttachmentsOf(calendar.m_File + "-attachments"))
            {
                const wxString attachmentCopy = staging.NewFile();
                if (!CopyFile(attachment, attachmentCopy, cancel))
                {
                    CLog::Warning("Unable to open file: " + attachment);
                    continue;
                }
                items.push_back({calendar.m_Name + "/" + fullName + "-attachments/" +
                                     wxFileName(attachment).GetFullName(),
                                 attachmentCopy, attachment});
            }
        }
        CThreadHelper::c_AccessCriticalSection.Leave();
    }

    CSafeFile::Options options;
    options.newMode = 0600;
    options.keepMode = false;
    CSafeOutputStream file(path, options);
    if (!file.IsOk())
    {
        error = file.GetOpenError();
        return false;
    }
    bool ok = true;
    {
        wxZipOutputStream zip(file, -1, wxConvUTF8);
        for (const Item& item : items)
        {
            wxZipEntry* entry = new wxZipEntry(item.m_Name, wxDateTime::Now());
            entry->SetComment("VT:" + CBackupHelper::FixString(item.m_Origin, true, m_SettingsFolder));
            if (!zip.PutNextEntry(entry))
            {
                ok = false;
                break;
            }
            wxLogNull quiet;
            wxFFileInputStream source(item.m_Source);
            // An unreadable settings file still gets its (empty) entry.
            if (source.IsOk() && !CopyStream(source, zip, cancel))
            {
                ok = false;
                break;
            }
        }
        ok = zip.Close() && ok;
    }
    if (Cancelled(cancel))
    {
        error = "cancelled";
        return false;
    }
    wxString reason;
    if (!file.Commit(reason) || !ok)
    {
        error = reason.empty() ? wxString("the archive was not written whole") : reason;
        return false;
    }
    return true;
}

bool CBackupJob::Organize(const wxString& folder, int keep, bool replaceToday, const wxDateTime& today,
                          const std::atomic<bool>* cancel) const
{
    wxString base = folder;
    CUtil::AddPathSeparator(base);
    {
        wxLogNull quiet;
        // The backups hold the user's calendars: a new folder is theirs alone.
        if (!wxFileName::DirExists(base))
            wxFileName::Mkdir(base, 0700);
    }
    wxArrayInt keys;
    CBackupMap backups;
    CBackupHelper::ScanBackups(base, keys, backups);

    const wxString path = base + BackupName(today);
    if (!replaceToday && wxFileName::FileExists(path))
    {
        CLog::Debug(wxString::Format("Kept today's backup file \"%s\"", path));
        return true;
    }
    wxArrayString names;
    wxString error;
    if (!Write(path, names, error, cancel))
    {
        CLog::Error(wxString::Format("Unable to create backup file \"%s\"", path));
        CLog::Verbose(error);
        return false;
    }
    CLog::Message(wxString::Format("Created backup file \"%s\"", path));

    // Deleted only now that the new archive is safely there: as many of the
    // oldest as leave keep of those found, today's counted among them.
    int surplus = static_cast<int>(keys.size()) - keep;
    for (size_t i = 0; i < keys.size() && surplus > 0; ++i)
    {
        const wxString old = backups[keys[i]];
        if (old == path)
            continue;
        --surplus;
        if (wxRemoveFile(old))
            CLog::Debug(wxString::Format("Removed backup file \"%s\"", old));
    }
    return true;
}
