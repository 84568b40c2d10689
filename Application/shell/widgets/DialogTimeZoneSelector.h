#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

class CTimeZoneMap;
class wxActivateEvent;
class wxChoice;
class wxPGProperty;

// The small borderless popup that a time-zone row of a settings grid
// opens: the world map above a list of every built-in zone with its offset
// from UTC ("Europe/Helsinki - [+2:00/+3:00]"), "Local" first. A click on
// the map or a choice in the list selects a zone; a double click on the
// map, or a click anywhere else (the popup losing activation, or a click on
// another window of the program), writes the listed zone into the row and
// closes the popup. Escape closes it and changes nothing.
class CDialogTimeZoneSelector : public wxDialog
{
public:
    // property: the grid row that receives the zone (may be null); the
    // parent is its grid.
    CDialogTimeZoneSelector(wxWindow* parent, wxPGProperty* property);
    ~CDialogTimeZoneSelector() override;

    // Selects the first entry that starts with the id and shows its city;
    // "Local" and no city when none does.
    void SetTimeZone(const wxString& id);
    // The selected entry up to its first space (the zone id, or the first
    // word of "Local"); empty when none is selected.
    wxString GetTimeZone() const;
    // The first entry that starts with the prefix (case counts); -1 none.
    int FindString(const wxString& prefix) const;
    // Writes the listed zone into the row and tells the grid's owner, as a
    // change typed into the grid would.
    void SelectTimeZone();

    // "+1:00", "+5:30", "-3:30", "-0:30", "+0:00".
    static wxString FormatOffset(int seconds);
    // The list entries (zone id, " - [", offsets, "]"), sorted, "Local"
    // first; made once per process by the first selector.
    static const wxArrayString& GetChoices();
    // The entry of one zone: one offset when its offsets in January and
    // half a year later are the same, else the smaller and the larger.
    static wxString MakeChoice(const wxString& location, int january, int july);

    CTimeZoneMap* GetMap() const { return m_Map; }
    wxChoice* GetList() const { return m_List; }

    // Shared by every selector.
    static wxArrayString c_Choices;

private:
    void OnTimezoneSelected(wxCommandEvent& event);
    void OnTimezoneClose(wxCommandEvent& event);
    void OnChoiceChanged(wxCommandEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // Commits and closes once; later calls do nothing.
    void CommitAndClose();
    void Dismiss();
    // A press on another window of the program is a click outside.
    int FilterEvent(wxEvent& event);

    CTimeZoneMap* m_Map = nullptr;
    wxChoice* m_List = nullptr;
    // The list's entries, as it was filled: asking the list for each of
    // them costs far more.
    wxArrayString m_Entries;
    wxPGProperty* m_Property = nullptr;
    bool m_Closing = false;
    // Activated once: only a popup that had the focus can lose it.
    bool m_WasActive = false;
    class COutsideClickFilter* m_Filter = nullptr;

    friend class COutsideClickFilter;

    wxDECLARE_EVENT_TABLE();
};
