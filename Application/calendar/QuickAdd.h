#pragma once

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include <libical/ical.h>

struct ComponentTemplate;

// Quick add: one line of free text such as "lunch with Ann tomorrow at 12:30
// for 1 hour @cafe #Private" becomes a new event or task. The vocabulary is
// English whatever the user-interface language; each recognised phrase is
// taken out of the text and what is left becomes the summary. The new item
// starts from the user's template named "quickadd" of its kind. Main thread
// only; no state between calls.
class CQuickAdd
{
public:
    // A new VEVENT or VTODO that the caller owns, or null when the text
    // holds nothing to add (no letter or digit, longer than MaxTextLength)
    // or names a time or date that does not exist ("25:61", "31.02.") or
    // that the file format library cannot write (a year after 3000).
    // `calendars` is emptied first and receives the names of the target
    // calendars (from "[name]" phrases, else from the template).
    static icalcomponent* ParseString(wxString text, wxArrayString& calendars);

    // Sets the clock of `time` from the texts ("7", "30", "pm"); its date
    // stays, its DATE flag and zone are cleared. Hours and minutes are not
    // range-checked here.
    static void CreateTime(wxString hour, wxString minute, wxString ampm, icaltimetype& time);

    // A new component with a fresh UID, DTSTAMP and LAST-MODIFIED and the
    // fields of the "quickadd" template of its kind; `calendars` receives
    // the template's calendars.
    static icalcomponent* CreateComponentFromTemplate(bool isEvent, const wxDateTime& start, bool allDay,
                                                      wxArrayString& calendars);

    // Longer texts are not a line typed by a user; they are refused rather
    // than scanned phrase by phrase.
    static constexpr size_t MaxTextLength = 4096;

private:
    // The one place that knows where templates live.
    static const ComponentTemplate* FindTemplate(bool isEvent);
    static void ApplyTemplate(icalcomponent* comp, const ComponentTemplate& preset, bool isEvent,
                              const wxDateTime& start, bool allDay, wxArrayString& calendars);
};
