// The "calendar" tag of a skin window: its attributes and children as the
// month calendar's properties, template items and appearance records.
#include "CapturedLog.h"
#include "ItemCalendar.h"
#include "ItemImage.h"
#include "ItemScheduleEvent.h"
#include "SkinXMLCalendar.h"
#include "SkinXMLWindowFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class SkinXMLCalendar : public SkinXMLWindowFixture
{
protected:
    // Reads the calendar tag of a window "Main" whose body is given.
    CItemCalendar* Read(const std::string& calendar)
    {
        wxXmlNode* tag = LoadWindow("<elements><font id=\"f\"/></elements>", calendar);
        m_Calendar.reset(
            static_cast<CItemCalendar*>(CSkinXMLCalendar::ReadCalendar(m_Skin.get(), m_Window.get(), tag)));
        return m_Calendar.get();
    }

    std::unique_ptr<CItemCalendar> m_Calendar;
};

TEST_F(SkinXMLCalendar, Attributes)
{
    struct Case
    {
        const char* m_Tag;
        const char* m_Property;
        const char* m_Value;
    };
    const Case cases[] = {
        {"<calendar/>", "layout", "GRID"},
        {"<calendar layout=\"free\"/>", "layout", "FREE"},
        {"<calendar keeptodayinplace=\"2\"/>", "keeptodayinplace", "0"},
        {"<calendar keeptodayinplace=\"1\"/>", "keeptodayinplace", "1"},
        {"<calendar preshowcount=\"1+1\" postshowcount=\"x\"/>", "preshowcount", "2"},
        {"<calendar showmonth=\"+1\"/>", "showmonth", "+1"},
        {"<calendar><events separate=\"2\" margins=\"1,2\"/></calendar>", "events.separate", "1"},
        {"<calendar><events separate=\"2\" margins=\"1,2\"/></calendar>", "events.margins", "1,2,0,0"},
        {"<calendar><weekdays abbreviate=\"2\"/></calendar>", "weekdays.abbreviate", "2"},
        {"<calendar><weekdays/></calendar>", "weekdays.abbreviate", "1"},
        {"<calendar><weeknums width=\"28\"/></calendar>", "weeknums.width", "28"},
        {"<calendar><exdays showpreexdays=\"0\"/></calendar>", "exdays.showpostexdays", "1"},
        // Not a number: the value read for showpreexdays.
        {"<calendar><exdays showpreexdays=\"0\" showpostexdays=\"x\"/></calendar>", "exdays.showpostexdays", "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Tag);
        EXPECT_EQ(Read(c.m_Tag)->Get(c.m_Property), c.m_Value);
    }
    CapturedLog log;
    EXPECT_EQ(Read("<calendar layout=\"spiral\"/>")->Get("layout"), "GRID");
    EXPECT_TRUE(log.Contains("No such layout: \"spiral\"."));
    const wxArrayInt coords = CUtil::ParseInts(Read("<calendar coords=\"1,2,3\"/>")->Get("coords"), ',');
    ASSERT_EQ(coords.size(), 62u);
    EXPECT_EQ(coords[2], 3);
    EXPECT_EQ(coords[3], 0);
}

TEST_F(SkinXMLCalendar, ChildrenFillTheirGroups)
{
    CapturedLog log;
    CItemCalendar* calendar = Read(
        "<calendar>"
        "<days w=\"30\" h=\"20\"><image element=\"f\" x=\"0\" y=\"0\"/><appearance element=\"f\"/>"
        "<button element=\"f\"/></days>"
        "<days><appearance element=\"f\" layer=\"1\"/></days>"
        "<today><text element=\"f\" text=\"x\"/></today>"
        "<eventtext/>"
        "<category id=\"Work\"><appearance element=\"f\"/></category>"
        "</calendar>");
    // The first days child supplies the template; both add records; the
    // attributes of the last one count.
    ASSERT_NE(calendar->GetItems(CALENDAR_DAYS), nullptr);
    EXPECT_EQ(calendar->GetItems(CALENDAR_DAYS)->size(), 1u);
    EXPECT_NE(dynamic_cast<CItemImage*>(calendar->GetItems(CALENDAR_DAYS)->front()), nullptr);
    EXPECT_EQ(calendar->GetAppearances().GetAppearances(CALENDAR_DAYS).size(), 2u);
    EXPECT_EQ(calendar->Get("days.w"), "0");
    ASSERT_NE(calendar->GetItems(CALENDAR_TODAY), nullptr);
    // An event box without attributes: no margins, no height limit.
    ASSERT_NE(calendar->GetItems(CALENDAR_EVENTBAR), nullptr);
    EXPECT_NE(dynamic_cast<CItemScheduleEvent*>(calendar->GetItems(CALENDAR_EVENTBAR)->front()), nullptr);
    EXPECT_EQ(CUtil::CreateInts(calendar->GetEventTextMargins()), "0,0,0,0");
    EXPECT_EQ(CUtil::CreateInts(calendar->GetEventAreaMargins()), "0,0,0,0");
    EXPECT_EQ(calendar->GetEventMaxHeight(), -1);
    // The category is the skin's, bound to this window.
    const CAppearanceItemArray work = m_Skin->GetCategoryAppearances().GetAppearances("Work");
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(work[0]->window, "Main");
    // The button is no template, and nothing is said about it.
    EXPECT_FALSE(log.Contains("button"));
}

TEST_F(SkinXMLCalendar, EventBoxSettings)
{
    CItemCalendar* calendar =
        Read("<calendar><eventtext element=\"f\" textmargins=\"1,2,3,4,5\" areamargins=\"2\" maxheight=\"12\"/>"
             "<eventtext element=\"g\"/></calendar>");
    ASSERT_EQ(calendar->GetItems(CALENDAR_EVENTBAR)->size(), 1u);
    CItemScheduleEvent* box = dynamic_cast<CItemScheduleEvent*>(calendar->GetItems(CALENDAR_EVENTBAR)->front());
    ASSERT_NE(box, nullptr);
    // The later eventtext replaces the box; its defaults count.
    EXPECT_EQ(box->GetElement(), "g");
    EXPECT_EQ(calendar->GetEventMaxHeight(), -1);
    calendar = Read("<calendar><eventtext element=\"f\" textmargins=\"1,2,3,4,5\" areamargins=\"2\" "
                    "maxheight=\"12\"/></calendar>");
    EXPECT_EQ(CUtil::CreateInts(calendar->GetEventTextMargins()), "1,2,3,4");
    EXPECT_EQ(CUtil::CreateInts(calendar->GetEventAreaMargins()), "2,0,0,0");
    EXPECT_EQ(calendar->GetEventMaxHeight(), 12);
}
} // namespace
