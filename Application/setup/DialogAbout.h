#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

class CDownloadThread;

// The About window: the program's logo, name, version, build date, author,
// the translator of the active language, links and credits on an HTML page,
// and a button that checks the update server for a newer version. Modeless,
// at most one (found by its name "About"); it destroys itself when closed.
class CDialogAbout : public wxDialog
{
public:
    CDialogAbout();
    ~CDialogAbout() override;

    // The translator named in a catalogue source file (".po") as a mail
    // link; empty when the file cannot be read or names none.
    static wxString ExtractTranslator(const wxString& path);
    // The page the window shows, in the dark or the light colours.
    static wxString CreatePage(bool dark);

    // True while a version check runs.
    bool IsChecking() const { return m_Thread != nullptr; }

private:
    void OnUpdate(wxCommandEvent& event);
    void OnVersionDownloaded(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void StoreAndDestroy();

    // The running check's download; none while no check runs.
    CDownloadThread* m_Thread = nullptr;

    wxDECLARE_EVENT_TABLE();
};
