/*
 * Links rows in three passes over the whole list: index them by UID, attach each to its parent,
 * then count ancestors. A pass must finish before the next begins, since a child may stand before
 * its parent. The phase and position last between calls of Step, so the rows must stay unchanged
 * until it returns true.
 */
#include "RowLinker.h"

#include <algorithm>

namespace
{
// Rows handled between two looks at the budget.
const size_t c_Chunk = 256;
} // namespace

CRowLinker::CRowLinker(CListBoxComponentArray& rows) : m_Rows(rows), m_ByUid(100) {}

bool CRowLinker::Step(CStepBudget& budget)
{
    const size_t count = m_Rows.size();
    while (m_Phase != DONE)
    {
        if (budget.Over())
            return false;
        const size_t begin = m_Next;
        const size_t end = std::min(count, m_Next + budget.Chunk(c_Chunk));
        for (size_t i = begin; i < end; i++)
        {
            ListBoxComponent* row = m_Rows[i];
            switch (m_Phase)
            {
            case INDEX:
                // Of rows with the same UID the last one is found. Old parents are cleared so that
                // the cycle check sees only new links.
                m_ByUid[row->guid] = row;
                row->parent = nullptr;
                break;
            case ATTACH:
            {
                if (row->parentGuid.empty())
                    break;
                CListBoxComponentMap::iterator found = m_ByUid.find(row->parentGuid);
                if (found == m_ByUid.end())
                    break;
                // A parent is linked unless the row is among its ancestors
                // already.
                bool cycle = false;
                // If A and B name each other, A is linked to B first; then the walk from A reaches
                // B, which stays at the top.
                for (ListBoxComponent* up = found->second; up && !cycle; up = up->parent)
                    cycle = up == row;
                if (!cycle)
                    row->parent = found->second;
                break;
            }
            case DEPTH:
            {
                // Depth is the number of ancestors, whatever the order of
                // the rows.
                int depth = 0;
                for (ListBoxComponent* up = row->parent; up; up = up->parent)
                    depth++;
                row->depth = depth;
                break;
            }
            case DONE:
                break;
            }
        }
        budget.Spend(end - begin);
        m_Next = end;
        // An empty list passes through here once per phase and ends done.
        if (m_Next == count)
        {
            m_Phase = static_cast<Phase>(m_Phase + 1);
            m_Next = 0;
            if (m_Phase == DONE)
                m_ByUid.clear();
        }
    }
    return true;
}
