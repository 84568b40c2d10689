// The "schedule" and "daybar" tags of a skin window: attributes with the
// tags' own defaults and the item's built-in ones, the area children's
// template sets, sizes and appearance records, and the margin warnings.
#include "CapturedLog.h"
#include "ItemDayBar.h"
#include "ItemSchedule.h"
#include "ItemScheduleEvent.h"
#include "SkinXMLSchedule.h"
#include "SkinXMLWindowFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Every test writes a tag as text, and Read loads it as part of a window "Main" and passes the
// node to one of the static readers of CSkinXMLSchedule. Schedule and DayBar choose the reader and
// give the result its type. The fixture owns one item at a time in m_Item, so a returned pointer
// is good only until the next read.
class SkinXMLSchedule : public SkinXMLWindowFixture
{
protected:
    // Reads the first tag of a window "Main" whose body is given, with the
    // reader.
    CItem* Read(const std::string& body, CItem* (*reader)(CSkinXML*, CWindowContainer*, wxXmlNode*))
    {
        // The old item goes first, before LoadWindow sets up the next skin and window, because it
        // was made for the previous ones.
        m_Item.reset();
        // The font "f", the solid "s" and the variable "rows" with the value 18 are there for
        // every body, so the tags below can use them freely.
        wxXmlNode* tag = LoadWindow("<elements><font id=\"f\"/><solid id=\"s\" color=\"1,2,3,255\"/></elements>"
                                    "<variables><variable name=\"rows\" default=\"18\"/></variables>",
                                    body);
        m_Item.reset(reader(m_Skin.get(), m_Window.get(), tag));
        return m_Item.get();
    }
    CItemSchedule* Schedule(const std::string& body)
    {
        // The static cast holds because the reader passed here is the one that makes schedules; a
        // reader and its cast have to be changed together.
        return static_cast<CItemSchedule*>(Read(body, &CSkinXMLSchedule::ReadSchedule));
    }
    CItemDayBar* DayBar(const std::string& body)
    {
        return static_cast<CItemDayBar*>(Read(body, &CSkinXMLSchedule::ReadDayBar));
    }

    // Keeps the last item read alive while a test looks at the raw pointer it got from Read.
    std::unique_ptr<CItem> m_Item;
};

TEST_F(SkinXMLSchedule, ScheduleAttributesAndAreaSizes)
{
    struct Case
    {
        const char* m_Tag;
        const char* m_Property;
        const char* m_Value;
    };
    // Numbers are calculated and then limited: "3+4" gives 7 days, "%rows%+2" gives 18+2=20, while
    // a daycount of -2 and time area sizes of 0 or -1 end at 1. An area that is left out has other
    // defaults than an empty tag: weekdayarea.h is 20 without the tag and 30 with it. The event
    // area's textmargins are lenient, so "6" becomes 6,0,0,0 and a fifth number is dropped.
    const Case cases[] = {
        // A bare tag: one day from today's week, the item's own area sizes.
        {"<schedule/>", "daycount", "1"},
        {"<schedule/>", "todayposition", "0"},
        {"<schedule/>", "weekdayarea.h", "20"},
        {"<schedule/>", "alldayarea.eventminheight", "10"},
        {"<schedule/>", "alldayarea.eventmaxheight", "20"},
        {"<schedule/>", "timearea.h", "30"},
        {"<schedule/>", "timearea.duration", "60"},
        {"<schedule/>", "autoscroll", "1"},
        {"<schedule/>", "barscaling", "STRETCH"},
        {"<schedule/>", "thumbscaling", "STRETCH"},
        {"<schedule/>", "showscrollbaralways", "0"},
        {"<schedule daycount=\"3+4\" todayposition=\"2\"/>", "daycount", "7"},
        {"<schedule daycount=\"-2\"/>", "daycount", "1"},
        {"<schedule todayposition=\"2\"/>", "todayposition", "2"},
        {"<schedule autoscroll=\"0\"/>", "autoscroll", "0"},
        {"<schedule autoscroll=\"x\"/>", "autoscroll", "1"},
        // The misspelt name gives the default of the right one.
        {"<schedule showscrollbaraways=\"1\"/>", "showscrollbaralways", "1"},
        {"<schedule showscrollbaraways=\"1\" showscrollbaralways=\"0\"/>", "showscrollbaralways", "0"},
        {"<schedule barelement=\"bar\" barscaling=\"TILE\" barmargins=\"1,2,3,4\"/>", "barmargins", "1,2,3,4"},
        {"<schedule barelement=\"bar\" barscaling=\"TILE\"/>", "barscaling", "TILE"},
        {"<schedule thumbelement=\"t\" thumbmargins=\"4,3,2,1\"/>", "thumbmargins", "4,3,2,1"},
        {"<schedule thumbelement=\"t\"/>", "thumbelement", "t"},
        {"<schedule scrollbarwidth=\"14\"/>", "scrollbarwidth", "14"},
        // Present areas take the tag's defaults.
        {"<schedule><weekdayarea/></schedule>", "weekdayarea.h", "30"},
        {"<schedule><weekdayarea h=\"%rows%+2\"/></schedule>", "weekdayarea.h", "20"},
        {"<schedule><alldayarea/></schedule>", "alldayarea.eventmaxheight", "10"},
        {"<schedule><alldayarea/></schedule>", "alldayarea.maxheight", "50"},
        {"<schedule><alldayarea/></schedule>", "alldayarea.preferredheight", "20"},
        // Not a number: the height read just before.
        {"<schedule><alldayarea eventminheight=\"7\" eventmaxheight=\"x\"/></schedule>", "alldayarea.eventmaxheight",
         "7"},
        {"<schedule><alldayarea maxheight=\"40\" preferredheight=\"y\"/></schedule>", "alldayarea.preferredheight",
         "40"},
        {"<schedule><timearea h=\"%rows%\" w=\"44\" duration=\"30\"/></schedule>", "timearea.h", "18"},
        {"<schedule><timearea h=\"%rows%\" w=\"44\" duration=\"30\"/></schedule>", "timearea.w", "44"},
        {"<schedule><timearea h=\"%rows%\" w=\"44\" duration=\"30\"/></schedule>", "timearea.duration", "30"},
        {"<schedule><timearea h=\"0\" w=\"-1\" duration=\"0\"/></schedule>", "timearea.h", "1"},
        {"<schedule><timearea h=\"0\" w=\"-1\" duration=\"0\"/></schedule>", "timearea.w", "1"},
        {"<schedule><timearea h=\"0\" w=\"-1\" duration=\"0\"/></schedule>", "timearea.duration", "1"},
        {"<schedule><eventarea textmargins=\"1,2,3,4,5\"/></schedule>", "eventarea.textmargins", "1,2,3,4"},
        {"<schedule><eventarea textmargins=\"6\"/></schedule>", "eventarea.textmargins", "6,0,0,0"},
        {"<schedule><eventarea eventminheight=\"15\"/></schedule>", "eventarea.eventminheight", "15"},
    };
    // Every row loads its own skin, so rows can't influence one another, and a tag is repeated for
    // each property looked at.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Tag);
        // Get returns the property as text, which lets one table hold numbers, flags, names and
        // margin lists.
        EXPECT_EQ(Schedule(c.m_Tag)->Get(c.m_Property), c.m_Value) << c.m_Property;
    }
}

TEST_F(SkinXMLSchedule, MarginListsOfTheWrongLengthAreWarnedAbout)
{
    CapturedLog log;
    // One list is too short and the other too long. Neither is filled up or cut as textmargins
    // would be: both are rejected whole and the margins stay 0,0,0,0. Both messages name the
    // schedule's id, as the bar and the thumb have none of their own.
    CItemSchedule* schedule = Schedule("<schedule id=\"week\" barmargins=\"1,2\" thumbmargins=\"1,2,3,4,5\"/>");
    EXPECT_EQ(schedule->Get("barmargins"), "0,0,0,0");
    EXPECT_EQ(schedule->Get("thumbmargins"), "0,0,0,0");
    EXPECT_TRUE(log.Contains("Unable to parse the margins for the bar \"week\"."));
    EXPECT_TRUE(log.Contains("Unable to parse the margins for the thumb \"week\"."));
}

TEST_F(SkinXMLSchedule, AreasFillTheirPartsAndTheEventBox)
{
    // Each template item has its own id, so a set that ends up in the wrong part shows by name.
    // The second odditems stands apart from the first, and the unknown child of the grid area
    // holds "u", which no part below may contain.
    CItemSchedule* schedule = Schedule(
        "<schedule>"
        "<weekdayarea><normalitems><text element=\"f\" id=\"n\"/><image element=\"s\" id=\"n2\"/></normalitems>"
        "<todayitems><time element=\"f\" id=\"t\"/></todayitems><weekenditems><text element=\"f\" id=\"w\"/></weekenditems></weekdayarea>"
        "<timearea topmargin=\"5\" bottommargin=\"7\"><normalitems><text element=\"f\" id=\"label\"/></normalitems>"
        "<nowitems><text element=\"f\" id=\"now\"/></nowitems></timearea>"
        "<alldayarea><titleitems><text element=\"f\" id=\"title\"/></titleitems><normalitems><image element=\"s\" id=\"cell\"/></normalitems>"
        "<todayitems><image element=\"s\" id=\"tcell\"/></todayitems><weekenditems><image element=\"s\" id=\"wcell\"/></weekenditems>"
        "</alldayarea>"
        "<gridarea><odditems><image element=\"s\" id=\"o\"/></odditems><evenitems><image element=\"s\" id=\"e\"/></evenitems>"
        "<oddtodayitems><image element=\"s\" id=\"ot\"/></oddtodayitems><eventodayitems><image element=\"s\" id=\"et\"/></eventodayitems>"
        "<oddweekenditems><image element=\"s\" id=\"ow\"/></oddweekenditems><evenweekenditems><image element=\"s\" id=\"ew\"/>"
        "</evenweekenditems><odditems><image element=\"s\" id=\"o2\"/></odditems><unknown><image element=\"s\" id=\"u\"/></unknown></gridarea>"
        "<currenttime><image element=\"s\" id=\"line\"/></currenttime><currenttime><text element=\"f\" id=\"clock\"/></currenttime>"
        "<eventarea element=\"box\" textmargins=\"2,2,2,2\"><appearance element=\"f\" color=\"255,0,0\"/>"
        "</eventarea>"
        "</schedule>");
    struct Case
    {
        eSchedule m_Part;
        std::vector<wxString> m_Ids;
    };
    // Normal, today and weekend sets share tag names between areas, so the part depends on the
    // area and the child together: todayitems gives "t" in the weekday area and "tcell" in the
    // all-day area.
    const Case cases[] = {
        {SCHEDULE_WEEKDAY_NORMAL, {"n", "n2"}},
        {SCHEDULE_WEEKDAY_TODAY, {"t"}},
        {SCHEDULE_WEEKDAY_WEEKEND, {"w"}},
        {SCHEDULE_TIME_NORMAL, {"label"}},
        {SCHEDULE_TIME_NOW, {"now"}},
        {SCHEDULE_ALLDAY_TITLE, {"title"}},
        {SCHEDULE_ALLDAY_NORMAL, {"cell"}},
        {SCHEDULE_ALLDAY_TODAY, {"tcell"}},
        {SCHEDULE_ALLDAY_WEEKEND, {"wcell"}},
        {SCHEDULE_GRID_ODD, {"o", "o2"}}, // every child of the name
        {SCHEDULE_GRID_EVEN, {"e"}},
        {SCHEDULE_GRID_ODD_TODAY, {"ot"}},
        {SCHEDULE_GRID_EVEN_TODAY, {"et"}},
        {SCHEDULE_GRID_ODD_WEEKEND, {"ow"}},
        {SCHEDULE_GRID_EVEN_WEEKEND, {"ew"}},
        // Each currenttime element reads itself and the later ones: the
        // last one read supplies the set.
        {SCHEDULE_CURRENT_TIME, {"clock"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Part);
        // A part without templates gives null and not an empty array, so the pointer is checked
        // before the loop.
        CItemArray* items = schedule->GetItems(c.m_Part);
        ASSERT_NE(items, nullptr);
        std::vector<wxString> ids;
        for (CItem* item : *items)
            ids.push_back(item->GetID());
        EXPECT_EQ(ids, c.m_Ids);
    }
    // The event part differs from the others: the eventarea tag itself becomes its single item, a
    // CItemScheduleEvent, and there is no child set to read.
    CItemArray* boxes = schedule->GetItems(SCHEDULE_EVENT);
    ASSERT_NE(boxes, nullptr);
    ASSERT_EQ(boxes->size(), 1u);
    CItemScheduleEvent* box = dynamic_cast<CItemScheduleEvent*>(boxes->front());
    ASSERT_NE(box, nullptr);
    // "box" isn't among the fixture's elements, so this shows that the name is kept as written
    // even if the skin has no such element.
    EXPECT_EQ(box->GetElement(), "box");
    EXPECT_EQ(schedule->Get("eventarea.textmargins"), "2,2,2,2");
    // The appearance tag inside the event area isn't an item. It becomes a record of the
    // schedule's event appearances, under key 0.
    const CAppearanceItemArray records = schedule->GetEventAppearances().GetAppearances(0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->element, "f");
}

TEST_F(SkinXMLSchedule, AnEventAreaWithoutAnElementIsStillTheTemplate)
{
    // Both areas are empty but end differently. The event area always supplies its box once the
    // tag is there, while a grid area without child sets leaves its parts null.
    CItemSchedule* schedule = Schedule("<schedule><eventarea/><gridarea/></schedule>");
    ASSERT_NE(schedule->GetItems(SCHEDULE_EVENT), nullptr);
    EXPECT_EQ(schedule->GetItems(SCHEDULE_GRID_ODD), nullptr);
}

TEST_F(SkinXMLSchedule, DayBarAttributesAppearancesAndWarnings)
{
    struct Case
    {
        const char* m_Tag;
        const char* m_Property;
        const char* m_Value;
    };
    // Layout names are read in any case and come back in capitals. showtext is on unless turned
    // off, whereas ampm is off unless set.
    const Case cases[] = {
        {"<daybar/>", "layout", "HORIZONTAL"},
        {"<daybar layout=\"vertical\"/>", "layout", "VERTICAL"},
        {"<daybar><timearea/></daybar>", "timearea.ampm", "0"},
        {"<daybar><timearea ampm=\"1\"/></daybar>", "timearea.ampm", "1"},
        {"<daybar><timearea ampm=\"2\"/></daybar>", "timearea.ampm", "0"}, // only exactly "1"
        {"<daybar><timearea margins=\"1,2,3,4\"/></daybar>", "timearea.margins", "1,2,3,4"},
        {"<daybar><currenttime margins=\"4,3,2,1\"/></daybar>", "currenttime.margins", "4,3,2,1"},
        {"<daybar><eventarea margins=\"2,2,2,2\"/></daybar>", "eventarea.margins", "2,2,2,2"},
        {"<daybar><eventarea/></daybar>", "eventarea.showtext", "1"},
        {"<daybar><eventarea showtext=\"0\"/></daybar>", "eventarea.showtext", "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Tag);
        EXPECT_EQ(DayBar(c.m_Tag)->Get(c.m_Property), c.m_Value) << c.m_Property;
    }

    // Started after the table, so the messages looked up below can only come from the one faulty
    // day bar.
    CapturedLog log;
    // All that can go wrong is put into one tag: an unknown layout and margin lists of one, three
    // and five numbers where four are needed. Each area must report its own list, with the day
    // bar's id.
    CItemDayBar* bar = DayBar("<daybar id=\"bar\" layout=\"diagonal\"><timearea margins=\"1\">"
                              "<appearance element=\"f\"/></timearea><currenttime margins=\"1,2,3\">"
                              "<appearance element=\"f\"/><appearance element=\"f\"/></currenttime>"
                              "<eventarea margins=\"1,2,3,4,5\"/></daybar>");
    // An unknown layout falls back to the same value as a missing one.
    EXPECT_EQ(bar->Get("layout"), "HORIZONTAL");
    EXPECT_TRUE(log.Contains("No such layout: \"diagonal\"."));
    EXPECT_TRUE(log.Contains("Unable to parse the margins for the time area \"bar\"."));
    EXPECT_TRUE(log.Contains("Unable to parse the margins for the current time \"bar\"."));
    EXPECT_TRUE(log.Contains("Unable to parse the margins for the event area \"bar\"."));
    EXPECT_EQ(bar->Get("timearea.margins"), "0,0,0,0");
    // Rejected margins don't stop the rest of the area from being read: the time area keeps its
    // one appearance and the current time its two. The event area has no appearance tag, so its
    // list is empty.
    EXPECT_EQ(bar->GetAppearances().GetAppearances(CItemDayBar::DAYBAR_TIMEAREA).size(), 1u);
    EXPECT_EQ(bar->GetAppearances().GetAppearances(CItemDayBar::DAYBAR_CURRENTTIME).size(), 2u);
    EXPECT_TRUE(bar->GetAppearances().GetAppearances(CItemDayBar::DAYBAR_EVENTAREA).empty());
}
} // namespace
