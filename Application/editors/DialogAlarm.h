#pragma once

#include "AlarmControl.h"

#include <wx/dialog.h>

class wxButton;
class wxRadioButton;
class wxTextCtrl;

// The small modal dialog in which the user chooses what one alarm row
// plays: the default alarm sound, a sound file of the user's choice, or
// nothing; both sounds can be heard first. Made from the layout
// "AlarmSound" (so the window is named "AlarmSound", by which a closing
// editor finds and ends it). Opened only by CDialogComponent's
// ChooseAlarmSound, which presets it from the row and reads it back.
//
// Only WAV files are played (through the alarm window's sound player); a
// path of another kind is refused with a message and never run as a
// command, since alarm sounds can come from calendar data.
class CDialogAlarm : public wxDialog
{
public:
    enum
    {
        ID_DEFAULT = 1000,
        ID_CUSTOM = 1001,
        ID_NONE = 1002,
        ID_DEFAULT_PREVIEW = 1004,
        ID_FILE = 1005,
        ID_BROWSE = 1006,
        ID_CUSTOM_PREVIEW = 1007,
    };

    explicit CDialogAlarm(wxWindow* parent);

    void SetChoice(eAlarmChoice choice);
    eAlarmChoice GetChoice() const;
    // Off: only the default sound can be chosen (and is).
    void EnableCustom(bool enable);
    void UpdateControls();
    wxString GetCustomFile() const;
    void SetCustomFile(const wxString& path);

    // Plays a WAV file through the alarm sound player; any other path is
    // refused with a message. An empty path does nothing. True when the
    // sound was handed to the player.
    static bool PlaySound(const wxString& path, wxWindow* parent);

private:
    void OnCustomBrowse(wxCommandEvent& event);
    void OnCustomPreview(wxCommandEvent& event);
    void OnDefaultPreview(wxCommandEvent& event);
    void OnRadioButton(wxCommandEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    static wxString DefaultFile();

    wxRadioButton* m_Default = nullptr;
    wxRadioButton* m_Custom = nullptr;
    wxRadioButton* m_None = nullptr;
    wxButton* m_DefaultPreview = nullptr;
    wxTextCtrl* m_File = nullptr;
    wxButton* m_Browse = nullptr;
    wxButton* m_CustomPreview = nullptr;

    wxDECLARE_EVENT_TABLE();
};
