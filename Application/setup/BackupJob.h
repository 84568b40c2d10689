#pragma once

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include <atomic>
#include <vector>

// One backup archive to write: what it holds, gathered on the main thread
// from the running program, and the work of writing it, done on a worker
// thread.
//
// The archive holds the settings file, the state files beside it and every
// calendar's file with the files of its attachments folder; each entry's
// comment records where the file came from ("VT:" and the path, the
// settings folder written as "%VTCONFIG%"), so that a restore can put it
// back. A calendar's files are copied aside while no calendar does its
// storage work (the calendars' access lock), so the archive holds them as
// one consistent state; the archive is then packed from that copy, with
// the lock released. The archive is written to a working file and renamed
// into place once it is whole; it is readable by the user alone.
class CBackupJob
{
public:
    struct Calendar
    {
        wxString m_Name;
        // The file to back up, absolute.
        wxString m_File;
    };

    // From the running program: its settings folder and, in the store's
    // order, each calendar whose handler names a backup file. Main thread.
    static CBackupJob Collect();
    // The same from a settings file that is not loaded (one a restore just
    // wrote): the file calendars it configures.
    static CBackupJob CollectFrom(const wxString& settingsFile, const wxString& settingsFolder);

    // Writes the archive at path; names receives the stored files' names
    // (settings, state files, calendar files; no attachments). Never on the
    // main thread: it waits for the calendars' access lock. False, with the
    // reason, when the archive was not written (an archive already at the
    // path is then left as it was); a cancel request ends it early.
    bool Write(const wxString& path, wxArrayString& names, wxString& error,
               const std::atomic<bool>* cancel = nullptr) const;

    // The automatic backup of the day in the folder: today's archive
    // ("yyyymmdd-Vantorelle2Backup.zip") is written, then the oldest of the
    // program's own automatic backups are deleted so that keep of those
    // that were there stay beside it. With replaceToday false an archive of
    // today is left as it is and nothing else happens. Files of other names
    // are never touched. Not on the main thread.
    bool Organize(const wxString& folder, int keep, bool replaceToday, const wxDateTime& today,
                  const std::atomic<bool>* cancel = nullptr) const;

    // The folder name of a calendar's entries: its name with "%", the
    // separators and ":" written as "%" and two hex digits, and so a
    // leading "~" or "." (a name like "~Private", "1: Meetings" or "..");
    // so every entry name is a plain relative one. EntryNameAsWritten gives
    // an entry's name with its first part read back that way (archives
    // written before names were encoded read back as they are, except for
    // a "%" followed by two hex digits).
    static wxString EntryFolderName(const wxString& calendarName);
    static wxString EntryNameAsWritten(const wxString& entryName);

    wxString m_SettingsFolder; // ends with "/"
    std::vector<Calendar> m_Calendars;
};
