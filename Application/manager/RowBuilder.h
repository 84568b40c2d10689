#pragma once

#include "ComponentMap.h"
#include "ListBoxComponent.h"
#include "StepBudget.h"

#include <wx/datetime.h>

#include <libical/ical.h>

struct CalendarComponent;

// Makes the manager's rows of one kind of the store's items a few at a
// time, so that the rows of a large store are made in short steps between
// the main loop's other work (main thread only). It walks the store's items
// as the store kept them when the builder was made: once the store has
// changed (IsOutdated) the builder must be dropped and a new one begun.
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

    // The store's items of every kind, and those looked at so far.
    size_t GetItemCount() const { return m_Count; }
    size_t GetMadeCount() const { return m_Done; }
    bool IsDone() const { return m_Done == m_Count; }
    bool IsOutdated() const;
    // Looks at count more items, making the rows of those of the kind;
    // true when all are made.
    bool Make(size_t count);
    // Looks at items until the budget is used up; true when all are made.
    bool Step(CStepBudget& budget);
    // The rows made, in the store's order (tasks linked to their parents
    // unless link is false); the caller owns them.
    CListBoxComponentArray Take(bool link = true);

private:
    void MakeRow(CalendarComponent* item);

    CComponentMap::iterator m_Next; // valid while the store is unchanged
    size_t m_Count = 0;
    size_t m_Done = 0;
    CListBoxComponentArray m_Rows; // owned until taken
    unsigned m_Generation = 0;
    wxDateTime m_Now;
    icalcomponent_kind m_Kind;
    bool m_Task;
    bool m_Current;
    bool m_Upcoming;
    bool m_Whole;
};
