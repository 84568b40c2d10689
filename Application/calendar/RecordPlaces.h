#pragma once

#include "CalendarComponent.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Numbers kept by stored record, for the records one query or one list
// looks at: a table of open addressing, at most half full, that keeps its
// room from one use to the next. Records lie 64 bytes apart at least.
class CRecordPlaces
{
public:
    // Empties it for up to `count` records.
    void Reset(size_t count)
    {
        size_t slots = 16;
        m_Bits = 4;
        while (slots < 2 * count)
        {
            slots *= 2;
            m_Bits++;
        }
        m_Slots.assign(slots, Slot{nullptr, 0});
    }
    // The record is not there yet.
    void Add(const CalendarComponent* record, uint32_t number)
    {
        size_t at = SlotOf(record);
        while (m_Slots[at].m_Record)
            at = (at + 1) & (m_Slots.size() - 1);
        m_Slots[at] = Slot{record, number};
    }
    // The record is there.
    uint32_t Find(const CalendarComponent* record) const
    {
        size_t at = SlotOf(record);
        while (m_Slots[at].m_Record != record)
            at = (at + 1) & (m_Slots.size() - 1);
        return m_Slots[at].m_Number;
    }
    // Whether the record is there, and its number when it is.
    bool Lookup(const CalendarComponent* record, uint32_t& number) const
    {
        if (m_Slots.empty() || !record)
            return false;
        for (size_t at = SlotOf(record); m_Slots[at].m_Record; at = (at + 1) & (m_Slots.size() - 1))
            if (m_Slots[at].m_Record == record)
            {
                number = m_Slots[at].m_Number;
                return true;
            }
        return false;
    }

private:
    struct Slot
    {
        const CalendarComponent* m_Record;
        uint32_t m_Number;
    };
    size_t SlotOf(const CalendarComponent* record) const
    {
        return static_cast<size_t>(((reinterpret_cast<uintptr_t>(record) >> 6) * 0x9E3779B97F4A7C15ull) >>
                                   (64 - m_Bits));
    }
    std::vector<Slot> m_Slots;
    unsigned m_Bits = 4;
};
