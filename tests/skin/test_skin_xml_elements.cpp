// Elements, colours and appearance records read from skin documents: the
// vocabulary's defaults, keyword and number forms, and duplicate ids.
#include "CapturedLog.h"
#include "CommaLocale.h"
#include "Color.h"
#include "ElementBitmap.h"
#include "ElementBitmapFont.h"
#include "SkinTestSupport.h"
#include "SkinXML.h"

#include <wx/sstream.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Every test starts with its own fake services and settings, and builds its skin through Skin(),
// so a change to the settings has to come before the Skin() call that should see it.
class SkinXmlElements : public testing::Test
{
protected:
    SkinXmlElements() : m_Settings(m_Services) {}

    // A folder skin whose skin.xml holds the given definitions.
    std::unique_ptr<CSkinXML> Skin(const std::string& body)
    {
        // The folder name is fixed, so a second call in one test writes its skin.xml to the same
        // place. The checks here are EXPECT_ because the ASSERT_ macros return without a value and
        // can't be used in a function that returns a pointer. A failed step is therefore recorded,
        // but the skin is still handed back.
        const wxString folder = m_Services.GetPath(PATH_SKINS_SETTINGS) + "Blue";
        EXPECT_TRUE(WriteSkinFolder(folder, {{"skin.xml", "<skin version=\"1\">" + body + "</skin>"}}));
        auto skin = std::make_unique<CSkinXML>(folder + "/skin.xml", "Blue", false);
        EXPECT_TRUE(skin->LoadSkin(false));
        EXPECT_TRUE(skin->ReadElements());
        EXPECT_TRUE(skin->ReadColors());
        return skin;
    }

    // Must stay declared before m_Settings: members are constructed in declaration order, and
    // m_Settings receives this object in its constructor.
    FakeCoreServices m_Services;
    TestSettings m_Settings;
};

// One key passed to CElement::Get and the text it should return. The comparison is textual, so
// number formatting counts: a half has to read "0.500000".
struct Expect
{
    const char* m_Key;
    const char* m_Value;
};

// The definition needs a space after its tag name, even with no attributes, as in "<font />".
// Definitions() puts the id at the first space, and without one std::string::insert would throw.
struct ElementCase
{
    const char* m_Definition;
    std::vector<Expect> m_Expected;
};

// Looks elements up by position, so it needs the same list, in the same order, that was given to
// Definitions(). A missing element ends this function only; the calling test carries on.
void CheckElements(CSkinXML& skin, const std::vector<ElementCase>& cases)
{
    int n = 0;
    for (const ElementCase& c : cases)
    {
        CElement* element = skin.GetElement(wxString::Format("e%i", n++));
        ASSERT_NE(element, nullptr) << c.m_Definition;
        for (const Expect& e : c.m_Expected)
            EXPECT_EQ(element->Get(e.m_Key), e.m_Value) << c.m_Definition << " " << e.m_Key;
    }
}

// Joins the cases into one elements block, numbering them from e0. The first case "<solid
// color=...>" becomes "<solid id="e0" color=...>".
std::string Definitions(const std::vector<ElementCase>& cases)
{
    std::string body = "<elements>";
    int n = 0;
    for (const ElementCase& c : cases)
    {
        std::string definition = c.m_Definition;
        // Each definition names its element "eN".
        definition.insert(definition.find(' '), " id=\"e" + std::to_string(n++) + "\"");
        body += definition;
    }
    return body + "</elements>";
}
} // namespace

TEST_F(SkinXmlElements, Bitmaps)
{
    // Frame counts below 1 are raised to 1, text after a number is dropped ("3 frames" gives 3),
    // text with no number gives 0, and sums and products are worked out ("50+10" gives 60). Tag
    // names match in either case.
    const std::vector<ElementCase> cases = {
        {"<bitmap file=\"a.png\"/>", {{"frames", "1"}, {"opacity", "100"}, {"rotate", "0.000000"}}},
        {"<bitmap frames=\"1\"/>", {{"frames", "1"}}},
        {"<bitmap frames=\"0\"/>", {{"frames", "1"}}},
        {"<bitmap frames=\"-3\"/>", {{"frames", "1"}}},
        {"<bitmap frames=\"4\"/>", {{"frames", "4"}}},
        {"<bitmap frames=\"3 frames\"/>", {{"frames", "3"}}},
        {"<bitmap rotate=\"45.5deg\"/>", {{"rotate", "45.500000"}}},
        {"<bitmap rotate=\"left\"/>", {{"rotate", "0.000000"}}},
        {"<bitmap opacity=\"50+10\"/>", {{"opacity", "60"}}},
        {"<bitmap hue=\"0.25*2\" contrast=\"-0.5\"/>", {{"hue", "0.500000"}, {"contrast", "-0.500000"}}},
        {"<BitmapFont file=\"f.png\" separation=\"2*2\" opacity=\"70\"/>",
         {{"separation", "4"}, {"opacity", "70"}}},
        {"<bitmapfont alphabet=\"abc\"/>", {{"alphabet", "abc"}}},
    };
    // These elements carry their own ids in a second block, which leaves the eN numbering of the
    // cases alone.
    std::unique_ptr<CSkinXML> skin =
        Skin(Definitions(cases) + "<elements><bitmap id=\"i1\" ignorefirstframe=\"1\"/>"
                                  "<bitmap id=\"i2\" ignorefirstframe=\"true\"/>"
                                  "<bitmap id=\"loc\" file=\"%L/a b.png\"/></elements>");
    CheckElements(*skin, cases);
    EXPECT_EQ(skin->GetElement("e0")->Get("file"), skin->GetFullPath("a.png"));
    // The attribute counts as set for "1" but not for the word "true".
    EXPECT_TRUE(static_cast<CElementBitmap*>(skin->GetElement("i1"))->GetIgnoreFirstFrame());
    EXPECT_FALSE(static_cast<CElementBitmap*>(skin->GetElement("i2"))->GetIgnoreFirstFrame());
    EXPECT_EQ(skin->GetElement("loc")->Get("file"), skin->GetFullPath("%L/a b.png"));
    // e10 is the eleventh case, the mixed-case BitmapFont. Adding a case above it shifts the
    // number.
    EXPECT_NE(dynamic_cast<CElementBitmapFont*>(skin->GetElement("e10")), nullptr);
}

TEST_F(SkinXmlElements, NumbersReadTheSameUnderADecimalCommaLocale)
{
    // Has to exist before the skin is read and last through the checks, because both directions
    // are at stake: a locale-bound parser would stop at the point and read 22.5 as 22, and a
    // locale-bound formatter would write a comma.
    CommaLocale locale;
    ASSERT_TRUE(locale.Ok()) << CommaLocale::Missing();
    const std::vector<ElementCase> cases = {
        {"<bitmap rotate=\"22.5\" hue=\"0.25\"/>", {{"rotate", "22.500000"}, {"hue", "0.250000"}}},
        {"<bitmap brightness=\"1.5*2\"/>", {{"brightness", "3.000000"}}},
    };
    std::unique_ptr<CSkinXML> skin = Skin(Definitions(cases));
    CheckElements(*skin, cases);
    // Values set by name go the same way.
    skin->GetElement("e0")->Set("rotate", "12.75");
    EXPECT_EQ(skin->GetElement("e0")->Get("rotate"), "12.750000");
}

TEST_F(SkinXmlElements, FontsSolidsAndGradients)
{
    // Expected sizes fit one and a half times the written size, cut to a whole number: 9 gives
    // 13.5, so 13, and 4*3 gives 18. Unknown keywords yield the same numbers as absent attributes
    // (fancy 70, oblique 90, heavy 400). Colour channels left out of a solid become 255, and a
    // fifth is dropped.
    const std::vector<ElementCase> cases = {
        {"<font />",
         {{"size", "15"},
          {"family", "70"},
          {"style", "90"},
          {"weight", "400"},
          {"underlined", "0"},
          {"strikethrough", "0"},
          {"uppercase", "0"},
          {"face", ""}}},
        {"<font size=\"9\"/>", {{"size", "13"}}},
        {"<font size=\"4*3\" uppercase=\"1+1\" facename=\"Liberation Sans\"/>",
         {{"size", "18"}, {"uppercase", "2"}, {"face", "Liberation Sans"}}},
        {"<font family=\"swiss\" style=\"Italic\" weight=\"BOLD\" line=\"underline\"/>",
         {{"family", "74"}, {"style", "93"}, {"weight", "700"}, {"underlined", "1"}}},
        {"<font family=\"teletype\" style=\"slant\" weight=\"light\" line=\"STRIKETHROUGH\"/>",
         {{"family", "76"}, {"style", "94"}, {"weight", "300"}, {"strikethrough", "1"}, {"underlined", "0"}}},
        {"<font family=\"fancy\" style=\"oblique\" weight=\"heavy\" line=\"both\"/>",
         {{"family", "70"}, {"style", "90"}, {"weight", "400"}, {"strikethrough", "0"}, {"underlined", "0"}}},
        {"<solid />", {{"color", "255,255,255,255"}}},
        {"<solid color=\"1,2\"/>", {{"color", "1,2,255,255"}}},
        {"<solid color=\"1,2,3,4,5\" hue=\"0.5\"/>", {{"color", "1,2,3,4"}, {"hue", "0.000000"}}},
        {"<gradient />",
         {{"color1", "0,0,0,255"}, {"color2", "255,255,255,255"}, {"direction", "HORIZONTAL"}}},
        {"<gradient color1=\"9,8,7\" color2=\"1,1,1,1\" direction=\"VERTICAL\"/>",
         {{"color1", "9,8,7,255"}, {"color2", "1,1,1,1"}, {"direction", "VERTICAL"}}},
    };
    std::unique_ptr<CSkinXML> skin = Skin(Definitions(cases));
    CheckElements(*skin, cases);

    // The size follows the user's font scale.
    m_Settings.Model().m_FontScale.Set(wxEmptyString, wxEmptyString, 120);
    // A fresh skin is loaded so that its font is read under the new scale: 10 times 1.5 is 15, and
    // 120 percent of that is 18.
    std::unique_ptr<CSkinXML> scaled = Skin("<elements><font id=\"f\" size=\"10\"/></elements>");
    EXPECT_EQ(scaled->GetElement("f")->Get("size"), "18");
}

TEST_F(SkinXmlElements, FirstElementOfAnIdStaysAndOtherTagsAreSkipped)
{
    // Created before the skin, since the duplicate is reported while the elements are being read.
    CapturedLog log;
    std::unique_ptr<CSkinXML> skin = Skin(R"(<elements>
  <bitmap id="dup" frames="2"/>
  <!-- a comment -->
  <picture id="pic"/>
  <bitmap id="dup" frames="5"/>
</elements>
<group><elements><solid id="later" color="1,2,3"/></elements></group>)");
    EXPECT_EQ(skin->GetElement("dup")->Get("frames"), "2");
    EXPECT_TRUE(log.Contains("The element already exists \"dup\"."));
    EXPECT_FALSE(skin->CheckElement("pic"));
    // An elements block nested inside another tag is read too.
    EXPECT_TRUE(skin->CheckElement("later"));
    // This id isn't in the document above, so CheckElement returning true doesn't prove that the
    // skin itself defined the element.
    EXPECT_TRUE(skin->CheckElement("internal.font.small")) << "the built-in elements follow";
}

TEST_F(SkinXmlElements, Colors)
{
    // Duplicate colours go the opposite way to duplicate elements: here the later definition
    // replaces the earlier one. A missing alpha becomes 255, and a colour with no rgba starts from
    // opaque black.
    std::unique_ptr<CSkinXML> skin = Skin(R"(<colors>
  <color id="plain" rgba="10,20,30"/>
  <color id="dup" rgba="1,1,1"/>
  <color id="dup" rgba="2,2,2,2"/>
  <color id="hueonly" hue="0.5"/>
  <COLOR id="lighter" rgba="100,100,100" brightness="0.25*2"/>
  <colour id="other" rgba="5,5,5"/>
</colors>)");
    EXPECT_EQ(skin->Get("plain", "color"), "10,20,30,255");
    EXPECT_EQ(skin->Get("dup", "color"), "2,2,2,2") << "the last one wins";
    EXPECT_EQ(skin->Get("hueonly", "color"), "0,0,0,255");
    EXPECT_EQ(skin->Get("hueonly", "hue"), "0.500000");
    EXPECT_EQ(skin->Get("lighter", "brightness"), "0.500000");
    // The brightness is already worked into the stored colour. Only the fact of a change is
    // checked, not the exact result.
    EXPECT_NE(skin->Get("lighter", "color"), "100,100,100,255");
    // The "colour" tag isn't read, so the lookup gives the same result as parsing the id itself as
    // a colour.
    EXPECT_EQ(skin->GetColor("other"), CUtil::ParseColor("other"));
}

TEST_F(SkinXmlElements, AppearanceRecords)
{
    std::unique_ptr<CSkinXML> skin = Skin("");
    // Supplies the 7 that %pad% stands for in the padding below.
    skin->CreateVariableValue("", "pad", "7", "", "", "", false);
    wxXmlDocument document;
    wxStringInputStream input(R"(<row>
  <appearance element="only"/>
  <Appearance element="full" target="2+4" window="Main" priority="3" visible="0" showalways="1"
      ignoredefault="1" align="bottom-right" color="textcolor" linkcolor="1,2,3" padding="%pad%,1,2,3,4"
      layer="2" offset="5" indent="4*2" scaling="tile" margins="1,2" effect="shadow" effectcolor="9,9,9"
      effectblur="3"/>
  <appearance element="s2" effect="SHADOW" effectoffset="2"/>
  <appearance element="b" effect="border" effectoffset="3,4,5"/>
  <appearance element="p" padding="5"/>
  <appearance/>
  <text>not an appearance</text>
</row>)");
    ASSERT_TRUE(document.Load(input));

    CapturedLog log;
    // The empty second argument shows up as the "()" in the warning, "DefaultWin" fills in for a
    // missing window, and false drops records that name no element.
    CAppearanceItemArray records = skin->ParseAppearance(document.GetRoot(), "", "DefaultWin", false);
    // Stops the test on a wrong count, because the records are indexed up to 4 below.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_TRUE(log.Contains("WARNING: The appearance node for \"row\" () doesn't have any element."));

    const AppearanceItem* only = records[0];
    EXPECT_EQ(only->element, "only");
    EXPECT_EQ(only->target, -1);
    EXPECT_EQ(only->window, "DefaultWin");
    EXPECT_EQ(only->priority, 0);
    EXPECT_EQ(only->visible, 1);
    EXPECT_EQ(only->showalways, 0);
    EXPECT_EQ(only->ignoredefault, 0);
    EXPECT_EQ(only->layer, 0);
    EXPECT_EQ(only->align, ALIGN_CENTER);
    EXPECT_EQ(only->color, "255,255,255,255");
    EXPECT_EQ(only->linkcolor, "200,200,255,255");
    EXPECT_EQ(only->padding, wxArrayInt(4, 0));
    EXPECT_EQ(only->margins, wxArrayInt(4, 0));
    EXPECT_EQ(only->offset, wxArrayInt(2, 0));
    EXPECT_EQ(only->indent, 0);
    EXPECT_EQ(only->scaling, SCALING_NONE);
    EXPECT_EQ(only->effect, EFFECT_NORMAL);
    EXPECT_EQ(only->effectoffset, wxPoint(0, 0));
    EXPECT_EQ(only->effectcolor, "0,0,0,255");
    EXPECT_EQ(only->effectblur, 0);

    const AppearanceItem* full = records[1];
    EXPECT_EQ(full->target, 6);
    EXPECT_EQ(full->window, "Main");
    EXPECT_EQ(full->priority, 3);
    EXPECT_EQ(full->visible, 0);
    EXPECT_EQ(full->showalways, 1);
    EXPECT_EQ(full->ignoredefault, 1);
    EXPECT_EQ(full->align, ALIGN_BOTTOM_RIGHT);
    // Colours stay as written: a name isn't resolved, and "1,2,3" gains no alpha.
    EXPECT_EQ(full->color, "textcolor");
    EXPECT_EQ(full->linkcolor, "1,2,3");
    // The variable is replaced before the list is split, giving 7,1,2,3; the fifth number is
    // dropped.
    const int padding[] = {7, 1, 2, 3};
    EXPECT_EQ(full->padding, wxArrayInt(padding, padding + 4));
    EXPECT_EQ(full->layer, 2);
    // A short list fills from the front and the rest stays 0.
    const int offset[] = {5, 0};
    EXPECT_EQ(full->offset, wxArrayInt(offset, offset + 2));
    EXPECT_EQ(full->indent, 8);
    EXPECT_EQ(full->scaling, SCALING_TILE);
    const int margins[] = {1, 2, 0, 0};
    EXPECT_EQ(full->margins, wxArrayInt(margins, margins + 4));
    EXPECT_EQ(full->effect, EFFECT_SHADOW);
    // A shadow with no effectoffset gets 1,1 instead of the usual 0,0.
    EXPECT_EQ(full->effectoffset, wxPoint(1, 1));
    EXPECT_EQ(full->effectcolor, "9,9,9");
    EXPECT_EQ(full->effectblur, 3);

    // A given offset replaces the shadow's default as a whole: "2" gives 2,0 and not 2,1.
    EXPECT_EQ(records[2]->effectoffset, wxPoint(2, 0));
    EXPECT_EQ(records[3]->effect, EFFECT_BORDER);
    EXPECT_EQ(records[3]->effectoffset, wxPoint(3, 4));
    const int five[] = {5, 0, 0, 0};
    EXPECT_EQ(records[4]->padding, wxArrayInt(five, five + 4));
    // The caller frees the records. The pointers only and full refer to the same objects, so they
    // mustn't be used after this.
    CAppearanceContainer::DeleteItems(records);

    // Kept without an element when asked; unknown keywords fall back.
    log.Reset();
    wxXmlNode category(wxXML_ELEMENT_NODE, "template");
    // Passing the parent links the node into it, and the parent deletes its children, so this one
    // has to come from new and needs no delete here.
    wxXmlNode* bare = new wxXmlNode(&category, wxXML_ELEMENT_NODE, "appearance");
    bare->AddAttribute("align", "middle");
    bare->AddAttribute("scaling", "huge");
    bare->AddAttribute("effect", "glow");
    records = skin->ParseAppearance(&category, "Work", "", true);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->element, "");
    // An unknown align falls back to top left, unlike a missing one, which gives centre.
    EXPECT_EQ(records[0]->align, ALIGN_TOP_LEFT);
    EXPECT_EQ(records[0]->scaling, SCALING_NONE);
    EXPECT_EQ(records[0]->effect, EFFECT_NORMAL);
    // Keywords are upper-cased before matching, so the log shows MIDDLE for "middle".
    EXPECT_TRUE(log.Contains("Unknown align: MIDDLE"));
    EXPECT_TRUE(log.Contains("Unknown scaling: HUGE"));
    EXPECT_TRUE(log.Contains("Unknown effect: GLOW"));
    CAppearanceContainer::DeleteItems(records);

    // The same node with the flag off: the record is dropped and the warning carries "Work" in its
    // brackets.
    records = skin->ParseAppearance(&category, "Work", "", false);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(log.Contains("The appearance node for \"template\" (Work) doesn't have any element."));
}
