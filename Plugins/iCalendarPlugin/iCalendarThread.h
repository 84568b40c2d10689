#pragma once

#include "CalendarFileText.h"
#include "ThreadHelper.h"

#include <wx/thread.h>

#include <cstdint>
#include <string>
#include <unordered_map>

class CiCalendarHandler;
struct iCalendarSettings;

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

protected:
    ExitCode Entry() override;

private:
    enum eChange
    {
        CHANGE_WRITE,
        CHANGE_REMOVE,
    };
    // What this thread last read or wrote of an item: a digest of its bytes
    // and its LAST-MODIFIED (else DTSTAMP), keyed by UID and RECURRENCE-ID.
    struct Known
    {
        uint64_t digest;
        icaltimetype stamp;
    };
    static std::string KnownKey(const std::string& uid, const std::string& recurrenceId);
    static uint64_t Digest(const std::string& text);
    void Remember(const std::string& key, const std::string& text, icalcomponent* component);
    // Whether the file's copy of an item changed since this thread knew it
    // and is not older than what it knew: another program's newer copy.
    bool ChangedOutside(const std::string& key, const std::string& text, icalcomponent* fileCopy);
    // Logs the faults of a read or write and tells the user once about
    // faults not told before.
    void ReportFaults(const CCalendarFileText& file, const wxString& path);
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
    std::unordered_map<std::string, Known> m_Known;
    // The faults last told to the user, so that a reread does not tell
    // them again.
    wxString m_ReportedFaults;
};
