#pragma once

#include "BackupJob.h"

#include <wx/datetime.h>
#include <wx/string.h>

// The thread of the automatic backups: at most one runs at a time, so the
// desktop never waits for a backup. It only logs; it touches no window and
// no part of the store. The program's shut-down asks a running one to stop
// and waits for it (it then removes what it had begun to write).
class CBackupThread
{
public:
    // Starts the day's backup (CBackupJob::Organize); false, starting
    // nothing, while one still runs.
    static bool Start(const CBackupJob& job, const wxString& folder, int keep, bool replaceToday,
                      const wxDateTime& today);
    // Waits for a running backup, asking it to stop first when cancel is
    // set. True when none ran or the last one succeeded.
    static bool Wait(bool cancel);
};
