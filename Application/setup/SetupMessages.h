#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <memory>
#include <utility>
#include <vector>

class wxBusyCursor;
class wxWindow;

// The message boxes of installation, import, backup and restore: the
// program's own boxes through the application services (so that tests
// answer them), with the busy cursor put aside while one is open. Titles
// and messages come translated. Without services nothing is shown and a
// question is answered No.
class CSetupMessages
{
public:
    static void Error(wxWindow* parent, const wxString& title, const wxString& message);
    static void Warning(wxWindow* parent, const wxString& title, const wxString& message);
    static void Information(wxWindow* parent, const wxString& title, const wxString& message);
    // "&Yes" (5103) or "&No" (5104).
    static int Question(wxWindow* parent, const wxString& title, const wxString& message);
    // A box with the caller's buttons (id, label); Cancel (5101) when it was
    // closed otherwise.
    static int Choice(wxWindow* parent, long iconStyle, const wxString& title, const wxString& message,
                      const std::vector<std::pair<int, wxString>>& buttons);
    // A list to choose from; the index chosen or -1.
    static int SingleChoice(wxWindow* parent, const wxString& message, const wxString& caption,
                            const wxArrayString& choices, int selection);

    // Shows the busy cursor while it lives, where there is a display.
    class Busy
    {
    public:
        Busy();
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        std::unique_ptr<wxBusyCursor> m_Cursor;
    };
};
