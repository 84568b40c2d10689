/*
 * Lets the user pick what an alarm plays and try the sound out first. The three radio buttons hold
 * the choice themselves: SetChoice and GetChoice translate it to and from eAlarmChoice, and no
 * copy is kept. The setters, the browse prompt and the event handlers all end in UpdateControls,
 * which works out from the radios and the file field what can be used. Both previews go through
 * PlaySound, which takes nothing but WAV paths.
 */
#include "DialogAlarm.h"

#include "Config.h"
#include "CoreServices.h"
#include "EditorServices.h"
#include "Vantorelle.h"
#include "WindowAlarm.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

// clang-format off
wxBEGIN_EVENT_TABLE(CDialogAlarm, wxDialog)
    EVT_BUTTON(ID_BROWSE, CDialogAlarm::OnCustomBrowse)
    EVT_BUTTON(ID_CUSTOM_PREVIEW, CDialogAlarm::OnCustomPreview)
    EVT_BUTTON(ID_DEFAULT_PREVIEW, CDialogAlarm::OnDefaultPreview)
    EVT_RADIOBUTTON(ID_DEFAULT, CDialogAlarm::OnRadioButton)
    EVT_RADIOBUTTON(ID_CUSTOM, CDialogAlarm::OnRadioButton)
    EVT_RADIOBUTTON(ID_NONE, CDialogAlarm::OnRadioButton)
    EVT_TEXT(ID_FILE, CDialogAlarm::OnTextChanged)
wxEND_EVENT_TABLE()
// clang-format on

CDialogAlarm::CDialogAlarm(wxWindow* parent)
{
    // When the layout cannot be loaded an empty dialog is created under the same name. The lookups
    // below then give null, which is why the methods test their controls before using them.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "AlarmSound"))
        Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "AlarmSound");
    SetTitle(_("Choose Alarm") + " .:. " + CVantorelle::GetApplicationTitle());
    m_Default = dynamic_cast<wxRadioButton*>(FindWindow(ID_DEFAULT));
    m_Custom = dynamic_cast<wxRadioButton*>(FindWindow(ID_CUSTOM));
    m_None = dynamic_cast<wxRadioButton*>(FindWindow(ID_NONE));
    m_DefaultPreview = dynamic_cast<wxButton*>(FindWindow(ID_DEFAULT_PREVIEW));
    m_File = dynamic_cast<wxTextCtrl*>(FindWindow(ID_FILE));
    m_Browse = dynamic_cast<wxButton*>(FindWindow(ID_BROWSE));
    m_CustomPreview = dynamic_cast<wxButton*>(FindWindow(ID_CUSTOM_PREVIEW));
    UpdateControls();
}

// Without a configuration the path falls back to a relative one. UpdateControls and the default
// preview both ask here, so the button is enabled for the same path that it plays.
wxString CDialogAlarm::DefaultFile()
{
    CConfig* config = EditorConfig();
    return config ? config->m_DefaultAlarmFile.m_Value : wxString("resources/alarm.wav");
}

void CDialogAlarm::SetChoice(eAlarmChoice choice)
{
    if (m_Default)
        m_Default->SetValue(choice == ALARMCHOICE_DEFAULT);
    if (m_Custom)
        m_Custom->SetValue(choice == ALARMCHOICE_CUSTOM);
    if (m_None)
        m_None->SetValue(choice == ALARMCHOICE_NONE);
    UpdateControls();
}

// With no radio set, or with the radios missing, the answer is the default sound.
eAlarmChoice CDialogAlarm::GetChoice() const
{
    if (m_Custom && m_Custom->GetValue())
        return ALARMCHOICE_CUSTOM;
    if (m_None && m_None->GetValue())
        return ALARMCHOICE_NONE;
    return ALARMCHOICE_DEFAULT;
}

void CDialogAlarm::EnableCustom(bool enable)
{
    // Custom and None are switched off together, so the default is the one choice left. It is also
    // selected, since a disabled radio could otherwise still hold the choice that GetChoice
    // returns.
    for (wxRadioButton* radio : {m_Custom, m_None})
        if (radio)
            radio->Enable(enable);
    if (!enable && m_Default)
        SetChoice(ALARMCHOICE_DEFAULT);
    UpdateControls();
}

void CDialogAlarm::UpdateControls()
{
    const bool custom = m_Custom && m_Custom->GetValue();
    if (m_Browse)
        m_Browse->Enable(custom);
    if (m_File)
        m_File->Enable(custom);
    // The custom preview needs a path as well as the choice. OnTextChanged brings control back
    // here, so typing the first character enables the button and clearing the field disables it.
    if (m_CustomPreview)
        m_CustomPreview->Enable(custom && m_File && !m_File->GetValue().empty());
    if (m_DefaultPreview)
        m_DefaultPreview->Enable(m_Default && m_Default->GetValue() && !DefaultFile().empty());
}

wxString CDialogAlarm::GetCustomFile() const
{
    return m_File ? m_File->GetValue() : wxString();
}

void CDialogAlarm::SetCustomFile(const wxString& path)
{
    // ChangeValue sends no text event, so OnTextChanged does not run and the preview button has to
    // be updated by the call below.
    if (m_File)
        m_File->ChangeValue(path);
    UpdateControls();
}

void CDialogAlarm::OnCustomBrowse(wxCommandEvent&)
{
    CConfig* config = EditorConfig();
    ICoreServices* services = GetCoreServices();
    // The toolkit's own prompt.
    wxString path;
    if (services && services->ShowFileDialog(this,
                                             {wxString(), wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                                              config ? config->GetDefaultPath("AlarmFile") : wxString(), wxString(),
                                              _("All files (*.*)|*.*")},
                                             path))
    {
        // Reached when the prompt returned a file. A cancelled prompt leaves both the field and
        // the remembered folder as they were.
        if (m_File)
            m_File->ChangeValue(path);
        if (config)
            config->SetDefaultPath("AlarmFile", wxFileName(path).GetPath());
    }
    UpdateControls();
}

void CDialogAlarm::OnCustomPreview(wxCommandEvent&)
{
    PlaySound(GetCustomFile(), this);
}

void CDialogAlarm::OnDefaultPreview(wxCommandEvent&)
{
    PlaySound(DefaultFile(), this);
}

void CDialogAlarm::OnRadioButton(wxCommandEvent&)
{
    UpdateControls();
}

void CDialogAlarm::OnTextChanged(wxCommandEvent&)
{
    UpdateControls();
}

bool CDialogAlarm::PlaySound(const wxString& path, wxWindow* parent)
{
    if (path.empty())
        return false;
    // The path may come from calendar data: it is played, never started.
    if (!wxFileName(path).GetExt().IsSameAs("wav", false))
    {
        if (ICoreServices* services = GetCoreServices())
            services->ShowWarning(parent, _("Unable to play the sound."),
                                  wxString::Format(_("Only WAV sound files can be played:\n%s"), path));
        return false;
    }
    IAlarmSoundSink* sink = CWindowAlarm::GetSoundSink();
    if (!sink)
        return false;
    // A sound still playing, such as an earlier preview, is stopped before the new one starts.
    sink->Stop();
    return sink->Play(CWindowAlarm::ResolveSoundFile(path), false);
}
