// The editor's alarm rows: built and removed at run time under the
// add-alarm button, their limits by the chosen calendars, the sound
// chooser, and the rows as the item's VALARMs and back. The row builder,
// the removal, the sound chooser call and the VALARM writer are shared
// with the bulk change dialog.
#include "DialogComponent.h"

#include "AlarmManager.h"
#include "AlarmRules.h"
#include "CalendarManager.h"
#include "Config.h"
#include "DialogAlarm.h"
#include "EditorServices.h"
#include "ShellApplication.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace
{
// The sizer a row goes into: the parent's own, or the one that holds the
// parent.
wxSizer* TargetSizer(wxWindow* parent, bool ownSizer)
{
    if (!parent)
        return nullptr;
    return ownSizer ? parent->GetSizer() : parent->GetContainingSizer();
}

wxBitmap ButtonBitmap(const wxImage& image, const wxSize& size)
{
    if (image.IsOk())
        return wxBitmap(image);
    // Without its picture the button still has a face of its size.
    wxBitmap empty(size.GetWidth() - 8, size.GetHeight() - 8);
    return empty;
}

void SetSoundTooltip(AlarmControl* row)
{
    if (!row->m_SoundButton)
        return;
    row->m_SoundButton->SetToolTip(row->m_SoundFile.empty() ? _("Set alarm sound")
                                                            : _("Current alarm: ") + row->m_SoundFile);
}

AlarmControl* FindRow(CAlarmControlArray& rows, wxObject* object)
{
    for (AlarmControl* row : rows)
        if (object == row->m_RemoveButton || object == row->m_SoundButton || object == row->m_Amount ||
            object == row->m_Unit || object == row->m_Type)
            return row;
    return nullptr;
}
} // namespace

// ---- shared with the bulk change dialog ----

AlarmControl* CDialogComponent::CreateNewAlarm(wxWindow* parent, int amount, int unit, eAlarmType type,
                                               const wxString& sound, bool task, const wxImage& removeImage,
                                               const wxImage& soundImage, int index, bool silent, bool ownSizer)
{
    wxSizer* target = TargetSizer(parent, ownSizer);
    if (!target)
        return nullptr;
    // The controls belong to the window whose sizer places them (a window
    // placed by another window's sizer is not moved with it).
    wxWindow* owner = target->GetContainingWindow() ? target->GetContainingWindow() : parent;
    const wxString after = task ? _("before the task is due.") : _("before the event starts.");

    AlarmControl* row = new AlarmControl;
    // GTK draws a button's frame around its picture: a button of exactly
    // 20 x 20 pixels would hide the picture, so the button fits it.
    row->m_RemoveButton = new wxBitmapButton(owner, ID_REMOVE_ALARM, ButtonBitmap(removeImage, wxSize(20, 20)),
                                             wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    row->m_RemoveButton->SetToolTip(_("Remove alarm"));
    row->m_Label = new wxStaticText(owner, wxID_ANY, _("Alarm") + ":");
    row->m_Amount = new wxSpinCtrl(owner, ID_ALARM_AMOUNT, wxString::Format("%i", amount), wxDefaultPosition,
                                   wxDefaultSize, wxSP_ARROW_KEYS | wxALIGN_RIGHT, -999, 999, amount, "wxSpinCtrl");
    // At least 100 pixels; GTK's buttons beside the number need more.
    row->m_Amount->SetMinSize(wxSize(std::max(100, row->m_Amount->GetBestSize().GetWidth()), -1));
    const wxString units[] = {_("Minutes"), _("Hours"), _("Days")};
    row->m_Unit = new wxComboBox(owner, ID_ALARM_UNIT, wxString(), wxDefaultPosition, wxSize(125, -1), 3, units,
                                 wxCB_READONLY);
    row->m_Unit->SetSelection(std::max(0, std::min(unit, 2)));
    wxStaticText* text = new wxStaticText(owner, wxID_ANY, after);
    row->m_SoundButton = new wxBitmapButton(owner, ID_ALARM_SOUND, ButtonBitmap(soundImage, wxSize(36, 32)),
                                            wxDefaultPosition, wxSize(36, 32));
    const wxString types[] = {_("Alert"), _("Email"), _("SMS")};
    row->m_Type = new wxComboBox(owner, ID_ALARM_TYPE, wxString(), wxDefaultPosition, wxSize(100, -1), 3, types,
                                 wxCB_READONLY);
    row->m_Type->SetSelection(std::max(0, std::min(static_cast<int>(type), 2)));
    row->m_SoundFile = sound;
    row->m_Silent = silent;
    SetSoundTooltip(row);

    wxBoxSizer* line = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* control : {static_cast<wxWindow*>(row->m_RemoveButton), static_cast<wxWindow*>(row->m_Label),
                              static_cast<wxWindow*>(row->m_Amount), static_cast<wxWindow*>(row->m_Unit),
                              static_cast<wxWindow*>(text), static_cast<wxWindow*>(row->m_SoundButton),
                              static_cast<wxWindow*>(row->m_Type)})
        line->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    const size_t count = target->GetItemCount();
    const size_t position =
        ownSizer ? std::min(static_cast<size_t>(std::max(index, 0)), count) : (count > 0 ? count - 1 : 0);
    target->Insert(position, line, 0, wxEXPAND | wxALL, 0);
    if (parent->GetParent())
        parent->GetParent()->Layout();
    owner->Layout();
    EnableAlarmControls(row->m_Type, true);
    return row;
}

void CDialogComponent::RemoveAlarm(wxWindow* parent, CAlarmControlArray& rows, AlarmControl* row, bool ownSizer)
{
    wxSizer* target = TargetSizer(parent, ownSizer);
    if (!parent || !row || !target)
        return;
    CAlarmControlArray::iterator found = std::find(rows.begin(), rows.end(), row);
    if (found != rows.end())
        rows.erase(found);
    wxSizer* line = row->m_Amount ? row->m_Amount->GetContainingSizer() : nullptr;
    if (line)
    {
        // Every window of the row, the text between unit and sound too.
        std::vector<wxWindow*> windows;
        for (wxSizerItem* item : line->GetChildren())
            if (item->GetWindow())
                windows.push_back(item->GetWindow());
        for (wxWindow* window : windows)
            window->Destroy();
        target->Remove(line);
    }
    if (parent->GetParent())
        parent->GetParent()->Layout();
    delete row;
}

bool CDialogComponent::ChooseAlarmSound(wxObject* button, CAlarmControlArray& rows, wxWindow* parent,
                                        bool customAllowed)
{
    AlarmControl* row = nullptr;
    for (AlarmControl* each : rows)
        if (each->m_SoundButton == button)
            row = each;
    if (!row)
        return false;
    CDialogAlarm dialog(parent);
    dialog.Centre();
    dialog.SetCustomFile(row->m_SoundFile);
    dialog.SetChoice(!row->m_SoundFile.empty() ? ALARMCHOICE_CUSTOM
                     : row->m_Silent           ? ALARMCHOICE_NONE
                                               : ALARMCHOICE_DEFAULT);
    dialog.EnableCustom(customAllowed);
    const bool confirmed = dialog.ShowModal() == wxID_OK;
    if (confirmed)
    {
        switch (dialog.GetChoice())
        {
        case ALARMCHOICE_CUSTOM:
            row->m_SoundFile = dialog.GetCustomFile();
            row->m_Silent = false;
            break;
        case ALARMCHOICE_NONE:
            row->m_SoundFile.clear();
            row->m_Silent = true;
            break;
        default:
            row->m_SoundFile.clear();
            row->m_Silent = false;
            break;
        }
    }
    SetSoundTooltip(row);
    return confirmed;
}

void CDialogComponent::EnableAlarmControls(wxComboBox* type, bool enable)
{
    wxSizer* line = type ? type->GetContainingSizer() : nullptr;
    if (!line)
        return;
    for (wxSizerItem* item : line->GetChildren())
    {
        wxWindow* window = item->GetWindow();
        if (window && window != type && window->GetId() != ID_REMOVE_ALARM)
            window->Enable(enable);
    }
}

void CDialogComponent::ResetAlarmAcknowledgement(icalcomponent* item, icaltimezone* zone)
{
    IShellApplication* application = GetShellApplication();
    CAlarmManager* alarms = application ? application->GetAlarmManager() : nullptr;
    if (!alarms || !item)
        return;
    alarms->SetAlarmDismissTime(wxInvalidDateTime, item, zone);
    alarms->SetAlarmSnoozeTime(wxInvalidDateTime, CUtil::GetGUID(item));
}

void CDialogComponent::CreateAlarms(icalcomponent* item, CAlarmControlArray& rows, bool resetAcknowledgement,
                                    bool limitTo28Days, icaltimezone* zone)
{
    if (!item)
        return;
    for (icalcomponent* alarm = icalcomponent_get_first_component(item, ICAL_VALARM_COMPONENT); alarm;)
    {
        icalcomponent* next = icalcomponent_get_next_component(item, ICAL_VALARM_COMPONENT);
        icalcomponent_remove_component(item, alarm);
        icalcomponent_free(alarm);
        alarm = next;
    }
    if (resetAcknowledgement)
        ResetAlarmAcknowledgement(item, zone);
    const bool task = icalcomponent_isa(item) == ICAL_VTODO_COMPONENT;
    for (AlarmControl* row : rows)
    {
        // A row the user left alone is the alarm it was read from.
        if (row->m_Original && !row->m_Touched)
        {
            icalcomponent_add_component(item, icalcomponent_new_clone(row->m_Original));
            continue;
        }
        const int amount = row->m_Amount ? row->m_Amount->GetValue() : 0;
        const int unit = row->m_Unit ? row->m_Unit->GetSelection() : AlarmRules::UNIT_MINUTES;
        const int type = row->m_Type ? row->m_Type->GetSelection() : ALARMTYPE_ALERT;
        icalcomponent_add_component(item, AlarmRules::NewAlarm(amount, unit, type, row->m_SoundFile, row->m_Silent,
                                                               limitTo28Days, task));
    }
}

// ---- the editor's rows ----

void CDialogComponent::CreateNewAlarm(int amount, int unit, eAlarmType type, const wxString& sound, bool silent)
{
    if (!m_AddAlarm || !m_AddAlarm->IsEnabled())
        return;
    AlarmControl* row = CreateNewAlarm(m_AddAlarm->GetParent(), amount, unit, type, sound, m_IsTodo, m_RemoveImage,
                                       m_SpeakerImage, static_cast<int>(m_Alarms.size()), silent, false);
    if (!row)
        return;
    wxWindow* previous = m_AddAlarm->GetParent();
    for (wxWindow* control : {static_cast<wxWindow*>(row->m_RemoveButton), static_cast<wxWindow*>(row->m_Amount),
                              static_cast<wxWindow*>(row->m_Unit), static_cast<wxWindow*>(row->m_SoundButton),
                              static_cast<wxWindow*>(row->m_Type)})
    {
        if (control->GetParent() == previous->GetParent())
            control->MoveAfterInTabOrder(previous);
        previous = control;
    }
    row->m_RemoveButton->Bind(wxEVT_BUTTON, &CDialogComponent::OnRemoveAlarm, this);
    row->m_SoundButton->Bind(wxEVT_BUTTON, &CDialogComponent::OnAlarmSound, this);
    row->m_Amount->Bind(wxEVT_TEXT, &CDialogComponent::OnEditAlarm, this);
    row->m_Amount->Bind(wxEVT_SPINCTRL, &CDialogComponent::OnSpinAlarm, this);
    row->m_Unit->Bind(wxEVT_COMBOBOX, &CDialogComponent::OnEditAlarm, this);
    m_Alarms.push_back(row);
    UpdateControls();
    // The row may be wider than its page was.
    FitMinimumSize();
    row->m_Amount->SetFocus();
}

void CDialogComponent::RemoveAllAlarms(bool keepOne)
{
    const size_t keep = keepOne ? 1 : 0;
    while (m_Alarms.size() > keep)
    {
        const size_t before = m_Alarms.size();
        RemoveAlarm(m_AddAlarm ? m_AddAlarm->GetParent() : nullptr, m_Alarms, m_Alarms.front(), false);
        if (m_Alarms.size() == before)
            break;
    }
    Layout();
}

void CDialogComponent::DropAlarmRows(bool keepOne)
{
    // The calendars take fewer alarms than the item has: the rows go, but
    // the alarms they showed are kept, for the user removed none of them.
    const size_t keep = keepOne ? 1 : 0;
    if (m_Alarms.size() <= keep)
        return;
    for (size_t i = 0; i + keep < m_Alarms.size(); i++)
        if (m_Alarms[i]->m_Original && !m_Alarms[i]->m_Touched)
        {
            m_KeptAlarms.push_back(m_Alarms[i]->m_Original);
            m_Alarms[i]->m_Original = nullptr;
        }
    RemoveAllAlarms(keepOne);
}

int CDialogComponent::GetMaxAlarmCount() const
{
    std::vector<int> flags;
    if (CCalendarManager* store = EditorStore())
        for (const wxString& name : CUtil::ParseStrings(GetSelectedCalendars(), L";", false))
            if (CCalendarHandler* handler = store->FindHandler(name))
                flags.push_back(CUtil::GetHandlerFlags(handler, m_IsTodo));
    return AlarmRules::MaxAlarmCount(flags);
}

void CDialogComponent::CreateAlarm(icalcomponent* item, icaltimezone* zone)
{
    bool google = false;
    GetSelectedCalendarFlags(nullptr, &google);
    const bool reset = (m_Changes & (CHANGE_ALARMS | CHANGE_TIME)) != 0;
    // Alarms the user did not change stay exactly as they were, the ones
    // the rows do not show too.
    if (m_Loaded && !m_FreshComponent && !(m_Changes & CHANGE_ALARMS) && !m_AlarmsFromTemplate)
    {
        if (reset)
            ResetAlarmAcknowledgement(item, zone);
        return;
    }
    CreateAlarms(item, m_Alarms, reset, google, zone);
    for (icalcomponent* kept : m_KeptAlarms)
        icalcomponent_add_component(item, icalcomponent_new_clone(kept));
}

void CDialogComponent::ParseAlarm(icalcomponent* item)
{
    if (!item)
        return;
    for (icalcomponent* alarm = icalcomponent_get_first_component(item, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(item, ICAL_VALARM_COMPONENT))
    {
        const size_t before = m_Alarms.size();
        if (before <= 4)
        {
            const AlarmRules::Row row = AlarmRules::ReadAlarm(alarm);
            CreateNewAlarm(row.m_Amount.m_Amount, row.m_Amount.m_Unit, static_cast<eAlarmType>(row.m_Type),
                           row.m_Sound, row.m_Silent);
        }
        icalcomponent* copy = icalcomponent_new_clone(alarm);
        if (m_Alarms.size() > before)
        {
            m_Alarms.back()->m_Original = copy;
            const wxString fixed = AlarmRules::FixedText(
                alarm, m_IsTodo, icalcomponent_get_first_property(item, ICAL_DTSTART_PROPERTY) != nullptr);
            if (!fixed.empty())
                ShowFixedAlarm(m_Alarms.back(), fixed);
        }
        else
            m_KeptAlarms.push_back(copy);
    }
}

void CDialogComponent::ShowFixedAlarm(AlarmControl* row, const wxString& text)
{
    wxSizer* line = row && row->m_Amount ? row->m_Amount->GetContainingSizer() : nullptr;
    if (!line || row->m_Fixed)
        return;
    // Only the remove button and the label stay: a value the spin control
    // or the unit list cannot hold is not offered for changing.
    for (wxSizerItem* item : line->GetChildren())
        if (wxWindow* window = item->GetWindow())
            if (window != row->m_RemoveButton && window != row->m_Label)
                window->Hide();
    row->m_Fixed = new wxStaticText(row->m_Amount->GetParent(), wxID_ANY, text);
    line->Insert(2, row->m_Fixed, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    line->Layout();
    Layout();
}

void CDialogComponent::UpdateAlarmControls(int flags, bool ignoreAlarms, bool google)
{
    const bool restricted = flags != -1;
    m_CustomSoundsAllowed = !restricted || !(flags & 0x200);
    if (restricted && !(flags & 0x400))
        DropAlarmRows(true);
    for (AlarmControl* row : m_Alarms)
        if (row->m_Type)
            row->m_Type->Show(google && !row->m_Fixed);
    if (restricted && (flags & 0x800))
        DropAlarmRows(false);
    if (m_AddAlarm)
        m_AddAlarm->Enable(static_cast<int>(m_Alarms.size()) < GetMaxAlarmCount() && !m_ItemReadOnly &&
                           !m_FromReadOnlyCalendar);
    m_AlarmInfo.clear();
    if (!m_Alarms.empty())
    {
        if (ignoreAlarms)
            m_AlarmInfo = _("The alarm won't be shown since the calendar has ignore alarms setting enabled.");
        else if (CConfig* config = EditorConfig())
        {
            bool alarmWindow = false;
            for (const SkinConfig* skin : config->m_ActiveSkins)
                alarmWindow = alarmWindow || (skin && skin->Name == "Alarm");
            if (!alarmWindow)
                m_AlarmInfo = _("The alarm won't be shown since skin doesn't have an alarm window.");
        }
    }
}

// ---- handlers ----

void CDialogComponent::OnAddAlarm(wxCommandEvent&)
{
    m_Changes |= CHANGE_ALARMS;
    CConfig* config = EditorConfig();
    CreateNewAlarm(config ? config->m_DefaultAlarmTime.m_Value : 15, AlarmRules::UNIT_MINUTES, ALARMTYPE_ALERT,
                   wxString(), false);
}

void CDialogComponent::OnEditAlarm(wxCommandEvent& event)
{
    if (AlarmControl* row = FindRow(m_Alarms, event.GetEventObject()))
        row->m_Touched = true;
    m_Changes |= CHANGE_ALARMS;
    UpdateControls();
}

void CDialogComponent::OnSpinAlarm(wxSpinEvent& event)
{
    OnEditAlarm(event);
}

void CDialogComponent::OnRemoveAlarm(wxCommandEvent& event)
{
    AlarmControl* row = FindRow(m_Alarms, event.GetEventObject());
    if (!row)
        return;
    m_Changes |= CHANGE_ALARMS;
    // The button that sent the click is destroyed after its handler ends.
    row->m_RemoveButton->Disable();
    CallAfter([this, row] {
        if (std::find(m_Alarms.begin(), m_Alarms.end(), row) == m_Alarms.end())
            return;
        RemoveAlarm(m_AddAlarm ? m_AddAlarm->GetParent() : nullptr, m_Alarms, row, false);
        UpdateControls();
        Layout();
    });
}

void CDialogComponent::OnAlarmSound(wxCommandEvent& event)
{
    if (!ChooseAlarmSound(event.GetEventObject(), m_Alarms, this, m_CustomSoundsAllowed))
        return;
    if (AlarmControl* row = FindRow(m_Alarms, event.GetEventObject()))
        row->m_Touched = true;
    m_Changes |= CHANGE_ALARMS;
}

void CDialogComponent::OnAlarmMethodChanged(wxCommandEvent& event)
{
    wxComboBox* type = dynamic_cast<wxComboBox*>(event.GetEventObject());
    EnableAlarmControls(type, true);
    if (AlarmControl* row = FindRow(m_Alarms, event.GetEventObject()))
        row->m_Touched = true;
    m_Changes |= CHANGE_ALARMS;
}
