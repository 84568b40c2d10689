#pragma once

#include "ListBoxComponent.h"

#include <wx/datetime.h>

#include <libical/ical.h>

#include <vector>

struct CalendarComponent;

// Makes the manager's rows of one kind of the store's items a few at a
// time, so that the rows of a large store are made in short steps between
// the main loop's other work (main thread only). The items are those the
// store kept when the builder was made: once the store has changed
// (IsOutdated) the builder must be dropped and a new one begun.
class CRowBuilder
{
public:
    // current and upcoming as in CDialogNewManager::CreateListItems. whole
    // makes every row complete; otherwise each row reads the fields it does
    // not sort by when it needs them (ListBoxComponent::Complete).
    CRowBuilder(icalcomponent_kind kind, bool current, bool upcoming, bool whole);
    ~CRowBuilder();
    CRowBuilder(const CRowBuilder&) = delete;
    CRowBuilder& operator=(const CRowBuilder&) = delete;

    size_t GetItemCount() const { return m_Items.size(); }
    // The items read so far.
    size_t GetMadeCount() const { return m_Next; }
    bool IsDone() const { return m_Next == m_Items.size(); }
    bool IsOutdated() const;
    // Makes the rows of at most count more items; true when all are made.
    bool Make(size_t count);
    // Makes the rows of at least atLeast more items, then more until the
    // milliseconds are over; true when all are made.
    bool MakeFor(long long milliseconds, size_t atLeast);
    // The rows made, in the store's order (tasks linked to their parents);
    // the caller owns them.
    CListBoxComponentArray Take();

private:
    void MakeNext();

    std::vector<CalendarComponent*> m_Items;
    size_t m_Next = 0;
    CListBoxComponentArray m_Rows; // owned until taken
    unsigned m_Generation = 0;
    wxDateTime m_Now;
    bool m_Task;
    bool m_Current;
    bool m_Upcoming;
    bool m_Whole;
};
