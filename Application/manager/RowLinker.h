#pragma once

#include "ListBoxComponent.h"
#include "StepBudget.h"

// Links task rows to the rows of their parent tasks (RELATED-TO) and counts
// each row's depth, a part at a time where the list is long. A RELATED-TO
// cycle (or a task naming itself) leaves the row that would close it at the
// top. Main thread.
class CRowLinker
{
public:
    // Links the rows (not owned; they must outlive the linker).
    explicit CRowLinker(CListBoxComponentArray& rows);
    CRowLinker(const CRowLinker&) = delete;
    CRowLinker& operator=(const CRowLinker&) = delete;

    // Works until the budget is used up; true once every row is linked.
    bool Step(CStepBudget& budget);
    bool IsDone() const { return m_Phase == DONE; }

private:
    enum Phase
    {
        INDEX,
        ATTACH,
        DEPTH,
        DONE
    };
    CListBoxComponentArray& m_Rows;
    Phase m_Phase = INDEX;
    size_t m_Next = 0;
    CListBoxComponentMap m_ByUid;
};
