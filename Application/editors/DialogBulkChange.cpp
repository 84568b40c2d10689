/*
 * Turns a two-column form of tick boxes and value panels into one BulkChange::Request and applies
 * it to the chosen items. A tick enables its row's panel, UpdateControls then settles the controls
 * inside it, and MakeRequest reads the result, so enabled and shown states are part of the data
 * and not just appearance. The target type decides which rows, alarms and calendar flags count, so
 * changing it rebuilds much of the form. Items are held as references and looked up again when the
 * changes are applied, after the user has confirmed.
 */
#include "DialogBulkChange.h"

#include "CalendarHandler.h"
#include "CategoryManager.h"
#include "Config.h"
#include "CoreServices.h"
#include "DialogComponent.h"
#include "Displays.h"
#include "EditorServices.h"
#include "ImageTools.h"
#include "Util.h"
#include "Vantorelle.h"

#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <type_traits>

using namespace BulkChange;

namespace
{
// From 2000 on, the last two digits are the row number in BulkChange::eRow: 2106, 2206 and 2306
// belong to ROW_START (6), and 2115 to 2415 to ROW_RECURRENCE (15). The tick boxes count up from
// 1000 by sizer position instead, so ROW_START's box is 1012.
enum
{
    ID_TICK_FIRST = 1000,
    ID_TYPE = 2000,
    ID_TIME_TYPE = 2005,
    ID_STATUS = 2010,
    ID_START_ABSOLUTE = 2106,
    ID_START_RELATIVE = 2206,
    ID_START_REMOVE = 2306,
    ID_END_ABSOLUTE = 2107,
    ID_END_RELATIVE = 2207,
    ID_END_REMOVE = 2307,
    ID_REPEAT = 2115,
    ID_FOREVER = 2215,
    ID_NUMBER = 2315,
    ID_UNTIL = 2415,
    ID_ADD_ALARM = 2113,
};

// A missing control counts as not ticked, so callers can pass layout lookups without testing them.
// On does the same for radio buttons.
bool Checked(const wxCheckBox* box)
{
    return box && box->IsChecked();
}

bool On(const wxRadioButton* radio)
{
    return radio && radio->GetValue();
}
} // namespace

// The order of the setup matters: controls are found before the lists are filled, and the tick
// boxes and panels are collected before any state is worked out. The type choice is set before
// SetControlVisibility, because the calendar flags tested there depend on the target type.
CDialogBulkChange::CDialogBulkChange(wxWindow* parent, const std::vector<CalendarComponent*>& items, bool events)
    : m_Events(events), m_CategoryNames(100), m_Items(CItemReference::Of(items))
{
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "BulkChange"))
        Create(parent, wxID_ANY, _("Change Fields"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    const int count = static_cast<int>(items.size());
    SetTitle(_("Change Fields") + " .:. " + CVantorelle::GetApplicationTitle() + " .:. " +
             wxString::Format(events ? _("%i events selected") : _("%i tasks selected"), count));
    const double scale = CUtil::GetDPIScale();
    SetMinSize(wxSize(static_cast<int>(600 * scale), static_cast<int>(300 * scale)));
    SetSize(wxSize(static_cast<int>(600 * scale), static_cast<int>(500 * scale)));

    if (wxScrolledWindow* scroll = dynamic_cast<wxScrolledWindow*>(FindWindowByName("m_scrolledWindow", this)))
    {
        scroll->SetScrollbars(0, 5, 0, 5);
        m_Scroll = scroll;
        m_FieldSizer = scroll->GetSizer();
    }
    m_CategoryNames = CCategoryManager::GetAllCategories();
    // Collects each calendar once over all the items, as the form offers one set of rows for the
    // whole selection. HasHandlerFlag and GetMaxAlarmCount work on this list.
    for (CalendarComponent* item : items)
        if (item)
            for (CCalendarHandler* handler : item->m_Calendars)
                if (handler && std::find(m_Calendars.begin(), m_Calendars.end(), handler) == m_Calendars.end())
                    m_Calendars.push_back(handler);

    Layout();
    FindAllControls();
    FillControlLists();
    UpdateControls();
    UpdateEnabledStates();
    if (m_choiceType)
        m_choiceType->SetSelection(events ? 0 : 1);
    SetControlVisibility(events);
    Bind(wxEVT_BUTTON, &CDialogBulkChange::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDialogBulkChange::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CDialogBulkChange::OnClose, this);
    // Opens showing every row: the scroll area alone would ask for no more
    // height than its smallest.
    const wxSize rows = GetAllRowsSize();
    CUtil::PlaceDialog(this, "Dialog", "BulkChange", 0, wxSize(std::max(500, rows.x), std::max(500, rows.y)), false);
    ShowAllRows();
}

CDialogBulkChange::~CDialogBulkChange()
{
    // The window destroys the rows' controls.
    for (AlarmControl* row : m_AlarmRows)
        delete row;
}

void CDialogBulkChange::FindAllControls()
{
    // Names are looked up in this dialog only: another window with the
    // same names (a second dialog, a skin's window) is never taken.
    auto find = [this](auto*& control, const char* name, int id = wxID_ANY)
    {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(control)>>;
        // The cast takes its type from the member passed in. A control that is absent, or of
        // another class than the member, becomes null and is skipped by the code that uses it.
        control = dynamic_cast<T*>(wxWindow::FindWindowByName(name, this));
        if (control && id != wxID_ANY)
            control->SetId(id);
    };
    find(m_choiceType, "m_choiceType", ID_TYPE);
    find(m_textCtrlSummary, "m_textCtrlSummary");
    find(m_textCtrlLocation, "m_textCtrlLocation");
    find(m_textCtrlUrl, "m_textCtrlUrl");
    find(m_choiceClass, "m_choiceClass");
    find(m_choiceTimeType, "m_choiceTimeType", ID_TIME_TYPE);
    find(m_radioStartAbsolute, "m_radioStartAbsolute", ID_START_ABSOLUTE);
    find(m_radioStartRelative, "m_radioStartRelative", ID_START_RELATIVE);
    find(m_radioStartRemove, "m_radioStartRemove", ID_START_REMOVE);
    find(m_datePickerStart, "m_datePickerStart");
    find(m_comboBoxStartTimeHours, "m_comboBoxStartTimeHours");
    find(m_spinCtrlStart, "m_spinCtrlStart");
    find(m_choiceStart, "m_choiceStart");
    find(m_radioEndAbsolute, "m_radioEndAbsolute", ID_END_ABSOLUTE);
    find(m_radioEndRelative, "m_radioEndRelative", ID_END_RELATIVE);
    find(m_radioEndRemove, "m_radioEndRemove", ID_END_REMOVE);
    find(m_datePickerEnd, "m_datePickerEnd");
    find(m_comboBoxEndTimeHours, "m_comboBoxEndTimeHours");
    find(m_spinCtrlEnd, "m_spinCtrlEnd");
    find(m_choiceEnd, "m_choiceEnd");
    find(m_checkBoxShowInCalendar, "m_checkBoxShowInCalendar");
    find(m_choicePriority, "m_choicePriority");
    find(m_choiceStatus, "m_choiceStatus", ID_STATUS);
    find(m_labelProgress, "m_labelProgress");
    find(m_comboBoxProgress, "m_comboBoxProgress");
    find(m_choiceFreeBusy, "m_choiceFreeBusy");
    find(m_textCtrlDescription, "m_textCtrlDescription");
    find(m_labelAlarms, "m_labelAlarms");
    find(m_comboBoxCategories, "m_comboBoxCategories");
    find(m_checkBoxRepeatEvery, "m_checkBoxRepeatEvery", ID_REPEAT);
    find(m_spinCtrlInterval, "m_spinCtrlInterval");
    find(m_choiceRecurrence, "m_choiceRecurrence");
    find(m_radioButtonForever, "m_radioButtonForever", ID_FOREVER);
    find(m_radioButtonNumber, "m_radioButtonNumber", ID_NUMBER);
    find(m_spinCtrlNumber, "m_spinCtrlNumber");
    find(m_radioButtonUntil, "m_radioButtonUntil", ID_UNTIL);
    find(m_datePickerUntil, "m_datePickerUntil");

    if (m_choiceType)
        m_choiceType->Bind(wxEVT_CHOICE, &CDialogBulkChange::OnTypeChoiseSelected, this);
    for (wxChoice* choice : {m_choiceTimeType, m_choiceStatus})
        if (choice)
            choice->Bind(wxEVT_CHOICE, &CDialogBulkChange::OnUpdateControls, this);
    // The radios of all three groups share one handler: UpdateControls recomputes the whole form,
    // so it does not need to know which of them was clicked.
    for (wxRadioButton* radio : {m_radioStartAbsolute, m_radioStartRelative, m_radioStartRemove, m_radioEndAbsolute,
                                 m_radioEndRelative, m_radioEndRemove, m_radioButtonForever, m_radioButtonNumber,
                                 m_radioButtonUntil})
        if (radio)
            radio->Bind(wxEVT_RADIOBUTTON, &CDialogBulkChange::OnUpdateControls, this);
    if (m_checkBoxRepeatEvery)
        m_checkBoxRepeatEvery->Bind(wxEVT_CHECKBOX, &CDialogBulkChange::OnUpdateControls, this);
}

void CDialogBulkChange::FillControlLists()
{
    if (m_FieldSizer)
    {
        // The sizer holds two entries for each row, the tick box and then its panel, so position /
        // 2 is the row. Positions 12 and 13 both give row 6, ROW_START. An entry without a window
        // is skipped but still counts as a position, so adding or removing one entry in the layout
        // shifts all the rows after it.
        for (size_t position = 0; position < m_FieldSizer->GetItemCount(); position++)
        {
            wxWindow* window = m_FieldSizer->GetItem(position)->GetWindow();
            const size_t row = position / 2;
            if (!window || row >= static_cast<size_t>(c_Rows))
                continue;
            if (wxCheckBox* box = dynamic_cast<wxCheckBox*>(window))
            {
                m_TickBoxes[row] = box;
                box->SetId(ID_TICK_FIRST + static_cast<int>(position));
                box->Bind(wxEVT_CHECKBOX, &CDialogBulkChange::OnCheckboxClicked, this);
            }
            else if (wxPanel* panel = dynamic_cast<wxPanel*>(window))
                m_Panels[row] = panel;
        }
    }
    CDialogComponent::FillTimeLists({m_comboBoxStartTimeHours, m_comboBoxEndTimeHours}, false);

    m_AddAlarmImage = CImageTools::LoadImageFromResources("add-alarm.png", false);
    m_FadedAddAlarmImage = CImageTools::FadedCopy(m_AddAlarmImage);
    m_SpeakerImage = CImageTools::LoadImageFromResources("speaker.png", false);
    m_FadedSpeakerImage = CImageTools::FadedCopy(m_SpeakerImage);
    m_RemoveImage = CImageTools::LoadImageFromResources("remove.png", false);
    wxPanel* alarms = m_Panels[ROW_ALARMS];
    // The test of m_AddAlarm keeps a second call from adding another button.
    if (alarms && alarms->GetSizer() && !m_AddAlarm)
    {
        // Without its picture the button says what it does.
        if (m_AddAlarmImage.IsOk())
        {
            wxBitmapButton* button = new wxBitmapButton(alarms, ID_ADD_ALARM, wxBitmap(m_AddAlarmImage));
            button->SetBitmapDisabled(wxBitmap(m_FadedAddAlarmImage));
            m_AddAlarm = button;
        }
        else
            m_AddAlarm = new wxButton(alarms, ID_ADD_ALARM, _("Add new alarm"));
        m_AddAlarm->SetToolTip(_("Add new alarm"));
        m_AddAlarm->Bind(wxEVT_BUTTON, &CDialogBulkChange::OnAddAlarm, this);
        // The button goes behind the panel's first entry. In an empty sizer the position becomes
        // 0, because inserting past the end is not allowed.
        const size_t position = std::min<size_t>(1, alarms->GetSizer()->GetItemCount());
        alarms->GetSizer()->Insert(position, m_AddAlarm, 0, wxALL, 3);
    }
    UpdateAlarmLabel();
    if (m_comboBoxCategories)
        CDialogComponent::FillCategories(nullptr, m_comboBoxCategories);
    // A choice with nothing selected reports -1, which MakeRequest would pass on as a unit or
    // frequency. Selecting the first entry here prevents that.
    for (wxChoice* choice : {m_choiceStart, m_choiceEnd, m_choiceRecurrence})
        if (choice && choice->GetSelection() == wxNOT_FOUND && choice->GetCount() > 0)
            choice->SetSelection(0);
}

// Entry 1 of the type choice is the task. Without the choice the items keep the type they came
// with.
bool CDialogBulkChange::IsTargetTask() const
{
    return m_choiceType ? m_choiceType->GetSelection() == 1 : !m_Events;
}

// Recomputes everything inside the panels from the current ticks, radios and choices. It reads
// whether the panels are enabled, so after a tick changes UpdateEnabledStates has to run first.
void CDialogBulkChange::UpdateControls()
{
    // The all-day choice counts only while its own row is ticked. Unticked, the items keep their
    // own time type, and a time of day can still be entered.
    const bool allDay = Checked(m_TickBoxes[ROW_TIME_TYPE]) && m_choiceTimeType && m_choiceTimeType->GetSelection() == 1;
    const struct
    {
        wxPanel* m_Panel;
        wxRadioButton* m_Absolute;
        wxRadioButton* m_Relative;
        wxDatePickerCtrl* m_Date;
        wxComboBox* m_Time;
        wxSpinCtrl* m_Amount;
        wxChoice* m_Unit;
    } times[] = {
        {m_Panels[ROW_START], m_radioStartAbsolute, m_radioStartRelative, m_datePickerStart, m_comboBoxStartTimeHours,
         m_spinCtrlStart, m_choiceStart},
        {m_Panels[ROW_END], m_radioEndAbsolute, m_radioEndRelative, m_datePickerEnd, m_comboBoxEndTimeHours,
         m_spinCtrlEnd, m_choiceEnd},
    };
    for (const auto& row : times)
    {
        const bool panel = row.m_Panel && row.m_Panel->IsEnabled();
        if (row.m_Date)
            row.m_Date->Enable(On(row.m_Absolute) && panel);
        if (row.m_Time)
            row.m_Time->Enable(On(row.m_Absolute) && panel && !allDay);
        for (wxWindow* control : {static_cast<wxWindow*>(row.m_Amount), static_cast<wxWindow*>(row.m_Unit)})
            if (control)
                control->Enable(On(row.m_Relative) && panel);
    }
    // The progress controls belong to entry 2 of the status choice and are hidden for the others.
    // The sizer is laid out again because hiding them changes the space the panel needs.
    const bool inProcess = m_choiceStatus && m_choiceStatus->GetSelection() == 2;
    for (wxWindow* control : {static_cast<wxWindow*>(m_labelProgress), static_cast<wxWindow*>(m_comboBoxProgress)})
        if (control)
            control->Show(inProcess);
    if (m_comboBoxProgress && m_comboBoxProgress->GetContainingSizer())
        m_comboBoxProgress->GetContainingSizer()->Layout();

    const bool recurrence = m_Panels[ROW_RECURRENCE] && m_Panels[ROW_RECURRENCE]->IsEnabled();
    // The repeat controls need both the row's tick and the repeat box. The count and the end day
    // also need their own radio button.
    const bool repeat = Checked(m_checkBoxRepeatEvery) && recurrence;
    for (wxWindow* control :
         {static_cast<wxWindow*>(m_spinCtrlInterval), static_cast<wxWindow*>(m_choiceRecurrence),
          static_cast<wxWindow*>(m_radioButtonForever), static_cast<wxWindow*>(m_radioButtonNumber),
          static_cast<wxWindow*>(m_radioButtonUntil)})
        if (control)
            control->Enable(repeat);
    if (m_spinCtrlNumber)
        m_spinCtrlNumber->Enable(repeat && On(m_radioButtonNumber));
    if (m_datePickerUntil)
        m_datePickerUntil->Enable(repeat && On(m_radioButtonUntil));

    const bool alarms = m_Panels[ROW_ALARMS] && m_Panels[ROW_ALARMS]->IsEnabled();
    if (m_AddAlarm)
        m_AddAlarm->Enable(alarms && m_AlarmRows.size() < GetMaxAlarmCount());
    UpdateAlarmLabel();
}

// An empty list is a valid request: a ticked alarm row without alarms clears the items' own. The
// label spells this out, so it has to follow every change to m_AlarmRows.
void CDialogBulkChange::UpdateAlarmLabel()
{
    if (!m_labelAlarms)
        return;
    const wxString label =
        m_AlarmRows.empty() ? _("The alarms of the items are removed.") : _("The items' alarms are replaced by these:");
    if (m_labelAlarms->GetLabel() != label)
        m_labelAlarms->SetLabel(label);
}

// Disabling a panel takes its children with it, so the values of an unticked row stay visible but
// cannot be edited.
void CDialogBulkChange::UpdateEnabledStates()
{
    for (int row = 0; row < c_Rows; row++)
        if (m_Panels[row])
            m_Panels[row]->Enable(Checked(m_TickBoxes[row]));
}

// Shows the form for events or for tasks. A hidden or disabled row may keep its tick, so
// IsRowApplied tests all three states and such a row does not reach the request.
void CDialogBulkChange::SetControlVisibility(bool events)
{
    if (m_TickBoxes[ROW_END])
        m_TickBoxes[ROW_END]->SetLabel(events ? _("End time:") : _("Due time:"));
    for (int row : {ROW_SHOW_IN_CALENDAR, ROW_PRIORITY, ROW_STATUS})
    {
        if (m_TickBoxes[row])
            m_TickBoxes[row]->Show(!events);
        if (m_Panels[row])
            m_Panels[row]->Show(!events);
    }
    // Start and end can be removed from tasks only, so events do not get this choice.
    for (wxRadioButton* radio : {m_radioStartRemove, m_radioEndRemove})
        if (radio)
            radio->Show(!events);
    DisableUnsupportedFields(events);
    if (m_FieldSizer)
        m_FieldSizer->Layout();
    Layout();
    Refresh();
}

void CDialogBulkChange::DisableUnsupportedFields(bool events)
{
    const bool targetTask = IsTargetTask();
    if (m_TickBoxes[ROW_TYPE])
        m_TickBoxes[ROW_TYPE]->Enable(events ? HasHandlerFlag(0x40, true) : HasHandlerFlag(0x20, false));
    // Starts at 1 because the type row has its own test above. A row is taken away only when all
    // the calendars restrict it: with two calendars of which one has the bit, the row stays, and
    // Apply deals with the items one by one.
    for (int row = 1; row < c_Rows; row++)
    {
        const int bit = RowRestriction(row);
        if (bit && m_TickBoxes[row])
            m_TickBoxes[row]->Enable(!HasHandlerFlag(bit, targetTask));
    }
}

// True when every calendar has the bit for the given type; one calendar without it is enough for
// false. With no calendars the loop does not run and the answer is true, so rows that have a
// restriction bit are then disabled.
bool CDialogBulkChange::HasHandlerFlag(int bit, bool task) const
{
    for (CCalendarHandler* handler : m_Calendars)
        if (!(CUtil::GetHandlerFlags(handler, task) & bit))
            return false;
    return true;
}

unsigned CDialogBulkChange::GetMaxAlarmCount() const
{
    // As many rows as the calendar that takes the most: each item gets as
    // many of them as its own calendars take (BulkChange::Apply).
    if (m_Calendars.empty())
        return 5;
    const bool task = IsTargetTask();
    size_t most = 0;
    // The calendars are asked one at a time, because AlarmLimit for the whole list would give the
    // smallest limit. Calendars taking one and five alarms give five rows here, and items in the
    // first calendar then get just the first row.
    for (CCalendarHandler* handler : m_Calendars)
        most = std::max(most, AlarmLimit({CUtil::GetHandlerFlags(handler, task)}));
    return static_cast<unsigned>(most);
}

// True only when the whole selection lies in one calendar of these plugins. A second calendar of
// any kind makes it false, which hides the alarm type choice and leaves m_AlarmsWithin28Days off.
bool CDialogBulkChange::IsGoogleCalendar() const
{
    return m_Calendars.size() == 1 && m_Calendars[0] &&
           (m_Calendars[0]->m_PluginName == "Google Calendar" || m_Calendars[0]->m_PluginName == "Google Calendar (v3)");
}

void CDialogBulkChange::RefreshScrollView()
{
    // The size is kept because Fit changes both directions while only the width is wanted from it.
    // If a 700 x 500 dialog fits at 820 x 400, its minimum width becomes 820 and its size 820 x
    // 500. The minimum width does not shrink again when a wide row is removed.
    const wxSize size = GetSize();
    Fit();
    // The area scrolls vertically only: a row wider than the dialog (an
    // alarm row is) widens the dialog, and the dialog cannot be made
    // narrower than its rows, instead of cutting them off.
    const int width = GetSize().GetWidth();
    SetMinSize(wxSize(std::max(GetMinSize().GetWidth(), width), GetMinSize().GetHeight()));
    SetSize(wxSize(std::max(size.GetWidth(), width), size.GetHeight()));
    Layout();
    // Rows that grew (alarm rows, the task rows) show as well, as far as
    // the screen allows.
    ShowAllRows();
    Refresh();
}

// Adds to the dialog's present size what the rows lack in the scroll area. For a 600 x 500 dialog
// with a 580 x 400 area and rows of 620 x 560, 40 and 160 are missing, giving 640 x 660. Rows that
// already fit add nothing, so the result is never smaller than the present size.
wxSize CDialogBulkChange::GetAllRowsSize() const
{
    wxSize size = GetSize();
    if (!m_Scroll || !m_FieldSizer)
        return size;
    const wxSize rows = m_FieldSizer->GetMinSize();
    const wxSize shown = m_Scroll->GetClientSize();
    size.IncBy(std::max(0, rows.x - shown.x), std::max(0, rows.y - shown.y));
    return size;
}

void CDialogBulkChange::ShowAllRows()
{
    const wxSize rows = GetAllRowsSize();
    wxRect rect = GetRect();
    rect.width = std::max(rect.width, rows.x);
    rect.height = std::max(rect.height, rows.y);
    // Within the work area of the display it opens on; where that is too
    // small the rows scroll.
    const std::vector<wxRect> areas = CDisplays::GetClientAreas();
    if (!areas.empty())
    {
        // The middle of the window decides the display, so a dialog lying across two of them
        // counts for the one that holds its centre. If the centre is on no display, the first one
        // is used.
        const int found = CDisplays::GetFromPoint(GetRect().GetPosition() + wxPoint(GetSize().x / 2, GetSize().y / 2));
        const wxRect& area = areas[found >= 0 && found < static_cast<int>(areas.size()) ? found : 0];
        rect.width = std::min(rect.width, area.width);
        rect.height = std::min(rect.height, area.height);
        // GetRight is the last pixel inside the area, hence the + 1: in an area from 0 to 1919 a
        // dialog 800 wide can start at 1120 at most. The size is cut to the area first, so that
        // the left and top edges still fit after this.
        rect.x = std::max(area.x, std::min(rect.x, area.GetRight() + 1 - rect.width));
        rect.y = std::max(area.y, std::min(rect.y, area.GetBottom() + 1 - rect.height));
    }
    SetSize(rect);
    Layout();
}

// ---- handlers ----

void CDialogBulkChange::OnTypeChoiseSelected(wxCommandEvent&)
{
    // Alarm rows are created for one type, and the alarm limit and sound support depend on it too,
    // so the rows are dropped rather than converted.
    RemoveAllAlarms();
    SetControlVisibility(m_choiceType && m_choiceType->GetSelection() == 0);
    // "Remove" may have been selected before its radio was hidden, so both times go back to
    // absolute. SetValue sends no event, which is why UpdateControls is called afterwards.
    for (wxRadioButton* radio : {m_radioStartAbsolute, m_radioEndAbsolute})
        if (radio)
            radio->SetValue(true);
    UpdateControls();
    RefreshScrollView();
}

void CDialogBulkChange::OnUpdateControls(wxCommandEvent&)
{
    UpdateControls();
}

void CDialogBulkChange::OnCheckboxClicked(wxCommandEvent&)
{
    // Unticking the type row also takes back the type chosen in it; otherwise the form would go on
    // showing rows for a type the items will not get. SetSelection sends no event, so the handler
    // is called directly. As with a change by hand, this drops the alarm rows.
    if (!Checked(m_TickBoxes[ROW_TYPE]) && m_choiceType && m_choiceType->GetSelection() != (m_Events ? 0 : 1))
    {
        m_choiceType->SetSelection(m_Events ? 0 : 1);
        wxCommandEvent event;
        OnTypeChoiseSelected(event);
    }
    // The panels come first, because UpdateControls reads their enabled state.
    UpdateEnabledStates();
    UpdateControls();
}

void CDialogBulkChange::OnAddAlarm(wxCommandEvent&)
{
    wxPanel* alarms = m_Panels[ROW_ALARMS];
    if (!alarms || m_AlarmRows.size() >= GetMaxAlarmCount())
        return;
    const bool task = IsTargetTask();
    AlarmControl* row = CDialogComponent::CreateNewAlarm(alarms, 0, 0, ALARMTYPE_ALERT, wxString(), task, m_RemoveImage,
                                                         m_SpeakerImage, 1, false, true);
    if (!row)
        return;
    row->m_RemoveButton->Bind(wxEVT_BUTTON, &CDialogBulkChange::OnRemoveAlarm, this);
    row->m_SoundButton->Bind(wxEVT_BUTTON, &CDialogBulkChange::OnAlarmSound, this);
    // A hidden type choice keeps its selection, and MakeRequest still reads it from there.
    if (row->m_Type && !IsGoogleCalendar())
        row->m_Type->Hide();
    if (row->m_SoundButton)
        row->m_SoundButton->Enable(!HasHandlerFlag(0x200, task));
    // The row has to be in the list before UpdateControls runs, since the limit and the label are
    // worked out from the list.
    m_AlarmRows.push_back(row);
    UpdateControls();
    RefreshScrollView();
}

void CDialogBulkChange::OnRemoveAlarm(wxCommandEvent& event)
{
    wxPanel* alarms = m_Panels[ROW_ALARMS];
    if (!alarms || !alarms->GetSizer())
        return;
    AlarmControl* row = nullptr;
    for (AlarmControl* each : m_AlarmRows)
        if (event.GetEventObject() == each->m_RemoveButton)
            row = each;
    if (!row)
        return;
    // The button that sent the click is destroyed after its handler ends.
    row->m_RemoveButton->Disable();
    CallAfter(
        [this, row]
        {
            // Between the click and this call the row may have left the list, for example through
            // a type change. The search compares pointers without following them, so a row that is
            // already gone does no harm.
            if (std::find(m_AlarmRows.begin(), m_AlarmRows.end(), row) == m_AlarmRows.end())
                return;
            CDialogComponent::RemoveAlarm(m_Panels[ROW_ALARMS], m_AlarmRows, row, true);
            UpdateControls();
            RefreshScrollView();
        });
}

void CDialogBulkChange::OnAlarmSound(wxCommandEvent& event)
{
    CDialogComponent::ChooseAlarmSound(event.GetEventObject(), m_AlarmRows, this, true);
}

void CDialogBulkChange::RemoveAllAlarms()
{
    wxPanel* alarms = m_Panels[ROW_ALARMS];
    while (!m_AlarmRows.empty())
    {
        const size_t before = m_AlarmRows.size();
        CDialogComponent::RemoveAlarm(alarms, m_AlarmRows, m_AlarmRows.front(), true);
        // RemoveAlarm is expected to take the row out of the list. If it does not, the loop ends
        // here instead of running forever.
        if (m_AlarmRows.size() == before)
            break;
    }
}

void CDialogBulkChange::OnCancel(wxCommandEvent&)
{
    CUtil::SaveWindowPosition("Dialog", "BulkChange", this);
    EndModal(wxID_CANCEL);
}

void CDialogBulkChange::OnClose(wxCloseEvent&)
{
    CUtil::SaveWindowPosition("Dialog", "BulkChange", this);
    // EndModal is valid only while the dialog runs modally; otherwise closing just hides the
    // window.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void CDialogBulkChange::OnOK(wxCommandEvent&)
{
    wxString message = wxString::Format(_("The selected fields will be changed to %i items."),
                                        static_cast<int>(m_Items.size())) +
                       " " +
                       _("It's not possible to undo the operation so click \"Yes\" only if you are completely sure "
                         "you know what you are doing.");
    if (IsRowApplied(ROW_TYPE))
        message += "\n\n" + _("Note that changing the type between events and tasks will result to some loss of data.");
    ICoreServices* services = GetCoreServices();
    // Without this one answer, or without the services to ask the question, nothing is applied.
    // The dialog closes with wxID_OK either way, so that result does not tell the caller that
    // items were changed.
    if (services && services->ShowQuestion(this, _("Are you sure you want to do this?"), message) == 5103)
        ApplySelectedFields();
    CUtil::SaveWindowPosition("Dialog", "BulkChange", this);
    if (IsModal())
        EndModal(wxID_OK);
}

// ---- applying ----

bool CDialogBulkChange::IsRowApplied(int row) const
{
    // A tick alone is not enough: rows hidden for the type or not supported by the calendars can
    // still be ticked.
    wxCheckBox* box = GetTickBox(row);
    return box && box->IsShown() && box->IsEnabled() && box->IsChecked();
}

wxDateTime CDialogBulkChange::GetAbsoluteTime(wxDatePickerCtrl* picker, wxComboBox* time)
{
    wxDateTime date = CDialogComponent::GetDateValue(picker);
    // With the time box off, the date is returned as the picker gave it. An invalid date is
    // returned unchanged, without a time being added.
    if (date.IsValid() && time && time->IsEnabled())
        CDialogComponent::GetTimeFromControl(time, date);
    return date;
}

wxString CDialogBulkChange::GetSelectedCategories() const
{
    return m_comboBoxCategories ? m_comboBoxCategories->GetValue() : wxString();
}

// Takes a snapshot of the form. Values are read for unticked rows too, and m_Rows decides which of
// them are used, so a value here does not by itself change anything.
Request CDialogBulkChange::MakeRequest() const
{
    Request request;
    for (int row = 0; row < c_Rows; row++)
        request.m_Rows[row] = IsRowApplied(row);
    request.m_ToTask = IsTargetTask();
    auto text = [](wxTextCtrl* field) { return field ? field->GetValue() : wxString(); };
    // A missing choice gives 0, but one with nothing selected gives -1.
    auto selection = [](wxChoice* choice) { return choice ? choice->GetSelection() : 0; };
    request.m_Summary = text(m_textCtrlSummary);
    request.m_Location = text(m_textCtrlLocation);
    request.m_Url = text(m_textCtrlUrl);
    request.m_Sensitivity = selection(m_choiceClass);
    request.m_AllDay = selection(m_choiceTimeType) == 1;
    // m_Change is a reference, so the loop below writes straight into the request's start and end.
    const struct
    {
        TimeChange& m_Change;
        wxRadioButton* m_Relative;
        wxRadioButton* m_Remove;
        wxDatePickerCtrl* m_Date;
        wxComboBox* m_Time;
        wxSpinCtrl* m_Amount;
        wxChoice* m_Unit;
    } times[] = {
        {request.m_Start, m_radioStartRelative, m_radioStartRemove, m_datePickerStart, m_comboBoxStartTimeHours,
         m_spinCtrlStart, m_choiceStart},
        {request.m_End, m_radioEndRelative, m_radioEndRemove, m_datePickerEnd, m_comboBoxEndTimeHours, m_spinCtrlEnd,
         m_choiceEnd},
    };
    for (const auto& row : times)
    {
        // Relative is tested first, and "remove" counts only while its radio is shown. With no
        // radio set the mode is absolute.
        row.m_Change.m_Mode = On(row.m_Relative) ? TIME_RELATIVE
                                                 : (On(row.m_Remove) && row.m_Remove->IsShown() ? TIME_REMOVE
                                                                                                : TIME_ABSOLUTE);
        row.m_Change.m_Absolute = GetAbsoluteTime(row.m_Date, row.m_Time);
        // In relative and remove mode the time box is disabled, so this becomes true there as
        // well; it has a meaning only for absolute times.
        row.m_Change.m_DateOnly = !(row.m_Time && row.m_Time->IsEnabled());
        row.m_Change.m_Amount = row.m_Amount ? row.m_Amount->GetValue() : 0;
        row.m_Change.m_Unit = selection(row.m_Unit);
    }
    request.m_ShowInCalendar = Checked(m_checkBoxShowInCalendar);
    request.m_Priority = selection(m_choicePriority);
    request.m_Status = selection(m_choiceStatus);
    request.m_Percent = m_comboBoxProgress ? static_cast<int>(EditorRules::LeadingNumber(m_comboBoxProgress->GetValue()))
                                           : 0;
    request.m_Busy = selection(m_choiceFreeBusy) == 1;
    request.m_Description = text(m_textCtrlDescription);
    // The order of the rows is kept, because a calendar that takes fewer alarms gets the first
    // ones.
    for (const AlarmControl* row : m_AlarmRows)
    {
        Request::Alarm alarm;
        alarm.m_Amount = row->m_Amount ? row->m_Amount->GetValue() : 0;
        // Nothing selected (-1) becomes the first entry, so the alarm does not carry a negative
        // unit or type.
        alarm.m_Unit = row->m_Unit ? std::max(0, row->m_Unit->GetSelection()) : 0;
        alarm.m_Type = row->m_Type ? std::max(0, row->m_Type->GetSelection()) : 0;
        alarm.m_Sound = row->m_SoundFile;
        alarm.m_Silent = row->m_Silent;
        request.m_Alarms.push_back(alarm);
    }
    request.m_AlarmsWithin28Days = IsGoogleCalendar();
    CConfig* config = EditorConfig();
    const bool english = config && config->m_StoreEnglishCategories.m_Value;
    // Names are separated by semicolons and blank ones are skipped. With the setting on, a name
    // found in the map is replaced by its entry there; a name that is unknown, or whose entry is
    // empty, is stored as typed. Repeated names are not merged here.
    for (wxString name : CUtil::ParseStrings(GetSelectedCategories(), L";", false))
    {
        if (name.empty())
            continue;
        CStringMap::const_iterator found = m_CategoryNames.find(name);
        if (english && found != m_CategoryNames.end() && !found->second.empty())
            name = found->second;
        request.m_Categories.Add(name);
    }
    request.m_Repeat = Checked(m_checkBoxRepeatEvery);
    request.m_Frequency = m_choiceRecurrence ? m_choiceRecurrence->GetSelection() : -1;
    request.m_Interval = m_spinCtrlInterval ? m_spinCtrlInterval->GetValue() : 1;
    // These are the values of Request::m_RepeatEnd. With neither radio set the repetition has no
    // end.
    request.m_RepeatEnd = On(m_radioButtonNumber) ? 1 : (On(m_radioButtonUntil) ? 2 : 0);
    request.m_Count = m_spinCtrlNumber ? m_spinCtrlNumber->GetValue() : 1;
    request.m_Until = CDialogComponent::GetDateValue(m_datePickerUntil);
    return request;
}

void CDialogBulkChange::ApplySelectedFields()
{
    // The items are looked up now: the question before ran the event loop.
    const Result result = Apply(EditorStore(), m_Items, MakeRequest());
    // Type changes that were handed over count as neither unchanged nor gone. Their new copies are
    // still being written at this point, and a later failure is reported by CReplacements.
    m_Unchanged = result.m_Unchanged;
    m_Gone = result.m_Gone;
    if (m_Unchanged.empty() && !m_Gone)
        return;
    wxString message;
    if (!m_Unchanged.empty())
        message = _("These items are in calendars that cannot store the change (read-only, disabled or "
                    "without support for the type), so they were left as they were:") +
                  "\n\n" + CUtil::ListForUser(m_Unchanged);
    // Both reasons can apply at once; a blank line then separates them in a single warning.
    if (m_Gone)
        message += (message.empty() ? "" : "\n\n") + CItemReference::DescribeGone(m_Gone);
    if (ICoreServices* services = GetCoreServices())
        services->ShowWarning(this, _("Some items were not changed"), message);
}
