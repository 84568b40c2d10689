#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/string.h>

class wxWindow;

// An automatic backup's date key (yyyymmdd) to its full path.
WX_DECLARE_HASH_MAP(int, wxString, wxIntegerHash, wxIntegerEqual, CBackupMap);

// Backup archives of the settings, the state files and the calendars (with
// their attachments), and their restore.
//
// The manager window's Backup and Restore menus, the script functions and
// the start-up checks call these on the main thread. A backup's work runs
// on a worker thread (see CBackupJob): CreateBackup waits for it behind the
// busy cursor with the program's windows disabled; the automatic backup of
// the day does not wait at all.
class CBackupHelper
{
public:
    CBackupHelper() = delete;

    // Writes a backup archive to path. The result lists the stored files
    // (settings, state files, calendar files; no attachments); ok (when
    // given) tells whether the archive was written, reason why not. On
    // failure a file that was at the path stays as it was.
    static wxArrayString CreateBackup(const wxString& path, bool* ok = nullptr, wxString* reason = nullptr);

    // The automatic backup of the day: today's archive in the folder, the
    // oldest beyond keep deleted (see CBackupJob::Organize). Starts the work
    // on a worker thread and returns at once; while one runs a new request
    // is dropped. replaceToday false keeps an archive written earlier today
    // (a start whose settings were reset or lost must not replace the last
    // good ones).
    static void OrganizeBackups(const wxString& folder, int keep, bool replaceToday = true);
    // Waits for a running automatic backup; with cancel it is asked to stop
    // first (it then removes what it wrote). True when none was running or
    // it succeeded.
    static bool WaitForAutomaticBackup(bool cancel = false);

    // The program's own automatic backups in the folder
    // ("yyyymmdd-Vantorelle2Backup.zip"): their date keys, ascending, and
    // the path of each. The word "Vantorelle2Backup", or an empty text when
    // the folder cannot be opened.
    static wxString ScanBackups(const wxString& folder, wxArrayInt& keys, CBackupMap& map);
    // The newest automatic backup; empty when there is none.
    static wxString GetLatestBackup(const wxString& folder);

    // Writes the settings folder at the start of a path as "%VTCONFIG%"
    // (toToken, without regard to case), or the token back as the folder.
    static wxString FixString(const wxString& text, bool toToken);
    static wxString FixString(const wxString& text, bool toToken, const wxString& settingsFolder);

    // Puts the files of a backup archive back where they came from: only
    // into the settings folder (its settings and state files, calendar files
    // and their attachments) and to the configured calendars' files and
    // attachment folders. Every other entry's name is appended to leftovers
    // (with a line feed). With a parent the user is asked before a file is
    // replaced and told of failures; without one (a script) nothing is
    // asked. Each file is replaced only once its entry was read back whole.
    // False when the archive was refused or a file could not be written
    // (with a parent: the user was told). written (when given) gets the
    // number of files written back.
    static bool RestoreBackup(wxWindow* parent, const wxString& archive, wxString& leftovers,
                              int* written = nullptr);
    // Writes the settings file of a backup archive to target; the old file
    // stays until the new one is whole. True when it was written.
    static bool ExtractBackedUpSettings(const wxString& archive, const wxString& target);
    // Lets the user pick one of the automatic backups and restores the
    // settings file from it; false when there was none or the user
    // cancelled.
    static bool ExtractBackedUpSettings();
};
