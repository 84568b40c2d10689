#pragma once

#include "Clock.h"

#include <algorithm>
#include <climits>
#include <cstddef>

// How much one step of the manager's list work may do: units of work (an
// item read, a row sorted, merged or filtered) until a deadline of the
// steady clock, but at least a few, so that a small list is done in one
// step whatever the clock says; or, where a limit is given (tests), exactly
// that many units. Work is done in chunks, and the clock read after each.
class CStepBudget
{
public:
    // No limit: everything in one step.
    CStepBudget() = default;
    CStepBudget(long long deadline, size_t least, size_t limit)
        : m_Deadline(deadline), m_Least(least), m_Limit(limit)
    {
    }

    // The size of the next chunk of work, at most wanted (and at least one
    // unit while the step is not over).
    size_t Chunk(size_t wanted) const
    {
        if (m_Limit == 0)
            return wanted;
        return std::max<size_t>(1, std::min(wanted, m_Limit - std::min(m_Used, m_Limit)));
    }
    // Counts the units of a chunk done.
    void Spend(size_t units) { m_Used += units; }
    // Whether the step is used up; a chunk is begun only while it is not.
    bool Over() const
    {
        if (m_Limit > 0)
            return m_Used >= m_Limit;
        return m_Deadline != LLONG_MAX && m_Used >= m_Least && CClock::SteadyMillis() >= m_Deadline;
    }
    size_t Used() const { return m_Used; }

private:
    long long m_Deadline = LLONG_MAX;
    size_t m_Least = 0;
    size_t m_Limit = 0;
    size_t m_Used = 0;
};
