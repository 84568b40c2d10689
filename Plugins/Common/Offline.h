#pragma once

#include "CalendarHandler.h"

#include <wx/filename.h>
#include <wx/string.h>
#include <wx/vector.h>

#include <libical/ical.h>

#include <ctime>

// The local copy of a calendar kept on a server: its items in an iCalendar
// file of their own, each local change flagged as waiting for upload, and
// the merge that reconciles the copy with what a sync delivered.
//
// Threads: one store belongs to one calendar worker and is used on that
// thread only; it has no lock of its own.
class COffline
{
public:
    // Reads the file; a missing or unreadable file gives an empty store.
    explicit COffline(const wxString& fileName);
    // Saves what changed, then frees every component it holds.
    ~COffline();
    COffline(const COffline&) = delete;
    COffline& operator=(const COffline&) = delete;

    // Level bits as the logger's. "%s" takes a wide string, "%S" a narrow one.
    void Log(int level, const wchar_t* format, ...);

    // The UID, followed by "-" and the RECURRENCE-ID in iCalendar form when
    // the item is an overridden occurrence; empty without UID.
    static wxString GetFullID(icalcomponent* component);

    // Hands a clone of every stored item to the component store as coming
    // from the handler's calendar.
    void AddComponents(CCalendarHandler* handler);
    // Stores a clone flagged as waiting for upload. False when the item has
    // no UID.
    bool WriteComponent(icalcomponent* component);
    // Clears the upload flag of the stored copy (after a successful upload).
    bool RemovePendingStatus(icalcomponent* component);
    bool RemoveComponent(icalcomponent* component);
    bool RemoveComponent(const wxString& fullId);

    // Writes the file when something changed. A write that fails leaves the
    // old file whole, returns false and keeps the changes marked, so that
    // the next save (at the latest on destruction) tries again.
    bool SaveChanges(bool skipCompletedTasks);

    // Reconciles the copy with the server's items (by full id; not taken
    // over) and the items deleted on the server (not taken over). Fills the
    // upload and dropped lists.
    void MergeCalendars(CIcalComponentMap& online, CIcalComponentArray deleted, bool skipOfflinePass,
                        time_t lastSync);

    // Negative, 0 or positive as the first item's change time (LAST-MODIFIED,
    // else DTSTAMP) is before, equal to or after the second's.
    static int CompareComponents(icalcomponent* first, icalcomponent* second);

    // Owned by the store; filled by the last merge.
    const wxVector<icalcomponent*>& GetUploadList() const { return m_Upload; }
    const wxVector<icalcomponent*>& GetDroppedList() const { return m_Dropped; }

private:
    size_t CountStored() const;
    icalcomponent* Find(const wxString& fullId) const;
    void ClearLists();

    // Full id to stored item, owned. A merge may leave an entry with a null
    // component; such an entry is absent for every operation.
    CIcalComponentMap m_Components;
    wxVector<icalcomponent*> m_Upload;
    wxVector<icalcomponent*> m_Dropped;
    wxFileName m_File;
    bool m_Changed = false;
};
