#pragma once

#include "ListBoxComponent.h"
#include "StepBudget.h"

#include <wx/string.h>

#include <libical/ical.h>

#include <memory>

class CRowBuilder;
class CRowFilter;
class CRowLinker;
class CRowSorter;

// The work behind what the manager's list shows, in steps of a budget (see
// CStepBudget): the rows of every stored item of a kind made, task rows
// linked to their parents, all rows sorted by the list's sort column and
// filtered by its filter text. The same work sorts or filters the rows the
// list already holds. Each stage begins where the one before ended; the
// result is the same however the steps split the work. Main thread.
class CManagerBuild
{
public:
    enum eKind
    {
        // Rows made from the store (the build owns them until they are
        // taken), linked, sorted and filtered.
        FULL,
        // The list's rows sorted again and filtered.
        SORT,
        // The list's rows (in list order) filtered again.
        FILTER
    };

    // A full build of the rows of the kind (events or tasks) in the
    // instance mode (see CDialogNewManager::CreateListItems). run is the
    // number of rows the sort sorts at once (0: its own).
    CManagerBuild(icalcomponent_kind kind, bool current, bool upcoming, int column, const wxString& filterText,
                  size_t run = 0);
    // A build over the list's rows (not owned: they must stay while the
    // build runs), of kind SORT or FILTER.
    CManagerBuild(eKind kind, const CListBoxComponentArray& rows, int column, const wxString& filterText,
                  size_t run = 0);
    ~CManagerBuild();
    CManagerBuild(const CManagerBuild&) = delete;
    CManagerBuild& operator=(const CManagerBuild&) = delete;

    eKind GetKind() const { return m_Kind; }
    // Works until the budget is used up; true once the rows are sorted and
    // filtered.
    bool Step(CStepBudget& budget);
    bool IsDone() const { return m_Phase == DONE; }
    // A full build whose store changed since it began reading it: what it
    // made may be out of date (it must be begun again).
    bool IsOutdated() const;
    // When the build began (steady milliseconds).
    long long GetStartTime() const { return m_StartTime; }

    // Another filter text: the rows are filtered with it, again where the
    // filtering has begun.
    void SetFilterText(const wxString& text);
    // Another sort column: the rows are sorted by it, again where the sort
    // has begun.
    void SetSortColumn(int column);
    const wxString& GetFilterText() const { return m_FilterText; }
    int GetSortColumn() const { return m_Column; }

    // Once done: every row in list order, and those the filter shows.
    CListBoxComponentArray& GetRows() { return m_Rows; }
    CListBoxComponentArray& GetShown() { return m_Shown; }
    // The rows of a full build are the caller's from now on.
    void ReleaseRows() { m_OwnsRows = false; }

private:
    enum Phase
    {
        ENTRIES,
        LINKS,
        SORTING,
        FILTERING,
        DONE
    };
    void BeginSort();
    void BeginFilter();

    eKind m_Kind;
    Phase m_Phase;
    CListBoxComponentArray m_Rows;
    CListBoxComponentArray m_Shown;
    bool m_OwnsRows = false;
    bool m_Tasks = false;
    int m_Column;
    wxString m_FilterText;
    size_t m_Run;
    unsigned m_Generation = 0;
    long long m_StartTime;
    std::unique_ptr<CRowBuilder> m_Builder;
    std::unique_ptr<CRowLinker> m_Linker;
    std::unique_ptr<CRowSorter> m_Sorter;
    std::unique_ptr<CRowFilter> m_Filter;
    size_t m_NextFiltered = 0;
};
