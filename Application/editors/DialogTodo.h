#pragma once

#include "Config.h"
#include "DialogComponent.h"

class wxVariant;

// The editor of one task: an existing one, or a new one, possibly preset
// from the task-list group it was made in, possibly a subtask of another
// task. Start and due are each optional; status with progress, priority,
// the show-in-calendar flag and the parent link are its own; the rest is
// the frame's. Made only by the control window (one per UID).
//
// Like the event editor it writes only what the user changed: a stored
// task's status, completion date, progress and priority stay as they are
// unless the user changed the status or the progress.
class CDialogTodo : public CDialogComponent
{
public:
    // item: the stored task (null, or one without a component, for a new
    // task); sortKey and groupValue: the primary sort key of the task list
    // the new task came from and the value of its group (may be null);
    // windowId: "skin::window" of that list's window, or empty; parentUid:
    // the task a new subtask belongs to, or empty.
    CDialogTodo(CalendarComponent* item, eTodoListSorting sortKey, const wxVariant* groupValue,
                const wxString& windowId, const wxString& parentUid);
    ~CDialogTodo() override;

    void InitializeFromTodo(CalendarComponent* item);
    void InitializeFromData(eTodoListSorting sortKey, const wxVariant* groupValue);

    void InitializeControls() override;
    void UpdateControls() override;
    icalcomponent* CreateComponent(icalcomponent_kind kind, icaltimezone* zone) override;
    void OnSave(wxCommandEvent& event) override;
    void SetFromTemplate(const ComponentTemplate* record) override;
    ComponentTemplate* CreateTemplate(const wxString& name) override;
    // A task's alarms are relative to its due date: without one no row is
    // added, and the user is told why.
    void CreateNewAlarm(int amount, int unit, eAlarmType type, const wxString& sound, bool silent) override;
    void ParseAlarm(icalcomponent* item) override;

    wxString GetParentUid() const { return m_ParentUid; }

    // The number of open task editors (each new one is placed a step
    // further down and right).
    static int c_Instances;

protected:
    void RememberShown() override;

private:
    void OnDueChanged(wxCommandEvent& event);
    // Shows the task's own zone beside its times when it is not the zone of
    // its calendar.
    void ShowTimeZone(CalendarComponent* item, icaltimezone* zone);
    // The percentage the progress field shows (its leading number).
    int GetProgress() const;
    bool IsTicked(wxCheckBox* box) const;
    // Whether any of the selected calendars keeps only dates for tasks.
    bool WritesDueAsDate() const;

    // What the task's own fields showed when the item was read or saved.
    struct TodoShown
    {
        bool m_StartDefined = false;
        bool m_DueDefined = false;
        bool m_ShowInCalendar = false;
        int m_Status = 0;
        int m_Priority = 0;
        wxString m_Progress;
    };
    TodoShown m_TodoShown;
    wxString m_ParentUid;
    // The stored task has alarms.
    bool m_HasAlarms = false;
    // The stored alarms are being read into rows: those of a task without
    // a due date are kept without rows (the information row says so).
    bool m_ReadingAlarms = false;

    wxDECLARE_EVENT_TABLE();
};
