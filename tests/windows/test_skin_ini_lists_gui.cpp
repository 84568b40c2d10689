// The INI sections of the tooltip, the message box, the task list and the
// event list: the template items, their places, the row records and
// templates, the widths and paddings the reader keeps, the header look the
// task list borrows from the event list, and the invisible buttons.
// Sections are fed through a file configuration positioned on each section,
// as the skin's loading does it.
#include "Action.h"
#include "Appearance.h"
#include "CapturedLog.h"
#include "ElementBitmap.h"
#include "IniSectionSupport.h"
#include "ItemButton.h"
#include "ItemGroupItem.h"
#include "ItemImage.h"
#include "ItemListAlarm.h"
#include "ItemListEvent.h"
#include "ItemListTodo.h"
#include "ItemListTooltip.h"
#include "SkinIni.h"
#include "WindowTestSupport.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/sstream.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
// Opens up what the readers leave in the reader for the other sections.
class TestSkinIni : public CSkinIni
{
public:
    using CSkinIni::CSkinIni;

    // The four numbers come out as left, top, right, bottom: the separation tests find the indent
    // first, the space above second and the space below last.
    wxString TodoPadding() const { return Ints(m_TodoListPadding); }
    wxString EventListPadding() const { return Ints(m_EventListPadding); }
    // The pointer is borrowed from the reader. Tests that replace m_Skin inside a loop must fetch
    // it again after each replacement.
    const AppearanceItem* ListHeader() const { return m_ListHeader; }
    const CItemGroupItem* ListHeaderRow() const { return m_ListHeaderRow; }

private:
    // The parameter is a reference to an array of exactly four, so another length does not
    // compile. The text must have the same form as CUtil::CreateInts gives, because one expected
    // string is compared with both.
    static wxString Ints(const int (&values)[4])
    {
        return wxString::Format("%i,%i,%i,%i", values[0], values[1], values[2], values[3]);
    }
};


// Joins the corners as x1, y1, x2, y2, which needs the COORD_ enumerators to be consecutive in
// that order. Text margins of 1,2,3,4 therefore show up as "1,2,-3,-4", the last two counted back
// from the far corner.
wxString Coordinates(const CItem* item)
{
    wxString text;
    for (int i = CItem::COORD_X1; i <= CItem::COORD_Y2; i++)
        text += (i == CItem::COORD_X1 ? "" : ",") + item->GetCoordinate(i);
    return text;
}

wxString Ints(const wxArrayInt& values)
{
    return CUtil::CreateInts(values);
}

// The one record of a list's group.
const AppearanceItem* Record(CItemList* list, int group)
{
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. With no
    // record or several the caller gets null and has to stop by itself with an ASSERT.
    const CAppearanceItemArray records = list->GetGroupAppearances().GetAppearances(group);
    EXPECT_EQ(1u, records.size()) << "group " << group;
    return records.size() == 1 ? records[0] : nullptr;
}

class SkinIniLists : public testing::Test
{
protected:
    // Members are built in the order of their declaration, so m_Services must stay above m_Folder,
    // whose path comes from it. m_Skin stands last and is destroyed first, while the services
    // still exist.
    SkinIniLists() : m_Folder(m_Services.m_Core.m_Root.Path() + "skin")
    {
        // The flag also creates missing parent folders. Only pictures are written into this
        // folder; the section text reaches the reader from memory through Feed.
        wxFileName::Mkdir(m_Folder, 0700, wxPATH_MKDIR_FULL);
        m_Skin = std::make_unique<TestSkinIni>(m_Folder + "/skin.ini", "IniSkin");
    }

    // Reads each "[Name]" of the text in file order with its reader, the
    // configuration positioned on the section.
    void Feed(const std::string& text)
    {
        // The map is built once and shared by all calls. A section name that is not in it makes
        // at() throw, so a misspelt header fails the test instead of being skipped.
        static const std::map<wxString, SectionReader> readers = {
            {"ToolTip", &CSkinIni::ParseTooltip},
            {"MessageBox", &CSkinIni::ParseMessageBox},
            {"Todo", &CSkinIni::ParseTodo},
            {"EventList", &CSkinIni::ParseEventList},
        };
        wxStringInputStream stream(wxString::FromUTF8(text.c_str()));
        wxFileConfig config(stream);
        // Expansion is on by default in wxConfigBase. Switched off, a value with a dollar or
        // percent sign reaches the reader as it was written.
        config.SetExpandEnvVars(false);
        // The zero character switches off the backslash escape that wxSplit applies by default, so
        // each newline splits the text.
        wxArrayString lines = wxSplit(wxString::FromUTF8(text.c_str()), '\n', '\0');
        // The order of the sections is taken from the text and not from the configuration, since
        // the test of the task list's titles depends on which section is read first.
        for (const wxString& line : lines)
        {
            if (!line.StartsWith("["))
                continue;
            const wxString name = line.Mid(1, line.length() - 2);
            ReadSection(*m_Skin, config, name, readers.at(name));
        }
    }

    // A picture in the skin's folder.
    void Picture(const wxString& name, int width, int height)
    {
        // A failed ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_TRUE(WritePlainPicture(m_Folder + "/" + name, width, height));
    }

    // Returns the item at the index as the wanted type. An index out of range and an item of
    // another type both give null and a recorded failure, so callers check the pointer before they
    // use it. The item itself is not handed over.
    template <class T>
    T* Item(const std::vector<CItem*>& items, size_t index)
    {
        EXPECT_LT(index, items.size());
        T* item = index < items.size() ? dynamic_cast<T*>(items[index]) : nullptr;
        EXPECT_NE(nullptr, item) << "item " << index;
        return item;
    }

    WindowTestServices m_Services;
    wxString m_Folder;
    std::unique_ptr<TestSkinIni> m_Skin;
};

// A colour of the centre pixel of an element's frame.
wxColour CentreOf(CSkin& skin, const wxString& id, int frame)
{
    // A missing element, one that is no bitmap and a missing frame all end in the null colour,
    // which equals no real colour, so the comparison in the test fails without a crash.
    CElementBitmap* element = dynamic_cast<CElementBitmap*>(skin.GetElement(id));
    wxBitmap* bitmap = element ? element->GetBitmap(frame) : nullptr;
    if (!bitmap)
        return wxNullColour;
    // The pixels are read through an image, as wxBitmap offers no simple access to single ones.
    // The column is the middle one, but the row lies a third of the way down: in a picture 60 high
    // it is row 20.
    const wxImage image = bitmap->ConvertToImage();
    const int x = image.GetWidth() / 2;
    const int y = image.GetHeight() / 3;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}
} // namespace

// ---- [ToolTip] ----

TEST_F(SkinIniLists, TooltipWithoutKeysIsABlackBubbleWithTheEventListFont)
{
    Feed("[ToolTip]\n");

    const std::vector<CItem*>& items = m_Skin->GetTooltipItems();
    ASSERT_EQ(2u, items.size());
    CItemImage* background = Item<CItemImage>(items, 0);
    ASSERT_NE(nullptr, background);
    EXPECT_EQ("background", background->GetID());
    // Zero offsets from the top left and the bottom right corner make the background cover the
    // whole tooltip, whatever its size.
    EXPECT_EQ("0,0,0,0", Coordinates(background));
    EXPECT_EQ(ALIGN_TOP_LEFT, background->GetOrigin1());
    EXPECT_EQ(ALIGN_BOTTOM_RIGHT, background->GetOrigin2());
    EXPECT_EQ(SCALING_STRETCH, background->GetScaling());
    // The first and third numbers are the horizontal margins, the second and fourth the vertical
    // ones, so the wide ones here are on the left and at the bottom.
    EXPECT_EQ("25,10,10,20", Ints(background->GetMargins()));
    EXPECT_EQ("ini.tooltip", background->GetElement());
    EXPECT_EQ(wxColour(0, 0, 0), CentreOf(*m_Skin, "ini.tooltip", 1));

    CItemListTooltip* list = Item<CItemListTooltip>(items, 1);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ("list", list->GetID());
    // Negative offsets count back from the bottom right corner. In a tooltip of 100 x 60 the list
    // would reach from 5,5 to 95,45, and the 10 extra pixels at the bottom keep the text off the
    // bubble's tail.
    EXPECT_EQ("5,5,-5,-15", Coordinates(list));
    EXPECT_EQ(ALIGN_TOP_LEFT, list->GetOrigin1());
    EXPECT_EQ(ALIGN_BOTTOM_RIGHT, list->GetOrigin2());
    struct Group
    {
        int index;
        const char* padding;
    };
    // Both groups share font and colour and differ only in the padding: the item rows keep 5
    // pixels free below them.
    for (const Group& group :
         {Group{CItemListTooltip::GROUP_HEADER, "0,0,0,0"}, Group{CItemListTooltip::GROUP_ITEM, "0,0,0,5"}})
    {
        SCOPED_TRACE(group.index);
        const AppearanceItem* record = Record(list, group.index);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ("ini.eventlist.item.font", record->element);
        // Record colours are written red, green, blue, alpha, unlike the keys, which start with
        // blue.
        EXPECT_EQ("0,0,0,255", record->color);
        EXPECT_EQ(group.padding, Ints(record->padding));
        ASSERT_NE(nullptr, list->GetGroupItem(group.index));
        EXPECT_EQ(static_cast<uint64_t>(group.index), list->GetGroupItem(group.index)->GetGroupIndex());
    }
    // Without a font key no font of the tooltip's own is registered. The records then name the
    // event list's font, even though no [EventList] section was read here.
    EXPECT_FALSE(m_Skin->CheckElement("ini.tooltip.font"));
}

TEST_F(SkinIniLists, TooltipFontAndColoursAreTheSkinsOwn)
{
    // Colours are blue, green, red: 0000FF is red, 00FF00 green.
    Feed("[ToolTip]\nToolTipFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Arial\nToolTipFontColor=0000FF\n"
         "ToolTipBGColor=00FF00\n");

    CItemListTooltip* list = Item<CItemListTooltip>(m_Skin->GetTooltipItems(), 1);
    ASSERT_NE(nullptr, list);
    for (int group : {CItemListTooltip::GROUP_HEADER, CItemListTooltip::GROUP_ITEM})
    {
        // One font key and one colour key serve both groups, so the two records must agree.
        const AppearanceItem* record = Record(list, group);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ("ini.tooltip.font", record->element);
        EXPECT_EQ("255,0,0,255", record->color);
    }
    EXPECT_TRUE(m_Skin->CheckElement("ini.tooltip.font"));
    EXPECT_EQ(wxColour(0, 255, 0), CentreOf(*m_Skin, "ini.tooltip", 1));
}

TEST_F(SkinIniLists, ATooltipSectionReadTwiceLeavesFourItems)
{
    // As the skin's loading reads a section that the file holds twice.
    Feed("[ToolTip]\n");
    // Every Feed builds a new configuration, but the reader is the same and appends to its items:
    // two from the first reading and two from the second.
    Feed("[ToolTip]\n");
    EXPECT_EQ(4u, m_Skin->GetTooltipItems().size());
}

// ---- [MessageBox] ----

TEST_F(SkinIniLists, MessageBoxPlacesTheListInsideItsTextMargins)
{
    // Has to be set before the section is read, because the reader takes the list's fit width from
    // the configuration. The 321 is expected back unchanged below.
    m_Services.m_Config.m_MaxAlarmWidth.m_Value = 321;
    struct Case
    {
        const char* keys;
        const char* list;
        const char* backgroundMargins;
        const char* itemPadding;
        bool warned;
    };
    // Missing numbers count as 0 and a fifth one is dropped. Text margins of 1,2,3,4,5 place the
    // list at 1,2,-3,-4, while bitmap margins keep their signs. The separation becomes the padding
    // below a row, and a separation that is no number leaves 0 and a warning.
    const Case cases[] = {
        {"", "0,0,0,0", "0,0,0,0", "0,0,0,0", false},
        {"MessageBoxTextMargins=10,20\n", "10,20,0,0", "0,0,0,0", "0,0,0,0", false},
        {"MessageBoxTextMargins=1,2,3,4,5\nMessageBoxBitmapMargins=6,7,8,9,10\n", "1,2,-3,-4", "6,7,8,9",
         "0,0,0,0", false},
        {"MessageBoxBitmapMargins=6\nMessageBoxSeparation=7\n", "0,0,0,0", "6,0,0,0", "0,0,0,7", false},
        {"MessageBoxSeparation=seven\n", "0,0,0,0", "0,0,0,0", "0,0,0,0", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        // A new reader for each case, because items pile up in a used one: the second case would
        // find six instead of three.
        m_Skin = std::make_unique<TestSkinIni>(m_Folder + "/skin.ini", "IniSkin");
        // Must exist before Feed, or the reader's warnings would pass it by.
        CapturedLog log;
        Feed(std::string("[MessageBox]\nMessageBoxFontColor=FF0000\n") + c.keys);
        // Checked in both directions: a valid or missing separation must not warn either.
        EXPECT_EQ(c.warned, log.Contains("\"MessageBoxSeparation\" is not a number")) << log.All();

        const std::vector<CItem*>& items = m_Skin->GetAlarmItems();
        ASSERT_EQ(3u, items.size());
        CItemImage* background = Item<CItemImage>(items, 0);
        CItemListAlarm* list = Item<CItemListAlarm>(items, 1);
        ASSERT_TRUE(background && list);
        EXPECT_EQ(c.backgroundMargins, Ints(background->GetMargins()));
        EXPECT_EQ(c.list, Coordinates(list));
        EXPECT_EQ(321, list->GetFitWidth());
        const AppearanceItem* record = Record(list, CItemListAlarm::GROUP_ITEM);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.itemPadding, Ints(record->padding));
        // The key FF0000 starts with blue, so it becomes 0 red, 0 green and 255 blue.
        EXPECT_EQ("0,0,255,255", record->color);
        EXPECT_EQ("ini.alarm.font", record->element);
        ASSERT_NE(nullptr, list->GetGroupItem(CItemListAlarm::GROUP_ITEM));
        // The alarm list has a template for its event rows only and none for titles.
        EXPECT_EQ(nullptr, list->GetGroupItem(CItemListAlarm::GROUP_HEADER));
    }
}

TEST_F(SkinIniLists, MessageBoxBackgroundComesFirstAndNamesItsElementEvenWithoutAPicture)
{
    Picture("alarm.png", 40, 30);
    struct Case
    {
        const char* keys;
        bool element;
    };
    // The item carries the element's name in both cases. Only the element behind the name depends
    // on the picture key, which is why CheckElement is the one expectation that varies.
    for (const Case& c : {Case{"", false}, Case{"MessageBoxBitmapName=alarm.png\n", true}})
    {
        SCOPED_TRACE(c.keys);
        m_Skin = std::make_unique<TestSkinIni>(m_Folder + "/skin.ini", "IniSkin");
        Feed(std::string("[MessageBox]\n") + c.keys);
        CItemImage* background = Item<CItemImage>(m_Skin->GetAlarmItems(), 0);
        ASSERT_NE(nullptr, background);
        EXPECT_EQ("background", background->GetID());
        EXPECT_EQ("0,0,0,0", Coordinates(background));
        EXPECT_EQ(ALIGN_BOTTOM_RIGHT, background->GetOrigin2());
        EXPECT_EQ(SCALING_STRETCH, background->GetScaling());
        EXPECT_EQ("ini.alarm", background->GetElement());
        EXPECT_EQ(c.element, m_Skin->CheckElement("ini.alarm"));
    }
}

TEST_F(SkinIniLists, TheDismissButtonCoversTheAlarmWindowAndDismissesEverythingOnAClick)
{
    Feed("[MessageBox]\n");
    // The button is the last of three items, after the background and the list.
    CItemButton* dismiss = Item<CItemButton>(m_Skin->GetAlarmItems(), 2);
    ASSERT_NE(nullptr, dismiss);
    EXPECT_EQ("dismiss", dismiss->GetID());
    EXPECT_EQ("0,0,0,0", Coordinates(dismiss));
    EXPECT_EQ(ALIGN_TOP_LEFT, dismiss->GetOrigin1());
    EXPECT_EQ(ALIGN_BOTTOM_RIGHT, dismiss->GetOrigin2());
    EXPECT_EQ(SCALING_TILE, dismiss->GetScaling());
    EXPECT_EQ("", dismiss->GetElement());
    // The transparent picture is registered, though the button draws nothing.
    CElementBitmap* transparent = dynamic_cast<CElementBitmap*>(m_Skin->GetElement("ini.alarm.button"));
    ASSERT_NE(nullptr, transparent);
    // Only the end is compared, because the path in front of it depends on where the program's
    // resources lie.
    EXPECT_TRUE(transparent->Get("file").EndsWith("resources.zrc#zip:/res/transparent.png"));

    // A copy laid out in a 200 x 100 window takes a click in its far corner.
    std::unique_ptr<CItemButton> copy(static_cast<CItemButton*>(dismiss->Duplicate()));
    copy->Create(false);
    // The size is worked out first, then the position against the window's 200 and 100. Only after
    // that does Initialize get the full window size, and the zero offsets must then yield the
    // whole window.
    copy->CalculateWidth();
    copy->CalculateHeight();
    copy->CalculateX(200, nullptr);
    copy->CalculateY(100, nullptr);
    copy->Initialize(wxSize(200, 100));
    EXPECT_EQ(wxRect(0, 0, 200, 100), copy->GetRect());
    // A click takes a press and a release, both here 5 pixels from the far edges and so inside the
    // 200 x 100 rectangle.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(195, 95));
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(195, 95));
    copy->OnLeftDown(down);
    copy->OnLeftUp(up);
    // The button's action reaches the control as a queued event, so the queue has to be run before
    // the actions are counted.
    m_Services.m_Control.ProcessPendingEvents();
    ASSERT_EQ(1u, m_Services.m_Control.m_Actions.size());
    EXPECT_EQ("Global_DismissAll", m_Services.m_Control.m_Actions[0]->m_Name);
    EXPECT_TRUE(m_Services.m_Control.m_Actions[0]->m_Arguments.empty());
}

// ---- [Todo] and [EventList] ----

namespace
{
// The keys of one list section: the shared part of the names, the offset
// key and what each reader makes.
struct ListSection
{
    const char* section;
    const char* prefix;
    // Kept apart from the prefix because the names do not follow one pattern: the task list's key
    // speaks of the item, the event list's of the header item.
    const char* offsetKey;
    const char* background;
    // The action that a double click on the strip above the rows must run.
    const char* function;
    // The group whose rows carry the picture: the tasks themselves in the task list, the day
    // titles in the event list.
    unsigned imageGroup;
    const char* imageId;
};

const ListSection c_Sections[] = {
    {"Todo", "Todo", "TodoItemOffset", "ini.todo.background", "Global_ShowTodoDialog",
     CItemListTodo::GROUP_ITEM, "item.image"},
    {"EventList", "EventList", "EventListHeaderItemOffset", "ini.eventlist.background",
     "Global_ShowEventDialog", CItemListEvent::GROUP_HEADER, "header.image"},
};

// "{P}" becomes the section's key prefix, "{O}" its offset key.
std::string Keys(const ListSection& section, std::string text)
{
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"{P}", section.prefix},
                                   std::pair<std::string, std::string>{"{O}", section.offsetKey}})
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from))
            text.replace(at, from.size(), to);
    return "[" + std::string(section.section) + "]\n" + text;
}
} // namespace

TEST_F(SkinIniLists, ListSectionsPlaceTheListAndSizeTheWindow)
{
    Picture("wide.png", 200, 20);
    struct Case
    {
        const char* name;
        const char* keys;
        // The expected window width, with -1 where neither a key nor a background gives one.
        int width;
        bool background;
        const char* list;
        const char* padding; // of the item rows
        const char* strip;   // top strip corners
    };
    // With a background the width is the largest of the picture, the W key and the left plus right
    // margins: 200 against 150 and 10+12 gives 200, and margins of 150+100 beat the picture with
    // 250. A missing picture counts as 0, so 22 remains. Without a background name the margins are
    // ignored and the key's 150 stands. A missing separation shows as -1 in the bottom padding.
    const Case cases[] = {
        {"no keys at all", "", -1, false, "0,0,0,0", "0,0,0,-1", "0,0,0,0"},
        {"background wider than the window key",
         "{P}BitmapName=wide.png\n{P}BitmapMargins=10,5,12,5\n{P}W=150\n", 200, true, "0,0,0,0", "0,0,0,-1",
         "0,0,0,0"},
        {"window key wider than the background",
         "{P}BitmapName=wide.png\n{P}BitmapMargins=10,5,12,5\n{P}W=250\n", 250, true, "0,0,0,0", "0,0,0,-1",
         "0,0,0,0"},
        {"margins wider than the background", "{P}BitmapName=wide.png\n{P}BitmapMargins=150,0,100\n", 250,
         true, "0,0,0,0", "0,0,0,-1", "0,0,0,0"},
        {"margins without a background are not read", "{P}BitmapMargins=300,0,300,0\n{P}W=150\n", 150, false,
         "0,0,0,0", "0,0,0,-1", "0,0,0,0"},
        {"a missing picture leaves the margins", "{P}BitmapName=missing.png\n{P}BitmapMargins=10,0,12,0\n",
         22, true, "0,0,0,0", "0,0,0,-1", "0,0,0,0"},
        {"a width that is no number", "{P}W=wide\n", -1, false, "0,0,0,0", "0,0,0,-1", "0,0,0,0"},
        {"text margins, separation", "{P}TextMargins=20,8,4,6,99\n{P}Separation=3\n", -1, false, "20,8,-4,-6",
         "0,0,0,3", "0,0,0,8"},
        {"a negative offset indents the rows", "{O}=-16,2\n{P}TextMargins=20,8,4,6\n", -1, false, "4,8,-4,-6",
         "16,0,0,-1", "0,0,0,8"},
        {"a positive offset does not", "{O}=5,-3\n{P}TextMargins=20\n", -1, false, "20,0,0,0", "0,0,0,-1",
         "0,0,0,0"},
    };
    // Every case runs for both sections, so an expected value in the table has to hold for the
    // task list and the event list alike.
    for (const ListSection& section : c_Sections)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(wxString(section.section) + ": " + c.name);
            m_Skin = std::make_unique<TestSkinIni>(m_Folder + "/skin.ini", "IniSkin");
            Feed(Keys(section, c.keys));

            const bool todo = wxString(section.section) == "Todo";
            const std::vector<CItem*>& items = todo ? m_Skin->GetTodoItems() : m_Skin->GetEventListItems();
            EXPECT_EQ(c.width, todo ? m_Skin->GetTodoListWidth() : m_Skin->GetEventListWidth());
            ASSERT_EQ(c.background ? 3u : 2u, items.size());
            // The background is there only in some cases and shifts what follows, so the items are
            // taken with a running index: background, list, strip.
            size_t next = 0;
            if (c.background)
            {
                CItemImage* background = Item<CItemImage>(items, next++);
                ASSERT_NE(nullptr, background);
                EXPECT_EQ("background", background->GetID());
                EXPECT_EQ(section.background, background->GetElement());
                EXPECT_EQ(SCALING_STRETCH, background->GetScaling());
                EXPECT_EQ("0,0,0,0", Coordinates(background));
                EXPECT_EQ(ALIGN_BOTTOM_RIGHT, background->GetOrigin2());
            }
            CItemList* list = Item<CItemList>(items, next++);
            ASSERT_NE(nullptr, list);
            EXPECT_EQ(todo, dynamic_cast<CItemListTodo*>(list) != nullptr);
            EXPECT_EQ("list", list->GetID());
            // A negative x offset moves the list to the left and pads its rows by the same amount.
            // With -16 and a text margin of 20 the list starts at 4 and its rows are padded by 16,
            // so the text still begins at 20.
            EXPECT_EQ(c.list, Coordinates(list));
            EXPECT_EQ(ALIGN_TOP_LEFT, list->GetOrigin1());
            EXPECT_EQ(ALIGN_BOTTOM_RIGHT, list->GetOrigin2());

            // The two lists have separate group enumerations, so the casts bring both to one type
            // and the value must come from the right class.
            const unsigned itemGroup = todo ? static_cast<unsigned>(CItemListTodo::GROUP_ITEM)
                                            : static_cast<unsigned>(CItemListEvent::GROUP_ITEM);
            const AppearanceItem* record = Record(list, static_cast<int>(itemGroup));
            ASSERT_NE(nullptr, record);
            EXPECT_EQ(c.padding, Ints(record->padding));
            EXPECT_EQ(todo ? "ini.todo.item.font" : "ini.eventlist.item.font", record->element);
            EXPECT_EQ(ALIGN_TOP_LEFT, record->align);
            EXPECT_EQ(0, record->priority);
            // The reader also keeps the padding of the item rows for itself, and it must match the
            // record in the list.
            EXPECT_EQ(c.padding, todo ? m_Skin->TodoPadding() : m_Skin->EventListPadding());
            ASSERT_NE(nullptr, list->GetGroupItem(itemGroup));
            // The row template exists even without a picture key, but it holds no image.
            EXPECT_TRUE(list->GetGroupItem(section.imageGroup)->GetItems().empty());

            CItemButton* strip = Item<CItemButton>(items, next++);
            ASSERT_NE(nullptr, strip);
            EXPECT_EQ("top.button", strip->GetID());
            EXPECT_EQ(c.strip, Coordinates(strip));
            EXPECT_EQ(ALIGN_TOP_LEFT, strip->GetOrigin1());
            // Both corners hang on the top edge, so the strip spans the window's width and is as
            // high as the upper text margin: 8 for margins of 20,8,4,6, and 0 without any.
            EXPECT_EQ(ALIGN_TOP_RIGHT, strip->GetOrigin2());
            EXPECT_EQ("", strip->GetElement());
            // A single click on the strip does nothing; only the double click has an action.
            EXPECT_EQ(nullptr, strip->GetAction(CItemButton::ACTION_LEFT));
            const Action* action = strip->GetAction(CItemButton::ACTION_LEFT_DBLCLK);
            ASSERT_NE(nullptr, action);
            EXPECT_EQ(section.function, action->m_Name);
            EXPECT_TRUE(action->m_Arguments.empty());
        }
}

TEST_F(SkinIniLists, TheRowImageSitsAtTheOffsetWithoutItsNegativePart)
{
    Picture("dot.png", 6, 6);
    struct Case
    {
        const char* offset;
        const char* corners;
        int alignCode;
        eAlign align;
    };
    // Each coordinate is cut off at 0 by itself: -16,2 leaves 0,2 and 5,-3 leaves 5,0. The code is
    // what the key holds and the last column the alignment the picture must end up with.
    const Case cases[] = {
        {"-16,2", "0,2,0,0", 17, ALIGN_CENTER_RIGHT},
        {"5,-3", "5,0,0,0", 34, ALIGN_BOTTOM_CENTER},
        {"", "0,0,0,0", 3, ALIGN_TOP_LEFT},
    };
    for (const ListSection& section : c_Sections)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(wxString(section.section) + " " + c.offset);
            m_Skin = std::make_unique<TestSkinIni>(m_Folder + "/skin.ini", "IniSkin");
            const bool todo = wxString(section.section) == "Todo";
            const std::string image = todo ? "TodoItem" : "EventListHeaderItem";
            Feed(Keys(section, "{O}=" + std::string(c.offset) + "\n" + image + "Align=" +
                                   std::to_string(c.alignCode) + "\n" + image + "BitmapName=dot.png\n"));

            const std::vector<CItem*>& items = todo ? m_Skin->GetTodoItems() : m_Skin->GetEventListItems();
            // No background is named here, so the list is the first item.
            CItemList* list = Item<CItemList>(items, 0);
            ASSERT_NE(nullptr, list);
            CItemGroupItem* row = list->GetGroupItem(section.imageGroup);
            ASSERT_NE(nullptr, row);
            ASSERT_EQ(1u, row->GetItems().size());
            CItemImage* picture = dynamic_cast<CItemImage*>(row->GetItems()[0]);
            ASSERT_NE(nullptr, picture);
            EXPECT_EQ(section.imageId, picture->GetID());
            EXPECT_EQ(c.corners, Coordinates(picture));
            EXPECT_EQ(ALIGN_TOP_LEFT, picture->GetOrigin1());
            // The second corner is the row's own bottom right, so the picture's area runs from the
            // offset to the end of the row. The alignment acts inside that area, without any
            // scaling.
            EXPECT_EQ(ALIGN_BOTTOM_RIGHT, picture->GetOrigin2());
            EXPECT_EQ(c.align, picture->GetAlign());
            EXPECT_EQ(SCALING_NONE, picture->GetScaling());
            EXPECT_EQ(todo ? "ini.todo.image" : "ini.eventlist.header.image", picture->GetElement());
            EXPECT_TRUE(m_Skin->CheckElement(picture->GetElement()));
        }
}

TEST_F(SkinIniLists, EventListSeparationsStandBelowEventsAndAboveDayTitles)
{
    // From the offset -8 both groups get 8 on the left. The separation of 4 goes below the events
    // and the one of 6 above the titles, so neither record holds both.
    Feed("[EventList]\nEventListHeaderItemOffset=-8,0\nEventListSeparation=4\nEventListHeaderSeparation=6\n"
         "EventListFontColor=FF0000\nEventListHeaderFontColor=00FF00\n");
    CItemListEvent* list = Item<CItemListEvent>(m_Skin->GetEventListItems(), 0);
    ASSERT_NE(nullptr, list);
    const AppearanceItem* item = Record(list, CItemListEvent::GROUP_ITEM);
    const AppearanceItem* header = Record(list, CItemListEvent::GROUP_HEADER);
    ASSERT_TRUE(item && header);
    // The header's negative x indents the events as well as the titles.
    EXPECT_EQ("8,0,0,4", Ints(item->padding));
    EXPECT_EQ("8,6,0,0", Ints(header->padding));
    EXPECT_EQ("0,0,255,255", item->color);
    EXPECT_EQ("0,255,0,255", header->color);
    EXPECT_EQ("ini.eventlist.header.font", header->element);
    EXPECT_EQ(ALIGN_TOP_LEFT, header->align);
    EXPECT_EQ(0, header->priority);

    // The reader keeps its own copies of the title look for the task list.
    ASSERT_NE(nullptr, m_Skin->ListHeader());
    // Same content at another address: the reader's record must not be the list's own, and the
    // same goes for the row template below.
    EXPECT_NE(header, m_Skin->ListHeader());
    EXPECT_EQ("ini.eventlist.header.font", m_Skin->ListHeader()->element);
    EXPECT_EQ("8,6,0,0", Ints(m_Skin->ListHeader()->padding));
    ASSERT_NE(nullptr, m_Skin->ListHeaderRow());
    EXPECT_NE(list->GetGroupItem(CItemListEvent::GROUP_HEADER), m_Skin->ListHeaderRow());
}

TEST_F(SkinIniLists, TheTaskListGetsTheEventListsTitleLookWhicheverSectionComesFirst)
{
    Picture("dot.png", 6, 6);
    const std::string eventList =
        "[EventList]\nEventListHeaderFontColor=00FF00\nEventListHeaderSeparation=6\n"
        "EventListHeaderItemBitmapName=dot.png\n";
    const std::string todo = "[Todo]\nTodoFontColor=FF0000\n";
    // The same two sections in both orders. Feed reads them as they stand in the text, so the
    // titles must arrive both when the event list is already known and when it follows the task
    // list.
    for (const std::string& text : {eventList + todo, todo + eventList})
    {
        SCOPED_TRACE(text);
        m_Skin = std::make_unique<TestSkinIni>(m_Folder + "/skin.ini", "IniSkin");
        Feed(text);
        CItemListTodo* list = Item<CItemListTodo>(m_Skin->GetTodoItems(), 0);
        ASSERT_NE(nullptr, list);
        const AppearanceItem* header = Record(list, CItemListTodo::GROUP_HEADER);
        ASSERT_NE(nullptr, header);
        EXPECT_EQ("ini.eventlist.header.font", header->element);
        EXPECT_EQ("0,255,0,255", header->color);
        EXPECT_EQ(ALIGN_TOP_LEFT, header->align);
        CItemGroupItem* row = list->GetGroupItem(CItemListTodo::GROUP_HEADER);
        ASSERT_NE(nullptr, row);
        ASSERT_EQ(1u, row->GetItems().size());
        EXPECT_EQ("header.image", row->GetItems()[0]->GetID());
        // The task rows keep their own look.
        const AppearanceItem* item = Record(list, CItemListTodo::GROUP_ITEM);
        ASSERT_NE(nullptr, item);
        EXPECT_EQ("0,0,255,255", item->color);
    }
}

TEST_F(SkinIniLists, WithoutAnEventListTheTaskListHasNoTitles)
{
    Feed("[Todo]\n");
    CItemListTodo* list = Item<CItemListTodo>(m_Skin->GetTodoItems(), 0);
    ASSERT_NE(nullptr, list);
    // Record cannot be used here, as it expects exactly one record. Without an event list there is
    // neither a record nor a row template for titles.
    EXPECT_TRUE(list->GetGroupAppearances().GetAppearances(CItemListTodo::GROUP_HEADER).empty());
    EXPECT_EQ(nullptr, list->GetGroupItem(CItemListTodo::GROUP_HEADER));
}
