/*
 * Makes backup archives, finds the automatic ones in a folder and swaps the settings folder in a
 * path for a token and back. Both ways of backing up collect the job on the calling thread and
 * leave the writing to another: CreateBackup waits for it, OrganizeBackups hands it to
 * CBackupThread. The sorted keys of ScanBackups let GetLatestBackup take the last one.
 */
#include "BackupHelper.h"

#include "BackupJob.h"
#include "BackupThread.h"
#include "Clock.h"
#include "CoreServices.h"
#include "Log.h"
#include "Util.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace
{
const wxString c_Word = "Vantorelle2Backup";
const wxString c_Token = "%VTCONFIG%";

// "yyyymmdd-Vantorelle2Backup.zip": the names the program gives its
// automatic backups; its key is the date.
bool IsOwnBackupName(const wxString& name, int& key)
{
    // With the fixed length and ending matched, only the eight leading characters remain to be
    // checked: "20240131-Vantorelle2Backup.zip" gives the key 20240131.
    if (name.length() != 8 + 1 + c_Word.length() + 4 || name.Mid(8) != "-" + c_Word + ".zip")
        return false;
    long value = 0;
    for (size_t i = 0; i < 8; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    name.Left(8).ToLong(&value);
    key = static_cast<int>(value);
    return true;
}
} // namespace

wxArrayString CBackupHelper::CreateBackup(const wxString& path, bool* ok, wxString* reason)
{
    const CBackupJob job = CBackupJob::Collect();
    wxArrayString names;
    wxString error;
    bool written = false;
    // The work waits for the calendars' access lock, which a calendar's
    // worker may hold while it waits for the main thread: it never runs on
    // the main thread. The main thread keeps serving its queue meanwhile,
    // in a loop of its own, with the windows disabled.
    wxAppConsole* application = wxAppConsole::GetInstance();
    if (application && application->IsGUI() && wxThread::IsMain())
    {
        wxWindowDisabler disabled;
        wxBusyCursor busy;
        wxEventLoop loop;
        std::thread worker(
            [&]()
            {
                written = job.Write(path, names, error);
                // The exit is queued to the main thread, so it is not lost when the worker ends
                // before the loop runs. The loop must outlive this call, which refers to it.
                application->CallAfter([&loop]() { loop.ScheduleExit(); });
            });
        loop.Run();
        // The results are read only after the join, so they need no lock.
        worker.join();
    }
    else
    {
        std::thread worker([&]() { written = job.Write(path, names, error); });
        worker.join();
    }
    if (!written)
        CLog::Error(wxString::Format("Unable to create backup file \"%s\": %s", path, error));
    if (ok)
        *ok = written;
    if (reason)
        *reason = written ? wxString() : error;
    return names;
}

void CBackupHelper::OrganizeBackups(const wxString& folder, int keep, bool replaceToday)
{
    // Zero or less turns the automatic backup off: nothing is written and nothing deleted.
    if (keep <= 0)
        return;
    CBackupThread::Start(CBackupJob::Collect(), folder, keep, replaceToday, CClock::Now());
}

bool CBackupHelper::WaitForAutomaticBackup(bool cancel)
{
    return CBackupThread::Wait(cancel);
}

wxString CBackupHelper::ScanBackups(const wxString& folder, wxArrayInt& keys, CBackupMap& map)
{
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
    {
        CLog::Error(wxString::Format("Unable to open the backup folder: %s", folder));
        return wxString();
    }
    wxString base = folder;
    CUtil::AddPathSeparator(base);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
    {
        int key = 0;
        if (!IsOwnBackupName(name, key))
            continue;
        map[key] = base + name;
        keys.Add(key);
    }
    // As year, month and day fill fixed digits, numeric order is date order.
    std::sort(keys.begin(), keys.end());
    return c_Word;
}

wxString CBackupHelper::GetLatestBackup(const wxString& folder)
{
    wxArrayInt keys;
    CBackupMap map;
    ScanBackups(folder, keys, map);
    // No keys covers both a folder that cannot be opened and one without backups.
    return keys.empty() ? wxString() : map[keys.Last()];
}

wxString CBackupHelper::FixString(const wxString& text, bool toToken)
{
    ICoreServices* services = GetCoreServices();
    return FixString(text, toToken, services ? services->GetPath(PATH_SETTINGS) : wxString());
}

wxString CBackupHelper::FixString(const wxString& text, bool toToken, const wxString& settingsFolder)
{
    // Every text starts with an empty one, so without this check the token would be put before any
    // path.
    if (settingsFolder.empty())
        return text;
    if (toToken)
    {
        // With the folder "/home/u/vt/", "/home/U/vt/alarms.ini" becomes "%VTCONFIG%alarms.ini";
        // the rest keeps its case.
        if (text.Lower().StartsWith(settingsFolder.Lower()))
            return c_Token + text.Mid(settingsFolder.length());
        return text;
    }
    wxString result = text;
    result.Replace(c_Token, settingsFolder);
    return result;
}
