#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>

// Hands links, files and folders to the desktop's default programs through
// `xdg-open`, started with an argument array (never through a shell), so
// that nothing in a link or a file name can change what is run.
//
// The checks here are the ones every caller needs: only web and mail links
// leave the program as links, and only existing files that cannot run by
// themselves are opened. A file that is executable, or a ".desktop" entry
// (which xdg-open would launch), is refused.
class COpener
{
public:
    enum eResult
    {
        OPEN_STARTED = 0, // the opener was started
        OPEN_REFUSED = 1, // the target is not one that may be opened
        OPEN_FAILED = 2,  // the opener could not be started
    };

    // Receives the argument array (program first) and starts it; returns
    // false when the program could not be started.
    using ProcessSink = std::function<bool(const wxArrayString& argv)>;

    // An http, https or mailto link (scheme in any case).
    static eResult OpenURL(const wxString& url);
    // An existing regular file, neither executable nor a ".desktop" file.
    static eResult OpenFile(const wxString& path);
    // An existing folder, or the folder that holds an existing file.
    static eResult ShowFolder(const wxString& path);

    // True for the link schemes that OpenURL accepts.
    static bool IsAllowedURL(const wxString& url);
    // The absolute, resolved path of a file that OpenFile accepts, or an
    // empty text.
    static wxString GetOpenableFile(const wxString& path);

    // Starts a program (argv[0], found on the PATH) with its arguments, each
    // one word, without a shell and without waiting; through the same
    // starter as the opener. False when it could not be started.
    static bool StartProgram(const wxArrayString& argv);

    // Replaces the starter of external programs; an empty sink restores the
    // real one. Tests record the argument arrays instead of running them.
    static void SetProcessSink(ProcessSink sink);

private:
    static eResult Run(const wxString& target);
};
