#pragma once

// One row of the manager's list: copies of what the list draws, sorts and
// filters of one event or task, made by the manager from the store.
//
// A row is made in two steps. What the list orders and links rows by (the
// UID, summary, times, recurrence and parent) is read for every item when
// the list is made; the rest only when the row is first drawn, filtered or
// sorted by it (Complete), so that a list of many items is made quickly.

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

struct CalendarComponent;

struct ListBoxComponent
{
    ListBoxComponent() = default;
    ListBoxComponent(const ListBoxComponent&) = delete;
    ListBoxComponent& operator=(const ListBoxComponent&) = delete;

    // ---- read when the row is made ----
    wxString guid;
    wxString parentGuid;
    wxString summary;
    wxDateTime start;
    wxDateTime end; // a task's due time; an all-day event's last day
    bool allDay = false;
    int recurrence = 0; // libical frequency: 3 daily ... 6 yearly, 7 none
    ListBoxComponent* parent = nullptr; // not owned
    int depth = 0;

    // ---- read by Complete ----
    wxString location;
    wxString url;
    wxString description;
    wxDateTime created;
    wxDateTime modified;
    wxArrayString alarmTexts;
    // Parallel to alarmTexts: the next time of that alarm, invalid when the
    // store has none.
    std::vector<std::unique_ptr<wxDateTime>> alarmTimes;
    wxDateTime dismissTime;
    wxDateTime snoozeTime;
    int priority = 0;
    int status = 10999; // libical status; 10999 none
    int percent = 0;
    wxDateTime completed;
    wxArrayString calendars;
    wxArrayString categories;
    int classification = 0;
    wxString attachment;

    // Reads the rest of the row from its item, once; nothing for a row made
    // whole (or by hand). Main thread. The item is the one the row was made
    // of while the store has not changed since, else the item the store now
    // keeps under the UID; a row whose item is gone stays as it is (the
    // manager makes its rows again after every change of the store).
    void Complete()
    {
        if (m_Item)
            ReadRest();
    }
    bool IsComplete() const { return m_Item == nullptr; }
    // The row is to be completed from the item, which the store kept at the
    // generation (see CCalendarManager::GetGeneration).
    void CompleteLater(CalendarComponent* item, unsigned generation, bool task)
    {
        m_Item = item;
        m_Generation = generation;
        m_Task = task;
    }
    // Where the row was read from: the store at the generation, the
    // instance of a recurring item (see CDialogNewManager::CreateListItems).
    void SetSource(unsigned generation, bool task, bool current, bool upcoming)
    {
        m_Generation = generation;
        m_Task = task;
        m_Current = current;
        m_Upcoming = upcoming;
    }
    // Whether the store changed since the row was read.
    bool IsStale() const;
    // A new, complete row of the item as the store holds it now, in the
    // same instance; null when the store no longer holds it (or it is no
    // longer of the row's kind or instance). Main thread.
    std::unique_ptr<ListBoxComponent> ReadAgain() const;

    // The list's sort key of the row for the column it was made for: a
    // date's milliseconds (INT64_MAX for none), or a text in lower case.
    int64_t sortDate = 0;
    wxString sortText;
    // The row's place in the rows as they came to be sorted: the last tie of
    // the sort order.
    size_t sortOrder = 0;

    // Lower-cased copies of the texts the filter reads, made once when the
    // filter first reads the row (the filter runs on every keystroke).
    struct Folded
    {
        wxString summary, location, url, description, attachment;
        wxArrayString calendars, categories;
    };
    const Folded& GetFolded() const;

private:
    void ReadRest();

    mutable std::unique_ptr<Folded> m_Folded;
    CalendarComponent* m_Item = nullptr; // to complete from; null when complete
    unsigned m_Generation = 0;
    bool m_Task = false;
    bool m_Current = false;
    bool m_Upcoming = false;
};

typedef std::vector<ListBoxComponent*> CListBoxComponentArray;
WX_DECLARE_STRING_HASH_MAP(ListBoxComponent*, CListBoxComponentMap);
