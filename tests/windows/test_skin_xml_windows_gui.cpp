// Window definitions and item tags of an XML skin read into windows and
// items: every tag that exists so far, the reading frame's rules, the window
// attributes with their defaults, window ids and the Today window.
#include "CapturedLog.h"
#include "ItemButton.h"
#include "ItemEdit.h"
#include "ItemGroup.h"
#include "ItemGroupCopy.h"
#include "ItemImage.h"
#include "ItemText.h"
#include "ItemTime.h"
#include "SkinXML.h"
#include "SkinXMLItems.h"
#include "SkinXMLWindows.h"
#include "WindowContainer.h"
#include "WindowTestSupport.h"
#include "XServerProbe.h"

#include <wx/filename.h>
#include <wx/sstream.h>

#include <wx/window.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Makes the array type in which actions hold their arguments from a braced list, so that expected
// arguments can be written in place.
wxArrayString Strings(const std::vector<wxString>& texts)
{
    wxArrayString strings;
    for (const wxString& text : texts)
        strings.Add(text);
    return strings;
}

// The one skin that all tests below load. The raw string needs its own delimiter, because actions
// such as "Global_A()" contain a bracket followed by a quote, which would end a plain raw string.
// The window "Calendar" collects the item tags, including an unknown one and an image without an
// element, while the small windows after it each try attributes of the window itself.
const char* const c_Skin = R"SKIN(<?xml version="1.0" encoding="UTF-8"?>
<skin version="1.0">
  <variables>
    <variable name="count" default="3"/>
    <variable name="width" default="111" window="Sized"/>
  </variables>
  <elements>
    <solid id="red" color="255,0,0,255"/>
    <font id="plain"/>
  </elements>
  <window id="Calendar">
    <image id="first" element="red" x="0" y="0" w="10" h="10"/>
    <mystery id="what"/>
    <IMAGE id="second" element="red" x="10" y="0" w="10" h="10"/>
    <image id="noelement" x="0" y="0" w="5" h="5"/>
    <button id="plainbutton" x="0" y="0" w="5" h="5" action="Global_A()" leftaction="Global_B()"/>
    <group id="outer" x="0" y="0" w="50" h="50">
      <group id="inner" x="0" y="0" w="20" h="20">
        <image id="deep" element="red" x="0" y="0" w="5" h="5"/>
      </group>
      <appearance element="plain"/>
    </group>
    <copygroup id="copies" x="0" y="0" w="30" h="10" xcount="%count%">
      <image id="cell" element="red" x="0" y="0" w="10" h="10"/>
    </copygroup>
    <text id="label" element="plain" text="Hello" x="0" y="20" w="50" h="15"/>
    <time id="clock" element="plain" x="0" y="40" w="50" h="15"/>
    <edit id="search" x="0" y="60" w="80" h="20" infotext="Search" action="Global_Find(#TEXT#)" changeaction="Global_Type(#TEXT#)"/>
    <calendar id="month"/>
    <comment/>
  </window>
  <window id="Sized" w="%width%" h="50+50" minW="10" minH="20" maxW="300" maxH="400" stepW="5" stepH="6"
          threshold="100" oncreate="Global_Created(#WINDOW#)" oninit="Global_Init(#ID#)" resize="BOTH"
          resizemargin="8" updaterate="0"/>
  <window id="EmptyResize" resize=""/>
  <window id="BadResize" resize="DIAGONAL"/>
  <window id="MinusRate" updaterate="-1"/>
  <todaywindow w="99" h="44"><image id="todayimage" element="red" x="0" y="0" w="5" h="5"/></todaywindow>
</skin>
)SKIN";

// SetUp loads the skin once per test, and Create makes windows from it through the reader. The
// windows belong to the test bodies and are destroyed before TearDown drops the reader they were
// made with.
class SkinXmlWindowsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The factory has to be registered before a window is created; without one the reader
        // makes none, as the last part of the Today test shows.
        SetSkinWindowFactory(&m_Factory);
        const wxString folder = m_Services.m_Core.GetPath(PATH_SETTINGS) + "Fixture";
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        // A fatal check is possible here because SetUp returns nothing. If it fails, the test body
        // is skipped and never meets a reader that didn't load.
        ASSERT_TRUE(WriteFile(folder + "/skin.xml", c_Skin));
        m_Reader = std::make_unique<CSkinXML>(folder + "/skin.xml", "Fixture", false);
        ASSERT_TRUE(m_Reader->LoadSkin(false));
        ASSERT_TRUE(m_Reader->ReadElements());
        m_Reader->ReadColors();
    }
    void TearDown() override
    {
        // The global pointer is cleared while m_Factory still exists. The pending events are
        // handled last, after the reader is gone but before the services go.
        SetSkinWindowFactory(nullptr);
        m_Reader.reset();
        xprobe::Pump();
    }

    std::unique_ptr<CWindowContainer> Create(const wxString& id)
    {
        // The caller becomes the owner. The result is null for an id that can't be created.
        return std::unique_ptr<CWindowContainer>(m_Reader->CreateWindow(id));
    }

    // The services come first, so they outlive the factory and the reader declared after them.
    WindowTestServices m_Services;
    CSkinXMLWindowFactory m_Factory;
    std::unique_ptr<CSkinXML> m_Reader;
};

// Reduces items to their ids, so that one comparison covers which items there are and their order.
std::vector<wxString> Ids(const std::vector<CItem*>& items)
{
    std::vector<wxString> ids;
    for (CItem* item : items)
        ids.push_back(item->GetID());
    return ids;
}
} // namespace

TEST_F(SkinXmlWindowsTest, EveryItemTagThatExistsIsReadInDocumentOrder)
{
    // Started before the window is created, as the warnings come up while its items are read.
    CapturedLog log;
    std::unique_ptr<CWindowContainer> window = Create("Calendar");
    ASSERT_NE(nullptr, window);

    // The image without element is left out without a word; the unknown
    // tag is warned about; the comment is skipped quietly.
    EXPECT_EQ((std::vector<wxString>{"first", "second", "plainbutton", "outer", "copies", "label", "clock", "search",
                                     "month"}),
              Ids(window->GetItems()));
    EXPECT_TRUE(log.Contains("WARNING: Unknown item \"mystery\".")) << log.All();
    EXPECT_FALSE(log.Contains("comment")) << log.All();
    EXPECT_FALSE(log.Contains("noelement")) << log.All();

    // The places follow the ids checked above. "mystery", "noelement" and the comment take up no
    // place, so the button is at 2, the outer group at 3 and the edit field at 7. The tag written
    // as IMAGE counts like any other image.
    const std::vector<CItem*>& items = window->GetItems();
    EXPECT_NE(nullptr, dynamic_cast<CItemImage*>(items[0]));
    EXPECT_NE(nullptr, dynamic_cast<CItemButton*>(items[2]));
    EXPECT_NE(nullptr, dynamic_cast<CItemText*>(items[5]));
    EXPECT_NE(nullptr, dynamic_cast<CItemTime*>(items[6]));

    // Groups hold their children; only the outer group is the window's.
    CItemGroup* outer = dynamic_cast<CItemGroup*>(items[3]);
    ASSERT_NE(nullptr, outer);
    ASSERT_EQ(1u, outer->GetItems().size());
    CItemGroup* inner = dynamic_cast<CItemGroup*>(outer->GetItems()[0]);
    ASSERT_NE(nullptr, inner);
    // "deep" belongs to the inner group only, yet the window's FindItem also finds items inside
    // groups, as "inner" shows.
    EXPECT_EQ((std::vector<wxString>{"deep"}), Ids(inner->GetItems()));
    EXPECT_EQ(inner, window->FindItem("inner"));
    EXPECT_EQ(outer, inner->GetParent());

    // The copy group keeps its count text and makes the copies when laid out.
    CItemGroupCopy* copies = dynamic_cast<CItemGroupCopy*>(items[4]);
    ASSERT_NE(nullptr, copies);
    // Before layout there is just the template "cell"; the copies are made by Initialize further
    // down.
    EXPECT_EQ(1u, copies->GetTemplates().size());

    // "leftaction" wins over "action" for the left click.
    CItemButton* button = dynamic_cast<CItemButton*>(items[2]);
    EXPECT_EQ("Global_B()", button->Get("leftaction"));

    CItemEdit* edit = dynamic_cast<CItemEdit*>(items[7]);
    // The info text is separate from the content, so the field starts empty although it has
    // "Search" as its hint. The three colors aren't in the skin and are defaults. "action" and
    // "changeaction" are parsed into a name and arguments, which is why only the part before the
    // bracket is compared.
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ("Search", edit->GetInfoText());
    EXPECT_EQ(wxString(), edit->GetText());
    EXPECT_EQ("0,0,0", edit->GetTextColor());
    EXPECT_EQ("0,0,0", edit->GetInfoColor());
    EXPECT_EQ("255,255,255", edit->GetBgColor());
    ASSERT_NE(nullptr, edit->GetAction());
    EXPECT_EQ("Global_Find", edit->GetAction()->m_Name);
    ASSERT_NE(nullptr, edit->GetUpdateAction());
    EXPECT_EQ("Global_Type", edit->GetUpdateAction()->m_Name);

    // Laid out, the copy group stamps its three copies from the variable.
    ASSERT_TRUE(window->Initialize(false));
    EXPECT_EQ("3", copies->Get("xcount"));
    EXPECT_EQ(3u, copies->GetItems().size());
    EXPECT_EQ(window.get(), edit->GetWindow());
    EXPECT_EQ(edit, window->GetEditItem());
    EXPECT_NE(nullptr, edit->GetField());
    // The reader mustn't keep this window's section, or variables limited to it would reach
    // whatever is read next.
    EXPECT_EQ(wxString(), m_Reader->GetVariableSection());
}

TEST_F(SkinXmlWindowsTest, WindowAttributesAndTheirDefaults)
{
    std::unique_ptr<CWindowContainer> plain = Create("Calendar");
    ASSERT_NE(nullptr, plain);
    // A size of -1 stands for one the skin doesn't give. The step is 1 and not 0 or -1 when
    // nothing is set.
    EXPECT_EQ(wxSize(-1, -1), plain->GetSkinSize());
    EXPECT_EQ(wxSize(-1, -1), plain->GetMinimumSize());
    EXPECT_EQ(wxSize(-1, -1), plain->GetMaximumSize());
    EXPECT_EQ(wxSize(1, 1), plain->GetSizeStep());
    EXPECT_EQ(64, plain->GetAlphaThreshold());
    EXPECT_EQ(3, plain->GetResizeMode());
    EXPECT_EQ(16, plain->GetResizeMargin());
    EXPECT_EQ(-1, plain->GetUpdateRate());
    EXPECT_EQ(nullptr, plain->GetCreateAction());

    // Variables declared for the window take part in its attributes.
    std::unique_ptr<CWindowContainer> sized = Create("Sized");
    ASSERT_NE(nullptr, sized);
    // The width comes from the variable declared for the window "Sized", and the height is the sum
    // 50+50.
    EXPECT_EQ(wxSize(111, 100), sized->GetSkinSize());
    EXPECT_EQ(wxSize(10, 20), sized->GetMinimumSize());
    EXPECT_EQ(wxSize(300, 400), sized->GetMaximumSize());
    EXPECT_EQ(wxSize(5, 6), sized->GetSizeStep());
    EXPECT_EQ(100, sized->GetAlphaThreshold());
    // BOTH reads as 2, while a window without the attribute has 3, so the value here really comes
    // from the skin.
    EXPECT_EQ(2, sized->GetResizeMode());
    EXPECT_EQ(8, sized->GetResizeMargin());
    // An update rate of 0 is a value of its own and mustn't turn into the default of -1.
    EXPECT_EQ(0, sized->GetUpdateRate());
    ASSERT_NE(nullptr, sized->GetCreateAction());
    // #WINDOW# is replaced by the skin's name and the window's id, joined by two colons, while
    // #ID# gives the id alone.
    EXPECT_EQ(Strings({"Fixture::Sized"}),
              sized->GetCreateAction()->m_SubstitutedArguments);
    ASSERT_NE(nullptr, sized->GetInitializeAction());
    EXPECT_EQ(Strings({"Sized"}), sized->GetInitializeAction()->m_SubstitutedArguments);
    EXPECT_EQ(wxString(), m_Reader->GetVariableSection());

    // One log serves both windows, so the check that an empty resize causes no warning has to come
    // before "BadResize" is created, which does cause one. Both windows end with the same default
    // of 3.
    CapturedLog log;
    std::unique_ptr<CWindowContainer> empty = Create("EmptyResize");
    EXPECT_EQ(3, empty->GetResizeMode());
    EXPECT_FALSE(log.Contains("WARNING")) << log.All();
    std::unique_ptr<CWindowContainer> bad = Create("BadResize");
    EXPECT_EQ(3, bad->GetResizeMode());
    EXPECT_TRUE(log.Contains("Unknown resize: DIAGONAL")) << log.All();
    EXPECT_EQ(-1, Create("MinusRate")->GetUpdateRate());
}

TEST_F(SkinXmlWindowsTest, WindowIdsNameTheirDefinition)
{
    struct Case
    {
        const char* id;
        bool made;
        const char* error;
    };
    // A number after the dot makes another window from the same definition, so "Calendar.2" is
    // read from "Calendar". The suffix "x" isn't a number and fails, ids are case-sensitive, and a
    // slash is refused with a message of its own.
    const Case cases[] = {
        {"Calendar", true, nullptr},
        {"Calendar.2", true, nullptr},
        {"Calendar.x", false, "Unable to create a window with id \"Calendar.x\". The skin doesn't contain such."},
        {"calendar", false, "Unable to create a window with id \"calendar\"."},
        {"Cal/endar", false, "Window \"Cal/endar\" cannot be created because its name contains an illegal character."},
    };
    for (const Case& c : cases)
    {
        // A new log for every id, so that an error from one row can't satisfy the check of the
        // next.
        CapturedLog log;
        std::unique_ptr<CWindowContainer> window = Create(c.id);
        EXPECT_EQ(c.made, window != nullptr) << c.id;
        if (window)
        {
            // The window keeps the full id, so "Calendar.2" stays different from "Calendar"
            // although they share a definition.
            EXPECT_EQ(c.id, window->GetWindowID());
        }
        if (c.error)
        {
            EXPECT_TRUE(log.Contains(wxString("ERROR: ") + c.error)) << log.All();
        }
        // This holds after failures too: a refused id must leave no section set in the reader.
        EXPECT_EQ(wxString(), m_Reader->GetVariableSection());
    }
}

TEST_F(SkinXmlWindowsTest, TodayWindowAndMissingFactory)
{
    // The todaywindow tag has no id; the window gets the fixed id "Today".
    std::unique_ptr<CWindowContainer> today(m_Reader->CreateToday());
    ASSERT_NE(nullptr, today);
    EXPECT_EQ("Today", today->GetWindowID());
    EXPECT_EQ(wxSize(99, 44), today->GetSkinSize());
    EXPECT_EQ((std::vector<wxString>{"todayimage"}), Ids(today->GetItems()));

    // Only the registration is taken away. The skin still defines "Calendar", so the null result
    // and the message come from the missing factory alone.
    SetSkinWindowFactory(nullptr);
    CapturedLog log;
    EXPECT_EQ(nullptr, m_Reader->CreateWindow("Calendar"));
    EXPECT_TRUE(log.Contains("no window factory is registered")) << log.All();
}

TEST_F(SkinXmlWindowsTest, ReservedItemTakesTheFirstPlaceholderOfTheWindowsOwnRun)
{
    // There are three placeholders: an item and a header in the window's own run, and an item
    // inside the group. Only the first is replaced by the reserved item. The header adds nothing,
    // and the one in the group must not draw the list into the group.
    wxStringInputStream input(
        "<window><image id=\"a\" element=\"red\" w=\"1\" h=\"1\"/><item/><header/>"
        "<group id=\"g\"><item/></group><image id=\"b\" element=\"red\" w=\"1\" h=\"1\"/></window>");
    wxXmlDocument document(input);
    ASSERT_TRUE(document.IsOk());
    CWindowContainer window("Reserved", m_Reader.get());
    // Any item can be reserved; a plain image stands for the list here. It isn't deleted at the
    // end, as ParseItems puts it among the window's own items.
    CItemImage* reserved = new CItemImage(m_Reader.get(), &window);
    reserved->SetID("list");
    CSkinXMLItems::ParseItems(m_Reader.get(), &window, nullptr, document.GetRoot()->GetChildren(), reserved);
    EXPECT_EQ((std::vector<wxString>{"a", "list", "g", "b"}), Ids(window.GetItems()));
}

TEST_F(SkinXmlWindowsTest, TemplateItemSetsTakeImagesTimesAndTexts)
{
    // The sets of all children named "day" are joined, whatever the case of the tag, and "other"
    // is passed over. The button is dropped as a kind that templates don't take, and the image
    // "none" because it has no element, which leaves i, t and c.
    wxStringInputStream input("<calendar><day><image id=\"i\" element=\"red\"/><button id=\"b\"/>"
                              "<text id=\"t\" element=\"plain\"/></day><other/><DAY><time id=\"c\" element=\"plain\"/>"
                              "<image id=\"none\"/></DAY></calendar>");
    wxXmlDocument document(input);
    ASSERT_TRUE(document.IsOk());
    CWindowContainer window("Templates", m_Reader.get());
    CItemArray items =
        CSkinXMLItems::ReadChildItems(m_Reader.get(), &window, document.GetRoot()->GetChildren(), "day");
    EXPECT_EQ((std::vector<wxString>{"i", "t", "c"}), Ids(items));
    // The window only serves as the context for reading. The items aren't added to it, so it won't
    // delete them.
    EXPECT_TRUE(window.GetItems().empty());
    // The caller owns what ReadChildItems returns, and without this loop the items would leak.
    for (CItem* item : items)
        delete item;
}
