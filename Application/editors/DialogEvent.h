#pragma once

#include "DialogComponent.h"

// The editor of one event: an existing one, or a new one for a day or a
// time. Start, end, all-day form and busy state are its own; the rest is
// the frame's. Made only by the control window (one per UID).
class CDialogEvent : public CDialogComponent
{
public:
    // item: the stored event (null, or one without a component, for a new
    // event); date: the preset date, or the occurrence the event was opened
    // on (may be null); dateOnly: a day was chosen, not a time; windowId:
    // "skin::window" of the window the editor was opened from, or empty.
    CDialogEvent(CalendarComponent* item, const wxDateTime* date, bool dateOnly, const wxString& windowId);
    ~CDialogEvent() override;

    void InitializeFromEvent(CalendarComponent* item, const wxDateTime* date);
    void InitializeFromDate(const wxDateTime& date, bool dateOnly);
    // Unticks all-day and shows the two times.
    void SetTimeControls(const wxDateTime& start, const wxDateTime& end);

    void InitializeControls() override;
    void UpdateControls() override;
    icalcomponent* CreateComponent(icalcomponent_kind kind, icaltimezone* zone) override;
    void OnSave(wxCommandEvent& event) override;

    // The number of open event editors (each new one is placed a step
    // further down and right).
    static int c_Instances;

private:
    // Asks whether a new birthday or anniversary should repeat every year;
    // "Yes" makes it repeat.
    void AskForYearlyRecurrence(icalcomponent* component);
    // Shows the event's own zone beside its times when that is not the
    // zone the program shows its calendar in.
    void ShowTimeZone(CalendarComponent* item, icaltimezone* zone, const wxDateTime& start);

    bool m_NewOnDate = false;

};
