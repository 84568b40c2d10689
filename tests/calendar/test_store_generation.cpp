// The store's generation: whoever keeps pointers to stored items gathers
// again when it changed, so every way a stored item goes, is replaced or
// comes in must change it, and reading must not.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
const std::string c_Timed = "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\n";

struct GenerationCase
{
    const char* m_Name;
    std::function<void(StoreFixture&)> m_Action;
    bool m_Changes;
};

TEST(StoreGeneration, ChangesWithEveryDropReplaceOrAddOnly)
{
    const GenerationCase cases[] = {
        {"day query", [](StoreFixture& f) { f.Day(2024, 3, 5); }, false},
        {"look-up by UID", [](StoreFixture& f) { f.m_Store.GetComponent(wxString("one")); }, false},
        {"flush without pending items", [](StoreFixture& f) { f.Flush(); }, false},
        {"new item flushed",
         [](StoreFixture& f)
         {
             f.Add(Event("two", "Two", c_Timed), {f.m_A});
             f.Flush();
         },
         true},
        {"item replaced",
         [](StoreFixture& f)
         {
             f.Add(Event("one", "One again", c_Timed), {f.m_A}, CCalendarManager::ADD_OVERWRITE);
             f.Flush();
         },
         true},
        {"item deleted",
         [](StoreFixture& f)
         {
             wxArrayString uids;
             uids.Add("one");
             f.m_Store.DeleteComponents(uids);
         },
         true},
        {"calendar cleared", [](StoreFixture& f) { f.m_Store.Clear("A", false); }, true},
        {"everything cleared", [](StoreFixture& f) { f.m_Store.Clear(wxString(), false); }, true},
        {"calendar deleted", [](StoreFixture& f) { f.m_Store.DeleteHandler("A"); }, true},
    };
    for (const GenerationCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        StoreFixture f;
        f.Add(Event("one", "One", c_Timed), {f.m_A});
        f.Flush();
        ASSERT_NE(f.Stored("one"), nullptr);
        const unsigned before = f.m_Store.GetGeneration();
        c.m_Action(f);
        EXPECT_EQ(f.m_Store.GetGeneration() != before, c.m_Changes);
    }
}
} // namespace
