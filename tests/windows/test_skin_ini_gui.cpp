// The INI skin reader's frame: which sections are read in which pass and
// order (the main section standing in for missing ones, [Days] read once
// and first, profiles last), the quick description for the skin list, the
// windows made from the templates, the category settings, and a file that
// cannot be read.
#include "CapturedLog.h"
#include "ElementBitmap.h"
#include "ItemCalendar.h"
#include "ItemImage.h"
#include "ItemList.h"
#include "SkinData.h"
#include "SkinIni.h"
#include "SkinInfo.h"
#include "SkinServices.h"
#include "../skin/SkinTestSupport.h"
#include "TrayIcon.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowTestSupport.h"
#include "WindowTooltip.h"
#include "XServerProbe.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Keeps the order of the list, so one comparison against the result checks both which items exist
// and the order they were read in. The items are dereferenced unchecked, so the list must hold no
// null pointer.
std::vector<wxString> Ids(const std::vector<CItem*>& items)
{
    std::vector<wxString> ids;
    for (CItem* item : items)
        ids.push_back(item->GetID());
    return ids;
}

// Counts by dynamic type rather than by id, so a calendar that was read twice shows up as 2, which
// a lookup by id would hide.
int CountCalendars(const std::vector<CItem*>& items)
{
    int count = 0;
    for (CItem* item : items)
        if (dynamic_cast<CItemCalendar*>(item))
            ++count;
    return count;
}

// Gives the first item with that id, or null when there is none. The pointer is borrowed from the
// list, so it is good for only as long as the item behind it; callers must not delete it.
CItem* FindId(const std::vector<CItem*>& items, const wxString& id)
{
    for (CItem* item : items)
        if (item->GetID() == id)
            return item;
    return nullptr;
}

class SkinIniTest : public testing::Test
{
protected:
    // m_Settings and m_Folder are both built from m_Services, which works because m_Services is
    // declared before them: members are initialised in declaration order, whatever the order
    // written here.
    SkinIniTest() : m_Settings(m_Services), m_Folder(m_Services.m_Root.Path() + "skins/Old")
    {
        // The services go in before a test can load a skin or create a window.
        SetWindowServices(&m_Windows);
        m_Services.m_ControlWindow = &m_Control;
        // The full flag also creates the missing parent folder "skins"; without it the call would
        // fail on the nested path.
        wxFileName::Mkdir(m_Folder, 0700, wxPATH_MKDIR_FULL);
    }
    // The body runs before the members are destroyed, so the order of teardown is set here by hand
    // instead of being left to the members.
    ~SkinIniTest() override
    {
        // The skin goes first, while the window services are still installed, and the pump then
        // lets pending events run out against them.
        m_Skin.reset();
        xprobe::Pump();
        // m_Windows dies right after this body. Clearing the global pointer keeps it from dangling
        // into the next test.
        SetWindowServices(nullptr);
    }

    // A new reader over the text, loaded in the pass asked for.
    bool Load(const std::string& text, bool infoOnly)
    {
        // Each call overwrites the same Old.ini, so a test may load several texts in a row, and
        // each reader sees just the latest one.
        WriteFile(m_Folder + "/Old.ini", text);
        // Replacing m_Skin destroys the former reader, so item pointers and list references taken
        // from it must not be used after another Load. The name "Old" is the key under which the
        // tests store variables and category values for this skin.
        m_Skin = std::make_unique<CSkinIni>(m_Folder + "/Old.ini", "Old");
        return m_Skin->LoadSkin(infoOnly);
    }

    std::unique_ptr<SkinInfo> Describe(const std::string& text)
    {
        Load(text, true);
        return std::unique_ptr<SkinInfo>(m_Skin->GetSkinInfo());
    }

    // Declared first because the settings and the folder are made from it; by the same rule it is
    // destroyed last.
    FakeCoreServices m_Services;
    TestSettings m_Settings;
    FakeWindowServices m_Windows;
    RecordingControlWindow m_Control;
    wxString m_Folder;
    std::unique_ptr<CSkinIni> m_Skin;
};

// Builds the expected window list as a wxArrayString, so that it compares directly with the lists
// in SkinInfo, order included.
wxArrayString Strings(std::initializer_list<const char*> texts)
{
    wxArrayString strings;
    for (const char* text : texts)
        strings.Add(text);
    return strings;
}

// ---- the full pass ----

TEST_F(SkinIniTest, SectionsAreReadInFileOrderThenTheMainSectionAndTheProfiles)
{
    // [Today] stands before [Days]: the days are read for it, and the later
    // [Days] section is not read again. The main section fills in the
    // month and the year, which the file has no section for, in its own
    // order (the year before the month).
    ASSERT_TRUE(Load("[Time2]\n"
                     "[Today]\nTodayEnable=0\n"
                     "[Days]\nDaysEnable=1\nDaysX=11\nDaysW=70\nDaysH=60\n"
                     "[Vantorelle]\nMonthEnable=1\nYearEnable=1\nDaysEnable=1\nDaysX=99\n"
                     "[Button1]\n"
                     "[time 3]\n"
                     "[Days]\nDaysEnable=1\nDaysX=22\n",
                     false));
    // "days" stands in second place because [Today] triggers the reading, while [Today] itself is
    // disabled and leaves no item. Button and time items take their section name with a slash in
    // front, in the spelling of the file: "/time 3" stays lower case. "year" and "month" come
    // last, from the main section.
    EXPECT_EQ(Ids(m_Skin->GetCalendarItems()),
              (std::vector<wxString>{"/Time2", "days", "/Button1", "/time 3", "year", "month"}));
    EXPECT_EQ(CountCalendars(m_Skin->GetCalendarItems()), 1);
    // Three sections offer a DaysX: 11 in the first [Days], 99 in the main section and 22 in the
    // second [Days]. The value of x1 therefore tells which of them was used.
    CItem* days = FindId(m_Skin->GetCalendarItems(), "days");
    ASSERT_TRUE(days);
    EXPECT_EQ(days->Get("x1"), "11");
}

TEST_F(SkinIniTest, DaysAreReadOnceAndBeforeTheSectionsThatAddToThem)
{
    // Each row uses its own DaysX, so the x1 value found identifies the section that supplied it
    // and cannot be left over from another row.
    const struct
    {
        const char* what;
        const char* text;
        int calendars;
        // Compared just for rows that expect a calendar; a row with a count of 0 leaves it empty.
        const char* x;
    } cases[] = {
        {"[Days] after [Today]", "[Today]\n[Days]\nDaysEnable=1\nDaysX=5\n[Vantorelle]\n", 1, "5"},
        {"[Days] after [Event]", "[Event]\n[Days]\nDaysEnable=1\nDaysX=6\n", 1, "6"},
        {"[Days] after [Weekdays]", "[Weekdays]\n[Days]\nDaysEnable=1\nDaysX=7\n", 1, "7"},
        {"[Days] after [WeekNumbers]", "[WeekNumbers]\n[Days]\nDaysEnable=1\nDaysX=8\n", 1, "8"},
        {"[Days] twice", "[Days]\nDaysEnable=1\nDaysX=9\n[Days]\nDaysEnable=1\nDaysX=10\n", 1, "9"},
        {"lower-case [days]", "[Today]\n[days]\nDaysEnable=1\nDaysX=12\n", 1, "12"},
        // Without [Days] the days come from the empty [Days] group, not
        // from the main section, and the main section does not read them
        // again.
        {"[Today] without [Days]", "[Today]\n[Vantorelle]\nDaysEnable=1\nDaysX=13\n", 0, ""},
        // Without any section that needs them, the main section gives them.
        {"main section only", "[Vantorelle]\nDaysEnable=1\nDaysX=14\n", 1, "14"},
        // '[Days] ' names "Days]": not the days section.
        {"trailing blank", "[Days] \nDaysEnable=1\nDaysX=15\n[Vantorelle]\nDaysEnable=1\nDaysX=16\n", 1, "16"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Load(c.text, false)) << c.what;
        EXPECT_EQ(CountCalendars(m_Skin->GetCalendarItems()), c.calendars) << c.what;
        // With no calendar expected there is no "days" item to find, and FindId would return null.
        if (c.calendars)
        {
            EXPECT_EQ(FindId(m_Skin->GetCalendarItems(), "days")->Get("x1"), c.x) << c.what;
        }
    }
}

TEST_F(SkinIniTest, TheMainSectionAloneRunsEveryReader)
{
    ASSERT_TRUE(Load("[Vantorelle]\n"
                     "BackgroundBitmapName=back.png\n"
                     "DaysEnable=1\nMonthEnable=1\nYearEnable=1\n"
                     "EventListW=200\nTodoW=150\n",
                     false));
    // Here "days" comes after "year" and "month", since no earlier section asked for the days and
    // the main section reads them at its own place in the order.
    EXPECT_EQ(Ids(m_Skin->GetCalendarItems()), (std::vector<wxString>{"background", "year", "month", "days"}));
    // The tooltip reader leaves its background and its list.
    EXPECT_EQ(m_Skin->GetTooltipItems().size(), 2u);
    // The text has no message box key at all, yet the main section still yields alarm items.
    EXPECT_FALSE(m_Skin->GetAlarmItems().empty());
}

TEST_F(SkinIniTest, ProfilesAreReadAfterEverySectionOfTheFirstPass)
{
    // The profile stands first but sees the image count that [Event],
    // later in the file, sets.
    ASSERT_TRUE(Load("[Profile1]\nName=Work\nEventBitmapName=work.png\n"
                     "[Days]\nDaysEnable=1\n"
                     "[Event]\nEventEnable=1\nEventNumOfComponents=3\n"
                     "[PROFILE2]\nName=Home\nEventListFontColor=0000FF\n",
                     false));
    // The bitmap is named by the profile, but its frame count of 3 comes from EventNumOfComponents
    // in [Event]. Reading the profile at its place in the file would come too early to see that
    // number.
    CElementBitmap* image = dynamic_cast<CElementBitmap*>(m_Skin->GetElement("work.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Get("frames"), "3");
    // Appearances are looked up by the Name value of the profile, not by its section name. One
    // profile sets a bitmap and the other a font colour; either is enough. [PROFILE2] also shows
    // that the case of the section name does not matter.
    EXPECT_TRUE(m_Skin->GetCategoryAppearances().HasAppearance("Work"));
    EXPECT_TRUE(m_Skin->GetCategoryAppearances().HasAppearance("Home"));
}

TEST_F(SkinIniTest, ASectionThatOccursTwiceIsReadTwice)
{
    ASSERT_TRUE(Load("[ToolTip]\n[ToolTip]\n", false));
    // Each reading leaves two items, a background and a list, and the second adds to the first
    // instead of replacing it: 2 + 2 = 4.
    EXPECT_EQ(m_Skin->GetTooltipItems().size(), 4u);
    // Four items are no tooltip: no window, no message.
    CapturedLog log;
    // The log is captured from after the load, so the empty text checked below speaks for
    // CreateTooltip alone.
    std::unique_ptr<CWindowTooltip> tooltip(m_Skin->CreateTooltip());
    EXPECT_FALSE(tooltip);
    EXPECT_EQ(log.All(), "");
}

TEST_F(SkinIniTest, TheResultSaysWhetherTheFileHasSections)
{
    // In the full pass a section with an unknown name is enough for success. A key outside a
    // section does not count, and neither does an empty file. The description pass is stricter: it
    // wants a main or a background section.
    EXPECT_TRUE(Load("[Anything]\n", false));
    EXPECT_FALSE(Load("Key=1\n", false));
    EXPECT_FALSE(Load("", false));
}

TEST_F(SkinIniTest, AnUnreadableFileIsWarnedAboutAndStillDeclaresTheVariables)
{
    CapturedLog log;
    // The reader is made directly because Load would write the file first, and this path must not
    // exist.
    m_Skin = std::make_unique<CSkinIni>(m_Folder + "/Missing.ini", "Old");
    // Both passes run on the same reader, so a failed first pass must not keep the second from
    // declaring the variables again.
    for (bool infoOnly : {true, false})
    {
        EXPECT_FALSE(m_Skin->LoadSkin(infoOnly));
        EXPECT_TRUE(log.Contains("Unable to open file: " + m_Folder + "/Missing.ini")) << log.All();
        EXPECT_EQ(m_Skin->GetVariableValue("Calendar", "Visible_month"), "0");
        // -1 is the width of a list for which nothing was read. It differs from 0, which stands
        // for a list that was read without a width.
        EXPECT_EQ(m_Skin->GetVariableValue("Event List", "Eventlist_width"), "-1");
        EXPECT_EQ(m_Skin->GetVariableValue("Todo List", "Todolist_width"), "-1");
    }
}

// ---- the description pass ----

TEST_F(SkinIniTest, TheDescriptionListsTheWindowsAndWhatTheSkinSupports)
{
    // Each row gives an INI text with the window list, the support value and the two list widths
    // expected from it. The widths are compared as text, because variables hold strings.
    const struct
    {
        const char* what;
        const char* text;
        // The result of LoadSkin. It is false when the text has neither a main nor a background
        // section, though windows and widths are still filled in from what was found.
        bool loaded;
        wxArrayString windows;
        // 30 is 14 + 16. The rows with a [MessageBox] section or a MessageBoxFont key expect 30,
        // the others 14.
        int support;
        // The larger of the stated width and the sum of the left and right margins. EventListW=100
        // with margins 10,0,120,0 gives 10 + 120 = 130, so 130 wins; 180 without margins stays
        // 180.
        const char* eventListWidth;
        const char* todoListWidth;
    } cases[] = {
        {"message box and event list, no task list", "[Background]\n[MessageBox]\n[EventList]\nEventListW=180\n",
         true, Strings({"Calendar", "Event List"}), 30, "180", "-1"},
        {"everything in the main section",
         "[Vantorelle]\nEventListW=100\nEventListBitmapMargins=10,0,120,0\nTodoBitmapName=t.png\n"
         "MessageBoxFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Sans\n",
         true, Strings({"Calendar", "Todo List", "Event List"}), 30, "130", "0"},
        // Once the main section is read, a width it lacks is the margins'
        // sum: 0.
        {"main section without lists", "[Vantorelle]\nTodoW=90\n", true, Strings({"Calendar", "Todo List"}), 14,
         "0", "90"},
        {"margins wider than the width", "[Background]\n[Todo]\nTodoW=50\nTodoBitmapMargins=30,1,40,1\n", true,
         Strings({"Calendar", "Todo List"}), 14, "-1", "70"},
        // A [Background] section makes a later main section count no more.
        {"background before the main section", "[Background]\n[Vantorelle]\nEventListW=100\nTodoW=90\n", true,
         Strings({"Calendar"}), 14, "-1", "-1"},
        {"only the first main section", "[Vantorelle]\n[Vantorelle]\nEventListW=100\n", true,
         Strings({"Calendar"}), 14, "0", "0"},
        {"no main and no background section", "[EventList]\nEventListW=100\n", false,
         Strings({"Calendar", "Event List"}), 14, "100", "-1"},
        {"main section name in another case", "[VANTORELLE]\nEventListBitmapName=e.png\n", true,
         Strings({"Calendar", "Event List"}), 14, "0", "0"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Load(c.text, true), c.loaded) << c.what;
        // The caller owns the description, so it is held in a smart pointer and freed after each
        // row.
        std::unique_ptr<SkinInfo> info(m_Skin->GetSkinInfo());
        EXPECT_EQ(info->windows, c.windows) << c.what;
        EXPECT_EQ(info->defaultWindows, c.windows) << c.what;
        EXPECT_EQ(info->support, c.support) << c.what;
        EXPECT_EQ(m_Skin->GetVariableValue("Event List", "Eventlist_width"), c.eventListWidth) << c.what;
        EXPECT_EQ(m_Skin->GetVariableValue("Todo List", "Todolist_width"), c.todoListWidth) << c.what;
        // The description makes no templates.
        EXPECT_TRUE(m_Skin->GetCalendarItems().empty()) << c.what;
        // Calendar and tooltip templates are both left empty, which keeps this pass cheap enough
        // to run for each skin in a list.
        EXPECT_TRUE(m_Skin->GetTooltipItems().empty()) << c.what;
        // The description carries the variables.
        ASSERT_TRUE(info->variables.count("Calendar")) << c.what;
        EXPECT_EQ(info->variables["Calendar"].count("Visible_month"), 1u) << c.what;
        EXPECT_TRUE(info->version.empty() && info->author.empty() && info->comment.empty());
    }
}

TEST_F(SkinIniTest, TheFullPassLeavesTheDescriptionFlagsUnset)
{
    // The same sections as in the first row of the table above, plus a task list, but read in the
    // full pass. That pass collects no flags, so the description falls back to the calendar window
    // alone and support 14.
    ASSERT_TRUE(Load("[Background]\n[MessageBox]\n[EventList]\nEventListW=180\n[Todo]\nTodoW=80\n", false));
    std::unique_ptr<SkinInfo> info(m_Skin->GetSkinInfo());
    EXPECT_EQ(info->windows, Strings({"Calendar"}));
    EXPECT_EQ(info->support, 14);
}

// ---- windows ----

const char* const c_Windows = "[Background]\nBackgroundBitmapName=back.png\n"
                              "[Days]\nDaysEnable=1\nDaysX=4\nDaysY=4\nDaysW=140\nDaysH=100\n"
                              "[Month]\nMonthEnable=1\n"
                              "[Year]\nYearEnable=1\n"
                              "[EventList]\nEventListW=210\n"
                              "[Todo]\nTodoW=160\n"
                              "[ToolTip]\n"
                              "[MessageBox]\n"
                              "[Image1]\nBitmapName=pic.png\nWindow=3\n"
                              "[Button1]\nWindow=1\n";

TEST_F(SkinIniTest, WindowsGetDuplicatesOfTheTemplatesAndTheirOwnMonth)
{
    ASSERT_TRUE(Load(c_Windows, false));
    ASSERT_TRUE(m_Skin->ReadElements());
    // Stored for "Calendar.2" alone. The first window has no value of its own and falls back to
    // the declared default "0".
    m_Settings.Model().WriteVariable("Old", "Calendar.2", "Visible_month", "+1");

    // CreateWindow hands over ownership. These locals end with the test body, before the fixture
    // destroys the skin whose templates they were copied from.
    std::unique_ptr<CWindowContainer> first(m_Skin->CreateWindow("Calendar"));
    std::unique_ptr<CWindowContainer> second(m_Skin->CreateWindow("Calendar.2"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetWindowID(), "Calendar");
    EXPECT_EQ(second->GetWindowID(), "Calendar.2");
    // Equal id lists also mean equal lengths, which the loop below relies on when it indexes both
    // windows and the templates with the same i.
    EXPECT_EQ(Ids(first->GetItems()), Ids(m_Skin->GetCalendarItems()));
    EXPECT_EQ(Ids(second->GetItems()), Ids(m_Skin->GetCalendarItems()));
    for (size_t i = 0; i < first->GetItems().size(); ++i)
    {
        // Never the templates, never shared between windows.
        EXPECT_NE(first->GetItems()[i], m_Skin->GetCalendarItems()[i]);
        EXPECT_NE(first->GetItems()[i], second->GetItems()[i]);
    }
    // The month shift has to reach each of the three items that show a date; missing one would
    // leave the window showing two different months.
    for (const char* id : {"days", "month", "year"})
    {
        EXPECT_EQ(FindId(first->GetItems(), id)->Get("showmonth"), "0") << id;
        EXPECT_EQ(FindId(second->GetItems(), id)->Get("showmonth"), "+1") << id;
    }
    EXPECT_EQ(first->GetAlphaThreshold(), 64);
}

TEST_F(SkinIniTest, ListWindowsTakeTheirWidthFromTheirVariable)
{
    ASSERT_TRUE(Load(c_Windows, false));
    // A value that is no number must give width 0 and still produce the window with its full set
    // of items.
    m_Settings.Model().WriteVariable("Old", "Todo List.3", "Todolist_width", "wide");
    const struct
    {
        const char* id;
        int width;
        // Refers to the list inside the skin and copies nothing, so the skin must not be loaded
        // again while the table is in use.
        const std::vector<CItem*>& templates;
    } cases[] = {
        {"Event List", 210, m_Skin->GetEventListItems()},
        {"Todo List", 160, m_Skin->GetTodoItems()},
        {"Todo List.3", 0, m_Skin->GetTodoItems()},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<CWindowContainer> window(m_Skin->CreateWindow(c.id));
        ASSERT_TRUE(window) << c.id;
        EXPECT_EQ(window->GetSkinSize(), wxSize(c.width, -1)) << c.id;
        EXPECT_EQ(Ids(window->GetItems()), Ids(c.templates)) << c.id;
        // Two empty id lists would compare equal as well, so the templates are checked to hold
        // something.
        EXPECT_FALSE(c.templates.empty()) << c.id;
    }
}

TEST_F(SkinIniTest, OtherWindowIdsAreWarnedAbout)
{
    ASSERT_TRUE(Load(c_Windows, false));
    for (const char* id : {"Today", "calendar", "Alarm", "Todo", ""})
    {
        // A new capture for each id, so a warning about one cannot satisfy the check for the next.
        CapturedLog log;
        EXPECT_EQ(m_Skin->CreateWindow(id), nullptr) << id;
        EXPECT_TRUE(log.Contains(wxString::Format("Unable to create window \"%s\".", id))) << log.All();
    }
}

TEST_F(SkinIniTest, TheTooltipWindowHoldsTheBackgroundAndTheList)
{
    ASSERT_TRUE(Load(c_Windows, false));
    ASSERT_TRUE(m_Skin->ReadElements());
    std::unique_ptr<CWindowTooltip> tooltip(m_Skin->CreateTooltip());
    ASSERT_TRUE(tooltip);
    ASSERT_TRUE(tooltip->GetTooltipBackground());
    // The templates have fixed places: the background at index 0 and the list at index 1. The
    // window must hold duplicates of them.
    EXPECT_NE(tooltip->GetTooltipBackground(), m_Skin->GetTooltipItems()[0]);
    CItemList* list = dynamic_cast<CItemList*>(tooltip->GetTooltipList());
    ASSERT_TRUE(list);
    EXPECT_NE(list, m_Skin->GetTooltipItems()[1]);
    // The width limit is taken from the user's settings, not from the skin.
    EXPECT_EQ(list->GetFitWidth(), m_Settings.Model().m_MaxTooltipWidth.m_Value);
    // The background has to come before the list in the item order as well, not just be reachable
    // through its getter.
    EXPECT_EQ(tooltip->GetItems(), (std::vector<CItem*>{tooltip->GetTooltipBackground(), list}));
    // [ToolTip] is empty in this text, so the offset here and the margins below are the reader's
    // defaults.
    EXPECT_EQ(tooltip->GetOffset(), wxPoint(10, 0));
    EXPECT_EQ(tooltip->GetTextMargins(), (std::array<int, 4>{{0, 0, 0, 10}}));
    EXPECT_EQ(tooltip->GetAlphaThreshold(), 64);
}

TEST_F(SkinIniTest, TheAlarmWindowIsMadeWithOrWithoutAMessageBox)
{
    ASSERT_TRUE(Load(c_Windows, false));
    std::unique_ptr<CWindowAlarm> alarm(m_Skin->CreateAlarm());
    ASSERT_TRUE(alarm);
    // With a [MessageBox] section the window gets the alarm templates, compared by id and order.
    EXPECT_EQ(Ids(alarm->GetItems()), Ids(m_Skin->GetAlarmItems()));
    EXPECT_FALSE(alarm->GetItems().empty());

    ASSERT_TRUE(Load("[Background]\n", false));
    std::unique_ptr<CWindowAlarm> empty(m_Skin->CreateAlarm());
    // Unlike CreateTooltip, which gives null when its items do not fit, CreateAlarm still returns
    // a window when there are no templates; it is just empty.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->GetItems().empty());
}

TEST_F(SkinIniTest, ALoadedSetWithoutTheApplicationsServicesEndsItsWindowsWithItsSkin)
{
    // A precondition of the test: were services installed, the set would not be ending its windows
    // on its own.
    ASSERT_EQ(GetSkinServices(), nullptr);
    ASSERT_TRUE(Load(c_Windows, false));
    ASSERT_TRUE(m_Skin->ReadElements());
    xprobe::Pump();
    // Taken after the pump, so that windows from earlier work that are still waiting to be
    // destroyed are not counted in the base value.
    const size_t frames = wxTopLevelWindows.GetCount();

    auto set = std::make_unique<SkinData>();
    // Ownership passes from the fixture to the set. m_Skin is null from here on, which keeps the
    // fixture from deleting the skin a second time.
    CSkinIni* skin = m_Skin.release();
    set->m_Skins["Old"] = skin;
    for (const char* id : {"Calendar", "Event List", "Todo List"})
        set->m_Windows.push_back(skin->CreateWindow(id));
    set->m_Tooltip = skin->CreateTooltip();
    set->m_Alarm = skin->CreateAlarm();
    for (CWindowContainer* window : set->m_Windows)
        ASSERT_NE(window, nullptr);
    ASSERT_TRUE(set->m_Tooltip && set->m_Alarm);
    // Three windows from the loop, the tooltip and the alarm make five top-level windows.
    EXPECT_EQ(wxTopLevelWindows.GetCount(), frames + 5);

    // Ends the skin and its windows together. The pump after it lets delayed destruction finish
    // before the windows are counted again.
    set.reset();
    xprobe::Pump();
    EXPECT_EQ(wxTopLevelWindows.GetCount(), frames) << "a window outlived the skin it draws with";
}

TEST_F(SkinIniTest, TheTrayIconTakesTheDefaultElement)
{
    ASSERT_TRUE(Load(c_Windows, false));
    ASSERT_TRUE(m_Skin->ReadElements());
    // The text names no tray icon, so both elements checked here are ones the skin provides by
    // default.
    EXPECT_TRUE(m_Skin->CheckElement("default.trayicon"));
    EXPECT_TRUE(m_Skin->CheckElement("default.trayicon.large"));
    CTrayIcon icon(false);
    m_Skin->InitializeTrayIcon(icon);
    EXPECT_EQ(icon.GetElementName(), "default.trayicon.large");
}

// ---- categories ----

TEST_F(SkinIniTest, CategoriesGetTheTextColoursOfTheSkinSettings)
{
    TestCategories categories;
    // Stored under the skin name and the category, and for the text colour alone, so the tooltip
    // colour has to fall back to its default.
    categories.Store("Old", "Work", "Text_color", "10,20,30,255");
    ASSERT_TRUE(Load("[Background]\n[EventList]\nEventListSeparation=4\n", false));

    // With true the call declares the settings the skin offers and builds no appearance, as the
    // check for "Work" below confirms.
    m_Skin->ReadCategories(true);
    const CCustomCategorySettingArray& settings =
        categories.m_Manager.GetAllCategorySettings("Old");
    // Checked first, because the lines below index both entries.
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0]->name, "Text_color");
    EXPECT_EQ(settings[0]->defaultValue, "255,255,255");
    EXPECT_EQ(settings[0]->type, "color");
    EXPECT_EQ(settings[1]->name, "Tooltip_color");
    EXPECT_EQ(settings[1]->defaultValue, "0,0,0");
    EXPECT_FALSE(m_Skin->GetCategoryAppearances().HasAppearance("Work"));

    // Declaring again replaces, never doubles.
    m_Skin->ReadCategories(false);
    EXPECT_EQ(categories.m_Manager.GetAllCategorySettings("Old").size(), 2u);
    // The call with false has also built the appearances, so "Work" now has records made from its
    // stored colour and the defaults.
    const CAppearanceItemArray records = m_Skin->GetCategoryAppearances().FindCategory("Work");
    ASSERT_EQ(records.size(), 3u);
    const struct
    {
        int target;
        const char* color;
    } expected[] = {{16, "0,0,0"}, {2, "10,20,30,255"}, {4, "10,20,30,255"}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(records[i]->target, expected[i].target);
        EXPECT_EQ(records[i]->color, expected[i].color);
        EXPECT_EQ(records[i]->element, "ini.eventlist.item.font");
        EXPECT_EQ(records[i]->align, ALIGN_TOP_LEFT);
    }
    ASSERT_EQ(records[1]->padding.size(), 4u);
    // The last padding value is EventListSeparation=4 from the [EventList] section.
    EXPECT_EQ(records[1]->padding[3], 4);
}
} // namespace
