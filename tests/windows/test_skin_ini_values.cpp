// The INI skin format's values turned into the skin model's: colours in
// blue-green-red order, alignment codes, number lists, bang commands, image
// strips (which must stay inside the skin's folder) and font texts.
#include "Action.h"
#include "CapturedLog.h"
#include "ElementBitmap.h"
#include "ElementBitmapFont.h"
#include "ElementFont.h"
#include "SkinIni.h"
#include "../skin/SkinTestSupport.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace
{
// The text is read as one hex number whose lowest byte is red, the next green and the third blue,
// with alpha fixed at 255. So "123456" gives red 0x56 = 86, green 0x34 = 52 and blue 0x12 = 18.
// Short texts fill from the red end ("FF" is pure red), and a fourth byte is dropped, as the AA of
// "AABBCCDD". Reading stops at the first character that is no hex digit: "12 34" is 0x12, and
// "xyz" or an empty text is black.
TEST(SkinIniValues, ColoursAreOneHexNumberInBlueGreenRedOrder)
{
    const struct
    {
        const char* text;
        const char* colour;
    } cases[] = {
        {"FF0000", "0,0,255,255"},    {"0000FF", "255,0,0,255"},     {"", "0,0,0,255"},
        {"00FF00", "0,255,0,255"},    {"123456", "86,52,18,255"},    {"ff8000", "0,128,255,255"},
        {"xyz", "0,0,0,255"},         {"0x0000FF", "255,0,0,255"},   {"FF", "255,0,0,255"},
        {"AABBCCDD", "221,204,187,255"}, {"12 34", "18,0,0,255"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSkinIni::ParseColorString(c.text), c.colour) << c.text;
}

// A code is a vertical part (0 top, 16 center, 32 bottom) plus a horizontal part (0 left, 1 right,
// 2 center), so 33 = 32 + 1 is bottom right. Codes that are no such sum, here 3, 4 and -1, fall
// back to top left instead of failing.
TEST(SkinIniValues, AlignCodesMapToAlignments)
{
    const struct
    {
        int code;
        eAlign align;
    } cases[] = {
        {0, ALIGN_TOP_LEFT},          {1, ALIGN_TOP_RIGHT},     {2, ALIGN_TOP_CENTER},
        {16, ALIGN_CENTER_LEFT},      {17, ALIGN_CENTER_RIGHT}, {18, ALIGN_CENTER},
        {32, ALIGN_BOTTOM_LEFT},      {33, ALIGN_BOTTOM_RIGHT}, {34, ALIGN_BOTTOM_CENTER},
        {3, ALIGN_TOP_LEFT},          {-1, ALIGN_TOP_LEFT},     {4, ALIGN_TOP_LEFT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSkinIni::ConvertAlign(c.code), c.align) << c.code;
}

// The second argument fixes the length of the result, so a caller can index that many entries
// whatever the skin's author wrote.
TEST(SkinIniValues, NumberListsAreCutOrFilledWithZeros)
{
    EXPECT_EQ(CSkinIni::ParseNumberList("1,2,3,4", 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(CSkinIni::ParseNumberList("1,2", 4), (std::vector<int>{1, 2, 0, 0}));
    EXPECT_EQ(CSkinIni::ParseNumberList("1,2,3,4,5,6", 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(CSkinIni::ParseNumberList("", 4), (std::vector<int>{0, 0, 0, 0}));
    // A sign and a blank after the comma are both accepted.
    EXPECT_EQ(CSkinIni::ParseNumberList("-5, 7", 2), (std::vector<int>{-5, 7}));
}

TEST(SkinIniValues, BangCommandsBecomeGlobalFunctions)
{
    const struct
    {
        const char* command;
        const char* name;
        std::vector<const char*> arguments;
    } cases[] = {
        {"!VantorelleShowNext 3", "Global_ShowMonth", {"+3"}},
        {"!VantorelleShowNext", "Global_ShowMonth", {"+1"}},
        {"!VantorelleShowPrev 2", "Global_ShowMonth", {"-2"}},
        {"!VantorelleShowPrev", "Global_ShowMonth", {"-1"}},
        {"!VantorelleShowMonth 5", "Global_ShowMonth", {"5"}},
        {"!VantorelleShowMonth", "Global_ShowMonth", {}},
        {"!VantorelleShowCurrent", "Global_ShowMonth", {"0"}},
        {"!VantorelleShow", "Global_ShowWindow", {}},
        {"!VantorelleHide", "Global_HideWindow", {}},
        {"!VantorelleToggle", "Global_ToggleWindow", {}},
        {"!vantorelleshowtodo", "Global_ShowWindow", {"Todo List"}},
        {"!VantorelleHideTodo", "Global_HideWindow", {"Todo List"}},
        {"!VantorelleToggleTodo", "Global_ToggleWindow", {"Todo List"}},
        {"!VantorelleShowEventList", "Global_ShowWindow", {"Event List"}},
        {"!VantorelleHideEventList", "Global_HideWindow", {"Event List"}},
        {"!VantorelleToggleEventList", "Global_ToggleWindow", {"Event List"}},
        {"!VantorelleShowCalendar", "Global_ShowWindow", {"Calendar"}},
        {"!VantorelleHideCalendar", "Global_HideWindow", {"Calendar"}},
        {"!VANTORELLETOGGLECALENDAR", "Global_ToggleWindow", {"Calendar"}},
        {"!VantorelleAbout", "Global_ShowAboutDialog", {}},
        {"!VantorelleEditTodo", "Global_ShowTodoDialog", {}},
        {"!VantorelleAddEvent", "Global_ShowEventDialog", {}},
        // Runs of blanks make no empty words; words beyond those used go.
        {"  !VantorelleShowNext    4   extra", "Global_ShowMonth", {"+4"}},
        {"!VantorelleShowCalendar now please", "Global_ShowWindow", {"Calendar"}},
        {"", "", {}},
        {"    ", "", {}},
    };
    for (const auto& c : cases)
    {
        // A log per case, so that a message from an earlier command can't be taken for this one's.
        CapturedLog log;
        // CreateAction hands over a new object, which the caller has to delete.
        std::unique_ptr<Action> action(CSkinIni::CreateAction(c.command));
        ASSERT_TRUE(action) << c.command;
        EXPECT_EQ(action->m_Name, c.name) << c.command;
        // The sizes must agree before the loop below indexes both lists, hence an ASSERT that ends
        // the test.
        ASSERT_EQ(action->m_Arguments.size(), c.arguments.size()) << c.command;
        for (size_t i = 0; i < c.arguments.size(); ++i)
            EXPECT_EQ(action->m_Arguments[i], c.arguments[i]) << c.command;
        EXPECT_TRUE(action->m_SubstitutedArguments.empty());
        EXPECT_FALSE(log.Contains("Unable to parse")) << c.command;
    }
}

// Names are matched whole: a known command with more letters after it, the bare prefix, or a name
// without its "!" is not recognised. The result is then null, unlike the nameless action a blank
// command gives, so callers have to tell the two apart.
TEST(SkinIniValues, UnknownCommandsAreWarnedAboutAndGiveNoAction)
{
    for (const char* command : {"Execute foo", "!VantorelleShowNextMonth", "VantorelleShow", "!Vantorelle"})
    {
        CapturedLog log;
        EXPECT_EQ(CSkinIni::CreateAction(command), nullptr) << command;
        // The warning quotes the command as written, with its arguments.
        EXPECT_TRUE(log.Contains(wxString::Format("Unable to parse command \"%s\".", command))) << log.All();
    }
}

// A skin file in a temporary folder, and an INI reader over it.
class SkinIniElements : public testing::Test
{
protected:
    // The reader is built before the body below writes "Old.ini", so at that moment the fixture
    // hasn't yet made the file it names.
    SkinIniElements()
        : m_Folder(m_Services.m_Root.Path() + "skins/Old"), m_Settings(m_Services),
          m_Skin(m_Folder + "/Old.ini", "Old")
    {
        // The full flag also makes the missing parents, among them the skin folder itself, which
        // the writes below need.
        wxFileName::Mkdir(m_Folder + "/images", 0700, wxPATH_MKDIR_FULL);
        WriteFile(m_Folder + "/Old.ini", "[Vantorelle]\n");
        // Both pictures are empty files. That is enough here, because the tests look at the
        // properties stored for an element and not at its pixels.
        WriteFile(m_Folder + "/digits.png", "");
        WriteFile(m_Folder + "/images/strip.png", "");
    }

    // The "file" value an element is expected to hold: folder and name are encoded separately and
    // joined by a plain slash.
    wxString Location(const wxString& name) const
    {
        return CUtil::EncodePath(m_Folder) + "/" + CUtil::EncodePath(name);
    }

    // The order of these members matters, since they are built in this order: the folder's path
    // comes from the services, the settings are built on the services, and the reader's path is
    // made from the folder.
    FakeCoreServices m_Services;
    wxString m_Folder;
    TestSettings m_Settings;
    CSkinIni m_Skin;
};

// The image count decides the kind of element. Ten makes a bitmap font for the digits 0 to 9, with
// the third argument as its separation. The other counts tried make a bitmap with that many
// frames, and of these 32 alone marks its first frame to be ignored.
TEST_F(SkinIniElements, TenImagesMakeADigitFontOtherCountsAStrip)
{
    // The blank after the name is trimmed: the stored path below has none.
    ASSERT_TRUE(m_Skin.LoadImage("digits.png ", 10, 2, "digits"));
    CElementBitmapFont* font = dynamic_cast<CElementBitmapFont*>(m_Skin.GetElement("digits"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Get("file"), Location("digits.png"));
    EXPECT_EQ(font->Get("alphabet"), "0123456789");
    EXPECT_EQ(font->Get("separation"), "2");

    const struct
    {
        int count;
        bool ignoreFirst;
    } strips[] = {{1, false}, {4, false}, {32, true}, {31, false}};
    for (const auto& strip : strips)
    {
        const wxString id = wxString::Format("strip%i", strip.count);
        ASSERT_TRUE(m_Skin.LoadImage("images/strip.png", strip.count, 0, id));
        CElement* element = m_Skin.GetElement(id);
        ASSERT_TRUE(element);
        EXPECT_FALSE(dynamic_cast<CElementBitmapFont*>(element));
        CElementBitmap* bitmap = dynamic_cast<CElementBitmap*>(element);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->Get("file"), Location("images/strip.png"));
        EXPECT_EQ(bitmap->Get("frames"), wxString::Format("%i", strip.count));
        EXPECT_EQ(bitmap->GetIgnoreFirstFrame(), strip.ignoreFirst) << strip.count;
    }
}

// Loading under a used id still returns true, so the result doesn't tell whether a new element was
// made. The second picture is dropped with a log message.
TEST_F(SkinIniElements, AnExistingIdKeepsTheFirstElement)
{
    CapturedLog log;
    ASSERT_TRUE(m_Skin.LoadImage("digits.png", 4, 0, "same"));
    EXPECT_TRUE(m_Skin.LoadImage("images/strip.png", 2, 0, "same"));
    EXPECT_EQ(m_Skin.GetElement("same")->Get("file"), Location("digits.png"));
    EXPECT_TRUE(log.Contains("The element already exists \"same\"."));
}

// A name is judged by where it leads and not by whether it contains "..": "images/../digits.png"
// comes back into the skin folder and is accepted, while "images/../../secret.png" climbs one
// level too far. Links are followed, so "up/secret.png" is refused although its text stays inside.
// The file needn't exist: "missing/absent.png" still makes an element.
TEST_F(SkinIniElements, ImageNamesStayInsideTheSkinFolder)
{
    // A file beside the skin folder, and a link inside it that points there.
    WriteFile(m_Services.m_Root.Path() + "skins/secret.png", "");
    // Without the link, "up/secret.png" would be just another absent name inside the folder, so
    // the test can't go on if making it fails.
    ASSERT_EQ(symlink((m_Services.m_Root.Path() + "skins").fn_str(), (m_Folder + "/up").fn_str()), 0);

    const struct
    {
        const char* name;
        bool loaded;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"/etc/passwd", false},
        {"../secret.png", false},
        {"images/../../secret.png", false},
        {"./../secret.png", false},
        {"up/secret.png", false},
        // Nothing expands "~": a folder of that name inside the skin's.
        {"~/secret.png", true},
        {"file:/etc/passwd", true},
        {"images/../digits.png", true},
        {"./digits.png", true},
        {"missing/absent.png", true},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        CapturedLog log;
        // A fresh id each time, because loading under an existing id returns true whatever the
        // name is.
        const wxString id = wxString::Format("image%i", n++);
        EXPECT_EQ(m_Skin.LoadImage(c.name, 1, 0, id), c.loaded) << c.name;
        EXPECT_EQ(m_Skin.CheckElement(id), c.loaded) << c.name;
        // Blank names are refused too, but without the message about the folder.
        const bool named = !wxString(c.name).Trim().empty();
        EXPECT_EQ(log.Contains("lies outside the skin's folder"), named && !c.loaded) << c.name << log.All();
    }
}

// The numbers are counted from the left: the first is the size, the fifth the weight, the sixth
// italic and the seventh underline. A negative size fits three quarters of its amount, cut to a
// whole number, and is scaled after that: -13 gives 9, and at 150 percent 13.5, cut to 13. Weights
// below 400 become 300, 400 to 500 become 400, and 501 becomes 700. Italic and underline count
// when they are exactly 1; a 2 leaves them off.
TEST_F(SkinIniElements, FontTextsGiveSizeWeightStyleAndFace)
{
    const struct
    {
        const char* text;
        int scale;
        const char* size;
        const char* weight;
        const char* style;
        const char* underlined;
        const char* face;
    } cases[] = {
        {"-13/0/0/0/700/1/0/0/0/0/0/0/0/Arial", 100, "9", "700", "93", "0", "Arial"},
        {"-13/0/0/0/700/1/0/0/0/0/0/0/0/Arial", 150, "13", "700", "93", "0", "Arial"},
        {"-16/0/0/0/400/0/1/0/0/0/0/0/0/Liberation Sans", 100, "12", "400", "90", "1", "Liberation Sans"},
        {"10/0/0/0/401/0/0/0/0/0/0/0/0/Sans", 100, "10", "400", "90", "0", "Sans"},
        {"10/0/0/0/501/0/0/0/0/0/0/0/0/Sans", 100, "10", "700", "90", "0", "Sans"},
        {"10/0/0/0/500/0/0/0/0/0/0/0/0/Sans", 100, "10", "400", "90", "0", "Sans"},
        {"10/0/0/0/0/0/0/0/0/0/0/0/0/Sans", 100, "10", "300", "90", "0", "Sans"},
        {"10/0/0/0/399/2/2/0/0/0/0/0/0/Sans", 100, "10", "300", "90", "0", "Sans"},
        // The face is what follows the last "/"; missing numbers stay 0.
        {"12/0/0/0/700/Odd/Face", 100, "12", "700", "90", "0", "Face"},
        {"/Mono", 100, "8", "400", "90", "0", "Mono"},
    };
    for (const auto& c : cases)
    {
        // The scale has to be in the settings before the font is loaded, as it goes into the
        // stored size.
        m_Settings.Model().m_FontScale.Set(wxEmptyString, wxEmptyString, c.scale);
        // A new reader for each case, so that the id "font" is still unused.
        CSkinIni skin(m_Folder + "/Old.ini", "Old");
        ASSERT_TRUE(skin.LoadFont(c.text, "font")) << c.text;
        CElementFont* font = dynamic_cast<CElementFont*>(skin.GetElement("font"));
        ASSERT_TRUE(font) << c.text;
        EXPECT_EQ(font->Get("size"), c.size) << c.text;
        EXPECT_EQ(font->Get("weight"), c.weight) << c.text;
        EXPECT_EQ(font->Get("style"), c.style) << c.text;
        EXPECT_EQ(font->Get("underlined"), c.underlined) << c.text;
        EXPECT_EQ(font->Get("face"), c.face) << c.text;
    }
    m_Settings.Model().m_FontScale.Set(wxEmptyString, wxEmptyString, 100);
}

// The last slash is what separates the face from the numbers, so a text without one is refused
// whole, even if it is just a face name. As nothing is stored, the same id can be tried again for
// the next text.
TEST_F(SkinIniElements, AFontTextWithoutASlashAddsNothing)
{
    for (const char* text : {"", "Arial", "-13 0 0 0 700 Arial"})
    {
        EXPECT_FALSE(m_Skin.LoadFont(text, "font")) << text;
        EXPECT_FALSE(m_Skin.CheckElement("font")) << text;
    }
}
} // namespace
