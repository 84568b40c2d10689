// The first property of each kind of one item, found by one walk over its
// property list.

#pragma once

#include <libical/ical.h>

// While an index lives, CPropertyIndex::First finds the first property of a
// kind of its item on the same thread from what the index gathered, instead
// of walking the item's list again: reading an item for filing asks for a
// dozen kinds, and every walk goes through libical's list node by node.
//
// The item must not gain or lose properties while its index lives.
// First leaves the component's own property iterator alone, so it stands
// only where no icalcomponent_get_next_property follows.
class CPropertyIndex
{
public:
    // Walks the item's properties once. prefetchValues also asks for every
    // value to be fetched from memory, for a reading of the values to come.
    explicit CPropertyIndex(icalcomponent* component, bool prefetchValues = false);
    ~CPropertyIndex();
    CPropertyIndex(const CPropertyIndex&) = delete;
    CPropertyIndex& operator=(const CPropertyIndex&) = delete;

    // The first property of the kind, as icalcomponent_get_first_property
    // finds it (without moving the component's iterator when an index of
    // this item lives).
    static icalproperty* First(icalcomponent* component, icalproperty_kind kind);

private:
    icalproperty* Find(icalproperty_kind kind, bool& known) const;

    static constexpr int c_Entries = 24;
    icalcomponent* m_Component;
    icalproperty_kind m_Kinds[c_Entries];
    icalproperty* m_Properties[c_Entries];
    int m_Count = 0;
    bool m_Complete = true; // every kind of the item has its entry
    CPropertyIndex* m_Outer;
};
