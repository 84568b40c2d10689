// Damaged settings and state files reach the toolkit's INI parser without
// the lines it asserts on.
#include "ConfigFileText.h"

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Counts the toolkit's assertions for the life of the object.
class AssertCounter
{
public:
    // The toolkit takes a plain function as its handler, so the count is static and shared by all
    // objects. It starts again at 0 with each new one, so two should not be alive at once.
    AssertCounter() : m_Previous(wxSetAssertHandler(&AssertCounter::Count)) { c_Count = 0; }
    ~AssertCounter() { wxSetAssertHandler(m_Previous); }
    int Count() const { return c_Count; }

private:
    static void Count(const wxString&, int, const wxString&, const wxString&, const wxString&) { ++c_Count; }
    static int c_Count;
    wxAssertHandler_t m_Previous;
};
int AssertCounter::c_Count = 0;

std::string Utf8(const wxString& text)
{
    // The conversion goes through a C string and so ends at the first NUL. That suits the values
    // compared below, while the Clean test passes lengths along instead.
    return std::string(text.utf8_str());
}
} // namespace

TEST(ConfigFileText, CleanReadsLinesAsTheParserDoesAndDropsWhatItAssertsOn)
{
    // In "an entry named twice", k=1, "K = 2" and the k=4 under [a] are one entry, since case is
    // ignored and [a] joins [A]. The last line, k=4, stays, and k=3 under [B] is a different
    // entry. In the NUL case the sizes are given because a C string would end at the first NUL:
    // the 21 bytes lose the 4-byte line with the nameless entry, which leaves 17.
    struct Case
    {
        const char* m_What;
        std::string m_Text;
        std::string m_Cleaned;
    } cases[] = {
        {"a bare carriage return ends a line", "a=1\r=hidden\nb=2", "a=1\nb=2\n"},
        {"carriage return and line feed end one line", "[A]\r\nx=1\r\n\r\ny=2\r\n", "[A]\nx=1\n\ny=2\n"},
        {"a carriage return inside a header breaks it", "[Glob\ralSettings]\nx=1\n",
         "[Glob\nalSettings]\nx=1\n"},
        {"entries without a name", "=a\n  \t= b\n \\ =c\nk\\=v=1\n; =comment\n", "k\\=v=1\n; =comment\n"},
        {"a repeated header joins its first block", "[A]\nx=1\n[B]\ny=1\n[A]\nz=2\n",
         "[A]\nx=1\nz=2\n[B]\ny=1\n"},
        {"groups compare by path, ignoring case", "[A]\nx=1\n[/a/]\ny=1\n[B/../A]\nz=1\n[\\A]\nw=1\n",
         "[A]\nx=1\ny=1\nz=1\nw=1\n"},
        {"marks at the start of lines", "k=1\n\xef\xbb\xbf[A]\nx=\xef\xbb\xbf" "2\n",
         "k=1\n[A]\nx=\xef\xbb\xbf" "2\n"},
        {"an entry named twice keeps its last line", "[A]\nk=1\nx=0\nK = 2\n[B]\nk=3\n[a]\nk=4\n",
         "[A]\nx=0\nk=4\n[B]\nk=3\n"},
        {"an immutable entry keeps its first line", "!k=1\nx=0\n k=2\n!=3\n", "!k=1\nx=0\n"},
        {"a dot part joins what follows it", "[A]\nx=1\n[./A]\ny=1\n", "[A]\nx=1\n[./A]\ny=1\n"},
        {"a subgroup is another group", "[A/B]\nx=1\n[A]\ny=1\n[A/B]\nz=1\n", "[A/B]\nx=1\nz=1\n[A]\ny=1\n"},
        {"root headers never clash", "top=1\n[]\nx=1\n[/]\ny=1\n", "top=1\n[]\nx=1\n[/]\ny=1\n"},
        {"an unclosed header is no header", "[A]\nx=1\n[A\ny=1\n", "[A]\nx=1\n[A\ny=1\n"},
        {"an escaped bracket does not close a header", "[A]\nx=1\n[A\\]\ny=1\n", "[A]\nx=1\n[A\\]\ny=1\n"},
        // The parser reads "[A" (no header) and "=" (no name).
        {"a line is read up to a NUL", std::string("[A]\nx=1\n[A\0junk]\n=\0x\n", 21),
         std::string("[A]\nx=1\n[A\0junk]\n", 17)},
    };
    for (const Case& c : cases)
    {
        // The size is passed so that a NUL inside the text does not cut it short.
        const wxString text = wxString::FromUTF8(c.m_Text.data(), c.m_Text.size());
        const wxString cleaned = CConfigFileText::Clean(text);
        const wxScopedCharBuffer bytes = cleaned.utf8_str();
        EXPECT_EQ(std::string(bytes.data(), bytes.length()), c.m_Cleaned) << c.m_What;
    }
}

TEST(ConfigFileText, DamagedTextsParseWithoutAssertionsAndKeepEveryEntry)
{
    // The UTF-16 case has 18 bytes: 2 for the mark and 2 for each of 8 characters, low byte first.
    // Its FC 00 is U+00FC, which is C3 BC in UTF-8. The bytes E9 that are no UTF-8 are expected to
    // come back as the Latin-1 letter, U+00E9.
    struct Case
    {
        const char* m_What;
        std::string m_Bytes;
        const char* m_Key;
        const char* m_Value;
    } cases[] = {
        {"carriage return before an empty name", "[A]\nx=1\r=2\ny=3\n", "/A/y", "3"},
        {"repeated header", "[A]\nx=1\n[B]\ny=1\n[A]\nz=2\n", "/A/z", "2"},
        {"repeated header, first block's entry", "[A]\nx=1\n[B]\ny=1\n[A]\nz=2\n", "/A/x", "1"},
        {"repeated header under another name", "[Dismissed]\nu1=1\n[dismissed]\nu2=2\n", "/Dismissed/u2", "2"},
        {"repeated subgroup", "[A/B]\nx=1\n[C]\n[A/B]\ny=2\n", "/A/B/y", "2"},
        {"UTF-16 with its byte-order mark", std::string("\xff\xfe[\0A\0]\0\n\0k\0=\0\xfc\0\n\0", 18), "/A/k",
         "\xc3\xbc"},
        {"bytes that are no UTF-8", "[A]\nk=\xe9t\xe9\n", "/A/k", "\xc3\xa9t\xc3\xa9"},
        // The toolkit decodes it, but its encoder asserts on it.
        {"a value above U+10FFFF", "[A]\nk=x\xf4\xa4\xab\xa4y\n", "/A/k", "x\xef\xbf\xbdy"},
        // Written back, a second mark would be read as the first.
        {"two byte-order marks", "\xef\xbb\xbf\xef\xbb\xbfk=1\n[A]\nk=2\n", "/k", "1"},
    };
    for (const Case& c : cases)
    {
        // Made before parsing and anew for each case, so one case's assertions are not charged to
        // the next.
        AssertCounter asserts;
        std::unique_ptr<wxFileConfig> config(CConfigFileText::Parse(c.m_Bytes));
        // Ends the test here, as the lines below use the pointer.
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(asserts.Count(), 0) << c.m_What;
        // The fallback "missing" differs from all the expected values, so a lost entry cannot
        // pass.
        EXPECT_EQ(Utf8(config->Read(c.m_Key, "missing")), c.m_Value) << c.m_What;
        // And it can be written back.
        wxMemoryOutputStream out;
        // Saving runs the encoder over every value, which is where a character above U+10FFFF
        // would assert although parsing went well.
        EXPECT_TRUE(config->Save(out, wxConvUTF8)) << c.m_What;
        // The counter was not reset, so this total includes parsing.
        EXPECT_EQ(asserts.Count(), 0) << c.m_What;
    }
}
