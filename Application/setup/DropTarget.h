#pragma once

#include "CalendarHandler.h"

#include <wx/arrstr.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/string.h>

class wxWindow;

// Takes a file that the user hands to the program (dropped on a skin
// window, named on the command line, sent by a second start) and puts it in
// place by its extension: a zipped skin (".vtskin") into the user's skins
// folder, a skin add-on (".vtskin-addon") merged into the skin it is for, a
// language package (".vtlang") unpacked into the user's locale folder, a
// calendar file imported into one of the user's calendars. A plain zip is
// refused.
//
// Everything runs on the main thread and is modal: each question runs its
// own loop, and the work itself shows the busy cursor.
class CDropTarget : public wxFileDropTarget
{
public:
    CDropTarget();
    ~CDropTarget() override;

    // Installs every dropped file in turn; the result of the last one.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

    // Installs or imports one file. The target names the installed file
    // (only its name counts; empty: the package's own name). Quiet leaves
    // out the closing message and its refresh offer, never a question or an
    // error. True when an import succeeded or the closing message was shown.
    static bool Install(const wxFileName& file, wxFileName target, bool quiet);

    // Imports the items of a calendar file, parsed by the handler (not
    // owned), into one writable calendar (asked for when several qualify).
    // False only when the handler could not read the file.
    static bool Import(CCalendarHandler* handler, const wxString& path, wxWindow* parent, bool quiet);

    // Merges the add-on into the zipped skin base and writes the result to
    // destination (which may be base itself); version is the skin version
    // the add-on was made for (empty: any). True when the destination was
    // replaced by the merged skin; otherwise it is as it was.
    static bool MergeFiles(const wxFileName& addon, const wxFileName& base, const wxFileName& destination,
                           const wxString& version);

    // The external programs of a merge; tests point them elsewhere (a path
    // that does not exist stands for a program that is not installed).
    static wxString c_PatchProgram;
    static wxString c_Dos2UnixProgram;
};
