#pragma once

#include <unordered_map>

struct CalendarComponent;

// What changed in the store since the windows last took it: the records
// added, changed or dropped, or everything (a calendar cleared or dropped,
// a merge in slices, anything the store cannot name record by record).
struct StoreChanges
{
    bool m_Everything = false;
    // Each record the store added, changed or dropped, with whether it is
    // stored now. A dropped record's address is only compared, never read:
    // it may be freed.
    std::unordered_map<const CalendarComponent*, bool> m_Records;

    bool Touches(const CalendarComponent* record) const
    {
        return m_Everything || m_Records.find(record) != m_Records.end();
    }
    bool Empty() const { return !m_Everything && m_Records.empty(); }
};
