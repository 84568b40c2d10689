// The tooltip, alarm and tray icon definitions of XML skins read into the
// tooltip window with its list, the alarm window with its list, and the
// tray icon's element: attributes with their defaults, where the lists go
// among the window's items, which template rows they get, and which tray
// element wins.

#include "CapturedLog.h"
#include "ItemImage.h"
#include "ItemListAlarm.h"
#include "ItemListTooltip.h"
#include "SkinXML.h"
#include "SkinXMLWindows.h"
#include "TrayIcon.h"
#include "WindowAlarm.h"
#include "WindowTestSupport.h"
#include "WindowTooltip.h"
#include "XServerProbe.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Each test writes a small skin file, loads it with a real CSkinXML and asks that reader for the
// tooltip window, the alarm window or the tray icon's element. Load replaces m_Reader, and Tooltip
// and Alarm are Load followed by the matching create call. The window factory is registered in
// Load and taken back in the destructor.
class SkinXmlPresence : public testing::Test
{
protected:
    ~SkinXmlPresence() override
    {
        // The registered pointer refers to m_Factory, so it is cleared before that member is
        // destroyed. The reader is then dropped by hand, not left to member destruction, so that
        // Pump runs with the reader gone but m_Services still alive.
        SetSkinWindowFactory(nullptr);
        m_Reader.reset();
        xprobe::Pump();
    }
    // Loads a skin whose body (inside <skin>) is given.
    CSkinXML& Load(const std::string& body)
    {
        // Registered before any window is asked for, because the reader makes its windows through
        // the registered factory.
        SetSkinWindowFactory(&m_Factory);
        const wxString folder = m_Services.m_Core.GetPath(PATH_SETTINGS) + "Presence";
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        // Every body can refer to the solid "red" and the font "plain" without declaring them. The
        // body follows the elements directly, so it may hold several top-level tags, such as
        // variables and an alarm.
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin version=\"1.0\">\n"
                                 "<elements><solid id=\"red\" color=\"255,0,0,255\"/><font id=\"plain\"/></elements>\n" +
                                 body + "</skin>\n";
        // EXPECT is used here instead of ASSERT because the fatal form returns without a value and
        // doesn't compile in a function that returns a reference.
        EXPECT_TRUE(WriteFile(folder + "/skin.xml", text));
        m_Reader = std::make_unique<CSkinXML>(folder + "/skin.xml", "Presence", false);
        EXPECT_TRUE(m_Reader->LoadSkin(false));
        // LoadSkin only comes first; elements and colors are read in separate steps, and both are
        // done before a caller creates a window.
        m_Reader->ReadElements();
        m_Reader->ReadColors();
        return *m_Reader;
    }
    std::unique_ptr<CWindowTooltip> Tooltip(const std::string& definition)
    {
        Load(definition);
        // The caller owns the window. It is null when the skin has no tooltip definition, so the
        // tests check it before use.
        return std::unique_ptr<CWindowTooltip>(m_Reader->CreateTooltip());
    }
    std::unique_ptr<CWindowAlarm> Alarm(const std::string& definition)
    {
        Load(definition);
        return std::unique_ptr<CWindowAlarm>(m_Reader->CreateAlarm());
    }
    // Returns the four coordinates from COORD_X1 on, which relies on the enumerators of the two
    // corners following one another. On the way it expects the raw texts to be empty: the values
    // of a built-in list come from the margins and not from coordinate attributes.
    static std::vector<wxString> Coordinates(const CItem* item)
    {
        std::vector<wxString> texts;
        for (int i = CItem::COORD_X1; i < CItem::COORD_X1 + 4; ++i)
            texts.push_back(item->GetCoordinate(i));
        for (int i = CItem::COORD_X1; i < CItem::COORD_X1 + 4; ++i)
            EXPECT_EQ(item->GetRawCoordinate(i), "") << i;
        return texts;
    }
    // The items of the window: "list" for the tooltip or alarm list, else
    // their ids.
    static std::vector<wxString> Items(CWindowContainer* window)
    {
        std::vector<wxString> ids;
        // The cast goes to the common base CItemList, so one helper serves the tooltip list and
        // the alarm list. A list's own id is hidden by this, and a test that cares about it has to
        // ask the item.
        for (CItem* item : window->GetItems())
            ids.push_back(dynamic_cast<CItemList*>(item) ? wxString("list") : item->GetID());
        return ids;
    }

    // Declared first and therefore destroyed last, after the factory and the reader that work with
    // these services.
    WindowTestServices m_Services;
    CSkinXMLWindowFactory m_Factory;
    std::unique_ptr<CSkinXML> m_Reader;
};

TEST_F(SkinXmlPresence, TooltipTextMarginsPlaceTheList)
{
    struct Case
    {
        const char* margins;
        std::array<int, 4> expected;
        std::vector<wxString> coordinates;
    };
    // Missing numbers count as 0 and a fifth one is dropped. With "1,2,3,4,5" the margins are
    // 1,2,3,4; left and top go in as they are, while right and bottom turn into -3 and -4 because
    // the second corner is measured from the bottom right. A zero stays "0", without a minus sign.
    // A null entry leaves the attribute out.
    const Case cases[] = {
        {"5,5", {{5, 5, 0, 0}}, {"5", "5", "0", "0"}},
        {"1,2,3,4,5", {{1, 2, 3, 4}}, {"1", "2", "-3", "-4"}},
        {nullptr, {{0, 0, 0, 0}}, {"0", "0", "0", "0"}},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        const std::string margins = c.margins ? std::string(" textmargins=\"") + c.margins + "\"" : "";
        std::unique_ptr<CWindowTooltip> tooltip = Tooltip("<tooltip" + margins + "><header/><item/></tooltip>");
        ASSERT_NE(tooltip, nullptr);
        EXPECT_EQ(tooltip->GetTextMargins(), c.expected) << c.margins;
        CItem* list = tooltip->GetTooltipList();
        ASSERT_NE(dynamic_cast<CItemListTooltip*>(list), nullptr);
        EXPECT_EQ(Coordinates(list), c.coordinates) << c.margins;
        EXPECT_EQ(list->GetOrigin1(), ALIGN_TOP_LEFT);
        EXPECT_EQ(list->GetOrigin2(), ALIGN_BOTTOM_RIGHT);
        // A margin list that is too short or too long is accepted quietly here, and a missing
        // offset isn't reported either.
        EXPECT_FALSE(log.Contains("margins")) << log.All();
        EXPECT_FALSE(log.Contains("offset")) << log.All();
        EXPECT_EQ(tooltip->GetWindowID(), "Tooltip");
        EXPECT_EQ(tooltip->GetSkinSize(), wxSize(-1, -1));
    }
}

TEST_F(SkinXmlPresence, TooltipOffsetThresholdAndWidth)
{
    // Set before the skin is read, since the list takes its fit width from this setting: 321 here
    // must come back from GetFitWidth.
    m_Services.m_Config.m_MaxTooltipWidth.m_Value = 321;
    std::unique_ptr<CWindowTooltip> tooltip = Tooltip("<tooltip offset=\"3,-4\" threshold=\"10\"><item/></tooltip>");
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->GetOffset(), wxPoint(3, -4));
    EXPECT_EQ(tooltip->GetAlphaThreshold(), 10);
    EXPECT_EQ(static_cast<CItemList*>(tooltip->GetTooltipList())->GetFitWidth(), 321);

    // Started after the first tooltip, so the log holds only what the second one causes. An offset
    // needs two numbers; "7" alone gives the message and 0,0, and the threshold left out becomes
    // 64.
    CapturedLog log;
    tooltip = Tooltip("<tooltip offset=\"7\"><item/></tooltip>");
    ASSERT_NE(tooltip, nullptr);
    EXPECT_TRUE(log.Contains("Unable to parse the offset for the tooltip.")) << log.All();
    EXPECT_EQ(tooltip->GetOffset(), wxPoint(0, 0));
    EXPECT_EQ(tooltip->GetAlphaThreshold(), 64);
}

TEST_F(SkinXmlPresence, TooltipItemsAroundTheListAndOneBackground)
{
    // Tags are mixed on purpose, to show what depends on document order. "first" moves to the
    // front although "under" stands before it, and the second background is dropped. The list
    // takes the place of the first template row, the header, so it lands between "under" and
    // "over"; the later item, separator and category add no items to the window.
    std::unique_ptr<CWindowTooltip> tooltip = Tooltip(R"(<tooltip>
        <image id="under" element="red" x="0" y="0" w="5" h="5"/>
        <background id="first" element="red" margins="1,2,3,4"/>
        <header id="heading"><appearance element="plain"/></header>
        <item id="body"><appearance element="plain"/><appearance element="plain"/></item>
        <background id="second" element="red"/>
        <separator element="red" padding="1,1,2,2"/>
        <text id="over" element="plain" text="x" x="0" y="0" w="5" h="5"/>
        <category id="Work"><appearance element="plain"/></category>
      </tooltip>)");
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(Items(tooltip.get()), (std::vector<wxString>{"first", "under", "list", "over"}));
    ASSERT_NE(tooltip->GetTooltipBackground(), nullptr);
    EXPECT_EQ(tooltip->GetTooltipBackground()->GetID(), "first");
    EXPECT_EQ(tooltip->GetTooltipBackground()->GetFrame(), 1);

    CItemList* list = static_cast<CItemList*>(tooltip->GetTooltipList());
    ASSERT_NE(list->GetGroupItem(CItemListTooltip::GROUP_HEADER), nullptr);
    EXPECT_EQ(list->GetGroupItem(CItemListTooltip::GROUP_HEADER)->GetID(), "heading");
    EXPECT_EQ(list->GetGroupItem(CItemListTooltip::GROUP_ITEM)->GetID(), "body");
    // Appearances are kept per group, not per list: the header row brings one and the item row
    // two.
    EXPECT_EQ(list->GetGroupAppearances().GetAppearances(CItemListTooltip::GROUP_HEADER).size(), 1u);
    EXPECT_EQ(list->GetGroupAppearances().GetAppearances(CItemListTooltip::GROUP_ITEM).size(), 2u);
    ASSERT_NE(list->GetSeparator(), nullptr);
    EXPECT_EQ(list->GetSeparatorPadding().size(), 4u);
    // A category's appearance goes to the reader and not to the list, so it is looked up there by
    // the category's id.
    EXPECT_TRUE(m_Reader->GetCategoryAppearances().HasAppearance("Work"));
}

TEST_F(SkinXmlPresence, NoTooltipDefinitionNoWindowAndNoWord)
{
    Load("<window id=\"Calendar\"/>");
    // The log starts after Load, so that only a message from CreateTooltip itself could fill it. A
    // skin without a tooltip is normal and returns null silently, unlike a skin without an alarm.
    CapturedLog log;
    EXPECT_EQ(m_Reader->CreateTooltip(), nullptr);
    EXPECT_EQ(log.All(), "");
}

TEST_F(SkinXmlPresence, AlarmWithItsBuiltInList)
{
    // The list's limit and the window's width are separate: GetFitWidth must give 250 from the
    // settings, although the alarm itself asks for w="300".
    m_Services.m_Config.m_MaxAlarmWidth.m_Value = 250;
    std::unique_ptr<CWindowAlarm> alarm = Alarm(R"(<alarm w="300" minH="40" textmargins="4,5,6">
        <image id="frame" element="red" x="0" y="0" w="5" h="5"/>
        <header id="date"><appearance element="plain"/></header>
        <item id="what"/>
        <separator element="red"/>
      </alarm>)");
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->GetWindowID(), "Alarm");
    EXPECT_EQ(alarm->GetSkinSize().x, 300);
    EXPECT_EQ(Items(alarm.get()), (std::vector<wxString>{"frame", "list"}));
    // The list is second because the header, the first template row, follows the image "frame" in
    // the definition.
    CItemListAlarm* list = dynamic_cast<CItemListAlarm*>(alarm->GetItems()[1]);
    ASSERT_NE(list, nullptr);
    // Three margins are enough. 4 and 5 place the first corner, 6 becomes -6 from the right edge,
    // and the missing bottom margin counts as 0.
    EXPECT_EQ(Coordinates(list), (std::vector<wxString>{"4", "5", "-6", "0"}));
    EXPECT_EQ(list->GetFitWidth(), 250);
    // The alarm list's own groups: headers 1, items 0.
    ASSERT_NE(list->GetGroupItem(CItemListAlarm::GROUP_HEADER), nullptr);
    EXPECT_EQ(list->GetGroupItem(CItemListAlarm::GROUP_HEADER)->GetID(), "date");
    EXPECT_EQ(list->GetGroupItem(CItemListAlarm::GROUP_ITEM)->GetID(), "what");
    EXPECT_EQ(list->GetGroupAppearances().GetAppearances(CItemListAlarm::GROUP_HEADER).size(), 1u);
    EXPECT_NE(list->GetSeparator(), nullptr);
}

TEST_F(SkinXmlPresence, AlarmWithAnAlarmListTagIgnoresItsOwnRows)
{
    CapturedLog log;
    // An alarmlist inside the alarm replaces the built-in list. Its own x1="2" stands where
    // textmargins would have given 9, and its rows "row" and "day" are used instead of "ignored".
    // The separator outside it isn't passed on to it, so the list ends up with none.
    std::unique_ptr<CWindowAlarm> alarm = Alarm(R"(<alarm textmargins="9,9,9,9">
        <header id="ignored"/>
        <alarmlist id="mine" x1="2" y1="3" x2="-2" y2="-3">
          <item id="row"/>
          <header id="day"/>
        </alarmlist>
        <separator element="red"/>
      </alarm>)");
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(Items(alarm.get()), (std::vector<wxString>{"list"}));
    CItemListAlarm* list = dynamic_cast<CItemListAlarm*>(alarm->GetItems()[0]);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetID(), "mine");
    EXPECT_EQ(list->GetCoordinate(CItem::COORD_X1), "2");
    EXPECT_EQ(list->GetGroupItem(CItemListAlarm::GROUP_ITEM)->GetID(), "row");
    EXPECT_EQ(list->GetGroupItem(CItemListAlarm::GROUP_HEADER)->GetID(), "day");
    EXPECT_EQ(list->GetSeparator(), nullptr);
    // The skipped header and separator are still known tags, so they mustn't be reported as
    // unknown items.
    EXPECT_FALSE(log.Contains("Unknown item")) << log.All();
}

TEST_F(SkinXmlPresence, AlarmChildrenSeeTheAlarmSectionsVariables)
{
    // The variable has a general value and one for the section "Alarm". The alarm's own w is
    // resolved with the general one and gives 10, while the w of the image inside is resolved with
    // the section set and gives 77.
    std::unique_ptr<CWindowAlarm> alarm = Alarm(R"(
      <variables>
        <variable name="size" default="10"/>
        <variable name="size" default="77" window="Alarm"/>
      </variables>
      <alarm w="%size%"><image id="pic" element="red" x="0" y="0" w="%size%" h="5"/></alarm>)");
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->GetSkinSize().x, 10);
    ASSERT_EQ(alarm->GetItems().size(), 1u);
    EXPECT_EQ(alarm->GetItems()[0]->GetCoordinate(CItem::COORD_W), "77");
    // The section is state of the reader. It has to be empty again afterwards, or the next window
    // read would see the alarm's variables.
    EXPECT_EQ(m_Reader->GetVariableSection(), "");
}

TEST_F(SkinXmlPresence, NoAlarmDefinitionIsAnError)
{
    CapturedLog log;
    Load("<window id=\"Calendar\"/>");
    EXPECT_EQ(m_Reader->CreateAlarm(), nullptr);
    EXPECT_TRUE(log.Contains("Unable to create the alarm window. The skin doesn't contain such.")) << log.All();
}

TEST_F(SkinXmlPresence, TrayElementChoice)
{
    // B carries the default mark for "MAC", so it can win without being first.
    const std::string offered = "<trayicon element=\"A\"/><trayicon element=\"B\" defaultforos=\"MAC\"/>"
                                "<trayicon element=\"C\"/>";
    struct Case
    {
        std::string definitions;
        const char* choice;
        const char* element;
    };
    // A configured element wins if the skin offers it, as with "C". An empty choice, or "D" which
    // isn't offered, falls back to the element marked "MAC", and without a mark the first
    // definition is taken. In the last case "mac" in small letters doesn't count as the mark, so
    // the first definition wins with its empty name.
    const Case cases[] = {
        {offered, "", "B"},
        {offered, "C", "C"},
        {offered, "D", "B"},
        {"<trayicon element=\"A\"/><trayicon element=\"C\"/>", "", "A"},
        {"<trayicon/><trayicon element=\"B\" defaultforos=\"mac\"/>", "", ""},
    };
    for (const Case& c : cases)
    {
        Load(c.definitions);
        // The choice is stored under the skin's name, which must be the "Presence" that Load gives
        // the reader; under another name it wouldn't apply to this skin.
        m_Services.m_Config.m_TrayIconElement.Set("Presence", wxString(), wxString(c.choice));
        CTrayIcon icon(false);
        m_Reader->InitializeTrayIcon(icon);
        EXPECT_EQ(icon.GetSkin(), m_Reader.get());
        EXPECT_EQ(icon.GetElementName(), c.element) << c.definitions << " / " << c.choice;
        // The built-in tray pictures exist in every skin.
        EXPECT_NE(m_Reader->GetElement("default.trayicon.large"), nullptr);
    }
    // The reader still holds the last case. Its first definition has no element and yet keeps its
    // place as an empty entry, which is why the expected text starts with a comma.
    EXPECT_EQ(m_Reader->ReadTrayIconElements(), wxSplit(",B", ','));
}

TEST_F(SkinXmlPresence, WithoutTrayDefinitionsTheBuiltInPicture)
{
    Load("<window id=\"Calendar\"/>");
    CTrayIcon icon(false);
    m_Reader->InitializeTrayIcon(icon);
    // The built-in name is used only when there is no trayicon tag at all. A tag without an
    // element gives an empty name, as the last case of the test before shows.
    EXPECT_EQ(icon.GetElementName(), "default.trayicon.large");
}
} // namespace
