// The store's UID map against std::map under random inserts, finds, erases
// and moves, with keys chosen so that probe runs wrap around the slot array
// and erases have to shift later entries back.
#include "ComponentMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace
{
CalendarComponent* Record(int n)
{
    return reinterpret_cast<CalendarComponent*>(static_cast<uintptr_t>(n) * 16 + 16);
}

std::map<wxString, CalendarComponent*> Contents(const CComponentMap& map)
{
    std::map<wxString, CalendarComponent*> contents;
    for (CComponentMap::const_iterator it = map.begin(); it != map.end(); ++it)
        EXPECT_TRUE(contents.insert(*it).second) << "visited twice: " << it->first;
    return contents;
}

void ExpectSame(const CComponentMap& map, const std::map<wxString, CalendarComponent*>& expected)
{
    ASSERT_EQ(map.size(), expected.size());
    EXPECT_EQ(Contents(map), expected);
    for (const auto& entry : expected)
    {
        CComponentMap::const_iterator found = map.find(entry.first);
        ASSERT_NE(found, map.end()) << entry.first;
        EXPECT_EQ(found->second, entry.second);
    }
}
} // namespace

TEST(ComponentMap, AgreesWithAnOrderedMapUnderRandomChanges)
{
    // Few distinct keys among many operations: most finds hit, and erases
    // keep punching holes into runs that grew across the table's end.
    for (int keys : {8, 40, 300, 3000})
    {
        std::mt19937 random(static_cast<unsigned>(keys));
        CComponentMap map;
        std::map<wxString, CalendarComponent*> expected;
        for (int step = 0; step < 20000; step++)
        {
            const wxString key = wxString::Format("uid-%d@example.com", static_cast<int>(random() % keys));
            switch (random() % 4)
            {
            case 0:
            case 1:
            {
                CComponentMap::Insert_Result result =
                    map.insert(CComponentMap::value_type(key, Record(step)));
                const bool inserted = expected.insert(std::make_pair(key, Record(step))).second;
                ASSERT_EQ(result.second, inserted) << key;
                EXPECT_EQ(result.first->first, key);
                EXPECT_EQ(result.first->second, expected[key]);
                break;
            }
            case 2:
                ASSERT_EQ(map.erase(key), expected.erase(key)) << key;
                break;
            default:
            {
                CComponentMap::iterator found = map.find(key);
                ASSERT_EQ(found != map.end(), expected.count(key) != 0) << key;
                if (found != map.end())
                {
                    map.erase(found);
                    expected.erase(key);
                }
                break;
            }
            }
            if (step % 997 == 0)
                ExpectSame(map, expected);
        }
        ExpectSame(map, expected);
        map.clear();
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(map.begin(), map.end());
        EXPECT_EQ(map.find(L"uid-1@example.com"), map.end());
    }
}

// A key moved in is taken only when the map adds it.
TEST(ComponentMap, KeyMovedInIsTakenOnlyWhenAdded)
{
    CComponentMap map;
    wxString key = L"uid-1";
    ASSERT_TRUE(map.insert(std::move(key), Record(1), CComponentMap::HashOf(L"uid-1")).second);
    EXPECT_EQ(map.find(L"uid-1")->second, Record(1));
    wxString again = L"uid-1";
    CComponentMap::Insert_Result result = map.insert(std::move(again), Record(2), CComponentMap::HashOf(again));
    EXPECT_FALSE(result.second);
    EXPECT_EQ(again, L"uid-1");
    EXPECT_EQ(result.first->second, Record(1));
    EXPECT_EQ(map.size(), 1u);
}

TEST(ComponentMap, EntriesStayWhereTheyAreWhileTheMapGrows)
{
    CComponentMap map;
    const CComponentMap::value_type* first =
        &*map.insert(CComponentMap::value_type(L"first", Record(1))).first;
    for (int i = 0; i < 5000; i++)
        map.insert(CComponentMap::value_type(wxString::Format("uid-%d", i), Record(i)));
    EXPECT_EQ(&*map.find(L"first"), first);
    map.reserve(100000);
    EXPECT_EQ(&*map.find(L"first"), first);
    EXPECT_EQ(map.size(), 5001u);
}

TEST(ComponentMap, RoomMadeInStepsKeepsWhatChangesMeanwhile)
{
    // The map is used between the steps: entries come and go, and in the
    // last case it grows past the room it set aside, which is then dropped.
    struct Case
    {
        int stored;
        size_t reserve;
        size_t slotsPerStep;
        int addedPerStep;
    } cases[] = {{0, 50000, 1024, 3}, {700, 50000, 1024, 5}, {20, 300, 64, 400}};
    for (const Case& c : cases)
    {
        CComponentMap map;
        std::map<wxString, CalendarComponent*> expected;
        auto add = [&](int n)
        {
            const wxString key = wxString::Format("uid-%d", n);
            map.insert(CComponentMap::value_type(key, Record(n)));
            expected[key] = Record(n);
        };
        for (int i = 0; i < c.stored; i++)
            add(i);
        const CComponentMap::value_type* kept = map.empty() ? nullptr : &*map.begin();
        const wxString keptKey = kept ? kept->first : wxString();
        map.StartReserve(c.reserve);
        int next = c.stored;
        int steps = 0;
        while (!map.ContinueReserve(c.slotsPerStep))
        {
            for (int i = 0; i < c.addedPerStep; i++)
                add(next++);
            const wxString gone = wxString::Format("uid-%d", next / 2);
            if (gone != keptKey)
            {
                ASSERT_EQ(map.erase(gone), expected.erase(gone)) << gone;
            }
            ExpectSame(map, expected);
            steps++;
        }
        EXPECT_GT(steps, 0) << c.reserve;
        ExpectSame(map, expected);
        if (kept)
        {
            EXPECT_EQ(&*map.find(keptKey), kept);
        }
        // The map goes on as any other.
        for (int i = 0; i < 2000; i++)
            add(next++);
        ExpectSame(map, expected);
    }
}

TEST(ComponentMap, MovingAnEntryHandsOverTheEntryItself)
{
    CComponentMap pending;
    CComponentMap stored;
    std::vector<CComponentMap::value_type*> entries;
    for (int i = 0; i < 200; i++)
        entries.push_back(
            &*pending.insert(CComponentMap::value_type(wxString::Format("uid-%d", i), Record(i))).first);
    stored.insert(CComponentMap::value_type(L"uid-7", Record(1000)));

    for (CComponentMap::value_type* entry : entries)
    {
        const bool taken = entry->first == L"uid-7";
        EXPECT_EQ(pending.MoveEntry(entry, stored), !taken) << entry->first;
    }
    // The key stored already stays as it was, and its entry stays pending.
    EXPECT_EQ(stored.find(L"uid-7")->second, Record(1000));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.begin()->first, L"uid-7");
    ASSERT_EQ(stored.size(), 200u);
    EXPECT_EQ(&*stored.find(L"uid-3"), entries[3]);

    // An entry of another map is not moved.
    CComponentMap other;
    EXPECT_FALSE(other.MoveEntry(entries[3], pending));
    EXPECT_FALSE(pending.MoveEntry(entries[3], other));
    EXPECT_EQ(stored.size(), 200u);
}

TEST(ComponentMap, UidsCompareExactly)
{
    CComponentMap map;
    map.insert(CComponentMap::value_type(L"Abc", Record(1)));
    map.insert(CComponentMap::value_type(L"abc", Record(2)));
    map.insert(CComponentMap::value_type(L"abc ", Record(3)));
    map.insert(CComponentMap::value_type(wxString::FromUTF8("\xc3\xa4"
                                                            "bc"),
                                         Record(4)));
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map.find(L"abc")->second, Record(2));
    EXPECT_EQ(map.find(L"ABC"), map.end());

    CComponentMap swapped;
    swapped.swap(map);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(swapped.size(), 4u);
    EXPECT_EQ(swapped.find(L"Abc")->second, Record(1));
}

// Keys are kept as bytes; every text, valid or not, long or short, must
// come back as it went in and be told apart from its neighbours.
TEST(ComponentMap, KeysOfAnyTextAreKeptExactly)
{
    auto text = [](std::initializer_list<uint32_t> characters)
    {
        wxString made;
        for (uint32_t c : characters)
            made.append(1, static_cast<wchar_t>(c));
        return made;
    };
    const wxString prefix(L'p', 40); // past the bytes an entry made outside a map keeps in place
    const std::vector<wxString> keys = {
        wxString(),
        L"a",
        L"twelve bytes",
        L"thirteen byte",
        prefix + L"x",
        prefix + L"y",
        prefix,
        wxString(L'q', 3000),
        wxString::FromUTF8("\xc3\xa4"
                           "bc"),
        wxString::FromUTF8("\xe6\x97\xa5\xe7\xa8\x8b@example.com"),
        text({0x1F600, 'x'}),
        text({'a', 0, 'b'}),
        text({'a', 0}),
        text({0xD800}),         // a lone surrogate
        text({0xDFFF, 0xD800}), // the other way round
        text({0x110000, 0x7FFFFFFF}),
        text({0x80000000u, 0xFFFFFFFFu}),
        text({0x7FF, 0x800, 0xFFFF, 0x10000}),
    };
    CComponentMap map;
    for (size_t i = 0; i < keys.size(); i++)
        ASSERT_TRUE(map.insert(CComponentMap::value_type(keys[i], Record(static_cast<int>(i)))).second) << i;
    ASSERT_EQ(map.size(), keys.size());

    auto expectAll = [&](size_t without)
    {
        for (size_t i = 0; i < keys.size(); i++)
        {
            CComponentMap::iterator found = map.find(keys[i]);
            if (i == without)
            {
                EXPECT_EQ(found, map.end()) << i;
                continue;
            }
            ASSERT_NE(found, map.end()) << i;
            EXPECT_EQ(found->second, Record(static_cast<int>(i))) << i;
            EXPECT_TRUE(found->first == keys[i]) << i;
            EXPECT_EQ(wxString(found->first), keys[i]) << i;
            EXPECT_EQ(CComponentMap::HashOf(found->first), CComponentMap::HashOf(keys[i])) << i;
            // A copy made outside the map reads the same.
            const CComponentMap::value_type copy(*found);
            EXPECT_EQ(copy.first.ToString(), keys[i]) << i;
            EXPECT_TRUE(copy.first == found->first) << i;
        }
    };
    expectAll(keys.size());

    // Taken out and put back one at a time: the others stay findable.
    for (size_t i = 0; i < keys.size(); i++)
    {
        ASSERT_EQ(map.erase(keys[i]), 1u) << i;
        expectAll(i);
        ASSERT_TRUE(map.insert(keys[i], Record(static_cast<int>(i)), CComponentMap::HashOf(keys[i])).second)
            << i;
    }
    expectAll(keys.size());
}

// Valid text is kept as its UTF-8, which is also what utf8_str gives.
TEST(ComponentMap, ValidTextIsKeptAsUtf8)
{
    for (const char* utf8 :
         {"", "uid-1@example.com", "\xc3\xa4\xc3\xb6", "\xe6\x97\xa5", "\xf0\x9f\x98\x80!"})
    {
        const wxString text = wxString::FromUTF8(utf8);
        const CUidKey key(text);
        EXPECT_EQ(std::string(key.View()), utf8);
        EXPECT_STREQ(key.utf8_str().data(), utf8);
    }
}
