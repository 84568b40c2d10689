#pragma once

// The store's map from UID (compared exactly) to record.
//
// Open addressing: a power-of-two array of slots, each holding a UID's hash
// beside a pointer to its entry, probed linearly. A look-up reads one slot
// (a second one now and then) and compares texts only where the hashes
// match; a node-based map reads two or three list nodes scattered over the
// heap for every look-up, which a flush of a whole calendar pays in cache
// misses. The entries are allocated one by one, so a reference to an entry
// stays good while the map grows; erasing invalidates iterators.

#include <wx/string.h>

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

struct CalendarComponent;

// The hash of a UID. Not noexcept on purpose: a std::unordered_map keyed by
// UIDs then keeps each node's hash, and growing it does not hash every UID
// again.
struct ComponentUidHash
{
    size_t operator()(const wxString& uid) const
    {
        return std::hash<std::wstring_view>()(std::wstring_view(uid.wc_str(), uid.length()));
    }
};

class CComponentMap
{
public:
    typedef wxString key_type;
    typedef CalendarComponent* mapped_type;
    typedef std::pair<const wxString, CalendarComponent*> value_type;

private:
    struct Slot
    {
        size_t m_Hash;
        value_type* m_Entry; // null: the slot is free
    };

    template <typename Value>
    class Iterator
    {
    public:
        Iterator() = default;
        Iterator(Slot* slot, Slot* end) : m_Slot(slot), m_End(end) { Skip(); }
        // An iterator converts to a const_iterator.
        template <typename Other,
                  typename = typename std::enable_if<std::is_same<const Other, Value>::value &&
                                                     !std::is_same<Other, Value>::value>::type>
        Iterator(const Iterator<Other>& other) : m_Slot(other.m_Slot), m_End(other.m_End)
        {
        }
        Value& operator*() const { return *m_Slot->m_Entry; }
        Value* operator->() const { return m_Slot->m_Entry; }
        Iterator& operator++()
        {
            ++m_Slot;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_Slot == other.m_Slot; }
        bool operator!=(const Iterator& other) const { return m_Slot != other.m_Slot; }

    private:
        friend class CComponentMap;
        template <typename>
        friend class Iterator;
        void Skip()
        {
            while (m_Slot != m_End && !m_Slot->m_Entry)
                ++m_Slot;
        }
        Slot* m_Slot = nullptr;
        Slot* m_End = nullptr;
    };

public:
    typedef Iterator<value_type> iterator;
    typedef Iterator<const value_type> const_iterator;
    typedef std::pair<iterator, bool> Insert_Result;

    CComponentMap() = default;
    ~CComponentMap();
    CComponentMap(const CComponentMap&) = delete;
    CComponentMap& operator=(const CComponentMap&) = delete;

    iterator begin() { return iterator(m_Slots, m_Slots + Capacity()); }
    iterator end() { return iterator(m_Slots + Capacity(), m_Slots + Capacity()); }
    const_iterator begin() const { return const_iterator(m_Slots, m_Slots + Capacity()); }
    const_iterator end() const { return const_iterator(m_Slots + Capacity(), m_Slots + Capacity()); }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }

    // The hash the map files a key under.
    static size_t HashOf(const wxString& key) { return ComponentUidHash()(key); }

    iterator find(const wxString& key);
    const_iterator find(const wxString& key) const;
    // The same with the key's hash known (HashOf): the key's text is read
    // only where an entry has the same hash.
    iterator find(const wxString& key, size_t hash);
    size_t count(const wxString& key) const { return find(key) != end() ? 1 : 0; }

    // Adds a copy of the pair unless the key is there; the iterator names
    // the entry of the key either way.
    Insert_Result insert(const value_type& value);
    Insert_Result insert(const value_type& value, size_t hash);
    // The same with the key moved into the new entry (left as it is when
    // the key is there already).
    Insert_Result insert(wxString&& key, mapped_type value, size_t hash);

    void erase(iterator position);
    size_t erase(const wxString& key);
    void clear();
    void swap(CComponentMap& other);
    // Room for `count` entries without growing.
    void reserve(size_t count);
    // The same in steps, for a large map filled in slices of work: a slot
    // array of megabytes takes a page fault for every 4 KB the first time it
    // is written, more than one slice may spend. StartReserve sets the array
    // aside untouched; each ContinueReserve clears up to `slots` more of its
    // slots and returns true once all are clear, when the map moves its
    // entries over and uses it as reserve(count) would have. Until then the
    // map works on as before (a room that growing has overtaken by then is
    // dropped).
    void StartReserve(size_t count);
    bool ContinueReserve(size_t slots);

    // Hands an entry of this map (from its iterator or a reference to it)
    // over to `target` under the same key, the entry itself with its UID
    // text. False, and nothing moves, when `target` holds the key already.
    bool MoveEntry(value_type* entry, CComponentMap& target);
    bool MoveEntry(value_type* entry, size_t hash, CComponentMap& target);

private:
    size_t Capacity() const { return m_Mask + (m_Slots ? 1 : 0); }
    // The slot of the key, or the free slot where it would go.
    size_t Probe(size_t hash, const wxString& key) const;
    // Makes room for one more entry.
    void Grow();
    void Rehash(size_t capacity);
    // Moves the entries into `slots` (cleared, a power of two in size).
    void Adopt(Slot* slots, size_t capacity);
    static size_t CapacityFor(size_t count, size_t from);
    void EraseSlot(size_t index);
    size_t Place(size_t hash, value_type* entry);
    // insert: the entry `make` gives is added unless the key is there.
    template <typename Make>
    Insert_Result Insert(const wxString& key, size_t hash, Make&& make);

    Slot* m_Slots = nullptr;
    size_t m_Mask = 0;
    size_t m_Size = 0;
    // The room StartReserve sets aside and how much of it is cleared.
    Slot* m_Room = nullptr;
    size_t m_RoomCapacity = 0;
    size_t m_RoomCleared = 0;
};
