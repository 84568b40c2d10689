#pragma once
// Where the task list's hierarchy, header labels and sort of a build stand
// between two steps (see CItemListTodo::OrganizeSome, LabelSome and
// SortSome). Used by the task list's sources only.

#include "ItemListTodo.h"

#include <map>
#include <string_view>
#include <utility>
#include <vector>

// The hierarchy so far: the slots of every UID in array order (the first
// and last slot of the UID, and each slot's next one of the same UID), then
// the entries attached to their parents so far and those dropped.
struct CItemListTodo::HierarchyState
{
    HierarchyState() = default;
    HierarchyState(const HierarchyState&) = delete;
    HierarchyState& operator=(const HierarchyState&) = delete;
    // Deletes the dropped entries (with what hangs below them).
    ~HierarchyState();

    enum Phase
    {
        INDEXING,
        ATTACHING,
        DONE
    };
    Phase m_Phase = INDEXING;
    size_t m_Next = 0;
    // The first and last slot of each UID: a table of open addressing, at
    // most half full, made with one allocation (a build indexes every task).
    // Keys point at the entries' UIDs, which outlive the table.
    struct UidSlots
    {
        bool m_Used = false;
        std::wstring_view m_Uid;
        size_t m_Hash = 0;
        size_t m_First = 0;
        size_t m_Last = 0;
    };
    std::vector<UidSlots> m_SlotsOfUid;
    // The slot holding the UID, or the free slot where it would go.
    UidSlots& Probe(std::wstring_view uid, size_t hash);
    // The slots of a UID; null when none.
    UidSlots* Find(std::wstring_view uid, size_t hash);
    // The slots of a UID; a new one is marked used and its first slot is
    // SIZE_MAX.
    UidSlots& Insert(std::wstring_view uid, size_t hash);
    std::vector<size_t> m_NextSlot;
    CSortableTodoItemArray m_Dropped; // owned
};

// The header labels so far: the next entry, the format and the label of
// each day made.
struct CItemListTodo::LabelState
{
    bool m_Started = false;
    size_t m_Next = 0;
    wxString m_Format;
    std::map<long long, wxString> m_DayLabels;
};

// The sort so far: the top-level entries' values read, then the sub-tasks
// of the next top-level entry to sort.
struct CItemListTodo::SortState
{
    enum Phase
    {
        STARTING,
        READING,
        CHILDREN,
        DONE
    };
    struct Sorted
    {
        SortableTodoItem* m_Entry;
        TodoSortValue m_Primary;
        TodoSortValue m_Secondary;
    };
    Phase m_Phase = STARTING;
    size_t m_Next = 0;
    std::vector<Sorted> m_Sorted;
};
