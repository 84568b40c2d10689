#include "ComponentMap.h"

#include <algorithm>

namespace
{
const size_t c_MinimumCapacity = 16;

// At most seven entries in ten slots: probes stay short.
bool Fits(size_t count, size_t capacity)
{
    return count * 10 <= capacity * 7;
}
} // namespace

CComponentMap::~CComponentMap()
{
    clear();
    delete[] m_Slots;
    delete[] m_Room;
}

size_t CComponentMap::Probe(size_t hash, const wxString& key) const
{
    size_t index = hash & m_Mask;
    while (m_Slots[index].m_Entry)
    {
        if (m_Slots[index].m_Hash == hash && m_Slots[index].m_Entry->first == key)
            return index;
        index = (index + 1) & m_Mask;
    }
    return index;
}

CComponentMap::iterator CComponentMap::find(const wxString& key)
{
    return m_Size ? find(key, HashOf(key)) : end();
}

CComponentMap::iterator CComponentMap::find(const wxString& key, size_t hash)
{
    if (!m_Size)
        return end();
    Slot& slot = m_Slots[Probe(hash, key)];
    return slot.m_Entry ? iterator(&slot, m_Slots + Capacity()) : end();
}

CComponentMap::const_iterator CComponentMap::find(const wxString& key) const
{
    return const_cast<CComponentMap*>(this)->find(key);
}

CComponentMap::Insert_Result CComponentMap::insert(const value_type& value)
{
    return insert(value, HashOf(value.first));
}

template <typename Make>
CComponentMap::Insert_Result CComponentMap::Insert(const wxString& key, size_t hash, Make&& make)
{
    if (!Fits(m_Size + 1, Capacity()))
        Grow();
    size_t index = Probe(hash, key);
    if (m_Slots[index].m_Entry)
        return Insert_Result(iterator(m_Slots + index, m_Slots + Capacity()), false);
    m_Slots[index].m_Hash = hash;
    m_Slots[index].m_Entry = make();
    m_Size++;
    return Insert_Result(iterator(m_Slots + index, m_Slots + Capacity()), true);
}

CComponentMap::Insert_Result CComponentMap::insert(const value_type& value, size_t hash)
{
    return Insert(value.first, hash, [&value] { return new value_type(value); });
}

CComponentMap::Insert_Result CComponentMap::insert(wxString&& key, mapped_type value, size_t hash)
{
    return Insert(key, hash, [&key, value] { return new value_type(std::move(key), value); });
}

void CComponentMap::erase(iterator position)
{
    if (position.m_Slot && position.m_Slot != m_Slots + Capacity() && position.m_Slot->m_Entry)
    {
        delete position.m_Slot->m_Entry;
        EraseSlot(static_cast<size_t>(position.m_Slot - m_Slots));
    }
}

size_t CComponentMap::erase(const wxString& key)
{
    iterator found = find(key);
    if (found == end())
        return 0;
    erase(found);
    return 1;
}

void CComponentMap::EraseSlot(size_t index)
{
    // Backward shift: every later entry of the run that may sit in the freed
    // slot moves up, so that no probe stops at a hole before its key.
    m_Slots[index].m_Entry = nullptr;
    m_Size--;
    size_t hole = index;
    for (size_t next = (hole + 1) & m_Mask; m_Slots[next].m_Entry; next = (next + 1) & m_Mask)
    {
        const size_t home = m_Slots[next].m_Hash & m_Mask;
        // The entry may move when its home is not within (hole, next].
        const bool movable = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
        if (movable)
        {
            m_Slots[hole] = m_Slots[next];
            m_Slots[next].m_Entry = nullptr;
            hole = next;
        }
    }
}

void CComponentMap::clear()
{
    const size_t capacity = Capacity();
    for (size_t index = 0; index < capacity; index++)
    {
        delete m_Slots[index].m_Entry;
        m_Slots[index].m_Entry = nullptr;
    }
    m_Size = 0;
}

void CComponentMap::swap(CComponentMap& other)
{
    std::swap(m_Slots, other.m_Slots);
    std::swap(m_Mask, other.m_Mask);
    std::swap(m_Size, other.m_Size);
    std::swap(m_Room, other.m_Room);
    std::swap(m_RoomCapacity, other.m_RoomCapacity);
    std::swap(m_RoomCleared, other.m_RoomCleared);
}

size_t CComponentMap::CapacityFor(size_t count, size_t from)
{
    size_t capacity = std::max(from, c_MinimumCapacity);
    while (!Fits(count, capacity))
        capacity *= 2;
    return capacity;
}

void CComponentMap::reserve(size_t count)
{
    const size_t capacity = CapacityFor(count, Capacity());
    if (capacity != Capacity())
        Rehash(capacity);
}

void CComponentMap::StartReserve(size_t count)
{
    delete[] m_Room;
    m_Room = nullptr;
    m_RoomCapacity = CapacityFor(count, Capacity());
    m_RoomCleared = 0;
    if (m_RoomCapacity != Capacity())
        m_Room = new Slot[m_RoomCapacity]; // not cleared: no page is touched yet
}

bool CComponentMap::ContinueReserve(size_t slots)
{
    if (!m_Room)
        return true;
    const size_t end = std::min(m_RoomCapacity, m_RoomCleared + std::max<size_t>(slots, 1));
    std::fill(m_Room + m_RoomCleared, m_Room + end, Slot{0, nullptr});
    m_RoomCleared = end;
    if (m_RoomCleared < m_RoomCapacity)
        return false;
    Slot* room = m_Room;
    m_Room = nullptr;
    if (m_RoomCapacity > Capacity() && Fits(m_Size, m_RoomCapacity))
        Adopt(room, m_RoomCapacity);
    else
        delete[] room;
    return true;
}

void CComponentMap::Grow()
{
    Rehash(m_Slots ? Capacity() * 2 : c_MinimumCapacity);
}

size_t CComponentMap::Place(size_t hash, value_type* entry)
{
    size_t index = hash & m_Mask;
    while (m_Slots[index].m_Entry)
        index = (index + 1) & m_Mask;
    m_Slots[index].m_Hash = hash;
    m_Slots[index].m_Entry = entry;
    return index;
}

void CComponentMap::Rehash(size_t capacity)
{
    Adopt(new Slot[capacity](), capacity);
}

void CComponentMap::Adopt(Slot* slots, size_t capacity)
{
    Slot* old = m_Slots;
    const size_t oldCapacity = Capacity();
    m_Slots = slots;
    m_Mask = capacity - 1;
    for (size_t index = 0; index < oldCapacity; index++)
    {
        if (old[index].m_Entry)
            Place(old[index].m_Hash, old[index].m_Entry);
    }
    delete[] old;
}

bool CComponentMap::MoveEntry(value_type* entry, CComponentMap& target)
{
    return entry && MoveEntry(entry, HashOf(entry->first), target);
}

bool CComponentMap::MoveEntry(value_type* entry, size_t hash, CComponentMap& target)
{
    if (!entry || !m_Size)
        return false;
    size_t index = hash & m_Mask;
    while (m_Slots[index].m_Entry && m_Slots[index].m_Entry != entry)
        index = (index + 1) & m_Mask;
    if (!m_Slots[index].m_Entry)
        return false; // not an entry of this map
    if (!Fits(target.m_Size + 1, target.Capacity()))
        target.Grow();
    const size_t place = target.Probe(hash, entry->first);
    if (target.m_Slots[place].m_Entry)
        return false;
    target.m_Slots[place].m_Hash = hash;
    target.m_Slots[place].m_Entry = entry;
    target.m_Size++;
    EraseSlot(index);
    return true;
}
