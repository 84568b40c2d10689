// The month calendar's properties as skins and scripts read and write them,
// and copies that own their templates.
#include "CalendarItemSupport.h"
#include "CapturedLog.h"
#include "ItemCalendar.h"
#include "ItemImage.h"

#include <gtest/gtest.h>

namespace
{
// Exercises the month calendar item through its text properties, then the ownership of its
// template items and the static pointer to the calendar created last. Property values go in
// through Set and come back through Get as text, so the checks see the value the calendar settled
// on, not the text it was given. Where a warning matters, a CapturedLog is created before the call
// that should log it. The ownership tests build calendars on the heap because they delete them
// midway and look at what is left.
struct PropertyCase
{
    const char* m_Set;
    const char* m_Value;
    // May differ from m_Set in case or in name, so that a row can show two spellings reaching the
    // same value.
    const char* m_Get;
    const char* m_Expected;
};

TEST(CalendarProperties, SetAndGet)
{
    CalendarItemFixture f;
    const PropertyCase cases[] = {
        {"layout", "vertical", "layout", "VERTICAL"},
        {"LAYOUT", "free", "Layout", "FREE"},
        {"weekdays.abbreviate", "3", "weekdays.abbreviate", "1"},
        {"weekdays.abbreviate", "2", "weekdays.abbreviate", "2"},
        {"weekdays.abbreviate", "0", "weekdays.abbreviate", "0"},
        // The three "separate" names are one flag.
        {"todayevents.separate", "1", "events.separate", "1"},
        {"events.separate", "0", "exevents.separate", "0"},
        {"events.margins", "1,2,3,4", "events.margins", "1,2,3,4"},
        {"events.margins", "5,6", "events.margins", "5,6,0,0"},
        {"events.margins", "1,2,3,4,5", "events.margins", "1,2,3,4"},
        {"preshowcount", "2", "preshowcount", "2"},
        {"postshowcount", "-1", "postshowcount", "-1"},
        {"keeptodayinplace", "7", "keeptodayinplace", "1"},
        {"keeptodayinplace", "x", "keeptodayinplace", "0"},
        {"weeknums.firstdayonly", "1", "weeknums.firstdayonly", "1"},
        {"weeknums.width", "28", "weeknums.width", "28"},
        {"exdays.showpostexdays", "0", "exdays.showpostexdays", "0"},
        {"days.w", "40", "days.w", "40"},
        {"showmonth", "+1", "showmonth", "+1"},
    };
    // One calendar serves all rows, so a value lasts into the next row. The row with "5,6" follows
    // one that set 1,2,3,4 and reads 5,6,0,0: missing margins become 0 and do not keep their old
    // values.
    CItemCalendar calendar(&f.m_Skin, &f.m_Window);
    for (const PropertyCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_Set) + "=" + c.m_Value);
        calendar.Set(c.m_Set, c.m_Value);
        EXPECT_EQ(calendar.Get(c.m_Get), c.m_Expected);
    }
    // firstdayonly leaves the pre-days flag alone.
    EXPECT_EQ(calendar.Get("exdays.showpreexdays"), "1");
}

TEST(CalendarProperties, ShowCountsStayWithinWhatAScreenShows)
{
    // A million extra week rows would be laid out and drawn at every
    // redraw: a year either way is the most.
    CalendarItemFixture f;
    CItemCalendar calendar(&f.m_Skin, &f.m_Window);
    // The warnings quote the id, so it has to be set before the counts.
    calendar.SetID("month");
    CapturedLog log;
    calendar.Set("preshowcount", "1000000");
    calendar.Set("postshowcount", "-999999");
    EXPECT_EQ(calendar.Get("preshowcount"), "52");
    // The limit keeps the sign: -999999 becomes -52, not 0 or 52.
    EXPECT_EQ(calendar.Get("postshowcount"), "-52");
    EXPECT_TRUE(log.Contains("The item \"month\" asks for preshowcount 1000000; 52 is used.")) << log.All();
    EXPECT_TRUE(log.Contains("The item \"month\" asks for postshowcount -999999; -52 is used.")) << log.All();
    // Drops the two warnings above; otherwise the last check would find their "asks for". The
    // limit itself, 52, is accepted without a warning.
    log.Reset();
    calendar.Set("preshowcount", "52");
    EXPECT_EQ(calendar.Get("preshowcount"), "52");
    EXPECT_FALSE(log.Contains("asks for")) << log.All();
}

TEST(CalendarProperties, UnknownLayoutWarnsAndKeepsTheLayout)
{
    CalendarItemFixture f;
    CItemCalendar calendar(&f.m_Skin, &f.m_Window);
    // Gives the last check a known value to find after the bad name.
    calendar.Set("layout", "HORIZONTAL");
    CapturedLog log;
    calendar.Set("layout", "diagonal");
    EXPECT_TRUE(log.Contains("No such layout: \"diagonal\"."));
    EXPECT_EQ(calendar.Get("layout"), "HORIZONTAL");
}

TEST(CalendarProperties, CoordinatesAreAlways62Values)
{
    CalendarItemFixture f;
    CItemCalendar calendar(&f.m_Skin, &f.m_Window);
    calendar.Set("coords", "5,6,7");
    const wxArrayInt coords = CUtil::ParseInts(calendar.Get("coords"), ',');
    // Stops here on a wrong size, because the lines below index into the array.
    ASSERT_EQ(coords.size(), 62u);
    EXPECT_EQ(coords[0], 5);
    EXPECT_EQ(coords[2], 7);
    EXPECT_EQ(coords[3], 0);
    wxArrayInt many;
    for (int i = 0; i < 70; i++)
        many.Add(i);
    // Too many values are cut to 62, just as too few are filled up with zeros.
    calendar.SetWeekdayCoordinates(many);
    EXPECT_EQ(CUtil::ParseInts(calendar.Get("weekdays.coords"), ',').size(), 62u);
}

TEST(CalendarProperties, AppearanceAttributesGoToTheirGroup)
{
    CalendarItemFixture f;
    CItemCalendar calendar(&f.m_Skin, &f.m_Window);
    AppearanceItem* days = new AppearanceItem;
    // The test keeps its pointer to see the write arrive in this very record, but does not delete
    // the record.
    calendar.GetAppearances().AddAppearanceItem(CALENDAR_DAYS, days);
    calendar.Set("days.color", "1,2,3,255");
    EXPECT_EQ(days->color, "1,2,3,255");
    EXPECT_EQ(calendar.Get("days.color"), "1,2,3,255");
    // Without the point the name is the item's own, which does not know it.
    CapturedLog log;
    calendar.Set("daysx", "1");
    EXPECT_TRUE(log.Contains("Unknown field"));
}

TEST(CalendarModel, CopiesOwnTheirTemplates)
{
    CalendarItemFixture f;
    CItemCalendar* first = new CItemCalendar(&f.m_Skin, &f.m_Window);
    CItemImage* image = new CItemImage(&f.m_Skin, &f.m_Window);
    image->SetElement("cell");
    first->SetItems(CALENDAR_DAYS, CItemArray{image});
    first->Set("layout", "HORIZONTAL");
    first->SetEventMaxHeight(12);
    CItemCalendar* copy = static_cast<CItemCalendar*>(first->Duplicate());
    // The copy is examined only after the original is gone, so a template shared by both would
    // show up as a use of freed memory.
    delete first;
    ASSERT_NE(copy->GetItems(CALENDAR_DAYS), nullptr);
    // The cast gives null if duplicating lost the concrete type of the template.
    CItemImage* copied = dynamic_cast<CItemImage*>(copy->GetItems(CALENDAR_DAYS)->front());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetElement(), "cell");
    EXPECT_EQ(copy->Get("layout"), "HORIZONTAL");
    // An empty set keeps the earlier templates.
    copy->SetItems(CALENDAR_DAYS, CItemArray());
    EXPECT_EQ(copy->GetItems(CALENDAR_DAYS)->size(), 1u);
    // A set that was never given is null, not an empty array, so callers must test the pointer
    // before using it.
    EXPECT_EQ(copy->GetItems(CALENDAR_EXDAYS), nullptr);
    delete copy;
}

TEST(CalendarModel, TheLastCreatedCalendarDrawsThePreviewsUntilItGoes)
{
    CalendarItemFixture f;
    CItemCalendar* first = new CItemCalendar(&f.m_Skin, &f.m_Window);
    CItemCalendar* second = new CItemCalendar(&f.m_Skin, &f.m_Window);
    first->Create(false);
    second->Create(false);
    EXPECT_EQ(CItemCalendar::c_CalendarItem, second);
    // Deleting a calendar that is not the current one must leave the static pointer alone;
    // deleting the current one must clear it, or it would dangle.
    delete first;
    EXPECT_EQ(CItemCalendar::c_CalendarItem, second);
    delete second;
    EXPECT_EQ(CItemCalendar::c_CalendarItem, nullptr);
}
} // namespace
