/*
 * Checks how CUtil turns short texts into lists, keywords and colours, and back into text. Many
 * tests run a table through a parser, and several pass the result on to the matching writer to
 * show that the round trip keeps the value. The fixture swaps in a collecting log target for each
 * test, so an unknown keyword is judged by its warning as well as by its fallback value. Reading
 * the warnings empties the collection, and TearDown restores the process-wide log target and mask.
 */
#include "Util.h"
#include "Log.h"

#include <wx/log.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Collects the logger's lines for one test.
class LogLines : public wxLog
{
public:
    std::vector<wxString> m_Lines;

protected:
    void DoLogText(const wxString& msg) override { m_Lines.push_back(msg); }
};

// gtest builds a new fixture object for each test, so lines logged by one test do not reach the
// next.
class UtilTexts : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedMask = CLog::c_Mask;
        CLog::c_Mask = 0x8007;
        // The typed pointer is kept next to the active target because m_Lines cannot be reached
        // through wxLog.
        m_Log = new LogLines;
        m_Previous = wxLog::SetActiveTarget(m_Log);
        wxLog::EnableLogging(true);
    }
    void TearDown() override
    {
        // The call returns the LogLines it replaces, which nothing else frees.
        delete wxLog::SetActiveTarget(m_Previous);
        CLog::c_Mask = m_SavedMask;
    }
    // The warnings logged so far, without the elapsed-time stamps.
    std::vector<wxString> Warnings()
    {
        // wxLog can hold back repeated messages; flushing passes them on before the lines are
        // read.
        wxLog::FlushActive();
        std::vector<wxString> warnings;
        for (const wxString& line : m_Log->m_Lines)
        {
            const int pos = line.Find("WARNING: ");
            if (pos != wxNOT_FOUND)
                warnings.push_back(line.Mid(static_cast<size_t>(pos) + 9));
        }
        // Cleared so that a test can count the warnings of one call at a time.
        m_Log->m_Lines.clear();
        return warnings;
    }

    LogLines* m_Log = nullptr;
    wxLog* m_Previous = nullptr;
    int m_SavedMask = 0;
};

wxArrayInt Ints(std::initializer_list<int> values)
{
    wxArrayInt array;
    for (int v : values)
        array.Add(v);
    return array;
}

// Vectors compare with == and are printed element by element by gtest, which the wx arrays do not
// offer as readily.
std::vector<int> ToVector(const wxArrayInt& array)
{
    return std::vector<int>(array.begin(), array.end());
}

// ToStdString uses the current locale's encoding unless told otherwise, which suits the plain
// ASCII texts here.
std::vector<std::string> ToVector(const wxArrayString& array)
{
    std::vector<std::string> out;
    for (const wxString& s : array)
        out.push_back(s.ToStdString());
    return out;
}

wxArrayString Strings(std::initializer_list<const char*> values)
{
    wxArrayString array;
    for (const char* v : values)
        array.Add(v);
    return array;
}
} // namespace

TEST_F(UtilTexts, ParseIntsReadsEachPieceLikeStrtol)
{
    struct Case
    {
        const char* text;
        wxChar separator;
        std::vector<int> expected;
    };
    // A piece without a number counts as 0, so places are kept: "1,,3" gives 1, 0, 3, and "1,"
    // ends with a 0. Only wholly empty text gives an empty array. In the row with "x9" the letter
    // stops the reading at once, hence the 0. "4,4" split at ";" is one piece, read up to the
    // comma.
    const Case cases[] = {
        {"", ',', {}},
        {"1,2,3", ',', {1, 2, 3}},
        {"5,-3,10", ',', {5, -3, 10}},
        {"1,,3", ',', {1, 0, 3}},
        {"1,", ',', {1, 0}},
        {",", ',', {0, 0}},
        {"7 px", ',', {7}},
        {"  +4, x9 ,-0", ',', {4, 0, 0}},
        {"4;4;4;4", ';', {4, 4, 4, 4}},
        {"4,4", ';', {4}},
        {"abc", ',', {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToVector(CUtil::ParseInts(c.text, c.separator)), c.expected) << c.text;
}

TEST_F(UtilTexts, CreateIntsRoundTripsThroughParseInts)
{
    EXPECT_EQ(CUtil::CreateInts(Ints({5, -3, 10})), "5,-3,10");
    // An empty array gives empty text, which ParseInts reads back as an empty array and not as a
    // single 0.
    EXPECT_EQ(CUtil::CreateInts(Ints({})), "");
    EXPECT_EQ(CUtil::CreateInts(Ints({0})), "0");
    // These are the limits of a 32-bit int. The lowest is written as a difference because the
    // literal 2147483648 does not fit an int.
    const wxArrayInt values = Ints({2147483647, -2147483647 - 1, 0, 42});
    EXPECT_EQ(ToVector(CUtil::ParseInts(CUtil::CreateInts(values), ',')), ToVector(values));
}

TEST_F(UtilTexts, ParseStringsKeepsInnerEmptyPiecesOnlyWhenAsked)
{
    struct Case
    {
        const char* text;
        const wxChar* separators;
        bool keepEmpty;
        std::vector<std::string> expected;
    };
    // The list ends once nothing but separators is left. With keepEmpty, ";a;;b;" therefore keeps
    // the empty pieces in front and in the middle but has none at the end, "a;;" is just "a", and
    // ";;;" gives one empty piece. Each character of the separator text splits on its own, so ",;"
    // cuts at both.
    const Case cases[] = {
        {";a;;b;", wxT(";"), true, {"", "a", "", "b"}},
        {";a;;b;", wxT(";"), false, {"a", "b"}},
        {"", wxT(";"), true, {""}},
        {"", wxT(";"), false, {}},
        {";;;", wxT(";"), true, {""}},
        {"a;;", wxT(";"), true, {"a"}},
        {"cal one; cal two", wxT(";"), true, {"cal one", " cal two"}}, // pieces are not trimmed
        {"a,b;c", wxT(",;"), true, {"a", "b", "c"}},
        {"5,10,,15", wxT(","), true, {"5", "10", "", "15"}},
        // White space separators never give empty pieces.
        {"  a  b ", wxT(" "), true, {"a", "b"}},
        {"", wxT(" "), true, {}},
        // No separators: the whole text is one piece.
        {"a;b", nullptr, true, {"a;b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToVector(CUtil::ParseStrings(c.text, c.separators, c.keepEmpty)), c.expected)
            << "'" << c.text << "' keep=" << c.keepEmpty;
}

TEST_F(UtilTexts, CreateStringsJoinsWithTheSeparator)
{
    // The empty last item leaves a separator at the end, which ParseStrings would not turn back
    // into an item. The round trip below holds for lists that do not end with an empty item.
    EXPECT_EQ(CUtil::CreateStrings(Strings({"Home", "Work", ""}), ';'), "Home;Work;");
    EXPECT_EQ(CUtil::CreateStrings(Strings({"one"}), ','), "one");
    EXPECT_EQ(CUtil::CreateStrings(Strings({}), ';'), "");
    const wxArrayString list = Strings({"Home", "Work", "Birthdays"});
    EXPECT_EQ(ToVector(CUtil::ParseStrings(CUtil::CreateStrings(list, ';'), wxT(";"), true)), ToVector(list));
}

TEST_F(UtilTexts, ConvertStringArrayTakesQuotedItems)
{
    // A blank inside quotes belongs to the item, while one outside becomes the ";" between items.
    // A quote left open runs to the end of the text.
    const std::pair<const char*, const char*> cases[] = {
        {"\"New York\" \"Paris\"", "New York;Paris"},
        {"", ""},
        {"\"one\"", "one"},
        {"bare \"x\"", ";x"}, // unquoted characters are dropped, the blank still separates
        {"\"unclosed", "unclosed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUtil::ConvertStringArray(c.first), c.second) << c.first;
}

TEST_F(UtilTexts, FindFromListIgnoresCase)
{
    // Whole items are compared, so a beginning such as "Hom" does not match.
    const wxArrayString list = Strings({"Home", "Work"});
    EXPECT_TRUE(CUtil::FindFromList("home", list));
    EXPECT_TRUE(CUtil::FindFromList("WORK", list));
    EXPECT_FALSE(CUtil::FindFromList("Hom", list));
    EXPECT_FALSE(CUtil::FindFromList("", list));
    EXPECT_FALSE(CUtil::FindFromList("Home", Strings({})));
}

TEST_F(UtilTexts, AlignKeywordsRoundTripInAnyCase)
{
    const std::pair<eAlign, const char*> table[] = {
        {ALIGN_TOP_LEFT, "TOP-LEFT"},
        {ALIGN_TOP_CENTER, "TOP-CENTER"},
        {ALIGN_TOP_RIGHT, "TOP-RIGHT"},
        {ALIGN_CENTER_LEFT, "CENTER-LEFT"},
        {ALIGN_CENTER, "CENTER"},
        {ALIGN_CENTER_RIGHT, "CENTER-RIGHT"},
        {ALIGN_BOTTOM_LEFT, "BOTTOM-LEFT"},
        {ALIGN_BOTTOM_CENTER, "BOTTOM-CENTER"},
        {ALIGN_BOTTOM_RIGHT, "BOTTOM-RIGHT"},
    };
    // Each row is written, read and read again in lower case, so both directions have to agree on
    // the keyword.
    for (const auto& row : table)
    {
        EXPECT_EQ(CUtil::CreateAlign(row.first), row.second);
        EXPECT_EQ(CUtil::ParseAlign(row.second), row.first);
        EXPECT_EQ(CUtil::ParseAlign(wxString(row.second).Lower()), row.first);
    }
    // Pins the number behind ALIGN_BOTTOM_RIGHT, which the table cannot do as it uses the constant
    // on both sides.
    EXPECT_EQ(CUtil::ParseAlign("Bottom-Right"), 0x400);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(UtilTexts, UnknownKeywordsWarnAndFallBack)
{
    struct Case
    {
        // The parsers differ in their return types, so each is wrapped in a lambda without
        // captures, which converts to this one pointer type.
        int (*parse)(const wxString&);
        const char* text;
        int expected;
        const char* warning;
    };
    // The fallback is 1 for align, 0 for scaling and effect, and 3 for resize. The warning quotes
    // the text in upper case, so "fit" is logged as FIT. Blanks are not trimmed, which makes "
    // both" unknown.
    const Case cases[] = {
        {[](const wxString& t) { return static_cast<int>(CUtil::ParseAlign(t)); }, "BOTTOM_RIGHT", 1,
         "Unknown align: BOTTOM_RIGHT"},
        {[](const wxString& t) { return static_cast<int>(CUtil::ParseAlign(t)); }, "", 1, "Unknown align: "},
        {[](const wxString& t) { return static_cast<int>(CUtil::ParseScaling(t)); }, "fit", 0,
         "Unknown scaling: FIT"},
        {[](const wxString& t) { return static_cast<int>(CUtil::ParseEffect(t)); }, "glow", 0,
         "Unknown effect: GLOW"},
        {[](const wxString& t) { return CUtil::ParseResize(t); }, "", 3, "Unknown resize: "},
        {[](const wxString& t) { return CUtil::ParseResize(t); }, " both", 3, "Unknown resize:  BOTH"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.parse(c.text), c.expected) << c.text;
        const std::vector<wxString> warnings = Warnings();
        // Has to be an ASSERT, since warnings[0] needs an element. The count is one per row
        // because the previous row's lines were cleared.
        ASSERT_EQ(warnings.size(), 1u) << c.text;
        EXPECT_EQ(warnings[0], c.warning);
    }
}

TEST_F(UtilTexts, ScalingEffectAndResizeKeywords)
{
    const std::pair<eScaling, const char*> scaling[] = {{SCALING_NONE, "NONE"},
                                                        {SCALING_STRETCH, "STRETCH"},
                                                        {SCALING_UNIFORM, "UNIFORM"},
                                                        {SCALING_TILE, "TILE"}};
    for (const auto& row : scaling)
    {
        EXPECT_EQ(CUtil::CreateScaling(row.first), row.second);
        EXPECT_EQ(CUtil::ParseScaling(wxString(row.second).Lower()), row.first);
    }
    const std::pair<eEffect, const char*> effects[] = {
        {EFFECT_NORMAL, "NORMAL"}, {EFFECT_SHADOW, "SHADOW"}, {EFFECT_BORDER, "BORDER"}};
    for (const auto& row : effects)
    {
        EXPECT_EQ(CUtil::CreateEffect(row.first), row.second);
        EXPECT_EQ(CUtil::ParseEffect(wxString(row.second).Lower()), row.first);
    }
    // "none" is 3, the same number as the fallback for unknown text. The check for no warnings at
    // the end is what proves that the keyword was recognised.
    const std::pair<int, const char*> resize[] = {
        {0, "vertical"}, {1, "Horizontal"}, {2, "BOTH"}, {3, "none"}};
    for (const auto& row : resize)
        EXPECT_EQ(CUtil::ParseResize(row.second), row.first) << row.second;
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(UtilTexts, UnknownValuesWriteEmptyTextWithWarning)
{
    // The casts force in values without a keyword. Each writer returns empty text and logs the
    // number, and the four warnings are compared together in the order of the calls.
    EXPECT_EQ(CUtil::CreateAlign(static_cast<eAlign>(3)), "");
    EXPECT_EQ(CUtil::CreateAlign(static_cast<eAlign>(0)), "");
    EXPECT_EQ(CUtil::CreateScaling(static_cast<eScaling>(4)), "");
    EXPECT_EQ(CUtil::CreateEffect(static_cast<eEffect>(-1)), "");
    const std::vector<wxString> expected = {"Unknown align: 3", "Unknown align: 0", "Unknown scaling: 4",
                                            "Unknown effect: -1"};
    EXPECT_EQ(Warnings(), expected);
}

TEST_F(UtilTexts, ParseColorFillsMissingNumbersAndCutsToBytes)
{
    struct Case
    {
        const char* text;
        int r, g, b, a;
    };
    // Numbers left out at the end become 255, so "12" is 12,255,255 and opaque. A place that is
    // there but holds no number is 0, as for "x" and the empty piece in "-1,x,,7". Values are cut
    // to their low 8 bits: 300 - 256 = 44, and -1 becomes 255. A fifth number is ignored.
    const Case cases[] = {
        {"255,0,0", 255, 0, 0, 255}, {"255,0,0,128", 255, 0, 0, 128},    {"", 255, 255, 255, 255},
        {"300,0,0", 44, 0, 0, 255},  {"10,20,30,40,50", 10, 20, 30, 40}, {"-1,x,,7", 255, 0, 0, 7},
        {"12", 12, 255, 255, 255},   {"garbage", 0, 255, 255, 255},
    };
    for (const Case& c : cases)
    {
        const wxColour colour = CUtil::ParseColor(c.text);
        EXPECT_EQ(colour.Red(), c.r) << c.text;
        EXPECT_EQ(colour.Green(), c.g) << c.text;
        EXPECT_EQ(colour.Blue(), c.b) << c.text;
        EXPECT_EQ(colour.Alpha(), c.a) << c.text;
    }
}

TEST_F(UtilTexts, CreateColorRoundTrips)
{
    const wxColour colour = CUtil::ParseColor("10,20,30,40,50");
    EXPECT_EQ(CUtil::CreateColor(colour), "10,20,30,40");
    // The second argument is written as the alpha in place of the colour's own, which is 255 here.
    EXPECT_EQ(CUtil::CreateColor(wxColour(1, 2, 3), 77), "1,2,3,77");
    // Four numbers from 0 to 255 come back unchanged. A shorter text would be filled up: "12"
    // would return as "12,255,255,255".
    const char* texts[] = {"0,0,0,0", "255,255,255,255", "1,128,254,3"};
    for (const char* text : texts)
        EXPECT_EQ(CUtil::CreateColor(CUtil::ParseColor(text)), text);
}

TEST_F(UtilTexts, ParseColorWithAlphaKeepsTheFourthNumberWhole)
{
    // This overload passes the fourth number out whole and leaves the colour itself opaque. The
    // start value of -1 would show if the call did not write alpha.
    int alpha = -1;
    wxColour colour = CUtil::ParseColor("1,2,3,300", alpha);
    EXPECT_EQ(alpha, 300);
    EXPECT_EQ(CUtil::CreateColor(colour), "1,2,3,255");

    // alpha still holds 300 from the call before, so the 255 must have been written for the
    // missing number.
    colour = CUtil::ParseColor("1,2,3", alpha);
    EXPECT_EQ(alpha, 255);
    colour = CUtil::ParseColor("", alpha);
    EXPECT_EQ(alpha, 255);
    EXPECT_EQ(CUtil::CreateColor(colour), "255,255,255,255");
    // The colour parts are still cut to bytes, 257 - 256 = 1, while alpha keeps even a negative
    // number.
    colour = CUtil::ParseColor("257,2,3,-4", alpha);
    EXPECT_EQ(alpha, -4);
    EXPECT_EQ(CUtil::CreateColor(colour), "1,2,3,255");
}
