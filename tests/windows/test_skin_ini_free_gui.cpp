// The free sections of an INI skin: clocks, buttons and images placed in the
// skin's windows by their corner (or centre), and category profiles that add
// records to the skin's category appearances. Sections are read from INI
// text positioned as the skin reader positions it; pictures are made here.

#include "../items/ItemTestSupport.h"

#include "Appearance.h"
#include "CapturedLog.h"
#include "ElementBitmap.h"
#include "ElementBitmapFont.h"
#include "ElementFont.h"
#include "IniSectionSupport.h"
#include "ItemButton.h"
#include "ItemImage.h"
#include "ImageTools.h"
#include "ItemTime.h"
#include "SkinIni.h"

#include <wx/fileconf.h>
#include <wx/image.h>
#include <wx/sstream.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{

// The reader with its state as the fixed sections would leave it.
class FreeSkin : public CSkinIni
{
public:
    using CSkinIni::CSkinIni;

    // Supplies the values that ParseProfile takes over from the event and day sections.
    // SetEvent(4, 2, 18, 0), for instance, makes a profile's event image a strip of 4 frames
    // aligned CENTER. The last argument belongs to the days and helps to decide the layer of that
    // image.
    void SetEvent(int imageCount, int separation, int align, int ignoreEvent)
    {
        m_EventImageCount = imageCount;
        m_EventSeparation = separation;
        m_EventAlign = align;
        m_DaysIgnoreEvent = ignoreEvent;
    }
    // Copies without checking lengths, so neither list may hold more values than the reader's
    // array. The tests give four each, and a profile's list records carry them on: the first list
    // to target 2, the second to target 4.
    void SetPaddings(std::initializer_list<int> eventList, std::initializer_list<int> todo)
    {
        std::copy(eventList.begin(), eventList.end(), m_EventListPadding);
        std::copy(todo.begin(), todo.end(), m_TodoListPadding);
    }
};

// The values index the names in ListName, so a new list needs its name at the same position there.
enum eList
{
    LIST_NONE,
    LIST_CALENDAR,
    LIST_TODO,
    LIST_ALARM,
    LIST_EVENT,
};

const char* ListName(eList list)
{
    static const char* const names[] = {"none", "calendar", "todo", "alarm", "event list"};
    return names[list];
}

// Each test gets its own folder with three pictures and a reader in m_Skin. Tests that loop over
// cases replace the reader for each case, because a reader keeps the items, elements and category
// records of the sections fed to it.
class IniFreeSections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sizes are what the tests calculate with: 40 x 20 for centring, 30 x 10 as three
        // button states of 10 x 10, and 100 x 10 as ten digits of 10 x 10. A failed assertion here
        // keeps the test body from running.
        ASSERT_TRUE(wxImage(40, 20).SaveFile(m_Folder.File("wide.png"), wxBITMAP_TYPE_PNG));
        ASSERT_TRUE(wxImage(30, 10).SaveFile(m_Folder.File("states.png"), wxBITMAP_TYPE_PNG));
        ASSERT_TRUE(wxImage(100, 10).SaveFile(m_Folder.File("digits.png"), wxBITMAP_TYPE_PNG));
        m_Skin = NewSkin();
    }

    std::unique_ptr<FreeSkin> NewSkin()
    {
        return std::make_unique<FreeSkin>(m_Folder.File("skin.ini"), "Free");
    }

    // Reads the INI text and runs the reader on the section, positioned as
    // the skin reader positions it.
    static void Feed(CSkinIni& skin, const wxString& text, const wxString& section, SectionReader reader)
    {
        wxStringInputStream stream(text);
        wxFileConfig config(stream);
        // Values have to arrive as written. With expansion on, wxWidgets would replace what looks
        // like an environment variable in a value, such as $HOME, when it is read.
        config.SetExpandEnvVars(false);
        ReadSection(skin, config, section, reader);
    }
    // Shorthand for the fixture's own reader. Repeated calls add to the same lists, so items stand
    // in the order of the calls, not in the order of the sections in the text.
    void Feed(const wxString& text, const wxString& section, SectionReader reader)
    {
        Feed(*m_Skin, text, section, reader);
    }

    // The one item that the skin's lists hold, and which list holds it.
    CItem* OnlyItem(eList& list) const
    {
        const std::pair<eList, const std::vector<CItem*>*> lists[] = {
            {LIST_CALENDAR, &m_Skin->GetCalendarItems()},
            {LIST_TODO, &m_Skin->GetTodoItems()},
            {LIST_ALARM, &m_Skin->GetAlarmItems()},
            {LIST_EVENT, &m_Skin->GetEventListItems()},
        };
        CItem* found = nullptr;
        list = LIST_NONE;
        // Tooltip items count but have no name in the enumeration: an item there makes the result
        // null, whether it is alone or beside another one.
        size_t count = m_Skin->GetTooltipItems().size();
        for (const auto& entry : lists)
        {
            count += entry.second->size();
            if (!entry.second->empty())
            {
                found = entry.second->back();
                list = entry.first;
            }
        }
        return count == 1 ? found : nullptr;
    }

    // "x1,y1,origin1" of an item.
    static wxString Placement(const CItem* item)
    {
        // The coordinates are compared as the text the item holds, followed by the name of the
        // corner they count from: X=-10 and Y=5 give "-10,5,TOP-RIGHT".
        return item->GetCoordinate(CItem::COORD_X1) + "," + item->GetCoordinate(CItem::COORD_Y1) + "," +
               CUtil::CreateAlign(item->GetOrigin1());
    }

    static int ClockNumber(CItemTime* clock)
    {
        // Takes the digits after the last dot, so "ini.time.7" gives 7. The -1 it starts from is
        // no valid number, and the caller's check for at least 0 catches it.
        long number = -1;
        clock->GetAppearance().element.AfterLast('.').ToLong(&number);
        return static_cast<int>(number);
    }

    ItemTestEnvironment m_Env;
    TempFolder m_Folder;
    std::unique_ptr<FreeSkin> m_Skin;
};

// ---- where clocks, buttons and images go ----

struct PlacementCase
{
    const char* m_Keys;
    // Clocks have a column of their own because they differ for one value: Window=5 shows a clock
    // nowhere, while a button or an image goes to the calendar.
    eList m_Clock;
    eList m_Other;
    const char* m_Placement;
};

TEST_F(IniFreeSections, WindowNumberAndCornerRulePlaceEveryKind)
{
    // The sign picks the corner: a negative X counts from the right, a negative Y from the bottom,
    // and 0 counts as positive. Window 1, 2 and 3 are the task list, the alarm and the event list;
    // 4, -3 and no Window at all give the calendar. Text that is no whole number reads as 0, so
    // X=1.5 becomes 0 and not 1.
    const PlacementCase cases[] = {
        {"X=-10\nY=5\n", LIST_CALENDAR, LIST_CALENDAR, "-10,5,TOP-RIGHT"},
        {"Window=1\nX=3\nY=-4\n", LIST_TODO, LIST_TODO, "3,-4,BOTTOM-LEFT"},
        {"Window=2\nX=-1\nY=-1\n", LIST_ALARM, LIST_ALARM, "-1,-1,BOTTOM-RIGHT"},
        {"Window=3\nX=0\nY=0\n", LIST_EVENT, LIST_EVENT, "0,0,TOP-LEFT"},
        {"Window=4\nX=7\nY=8\n", LIST_CALENDAR, LIST_CALENDAR, "7,8,TOP-LEFT"},
        {"Window=5\nX=7\nY=8\n", LIST_NONE, LIST_CALENDAR, "7,8,TOP-LEFT"},
        {"Window=-3\nX=7\nY=8\n", LIST_CALENDAR, LIST_CALENDAR, "7,8,TOP-LEFT"},
        {"Window=two\nX=1.5\nY=0x10\n", LIST_CALENDAR, LIST_CALENDAR, "0,0,TOP-LEFT"},
    };
    const struct
    {
        const char* m_Section;
        SectionReader m_Reader;
        bool m_Clock;
    } kinds[] = {
        {"Time2", &CSkinIni::ParseTime, true},
        {"Button1", &CSkinIni::ParseButton, false},
        // Without a picture the image is placed by its corner too.
        {"Image1", &CSkinIni::ParseImage, false},
    };
    for (const auto& kind : kinds)
    {
        for (const PlacementCase& c : cases)
        {
            SCOPED_TRACE(wxString::Format("[%s] %s", kind.m_Section, c.m_Keys).ToStdString());
            m_Skin = NewSkin();
            Feed(wxString::Format("[%s]\n%s", kind.m_Section, c.m_Keys), kind.m_Section, kind.m_Reader);
            eList list;
            CItem* item = OnlyItem(list);
            const eList expected = kind.m_Clock ? c.m_Clock : c.m_Other;
            EXPECT_STREQ(ListName(expected), ListName(list));
            if (expected == LIST_NONE || !item)
                continue;
            EXPECT_EQ(c.m_Placement, Placement(item));
            // Only the first corner is given: the size comes from the content.
            EXPECT_EQ("", item->GetCoordinate(CItem::COORD_X2));
            EXPECT_EQ("", item->GetCoordinate(CItem::COORD_W));
        }
    }
}

TEST_F(IniFreeSections, ClocksAndButtonsTakeTheSectionPathAsIdImagesNone)
{
    // Apart from [Time2] the sections are empty, which is enough to make an item. The name goes
    // into the ID as written, small letter and blank included: "[time 3]" becomes "/time 3".
    const wxString text = "[Time2]\nFormat=%H\n[time 3]\n[Button7]\n[Image1]\n";
    Feed(text, "Time2", &CSkinIni::ParseTime);
    Feed(text, "time 3", &CSkinIni::ParseTime);
    Feed(text, "Button7", &CSkinIni::ParseButton);
    Feed(text, "Image1", &CSkinIni::ParseImage);
    const std::vector<CItem*>& items = m_Skin->GetCalendarItems();
    ASSERT_EQ(4u, items.size());
    EXPECT_EQ("/Time2", items[0]->GetID());
    EXPECT_EQ("/time 3", items[1]->GetID());
    EXPECT_EQ("/Button7", items[2]->GetID());
    EXPECT_EQ("", items[3]->GetID());
    EXPECT_NE(nullptr, dynamic_cast<CItemTime*>(items[0]));
    EXPECT_NE(nullptr, dynamic_cast<CItemButton*>(items[2]));
    // A button is an image as well, so finding a CItemImage alone would not tell the two apart.
    EXPECT_EQ(nullptr, dynamic_cast<CItemButton*>(items[3]));
    EXPECT_NE(nullptr, dynamic_cast<CItemImage*>(items[3]));
}

TEST_F(IniFreeSections, OnlyEnableOneOrNoEnableBuildsTheSection)
{
    const struct
    {
        const char* m_Enable;
        // Of the numbers, just 1 builds the section: 2 and -1 count as off like 0. Text that is no
        // number falls back to 1.
        bool m_Built;
        bool m_Warned;
    } cases[] = {
        {"", true, false},
        {"Enable=1\n", true, false},
        {"Enable=0\n", false, false},
        {"Enable=2\n", false, false},
        {"Enable=-1\n", false, false},
        {"Enable=yes\n", true, true}, // not a number: the default 1, with a warning
    };
    const std::pair<const char*, SectionReader> kinds[] = {
        {"Time1", &CSkinIni::ParseTime},
        {"Button1", &CSkinIni::ParseButton},
        {"Image1", &CSkinIni::ParseImage},
    };
    for (const auto& kind : kinds)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(wxString::Format("[%s] %s", kind.first, c.m_Enable).ToStdString());
            CapturedLog log;
            m_Skin = NewSkin();
            // The section has both a picture and a font, so nothing but Enable can keep any of the
            // three kinds from being built.
            Feed(wxString::Format("[%s]\n%sBitmapName=wide.png\nFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Sans\n",
                                  kind.first, c.m_Enable),
                 kind.first, kind.second);
            EXPECT_EQ(c.m_Built ? 1u : 0u, m_Skin->GetCalendarItems().size());
            EXPECT_EQ(c.m_Warned, log.Contains("The value \"yes\" of the key \"Enable\" is not a number"))
                << log.All();
            // A section that is not built makes no element either.
            if (kind.second != &CSkinIni::ParseTime)
            {
                // Buttons and images name their element after the file, so it can be looked up
                // here. A clock names its element "ini.time." and a number, which is why clocks
                // are left out.
                EXPECT_EQ(c.m_Built, m_Skin->CheckElement("wide.png"));
            }
        }
    }
}

// ---- clocks ----

TEST_F(IniFreeSections, ClockReadsItsLookAndFormat)
{
    // Some values change on the way: the "#" is dropped from the format, Align=17 becomes
    // ALIGN_CENTER_RIGHT, and the font height of -16 comes out as size 12, which is 16 * 72 / 96.
    Feed("[Time1]\nX=4\nY=6\nFont=-16/0/0/0/700/1/0/0/0/0/0/0/0/Liberation Sans\nFontColor=0000FF\n"
         "Align=17\nFormat=%#H:%M\n",
         "Time1", &CSkinIni::ParseTime);
    ASSERT_EQ(1u, m_Skin->GetCalendarItems().size());
    CItemTime* clock = dynamic_cast<CItemTime*>(m_Skin->GetCalendarItems()[0]);
    ASSERT_NE(nullptr, clock);
    const AppearanceItem& look = clock->GetAppearance();
    EXPECT_TRUE(look.element.StartsWith("ini.time.")) << look.element;
    EXPECT_EQ("255,0,0,255", look.color); // blue-green-red order: 0000FF is red
    EXPECT_EQ(ALIGN_CENTER_RIGHT, look.align);
    EXPECT_EQ("%H:%M", clock->GetFormat());

    CElementFont* font = dynamic_cast<CElementFont*>(m_Skin->GetElement(look.element));
    ASSERT_NE(nullptr, font);
    EXPECT_EQ("Liberation Sans", font->Get("face"));
    EXPECT_EQ("12", font->Get("size"));

    // The defaults: black, top-left and the empty format, which still
    // reaches the clock (it then never needs to update).
    m_Skin = NewSkin();
    Feed("[Time1]\n", "Time1", &CSkinIni::ParseTime);
    ASSERT_EQ(1u, m_Skin->GetCalendarItems().size());
    CItemTime* plain = dynamic_cast<CItemTime*>(m_Skin->GetCalendarItems()[0]);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ("0,0,0,255", plain->GetAppearance().color);
    EXPECT_EQ(ALIGN_TOP_LEFT, plain->GetAppearance().align);
    EXPECT_EQ("", plain->GetFormat());
    // A font text without "/" makes no element; the clock names it anyway.
    EXPECT_FALSE(m_Skin->CheckElement(plain->GetAppearance().element));
}

TEST_F(IniFreeSections, ClockRasterizerPicksBitmapFontBitmapOrFont)
{
    const struct
    {
        const char* m_Keys;
        // What the element turns out to be: "digits", "bitmap" or "font", or "none" when the clock
        // names an element that was not made. The last case ends in "none" because a BITMAP clock
        // without a picture does not fall back to its font.
        const char* m_Kind;
        const char* m_Frames;
    } cases[] = {
        // Ten images (the default count) make a digit font.
        {"Rasterizer=BITMAP\nBitmapName=digits.png\n", "digits", ""},
        {"Rasterizer=BITMAP\nBitmapName=digits.png\nNumOfComponents=5\n", "bitmap", "5"},
        // Only the exact upper-case word selects the bitmap.
        {"Rasterizer=bitmap\nBitmapName=digits.png\nFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Sans\n", "font", ""},
        {"BitmapName=digits.png\nFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Sans\n", "font", ""},
        {"Rasterizer=BITMAP\nFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Sans\n", "none", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_Keys);
        m_Skin = NewSkin();
        Feed(wxString("[Time1]\n") + c.m_Keys, "Time1", &CSkinIni::ParseTime);
        ASSERT_EQ(1u, m_Skin->GetCalendarItems().size());
        CItemTime* clock = dynamic_cast<CItemTime*>(m_Skin->GetCalendarItems()[0]);
        ASSERT_NE(nullptr, clock);
        const wxString id = clock->GetAppearance().element;
        CElement* element = m_Skin->CheckElement(id) ? m_Skin->GetElement(id) : nullptr;
        wxString kind = "none";
        // The digit font is asked for first, so an element that was both would count as digits and
        // not as a bitmap.
        if (dynamic_cast<CElementBitmapFont*>(element))
            kind = "digits";
        else if (dynamic_cast<CElementBitmap*>(element))
            kind = "bitmap";
        else if (dynamic_cast<CElementFont*>(element))
            kind = "font";
        EXPECT_EQ(c.m_Kind, kind);
        if (kind == "bitmap")
        {
            EXPECT_EQ(c.m_Frames, element->Get("frames"));
        }
        if (kind == "digits")
        {
            EXPECT_EQ("0", element->Get("separation")); // clocks never space their digits
        }
    }
}

TEST_F(IniFreeSections, ClockElementsAreNumberedForTheWholeRun)
{
    const wxString text = "[Time1]\nFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Sans\n[Time2]\nWindow=5\n"
                          "Font=-13/0/0/0/400/0/0/0/0/0/0/0/0/Sans\n[Time3]\n";
    Feed(text, "Time1", &CSkinIni::ParseTime);
    ASSERT_EQ(1u, m_Skin->GetCalendarItems().size());
    // Earlier tests in the same process may have taken numbers, so the count starts from what the
    // first clock got. With 7 here, the later clocks get 8, 9, 10 and 11.
    const int first = ClockNumber(dynamic_cast<CItemTime*>(m_Skin->GetCalendarItems()[0]));
    ASSERT_GE(first, 0);

    // A clock shown nowhere still takes its number and makes its element.
    Feed(text, "Time2", &CSkinIni::ParseTime);
    EXPECT_EQ(1u, m_Skin->GetCalendarItems().size());
    EXPECT_TRUE(m_Skin->CheckElement(wxString::Format("ini.time.%i", first + 1)));
    // [Time3] has no font and so makes no element, but its clock takes a number all the same:
    // first + 2, after the hidden [Time2] used first + 1.
    Feed(text, "Time3", &CSkinIni::ParseTime);
    ASSERT_EQ(2u, m_Skin->GetCalendarItems().size());
    EXPECT_EQ(first + 2, ClockNumber(dynamic_cast<CItemTime*>(m_Skin->GetCalendarItems()[1])));

    // The same skin loaded again (a new reader) goes on counting, so its
    // elements never meet the old ones.
    std::unique_ptr<FreeSkin> again = NewSkin();
    Feed(*again, text, "Time1", &CSkinIni::ParseTime);
    Feed(*again, text, "Time3", &CSkinIni::ParseTime);
    ASSERT_EQ(2u, again->GetCalendarItems().size());
    EXPECT_EQ(first + 3, ClockNumber(dynamic_cast<CItemTime*>(again->GetCalendarItems()[0])));
    EXPECT_EQ(first + 4, ClockNumber(dynamic_cast<CItemTime*>(again->GetCalendarItems()[1])));
}

// ---- buttons ----

TEST_F(IniFreeSections, ButtonCommandBecomesItsLeftClickAction)
{
    const struct
    {
        // The name after "!" is matched whatever its case, a number becomes a signed argument, as
        // 3 becomes '+3', and words that a command has no use for are ignored. Text that is no
        // known command gives a button without an action and a warning.
        const char* m_Command;
        const char* m_Action; // "" for none
        const char* m_Warning;
    } cases[] = {
        {"!VantorelleShowNext 3", "Global_ShowMonth('+3')", ""},
        {"!vantorelletoggletodo", "Global_ToggleWindow('Todo List')", ""},
        {"!VantorelleAbout extra words", "Global_ShowAboutDialog()", ""},
        {"Execute foo", "", "Unable to parse command \"Execute foo\"."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_Command);
        CapturedLog log;
        m_Skin = NewSkin();
        Feed(wxString::Format("[Button1]\nBitmapName=states.png\nCommand=%s\n", c.m_Command), "Button1",
             &CSkinIni::ParseButton);
        ASSERT_EQ(1u, m_Skin->GetCalendarItems().size());
        CItemButton* button = dynamic_cast<CItemButton*>(m_Skin->GetCalendarItems()[0]);
        ASSERT_NE(nullptr, button);
        EXPECT_EQ(c.m_Action, CUtil::ActionToString(button->GetAction(CItemButton::ACTION_LEFT)));
        // A command fills the left click alone; the double click stays without an action, even for
        // a valid command.
        EXPECT_EQ(nullptr, button->GetAction(CItemButton::ACTION_LEFT_DBLCLK));
        if (*c.m_Warning)
        {
            EXPECT_TRUE(log.Contains(c.m_Warning)) << log.All();
        }
    }
}

TEST_F(IniFreeSections, ButtonDrawsThreeStatesFromTheFileNamedByItsElement)
{
    Feed("[Button1]\nBitmapName=states.png\n", "Button1", &CSkinIni::ParseButton);
    ASSERT_EQ(1u, m_Skin->GetCalendarItems().size());
    CItemButton* button = dynamic_cast<CItemButton*>(m_Skin->GetCalendarItems()[0]);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("states.png", button->GetElement());
    ASSERT_TRUE(m_Skin->CheckElement("states.png"));
    CElementBitmap* element = dynamic_cast<CElementBitmap*>(m_Skin->GetElement("states.png"));
    ASSERT_NE(nullptr, element);
    EXPECT_EQ("3", element->Get("frames"));
    // Three cells of 10 x 10 from the strip.
    for (int frame = 1; frame <= 3; frame++)
    {
        ASSERT_TRUE(element->HasBitmap(frame)) << frame;
        EXPECT_EQ(wxSize(10, 10), element->GetBitmap(frame)->GetSize());
    }
}

TEST_F(IniFreeSections, ButtonAndImageShareTheElementOfOneFile)
{
    // The image names the file first: its one-image element stays, so the
    // button's three states all show the whole picture.
    const wxString text = "[Image1]\nBitmapName=states.png\n[Button1]\nBitmapName=states.png\n";
    // The order of these two calls is the point of the test. The first section to name a file
    // makes its element, and the later one finds it and leaves it unchanged, so swapping the calls
    // would give 3 frames instead of 1.
    Feed(text, "Image1", &CSkinIni::ParseImage);
    Feed(text, "Button1", &CSkinIni::ParseButton);
    ASSERT_EQ(2u, m_Skin->GetCalendarItems().size());
    EXPECT_EQ("states.png", dynamic_cast<CItemButton*>(m_Skin->GetCalendarItems()[1])->GetElement());
    EXPECT_EQ("1", m_Skin->GetElement("states.png")->Get("frames"));
}

// ---- images ----

TEST_F(IniFreeSections, ImageIsCentredOnItsPosition)
{
    // wide.png is 40 x 20.
    const struct
    {
        const char* m_Keys;
        // Half the picture's size, 20 and 10, is subtracted whatever the sign: X=100 gives 80, and
        // X=-100 gives -120, so the image spans -120 to -80 from the right edge with its middle at
        // -100. The corner is chosen from the results: X=19 gives -1, which then counts from the
        // right.
        const char* m_Placement;
    } cases[] = {
        {"X=100\nY=50\n", "80,40,TOP-LEFT"},
        {"X=-100\nY=50\n", "-120,40,TOP-RIGHT"},
        {"X=100\nY=-50\n", "80,-60,BOTTOM-LEFT"},
        {"X=-21\nY=-11\n", "-41,-21,BOTTOM-RIGHT"},
        // Halves are truncated toward zero: 41 / 2 is 20.
        {"X=20\nY=10\n", "0,0,TOP-LEFT"},
        // Centring past the left or top edge anchors the image at the
        // right or bottom edge: the corner follows the signs after centring.
        {"X=19\nY=50\n", "-1,40,TOP-RIGHT"},
        {"X=100\nY=9\n", "80,-1,BOTTOM-LEFT"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_Keys);
        m_Skin = NewSkin();
        Feed(wxString("[Image1]\nBitmapName=wide.png\n") + c.m_Keys, "Image1", &CSkinIni::ParseImage);
        eList list;
        CItemImage* image = dynamic_cast<CItemImage*>(OnlyItem(list));
        ASSERT_NE(nullptr, image);
        EXPECT_EQ("wide.png", image->GetElement());
        EXPECT_EQ(c.m_Placement, Placement(image));
    }
}

TEST_F(IniFreeSections, ImageWithoutAPictureIsPlacedByItsCorner)
{
    const struct
    {
        const char* m_Text;
        const char* m_Placement;
        const char* m_Element;
    } cases[] = {
        {"[Image1]\nBitmapName=missing.png\nX=100\nY=50\n", "100,50,TOP-LEFT", "missing.png"},
        {"[Image1]\nX=-100\nY=50\n", "-100,50,TOP-RIGHT", ""},
        // A name that leaves the skin's folder makes no element.
        {"[Image1]\nBitmapName=../wide.png\nX=100\nY=50\n", "100,50,TOP-LEFT", "../wide.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_Text);
        CapturedLog log;
        m_Skin = NewSkin();
        Feed(c.m_Text, "Image1", &CSkinIni::ParseImage);
        ASSERT_EQ(1u, m_Skin->GetCalendarItems().size());
        CItemImage* image = dynamic_cast<CItemImage*>(m_Skin->GetCalendarItems()[0]);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(c.m_Element, image->GetElement());
        EXPECT_EQ(c.m_Placement, Placement(image));
        // What LoadImage refused is told once, by LoadImage.
        EXPECT_FALSE(log.Contains("The element cannot be found")) << log.All();
    }
    // m_Skin is the reader of the last case here, the one that was given "../wide.png".
    EXPECT_FALSE(m_Skin->CheckElement("../wide.png"));
}

TEST_F(IniFreeSections, ImageCentresOnTheFirstCellOfAStripMadeBefore)
{
    // A button made the element first with three 10 x 10 cells.
    const wxString text = "[Button1]\nBitmapName=states.png\n[Image1]\nBitmapName=states.png\nX=50\nY=50\n";
    // The button has to come first: its element has three cells, so the image is centred on one
    // cell of 10 x 10 and 50 - 10 / 2 = 45. Taking the whole strip of 30 would give 35 for X.
    Feed(text, "Button1", &CSkinIni::ParseButton);
    Feed(text, "Image1", &CSkinIni::ParseImage);
    ASSERT_EQ(2u, m_Skin->GetCalendarItems().size());
    EXPECT_EQ("45,45,TOP-LEFT", Placement(m_Skin->GetCalendarItems()[1]));
}

// ---- profiles ----

// A record as "target layer priority showalways element color align padding".
wxString Describe(const AppearanceItem* record)
{
    // The colour is copied as text, blanks and all, while the corner is turned into its name. The
    // padding is joined with commas: 1, 2, 3 and 4 become "1,2,3,4".
    wxString padding;
    for (int value : record->padding)
        padding += wxString::Format(padding.empty() ? "%i" : ",%i", value);
    return wxString::Format("%i %i %i %i %s %s %s %s", record->target, record->layer, record->priority,
                            record->showalways, record->element, record->color,
                            CUtil::CreateAlign(record->align), padding);
}

std::vector<wxString> Records(CSkin& skin, const wxString& category)
{
    std::vector<wxString> records;
    for (const AppearanceItem* record : skin.GetCategoryAppearances().GetAppearances(category))
        records.push_back(Describe(record));
    return records;
}

TEST_F(IniFreeSections, ProfileAddsItsRecordsInOrder)
{
    m_Skin->SetEvent(4, 2, 18, 0);
    m_Skin->SetPaddings({1, 2, 3, 4}, {5, 6, 7, 8});
    Feed("[Profile1]\nName=Birthday\nToolTipFontColor=FF0000\nEventBitmapName=wide.png\n"
         "EventIconName=states.png\nEventListFontColor=00FF00\nPriority=3\n",
         "Profile1", &CSkinIni::ParseProfile);
    // Five records come from four looks, as the list colour makes one for the event list and one
    // for the tasks. They stand in a fixed order, the icon first, not in the order of the keys.
    // Colours are read blue-green-red, so FF0000 becomes 0,0,255; the picture records keep a
    // colour spelled with blanks. Priority=3 reaches all five.
    const std::vector<wxString> expected = {
        "-1 20 3 1 states.png 0, 0, 0, 255 TOP-LEFT 0,0,0,0",
        "16 0 3 0 ini.eventlist.item.font 0,0,255,255 TOP-LEFT 0,0,0,0",
        "1 5 3 0 wide.png 0, 0, 0, 255 CENTER 0,0,0,0",
        "2 0 3 0 ini.eventlist.item.font 0,255,0,255 TOP-LEFT 1,2,3,4",
        "4 0 3 0 ini.eventlist.item.font 0,255,0,255 TOP-LEFT 5,6,7,8",
    };
    EXPECT_EQ(expected, Records(*m_Skin, "Birthday"));

    // The event image has the count and spacing of [Event], the icon one
    // image.
    EXPECT_EQ("4", m_Skin->GetElement("wide.png")->Get("frames"));
    EXPECT_EQ("1", m_Skin->GetElement("states.png")->Get("frames"));
}

TEST_F(IniFreeSections, ProfileEventImageOfTenImagesIsADigitFont)
{
    // A count of 10 makes a digit font instead of a strip, and the separation of 3 from the events
    // is kept, unlike for clocks, whose digits get 0.
    m_Skin->SetEvent(10, 3, 0, 0);
    Feed("[Profile1]\nName=A\nEventBitmapName=digits.png\n", "Profile1", &CSkinIni::ParseProfile);
    CElementBitmapFont* font = dynamic_cast<CElementBitmapFont*>(m_Skin->GetElement("digits.png"));
    ASSERT_NE(nullptr, font);
    EXPECT_EQ("3", font->Get("separation"));
}

TEST_F(IniFreeSections, ProfileEventImageLayerFollowsDrawAlwaysAndTheDays)
{
    const struct
    {
        int m_DrawAlways;
        int m_IgnoreEvent;
        // An EventDrawAlways other than 0, even -2, gives layer 6 whatever the days say. With 0
        // the days decide: 5 normally, 0 when they ignore events.
        int m_Layer;
    } cases[] = {
        {0, 0, 5}, {0, 1, 0}, {1, 0, 6}, {1, 1, 6}, {-2, 0, 6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_DrawAlways << "/" << c.m_IgnoreEvent);
        m_Skin = NewSkin();
        m_Skin->SetEvent(1, 0, 0, c.m_IgnoreEvent);
        Feed(wxString::Format("[Profile1]\nName=Work\nEventBitmapName=wide.png\nEventDrawAlways=%i\n",
                              c.m_DrawAlways),
             "Profile1", &CSkinIni::ParseProfile);
        CAppearanceItemArray records = m_Skin->GetCategoryAppearances().GetAppearances("Work");
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(1, records[0]->target);
        EXPECT_EQ(c.m_Layer, records[0]->layer);
    }
}

TEST_F(IniFreeSections, ProfileIconsTakeSuccessiveLayersOfTheirOwn)
{
    const wxString text = "[Profile1]\nName=A\nEventIconName=states.png\n"
                          "[Profile2]\nName=B\nEventListFontColor=FFFFFF\n"
                          "[Profile3]\nName=C\nEventIconName=wide.png\n"
                          "[Profile4]\nName=A\nEventIconName=wide.png\n";
    // The profiles are read in this order, and the icon layers follow it: 20 for A, none for B, 21
    // for C and 22 for the second A.
    for (const char* section : {"Profile1", "Profile2", "Profile3", "Profile4"})
        Feed(text, section, &CSkinIni::ParseProfile);
    CAppearanceContainer& categories = m_Skin->GetCategoryAppearances();
    // B has no icon and uses up no layer; a second profile of A adds to it.
    ASSERT_EQ(2u, categories.GetAppearances("A").size());
    EXPECT_EQ(20, categories.GetAppearances("A")[0]->layer);
    EXPECT_EQ(22, categories.GetAppearances("A")[1]->layer);
    ASSERT_EQ(1u, categories.GetAppearances("C").size());
    EXPECT_EQ(21, categories.GetAppearances("C")[0]->layer);
    EXPECT_EQ(2u, categories.GetAppearances("B").size());

    // A new reader starts at 20 again.
    std::unique_ptr<FreeSkin> again = NewSkin();
    // Unlike the numbers of the clock elements, which run on through the process, the icon layers
    // are counted by the reader, so even [Profile3] gets 20 when it comes first.
    Feed(*again, text, "Profile3", &CSkinIni::ParseProfile);
    ASSERT_EQ(1u, again->GetCategoryAppearances().GetAppearances("C").size());
    EXPECT_EQ(20, again->GetCategoryAppearances().GetAppearances("C")[0]->layer);
}

TEST_F(IniFreeSections, ProfileWithoutLooksAddsNothingAndAnEmptyNameCounts)
{
    Feed("[Profile1]\nName=Quiet\nPriority=9\n[Profile2]\nToolTipFontColor=00FF00\n", "Profile1",
         &CSkinIni::ParseProfile);
    // A name and a priority are no look, so the category is not even entered: it has neither
    // records nor an index.
    EXPECT_FALSE(m_Skin->GetCategoryAppearances().HasAppearance("Quiet"));
    EXPECT_EQ(-1, m_Skin->GetCategoryAppearances().GetStringIndex("Quiet", false));

    // A profile without a name files its records under the empty name, as
    // written.
    Feed("[Profile1]\nName=Quiet\nPriority=9\n[Profile2]\nToolTipFontColor=00FF00\n", "Profile2",
         &CSkinIni::ParseProfile);
    const std::vector<wxString> expected = {"16 0 0 0 ini.eventlist.item.font 0,255,0,255 TOP-LEFT 0,0,0,0"};
    EXPECT_EQ(expected, Records(*m_Skin, ""));
}

TEST_F(IniFreeSections, ProfileRecordsReachTheItemsThatDrawTheCategory)
{
    // The category appearance of an event in category "Birthday", asked for
    // by a month-calendar day cell and by an event list row.
    m_Skin->SetEvent(1, 0, 0, 0);
    m_Skin->SetPaddings({1, 2, 3, 4}, {5, 6, 7, 8});
    Feed("[Profile1]\nName=Birthday\nEventBitmapName=wide.png\nEventIconName=states.png\n"
         "EventListFontColor=00FF00\n",
         "Profile1", &CSkinIni::ParseProfile);
    CAppearanceContainer& categories = m_Skin->GetCategoryAppearances();
    CAppearanceItemArray found = categories.FindCategory("Birthday");
    // Combining picks the records of one target and adds those with target -1, so the icon appears
    // for target 1 and for target 2. Of the other records the event image goes to the day cells
    // and the list font to the rows. The result is ordered by layer.
    CAppearanceItemArray cells = CAppearanceContainer::CombineAppearances(nullptr, &found, 1);
    CAppearanceItemArray rows = CAppearanceContainer::CombineAppearances(nullptr, &found, 2);
    ASSERT_EQ(2u, cells.size());
    EXPECT_EQ("wide.png", cells[0]->element); // layer 5 below the icon's 20
    EXPECT_EQ("states.png", cells[1]->element);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("ini.eventlist.item.font", rows[0]->element);
    EXPECT_EQ("states.png", rows[1]->element);
    // The combined arrays are the caller's to free; found is not freed here.
    CAppearanceContainer::DeleteItems(cells);
    CAppearanceContainer::DeleteItems(rows);
}

// ---- through the whole reader ----

TEST_F(IniFreeSections, ReaderReadsFreeSectionsOnlyFromTheirOwnAndProfilesLast)
{
    // The profile before the main section sees the event look that the
    // main section stands in for only after it ran: none yet. The profile
    // after it sees [Event] as the main section gave it. Free keys in the
    // main section make nothing.
    const char* const text = "[Profile1]\nName=Early\nEventBitmapName=early.png\n"
                             "[Vantorelle]\nDaysEnable=1\nDaysW=70\nDaysH=60\nDaysIgnoreEvent=1\n"
                             "DaysFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Sans\nEventEnable=1\nEventAlign=18\n"
                             "EventNumOfComponents=4\nEventFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Sans\n"
                             "BitmapName=wide.png\nFormat=%H\n"
                             "[Profile2]\nName=Late\nEventBitmapName=late.png\n"
                             "[Time1]\nWindow=3\nFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Sans\n"
                             "[Button1]\nWindow=1\nBitmapName=states.png\nCommand=!VantorelleShowTodo\n"
                             "[Image1]\nWindow=2\nBitmapName=wide.png\nX=100\nY=50\n";
    // The reader was made in SetUp with this path but reads the file at LoadSkin, so writing it
    // now is early enough.
    ASSERT_TRUE(WriteFile(m_Folder.File("skin.ini"), text));
    ASSERT_TRUE(wxImage(8, 8).SaveFile(m_Folder.File("early.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(wxImage(32, 8).SaveFile(m_Folder.File("late.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(m_Skin->LoadSkin(false));

    // The fixed sections that the main section stands in for make items of
    // their own in these lists (buttons among them); the free ones are the
    // items named by their section and the images of wide.png.
    auto free = [](const std::vector<CItem*>& items)
    {
        std::vector<CItem*> found;
        for (CItem* item : items)
        {
            CItemImage* image = dynamic_cast<CItemImage*>(item);
            // Buttons are images too, but [Button1] is recognised by its ID "/Button1"; the image
            // has no ID and is recognised by its picture. The main section names wide.png as well,
            // so an image made from its free keys would be found here.
            if (item->GetID().StartsWith("/") || (image && image->GetElement() == "wide.png"))
                found.push_back(item);
        }
        return found;
    };
    const std::vector<CItem*> events = free(m_Skin->GetEventListItems());
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ("/Time1", events[0]->GetID());
    const std::vector<CItem*> todo = free(m_Skin->GetTodoItems());
    ASSERT_EQ(1u, todo.size());
    CItemButton* button = dynamic_cast<CItemButton*>(todo[0]);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("Global_ShowWindow('Todo List')",
              CUtil::ActionToString(button->GetAction(CItemButton::ACTION_LEFT)));
    const std::vector<CItem*> alarm = free(m_Skin->GetAlarmItems());
    ASSERT_EQ(1u, alarm.size());
    EXPECT_EQ("80,40,TOP-LEFT", Placement(alarm[0]));
    // Nothing from the free keys of the main section.
    EXPECT_TRUE(free(m_Skin->GetCalendarItems()).empty());

    // The two profiles show what was known when each was read. Early has layer 5 and TOP-LEFT, the
    // values without any event section; Late has layer 0 because of DaysIgnoreEvent=1, CENTER
    // because of EventAlign=18 and 4 frames.
    CAppearanceContainer& categories = m_Skin->GetCategoryAppearances();
    ASSERT_EQ(1u, categories.GetAppearances("Early").size());
    EXPECT_EQ("1 5 0 0 early.png 0, 0, 0, 255 TOP-LEFT 0,0,0,0",
              Describe(categories.GetAppearances("Early")[0]));
    ASSERT_EQ(1u, categories.GetAppearances("Late").size());
    EXPECT_EQ("1 0 0 0 late.png 0, 0, 0, 255 CENTER 0,0,0,0", Describe(categories.GetAppearances("Late")[0]));
    EXPECT_EQ("4", m_Skin->GetElement("late.png")->Get("frames"));
}

// ---- drawn ----

// A picture of one colour, or of cells of the given colours side by side.
bool SaveCells(const wxString& path, const wxSize& cell, std::initializer_list<wxColour> colours)
{
    // The picture is one cell high and as wide as the cells together, so ten colours of 10 x 10
    // give 100 x 10. At least one colour is needed, as an empty list gives a width of 0.
    wxImage image(cell.x * static_cast<int>(colours.size()), cell.y);
    int x = 0;
    for (const wxColour& colour : colours)
    {
        image.SetRGB(wxRect(x, 0, cell.x, cell.y), colour.Red(), colour.Green(), colour.Blue());
        x += cell.x;
    }
    return image.SaveFile(path, wxBITMAP_TYPE_PNG);
}

TEST_F(IniFreeSections, TemplatesDrawWhereTheirSectionsPlaceThem)
{
    const wxColour red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), yellow(255, 255, 0);
    ASSERT_TRUE(SaveCells(m_Folder.File("red.png"), wxSize(40, 20), {red}));
    ASSERT_TRUE(SaveCells(m_Folder.File("button.png"), wxSize(10, 10), {green, blue, yellow}));
    // Ten different colours make each digit recognisable by one pixel: the cells stand for 0 to 9,
    // so 1 is 0,0,100 and 2 is 0,0,200.
    ASSERT_TRUE(SaveCells(m_Folder.File("digits10.png"), wxSize(10, 10),
                          {wxColour(0, 0, 0), wxColour(0, 0, 100), wxColour(0, 0, 200), wxColour(0, 100, 0),
                           wxColour(0, 200, 0), wxColour(100, 0, 0), wxColour(200, 0, 0),
                           wxColour(100, 100, 0), wxColour(0, 100, 100), wxColour(100, 0, 100)}));
    // A centred image, a button in the bottom-right corner and a clock of
    // digit pictures counted from the right edge. The clock's format has no
    // time code, so it shows "12" at any time.
    const wxString text = "[Image1]\nBitmapName=red.png\nX=100\nY=50\n"
                          "[Button1]\nBitmapName=button.png\nX=-10\nY=-10\n"
                          "[Time1]\nRasterizer=BITMAP\nBitmapName=digits10.png\nX=-40\nY=0\nFormat=12\n";
    Feed(text, "Image1", &CSkinIni::ParseImage);
    Feed(text, "Button1", &CSkinIni::ParseButton);
    Feed(text, "Time1", &CSkinIni::ParseTime);
    ASSERT_EQ(3u, m_Skin->GetCalendarItems().size());

    // Laid out and drawn as a window of 200 x 100 lays out and draws its
    // duplicates.
    const wxSize size(200, 100);
    FakeItemWindow window;
    std::vector<std::unique_ptr<CItem>> items;
    // The skin's own items serve as templates; the copies get the window before Create is called.
    for (const CItem* item : m_Skin->GetCalendarItems())
    {
        items.emplace_back(item->Duplicate());
        items.back()->SetWindow(&window);
        items.back()->Create(false);
    }
    CItem* previous = nullptr;
    for (const auto& item : items)
    {
        // Each item is measured, then placed, then initialised before the next one, which receives
        // it as its predecessor; the first receives null.
        item->CalculateWidth();
        item->CalculateHeight();
        item->CalculateX(size.x, previous);
        item->CalculateY(size.y, previous);
        item->Initialize(size);
        previous = item.get();
    }
    wxBitmap bitmap = CImageTools::CreateBitmap(size.x, size.y, 0);
    for (const auto& item : items)
        item->Draw(bitmap);
    // A picture for looking at is written if VT_INI_SHOTS names a folder; without the variable the
    // test leaves none.
    if (const char* folder = std::getenv("VT_INI_SHOTS"))
        bitmap.ConvertToImage().SaveFile(wxString(folder) + "/ini-free.png", wxBITMAP_TYPE_PNG);

    const Px clear{0, 0, 0, 0};
    // The probes stand just inside and just outside the edges. The image covers 80 to 119 by 40 to
    // 59, the button starts at 200 - 10 = 190 and 100 - 10 = 90, and the clock at 200 - 40 = 160,
    // with 1 up to 169 and 2 up to 179. Clear pixels at 159 and 180 show that there are two digits
    // and no more.
    const struct
    {
        int m_X;
        int m_Y;
        Px m_Pixel;
    } probes[] = {
        {80, 40, {255, 0, 0, 255}},
        {119, 59, {255, 0, 0, 255}},
        {79, 40, clear},
        {120, 59, clear},
        {190, 90, {0, 255, 0, 255}},
        {199, 99, {0, 255, 0, 255}},
        {189, 95, clear},
        {160, 0, {0, 0, 100, 255}},
        {169, 9, {0, 0, 100, 255}},
        {170, 0, {0, 0, 200, 255}},
        {179, 9, {0, 0, 200, 255}},
        {159, 5, clear},
        {180, 5, clear},
    };
    for (const auto& probe : probes)
        EXPECT_EQ(probe.m_Pixel, PixelAt(bitmap, probe.m_X, probe.m_Y)) << probe.m_X << "," << probe.m_Y;
}
} // namespace
