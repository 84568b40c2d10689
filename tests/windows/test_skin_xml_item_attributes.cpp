// The attributes every item tag shares and those of the image, text and
// clock tags, read from XML snippets into items with their defaults.

#include "../items/ItemTestSupport.h"

#include "CapturedLog.h"
#include "ItemButton.h"
#include "ItemImage.h"
#include "ItemText.h"
#include "ItemTime.h"
#include "SkinXML.h"
#include "SkinXMLItems.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace
{
// An initializer_list is a view that doesn't own its pairs. Those written in a call last until the
// call ends, and those in a table of cases last as long as the table.
typedef std::initializer_list<std::pair<const char*, const char*>> Attributes;

// Builds a lone element, without document or parent, to hand straight to the parse functions. The
// caller owns it, and they get a plain pointer. Values are taken as UTF-8, so a case may hold
// letters beyond ASCII.
std::unique_ptr<wxXmlNode> Node(const char* tag, Attributes attributes)
{
    auto node = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, tag);
    for (const auto& attribute : attributes)
        node->AddAttribute(attribute.first, wxString::FromUTF8(attribute.second));
    return node;
}

// Gives the tests a reader that has loaded no skin and knows one variable, so that a snippet can
// show whether an attribute replaces variables, does sums, or takes its text as it stands.
class ItemAttributes : public ::testing::Test
{
protected:
    // After this "%left%" stands for 25 in the attributes that replace variables.
    void SetUp() override
    {
        m_Reader.CreateVariableValue(wxEmptyString, "left", "25", wxEmptyString, wxEmptyString, "int", false);
        m_Reader.SetVariableSection("Window");
    }

    // Puts the six coordinates into one text, first as evaluated and then as written, so that one
    // comparison also shows which slots stayed empty. A "|" follows each evaluated value and
    // precedes each raw one: "5|0|||20||raw|5|0|||20|" has 5, 0 and 20 in slots 0, 1 and 4, and
    // nothing in slots 2, 3 and 5.
    wxString Coordinates(const CItem& item)
    {
        wxString text;
        for (int i = 0; i < 6; i++)
            text += item.GetCoordinate(i) + "|";
        text += "raw";
        for (int i = 0; i < 6; i++)
            text += "|" + item.GetRawCoordinate(i);
        return text;
    }

    ItemTestEnvironment m_Env;
    // No file is read from this path; the nodes come from Node().
    CSkinXML m_Reader{"/nonexistent/skin.xml", "Test", false};
};

// An x1 that isn't empty selects the corner form, and x, w and origin are then passed over even
// though they are present. Corners that aren't given stay empty.
TEST_F(ItemAttributes, CornerFormWinsOverPositionAndSize)
{
    PlainItem item(&m_Reader, &m_Env.m_Window);
    auto node = Node("image", {{"id", "a"}, {"x1", "10"}, {"x", "50"}, {"w", "7"}, {"y2", "%left%+1"},
                               {"origin1", "CENTER"}, {"origin", "BOTTOM-RIGHT"}});
    CSkinXMLItems::ParseCommonProperties(&m_Reader, node.get(), &item);
    EXPECT_EQ("a", item.GetID());
    // The variable in y2 is replaced but the sum isn't worked out: the item keeps "25+1", and
    // beside it the raw text with the variable's name.
    EXPECT_EQ("10|||25+1|||raw|10|||%left%+1||", Coordinates(item));
    EXPECT_EQ(ALIGN_CENTER, item.GetOrigin1());
    // There is no origin2, so it takes the default; the plain origin doesn't fill in for it.
    EXPECT_EQ(ALIGN_TOP_LEFT, item.GetOrigin2());
}

// Without x1 the single origin sets both origins, and origin1 is passed over. A missing y becomes
// 0, while a missing height stays empty.
TEST_F(ItemAttributes, PositionAndSizeForm)
{
    PlainItem item(&m_Reader, &m_Env.m_Window);
    auto node = Node("image", {{"x", "5"}, {"w", "20"}, {"origin", "BOTTOM-RIGHT"}, {"origin1", "CENTER"}});
    CSkinXMLItems::ParseCommonProperties(&m_Reader, node.get(), &item);
    EXPECT_EQ("5|0|||20||raw|5|0|||20|", Coordinates(item));
    EXPECT_EQ(ALIGN_BOTTOM_RIGHT, item.GetOrigin1());
    EXPECT_EQ(ALIGN_BOTTOM_RIGHT, item.GetOrigin2());

    // An x1 written but empty selects this form too.
    PlainItem other(&m_Reader, &m_Env.m_Window);
    auto blank = Node("image", {{"x1", ""}, {"x", "%left%"}});
    CSkinXMLItems::ParseCommonProperties(&m_Reader, blank.get(), &other);
    EXPECT_EQ("25|0|||||raw|%left%|0||||", Coordinates(other));
}

// "visible" and the parts of "extraarea" are worked out as sums: "2-2" is 0 and hides the item,
// and "1,%left%,2*2,0" becomes 1,25,4,0. An empty "visible" counts as absent, which means shown.
// An "extraarea" with three parts instead of four is dropped whole with a warning, and the area
// stays at zeros.
TEST_F(ItemAttributes, VisibilityZOrderAndExtraArea)
{
    struct Case
    {
        Attributes attributes;
        bool visible;
        int zorder;
        const char* extra;
        bool warned;
    } cases[] = {
        {{}, true, 0, "0,0,0,0", false},
        {{{"visible", "0"}, {"zorder", "3"}, {"extraarea", "1,2,3,4"}}, false, 3, "1,2,3,4", false},
        {{{"visible", ""}, {"zorder", "x"}}, true, 0, "0,0,0,0", false},
        {{{"visible", "2-2"}, {"extraarea", "1,%left%,2*2,0"}}, false, 0, "1,25,4,0", false},
        {{{"extraarea", "1,2,3"}}, true, 0, "0,0,0,0", true},
    };
    for (const Case& c : cases)
    {
        PlainItem item(&m_Reader, &m_Env.m_Window, "box");
        auto node = Node("image", c.attributes);
        // The warning names the item, so the id has to be there for the check below.
        node->AddAttribute("id", "box");
        CapturedLog log;
        CSkinXMLItems::ParseCommonProperties(&m_Reader, node.get(), &item);
        EXPECT_EQ(c.visible, item.IsVisible()) << c.extra;
        EXPECT_EQ(c.zorder, item.GetZOrder()) << c.extra;
        EXPECT_EQ(c.extra, item.Get("extraarea"));
        EXPECT_EQ(c.warned, log.Contains("Unable to parse the extraarea for the item \"box\"."));
    }
}

// An absent attribute and an unreadable one can give different values, so the two must be kept
// apart: "frame" is 0 when absent but 1 for "a", and "maxsizefromimage" is 0 when absent but 1 for
// "x". A readable number for the two size switches turns them on if it is exactly 1, so 2 and 5
// mean off. "frame" and "margins" accept sums, but "alphathreshold" doesn't: "2*3" gives 0.
TEST_F(ItemAttributes, ImageDefaultsAndForms)
{
    CItemImage image(&m_Reader, &m_Env.m_Window);
    auto node = Node("image", {{"id", "i"}, {"element", "pic"}});
    EXPECT_TRUE(CSkinXMLItems::ParseImage(&m_Reader, nullptr, node.get(), &image));
    EXPECT_EQ("STRETCH", image.Get("scaling"));
    EXPECT_EQ("0", image.Get("frame"));
    EXPECT_EQ("0,0,0,0", image.Get("margins"));
    EXPECT_EQ("1", image.Get("minsizefromimage"));
    EXPECT_EQ("0", image.Get("maxsizefromimage"));
    EXPECT_EQ("TOP-LEFT", image.Get("align"));
    EXPECT_EQ("0", image.Get("alphathreshold"));
    EXPECT_EQ("", image.Get("tooltip"));

    struct Case
    {
        Attributes attributes;
        const char* name;
        const char* value;
    } cases[] = {
        {{{"frame", "a"}}, "frame", "1"},
        {{{"frame", "2*2"}}, "frame", "4"},
        {{{"frame", "7"}}, "frame", "7"},
        {{{"maxsizefromimage", "2"}}, "maxsizefromimage", "0"},
        {{{"maxsizefromimage", "1"}}, "maxsizefromimage", "1"},
        {{{"maxsizefromimage", "x"}}, "maxsizefromimage", "1"},
        {{{"minsizefromimage", "0"}}, "minsizefromimage", "0"},
        {{{"minsizefromimage", "5"}}, "minsizefromimage", "0"},
        {{{"alphathreshold", "12"}}, "alphathreshold", "12"},
        {{{"alphathreshold", "2*3"}}, "alphathreshold", "0"},
        {{{"margins", "1,2,3,4"}}, "margins", "1,2,3,4"},
        {{{"margins", "%left%,0,1+1,0"}}, "margins", "25,0,2,0"},
        {{{"scaling", "tile"}}, "scaling", "TILE"},
        {{{"align", "center"}}, "align", "CENTER"},
        {{{"tooltip", "Hi %left%"}}, "tooltip", "Hi 25"},
    };
    for (const Case& c : cases)
    {
        CItemImage item(&m_Reader, &m_Env.m_Window);
        auto snippet = Node("image", c.attributes);
        // An image needs an element to be accepted, so each snippet gets one besides the attribute
        // under test.
        snippet->AddAttribute("element", "pic");
        CSkinXMLItems::ParseImage(&m_Reader, nullptr, snippet.get(), &item);
        EXPECT_EQ(c.value, item.Get(c.name)) << c.name;
    }

    CItemImage item(&m_Reader, &m_Env.m_Window);
    // Values other than the default show that margins with the wrong number of parts leave the old
    // ones alone, and don't reset them to zeros.
    item.Set("margins", "9,9,9,9");
    auto wrong = Node("image", {{"id", "m"}, {"element", "pic"}, {"margins", "1,2"}});
    CapturedLog log;
    CSkinXMLItems::ParseImage(&m_Reader, nullptr, wrong.get(), &item);
    EXPECT_EQ("9,9,9,9", item.Get("margins"));
    EXPECT_TRUE(log.Contains("Unable to parse the margins for the item \"m\"."));
}

// One node is read into two kinds of item, so the difference comes from the item's type and not
// from the tag. The image is refused by the return value alone: unlike a text or a clock without
// an element, it logs no warning.
TEST_F(ItemAttributes, ImagesNeedAnElementButtonsDoNot)
{
    auto node = Node("button", {{"id", "b"}});
    CItemImage image(&m_Reader, &m_Env.m_Window);
    CItemButton button(&m_Reader, &m_Env.m_Window);
    CapturedLog log;
    EXPECT_FALSE(CSkinXMLItems::ParseImage(&m_Reader, nullptr, node.get(), &image));
    EXPECT_TRUE(CSkinXMLItems::ParseImage(&m_Reader, nullptr, node.get(), &button));
    EXPECT_FALSE(log.Contains("WARNING")) << log.All();
}

// Color and link color have separate defaults, so setting one leaves the other as it was. "lines"
// is worked out as a sum, "1+1" giving 2, and falls to 0 when it can't be read.
TEST_F(ItemAttributes, TextDefaults)
{
    CItemText text(&m_Reader, &m_Env.m_Window);
    auto node = Node("text", {{"id", "t"}, {"element", "font"}, {"text", "Hello %left%"}, {"lines", "1+1"},
                              {"effect", "SHADOW"}});
    EXPECT_TRUE(CSkinXMLItems::ParseText(&m_Reader, nullptr, node.get(), &text));
    EXPECT_EQ("font", text.Get("element"));
    EXPECT_EQ("255,255,255,255", text.Get("color"));
    EXPECT_EQ("200,200,200,255", text.Get("linkcolor"));
    EXPECT_EQ("BOTTOM-RIGHT", text.Get("align"));
    EXPECT_EQ("Hello 25", text.Get("text"));
    EXPECT_EQ("2", text.Get("lines"));
    EXPECT_EQ("SHADOW", text.Get("effect"));
    EXPECT_EQ("1,1", text.Get("effectoffset"));
    EXPECT_EQ("0,0,0,255", text.Get("effectcolor"));

    CItemText colored(&m_Reader, &m_Env.m_Window);
    auto other = Node("text", {{"element", "font"}, {"color", "1,2,3,4"}, {"lines", "x"}});
    CSkinXMLItems::ParseText(&m_Reader, nullptr, other.get(), &colored);
    EXPECT_EQ("1,2,3,4", colored.Get("color"));
    EXPECT_EQ("200,200,200,255", colored.Get("linkcolor"));
    EXPECT_EQ("0", colored.Get("lines"));

    CItemText missing(&m_Reader, &m_Env.m_Window);
    auto bare = Node("text", {{"id", "label"}, {"text", "x"}});
    CapturedLog log;
    // The missing element makes the call fail, but the item has already been filled by then, so a
    // caller that gets false holds a partly set item.
    EXPECT_FALSE(CSkinXMLItems::ParseText(&m_Reader, nullptr, bare.get(), &missing));
    EXPECT_TRUE(log.Contains("The text with id \"label\" doesn't have an element."));
    // What was read stays.
    EXPECT_EQ("x", missing.Get("text"));
}

// The update rate isn't an attribute of its own but follows from the format. As with images, a bad
// value isn't always the default: "antialias" is 1 when absent but 0 for "x", whereas "remainder"
// is 60 in both cases.
TEST_F(ItemAttributes, ClockDefaults)
{
    CItemTime clock(&m_Reader, &m_Env.m_Window);
    auto node = Node("time", {{"id", "c"}, {"element", "font"}});
    EXPECT_TRUE(CSkinXMLItems::ParseTime(&m_Reader, nullptr, node.get(), &clock));
    EXPECT_EQ("255,255,255,255", clock.Get("color"));
    EXPECT_EQ("BOTTOM-RIGHT", clock.Get("align"));
    EXPECT_EQ("%X", clock.Get("format"));
    // "%X" shows seconds, so the clock is due again after 1000 ms.
    EXPECT_EQ(1000, clock.GetUpdateRate());
    EXPECT_TRUE(clock.IsLocalZone());
    EXPECT_EQ("", clock.Get("timezone"));
    EXPECT_EQ("1", clock.Get("dst"));
    EXPECT_EQ("60", clock.Get("remainder"));
    EXPECT_EQ("0", clock.Get("cx"));
    EXPECT_EQ("0", clock.Get("cy"));
    EXPECT_EQ("1", clock.Get("antialias"));
    EXPECT_EQ("", clock.Get("showmonth"));
    EXPECT_EQ("NORMAL", clock.Get("effect"));

    CItemTime set(&m_Reader, &m_Env.m_Window);
    auto values = Node("time", {{"element", "hand"}, {"format", "%#d %B"}, {"timezone", "+02:00"}, {"dst", "0"},
                                {"remainder", "3600"}, {"cx", "%left%"}, {"cy", "2*3"}, {"antialias", "x"},
                                {"showmonth", "+1"}, {"align", "CENTER"}, {"effect", "BORDER"}});
    EXPECT_TRUE(CSkinXMLItems::ParseTime(&m_Reader, nullptr, values.get(), &set));
    // The "#" between "%" and its letter is taken out of the stored format.
    EXPECT_EQ("%d %B", set.Get("format"));
    // Day and month names need no update each second, so the rate drops to 60000 ms.
    EXPECT_EQ(60000, set.GetUpdateRate());
    EXPECT_EQ("+02:00", set.Get("timezone"));
    // The offset is in seconds: 2 hours x 3600 = 7200.
    EXPECT_EQ(7200, set.GetTimeZone().GetOffset());
    EXPECT_EQ("0", set.Get("dst"));
    EXPECT_EQ("3600", set.Get("remainder"));
    EXPECT_EQ("25", set.Get("cx"));
    EXPECT_EQ("6", set.Get("cy"));
    EXPECT_EQ("0", set.Get("antialias"));
    EXPECT_EQ("+1", set.Get("showmonth"));
    EXPECT_EQ("CENTER", set.Get("align"));
    EXPECT_EQ("BORDER", set.Get("effect"));

    CItemTime remainder(&m_Reader, &m_Env.m_Window);
    auto letter = Node("time", {{"element", "x"}, {"remainder", "q"}, {"format", "Text"}});
    CSkinXMLItems::ParseTime(&m_Reader, nullptr, letter.get(), &remainder);
    EXPECT_EQ("60", remainder.Get("remainder"));
    // The format "Text" has no time codes, so there is nothing to update and the rate is -1.
    EXPECT_EQ(-1, remainder.GetUpdateRate());

    CItemTime missing(&m_Reader, &m_Env.m_Window);
    auto bare = Node("time", {{"id", "clock9"}});
    CapturedLog log;
    EXPECT_FALSE(CSkinXMLItems::ParseTime(&m_Reader, nullptr, bare.get(), &missing));
    EXPECT_TRUE(log.Contains("The time with id \"clock9\" doesn't have an element."));
}
} // namespace
