#include "TaskQuery.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "DayQueryOrder.h"

#include <algorithm>
#include <climits>
#include <vector>

using DayQueryOrder::CompareSortEntries;
using DayQueryOrder::SortEntry;

namespace
{
// Entries sorted at once before the sorted runs are merged.
const size_t c_SortRun = 512;
// Entries read or merged between two looks at the clock.
const size_t c_ClockEvery = 64;

// Whether the step is to end before the next piece of work: it did some
// and the deadline passed (never for LLONG_MAX).
inline bool TimeUp(size_t& done, long long deadline)
{
    return ++done % c_ClockEvery == 0 && deadline != LLONG_MAX && CClock::SteadyMillis() >= deadline;
}
} // namespace

struct CTaskQuery::State
{
    enum Phase
    {
        READING,
        SORTING_RUNS,
        MERGING,
        DONE
    };
    CCalendarManager* m_Store = nullptr;
    bool m_Filtered = false;
    ComponentFilter m_Filter;
    // What the entries were read for.
    unsigned m_Generation = 0;
    unsigned m_Zone = 0;
    Phase m_Phase = READING;
    // The next task to read, or the first entry of the next run to sort.
    size_t m_Next = 0;
    std::vector<SortEntry> m_Entries;
    // The merge under way: runs of m_Width entries of m_Entries are merged
    // in pairs into m_Merged; the pair begins at m_Pair, and each of its
    // runs has been taken up to m_Left and m_Right.
    std::vector<SortEntry> m_Merged;
    size_t m_Width = c_SortRun;
    size_t m_Pair = 0;
    size_t m_Left = 0;
    size_t m_Right = 0;
    bool m_InPair = false;
    CComponentArray m_Result;
    unsigned m_Restarts = 0;
    unsigned m_Steps = 0;

    void Begin()
    {
        m_Generation = m_Store ? m_Store->GetGeneration() : 0;
        m_Zone = DayQueryOrder::CheckedZone();
        m_Phase = READING;
        m_Next = 0;
        m_Entries.clear();
        m_Merged.clear();
        m_Width = c_SortRun;
        m_Pair = 0;
        m_InPair = false;
        m_Result.clear();
    }
    bool Read(long long deadline);
    bool SortRuns(long long deadline);
    bool Merge(long long deadline);
};

bool CTaskQuery::State::Read(long long deadline)
{
    const CComponentArray& tasks = m_Store->m_Tasks;
    const ComponentFilter* filter = m_Filtered ? &m_Filter : nullptr;
    size_t done = 0;
    while (m_Next < tasks.size())
    {
        if (TimeUp(done, deadline))
            return false;
        CalendarComponent* task = tasks[m_Next++];
        if (CCalendarManager::CheckFilter(filter, task))
            m_Entries.push_back(SortEntry(task));
    }
    return true;
}

bool CTaskQuery::State::SortRuns(long long deadline)
{
    // A run is sorted whole: it takes a small share of a step.
    for (size_t runs = 0; m_Next < m_Entries.size(); runs++)
    {
        if (runs > 0 && deadline != LLONG_MAX && CClock::SteadyMillis() >= deadline)
            return false;
        const size_t end = std::min(m_Next + c_SortRun, m_Entries.size());
        std::stable_sort(m_Entries.begin() + static_cast<long>(m_Next), m_Entries.begin() + static_cast<long>(end),
                         [](const SortEntry& a, const SortEntry& b) { return CompareSortEntries(a, b) < 0; });
        m_Next = end;
    }
    return true;
}

bool CTaskQuery::State::Merge(long long deadline)
{
    const size_t count = m_Entries.size();
    size_t done = 0;
    while (m_Width < count)
    {
        while (m_Pair < count)
        {
            const size_t middle = std::min(m_Pair + m_Width, count);
            const size_t end = std::min(m_Pair + 2 * m_Width, count);
            if (!m_InPair)
            {
                m_InPair = true;
                m_Left = m_Pair;
                m_Right = middle;
            }
            // The left run's entry goes first unless the right one sorts
            // before it: entries that compare equal keep their order.
            while (m_Left < middle || m_Right < end)
            {
                if (TimeUp(done, deadline))
                    return false;
                if (m_Right == end ||
                    (m_Left < middle && CompareSortEntries(m_Entries[m_Right], m_Entries[m_Left]) >= 0))
                    m_Merged.push_back(m_Entries[m_Left++]);
                else
                    m_Merged.push_back(m_Entries[m_Right++]);
            }
            m_InPair = false;
            m_Pair = end;
        }
        m_Entries.swap(m_Merged);
        m_Merged.clear();
        m_Pair = 0;
        m_Width *= 2;
    }
    return true;
}

CTaskQuery::CTaskQuery(CCalendarManager* store, const ComponentFilter* filter) : m_State(new State)
{
    m_State->m_Store = store;
    m_State->m_Filtered = filter != nullptr;
    if (filter)
        m_State->m_Filter = *filter;
    m_State->Begin();
}

CTaskQuery::~CTaskQuery() = default;

bool CTaskQuery::Continue(long long deadline)
{
    State& state = *m_State;
    if (state.m_Phase == State::DONE)
        return true;
    state.m_Steps++;
    if (!state.m_Store)
    {
        state.m_Phase = State::DONE;
        return true;
    }
    // The entries read point at records the change may have freed, and
    // their keys were read for the zone as it was.
    const unsigned zone = DayQueryOrder::CheckedZone();
    DayQueryOrder::CQueryScope scope;
    if (state.m_Store->GetGeneration() != state.m_Generation || zone != state.m_Zone)
    {
        state.m_Restarts++;
        state.Begin();
    }
    switch (state.m_Phase)
    {
    case State::READING:
        if (!state.Read(deadline))
            return false;
        state.m_Phase = State::SORTING_RUNS;
        state.m_Next = 0;
        // Fall through.
    case State::SORTING_RUNS:
        if (!state.SortRuns(deadline))
            return false;
        state.m_Phase = State::MERGING;
        state.m_Merged.reserve(state.m_Entries.size());
        // Fall through.
    case State::MERGING:
        if (!state.Merge(deadline))
            return false;
        break;
    case State::DONE:
        return true;
    }
    state.m_Result.reserve(state.m_Entries.size());
    for (const SortEntry& entry : state.m_Entries)
        state.m_Result.push_back(entry.m_Item);
    state.m_Entries = std::vector<SortEntry>();
    state.m_Merged = std::vector<SortEntry>();
    state.m_Phase = State::DONE;
    return true;
}

CComponentArray& CTaskQuery::GetResult()
{
    return m_State->m_Result;
}

unsigned CTaskQuery::GetRestarts() const
{
    return m_State->m_Restarts;
}

unsigned CTaskQuery::GetSteps() const
{
    return m_State->m_Steps;
}

unsigned CTaskQuery::GetZone() const
{
    return m_State->m_Zone;
}
