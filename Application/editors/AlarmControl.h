#pragma once

#include <wx/string.h>

#include <libical/ical.h>

#include <vector>

class wxBitmapButton;
class wxComboBox;
class wxSpinCtrl;
class wxStaticText;

// How an alarm reaches the user (stored as "alert", "email", "sms").
enum eAlarmType
{
    ALARMTYPE_ALERT = 0,
    ALARMTYPE_EMAIL = 1,
    ALARMTYPE_SMS = 2,
};

// What an alarm plays.
enum eAlarmChoice
{
    ALARMCHOICE_DEFAULT = 0,
    ALARMCHOICE_CUSTOM = 1,
    ALARMCHOICE_NONE = 2,
};

// One alarm row of an editor or of the bulk change dialog. The window owns
// the controls; the array that lists the row owns the record.
struct AlarmControl
{
    AlarmControl() = default;
    AlarmControl(const AlarmControl&) = delete;
    AlarmControl& operator=(const AlarmControl&) = delete;
    ~AlarmControl()
    {
        if (m_Original)
            icalcomponent_free(m_Original);
    }

    wxStaticText* m_Label = nullptr;
    wxSpinCtrl* m_Amount = nullptr;      // id 1009, -999 to 999; negative: after the start
    wxComboBox* m_Unit = nullptr;        // id 1010: minutes, hours, days
    wxBitmapButton* m_SoundButton = nullptr; // id 1011
    wxBitmapButton* m_RemoveButton = nullptr; // id 1065
    wxString m_SoundFile;                // a custom sound; empty: the default sound or none
    bool m_Silent = false;
    wxComboBox* m_Type = nullptr;        // id 1008, eAlarmType

    // The VALARM the row was read from (owned), or null for a new row. The
    // row shows what it can of it; while the user leaves the row alone the
    // alarm is written back exactly as it was, with what the row cannot
    // show (an absolute trigger, RELATED=END, another action, a
    // description).
    icalcomponent* m_Original = nullptr;
    // The user changed the row's amount, unit, sound or type.
    bool m_Touched = false;
    // The text of a row that shows an alarm its amount and unit cannot
    // (an absolute trigger, one related to the end, an amount beyond the
    // range): the amount, unit, sound and type are hidden, the alarm stays
    // as it was written and can only be removed. Null for other rows.
    wxStaticText* m_Fixed = nullptr;
};

typedef std::vector<AlarmControl*> CAlarmControlArray;
