#pragma once

#include "ThreadHelper.h"

#include <wx/thread.h>

#include <string>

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

protected:
    ExitCode Entry() override;

private:
    enum eChange
    {
        CHANGE_WRITE,
        CHANGE_REMOVE,
    };
    unsigned int ChangeFile(const CIcalComponentArray& components, eChange change);
    // Posts "Write error!" and the text to the user.
    void PostError(const wxString& text);
    // Writes the text to the working file, syncs it and renames it over the
    // calendar file; false (logged) when anything fails, the calendar file
    // then being untouched.
    bool ReplaceFile(const wxString& path, const std::string& text, bool exists, wxString& error);

    CiCalendarHandler* m_Handler;
    iCalendarSettings* m_FileSettings;
    bool m_FailureShown = false;
};
