/*
 * Implements a hash map keyed by UID text, using linear probing over a slot array whose size is a
 * power of two. CUidBytes turns a wxString into compact bytes, which are hashed, compared and
 * stored in separately allocated entries; a slot holds only the hash and a pointer. Growing and
 * moving between maps therefore pass pointers along, and an entry keeps its address until it is
 * erased. A caller that supplies a hash has to supply the one HashBytes gives for that key, or
 * lookups will start at the wrong slot. StartReserve and ContinueReserve prepare a larger table in
 * small steps.
 */
#include "ComponentMap.h"

#include <algorithm>
#include <new>
#include <ostream>

CUidBytes::CUidBytes(const wxString& text)
{
    // The buffer is sized for the worst case beforehand because Encode does no bounds checks.
    // Short texts use the array inside the object and need no allocation.
    const size_t room = MaximumBytes(text.length());
    char* out = m_Small;
    if (room > sizeof(m_Small))
    {
        m_Large.resize(room);
        out = &m_Large[0];
    }
    m_Size = Encode(text.wc_str(), text.length(), out);
    m_Data = out;
}

size_t CUidBytes::Encode(const wchar_t* text, size_t length, char* out)
{
    // UTF-8's pattern, carried on to 32 bits: a lead byte of n ones and a
    // zero, then n - 1 bytes of six bits each.
    char* start = out;
    size_t i = 0;
    // Most UIDs are ASCII throughout.
    for (; i < length && static_cast<uint32_t>(text[i]) < 0x80; i++)
        *out++ = static_cast<char>(text[i]);
    // Each wchar_t is encoded by itself. Where it has 16 bits, a surrogate pair becomes two
    // sequences of three bytes, and Decode returns the same two units.
    for (; i < length; i++)
    {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        if (c < 0x80)
        {
            *out++ = static_cast<char>(c);
            continue;
        }
        // For 0x20AC trailing is 2: the lead is 0xE0 | 2 = 0xE2, and the two bytes after it are
        // 0x82 and 0xAC.
        int trailing = c < 0x800         ? 1
                       : c < 0x10000     ? 2
                       : c < 0x200000    ? 3
                       : c < 0x4000000   ? 4
                       : c < 0x80000000u ? 5
                                         : 6;
        // The lead byte: `trailing + 1` ones, then the highest bits of c
        // (none left beside the seven ones of 0xFE).
        const uint32_t lead =
            trailing == 6 ? 0xFE : ((0xFF00u >> (trailing + 1)) & 0xFF) | (c >> (6 * trailing));
        *out++ = static_cast<char>(lead);
        while (trailing-- > 0)
            *out++ = static_cast<char>(0x80 | ((c >> (6 * trailing)) & 0x3F));
    }
    return static_cast<size_t>(out - start);
}

wxString CUidBytes::Decode(std::string_view bytes)
{
    // Never more characters than bytes.
    wchar_t small[128];
    std::wstring large;
    wchar_t* text = small;
    if (bytes.size() > sizeof(small) / sizeof(small[0]))
    {
        large.resize(bytes.size());
        text = &large[0];
    }
    size_t length = 0;
    for (size_t i = 0; i < bytes.size();)
    {
        const uint32_t lead = static_cast<unsigned char>(bytes[i++]);
        if (lead < 0x80)
        {
            text[length++] = static_cast<wchar_t>(lead);
            continue;
        }
        // Counts the ones after the top bit. 0xE2 has 0x20 set and 0x10 clear, so trailing is 2
        // and the lead gives its low four bits, 2; adding 0x82 and 0xAC yields 0x20AC again.
        int trailing = 1;
        while (trailing < 6 && (lead & (0x40u >> trailing)))
            trailing++;
        uint32_t c = trailing == 6 ? 0 : lead & (0x3Fu >> trailing);
        // The bound on i ends a sequence that is cut off at the end of the input; its character is
        // made of the bits read so far.
        for (; trailing > 0 && i < bytes.size(); trailing--)
            c = (c << 6) | (static_cast<unsigned char>(bytes[i++]) & 0x3F);
        text[length++] = static_cast<wchar_t>(c);
    }
    return wxString(text, length);
}

// Short keys lie in m_Bytes itself. A longer one gets its own array, whose pointer is copied into
// m_Bytes bytewise, and the c_Apart bit in m_Length tells the two forms apart. Whatever the key
// held before is overwritten without being released, so it must not own an array yet.
void CUidKey::Set(std::string_view bytes)
{
    m_Length = static_cast<uint32_t>(bytes.size());
    if (bytes.size() <= sizeof(m_Bytes))
    {
        std::memcpy(m_Bytes, bytes.data(), bytes.size());
        return;
    }
    char* apart = new char[bytes.size()];
    std::memcpy(apart, bytes.data(), bytes.size());
    std::memcpy(m_Bytes, &apart, sizeof(apart));
    m_Length |= c_Apart;
}

std::ostream& operator<<(std::ostream& out, const CUidKey& key)
{
    return out.write(key.data(), static_cast<std::streamsize>(key.size()));
}

namespace
{
const size_t c_MinimumCapacity = 16;

// At most seven entries in ten slots: probes stay short.
bool Fits(size_t count, size_t capacity)
{
    // With 16 slots, 11 entries fit (110 <= 112) and 12 do not. Some slot thus stays empty, which
    // is what ends a probe for an absent key.
    return count * 10 <= capacity * 7;
}
} // namespace

CComponentMap::~CComponentMap()
{
    // The slots hold bare pointers, so the entries have to be deleted before the array. m_Room
    // never holds entries.
    clear();
    delete[] m_Slots;
    delete[] m_Room;
}

CComponentMap::value_type* CComponentMap::NewEntry(std::string_view key, mapped_type value)
{
    // The block ends with the key's last byte (but holds a whole entry).
    const size_t bytes = offsetof(value_type, first) + offsetof(CUidKey, m_Bytes) + key.size();
    void* block = ::operator new(std::max(bytes, sizeof(value_type)));
    return new (block) value_type(CUidKey::InPlace(), key, value);
}

void CComponentMap::DeleteEntry(value_type* entry)
{
    if (entry)
    {
        // The entry was built by placement new in a raw block, so destructor and deallocation are
        // separate steps here.
        entry->~value_type();
        ::operator delete(entry);
    }
}

// Returns the slot of the key or, if it is absent, the empty slot where it belongs. The table must
// exist and have an empty slot, so callers check m_Size or grow first. Comparing the full hash
// first spares most key comparisons.
size_t CComponentMap::Probe(size_t hash, std::string_view key) const
{
    size_t index = hash & m_Mask;
    while (m_Slots[index].m_Entry)
    {
        if (m_Slots[index].m_Hash == hash && m_Slots[index].m_Entry->first.View() == key)
            return index;
        index = (index + 1) & m_Mask;
    }
    return index;
}

CComponentMap::iterator CComponentMap::Find(std::string_view key, size_t hash)
{
    // An empty map may have no slot array at all, and Probe would then read through null.
    if (!m_Size)
        return end();
    Slot& slot = m_Slots[Probe(hash, key)];
    return slot.m_Entry ? iterator(&slot, m_Slots + Capacity()) : end();
}

CComponentMap::iterator CComponentMap::find(const wxString& key)
{
    if (!m_Size)
        return end();
    const CUidBytes bytes(key);
    return Find(bytes.View(), HashBytes(bytes.View()));
}

CComponentMap::iterator CComponentMap::find(const wxString& key, size_t hash)
{
    // The temporary CUidBytes lives until the whole expression is done, so the view stays valid
    // during Find.
    return m_Size ? Find(CUidBytes(key).View(), hash) : end();
}

CComponentMap::const_iterator CComponentMap::find(const wxString& key) const
{
    return const_cast<CComponentMap*>(this)->find(key);
}

template <class Make>
CComponentMap::Insert_Result CComponentMap::Insert(std::string_view key, size_t hash, Make make)
{
    // Growing comes before probing because it moves the slots and would make the index stale.
    if (!Fits(m_Size + 1, Capacity()))
        Grow();
    const size_t index = Probe(hash, key);
    // make() has not run yet, so a duplicate key allocates nothing and the existing entry keeps
    // its value.
    if (m_Slots[index].m_Entry)
        return Insert_Result(iterator(m_Slots + index, m_Slots + Capacity()), false);
    m_Slots[index].m_Hash = hash;
    m_Slots[index].m_Entry = make();
    m_Size++;
    return Insert_Result(iterator(m_Slots + index, m_Slots + Capacity()), true);
}

// The new entry belongs to no map yet; insert(entry, hash) hands it over.
CComponentMap::value_type* CComponentMap::MakeEntry(const wxString& key, mapped_type value)
{
    return NewEntry(CUidBytes(key).View(), value);
}

CComponentMap::Insert_Result CComponentMap::insert(value_type* entry, size_t hash)
{
    // If the key is already present, the result is false and the entry remains the caller's.
    return Insert(entry->first.View(), hash, [entry] { return entry; });
}

CComponentMap::Insert_Result CComponentMap::insert(const value_type& value)
{
    return insert(value, HashOf(value.first));
}

CComponentMap::Insert_Result CComponentMap::insert(const value_type& value, size_t hash)
{
    const std::string_view key = value.first.View();
    return Insert(key, hash, [&] { return NewEntry(key, value.second); });
}

CComponentMap::Insert_Result CComponentMap::insert(const wxString& key, mapped_type value, size_t hash)
{
    const CUidBytes bytes(key);
    return Insert(bytes.View(), hash, [&] { return NewEntry(bytes.View(), value); });
}

void CComponentMap::erase(iterator position)
{
    // A null iterator, end() and an empty slot are all ignored.
    if (position.m_Slot && position.m_Slot != m_Slots + Capacity() && position.m_Slot->m_Entry)
    {
        DeleteEntry(position.m_Slot->m_Entry);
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

// Only the slot is emptied here, not the entry's memory, so MoveEntry can use this as well.
// Iterators to later entries of the run may go stale.
void CComponentMap::EraseSlot(size_t index)
{
    // Backward shift: every later entry of the run that may sit in the freed
    // slot moves up, so that no probe stops at a hole before its key.
    m_Slots[index].m_Entry = nullptr;
    m_Size--;
    size_t hole = index;
    for (size_t next = (hole + 1) & m_Mask; m_Slots[next].m_Entry; next = (next + 1) & m_Mask)
    {
        // With the hole at 5, an entry at 7 whose home is 4 moves up, while one whose home is 6
        // stays, since its probe never passes 5. The second case handles wrapping: with 16 slots,
        // hole 15 and next 1, home 14 moves and home 0 stays.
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
    // The slot array is kept, so refilling the map needs no new growth up to the old size.
    const size_t capacity = Capacity();
    for (size_t index = 0; index < capacity; index++)
    {
        DeleteEntry(m_Slots[index].m_Entry);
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
    // For 100 entries 128 slots are too few (1000 > 896), so the result is 256. It is never below
    // the present capacity.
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
    // An unfinished earlier reservation is dropped. If the present table is large enough, m_Room
    // stays null and ContinueReserve reports completion at once.
    delete[] m_Room;
    m_Room = nullptr;
    m_RoomCapacity = CapacityFor(count, Capacity());
    m_RoomCleared = 0;
    if (m_RoomCapacity != Capacity())
        m_Room = new Slot[m_RoomCapacity]; // not cleared: no page is touched yet
}

// Clears at least one slot a call, even for 0, and is to be called until it returns true. The map
// stays usable in between because the old table serves until the new one is adopted.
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
    // Inserts between the steps may have grown the map, so the prepared table is taken only if it
    // is still larger and holds all entries.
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
    // The entries being placed are known to be distinct, so the first empty slot will do and no
    // key is compared.
    size_t index = hash & m_Mask;
    while (m_Slots[index].m_Entry)
        index = (index + 1) & m_Mask;
    m_Slots[index].m_Hash = hash;
    m_Slots[index].m_Entry = entry;
    return index;
}

void CComponentMap::Rehash(size_t capacity)
{
    // The parentheses zero the slots; without them Place would take leftover memory for entries.
    Adopt(new Slot[capacity](), capacity);
}

void CComponentMap::Adopt(Slot* slots, size_t capacity)
{
    Slot* old = m_Slots;
    const size_t oldCapacity = Capacity();
    // Array and mask change together before the loop, as Place relies on both. The stored hashes
    // are reused, so no key is hashed again, and m_Size stays as it was.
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
    // The search compares pointers, not keys, so another entry with an equal key is not mistaken
    // for this one. The hash must be the one the entry was stored with.
    while (m_Slots[index].m_Entry && m_Slots[index].m_Entry != entry)
        index = (index + 1) & m_Mask;
    if (!m_Slots[index].m_Entry)
        return false; // not an entry of this map
    if (!Fits(target.m_Size + 1, target.Capacity()))
        target.Grow();
    const size_t place = target.Probe(hash, entry->first.View());
    // The key already exists in the target: the entry stays where it was, and this map is
    // unchanged.
    if (target.m_Slots[place].m_Entry)
        return false;
    target.m_Slots[place].m_Hash = hash;
    target.m_Slots[place].m_Entry = entry;
    target.m_Size++;
    // The source slot is freed last, once nothing can fail any more, so the entry always belongs
    // to one of the maps.
    EraseSlot(index);
    return true;
}
