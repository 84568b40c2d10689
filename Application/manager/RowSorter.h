#pragma once

#include "ListBoxComponent.h"
#include "StepBudget.h"

#include <cstdint>
#include <vector>

// Sorts the manager's rows in the list's order (tree order first, then the
// key of a sort column, negative for reversed) a part at a time: each row's
// key is made once, then runs of rows are sorted and merged, so that a long
// list is sorted in short steps between the main loop's other work. Rows
// that compare equal by every field keep the order they came in, so the
// order is the same however the work is split. Main thread.
class CRowSorter
{
public:
    // Sorts rows (not owned) in place once done; run is the number of rows
    // sorted at once before the runs are merged.
    CRowSorter(CListBoxComponentArray& rows, int column, size_t run = c_Run);
    CRowSorter(const CRowSorter&) = delete;
    CRowSorter& operator=(const CRowSorter&) = delete;

    // Works until the budget is used up; true once the rows are sorted.
    bool Step(CStepBudget& budget);
    bool IsDone() const { return m_Phase == DONE; }
    int GetColumn() const { return m_Column; }

    // Sorts at once.
    static void Sort(CListBoxComponentArray& rows, int column);
    // Makes the row's sort key for the key (without its sign); a key of
    // fields a row reads only when completed completes it first.
    static void MakeKey(ListBoxComponent* row, int key);
    // The order of two rows whose keys are made for the column: negative
    // when a goes first.
    static int Compare(const ListBoxComponent* a, const ListBoxComponent* b, int column);
    // Whether sorting by the column reads fields that a row reads only when
    // completed.
    static bool SortsByRest(int column);

    static constexpr size_t c_Run = 512;

private:
    enum Phase
    {
        KEYS,
        RUNS,
        MERGE,
        WRITE,
        DONE
    };
    struct Entry
    {
        int64_t m_Date;
        ListBoxComponent* m_Row;
    };
    bool Less(const Entry& a, const Entry& b) const;
    bool MergeSome(CStepBudget& budget);

    CListBoxComponentArray& m_Rows;
    const int m_Column;
    const size_t m_RunSize;
    Phase m_Phase = KEYS;
    size_t m_Next = 0;
    bool m_Linked = false; // some row has a parent
    bool m_Dates = true;   // the key is a date
    std::vector<Entry> m_Entries;
    std::vector<Entry> m_Buffer;
    // The merge under way: runs of m_Width merged pairwise from m_Entries
    // into m_Buffer, the pair beginning at m_Low, its two cursors and the
    // place written next.
    size_t m_Width = 0;
    size_t m_Low = 0;
    size_t m_Left = 0;
    size_t m_Right = 0;
    size_t m_Out = 0;
};
