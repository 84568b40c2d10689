#include "BackupJob.h"

#include "BackupHelper.h"
#include "CalendarManager.h"
#include "ConfigFile.h"
#include "CoreServices.h"
#include "ExpansionOff.h"
#include "Log.h"
#include "SafeOutputStream.h"
#include "ShellApplication.h"
#include "ThreadHelper.h"
#include "iCalendarHandler.h"
#include "Util.h"

#include <wx/dir.h>
#include <wx/wxcrt.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const c_StateFiles[] = {"categories.ini", "alarms.ini", "windows.ini", "taskstates.ini"};
const size_t c_Block = 256 * 1024;

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load();
}

const char* const c_StagingPrefix = ".VTbackup-";
const wchar_t* const c_FilePlugin = L"iCalendar Format";

// The staging folders this process works in now: a backup that starts
// beside them must not take them for ones left behind.
std::mutex c_StagingMutex;
std::set<std::string> c_StagingInUse;

// The names the staging folder gives its copies: decimal numbers.
bool IsStagingCopyName(const char* name)
{
    if (!*name)
        return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}

// A private folder beside the archive for the copies of the calendars'
// files (on the archive's file system, so that large attachments need no
// memory); removed with its contents when the backup ends.
class CStagingFolder
{
public:
    explicit CStagingFolder(const wxString& folder)
    {
        std::string pattern(wxString(folder + c_StagingPrefix + "XXXXXX").fn_str());
        std::lock_guard<std::mutex> lock(c_StagingMutex);
        if (mkdtemp(&pattern[0]))
        {
            m_Narrow = pattern;
            c_StagingInUse.insert(m_Narrow);
            m_Path = wxString(pattern.c_str(), *wxConvFileName) + "/";
        }
    }
    ~CStagingFolder()
    {
        for (const wxString& file : m_Files)
            unlink(file.fn_str());
        if (!m_Path.empty())
            rmdir(m_Path.fn_str());
        std::lock_guard<std::mutex> lock(c_StagingMutex);
        c_StagingInUse.erase(m_Narrow);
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

    // Removes the staging folders of a backup that was killed before it
    // could clean up: folders of the program's own name pattern, made by
    // this user, holding nothing but the copies a backup makes. Anything
    // else found there is left alone.
    static void RemoveLeftOvers(const wxString& folder)
    {
        const std::string base(folder.fn_str());
        DIR* dir = opendir(base.empty() ? "." : base.c_str());
        if (!dir)
            return;
        std::lock_guard<std::mutex> lock(c_StagingMutex);
        const size_t prefix = strlen(c_StagingPrefix);
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name.size() != prefix + 6 || name.compare(0, prefix, c_StagingPrefix) != 0)
                continue;
            const std::string path = base + name;
            struct stat info;
            if (c_StagingInUse.count(path) || lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
                info.st_uid != geteuid())
                continue;
            RemoveLeftOver(path);
        }
        closedir(dir);
    }

private:
    static void RemoveLeftOver(const std::string& path)
    {
        DIR* dir = opendir(path.c_str());
        if (!dir)
            return;
        std::vector<std::string> copies;
        bool onlyCopies = true;
        while (dirent* entry = readdir(dir))
        {
            if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, ".."))
                continue;
            struct stat info;
            const std::string file = path + "/" + entry->d_name;
            if (!IsStagingCopyName(entry->d_name) || lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            {
                onlyCopies = false;
                break;
            }
            copies.push_back(file);
        }
        closedir(dir);
        if (!onlyCopies)
            return;
        for (const std::string& file : copies)
            unlink(file.c_str());
        if (rmdir(path.c_str()) == 0)
            CLog::Debug(wxString::Format("Removed the working folder of an unfinished backup: %s",
                                         wxString(path.c_str(), *wxConvFileName)));
    }

    wxString m_Path;
    std::string m_Narrow;
    std::vector<wxString> m_Files;
};

// The toolkit's zip writer does not survive a failed write of the stream
// under it: it asserts at the next entry and may crash when it is closed
// or destroyed. The writer is put on this stream instead, which takes
// every byte, passes them on while the archive's file takes them and drops
// the rest after the first failure, which the file reports when it is
// committed.
class CFailureProofStream : public wxOutputStream
{
public:
    explicit CFailureProofStream(wxOutputStream& target) : m_Target(target) {}
    bool HasFailed() const { return m_Failed; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        if (!m_Failed && m_Target.Write(buffer, size).LastWrite() != size)
            m_Failed = true;
        return size;
    }

private:
    wxOutputStream& m_Target;
    bool m_Failed = false;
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

// How copying a file into the staging folder ended: the source could not
// be read (the backup goes on without it), or the copy could not be
// written (a full disk: the backup fails).
enum class ECopy
{
    Done,
    SourceUnreadable,
    WriteFailed,
    Cancelled
};

// The copy is written through a descriptor of its own that is closed
// exactly once, also when the close itself reports the failure of a write
// the system had delayed.
ECopy CopyFile(const wxString& from, const wxString& to, const std::atomic<bool>* cancel, wxString& error)
{
    const int source = open(from.fn_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return ECopy::SourceUnreadable;
    const int target = open(to.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (target < 0)
    {
        error = wxString::Format("the copy of %s cannot be made: %s", from, wxString(strerror(errno)));
        close(source);
        return ECopy::WriteFailed;
    }
    std::vector<char> block(c_Block);
    ECopy result = ECopy::Done;
    int failure = 0;
    while (result == ECopy::Done)
    {
        if (Cancelled(cancel))
        {
            result = ECopy::Cancelled;
            break;
        }
        const ssize_t got = read(source, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            result = ECopy::SourceUnreadable;
            break;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;)
        {
            const ssize_t put = write(target, block.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
            {
                failure = put < 0 ? errno : ENOSPC;
                result = ECopy::WriteFailed;
                break;
            }
            done += put;
        }
    }
    close(source);
    if (close(target) != 0 && result == ECopy::Done)
    {
        failure = errno;
        result = ECopy::WriteFailed;
    }
    if (result == ECopy::WriteFailed)
        error = wxString::Format("the copy of %s cannot be written: %s", from, wxString(strerror(failure)));
    return result;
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

wxString CBackupJob::EntryFolderName(const wxString& calendarName)
{
    wxString encoded;
    for (size_t i = 0; i < calendarName.length(); ++i)
    {
        const wxUniChar c = calendarName[i];
        const bool leading = i == 0 && (c == '~' || c == '.');
        if (leading || c == '%' || c == '/' || c == '\\' || c == ':')
            encoded += wxString::Format("%%%02X", static_cast<unsigned>(c.GetValue()));
        else
            encoded += c;
    }
    return encoded;
}

wxString CBackupJob::EntryNameAsWritten(const wxString& entryName)
{
    const size_t slash = entryName.find('/');
    const wxString first = entryName.Left(slash);
    wxString decoded;
    for (size_t i = 0; i < first.length(); ++i)
    {
        unsigned long value = 0;
        if (first[i] == '%' && i + 2 < first.length() && wxIsxdigit(first[i + 1]) && wxIsxdigit(first[i + 2]) &&
            first.Mid(i + 1, 2).ToULong(&value, 16))
        {
            decoded += wxUniChar(static_cast<unsigned>(value));
            i += 2;
        }
        else
            decoded += first[i];
    }
    return slash == wxString::npos ? decoded : decoded + entryName.Mid(slash);
}

namespace
{
// A calendar's file as its handler names it, absolute: a relative name is
// relative to the settings folder.
wxString AbsoluteCalendarFile(const wxString& file, const wxString& settingsFolder)
{
    wxFileName absolute(file);
    absolute.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE, settingsFolder);
    return absolute.GetFullPath();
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
        if (!file.empty())
            job.m_Calendars.push_back({handler->m_Name, AbsoluteCalendarFile(file, job.m_SettingsFolder)});
    }
    return job;
}

CBackupJob CBackupJob::CollectFrom(const wxString& settingsFile, const wxString& settingsFolder)
{
    CBackupJob job;
    job.m_SettingsFolder = settingsFolder;
    if (!wxFileName::FileExists(settingsFile))
        return job;
    wxLogNull quiet;
    CConfigFile config(settingsFile);
    // The rows read as the settings model reads them, each file as its
    // handler reads it; nothing is written back.
    std::vector<wxString> names;
    {
        CExpansionOff off(&config);
        const long count = config.ReadLong("/Calendars/Count", 0);
        for (long n = 1; n <= count; ++n)
        {
            const wxString group = wxString::Format("/Calendars/Calendar%ld", n);
            const wxString name = config.Read(group + "/Name", wxEmptyString);
            // The file calendars are the ones whose files a backup holds.
            if (!name.empty() && config.Read(group + "/Plugin", wxEmptyString) == c_FilePlugin)
                names.push_back(name);
        }
    }
    for (const wxString& name : names)
    {
        CiCalendarHandler handler(&config, name.wc_str(), c_FilePlugin);
        const wxString file = handler.GetBackupFile();
        if (!file.empty())
            job.m_Calendars.push_back({name, AbsoluteCalendarFile(file, settingsFolder)});
    }
    config.DiscardChanges();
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
    const wxString stagingBase = folder.empty() ? wxString("./") : folder;
    CStagingFolder::RemoveLeftOvers(stagingBase);
    CStagingFolder staging(stagingBase);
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
        // A copy that cannot be written (a full disk) ends the backup: an
        // archive without a calendar must not take the place of one with it.
        const auto copied = [&](const wxString& source, const wxString& copy)
        {
            switch (CopyFile(source, copy, cancel, error))
            {
            case ECopy::Done:
                return true;
            case ECopy::SourceUnreadable:
                CLog::Warning("Unable to open file: " + source);
                return false;
            case ECopy::WriteFailed:
                break;
            case ECopy::Cancelled:
                error = "cancelled";
                break;
            }
            return false;
        };
        for (const Calendar& calendar : m_Calendars)
        {
            if (Cancelled(cancel) || !error.empty())
                break;
            const wxString copy = staging.NewFile();
            if (!copied(calendar.m_File, copy))
                continue;
            const wxString fullName = wxFileName(calendar.m_File).GetFullName();
            const wxString entryFolder = EntryFolderName(calendar.m_Name) + "/";
            items.push_back({entryFolder + fullName, copy, calendar.m_File});
            names.Add(fullName);
            for (const wxString& attachment : AttachmentsOf(calendar.m_File + "-attachments"))
            {
                const wxString attachmentCopy = staging.NewFile();
                if (!error.empty())
                    break;
                if (!copied(attachment, attachmentCopy))
                    continue;
                items.push_back({entryFolder + fullName + "-attachments/" + wxFileName(attachment).GetFullName(),
                                 attachmentCopy, attachment});
            }
        }
        CThreadHelper::c_AccessCriticalSection.Leave();
        if (!error.empty())
            return false;
    }
    if (Cancelled(cancel))
    {
        error = "cancelled";
        return false;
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
        CFailureProofStream sink(file);
        wxZipOutputStream zip(sink, -1, wxConvUTF8);
        for (const Item& item : items)
        {
            if (sink.HasFailed())
            {
                ok = false;
                break;
            }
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
        ok = zip.Close() && !sink.HasFailed() && ok;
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
        // The archive of an earlier run of today, if any, is still there.
        CLog::Error(wxString::Format("Unable to create backup file \"%s\": %s", path, error));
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
