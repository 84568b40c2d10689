/*
 * Runs the list's work as a chain of phases, from making rows through linking and sorting to
 * filtering. Each phase has a helper object that is created on entry and dropped when the phase
 * ends, and m_Rows carries the rows from one to the next. Step drives the chain; a new sort column
 * or filter text sends a build that has got far enough back to the phase it affects.
 */
#include "ManagerBuild.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "RowBuilder.h"
#include "RowFilter.h"
#include "RowLinker.h"
#include "RowSorter.h"
#include "ShellApplication.h"

namespace
{
CCalendarManager* Store()
{
    IShellApplication* application = GetShellApplication();
    return application ? application->GetCalendarManager() : nullptr;
}
} // namespace

CManagerBuild::CManagerBuild(icalcomponent_kind kind, bool current, bool upcoming, int column,
                             const wxString& filterText, size_t run)
    : m_Kind(FULL), m_Phase(ENTRIES), m_OwnsRows(true), m_Tasks(kind == ICAL_VTODO_COMPONENT), m_Column(column),
      m_FilterText(filterText), m_Run(run), m_StartTime(CClock::SteadyMillis())
{
    CCalendarManager* store = Store();
    // Without a store the generation is 0, but IsOutdated reports such a build as outdated anyway.
    m_Generation = store ? store->GetGeneration() : 0;
    // What a row only draws, filters or sorts by is read when that first
    // needs it.
    m_Builder.reset(new CRowBuilder(kind, current, upcoming, false));
}

// There is no builder here, so FULL is taken as SORT. m_OwnsRows keeps its default of false, and
// the destructor leaves the list's rows alone.
CManagerBuild::CManagerBuild(eKind kind, const CListBoxComponentArray& rows, int column, const wxString& filterText,
                             size_t run)
    : m_Kind(kind == FULL ? SORT : kind), m_Phase(SORTING), m_Rows(rows), m_Column(column),
      m_FilterText(filterText), m_Run(run), m_StartTime(CClock::SteadyMillis())
{
    if (m_Kind == SORT)
        BeginSort();
    else
        BeginFilter();
}

CManagerBuild::~CManagerBuild()
{
    // The sorter and the linker hold the rows: they go first.
    m_Sorter.reset();
    m_Linker.reset();
    if (m_OwnsRows)
        for (ListBoxComponent* row : m_Rows)
            delete row;
}

bool CManagerBuild::IsOutdated() const
{
    if (m_Kind != FULL || m_Phase == DONE)
        return false;
    CCalendarManager* store = Store();
    return !store || store->GetGeneration() != m_Generation;
}

void CManagerBuild::BeginSort()
{
    m_Phase = SORTING;
    // Rows shown so far follow the old order, so filtering has to start from nothing after the
    // sort.
    m_Shown.clear();
    m_Filter.reset();
    m_Sorter.reset(new CRowSorter(m_Rows, m_Column, m_Run > 0 ? m_Run : CRowSorter::c_Run));
}

void CManagerBuild::BeginFilter()
{
    m_Phase = FILTERING;
    m_Sorter.reset();
    m_Shown.clear();
    m_NextFiltered = 0;
    m_Filter.reset(new CRowFilter(m_FilterText));
}

void CManagerBuild::SetFilterText(const wxString& text)
{
    if (text == m_FilterText)
        return;
    m_FilterText = text;
    // In the earlier phases storing the text is enough: BeginFilter reads it when the sort ends.
    if (m_Phase == FILTERING || m_Phase == DONE)
        BeginFilter();
}

void CManagerBuild::SetSortColumn(int column)
{
    if (column == m_Column)
        return;
    m_Column = column;
    // A mere filter pass would keep the old order, so the kind changes too and GetKind tells the
    // caller of the sort.
    if (m_Kind == FILTER)
        m_Kind = SORT;
    if (m_Phase == SORTING || m_Phase == FILTERING || m_Phase == DONE)
        BeginSort();
}

bool CManagerBuild::Step(CStepBudget& budget)
{
    while (m_Phase != DONE)
    {
        if (budget.Over())
            return false;
        switch (m_Phase)
        {
        case ENTRIES:
            if (!m_Builder->Step(budget))
                return false;
            // Taken unlinked, because the next phase links task rows within the budget; events get
            // no linker and pass straight through.
            m_Rows = m_Builder->Take(false);
            m_Builder.reset();
            m_Phase = LINKS;
            if (m_Tasks)
                m_Linker.reset(new CRowLinker(m_Rows));
            break;
        case LINKS:
            if (m_Linker && !m_Linker->Step(budget))
                return false;
            m_Linker.reset();
            BeginSort();
            break;
        case SORTING:
            if (!m_Sorter->Step(budget))
                return false;
            BeginFilter();
            break;
        case FILTERING:
            if (!m_Filter->Step(m_Rows, m_NextFiltered, m_Shown, budget))
                return false;
            m_Filter.reset();
            m_Phase = DONE;
            break;
        case DONE:
            break;
        }
    }
    return true;
}
