// The INI sections that build the calendar window's month display:
// [Background], [Days], [Today], [Weekdays], [Month], [Year], [Event] and
// [WeekNumbers], read through a file configuration positioned on each
// section as the INI skin loader does it.
#include "CapturedLog.h"
#include "Clock.h"
#include "ElementBitmap.h"
#include "ElementBitmapFont.h"
#include "ElementFont.h"
#include "ElementSolid.h"
#include "ElementTextable.h"
#include "IniSectionSupport.h"
#include "ItemCalendar.h"
#include "ItemImage.h"
#include "ItemMonth.h"
#include "ItemYear.h"
#include "SkinIni.h"
#include "TestSupport.h"

#include <wx/fileconf.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The reader's state that the sections hand to each other.
class InspectedSkin : public CSkinIni
{
public:
    using CSkinIni::CSkinIni;
    using CSkinIni::m_DaysH;
    using CSkinIni::m_DaysIgnoreEvent;
    using CSkinIni::m_DaysIgnoreToday;
    using CSkinIni::m_DaysW;
    using CSkinIni::m_DaysX;
    using CSkinIni::m_DaysY;
    using CSkinIni::m_EventAlign;
    using CSkinIni::m_EventImageCount;
    using CSkinIni::m_EventSeparation;
};

// Pairs a group of the INI text with the CSkinIni member that reads it, so a test can list
// sections as plain data and choose their order. Run hands both parts to ReadSection.
struct Section
{
    // Without brackets; tests that build the INI text from it add them.
    const char* m_Name;
    SectionReader m_Reader;
};
const Section c_Background = {"Background", &CSkinIni::ParseBackground};
const Section c_Days = {"Days", &CSkinIni::ParseDays};
const Section c_Today = {"Today", &CSkinIni::ParseToday};
const Section c_Weekdays = {"Weekdays", &CSkinIni::ParseWeekdays};
const Section c_Month = {"Month", &CSkinIni::ParseMonth};
const Section c_Year = {"Year", &CSkinIni::ParseYear};
const Section c_Event = {"Event", &CSkinIni::ParseEvent};
const Section c_WeekNumbers = {"WeekNumbers", &CSkinIni::ParseWeekNumbers};

// The face name is the last field between the slashes. It is what Describe reports, so an element
// made from this text reads "font Arial".
const char* const c_Font = "-16/0/0/0/400/0/0/0/0/0/0/0/0/Arial";

// Draws nothing and records the texts it is asked to draw.
class RecordingText : public CElement, public IElementTextable
{
public:
    explicit RecordingText(const wxString& id) : CElement(id) {}
    wxSize CalculateTextSize(const wxString& text, AppearanceItem*) override
    {
        // Fixed metrics of 6 by 10 pixels a character keep the layout independent of the fonts
        // installed: "15" measures 12 x 10.
        return wxSize(6 * static_cast<int>(text.length()), 10);
    }
    int GetHeight() override { return 10; }
    wxRect DrawText(CSkin*, wxString text, wxBitmap&, const wxRect& rect, AppearanceItem*, eLinkState,
                    bool) override
    {
        // Texts are kept in the order they are drawn and are not cleared between draws, so a test
        // that counts them needs a new recorder for each run.
        m_Texts.push_back(text);
        return wxRect(rect.GetTopLeft(), wxSize(6 * static_cast<int>(text.length()), 10));
    }
    std::vector<wxString> m_Texts;
};

// Each test feeds INI text to Run and then inspects what the readers left in m_Skin: the calendar
// items, the elements behind them and the appearance records of the days calendar. Elements and
// items stay in the reader between runs, so a test with several cases calls Reset before each one.
class SkinIniCalendar : public testing::Test
{
protected:
    // The constructor body runs once the members exist, so Reset can already take the temporary
    // folder from m_Core.
    SkinIniCalendar() { Reset(); }

    // A new reader over "skin.ini" in the temporary folder.
    void Reset() { m_Skin = std::make_unique<InspectedSkin>(m_Core.m_Root.File("skin.ini"), "Old"); }

    // Reads the INI text and runs the readers in the order given, each on
    // its own section, as the loader positions the configuration.
    void Run(const std::string& ini, const std::vector<Section>& sections)
    {
        // The stream reads the bytes of ini in place without copying them. That holds because ini
        // outlives the stream, and the configuration parses the whole text in its constructor.
        wxMemoryInputStream stream(ini.data(), ini.size());
        // In ISO 8859-1 every byte is a character, so the conversion cannot reject the text.
        wxFileConfig config(stream, wxConvISO8859_1);
        // wxConfig expands environment variables in values by default. Switched off, the readers
        // get the values as they are written.
        config.SetExpandEnvVars(false);
        // The order of the list counts, not the order of the groups in the text, and a group that
        // is not listed is not read even if the text enables it. Several tests rely on both.
        for (const Section& section : sections)
            ReadSection(*m_Skin, config, section.m_Name, section.m_Reader);
    }

    // The last calendar item with the id "days", or null.
    CItemCalendar* Days() const
    {
        // The search runs from the end and the first match decides. The result is also null if
        // that item is not a CItemCalendar.
        const std::vector<CItem*>& items = m_Skin->GetCalendarItems();
        for (std::vector<CItem*>::const_reverse_iterator it = items.rbegin(); it != items.rend(); ++it)
            if ((*it)->GetID() == "days")
                return dynamic_cast<CItemCalendar*>(*it);
        return nullptr;
    }
    // The records of a group of the days calendar.
    CAppearanceItemArray Records(eCalendarItems group) const
    {
        // Without a days calendar the result is an empty array, so callers check the size before
        // they index it.
        return Days() ? Days()->GetAppearances().GetAppearances(group) : CAppearanceItemArray();
    }
    CElement* Element(const wxString& id) const
    {
        // Asking CheckElement first turns an unknown id into null, which lets tests check that a
        // section built no element.
        return m_Skin->CheckElement(id) ? m_Skin->GetElement(id) : nullptr;
    }
    // The element's kind and its telling values, for one-line comparisons.
    wxString Describe(const wxString& id) const
    {
        // The first cast that succeeds decides the kind, and digits are tried before a plain
        // bitmap. A missing element gives "none", so one comparison covers both presence and kind.
        CElement* element = Element(id);
        if (!element)
            return "none";
        if (CElementSolid* solid = dynamic_cast<CElementSolid*>(element))
            return "solid " + solid->Get("color");
        // Alphabet, separation and file name, for example "digits 0123456789 2 days.png". The
        // folder is cut off because it is the temporary one of the test run.
        if (CElementBitmapFont* digits = dynamic_cast<CElementBitmapFont*>(element))
            return "digits " + digits->Get("alphabet") + " " + digits->Get("separation") + " " +
                   digits->Get("file").AfterLast('/');
        if (CElementBitmap* bitmap = dynamic_cast<CElementBitmap*>(element))
            return "bitmap " + bitmap->Get("frames") + " " + bitmap->Get("file").AfterLast('/');
        if (dynamic_cast<CElementFont*>(element))
            return "font " + element->Get("face");
        return "other";
    }
    static wxString Record(const AppearanceItem* record)
    {
        // The numeric alignment is turned into its word, so a day record with alignment 33 reads
        // "layer 0 priority -1 ini.days BOTTOM-RIGHT 255,255,0,255". The pointer is not checked
        // for null.
        return wxString::Format("layer %i priority %i %s %s %s", record->layer, record->priority,
                                record->element, CUtil::CreateAlign(record->align), record->color);
    }
    // Lays the calendar out in a window of 1000 x 1000 and draws it.
    static void Draw(CItemCalendar* calendar)
    {
        // Sizes are worked out before positions, and Initialize comes before drawing. The calendar
        // must not be null, so callers assert on Days() first. The bitmap is thrown away; what
        // counts is what the RecordingText elements noted.
        calendar->Create(false);
        calendar->CalculateWidth();
        calendar->CalculateHeight();
        calendar->CalculateX(1000, nullptr);
        calendar->CalculateY(1000, nullptr);
        calendar->Initialize(wxSize(1000, 1000));
        wxBitmap bitmap(1000, 1000, 32);
        calendar->Draw(bitmap);
    }
    void WritePicture(const wxString& name, int width, int height)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on and may report further failures for the same missing picture.
        ASSERT_TRUE(WritePlainPicture(m_Core.m_Root.File(name), width, height));
    }

    // Declared before m_Skin and therefore destroyed after it: the reader goes away while the core
    // services and their temporary folder still exist.
    FakeCoreServices m_Core;
    std::unique_ptr<InspectedSkin> m_Skin;
};

// With an image, mode 0 or no mode tiles it, mode 1 shows nothing, and 2, 3 and the unlisted 7
// stretch it. Without an image only mode 3 gives a background, a solid colour that is black if no
// colour is given. For the byte order, 80FF00 is blue 128, green 255 and red 0, hence
// "0,255,128,255".
TEST_F(SkinIniCalendar, BackgroundModes)
{
    struct Case
    {
        const char* m_Keys;
        const char* m_Scaling; // null: no background item
        const char* m_Element;
    };
    const Case cases[] = {
        {"BackgroundBitmapName=back.png\n", "TILE", "bitmap 1 back.png"},
        {"BackgroundBitmapName=back.png\nBackgroundMode=0\n", "TILE", "bitmap 1 back.png"},
        {"BackgroundBitmapName=back.png\nBackgroundMode=1\n", nullptr, "none"},
        {"BackgroundBitmapName=back.png\nBackgroundMode=2\n", "STRETCH", "bitmap 1 back.png"},
        // An image wins over the solid colour.
        {"BackgroundBitmapName=back.png\nBackgroundMode=3\nBackgroundSolidColor=0000FF\n", "STRETCH",
         "bitmap 1 back.png"},
        {"BackgroundBitmapName=back.png\nBackgroundMode=7\n", "STRETCH", "bitmap 1 back.png"},
        // The colour is blue, green, red: 0000FF is red, always opaque.
        {"BackgroundMode=3\nBackgroundSolidColor=0000FF\n", "STRETCH", "solid 255,0,0,255"},
        {"BackgroundMode=3\nBackgroundSolidColor=80FF00\n", "STRETCH", "solid 0,255,128,255"},
        {"BackgroundMode=3\n", "STRETCH", "solid 0,0,0,255"},
        {"BackgroundMode=0\nBackgroundSolidColor=0000FF\n", nullptr, "none"},
        {"BackgroundMode=2\n", nullptr, "none"},
        {"", nullptr, "none"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Keys);
        // A new reader for each case; otherwise the element and the item of the case before would
        // still be there and hide a section that builds nothing.
        Reset();
        Run(std::string("[Background]\n") + c.m_Keys, {c_Background});
        EXPECT_EQ(Describe("ini.background"), c.m_Element);
        const std::vector<CItem*>& items = m_Skin->GetCalendarItems();
        if (!c.m_Scaling)
        {
            // Where no item is expected, the cases also expect "none" as element, so neither half
            // of a background may be left behind.
            EXPECT_TRUE(items.empty());
            continue;
        }
        ASSERT_EQ(items.size(), 1u);
        CItemImage* image = dynamic_cast<CItemImage*>(items[0]);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetID(), "background");
        EXPECT_EQ(image->Get("scaling"), c.m_Scaling);
        EXPECT_EQ(image->Get("element"), "ini.background");
        // The whole window.
        for (const char* coordinate : {"x1", "y1", "x2", "y2"})
            EXPECT_EQ(image->Get(coordinate), "0") << coordinate;
        // Zero offsets from two opposite corners make the image follow the window's size.
        EXPECT_EQ(image->Get("origin1"), "TOP-LEFT");
        EXPECT_EQ(image->Get("origin2"), "BOTTOM-RIGHT");
    }
}

// The background reader runs last here, after the days and the month have added their items. Its
// item must still go to the front of the list, while the other two keep the order in which they
// were read.
TEST_F(SkinIniCalendar, BackgroundIsDrawnFirstWhereverItsSectionStands)
{
    Run("[Days]\nDaysEnable=1\nDaysFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Arial\n"
        "[Month]\nMonthEnable=1\n"
        "[Background]\nBackgroundBitmapName=back.png\n",
        {c_Days, c_Month, c_Background});
    const std::vector<CItem*>& items = m_Skin->GetCalendarItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetID(), "background");
    EXPECT_EQ(items[1]->GetID(), "days");
    EXPECT_EQ(items[2]->GetID(), "month");
}

// Layout 1 is horizontal and 2 is vertical; 3, an unreadable value or no key gives the grid. With
// a font, the weekend colour key alone decides whether there is a weekend record, and that record
// shares ini.days. With bitmaps, the weekend image decides, and it gets its own element
// ini.weekends. The component count becomes the number of frames, except that ten makes a strip of
// digits.
TEST_F(SkinIniCalendar, DaysMakeTheMonthGrid)
{
    struct Case
    {
        const char* m_Keys;
        const char* m_Layout;
        const char* m_DaysElement;
        const char* m_WeekendsElement;
        const char* m_Weekends; // the weekend record, or null for none
    };
    const Case cases[] = {
        // A font: the weekend record uses the same font in its own colour.
        {"DaysFont=-16/0/0/0/400/0/0/0/0/0/0/0/0/Arial\nDaysFontColor=FF0000\nDaysWeekendFontColor=0000FF\n"
         "DaysAlign=18\n",
         "GRID", "font Arial", "none", "layer 0 priority -1 ini.days CENTER 255,0,0,255"},
        {"DaysFont=-16/0/0/0/400/0/0/0/0/0/0/0/0/Arial\nDaysFontColor=FF0000\n", "GRID", "font Arial", "none",
         nullptr},
        // Only the exact upper-case word selects bitmaps.
        {"DaysRasterizer=Bitmap\nDaysBitmapName=days.png\nDaysFont=-16/0/0/0/400/0/0/0/0/0/0/0/0/Arial\n"
         "DaysWeekendBitmapName=weekends.png\nDaysLayout=1\n",
         "HORIZONTAL", "font Arial", "none", nullptr},
        {"DaysRasterizer=BITMAP\nDaysBitmapName=days.png\nDaysWeekendBitmapName=weekends.png\n"
         "DaysNumOfComponents=31\nDaysWeekendFontColor=00FF00\nDaysAlign=17\nDaysLayout=2\n",
         "VERTICAL", "bitmap 31 days.png", "bitmap 31 weekends.png",
         "layer 0 priority -1 ini.weekends CENTER-RIGHT 0,255,0,255"},
        // Ten images are a strip of digits; the separation reaches both.
        {"DaysRasterizer=BITMAP\nDaysBitmapName=days.png\nDaysWeekendBitmapName=weekends.png\n"
         "DaysNumOfComponents=10\nDaysSeparation=2\nDaysLayout=3\n",
         "GRID", "digits 0123456789 2 days.png", "digits 0123456789 2 weekends.png",
         "layer 0 priority -1 ini.weekends TOP-LEFT 0,0,0,255"},
        // Without a weekend image the weekend colour alone adds nothing.
        {"DaysRasterizer=BITMAP\nDaysBitmapName=days.png\nDaysWeekendFontColor=00FF00\nDaysLayout=x\n",
         "GRID", "bitmap 1 days.png", "none", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Keys);
        Reset();
        // The keys of the case follow the shared rectangle under the same group header, so they
        // all belong to [Days].
        Run(std::string("[Days]\nDaysEnable=1\nDaysX=10\nDaysY=30\nDaysW=140\nDaysH=120\n") + c.m_Keys,
            {c_Days});
        ASSERT_EQ(m_Skin->GetCalendarItems().size(), 1u);
        CItemCalendar* days = Days();
        ASSERT_NE(days, nullptr);
        EXPECT_EQ(days->Get("x1"), "10");
        EXPECT_EQ(days->Get("y1"), "30");
        EXPECT_EQ(days->Get("w"), "140");
        EXPECT_EQ(days->Get("h"), "120");
        EXPECT_EQ(days->Get("origin1"), "TOP-LEFT");
        EXPECT_EQ(days->Get("origin2"), "TOP-LEFT");
        EXPECT_EQ(days->Get("layout"), c.m_Layout);
        EXPECT_EQ(Describe("ini.days"), c.m_DaysElement);
        EXPECT_EQ(Describe("ini.weekends"), c.m_WeekendsElement);
        const CAppearanceItemArray dayRecords = Records(CALENDAR_DAYS);
        ASSERT_EQ(dayRecords.size(), 1u);
        // Day and weekend records have priority -1, below the 0 of the today record and the 1 of
        // the event record in the layer test.
        EXPECT_EQ(dayRecords[0]->priority, -1);
        EXPECT_EQ(dayRecords[0]->element, "ini.days");
        const CAppearanceItemArray weekends = Records(CALENDAR_WEEKENDS);
        if (c.m_Weekends)
        {
            ASSERT_EQ(weekends.size(), 1u);
            EXPECT_EQ(Record(weekends[0]), c.m_Weekends);
            // The weekend numbers sit where the other numbers sit.
            EXPECT_EQ(weekends[0]->align, dayRecords[0]->align);
        }
        else
            EXPECT_TRUE(weekends.empty());
        // The rectangle is also kept as integers in the reader, apart from the item's attributes,
        // because later sections calculate with it: a seventh of it is what [Weekdays] and
        // [WeekNumbers] add.
        EXPECT_EQ(m_Skin->m_DaysX, 10);
        EXPECT_EQ(m_Skin->m_DaysY, 30);
        EXPECT_EQ(m_Skin->m_DaysW, 140);
        EXPECT_EQ(m_Skin->m_DaysH, 120);
    }
    // The colour and alignment of the numbers.
    Reset();
    // Alignment 33 is 32 for the bottom plus 1 for the right, as 17 and 18 in the cases above are
    // 16 for the middle plus 1 for the right or 2 for the centre. The colour 00FFFF has blue 0,
    // green 255 and red 255. No font or image is named, and the record is still made.
    Run("[Days]\nDaysEnable=1\nDaysFontColor=00FFFF\nDaysAlign=33\n", {c_Days});
    ASSERT_EQ(Records(CALENDAR_DAYS).size(), 1u);
    EXPECT_EQ(Record(Records(CALENDAR_DAYS)[0]), "layer 0 priority -1 ini.days BOTTOM-RIGHT 255,255,0,255");
}

// The enable keys are compared with one and not tested for being nonzero, unlike the ignore flags
// of [Days], where 2 and -1 count as set.
TEST_F(SkinIniCalendar, OnlyTheValueOneEnablesASection)
{
    for (const char* value : {"0", "2", "-1", "yes", ""})
    {
        SCOPED_TRACE(value);
        Reset();
        // Shared tail of the four enable keys; each section puts its own prefix before it, as in
        // "DaysEnable=2".
        const std::string enable = std::string("Enable=") + value + "\n";
        Run("[Days]\nDays" + enable + "DaysIgnoreToday=1\nDaysX=5\nDaysFont=" + c_Font + "\n[Month]\nMonth" +
                enable + "MonthFont=" + c_Font + "\n[Year]\nYear" + enable + "YearFont=" + c_Font +
                "\n[Event]\nEvent" + enable + "EventNumOfComponents=4\n",
            {c_Days, c_Month, c_Year, c_Event});
        EXPECT_TRUE(m_Skin->GetCalendarItems().empty());
        for (const char* id : {"ini.days", "ini.month", "ini.year", "ini.event"})
            EXPECT_EQ(Element(id), nullptr) << id;
        // No further key of a disabled section is read.
        EXPECT_EQ(m_Skin->m_DaysIgnoreToday, 0);
        EXPECT_EQ(m_Skin->m_DaysX, 0);
        // Zero means the key was not reached. An enabled [Event] section without this key would
        // leave 1, and reading the key would leave 4.
        EXPECT_EQ(m_Skin->m_EventImageCount, 0);
    }
}

// The warning belongs to an enabled section that finds no days calendar. A disabled one must stay
// silent, or skins that merely switch a section off would fill the log.
TEST_F(SkinIniCalendar, SectionsOnTheDaysWarnWithoutThem)
{
    struct Case
    {
        Section m_Section;
        const char* m_Prefix;
        const char* m_Element;
        const char* m_Warning;
    };
    const Case cases[] = {
        {c_Today, "Today", "ini.today", "Unable to create today because the days cannot be found."},
        {c_Weekdays, "Weekdays", "ini.weekdays",
         "Unable to create weekdays because the days cannot be found."},
        {c_Event, "Event", "ini.event", "Unable to create Event because the days cannot be found."},
        {c_WeekNumbers, "WeekNumbers", "ini.weeknumbers",
         "Unable to create week numbers because the days cannot be found."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Prefix);
        for (int enable : {1, 0})
        {
            Reset();
            // Gives for example "[Today]", "TodayEnable=1" and a TodayFont line. The font is there
            // so that an element could be built, which makes its absence below meaningful.
            const std::string section = std::string("[") + c.m_Section.m_Name + "]\n" + c.m_Prefix +
                                        "Enable=" + std::to_string(enable) + "\n" + c.m_Prefix +
                                        "Font=" + c_Font + "\n";
            // Created anew for each pass, so a warning from the enabled run cannot reach the check
            // for silence in the disabled one.
            CapturedLog log;
            // The days are read first but build nothing.
            Run("[Days]\nDaysEnable=0\nDaysFont=" + std::string(c_Font) + "\n" + section,
                {c_Days, c.m_Section});
            EXPECT_EQ(Element(c.m_Element), nullptr);
            EXPECT_TRUE(m_Skin->GetCalendarItems().empty());
            if (enable)
                EXPECT_TRUE(log.Contains(c.m_Warning)) << log.All();
            else
                EXPECT_TRUE(log.All().empty()) << log.All();
        }
    }
}

// [Days] is read first because its flags decide the layers of the other two sections. Each flag
// moves only its own record to layer 0. Alignment 34 is 32 for the bottom plus 2 for the centre,
// and FF0000 is pure blue, "0,0,255,255".
TEST_F(SkinIniCalendar, TodayAndEventLayersFollowTheIgnoreFlags)
{
    struct Case
    {
        const char* m_DaysKeys;
        const char* m_Today;
        const char* m_Event;
    };
    const Case cases[] = {
        // Over the day number: events on layer 5, today above them.
        {"", "layer 10 priority 0 ini.today CENTER-LEFT 0,0,255,255",
         "layer 5 priority 1 ini.event BOTTOM-CENTER 0,128,0,255"},
        // In the day number's place.
        {"DaysIgnoreToday=1\n", "layer 0 priority 0 ini.today CENTER-LEFT 0,0,255,255",
         "layer 5 priority 1 ini.event BOTTOM-CENTER 0,128,0,255"},
        {"DaysIgnoreEvent=2\n", "layer 10 priority 0 ini.today CENTER-LEFT 0,0,255,255",
         "layer 0 priority 1 ini.event BOTTOM-CENTER 0,128,0,255"},
        {"DaysIgnoreToday=-1\nDaysIgnoreEvent=1\n", "layer 0 priority 0 ini.today CENTER-LEFT 0,0,255,255",
         "layer 0 priority 1 ini.event BOTTOM-CENTER 0,128,0,255"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_DaysKeys);
        Reset();
        Run(std::string("[Days]\nDaysEnable=1\n") + c.m_DaysKeys +
                "[Today]\nTodayEnable=1\nTodayAlign=16\nTodayFontColor=FF0000\nTodayRasterizer=BITMAP\n"
                "TodayBitmapName=today.png\nTodayNumOfComponents=10\nTodaySeparation=3\n"
                "[Event]\nEventEnable=1\nEventAlign=34\nEventFontColor=008000\nEventFont=" +
                c_Font + "\nEventNumOfComponents=31\nEventSeparation=4\n",
            {c_Days, c_Today, c_Event});
        ASSERT_EQ(Records(CALENDAR_TODAY).size(), 1u);
        EXPECT_EQ(Record(Records(CALENDAR_TODAY)[0]), c.m_Today);
        ASSERT_EQ(Records(CALENDAR_EVENTS).size(), 1u);
        EXPECT_EQ(Record(Records(CALENDAR_EVENTS)[0]), c.m_Event);
    }
    // These look at the reader of the last case. Today's ten components make digits with
    // separation 3, while the event has a font and no BITMAP rasterizer, so its 31 components do
    // not turn it into a bitmap.
    EXPECT_EQ(Describe("ini.today"), "digits 0123456789 3 today.png");
    EXPECT_EQ(Describe("ini.event"), "font Arial");
}

TEST_F(SkinIniCalendar, TodayIsDrawnOverTheDayNumberOrInItsPlace)
{
    // Holds today at 15 March 2024 for the whole test. A day in the middle of the month is needed
    // for the counts: days of the neighbouring months at the edges of a grid cannot show a second
    // 14 or 15.
    ScopedClock clock(wxDateTime(15, wxDateTime::Mar, 2024, 12, 0));
    for (const char* ignore : {"0", "1"})
    {
        SCOPED_TRACE(ignore);
        Reset();
        RecordingText* numbers = new RecordingText("ini.days");
        RecordingText* today = new RecordingText("ini.today");
        // Both recorders are added before Run under the ids the sections use, so the calendar
        // sends its day numbers to one and today's number to the other.
        m_Skin->AddElement(numbers, true);
        m_Skin->AddElement(today, true);
        Run(std::string("[Days]\nDaysEnable=1\nDaysW=700\nDaysH=600\nDaysIgnoreToday=") + ignore +
                "\n[Today]\nTodayEnable=1\n",
            {c_Days, c_Today});
        ASSERT_NE(Days(), nullptr);
        Draw(Days());
        // The 14th is the control: it is drawn once whatever the flag says, so a missing 15 below
        // comes from the flag and not from a grid that drew nothing.
        EXPECT_EQ(std::count(numbers->m_Texts.begin(), numbers->m_Texts.end(), wxString("14")), 1);
        EXPECT_EQ(std::count(numbers->m_Texts.begin(), numbers->m_Texts.end(), wxString("15")),
                  ignore[0] == '0' ? 1 : 0);
        // Today's element draws its number exactly once in both runs; the flag changes only
        // whether the ordinary number is drawn beneath it.
        EXPECT_EQ(today->m_Texts, std::vector<wxString>{"15"});
    }
}

TEST_F(SkinIniCalendar, EventKeysReachTheProfiles)
{
    // Kept even when there is no month grid to draw them on.
    Run("[Event]\nEventEnable=1\nEventAlign=18\nEventNumOfComponents=31\nEventSeparation=4\n"
        "EventRasterizer=BITMAP\nEventBitmapName=event.png\n",
        {c_Event});
    // The three values are stored before the missing days stop the section, with the alignment
    // still as the raw number 18. The element, in contrast, is not built.
    EXPECT_EQ(m_Skin->m_EventImageCount, 31);
    EXPECT_EQ(m_Skin->m_EventSeparation, 4);
    EXPECT_EQ(m_Skin->m_EventAlign, 18);
    EXPECT_EQ(Element("ini.event"), nullptr);

    Reset();
    Run("[Days]\nDaysEnable=1\n[Event]\nEventEnable=1\nEventRasterizer=BITMAP\nEventBitmapName=event.png\n",
        {c_Days, c_Event});
    // One component is the default of an enabled section without the key, and so the image has a
    // single frame.
    EXPECT_EQ(m_Skin->m_EventImageCount, 1);
    EXPECT_EQ(Describe("ini.event"), "bitmap 1 event.png");
}

// Weekdays add a row above the grid and week numbers a column to its left, each a seventh of the
// days' size. For 140 x 120 at 10,30 the column is 140 / 7 = 20, giving x 10 - 20 = -10 and width
// 160. The row is 120 / 7 = 17, giving y 30 - 17 = 13 and height 137.
TEST_F(SkinIniCalendar, WeekdaysAndWeekNumbersGrowTheGrid)
{
    struct Case
    {
        const char* m_Days;
        // The text enables both sections in each case; this list decides which of them are read,
        // and in which order.
        std::vector<Section> m_Sections;
        const char* m_Rect; // x1 y1 w h
    };
    const char* const example = "DaysX=10\nDaysY=30\nDaysW=140\nDaysH=120\n";
    // A case with both sections has to stay last, because the checks after the loop read its
    // records. In that case -20 / 7 is -2, so x becomes 2 and the width -22; rounding down would
    // give 3 and -23. The height 6 gives a seventh of 0 and stays as it is.
    const Case cases[] = {
        {example, {c_Days, c_Weekdays, c_WeekNumbers}, "-10 13 160 137"},
        // Both grow from the days' own rectangle, in either order.
        {example, {c_Days, c_WeekNumbers, c_Weekdays}, "-10 13 160 137"},
        {example, {c_Days, c_Weekdays}, "10 13 140 137"},
        {example, {c_Days, c_WeekNumbers}, "-10 30 160 120"},
        // A seventh is truncated toward zero.
        {"DaysX=0\nDaysY=0\nDaysW=-20\nDaysH=6\n", {c_Days, c_Weekdays, c_WeekNumbers}, "2 0 -22 6"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Rect);
        Reset();
        Run(std::string("[Days]\nDaysEnable=1\n") + c.m_Days +
                "[Weekdays]\nWeekdaysEnable=1\nWeekdaysRasterizer=BITMAP\nWeekdaysBitmapName=weekdays.png\n"
                "WeekdaysAlign=2\nWeekdaysFontColor=FFFFFF\n"
                "[WeekNumbers]\nWeekNumbersEnable=1\nWeekNumbersFont=" +
                c_Font + "\nWeekNumbersAlign=1\nWeekNumbersFontColor=000080\n",
            c.m_Sections);
        ASSERT_NE(Days(), nullptr);
        EXPECT_EQ(Days()->Get("x1") + " " + Days()->Get("y1") + " " + Days()->Get("w") + " " +
                      Days()->Get("h"),
                  c.m_Rect);
    }
    // The records of the last run, which had both.
    ASSERT_EQ(Records(CALENDAR_WEEKDAYS).size(), 1u);
    EXPECT_EQ(Record(Records(CALENDAR_WEEKDAYS)[0]),
              "layer 0 priority 0 ini.weekdays TOP-CENTER 255,255,255,255");
    // No component count is given: the weekday strip has seven frames by itself.
    EXPECT_EQ(Describe("ini.weekdays"), "bitmap 7 weekdays.png");
    ASSERT_EQ(Records(CALENDAR_WEEKNUMS).size(), 1u);
    // The colour 000080 has its 128 in the last byte, which is red.
    EXPECT_EQ(Record(Records(CALENDAR_WEEKNUMS)[0]),
              "layer 0 priority 0 ini.weeknumbers TOP-RIGHT 128,0,0,255");
    EXPECT_EQ(Describe("ini.weeknumbers"), "font Arial");
}

// Only the length of the whole WeekdayNames text matters, blanks included; the names in it are not
// drawn. That is why the text of 31 characters draws "Monday" although it contains "Mon". The
// cases at 27 and 28 hold the border between short and whole names.
TEST_F(SkinIniCalendar, WeekdayNamesLengthChoosesTheNamesDrawn)
{
    struct Case
    {
        const char* m_Names;
        const char* m_Monday; // as the calendar draws it
    };
    const Case cases[] = {
        {"M T W T F S S", "M"},                        // 13 characters: the first letter only
        {"Mon Tue Wed Thu Fri Sat Sun", "Mon"},        // 27: abbreviated
        {"M  T  W  T  F  S  S", "Mon"},                // 19: abbreviated, not one letter
        {"Mon. Tue Wed Thu Fri Sat Sun", "Monday"},    // 28: whole names
        {"Sun Mon Tue Wed Thu Fri Sat Sun", "Monday"}, // 31
        // Without names the calendar keeps its own form.
        {"", "Mon"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Names);
        Reset();
        // The text element is there first, so the section's font is not used.
        RecordingText* text = new RecordingText("ini.weekdays");
        m_Skin->AddElement(text, true);
        Run(std::string("[Days]\nDaysEnable=1\nDaysW=700\nDaysH=700\nDaysFont=") + c_Font +
                "\n[Weekdays]\nWeekdaysEnable=1\nWeekdaysFont=" + c_Font + "\nWeekdayNames=" + c.m_Names +
                "\n",
            {c_Days, c_Weekdays});
        CItemCalendar* days = Days();
        ASSERT_NE(days, nullptr);
        Draw(days);
        // One text for each weekday and nothing else, since the day numbers go to ini.days. The
        // check also protects the access to the first text in the message below.
        ASSERT_EQ(text->m_Texts.size(), 7u);
        // Searched by value and not by position, so the test does not depend on the day the week
        // starts with.
        EXPECT_NE(std::find(text->m_Texts.begin(), text->m_Texts.end(), wxString(c.m_Monday)),
                  text->m_Texts.end())
            << text->m_Texts[0];
    }
}

TEST_F(SkinIniCalendar, MonthAndYear)
{
    // The strip has twelve frames, so one month name is 600 / 12 = 50 wide and 20 high. Only this
    // file is written; missing.png has no size to read, and its item is made without width and
    // height.
    WritePicture("months.png", 600, 20);
    struct Case
    {
        const char* m_Keys;
        // Joined with a blank, so " " stands for both attributes being empty.
        const char* m_Size; // w and h of the month item
        const char* m_Element;
    };
    const Case cases[] = {
        // A left-aligned strip: the item is one month name large.
        {"MonthRasterizer=BITMAP\nMonthBitmapName=months.png\n", "50 20", "bitmap 12 months.png"},
        {"MonthRasterizer=BITMAP\nMonthBitmapName=months.png\nMonthAlign=2\n", " ", "bitmap 12 months.png"},
        {"MonthRasterizer=BITMAP\nMonthBitmapName=missing.png\n", " ", "bitmap 12 missing.png"},
        {"MonthRasterizer=BITMAP\n", " ", "none"},
        {"MonthFont=-13/0/0/0/700/1/0/0/0/0/0/0/0/Arial\n", " ", "font Arial"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Keys);
        Reset();
        Run(std::string("[Month]\nMonthEnable=1\nMonthX=#WIDTH#/2\nMonthY=4\nMonthFontColor=FF8000\n") +
                c.m_Keys,
            {c_Month});
        ASSERT_EQ(m_Skin->GetCalendarItems().size(), 1u);
        CItemMonth* month = dynamic_cast<CItemMonth*>(m_Skin->GetCalendarItems()[0]);
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->GetID(), "month");
        // Coordinates are copied as written, expressions included.
        EXPECT_EQ(month->Get("x1"), "#WIDTH#/2");
        EXPECT_EQ(month->Get("y1"), "4");
        EXPECT_EQ(month->Get("w") + " " + month->Get("h"), c.m_Size);
        EXPECT_EQ(month->Get("element"), "ini.month");
        EXPECT_EQ(month->Get("color"), "0,128,255,255");
        EXPECT_EQ(Describe("ini.month"), c.m_Element);
    }
    // The last case has no MonthAlign key, so this is the default.
    EXPECT_EQ(m_Skin->GetCalendarItems()[0]->Get("align"), "TOP-LEFT");

    Reset();
    // The year is read first and is therefore item 0, the month item 1. The year's image becomes a
    // strip of digits without a component count, and a negative separation is passed on unchanged.
    Run("[Year]\nYearEnable=1\nYearX=100-#ID#\nYearY=8\nYearAlign=33\nYearFontColor=00FF00\n"
        "YearRasterizer=BITMAP\nYearBitmapName=digits.png\nYearSeparation=-1\n"
        "[Month]\nMonthEnable=1\nMonthAlign=34\nMonthFont=" +
            std::string(c_Font) + "\n",
        {c_Year, c_Month});
    ASSERT_EQ(m_Skin->GetCalendarItems().size(), 2u);
    CItemYear* year = dynamic_cast<CItemYear*>(m_Skin->GetCalendarItems()[0]);
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(year->GetID(), "year");
    EXPECT_EQ(year->Get("x1"), "100-#ID#");
    EXPECT_EQ(year->Get("y1"), "8");
    EXPECT_EQ(year->Get("element"), "ini.year");
    EXPECT_EQ(year->Get("color"), "0,255,0,255");
    EXPECT_EQ(year->Get("align"), "BOTTOM-RIGHT");
    EXPECT_EQ(Describe("ini.year"), "digits 0123456789 -1 digits.png");
    EXPECT_EQ(m_Skin->GetCalendarItems()[1]->Get("align"), "BOTTOM-CENTER");
    EXPECT_EQ(Describe("ini.month"), "font Arial");

    Reset();
    Run("[Year]\nYearEnable=1\nYearFont=" + std::string(c_Font) + "\n", {c_Year});
    EXPECT_EQ(Describe("ini.year"), "font Arial");
}

// A number must be readable to its end: "12px", the hexadecimal form and a word are refused, as is
// 99999999999, which does not fit a 32-bit integer. Each falls back to 0, or to the grid for the
// layout, and is logged. Blanks around a number are accepted, so DaysY gives 7.
TEST_F(SkinIniCalendar, UnreadableNumbersTakeTheirDefaults)
{
    CapturedLog log;
    Run("[Days]\nDaysEnable=1\nDaysX=12px\nDaysY= 7 \nDaysW=0x20\nDaysH=99999999999\nDaysLayout=one\n",
        {c_Days});
    ASSERT_NE(Days(), nullptr);
    EXPECT_EQ(Days()->Get("x1"), "0");
    EXPECT_EQ(Days()->Get("y1"), "7");
    EXPECT_EQ(Days()->Get("w"), "0");
    EXPECT_EQ(Days()->Get("h"), "0");
    EXPECT_EQ(Days()->Get("layout"), "GRID");
    for (const char* key : {"DaysX", "DaysW", "DaysH", "DaysLayout"})
        EXPECT_TRUE(log.Contains(wxString::Format("\"%s\"", key))) << key;
    // A value that was read properly must not be reported, so the log names only keys that took
    // their default.
    EXPECT_FALSE(log.Contains("\"DaysY\""));
}
} // namespace
