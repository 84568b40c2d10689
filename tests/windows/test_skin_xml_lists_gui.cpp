// The list tags and the scroll group tag of a skin window: each becomes its
// list or group with its attributes, its row elements become template rows
// at their group indexes with their appearance records, and separators,
// progress bars, empty rows and categories are read as each tag allows.
#include "CapturedLog.h"
#include "Clock.h"
#include "Config.h"
#include "ItemGroupItem.h"
#include "ItemGroupScroll.h"
#include "ItemImage.h"
#include "ItemListCalendar.h"
#include "ItemListEvent.h"
#include "ItemListGeneral.h"
#include "ItemListTodo.h"
#include "SkinData.h"
#include "SkinXMLItems.h"
#include "SkinXMLWindowFixture.h"
#include "WindowLists.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Fixture for tests that feed a snippet of window markup through the real item reader and then
// inspect the objects it left behind. Read loads the body and returns the window's top-level
// items; ReadOne narrows that to a single item of an expected class. The results also live in the
// inherited m_Window and m_Skin, which the tests query directly for nested items, group templates
// and category appearances. Another read yields a window with just the new items, so pointers from
// an earlier read must not be used after it.
class SkinXMLLists : public SkinXMLWindowFixture
{
protected:
    // Reads the body of a window "Main" through the item reading frame;
    // the window's items are what the tags placed.
    const std::vector<CItem*>& Read(const std::string& body)
    {
        // The variable lets test markup write %two% and expect 2, and the font gives element="f"
        // something to name. No element "g" is declared here, although some tests use that name.
        wxXmlNode* tags = LoadWindow("<variables><variable name=\"two\" default=\"2\"/></variables>"
                                     "<elements><font id=\"f\"/></elements>",
                                     body);
        CSkinXMLItems::ParseItems(m_Skin.get(), m_Window.get(), nullptr, tags, nullptr);
        // The reference is tied to the window just read, so use it before the next Read or
        // m_Window.reset().
        return m_Window->GetItems();
    }
    // Returns null both for a wrong number of items and for an item of another class, so callers
    // assert on the pointer before using it.
    template <class T>
    T* ReadOne(const std::string& body)
    {
        const std::vector<CItem*>& items = Read(body);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which only compiles in
        // a void function.
        EXPECT_EQ(1u, items.size());
        // The size is tested again because the expectation above does not stop the function, and
        // items[0] on an empty vector is undefined.
        return items.size() == 1 ? dynamic_cast<T*>(items[0]) : nullptr;
    }
};

// Turns the padding numbers back into the comma-separated form of the attribute, so that a test
// can compare them with text such as "1,2,3,4".
wxString Padding(const CItemList* list)
{
    return CUtil::CreateInts(list->GetSeparatorPadding());
}
} // namespace

TEST_F(SkinXMLLists, ListAttributes)
{
    struct Case
    {
        const char* tag;
        bool multiline;
    };
    // The flag is on for a non-zero result: "3-3" evaluates to 0 and is off, while "2" is on.
    // Compare todayonly below, where only the text "1" counts.
    const Case cases[] = {
        {"<list/>", false},
        {"<list multiline=\"1\"/>", true},
        {"<list multiline=\"0\"/>", false},
        // Evaluated as a number; a text that is none falls back to on.
        {"<list multiline=\"3-3\"/>", false},
        {"<list multiline=\"x\"/>", true},
        {"<LIST multiline=\"2\"/>", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        CItemListGeneral* list = ReadOne<CItemListGeneral>(c.tag);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(c.multiline, list->IsMultiline());
        // The three groups are header, item and empty, at indexes 0 to 2; the row test below
        // checks each of them.
        EXPECT_EQ(3u, list->GetGroupCount());
    }

    // The common attributes come first.
    CItemListGeneral* list = ReadOne<CItemListGeneral>("<list id=\"news\" visible=\"0\" extraarea=\"1,2,3,%two%\"/>");
    ASSERT_NE(nullptr, list);
    EXPECT_EQ("news", list->GetID());
    EXPECT_EQ("0", list->Get("visible"));
    // Variables are replaced before the numbers are read, so %two% arrives as the fourth number,
    // 2.
    EXPECT_EQ("1,2,3,2", list->Get("extraarea"));
}

TEST_F(SkinXMLLists, EventListTodayOnlyNeedsExactlyOne)
{
    struct Case
    {
        const char* tag;
        bool todayOnly;
    };
    // The value is compared as text, not as a number: "01" equals one numerically and still leaves
    // the flag off, and %two% expands to "2", which is off as well. The tag name itself matches in
    // any case.
    const Case cases[] = {
        {"<eventlist/>", false},
        {"<eventlist todayonly=\"1\"/>", true},
        {"<eventlist todayonly=\"2\"/>", false},
        {"<eventlist todayonly=\"01\"/>", false},
        {"<eventlist todayonly=\"%two%\"/>", false},
        {"<EventList todayonly=\"1\"/>", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        CItemListEvent* list = ReadOne<CItemListEvent>(c.tag);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(c.todayOnly, list->IsTodayOnly());
    }
}

TEST_F(SkinXMLLists, RowElementsBecomeTemplatesAtTheirGroupIndexes)
{
    struct Row
    {
        const char* element;
        unsigned index;
    };
    struct Case
    {
        const char* tag;
        std::vector<Row> rows;
    };
    // The index belongs to the element name and not to its position in the markup. Each entry must
    // name all groups of its list, because the number of rows is also compared with GetGroupCount,
    // for example 7 for the event list.
    const Case cases[] = {
        {"list", {{"header", 0}, {"item", 1}, {"empty", 2}}},
        {"eventlist",
         {{"empty", 0},
          {"header", 1},
          {"item", 2},
          {"pastheader", 3},
          {"pastitem", 4},
          {"todayheader", 5},
          {"todayitem", 6}}},
        {"calendarlist", {{"active", 0}, {"inactive", 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        // Rows in reverse order, each with an upper-case name, an id, one
        // text item and one appearance record.
        std::string body = std::string("<") + c.tag + ">";
        // Reversing the rows separates index from document order: in a plain list "empty" is
        // written first and must still land at index 2.
        for (auto row = c.rows.rbegin(); row != c.rows.rend(); ++row)
        {
            std::string name = row->element;
            for (char& letter : name)
                letter = static_cast<char>(toupper(letter));
            // The id keeps the lower-case name while the tag is upper-case, so the id later proves
            // which element filled a group and that names match in any case.
            body += "<" + name + " id=\"" + row->element + "\"><text id=\"t\" element=\"f\" text=\"x\"/>" +
                    "<appearance element=\"f\"/></" + name + ">";
        }
        body += std::string("</") + c.tag + ">";
        // The capture has to exist before the read, or messages logged while parsing would be
        // missed.
        CapturedLog log;
        const std::vector<CItem*>& items = Read(body);
        ASSERT_EQ(1u, items.size());
        CItemList* list = dynamic_cast<CItemList*>(items[0]);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(c.rows.size(), list->GetGroupCount());
        for (const Row& row : c.rows)
        {
            SCOPED_TRACE(row.element);
            CItemGroupItem* group = list->GetGroupItem(row.index);
            ASSERT_NE(nullptr, group);
            EXPECT_EQ(row.element, group->GetID());
            // The template must carry its own index too, since being found in the right slot does
            // not prove that it knows which group it stands for.
            EXPECT_EQ(row.index, group->GetGroupIndex());
            ASSERT_EQ(1u, group->GetItems().size());
            EXPECT_EQ("t", group->GetItems()[0]->GetID());
            // Appearance records are kept by the list under the group index, not by the template,
            // so they are looked up separately.
            EXPECT_EQ(1u, list->GetGroupAppearances().GetAppearances(row.index).size());
        }
        // The rows' items stay in their rows.
        EXPECT_EQ(1u, m_Window->GetItems().size());
        // The text and appearance children must be consumed by their row; neither may be reported
        // as an item the reader does not know.
        EXPECT_FALSE(log.Contains("Unknown item")) << log.All();
    }
}

TEST_F(SkinXMLLists, ALaterRowReplacesTheTemplateAndItsAppearancesAccumulate)
{
    CItemListEvent* list = ReadOne<CItemListEvent>(
        "<eventlist><header id=\"first\"><appearance element=\"f\"/></header>"
        "<header id=\"second\"><appearance element=\"f\" layer=\"1\"/></header></eventlist>");
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, list->GetGroupItem(CItemListEvent::GROUP_HEADER));
    EXPECT_EQ("second", list->GetGroupItem(CItemListEvent::GROUP_HEADER)->GetID());
    // Both headers share one group index. The template there is overwritten by the second, but the
    // records are appended to the same group, which gives 1 + 1 = 2.
    EXPECT_EQ(2u, list->GetGroupAppearances().GetAppearances(CItemListEvent::GROUP_HEADER).size());
}

TEST_F(SkinXMLLists, UnknownChildrenAreSkippedQuietly)
{
    // One capture spans both reads, so the log check at the end covers the calendar list and the
    // plain list together.
    CapturedLog log;
    CItemListCalendar* calendars = ReadOne<CItemListCalendar>(
        "<calendarlist><header id=\"h\"/><separator element=\"f\"/><active id=\"a\"/></calendarlist>");
    ASSERT_NE(nullptr, calendars);
    EXPECT_EQ("a", calendars->GetGroupItem(CItemListCalendar::GROUP_ACTIVE)->GetID());
    // The skipped header does not occupy a slot, and a group whose element is absent has no
    // template at all rather than an empty one.
    EXPECT_EQ(nullptr, calendars->GetGroupItem(CItemListCalendar::GROUP_INACTIVE));
    EXPECT_EQ(nullptr, calendars->GetSeparator());

    // A list has no category child, no past rows.
    CItemListGeneral* list =
        ReadOne<CItemListGeneral>("<list><pastitem id=\"p\"/><category id=\"Work\"><appearance element=\"f\"/>"
                                  "</category></list>");
    ASSERT_NE(nullptr, list);
    // The appearance inside the ignored category must not leak into the skin either; the event
    // list, which does accept categories, registers it there.
    EXPECT_TRUE(m_Skin->GetCategoryAppearances().GetAppearances("Work").empty());
    for (const char* name : {"header", "separator", "pastitem", "category", "Unknown"})
        EXPECT_FALSE(log.Contains(name)) << log.All();
}

TEST_F(SkinXMLLists, EmptyRowsSetTheEmptyText)
{
    struct Case
    {
        const char* body;
        const char* text;
    };
    const Case cases[] = {
        // Without an empty row the list keeps its own.
        {"<eventlist/>", ""},
        {"<eventlist><empty/></eventlist>", "No events"},
        {"<eventlist><empty text=\"Free %two% days\"/></eventlist>", "Free 2 days"},
        // Not evaluated.
        {"<eventlist><empty text=\"1+1\"/></eventlist>", "1+1"},
        {"<eventlist><empty text=\"\"/></eventlist>", ""},
        {"<list><empty/></list>", "No items"},
        {"<list><empty text=\"Nothing\"/></list>", "Nothing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        const std::vector<CItem*>& items = Read(c.body);
        ASSERT_EQ(1u, items.size());
        CItemList* list = dynamic_cast<CItemList*>(items[0]);
        ASSERT_NE(nullptr, list);
        // The default text comes with the empty row, not with the list: without the row the text
        // is "", with a bare row it is "No events". An attribute that is present but empty also
        // gives "", so a missing attribute and an empty one are told apart.
        EXPECT_EQ(c.text, list->GetEmptyText());
    }

    // The event list's empty row stands for no day.
    CItemListEvent* events = ReadOne<CItemListEvent>("<eventlist><empty/></eventlist>");
    ASSERT_NE(nullptr, events);
    CItemGroupItem* empty = events->GetGroupItem(CItemListEvent::GROUP_EMPTY);
    ASSERT_NE(nullptr, empty);
    // The row carries a date-time like a day would, but an invalid one, so code that reads the
    // row's data has to check IsValid before using the date.
    EXPECT_EQ("datetime", empty->GetData().GetType());
    EXPECT_FALSE(empty->GetData().GetDateTime().IsValid());
}

TEST_F(SkinXMLLists, SeparatorsKeepTheFirstImageAndTakeFourNumberPaddings)
{
    struct Case
    {
        const char* body;
        const char* element; // nullptr: no separator
        const char* padding;
    };
    // Image and padding follow different rules when separators repeat. The first image stays, so
    // "f" wins over "g", while a later padding of four numbers replaces the earlier one: 1,2,3,4
    // becomes 5,2,7,8. A padding of two numbers such as "9,9" is not taken and 1,2,3,4 remains.
    const Case cases[] = {
        {"<list/>", nullptr, ""},
        {"<list><separator element=\"f\" padding=\"1,2,3,4\"/></list>", "f", "1,2,3,4"},
        {"<list><separator element=\"f\"/></list>", "f", "0,0,0,0"},
        // An image without an element is still the separator.
        {"<eventlist><separator padding=\"1,1,1,1\"/></eventlist>", "", "1,1,1,1"},
        {"<list><separator element=\"f\" padding=\"1,2,3,4\"/><separator element=\"g\" padding=\"5,%two%,7,8\"/>"
         "</list>",
         "f", "5,2,7,8"},
        {"<list><separator element=\"f\" padding=\"1,2,3,4\"/><separator element=\"g\" padding=\"9,9\"/></list>", "f",
         "1,2,3,4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        const std::vector<CItem*>& items = Read(c.body);
        ASSERT_EQ(1u, items.size());
        CItemList* list = dynamic_cast<CItemList*>(items[0]);
        ASSERT_NE(nullptr, list);
        // A null element means that no separator may exist, unlike "", which means a separator
        // whose element is empty. The loop must go on to the next case here, since the checks
        // below dereference the separator.
        if (!c.element)
        {
            EXPECT_EQ(nullptr, list->GetSeparator());
            continue;
        }
        ASSERT_NE(nullptr, list->GetSeparator());
        EXPECT_EQ(c.element, list->GetSeparator()->Get("element"));
        EXPECT_EQ(c.padding, Padding(list));
    }
}

TEST_F(SkinXMLLists, ProgressBarsNeedAnElement)
{
    CItemListGeneral* list = ReadOne<CItemListGeneral>("<list><progressbar element=\"f\" x=\"2\"/></list>");
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, list->GetProgressImage());
    EXPECT_EQ("f", list->GetProgressImage()->Get("element"));

    // Unlike a separator, which exists even without an element, a progress bar without one creates
    // no image, whatever other attributes it has.
    list = ReadOne<CItemListGeneral>("<list><progressbar x=\"2\"/></list>");
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(nullptr, list->GetProgressImage());
}

TEST_F(SkinXMLLists, EventListCategoriesJoinTheSkinsAppearancesForTheWindow)
{
    CItemListEvent* list =
        ReadOne<CItemListEvent>("<eventlist><category id=\"Work\"><appearance element=\"f\"/></category></eventlist>");
    ASSERT_NE(nullptr, list);
    // Categories are stored on the skin and not on the list, so the record is looked up there by
    // the category's id.
    const CAppearanceItemArray work = m_Skin->GetCategoryAppearances().GetAppearances("Work");
    ASSERT_EQ(1u, work.size());
    // The record names the window it was read in, which is what ties an entry in the skin-wide
    // collection to this one window.
    EXPECT_EQ("Main", work[0]->window);
}

TEST_F(SkinXMLLists, ScrollGroupAttributesAndChildren)
{
    struct Case
    {
        const char* tag;
        const char* property;
        const char* value;
    };
    // The property is read back in normalized form, not as written: %two% becomes 2 and the flag
    // reads "1", "tile" reads "TILE", and "2*6" reads "12". The spelling "showscrollbaraways" is
    // accepted as well, but showscrollbaralways decides when both are given, so 1 and 0 together
    // read "0".
    const Case cases[] = {
        {"<scrollgroup/>", "showscrollbaralways", "0"},
        {"<scrollgroup showscrollbaraways=\"1\"/>", "showscrollbaralways", "1"},
        {"<scrollgroup showscrollbaraways=\"1\" showscrollbaralways=\"0\"/>", "showscrollbaralways", "0"},
        {"<scrollgroup showscrollbaralways=\"%two%\"/>", "showscrollbaralways", "1"},
        {"<scrollgroup shrinktofit=\"1\"/>", "shrinktofit", "1"},
        {"<scrollgroup/>", "barscaling", "STRETCH"},
        {"<scrollgroup barscaling=\"tile\"/>", "barscaling", "TILE"},
        {"<scrollgroup barelement=\"f\" thumbelement=\"g\"/>", "barelement", "f"},
        {"<scrollgroup barelement=\"f\" thumbelement=\"g\"/>", "thumbelement", "g"},
        {"<scrollgroup/>", "thumbscaling", "STRETCH"},
        {"<scrollgroup barmargins=\"1,2,3,4\"/>", "barmargins", "1,2,3,4"},
        {"<scrollgroup thumbmargins=\"%two%,0,%two%,0\"/>", "thumbmargins", "2,0,2,0"},
        {"<scrollgroup scrollbarwidth=\"2*6\"/>", "scrollbarwidth", "12"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        CItemGroupScroll* group = ReadOne<CItemGroupScroll>(c.tag);
        ASSERT_NE(nullptr, group);
        EXPECT_EQ(c.value, group->Get(c.property));
    }

    // Margins of another length are reported and the defaults stay.
    CapturedLog log;
    CItemGroupScroll* group =
        ReadOne<CItemGroupScroll>("<scrollgroup id=\"s\" barmargins=\"1,2,3\" thumbmargins=\"1,2,3,4,5\"/>");
    ASSERT_NE(nullptr, group);
    // Exactly four numbers are required. Three are too few and five too many, and in neither case
    // is a part of the list used: the margins remain all zero.
    EXPECT_EQ("0,0,0,0", group->Get("barmargins"));
    EXPECT_EQ("0,0,0,0", group->Get("thumbmargins"));
    EXPECT_TRUE(log.Contains("Unable to parse the margins for the bar \"s\".")) << log.All();
    EXPECT_TRUE(log.Contains("Unable to parse the margins for the thumb \"s\".")) << log.All();

    // The children are the group's; a list inside is read like anywhere.
    group = ReadOne<CItemGroupScroll>("<scrollgroup id=\"s\" w=\"100\" h=\"50\"><text id=\"t\" element=\"f\" "
                                      "text=\"x\"/><eventlist id=\"e\"/></scrollgroup>");
    ASSERT_NE(nullptr, group);
    // ReadOne has already checked that the window holds one item, so these two children sit in the
    // group and not beside it.
    ASSERT_EQ(2u, group->GetItems().size());
    EXPECT_EQ("t", group->GetItems()[0]->GetID());
    EXPECT_NE(nullptr, dynamic_cast<CItemListEvent*>(group->GetItems()[1]));
}

TEST_F(SkinXMLLists, ClearingACalendarReachesEveryListOfTheSkinSet)
{
    // The clock is held at a fixed time so that the clear time can be compared for equality at the
    // end.
    ScopedClock clock(wxDateTime(14, wxDateTime::Dec, 2026, 9, 30));
    // One list is placed at the top level and one two groups deep, which shows whether clearing
    // descends through nested groups.
    Read("<eventlist id=\"top\"/><group><scrollgroup><calendarlist id=\"nested\"/></scrollgroup></group>"
         "<text id=\"t\" element=\"f\" text=\"x\"/>");
    // The same items read once more make the Today window.
    CWindowContainer today("Today", m_Skin.get());
    // Reading the stored nodes of "Main" a second time gives the other window its own item objects
    // with the same ids, so a list missed in one window cannot be hidden by its twin.
    CSkinXMLItems::ParseItems(m_Skin.get(), &today, nullptr, m_Skin->GetWindowNodes().at("Main")->GetChildren(),
                              nullptr);
    std::vector<CItemList*> lists;
    for (CWindowContainer* window : {m_Window.get(), &today})
        for (const char* id : {"top", "nested"})
        {
            // The cast goes to the common base because "top" is an event list and "nested" a
            // calendar list. Two windows with two lists each make four to check.
            CItemList* list = dynamic_cast<CItemList*>(window->FindItem(id));
            ASSERT_NE(nullptr, list) << id;
            lists.push_back(list);
        }

    SkinData skins;
    skins.m_Windows.push_back(m_Window.get());
    // The Today window sits in a field of its own, outside m_Windows, so clearing has to visit
    // both places.
    skins.m_Today = &today;
    // No list in the markup mentions this calendar, yet all four must take the clear time.
    ClearListEvents(&skins, "Work");
    for (CItemList* list : lists)
        EXPECT_EQ(wxDateTime(14, wxDateTime::Dec, 2026, 9, 30), list->GetLastClearTime()) << list->GetID();
    // The set does not own these windows.
    skins.m_Windows.clear();
    // Detaching must happen before the end of the test: today is a local and m_Window belongs to
    // the fixture, and skins, declared last, is destroyed first.
    skins.m_Today = nullptr;
    // A null skin set must be accepted; the check is simply that the call returns.
    ClearListEvents(nullptr, "Work");
}

TEST_F(SkinXMLLists, TodoListAttributes)
{
    struct Case
    {
        const char* tag;
        const char* indent;
        bool todayOnly;
    };
    // An indent without a leading number falls back to 10, as "x" shows, but an explicit "0" is
    // kept and not mistaken for a missing value. As in the event list, todayonly is on for the
    // exact text "1" only.
    const Case cases[] = {
        {"<todolist/>", "10", false},
        {"<todolist subtaskindent=\"4\"/>", "4", false},
        // A plain number: not evaluated, the leading number counts.
        {"<todolist subtaskindent=\"5+5\"/>", "5", false},
        {"<todolist subtaskindent=\"x\"/>", "10", false},
        {"<todolist subtaskindent=\"%two%\"/>", "2", false},
        {"<todolist todayonly=\"1\"/>", "10", true},
        {"<todolist todayonly=\"2\"/>", "10", false},
        {"<todolist todayonly=\"01\"/>", "10", false},
        {"<TodoList todayonly=\"1\" subtaskindent=\"0\"/>", "0", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        // A fresh configuration for each case keeps settings written by a todayonly="1" case from
        // showing up in the next one.
        CConfig config(false);
        m_Core.m_Config = &config;
        CItemListTodo* list = ReadOne<CItemListTodo>(c.tag);
        ASSERT_NE(nullptr, list);
        // Eight task rows with four groups each make 32; the header and the empty row bring it to
        // 34.
        EXPECT_EQ(34u, list->GetGroupCount());
        EXPECT_EQ(c.indent, list->Get("subtaskindent"));
        const wxString skin = m_Window->GetSkinName();
        // Walks three settings through pointers to members, since todayonly="1" turns on hiding of
        // coming, canceled and completed tasks together.
        for (CConfigSetting<bool> CConfig::*setting :
             {&CConfig::m_TodoListHideComing, &CConfig::m_TodoListHideCanceled, &CConfig::m_TodoListHideCompleted})
        {
            // Get alone could not tell a stored false from an unset value. HasValue shows that
            // without todayonly nothing is written for this window.
            EXPECT_EQ(c.todayOnly, (config.*setting).HasValue(skin, "Main"));
            EXPECT_EQ(c.todayOnly, (config.*setting).Get(skin, "Main"));
        }
        // The window goes while the configuration is still alive, and the core's pointer is
        // cleared before the local config ends with this iteration.
        m_Window.reset();
        m_Core.m_Config = nullptr;
    }

    // A window's own choice stays.
    CConfig config(false);
    m_Core.m_Config = &config;
    // Stored before the read, so that the list finds an existing choice, false, that contradicts
    // what todayonly="1" would set.
    config.m_TodoListHideCanceled.Set("Skin", "Main", false);
    ASSERT_NE(nullptr, ReadOne<CItemListTodo>("<todolist todayonly=\"1\"/>"));
    // Confirms the key used for the preset. Were the window known under another skin name, the
    // preset would not concern it and the next check would prove nothing.
    EXPECT_EQ("Skin", m_Window->GetSkinName());
    EXPECT_FALSE(config.m_TodoListHideCanceled.Get("Skin", "Main"));
    // The choice is respected per setting: the two that had no stored value are still turned on.
    EXPECT_TRUE(config.m_TodoListHideComing.Get("Skin", "Main"));
    EXPECT_TRUE(config.m_TodoListHideCompleted.Get("Skin", "Main"));
    m_Window.reset();
    m_Core.m_Config = nullptr;
}

TEST_F(SkinXMLLists, TodoListTaskRowsOwnFourGroupsEach)
{
    struct Case
    {
        const char* element;
        unsigned base;
    };
    // Each base is the first of four consecutive groups: the row itself at base, then nosubtasks
    // at base + 1, collapsed at base + 2 and expanded at base + 3.
    const Case cases[] = {
        {"item", CItemListTodo::GROUP_ITEM},
        {"duetodayitem", CItemListTodo::GROUP_DUE_TODAY},
        {"overdueitem", CItemListTodo::GROUP_OVERDUE},
        {"completeditem", CItemListTodo::GROUP_COMPLETED},
        {"cancelleditem", CItemListTodo::GROUP_CANCELLED},
        {"lowpriorityitem", CItemListTodo::GROUP_LOW_PRIORITY},
        {"mediumpriorityitem", CItemListTodo::GROUP_MEDIUM_PRIORITY},
        {"HighPriorityItem", CItemListTodo::GROUP_HIGH_PRIORITY},
    };
    // The order matters: a variant's position here is its offset after base + 1, so expanded, at
    // position 2, belongs at base + 3.
    const char* const variants[] = {"nosubtasks", "collapsed", "expanded"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        // The variants come before the row's own item, expanded first; each
        // has one text item and one appearance record, the row two.
        std::string body = std::string("<todolist><") + c.element + " id=\"row\">";
        // Counts down so that the markup order is the opposite of the group order. The counter is
        // signed because an unsigned one would never fail the test against 0.
        for (int variant = 2; variant >= 0; --variant)
            body += std::string("<") + variants[variant] + " id=\"" + variants[variant] + "\"><text id=\"" +
                    variants[variant] + "-text\" element=\"f\" text=\"x\"/><appearance element=\"f\"/></" +
                    variants[variant] + ">";
        // The row gets two records and each variant one, so a record filed under the wrong group
        // changes a count that is checked below.
        body += std::string("<text id=\"row-text\" element=\"f\" text=\"x\"/><appearance element=\"f\"/>") +
                "<appearance element=\"f\" layer=\"1\"/></" + c.element + "></todolist>";
        CapturedLog log;
        CItemListTodo* list = ReadOne<CItemListTodo>(body);
        ASSERT_NE(nullptr, list);
        CItemGroupItem* row = list->GetGroupItem(c.base);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ("row", row->GetID());
        EXPECT_EQ(c.base, row->GetGroupIndex());
        // Just the row's own text may be here; the variants become templates of the list and not
        // items inside the row.
        ASSERT_EQ(1u, row->GetItems().size());
        EXPECT_EQ("row-text", row->GetItems()[0]->GetID());
        EXPECT_EQ(2u, list->GetGroupAppearances().GetAppearances(c.base).size());
        for (unsigned variant = 0; variant < 3; ++variant)
        {
            SCOPED_TRACE(variants[variant]);
            const unsigned index = c.base + 1 + variant;
            CItemGroupItem* template_ = list->GetGroupItem(index);
            ASSERT_NE(nullptr, template_);
            EXPECT_EQ(variants[variant], template_->GetID());
            EXPECT_EQ(index, template_->GetGroupIndex());
            ASSERT_EQ(1u, template_->GetItems().size());
            EXPECT_EQ(wxString(variants[variant]) + "-text", template_->GetItems()[0]->GetID());
            EXPECT_EQ(1u, list->GetGroupAppearances().GetAppearances(index).size());
        }
        // No other group got a template.
        for (unsigned index = 0; index < list->GetGroupCount(); ++index)
        {
            if (index < c.base || index > c.base + 3)
            {
                EXPECT_EQ(nullptr, list->GetGroupItem(index)) << index;
            }
        }
        EXPECT_EQ(1u, m_Window->GetItems().size());
        EXPECT_FALSE(log.Contains("Unknown item")) << log.All();
    }

    // Without a nosubtasks variant, tasks without sub-tasks use the row.
    CItemListTodo* list = ReadOne<CItemListTodo>(
        "<todolist><item id=\"row\"><collapsed id=\"c\"/><expanded id=\"e\"/></item></todolist>");
    ASSERT_NE(nullptr, list);
    // The slot stays empty rather than receiving a copy of the row, so code that picks a template
    // must handle null here and fall back to the base group.
    EXPECT_EQ(nullptr, list->GetGroupItem(CItemListTodo::GROUP_ITEM + 1));
    ASSERT_NE(nullptr, list->GetGroupItem(CItemListTodo::GROUP_ITEM + 2));
    EXPECT_EQ("c", list->GetGroupItem(CItemListTodo::GROUP_ITEM + 2)->GetID());
    EXPECT_EQ("e", list->GetGroupItem(CItemListTodo::GROUP_ITEM + 3)->GetID());
    // The variants belong to task rows only: the header keeps them as
    // nothing at all.
    list = ReadOne<CItemListTodo>("<todolist><header id=\"h\"><collapsed id=\"c\"/></header></todolist>");
    ASSERT_NE(nullptr, list);
    EXPECT_EQ("h", list->GetGroupItem(CItemListTodo::GROUP_HEADER)->GetID());
    // The collapsed element is dropped on both paths: it is no child of the header, and the group
    // after the header gets no template from it.
    EXPECT_TRUE(list->GetGroupItem(CItemListTodo::GROUP_HEADER)->GetItems().empty());
    EXPECT_EQ(nullptr, list->GetGroupItem(CItemListTodo::GROUP_HEADER + 1));
}

TEST_F(SkinXMLLists, TodoListEmptyRowSeparatorProgressBarAndCategories)
{
    CapturedLog log;
    CItemListTodo* list =
        ReadOne<CItemListTodo>("<todolist><EMPTY id=\"none\"/><separator element=\"f\" padding=\"1,2,3,4\"/>"
                               "<progressbar element=\"f\"/><category id=\"Home\"><appearance element=\"f\"/>"
                               "</category><pastitem id=\"p\"/></todolist>");
    ASSERT_NE(nullptr, list);
    // A bare empty row brings the list's own default text, here "No tasks", where a plain list has
    // "No items" and an event list "No events".
    EXPECT_EQ("No tasks", list->GetEmptyText());
    ASSERT_NE(nullptr, list->GetGroupItem(CItemListTodo::GROUP_EMPTY));
    EXPECT_EQ("none", list->GetGroupItem(CItemListTodo::GROUP_EMPTY)->GetID());
    ASSERT_NE(nullptr, list->GetSeparator());
    EXPECT_EQ("1,2,3,4", Padding(list));
    ASSERT_NE(nullptr, list->GetProgressImage());
    EXPECT_EQ("f", list->GetProgressImage()->Get("element"));
    const CAppearanceItemArray home = m_Skin->GetCategoryAppearances().GetAppearances("Home");
    ASSERT_EQ(1u, home.size());
    EXPECT_EQ("Main", home[0]->window);
    EXPECT_FALSE(log.Contains("pastitem")) << log.All();

    list = ReadOne<CItemListTodo>("<todolist><empty text=\"All done\"/><progressbar x=\"1\"/></todolist>");
    ASSERT_NE(nullptr, list);
    EXPECT_EQ("All done", list->GetEmptyText());
    EXPECT_EQ(nullptr, list->GetProgressImage());
}
