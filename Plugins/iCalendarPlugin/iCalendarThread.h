#pragma once

#include "CalendarFileText.h"
#include "ThreadHelper.h"

#include <wx/thread.h>

#include <libical/ical.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

class CiCalendarHandler;
struct iCalendarSettings;

// What a calendar's worker last read or wrote of each item: a digest of its
// bytes and its LAST-MODIFIED (else DTSTAMP), found by the item's UID and
// RECURRENCE-ID (compared exactly). A read of the whole file fills it anew.
// Kept for every item of the calendar for as long as the calendar is open,
// so it is compact: one 24-byte entry per item, the keys' texts one after
// another in one block, and an array of entry numbers to find them by hash.
class CKnownItems
{
public:
    struct Known
    {
        uint64_t digest = 0;
        icaltimetype stamp = icaltime_null_time();
    };

    void Clear();
    // Room for `items` items whose keys take `keyBytes` bytes in all.
    void Reserve(size_t items, size_t keyBytes);
    // Sets what is known of the item, replacing what was known of it.
    void Set(std::string_view uid, std::string_view recurrenceId, const Known& known);
    // False when nothing is known of the item. With `entry`, the number of
    // the item's entry goes there (below Entries()).
    bool Find(std::string_view uid, std::string_view recurrenceId, Known& known, size_t* entry = nullptr) const;
    void Erase(std::string_view uid, std::string_view recurrenceId);
    size_t Size() const { return m_Entries.size() - m_Erased; }
    // How many entries there are, erased ones included.
    size_t Entries() const { return m_Entries.size(); }
    // Calls visit(uid, recurrenceId, entry) for every item known.
    template <typename Visit>
    void ForEach(Visit visit) const
    {
        for (size_t i = 0; i < m_Entries.size(); i++)
        {
            const Entry& entry = m_Entries[i];
            if (entry.keyLength & c_Erased)
                continue;
            const std::string_view key(m_Keys.data() + entry.keyAt, entry.keyLength);
            const size_t feed = key.rfind('\n'); // a RECURRENCE-ID's key has no line feed
            visit(key.substr(0, feed), key.substr(feed + 1), i);
        }
    }

private:
    struct Entry
    {
        uint64_t digest;
        uint64_t stamp; // see PackStamp
        uint32_t keyAt; // in m_Keys: the UID, a line feed, the RECURRENCE-ID
        uint32_t keyLength; // with c_Erased set when the entry is erased
    };
    static constexpr uint32_t c_Erased = 0x80000000u;
    static uint64_t HashOf(std::string_view uid, std::string_view recurrenceId);
    uint64_t HashOf(const Entry& entry) const;
    static bool Fits(size_t items, size_t slots) { return items * 10 <= slots * 7; }
    bool Matches(const Entry& entry, std::string_view uid, std::string_view recurrenceId) const;
    // The slot of the item's entry, or the free slot where it would go.
    size_t Probe(uint64_t hash, std::string_view uid, std::string_view recurrenceId) const;
    // Builds the slots anew for `items` entries, leaving erased ones out.
    void Rebuild(size_t items);
    // A time of the kinds StampOf gives (UTC or floating) in 64 bits and back.
    static uint64_t PackStamp(const icaltimetype& stamp);
    static icaltimetype UnpackStamp(uint64_t packed);

    std::vector<Entry> m_Entries;
    // Entry numbers plus one (0: free), a power of two of them, probed
    // linearly from the key's hash; at most 70% of them in use.
    std::vector<uint32_t> m_Slots;
    std::string m_Keys;
    size_t m_Erased = 0;
};

// The worker thread of one iCalendar calendar: reads the calendar file into
// the component store, and merges written and removed items into it.
//
// A changed calendar file is never rewritten in place: the new contents go
// to the working file (the calendar file's name followed by "-bak") in the
// same folder, which is synced and then renamed over the calendar file in
// one step. Whenever the program stops, the calendar file is the old one or
// the new one, whole.
//
// Reading and writing see the file through one cut (CCalendarFileText): a
// file whose structure is not clean is read as far as it can be, reported,
// and not written until it reads clean again. An item that another program
// changed since this thread last read or wrote it is not overwritten: the
// other program's copy is kept and handed to the store.
class CiCalendarThread : public wxThread, public CThreadHelper
{
public:
    // Takes the settings over.
    CiCalendarThread(CiCalendarHandler* handler, iCalendarSettings* settings);
    ~CiCalendarThread() override;

    unsigned int Initialize(COffline* offline, bool refresh) override;
    unsigned int Finalize() override;
    unsigned int ReadItems(COffline* offline, const icaltimetype& lastRead, bool refresh) override;
    unsigned int WriteItems(const CIcalComponentArray& components, COffline* offline) override;
    unsigned int RemoveItems(const CIcalComponentArray& components) override;
    unsigned int WriteItems(icalcomponent* component, COffline* offline) override;
    unsigned int RemoveItems(icalcomponent* component) override;

    // Brings the new component's attachment file into the attachment folder
    // (see the source); changed tells whether the component was changed.
    bool UpdateAttachment(const wxString& folder, icalcomponent* stored, icalcomponent* component,
                          bool& changed);
    void RemoveAttachments(const wxString& folder, icalcomponent* component);

    // The calendar file made absolute (relative names against the settings
    // folder).
    wxString GetCalendarPath() const;

    // File name of an attachment copy: the attached file's name, "~" and the
    // item's UID, with nothing that could lead out of the folder.
    static wxString AttachmentFileName(const wxString& fullName, const wxString& uid);
    // A fault of a calendar file as the user reads it.
    static wxString DescribeFault(const CCalendarFileText::Fault& fault);
    // The TZIDs that the item's times (its own and its sub-components')
    // refer to, appended in the order met, each once.
    static void CollectTzids(icalcomponent* component, std::vector<std::string>& tzids);
    // A VTIMEZONE for a TZID that an item uses: the registered zone's
    // definition under that very TZID, so that the reference resolves and
    // the item keeps the name it gives. Null when no zone of that name is
    // known; the caller frees it.
    static icalcomponent* ZoneDefinition(const std::string& tzid);

    // A file's size and modification time: what tells one state of a
    // file from another, as the file monitor tells them apart.
    struct FileState
    {
        long long size = -1;
        long long seconds = 0;
        long nanoseconds = 0;
        bool operator==(const FileState& other) const
        {
            return size == other.size && seconds == other.seconds && nanoseconds == other.nanoseconds;
        }
    };
    // False when the file cannot be looked at.
    static bool StateOf(const wxString& path, FileState& state);

protected:
    ExitCode Entry() override;

private:
    enum eChange
    {
        CHANGE_WRITE,
        CHANGE_REMOVE,
    };
    static uint64_t Digest(std::string_view text);
    void Remember(std::string_view uid, std::string_view recurrenceId, std::string_view text,
                  icalcomponent* component);
    // The same with the Digest of the text.
    void Remember(std::string_view uid, std::string_view recurrenceId, uint64_t digest, icalcomponent* component);
    // Whether the file's copy of an item (its bytes) changed since this
    // thread knew it; `known` is then what it knew.
    bool ChangedOutside(std::string_view uid, std::string_view recurrenceId, std::string_view text,
                        CKnownItems::Known& known) const;
    // The same with the Digest of the bytes.
    bool ChangedOutside(std::string_view uid, std::string_view recurrenceId, uint64_t digest,
                        CKnownItems::Known& known) const;
    // Whether such a changed copy is not older than what the thread knew:
    // another program's newer copy, which is kept.
    static bool NotOlder(icalcomponent* fileCopy, const CKnownItems::Known& known);
    // What a read after another program changed the file reads again: the
    // UIDs of the series with an item that is new, changed or gone, and the
    // keys (UID, RECURRENCE-ID key) of the items gone, which leave the store
    // (see ReadItems). False when so much changed that the file is to be
    // read whole instead.
    bool PlanReread(const CCalendarFileText& file, std::unordered_set<std::string>& touched,
                    std::vector<std::pair<std::string, std::string>>& removed) const;
    // Logs the faults of a read or write of the file in that state, and
    // tells the user of them once per state of the file: again only when
    // the file changed and still does not read clean.
    void ReportFaults(const CCalendarFileText& file, const wxString& path, const FileState& state);
    // Tells the user the message unless the user was told of the file in
    // that state already. The memory is the process's: a settings refresh
    // makes the calendars' handlers and threads anew.
    static bool FirstToldOf(const wxString& path, const FileState& state);
    // The file reads clean (or is gone): its next fault is news again.
    static void ForgetTold(const wxString& path);
    // The program itself changed a file whose faults the user was told of
    // (the damaged items it keeps as they are): that is no news either.
    static void ToldOfNewState(const wxString& path, const FileState& state);
    // A change the file cannot take as it cannot be read: the user learns
    // which items were not saved, the editors waiting for them that they
    // failed, and the store is read anew from the file, so that it shows
    // what the file holds.
    unsigned int RefuseUnreadable(const CIcalComponentArray& components, bool writing,
                                  const wxArrayString& uids);
    unsigned int ChangeFile(const CIcalComponentArray& components, eChange change);
    // Posts "Write error!" and the text to the user.
    void PostError(const wxString& text);
    // Writes the text to the working file, syncs it and renames it over the
    // calendar file; false with the reason in error when anything fails, the
    // calendar file then being untouched.
    bool ReplaceFile(const wxString& path, const std::string& text, wxString& error);

    CiCalendarHandler* m_Handler;
    iCalendarSettings* m_FileSettings;
    bool m_FailureShown = false;
    CKnownItems m_Known;
    // Whether a read handed the store what m_Known describes.
    bool m_HasRead = false;
};
