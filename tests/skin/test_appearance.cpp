// Appearance records by index and name, single-attribute access, and the
// category appearances of events and tasks.

#include "Appearance.h"
#include "CalendarAccess.h"
#include "CalendarComponent.h"
#include "CapturedLog.h"
#include "Config.h"
#include "TestSupport.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The record comes from new, so whoever receives it owns it: the combining tests delete their
// records themselves, while records given to a container are left to it. Fields not set here keep
// the defaults of AppearanceItem, and the tests count on those making a record visible.
AppearanceItem* Record(int layer, int priority, const wxString& color = "0,0,0", int showalways = 0)
{
    AppearanceItem* item = new AppearanceItem;
    item->layer = layer;
    item->priority = priority;
    item->color = color;
    item->showalways = showalways;
    return item;
}

// The colour serves as a label for the record, such as "p5" or "home", so joining the list with
// commas checks content and order in a single comparison.
wxArrayString Colors(const CAppearanceItemArray& list)
{
    wxArrayString colors;
    for (const AppearanceItem* item : list)
        colors.Add(item->color);
    return colors;
}

// The calendar layer as the core's time helpers see the store's records.
class StoreRecordsAccess : public ICalendarAccess
{
public:
    // Registration lasts as long as the object. The destructor clears the global pointer whoever
    // set it, so two of these must not be alive at the same time.
    StoreRecordsAccess() { SetCalendarAccess(this); }
    ~StoreRecordsAccess() override { SetCalendarAccess(nullptr); }
    icalcomponent* GetIcalComponent(const CalendarComponent* item) const override
    {
        // The component is lent, not copied; it stays valid only as long as the Event that parsed
        // it.
        return item ? item->m_Component : nullptr;
    }
    std::vector<CCalendarHandler*> GetCalendars(const CalendarComponent* item) const override
    {
        return item ? item->m_Calendars : std::vector<CCalendarHandler*>();
    }
    wxString GetTimeZone(const CCalendarHandler*) const override { return wxString(); }
    wxString GetVisualCategory(const CCalendarHandler* calendar) const override
    {
        return calendar->m_VisualCategory;
    }
    bool IsEnabled(const CCalendarHandler*) const override { return true; }
    bool IsReadOnly(const CCalendarHandler*) const override { return false; }
    bool GetPluginFlags(const CCalendarHandler*, int&, int&) const override { return false; }
};

// One event record with its calendars; frees its component.
struct Event
{
    // The text is parsed into a new component that the record merely points to, which is why the
    // destructor has to free it. The calendars are held as pointers, so a test can change a
    // calendar after building the event and the event sees the change.
    Event(const char* ics, const CHandlerArray& calendars = CHandlerArray())
        : m_Record(icalcomponent_new_from_string(ics), calendars, 0)
    {
    }
    ~Event() { icalcomponent_free(m_Record.m_Component); }
    CalendarComponent m_Record;
};

// Two separate CATEGORIES lines give the event two categories, Work before Home. The order matters
// where badges of both are merged, and a skin may define just one of them.
const char* c_Single = "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20250310T090000\r\nDTEND:20250310T100000\r\n"
                       "CATEGORIES:Work\r\nCATEGORIES:Home\r\nEND:VEVENT\r\n";

class CategoryTest : public ::testing::Test
{
protected:
    // Members are built in the order of their declaration, so the configuration already exists
    // when the body hands its address to the services.
    CategoryTest() : m_Config(false), m_Calendar(nullptr, L"Cal", L"iCalendar Format")
    {
        m_Services.m_Config = &m_Config;
    }
    // The body runs before any member is destroyed, so the services let go of the configuration
    // while it still exists.
    ~CategoryTest() override { m_Services.m_Config = nullptr; }

    // Declared first, so it is built before the other members and destroyed after them.
    FakeCoreServices m_Services;
    StoreRecordsAccess m_Access;
    CConfig m_Config;
    CCalendarHandler m_Calendar;
    CAppearanceContainer m_Skin;
};
} // namespace

TEST(AppearanceContainer, NamesGetIndicesInOrder)
{
    CAppearanceContainer c;
    // With true an unknown name is added and gets the next free index; with false the call is a
    // pure lookup that answers -1. Names differ by case here, so "A" is not "a".
    EXPECT_EQ(c.GetStringIndex("a", true), 0);
    EXPECT_EQ(c.GetStringIndex("b", true), 1);
    EXPECT_EQ(c.GetStringIndex("a", true), 0);
    EXPECT_EQ(c.GetStringIndex("c", false), -1);
    EXPECT_EQ(c.GetStringIndex("A", false), -1);

    // Index 3 lies beyond the two names known so far. The container makes room for it, the indices
    // in between have no records, and indices past the end read as empty instead of failing.
    c.AddAppearanceItem(3, Record(0, 0, "x"));
    EXPECT_FALSE(c.HasAppearance(0));
    EXPECT_TRUE(c.GetAppearances(2).empty());
    EXPECT_TRUE(c.HasAppearance(3));
    EXPECT_FALSE(c.HasAppearance(4));
    EXPECT_TRUE(c.GetAppearances(9).empty());
    EXPECT_FALSE(c.HasAppearance("nobody"));
}

// The visible flag filters what HasAppearance and GetAppearances report, but the hidden record
// stays stored: after the second one is added, the category holds two records and shows one.
TEST(AppearanceContainer, InvisibleRecordsAreHidden)
{
    CAppearanceContainer c;
    AppearanceItem* hidden = Record(0, 0, "hidden");
    hidden->visible = 0;
    c.AddAppearanceItem("cat", hidden);
    EXPECT_FALSE(c.HasAppearance("cat"));
    EXPECT_TRUE(c.GetAppearances("cat").empty());
    c.AddAppearanceItem("cat", Record(0, 0, "shown"));
    EXPECT_EQ(wxJoin(Colors(c.GetAppearances("cat")), ','), "shown");
    // Category lookups see invisible records too.
    EXPECT_EQ(c.FindCategory("cat").size(), 2u);
}

TEST(AppearanceContainer, OverwriteAndRemoveKeepTheName)
{
    CAppearanceContainer c;
    c.AddAppearanceItems("cat", {Record(0, 0, "1"), Record(0, 0, "2")});
    c.OverwriteAppearanceItems("cat", {Record(0, 0, "3")});
    EXPECT_EQ(wxJoin(Colors(c.GetAppearances("cat")), ','), "3");
    // Removing drops the records but not the name, so indices handed out earlier stay valid. Index
    // 7 was never used, and removing there has no effect.
    c.RemoveAppearanceItems(0);
    c.RemoveAppearanceItems(7);
    EXPECT_FALSE(c.HasAppearance("cat"));
    EXPECT_EQ(c.GetStringIndex("cat", false), 0);
    // Even an empty list registers the name, which therefore takes index 1 after "cat".
    c.OverwriteAppearanceItems("new", {});
    EXPECT_EQ(c.GetStringIndex("new", false), 1);
}

// Indices carry over to the copy, but each container must have records of its own. With shared
// pointers, turning the copy green would also change the source.
TEST(AppearanceContainer, AssignmentCopiesRecords)
{
    CAppearanceContainer source;
    source.AddAppearanceItem("one", Record(1, 2, "red"));
    source.AddAppearanceItem("two", Record(3, 4, "blue"));
    CAppearanceContainer copy;
    copy = source;
    EXPECT_EQ(copy.GetStringIndex("two", false), 1);
    ASSERT_EQ(copy.GetAppearances("two").size(), 1u);
    EXPECT_NE(copy.GetAppearances("two")[0], source.GetAppearances("two")[0]);
    copy.Set(1, "color", "green");
    EXPECT_EQ(source.Get(1, "color"), "blue");
    EXPECT_EQ(copy.Get(1, "color"), "green");
}

// Keys ignore case. Numbers are read from the leading digits, so "12abc" gives 12 and "yes" gives
// 0; align, effect and scaling come back in capitals, and a single effectoffset number gets a
// second one of 0.
TEST(AppearanceContainer, SetAndGetByKey)
{
    CAppearanceContainer c;
    c.AddAppearanceItem(0, new AppearanceItem);
    struct Case
    {
        const char* key;
        const char* value;
        const char* read;
    } cases[] = {
        {"COLOR", "255,0,0", "255,0,0"},
        {"priority", "12abc", "12"},
        {"visible", "yes", "0"},
        {"target", "-3", "-3"},
        {"layer", "2", "2"},
        {"showalways", "1", "1"},
        {"ignoredefault", "1", "1"},
        {"element", "font.big", "font.big"},
        {"align", "bottom-right", "BOTTOM-RIGHT"},
        {"linkcolor", "linkish", "linkish"},
        {"padding", "1,2", "1,2"},
        {"effect", "shadow", "SHADOW"},
        {"effectcolor", "1,1,1", "1,1,1"},
        {"effectblur", "3", "3"},
        {"effectoffset", "3", "3,0"},
        {"offset", "4,5,6", "4,5,6"},
        {"indent", "7", "7"},
        {"scaling", "tile", "TILE"},
        {"margins", "1,2,3,4", "1,2,3,4"},
        {"visible", "1", "1"},
    };
    // All cases change the same record in turn. The early "visible" case hides it, and the
    // following ones show that Set and Get still reach a hidden record. The last case has to make
    // it visible again, because GetAppearances further down leaves out hidden records.
    for (const Case& k : cases)
    {
        c.Set(0, k.key, k.value);
        EXPECT_EQ(c.Get(0, k.key), k.read) << k.key;
    }
    c.Set(0, "unknown", "1");
    EXPECT_EQ(c.Get(0, "unknown"), "");
    EXPECT_EQ(c.Get(5, "color"), "");

    // Two records: nothing changes, and the debug line says why.
    c.AddAppearanceItem(0, new AppearanceItem);
    // The capture has to exist before the call to Set that is expected to log.
    CapturedLog log;
    c.Set(0, "color", "1,2,3");
    EXPECT_EQ(c.Get(0, "color"), "");
    EXPECT_TRUE(
        log.Contains("Unable to set the appearance value since the array contains more than 1 items."));
    // The value is still the one from the first case, so the refused Set touched neither record.
    EXPECT_EQ(c.GetAppearances(0)[0]->color, "255,0,0");
}

// Layers come out in ascending order. In layer 0 the ordinary records p3, p5 and p5-later compete
// and the highest priority wins, the first one on a tie, so p5 stays. The always-shown record does
// not compete: its priority of 9 does not push p5 out, and it follows p5 in the same layer.
TEST(AppearanceCombining, OneOrdinaryRecordPerLayer)
{
    const CAppearanceItemArray first = {Record(0, 3, "p3"), Record(1, 0, "layer1"),
                                        Record(0, 9, "always", 1)};
    const CAppearanceItemArray second = {Record(0, 5, "p5"), Record(0, 5, "p5-later"),
                                         Record(-1, 0, "below")};
    CAppearanceItemArray combined = CAppearanceContainer::CombineAppearances(&first, &second, 1);
    EXPECT_EQ(wxJoin(Colors(combined), ','), "below,p5,always,layer1");
    // The combined list must hold copies. The telling comparison is at index 2, where both lists
    // have the "always" record; the combined list has four entries, so the index stays in range.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_NE(combined[i], first[i]);
    CAppearanceContainer::DeleteItems(combined);

    // Equal priorities keep the record met first; wrong targets and hidden
    // records never enter.
    AppearanceItem* hidden = Record(0, 99, "hidden");
    // Both unwanted records have priority 99 and would beat "first" if they were let in, one being
    // hidden and the other meant for target 4 while 2 is asked for.
    hidden->visible = 0;
    AppearanceItem* otherTarget = Record(0, 99, "tasks");
    otherTarget->target = 4;
    const CAppearanceItemArray third = {Record(0, 5, "first"), Record(0, 5, "second"), hidden, otherTarget};
    combined = CAppearanceContainer::CombineAppearances(&third, nullptr, 2);
    EXPECT_EQ(wxJoin(Colors(combined), ','), "first");
    CAppearanceContainer::DeleteItems(combined);
    // The sources are deleted separately, since DeleteItems freed only the copies.
    for (const CAppearanceItemArray* list : {&first, &second, &third})
        for (AppearanceItem* item : *list)
            delete item;
}

// A record for the exact window beats one for the part before the dot, which beats one naming no
// window. Only the best tier that has records is returned, and a record for another window never
// is, even when nothing else is left.
TEST(AppearanceCombining, WindowTiers)
{
    AppearanceItem* base = Record(0, 0, "base");
    base->window = "Calendar";
    AppearanceItem* exact = Record(0, 0, "exact");
    exact->window = "Calendar.2";
    AppearanceItem* any = Record(0, 0, "any");
    AppearanceItem* elsewhere = Record(0, 0, "elsewhere");
    elsewhere->window = "Event List";
    // The cases copy these pointers, not the records, so the four records are shared by all cases
    // and deleted once at the end.
    const CAppearanceItemArray all = {base, exact, any, elsewhere};
    struct Case
    {
        CAppearanceItemArray list;
        const char* window;
        const char* expected;
    } cases[] = {
        {all, "Calendar.2", "exact"},
        {{base, any, elsewhere}, "Calendar.2", "base"},
        {{any, elsewhere}, "Calendar.2", "any"},
        {{elsewhere}, "Calendar.2", ""},
        {all, "Calendar", "base"},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.window);
        const CAppearanceItemArray result = CAppearanceContainer::FilterForWindow(c.list, c.window, 1);
        EXPECT_EQ(wxJoin(Colors(result), ','), c.expected);
    }
    // Within a tier, the list is taken from its end.
    CAppearanceItemArray two = {Record(0, 0, "a"), Record(0, 0, "b")};
    const CAppearanceItemArray reversed = CAppearanceContainer::FilterForWindow(two, "Any", 1);
    EXPECT_EQ(wxJoin(Colors(reversed), ','), "b,a");
    // The filter passes on the records it was given, so deleting through the reversed list frees
    // those of the original one.
    for (AppearanceItem* item : reversed)
        delete item;
    for (AppearanceItem* item : all)
        delete item;
}

// Mode 0 asks the event's own categories first: Work is unknown to the skin, so Home supplies the
// record. Mode 2 asks the calendar's visual category first.
TEST_F(CategoryTest, OwnCategoriesBeforeTheCalendarsLook)
{
    m_Skin.AddAppearanceItem("Home", Record(0, 1, "home"));
    m_Skin.AddAppearanceItem("Visual", Record(0, 1, "visual"));
    m_Calendar.m_VisualCategory = "Visual";
    Event event(c_Single, {&m_Calendar});
    struct Case
    {
        int mode;
        const char* expected;
    } cases[] = {{0, "home"}, {2, "visual"}};
    for (const Case& c : cases)
    {
        m_Config.m_VisualCategoryMode.m_Value = c.mode;
        CAppearanceItemArray result = m_Skin.CreateCategoryAppearance(&event.m_Record, 1, "Calendar");
        EXPECT_EQ(wxJoin(Colors(result), ','), c.expected) << c.mode;
        CAppearanceContainer::DeleteItems(result);
    }

    // Mode 2 with a visual category the skin does not define: the visual
    // category counts as found, so the own categories are not consulted.
    m_Calendar.m_VisualCategory = "Undefined";
    CAppearanceItemArray result = m_Skin.CreateCategoryAppearance(&event.m_Record, 1, "Calendar");
    EXPECT_TRUE(result.empty());
    // Mode 0 falls back to the calendar's look only without own records.
    m_Config.m_VisualCategoryMode.m_Value = 0;
    m_Calendar.m_VisualCategory = "Visual";
    Event plain("BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20250310T090000\r\nCATEGORIES:Unknown\r\nEND:VEVENT\r\n",
                {&m_Calendar});
    result = m_Skin.CreateCategoryAppearance(&plain.m_Record, 1, "Calendar");
    EXPECT_EQ(wxJoin(Colors(result), ','), "visual");
    CAppearanceContainer::DeleteItems(result);
    EXPECT_TRUE(m_Skin.CreateCategoryAppearance(nullptr, 1, "Calendar").empty());
}

// In mode 1 the ordinary record comes from the calendar, so "work" is left out despite its
// priority of 9. The categories add only their always-shown records, and the visual category's own
// badge does not appear in the result.
TEST_F(CategoryTest, CalendarLookKeepsTheCategoriesBadges)
{
    m_Config.m_VisualCategoryMode.m_Value = 1;
    m_Calendar.m_VisualCategory = "Visual";
    m_Skin.AddAppearanceItems("Visual", {Record(0, 1, "visual"), Record(1, 0, "visual-badge", 1)});
    m_Skin.AddAppearanceItems("Work", {Record(0, 9, "work"), Record(2, 0, "work-badge1", 1)});
    m_Skin.AddAppearanceItems("Home", {Record(2, 0, "home-badge", 1)});
    Event event(c_Single, {&m_Calendar});
    CAppearanceItemArray result = m_Skin.CreateCategoryAppearance(&event.m_Record, 1, "Calendar");
    // The calendar's ordinary record, then the categories' always-shown
    // records from the end of their merged list.
    EXPECT_EQ(wxJoin(Colors(result), ','), "visual,home-badge,work-badge1");
    CAppearanceContainer::DeleteItems(result);
}

// A single event gets 50, a daily one 10, and an hourly one counts as single. Length lowers the
// number only beyond one day: the end date is exclusive, so 10 to 15 March is five days and gives
// 50 - 5 = 45, while one whole day stays at 50.
TEST_F(CategoryTest, PrioritiesFollowRecurrenceAndLength)
{
    ScopedTimeZone zone("UTC");
    m_Skin.AddAppearanceItem("Work", Record(0, 0, "w"));
    struct Case
    {
        const char* times;
        int priority;
    } cases[] = {
        {"DTSTART:20250310T090000Z\r\nDTEND:20250310T100000Z\r\n", 50},
        {"DTSTART:20250310T090000Z\r\nDTEND:20250310T100000Z\r\nRRULE:FREQ=DAILY\r\n", 10},
        {"DTSTART:20250310T090000Z\r\nDTEND:20250310T100000Z\r\nRRULE:FREQ=HOURLY\r\n", 50},
        {"DTSTART;VALUE=DATE:20250310\r\nDTEND;VALUE=DATE:20250315\r\n", 45},
        {"DTSTART;VALUE=DATE:20250310\r\nDTEND;VALUE=DATE:20250311\r\n", 50},
        {"DTSTART;VALUE=DATE:20250310\r\nDTEND;VALUE=DATE:20250312\r\nRRULE:FREQ=YEARLY\r\n", 38},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.times);
        const std::string ics =
            std::string("BEGIN:VEVENT\r\nUID:p\r\n") + c.times + "CATEGORIES:Work\r\nEND:VEVENT\r\n";
        Event event(ics.c_str());
        CAppearanceItemArray result = m_Skin.CreateCategoryAppearance(&event.m_Record, 1, "Calendar");
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0]->priority, c.priority);
        CAppearanceContainer::DeleteItems(result);
    }
    // The registry's own record is untouched.
    EXPECT_EQ(m_Skin.FindCategory("Work")[0]->priority, 0);
}

// Case is ignored but the whole name has to match, so "Birthdays" finds nothing. Lookups in
// another case must not add names either, which the count of 1 at the end checks.
TEST_F(CategoryTest, CategoriesMatchIgnoringCase)
{
    m_Skin.AddAppearanceItem("Birthday", Record(0, 0, "cake"));
    EXPECT_EQ(m_Skin.FindCategory("birthday").size(), 1u);
    EXPECT_TRUE(m_Skin.FindCategory("Birthdays").empty());
    Event event("BEGIN:VEVENT\r\nUID:c\r\nDTSTART:20250310T090000\r\nCATEGORIES:BIRTHDAY\r\nEND:VEVENT\r\n");
    CAppearanceItemArray result = m_Skin.CreateCategoryAppearance(&event.m_Record, 1, "Calendar");
    EXPECT_EQ(wxJoin(Colors(result), ','), "cake");
    CAppearanceContainer::DeleteItems(result);
    const wxArrayString names = m_Skin.GetAllCategoryNames();
    EXPECT_EQ(names.size(), 1u);
}

// Guards against stale lookups: neither an earlier miss nor an earlier match by case may hide a
// later change to the names or records.
TEST_F(CategoryTest, CaseMatchesFollowNewNamesAndRecords)
{
    // Looked up before the skin knew it, and matched by case afterwards.
    EXPECT_TRUE(m_Skin.FindCategory("holiday").empty());
    m_Skin.AddAppearanceItem("Holiday", Record(0, 0, "red"));
    EXPECT_EQ(wxJoin(Colors(m_Skin.FindCategory("holiday")), ','), "red");
    // A match already made reads the records as they are now.
    m_Skin.OverwriteAppearanceItems("Holiday", {Record(0, 0, "green")});
    EXPECT_EQ(wxJoin(Colors(m_Skin.FindCategory("holiday")), ','), "green");
    // A name of its own takes over from the match by case.
    m_Skin.AddAppearanceItem("holiday", Record(0, 0, "blue"));
    // Adding is case-sensitive, so "holiday" became a second name beside "Holiday", and an exact
    // match goes before one that ignores case.
    EXPECT_EQ(wxJoin(Colors(m_Skin.FindCategory("holiday")), ','), "blue");
}
