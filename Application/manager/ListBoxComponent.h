#pragma once

// One row of the manager's list: copies of what the list draws, sorts and
// filters of one event or task, made by the manager from the store.

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <memory>
#include <vector>

struct ListBoxComponent
{
    ListBoxComponent() = default;
    ListBoxComponent(const ListBoxComponent&) = delete;
    ListBoxComponent& operator=(const ListBoxComponent&) = delete;

    wxString guid;
    wxString parentGuid;
    wxString summary;
    wxString location;
    wxString url;
    wxString description;
    wxDateTime start;
    wxDateTime end; // a task's due time; an all-day event's last day
    wxDateTime created;
    wxDateTime modified;
    wxArrayString alarmTexts;
    // Parallel to alarmTexts: the next time of that alarm, invalid when the
    // store has none.
    std::vector<std::unique_ptr<wxDateTime>> alarmTimes;
    wxDateTime dismissTime;
    wxDateTime snoozeTime;
    bool allDay = false;
    int recurrence = 0; // libical frequency: 3 daily ... 6 yearly, 7 none
    int priority = 0;
    int status = 10999; // libical status; 10999 none
    int percent = 0;
    wxDateTime completed;
    wxArrayString calendars;
    wxArrayString categories;
    ListBoxComponent* parent = nullptr; // not owned
    int depth = 0;
    int classification = 0;
    wxString attachment;

    // Lower-cased copies of the texts the filter reads, made once when the
    // filter first reads the row (the filter runs on every keystroke).
    struct Folded
    {
        wxString summary, location, url, description, attachment;
        wxArrayString calendars, categories;
    };
    const Folded& GetFolded() const;

private:
    mutable std::unique_ptr<Folded> m_Folded;
};

typedef std::vector<ListBoxComponent*> CListBoxComponentArray;
WX_DECLARE_STRING_HASH_MAP(ListBoxComponent*, CListBoxComponentMap);
