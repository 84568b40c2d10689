#pragma once

// The store's map from UID (compared exactly) to record.
//
// Open addressing: a power-of-two array of slots, each holding a UID's hash
// beside a pointer to its entry, probed linearly. A look-up reads one slot
// (a second one now and then) and compares texts only where the hashes
// match; a node-based map reads two or three list nodes scattered over the
// heap for every look-up, which a flush of a whole calendar pays in cache
// misses. The entries are allocated one by one, so a reference to an entry
// stays good while the map grows; erasing invalidates iterators. An entry
// is one block: the record's address, then the UID's bytes (UTF-8, a
// quarter of the text's wchar_t), not a wxString with a second block.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

struct CalendarComponent;

// The hash of a UID for maps keyed by wxString. Not noexcept on purpose: a
// std::unordered_map keyed by UIDs then keeps each node's hash, and growing
// it does not hash every UID again.
struct ComponentUidHash
{
    size_t operator()(const wxString& uid) const
    {
        return std::hash<std::wstring_view>()(std::wstring_view(uid.wc_str(), uid.length()));
    }
};

// A UID's text as the map keeps it: UTF-8 for any valid text, and one byte
// sequence for every other wchar_t value too (lone surrogates, values past
// U+10FFFF), so that two keys are equal exactly when their texts are.
class CUidBytes
{
public:
    explicit CUidBytes(const wxString& text);
    CUidBytes(const CUidBytes&) = delete;
    CUidBytes& operator=(const CUidBytes&) = delete;
    std::string_view View() const { return std::string_view(m_Data, m_Size); }

    // Writes the bytes of `text` to `out`, which has room for
    // MaximumBytes(length); gives how many it wrote.
    static size_t Encode(const wchar_t* text, size_t length, char* out);
    static size_t MaximumBytes(size_t characters) { return characters * 7; }
    static wxString Decode(std::string_view bytes);

private:
    char m_Small[192];
    std::string m_Large;
    const char* m_Data;
    size_t m_Size;
};

// The key of a map entry: its bytes (CUidBytes) in the entry's own block.
// It reads as the wxString it was made from: it converts to one and compares
// with one exactly.
class CUidKey
{
public:
    explicit CUidKey(const wxString& text) { Set(CUidBytes(text).View()); }
    CUidKey(const CUidKey& other) { Set(other.View()); }
    CUidKey& operator=(const CUidKey&) = delete;
    ~CUidKey()
    {
        if (m_Length & c_Apart)
            delete[] Apart();
    }

    size_t size() const { return m_Length & ~c_Apart; }
    const char* data() const { return (m_Length & c_Apart) ? Apart() : m_Bytes; }
    std::string_view View() const { return std::string_view(data(), size()); }
    wxString ToString() const { return CUidBytes::Decode(View()); }
    operator wxString() const { return ToString(); }
    // The text in UTF-8, as wxString::utf8_str gives it (a copy: what a
    // wxString gives may live only as long as the string).
    wxCharBuffer utf8_str() const
    {
        const wxString text = ToString();
        return wxCharBuffer(text.utf8_str());
    }

    bool operator==(const CUidKey& other) const { return View() == other.View(); }
    bool operator!=(const CUidKey& other) const { return !(*this == other); }
    bool operator==(const wxString& text) const { return View() == CUidBytes(text).View(); }
    bool operator!=(const wxString& text) const { return !(*this == text); }
    bool operator==(const wchar_t* text) const { return *this == wxString(text); }
    bool operator!=(const wchar_t* text) const { return !(*this == text); }
    bool operator==(const char* text) const { return *this == wxString(text); }
    bool operator!=(const char* text) const { return !(*this == text); }

private:
    friend class CComponentMap;
    friend struct CComponentMapEntry;
    // The top bit of m_Length: the bytes lie in a block of their own (a key
    // made outside a map, longer than m_Bytes), its address in m_Bytes.
    static constexpr uint32_t c_Apart = 0x80000000u;
    // In a map's entry the bytes run on from m_Bytes to the end of the
    // entry's block, however many there are.
    struct InPlace
    {
    };
    CUidKey(InPlace, std::string_view bytes)
    {
        m_Length = static_cast<uint32_t>(bytes.size());
        std::memcpy(m_Bytes, bytes.data(), bytes.size());
    }
    void Set(std::string_view bytes);
    const char* Apart() const
    {
        const char* apart;
        std::memcpy(&apart, m_Bytes, sizeof(apart));
        return apart;
    }

    uint32_t m_Length;
    char m_Bytes[12];
};

inline bool operator==(const wxString& text, const CUidKey& key)
{
    return key == text;
}
inline bool operator!=(const wxString& text, const CUidKey& key)
{
    return key != text;
}
inline bool operator==(const wchar_t* text, const CUidKey& key)
{
    return key == text;
}
inline bool operator!=(const wchar_t* text, const CUidKey& key)
{
    return key != text;
}
std::ostream& operator<<(std::ostream& out, const CUidKey& key);

// A key's text, made when it is first asked for: most keys are only ever
// compared by their bytes.
class CUidKeyText
{
public:
    explicit CUidKeyText(const CUidKey& key) : m_Key(key) {}
    const wxString& operator()()
    {
        if (!m_Made)
        {
            m_Text = m_Key.ToString();
            m_Made = true;
        }
        return m_Text;
    }

private:
    const CUidKey& m_Key;
    wxString m_Text;
    bool m_Made = false;
};

// An entry of the map: the UID (first) and its record (second), as the pair
// of a std::map reads.
struct CComponentMapEntry
{
    CComponentMapEntry(const wxString& key, CalendarComponent* value) : second(value), first(key) {}
    CComponentMapEntry(const CComponentMapEntry&) = default;
    CComponentMapEntry& operator=(const CComponentMapEntry&) = delete;
    operator std::pair<const wxString, CalendarComponent*>() const
    {
        return std::pair<const wxString, CalendarComponent*>(first.ToString(), second);
    }

    CalendarComponent* second;
    const CUidKey first; // last: a map's entry holds the key's bytes past its end

private:
    friend class CComponentMap;
    // A map's entry, made in a block with room for all of the key's bytes.
    CComponentMapEntry(CUidKey::InPlace place, std::string_view key, CalendarComponent* value)
        : second(value), first(place, key)
    {
    }
};

class CComponentMap
{
public:
    typedef wxString key_type;
    typedef CalendarComponent* mapped_type;
    typedef CComponentMapEntry value_type;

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
    static size_t HashOf(const wxString& key) { return HashBytes(CUidBytes(key).View()); }
    static size_t HashOf(const CUidKey& key) { return HashBytes(key.View()); }

    iterator find(const wxString& key);
    const_iterator find(const wxString& key) const;
    // The same with the key's hash known (HashOf): the key's text is read
    // only where an entry has the same hash.
    iterator find(const wxString& key, size_t hash);
    // The same for the key of an entry (of this map or another).
    iterator find(const CUidKey& key, size_t hash) { return Find(key.View(), hash); }
    size_t count(const wxString& key) const { return find(key) != end() ? 1 : 0; }
    // Asks for the slot a key of this hash is looked for in first to be
    // fetched; a walk over many keys waits for memory less when it asks a
    // few keys ahead. Only a hint: nothing is read.
    void PrefetchSlot(size_t hash) const
    {
        if (m_Slots)
            __builtin_prefetch(m_Slots + (hash & m_Mask));
    }

    // Adds an entry of the key and value unless the key is there; the
    // iterator names the entry of the key either way.
    Insert_Result insert(const value_type& value);
    Insert_Result insert(const value_type& value, size_t hash);
    Insert_Result insert(const wxString& key, mapped_type value, size_t hash);
    // An entry made ahead of its insert, on any thread (no map is touched):
    // a thread that fills the map with what others prepared then only files
    // it. insert(entry, hash) takes the entry over when its key is new;
    // otherwise it stays the caller's, to be let go with FreeEntry.
    static value_type* MakeEntry(const wxString& key, mapped_type value);
    static void FreeEntry(value_type* entry) { DeleteEntry(entry); }
    Insert_Result insert(value_type* entry, size_t hash);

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
    static size_t HashBytes(std::string_view bytes) { return std::hash<std::string_view>()(bytes); }
    size_t Capacity() const { return m_Mask + (m_Slots ? 1 : 0); }
    // The slot of the key, or the free slot where it would go.
    size_t Probe(size_t hash, std::string_view key) const;
    iterator Find(std::string_view key, size_t hash);
    static value_type* NewEntry(std::string_view key, mapped_type value);
    static void DeleteEntry(value_type* entry);
    // Makes room for one more entry.
    void Grow();
    void Rehash(size_t capacity);
    // Moves the entries into `slots` (cleared, a power of two in size).
    void Adopt(Slot* slots, size_t capacity);
    static size_t CapacityFor(size_t count, size_t from);
    void EraseSlot(size_t index);
    size_t Place(size_t hash, value_type* entry);
    // insert: the entry `make` gives is added unless the key is there.
    template <class Make>
    Insert_Result Insert(std::string_view key, size_t hash, Make make);

    Slot* m_Slots = nullptr;
    size_t m_Mask = 0;
    size_t m_Size = 0;
    // The room StartReserve sets aside and how much of it is cleared.
    Slot* m_Room = nullptr;
    size_t m_RoomCapacity = 0;
    size_t m_RoomCleared = 0;
};
