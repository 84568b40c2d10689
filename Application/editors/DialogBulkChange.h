#pragma once

#include "AlarmControl.h"
#include "BulkChange.h"
#include "CalendarComponent.h"
#include "ItemReference.h"
#include "Util.h"

#include <wx/dialog.h>
#include <wx/image.h>

#include <vector>

class wxBitmapComboBox;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxDatePickerCtrl;
class wxPanel;
class wxRadioButton;
class wxScrolledWindow;
class wxSizer;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

// "Change Fields": changes chosen fields of many events or tasks at once.
// One row per field, each a tick box and a panel of the field's controls;
// only ticked rows are applied, rows the items' calendars cannot store are
// off, and the task rows show only while the items are (or become) tasks.
// Made from the layout "BulkChange"; its controls are found by their names
// inside this dialog.
//
// OK asks once more and then hands changed copies to the store, which
// merges them when the caller flushes it. Shown modally; ends with 5100
// after OK (applied or not). The items are named, not held: while the
// dialog is open another program may change or remove them, and OK changes
// those still there and tells the user of the others.
class CDialogBulkChange : public wxDialog
{
public:
    CDialogBulkChange(wxWindow* parent, const std::vector<CalendarComponent*>& items, bool events);
    ~CDialogBulkChange() override;

    // The request the ticked rows make (also what tests look at).
    BulkChange::Request MakeRequest() const;
    // Whether row k is applied: shown, enabled and ticked.
    bool IsRowApplied(int row) const;
    wxCheckBox* GetTickBox(int row) const { return row >= 0 && row < c_Rows ? m_TickBoxes[row] : nullptr; }
    wxPanel* GetPanel(int row) const { return row >= 0 && row < c_Rows ? m_Panels[row] : nullptr; }
    // The items left unchanged by the last OK (none of their calendars can
    // take the change).
    const wxArrayString& GetUnchanged() const { return m_Unchanged; }
    // The items the last OK left out because they were gone.
    size_t GetGoneCount() const { return m_Gone; }

    // The alarm rows, top row first, and the button that adds one.
    const CAlarmControlArray& GetAlarmRows() const { return m_AlarmRows; }
    wxButton* GetAddAlarmButton() const { return m_AddAlarm; }

    // True when every calendar's flags for the type hold the bit (or there
    // are no calendars).
    bool HasHandlerFlag(int bit, bool task) const;
    // The number of alarm rows the calendars take.
    unsigned GetMaxAlarmCount() const;
    bool IsGoogleCalendar() const;

    // The date and time a date picker and a time list show (the date alone
    // when the list is off).
    static wxDateTime GetAbsoluteTime(wxDatePickerCtrl* picker, wxComboBox* time);
    wxString GetSelectedCategories() const;

private:
    static constexpr int c_Rows = BulkChange::ROW_COUNT;

    void FindAllControls();
    void FillControlLists();
    void UpdateControls();
    void UpdateEnabledStates();
    void SetControlVisibility(bool events);
    void DisableUnsupportedFields(bool events);
    void RefreshScrollView();
    // The size at which the scroll area shows every row without scrolling.
    wxSize GetAllRowsSize() const;
    // Grows the dialog to show every row, within the work area of its
    // display.
    void ShowAllRows();
    bool IsTargetTask() const;
    void ApplySelectedFields();
    void RemoveAllAlarms();
    // The label over the alarm rows: what OK does with the items' alarms.
    void UpdateAlarmLabel();

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnTypeChoiseSelected(wxCommandEvent& event);
    void OnUpdateControls(wxCommandEvent& event);
    void OnCheckboxClicked(wxCommandEvent& event);
    void OnAddAlarm(wxCommandEvent& event);
    void OnRemoveAlarm(wxCommandEvent& event);
    void OnAlarmSound(wxCommandEvent& event);

    bool m_Events;
    CStringMap m_CategoryNames;
    std::vector<CCalendarHandler*> m_Calendars;
    std::vector<CItemReference> m_Items;
    wxScrolledWindow* m_Scroll = nullptr;
    wxSizer* m_FieldSizer = nullptr;
    wxCheckBox* m_TickBoxes[c_Rows] = {};
    wxPanel* m_Panels[c_Rows] = {};
    wxArrayString m_Unchanged;
    size_t m_Gone = 0;

    wxButton* m_AddAlarm = nullptr;
    wxImage m_AddAlarmImage, m_FadedAddAlarmImage;
    wxImage m_SpeakerImage, m_FadedSpeakerImage, m_RemoveImage;
    CAlarmControlArray m_AlarmRows; // owned

    wxChoice* m_choiceType = nullptr;
    wxTextCtrl* m_textCtrlSummary = nullptr;
    wxTextCtrl* m_textCtrlLocation = nullptr;
    wxTextCtrl* m_textCtrlUrl = nullptr;
    wxChoice* m_choiceClass = nullptr;
    wxChoice* m_choiceTimeType = nullptr;
    wxRadioButton* m_radioStartAbsolute = nullptr;
    wxRadioButton* m_radioStartRelative = nullptr;
    wxRadioButton* m_radioStartRemove = nullptr;
    wxDatePickerCtrl* m_datePickerStart = nullptr;
    wxComboBox* m_comboBoxStartTimeHours = nullptr;
    wxSpinCtrl* m_spinCtrlStart = nullptr;
    wxChoice* m_choiceStart = nullptr;
    wxRadioButton* m_radioEndAbsolute = nullptr;
    wxRadioButton* m_radioEndRelative = nullptr;
    wxRadioButton* m_radioEndRemove = nullptr;
    wxDatePickerCtrl* m_datePickerEnd = nullptr;
    wxComboBox* m_comboBoxEndTimeHours = nullptr;
    wxSpinCtrl* m_spinCtrlEnd = nullptr;
    wxChoice* m_choiceEnd = nullptr;
    wxCheckBox* m_checkBoxShowInCalendar = nullptr;
    wxChoice* m_choicePriority = nullptr;
    wxChoice* m_choiceStatus = nullptr;
    wxStaticText* m_labelProgress = nullptr;
    wxComboBox* m_comboBoxProgress = nullptr;
    wxChoice* m_choiceFreeBusy = nullptr;
    wxTextCtrl* m_textCtrlDescription = nullptr;
    wxStaticText* m_labelAlarms = nullptr;
    wxBitmapComboBox* m_comboBoxCategories = nullptr;
    wxCheckBox* m_checkBoxRepeatEvery = nullptr;
    wxSpinCtrl* m_spinCtrlInterval = nullptr;
    wxChoice* m_choiceRecurrence = nullptr;
    wxRadioButton* m_radioButtonForever = nullptr;
    wxRadioButton* m_radioButtonNumber = nullptr;
    wxSpinCtrl* m_spinCtrlNumber = nullptr;
    wxRadioButton* m_radioButtonUntil = nullptr;
    wxDatePickerCtrl* m_datePickerUntil = nullptr;
};
