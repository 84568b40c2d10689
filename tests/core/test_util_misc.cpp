/*
 * Exercises CUtil helpers for identifiers, the random seed file, Base64, numbers, paths, text
 * wrapping and Lua stack dumps. Many tests walk a table of inputs and expected results and stream
 * the input into the message, which tells the failing row. Tests that touch the disk build a
 * FakeCoreServices or a TempFolder as a local object. Those that check or silence the log hold a
 * LogCapture, which changes process-wide wxLog and CLog state until its destructor runs.
 */
#include "Util.h"
#include "Log.h"
#include "CommaLocale.h"
#include "TestSupport.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <lua.hpp>

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
class LogLines : public wxLog
{
public:
    std::vector<wxString> m_Lines;

protected:
    void DoLogText(const wxString& msg) override { m_Lines.push_back(msg); }
};

// Routes the logger into memory; lines come back without their time stamps.
class LogCapture
{
public:
    // The mask is given per capture, so a test can show that a line depends on its level. The old
    // mask is saved before it is overwritten, as c_Mask is shared by the whole process.
    explicit LogCapture(int mask)
    {
        m_SavedMask = CLog::c_Mask;
        CLog::c_Mask = mask;
        m_Log = new LogLines;
        m_Previous = wxLog::SetActiveTarget(m_Log);
        wxLog::EnableLogging(true);
    }
    ~LogCapture()
    {
        // The target returned here is taken to be our own LogLines and is deleted. Captures may
        // therefore be nested but must not overlap: ending an outer one first would free the
        // target of the inner one.
        delete wxLog::SetActiveTarget(m_Previous);
        CLog::c_Mask = m_SavedMask;
    }
    // The lines are kept, so a second call returns them again together with newer ones.
    std::vector<wxString> Lines()
    {
        wxLog::FlushActive();
        std::vector<wxString> lines;
        for (const wxString& line : m_Log->m_Lines)
        {
            // "[h:mm:ss.mmm] text" after the toolkit's own stamp
            const int pos = line.Find("] ");
            // Cuts behind the first "] " and, if there is another, behind that one too. "[a] [b]
            // DEBUG: x" becomes "DEBUG: x", and a line without a stamp stays whole. Expected texts
            // must not hold "] " themselves.
            const wxString rest = pos == wxNOT_FOUND ? line : line.Mid(static_cast<size_t>(pos) + 2);
            const int inner = rest.Find("] ");
            lines.push_back(inner == wxNOT_FOUND ? rest : rest.Mid(static_cast<size_t>(inner) + 2));
        }
        return lines;
    }

private:
    LogLines* m_Log = nullptr;
    wxLog* m_Previous = nullptr;
    int m_SavedMask = 0;
};

// Copies the content into a vector, so that buffers compare byte by byte and a mismatch is printed
// in full.
std::vector<unsigned char> Bytes(const wxMemoryBuffer& buffer)
{
    const unsigned char* data = static_cast<const unsigned char*>(buffer.GetData());
    return std::vector<unsigned char>(data, data + buffer.GetDataLen());
}

// The length comes from size(), so zero bytes inside the text are kept.
wxMemoryBuffer Buffer(const std::string& bytes)
{
    wxMemoryBuffer buffer;
    buffer.AppendData(bytes.data(), bytes.size());
    return buffer;
}


// A zip with one entry, written to the given path.
bool WriteZip(const wxString& path, const wxString& entry, const std::string& content)
{
    wxFFileOutputStream file(path, "wb");
    if (!file.IsOk())
        return false;
    wxZipOutputStream zip(file);
    zip.PutNextEntry(entry);
    zip.Write(content.data(), content.size());
    // The order counts: the zip writes its directory through the file when it closes, so the file
    // may only close after it.
    return zip.Close() && file.Close();
}
} // namespace

TEST(UtilMisc, CreateGuidIsLowerCaseVersion4AndUnique)
{
    // The 4 opening the third group is the version, and [89ab] opening the fourth is the variant,
    // whose top bits are 10. regex_match needs the whole text to fit, so braces or capitals would
    // fail.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        const std::string guid = CUtil::CreateGUID().ToStdString();
        ASSERT_TRUE(std::regex_match(guid, form)) << guid;
        seen.insert(guid);
    }
    // A repeated identifier would collapse in the set and leave fewer than 200.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UtilMisc, RandomSeedIsCreatedOnceAndReadBack)
{
    FakeCoreServices services;
    const wxString path = services.GetPath(PATH_SETTINGS) + "randomseed";

    // With no file yet, reading gives an empty buffer; making a seed is left to CreateRandomSeed.
    EXPECT_EQ(CUtil::GetRandomSeed().GetDataLen(), 0u);

    const wxMemoryBuffer created = CUtil::CreateRandomSeed();
    ASSERT_EQ(created.GetDataLen(), 4u);
    EXPECT_EQ(Bytes(CUtil::GetRandomSeed()), Bytes(created));

    // Read without CUtil, which proves that the file holds the four raw bytes and not just that
    // the two CUtil calls agree.
    const std::string onDisk = ReadFile(path);
    EXPECT_EQ(std::vector<unsigned char>(onDisk.begin(), onDisk.end()), Bytes(created));
    struct stat info;
    ASSERT_EQ(stat(path.utf8_str(), &info), 0);
    // The mask keeps the nine permission bits. A file created with 0666 under a umask of 022 would
    // show 0644 here.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the seed is key material";

    // Nothing but the seed is left in the folder (no stray temporary file).
    wxArrayString files;
    wxDir::GetAllFiles(services.GetPath(PATH_SETTINGS), &files);
    EXPECT_EQ(files.size(), 1u);

    // A new seed replaces the old one.
    const wxMemoryBuffer second = CUtil::CreateRandomSeed();
    ASSERT_EQ(second.GetDataLen(), 4u);
    EXPECT_EQ(Bytes(CUtil::GetRandomSeed()), Bytes(second));
}

TEST(UtilMisc, RandomSeedFilesOfOtherSizes)
{
    FakeCoreServices services;
    const wxString path = services.GetPath(PATH_SETTINGS) + "randomseed";

    // Three bytes are too few for a four-byte seed and give nothing.
    ASSERT_TRUE(WriteFile(path, std::string("\x01\x02\x03", 3)));
    EXPECT_EQ(CUtil::GetRandomSeed().GetDataLen(), 0u);

    // A longer file is accepted and its first four bytes are used. The zero in second place shows
    // that the content is not treated as a C string, which would end there.
    ASSERT_TRUE(WriteFile(path, std::string("\x01\x00\x03\x04\x05\x06", 6)));
    EXPECT_EQ(Bytes(CUtil::GetRandomSeed()), (std::vector<unsigned char>{1, 0, 3, 4}));
}

TEST(UtilMisc, RandomSeedInAnUnwritableFolderGivesNothing)
{
    // Takes whatever the failed write logs. It is declared before the services and so outlives
    // them.
    LogCapture log(0x8007);
    FakeCoreServices services;
    // A settings folder below a plain file cannot be written, not even by root.
    ASSERT_TRUE(WriteFile(services.m_Root.File("plain"), "x"));
    services.m_Folders.m_Settings = services.m_Root.File("plain/settings/");

    EXPECT_EQ(CUtil::CreateRandomSeed().GetDataLen(), 0u);
    EXPECT_EQ(CUtil::GetRandomSeed().GetDataLen(), 0u);
    EXPECT_FALSE(wxFileExists(services.m_Root.File("plain/settings/randomseed")));
}

TEST(UtilMisc, RandomSeedWithoutServicesGivesNothing)
{
    // Guards the precondition: services left registered by another test could let the calls below
    // find a folder.
    ASSERT_EQ(GetCoreServices(), nullptr);
    EXPECT_EQ(CUtil::GetRandomSeed().GetDataLen(), 0u);
    EXPECT_EQ(CUtil::CreateRandomSeed().GetDataLen(), 0u);
}

TEST(UtilMisc, Base64OfBuffers)
{
    // One, two and three bytes cover both paddings and none. "M" is 01001101: 010011 is 19, "T";
    // the remaining 01 is filled up to 010000, which is 16, "Q"; two "=" complete the group. The
    // last row has a zero byte and bytes above 0x7F, which C strings or signed characters would
    // spoil.
    const std::pair<std::string, const char*> cases[] = {
        {"", ""},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {std::string("\x00\xff\x10\x80", 4), "AP8QgA=="},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CUtil::BufferToString(Buffer(c.first)), c.second);
        const std::vector<unsigned char> expected(c.first.begin(), c.first.end());
        EXPECT_EQ(Bytes(CUtil::StringToBuffer(c.second)), expected) << c.second;
    }
}

TEST(UtilMisc, Base64OfMalformedTextGivesNoCrash)
{
    // Neither text fills a group of four characters, so nothing comes out. The third text below is
    // four bytes long as UTF-8, one whole group, hence its three bytes.
    EXPECT_EQ(CUtil::StringToBuffer("ab").GetDataLen(), 0u);
    EXPECT_EQ(CUtil::StringToBuffer("=").GetDataLen(), 0u);
    // Characters outside the alphabet (here a non-ASCII one as UTF-8) are
    // decoded as something, never read past the text.
    EXPECT_EQ(CUtil::StringToBuffer(wxString::FromUTF8("\xc3\xa4\xc3\xa4")).GetDataLen(), 3u);
}

TEST(UtilMisc, BitmapTypeByTheEndOfTheName)
{
    // The ending decides, in any case and without needing a dot, so "xpng" counts as PNG, while
    // "jpeg.txt" does not count as JPEG. An ending that is not known, or an empty name, gives
    // wxBITMAP_TYPE_ANY.
    const std::pair<const char*, wxBitmapType> cases[] = {
        {"icon.PNG", wxBITMAP_TYPE_PNG},   {"photo.jpeg", wxBITMAP_TYPE_JPEG},
        {"photo.JPG", wxBITMAP_TYPE_JPEG}, {"a.bmp", wxBITMAP_TYPE_BMP},
        {"fav.ico", wxBITMAP_TYPE_ICO},    {"file.gif", wxBITMAP_TYPE_ANY},
        {"png", wxBITMAP_TYPE_PNG},        {"xpng", wxBITMAP_TYPE_PNG},
        {"", wxBITMAP_TYPE_ANY},           {"jpeg.txt", wxBITMAP_TYPE_ANY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUtil::GetBitmapType(c.first), c.second) << c.first;
}

TEST(UtilMisc, ToDoubleAndFromDoubleUnderAPointLocale)
{
    // Reading stops at the first character that does not belong to the number, so "2.5px" is 2.5.
    // Text without a number gives 0, the same as "0".
    const std::pair<const char*, double> cases[] = {
        {"0.5", 0.5}, {"1.25", 1.25}, {"-3", -3.0}, {"", 0.0}, {"abc", 0.0}, {"2.5px", 2.5}, {"0", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CUtil::ToDouble(c.first), c.second) << c.first;
    // Without a second argument the number is written in the manner of %g, with no trailing zeros
    // and an exponent for small values. The second argument fixes the count of decimals.
    EXPECT_EQ(CUtil::FromDouble(0.5), "0.5");
    EXPECT_EQ(CUtil::FromDouble(1.0), "1");
    EXPECT_EQ(CUtil::FromDouble(-1.5e-7), "-1.5e-07");
    EXPECT_EQ(CUtil::FromDouble(22.5, 6), "22.500000");
}

TEST(UtilMisc, ToDoubleAndFromDoubleUnderACommaLocale)
{
    CommaLocale locale;
    // Without a comma locale in force the rows below would show nothing new, so the test stops
    // here instead of passing.
    ASSERT_TRUE(locale.Ok()) << CommaLocale::Missing();
    // Read and written the same as under any other locale.
    const std::pair<const char*, double> cases[] = {
        {"0.5", 0.5}, {"0,5", 0.5}, {"1,5", 1.5}, {"22.5", 22.5}, {"-3.25", -3.25}, {"2.5px", 2.5}, {"", 0.0},
    };
    // Both decimal signs are read, "0,5" as well as "0.5", so text from either kind of locale is
    // understood.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CUtil::ToDouble(c.first), c.second) << c.first;
    // The point is written even here, where printf would put a comma.
    EXPECT_EQ(CUtil::FromDouble(1.5), "1.5");
    EXPECT_EQ(CUtil::FromDouble(0.125), "0.125");
    EXPECT_DOUBLE_EQ(CUtil::ToDouble(CUtil::FromDouble(22.5)), 22.5);
    EXPECT_EQ(CUtil::FromDouble(22.5, 6), "22.500000");
    EXPECT_EQ(CUtil::FromDouble(-0.25, 2), "-0.25");
}

TEST(UtilMisc, ToLongTakesLeadingDigitsOnly)
{
    // Leading white space is skipped and digits are taken up to the first other character, so
    // "3.9" is 3. A sign is no digit: "-5" and "+5" give the second argument, -1, just as text
    // without a number does. Too many digits stop at the largest 64-bit value instead of wrapping.
    const std::pair<const char*, long> cases[] = {
        {" 42px", 42},
        {"-5", -1},
        {"", -1},
        {"+5", -1},
        {"   ", -1},
        {"007", 7},
        {"3.9", 3},
        {"x1", -1},
        {"0", 0},
        {"\t12", 12},
        {"99999999999999999999999", 9223372036854775807L},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUtil::ToLong(c.first, -1), c.second) << c.first;
}

TEST(UtilMisc, IniKeysCarryNoSlash)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/c", "a_#FS#_b_#FS#_c"},
        {"", ""},
        {"no-slash", "no-slash"},
        {"//", "_#FS#__#FS#_"},
        {"http://host/uid@x", "http:_#FS#__#FS#_host_#FS#_uid@x"},
    };
    // Decoding is checked on the same row, so a slash that was lost or doubled on the way would
    // show.
    for (const auto& c : cases)
    {
        EXPECT_EQ(CUtil::EncodeForIni(c.first), c.second);
        EXPECT_EQ(CUtil::DecodeForIni(c.second), c.first);
    }
}

TEST(UtilMisc, EncodePathEscapesWhatAUriCannotHold)
{
    // Slashes stay, while characters with a meaning in a URI are escaped. A bare "#" would start
    // the fragment and "?" a query. "%" has to become %25, or "p%41q" would be decoded to "pAq".
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/share/app/resources.zrc", "/usr/share/app/resources.zrc"},
        {"/tmp/a b/c.zrc", "/tmp/a%20b/c.zrc"},
        {"/tmp/[x]/c", "/tmp/%5Bx%5D/c"},
        {"/tmp/x#y/c", "/tmp/x%23y/c"},
        {"/tmp/p%41q/c", "/tmp/p%2541q/c"},
        {"/tmp/a?b/c", "/tmp/a%3Fb/c"},
    };
    // Hex digits may be written in either case, so %5b and %5B have to compare equal.
    for (const auto& c : cases)
        EXPECT_EQ(CUtil::EncodePath(c.first).Upper(), wxString(c.second).Upper()) << c.first;
    // Other characters are escaped by their UTF-8 bytes: U+00FC is C3 BC and gives two escapes.
    EXPECT_EQ(CUtil::EncodePath(wxString::FromUTF8("/tmp/\xc3\xbc")).Upper(), "/TMP/%C3%BC");
}

TEST(UtilMisc, EncodedPathsOpenThroughTheArchiveFileSystem)
{
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    TempFolder folder;
    // The names after "plain" each hold something that needs escaping. Opening a real file shows
    // that wxWidgets undoes the escapes, which comparing texts cannot.
    const char* names[] = {"plain", "with blank", "hash#mark", "per%41cent", "query?", "\xc3\xbcml"};
    for (const char* name : names)
    {
        const wxString dir = folder.File(wxString::FromUTF8(name)) + "/";
        ASSERT_TRUE(wxFileName::Mkdir(dir, 0700));
        ASSERT_TRUE(WriteZip(dir + "resources.zrc", "res/icons/a.txt", "content"));
        wxFileSystem fs;
        // The part before "#zip:" names the archive and the part after it the entry. A "#" in the
        // folder name must arrive as %23, so that the one before "zip:" remains the separator.
        // OpenFile passes ownership to the caller, hence the unique_ptr.
        std::unique_ptr<wxFSFile> file(
            fs.OpenFile("file:" + CUtil::EncodePath(dir + "resources.zrc") + "#zip:/res/icons/a.txt"));
        ASSERT_TRUE(file) << name;
        char buffer[16] = {};
        // One byte less than the buffer is read, so a zero from the initialiser always ends the
        // text for EXPECT_STREQ.
        file->GetStream()->Read(buffer, sizeof(buffer) - 1);
        EXPECT_STREQ(buffer, "content") << name;
    }
}

TEST(UtilMisc, PathPieces)
{
    // A closing separator of either kind is kept and not doubled; an empty path becomes "/".
    const std::pair<const char*, const char*> separator[] = {
        {"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"C:\\x\\", "C:\\x\\"}, {"", "/"}};
    for (const auto& c : separator)
    {
        // AddPathSeparator changes its argument in place, so each row needs a string of its own.
        wxString path = c.first;
        CUtil::AddPathSeparator(path);
        EXPECT_EQ(path, c.second) << c.first;
    }
    // The result keeps its closing separator, and a name without any gives an empty path.
    const std::pair<const char*, const char*> extract[] = {
        {"/a/b/c.txt", "/a/b/"},        {"a\\b/c", "a\\"}, // the backslash wins over a later "/"
        {"C:\\dir\\file", "C:\\dir\\"}, {"name", ""},      {"", ""}, {"/", "/"},
    };
    for (const auto& c : extract)
        EXPECT_EQ(CUtil::ExtractPath(c.first), c.second) << c.first;

    const wxString exe = CUtil::GetExecutablePath();
    EXPECT_TRUE(wxFileExists(exe)) << exe;
    // This is the name of the test program itself, so renaming the program in the build means
    // changing it here.
    EXPECT_TRUE(exe.EndsWith("core_test_util_misc")) << exe;
}

TEST(UtilMisc, HotkeyNames)
{
    // "Hotkey_" is dropped wherever it stands and the remaining underscores become blanks:
    // "My_Hotkey_Toggle_Hotkey_X" is reduced to "My_Toggle_X" and shown as "My Toggle X".
    EXPECT_EQ(CUtil::FixHotkeyString("Hotkey_A_B"), "A B");
    EXPECT_EQ(CUtil::FixHotkeyString("Hotkey_ShowMonth"), "ShowMonth");
    EXPECT_EQ(CUtil::FixHotkeyString("My_Hotkey_Toggle_Hotkey_X"), "My Toggle X");
    EXPECT_EQ(CUtil::FixHotkeyString(""), "");
}

TEST(UtilMisc, FirstCharOfBitmapFontEntries)
{
    // "U+" and hex digits give a code point: 263A is 8192 + 1536 + 48 + 10 = 9786. "U+" alone and
    // the lower-case "u+41" are plain text and give their first character. A sign, a blank, "0x"
    // or a non-hex letter after "U+" gives 0, and so does a value above 0x10FFFF, the last code
    // point, even one too long for 64 bits.
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"A", 0x41},
        {"U+263A", 9786},
        {"U+263a", 9786},
        {"U+", 'U'},
        {"U+z", 0},
        {"U+-5", 0},
        {"U+ 41", 0},
        {"U+0x41", 0},
        {"u+41", 'u'},
        {"U+41", 0x41},
        {"U+110000", 0},
        {"U+10FFFF", 0x10FFFF},
        {"U+FFFFFFFFFFFFFFFFFFFF41", 0},
        {"xyz", 'x'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(CUtil::GetFirstChar(c.first)), c.second) << c.first;
    // Three UTF-8 bytes form one character, so the result is its code point and not the first
    // byte, 0xE2.
    EXPECT_EQ(static_cast<int>(CUtil::GetFirstChar(wxString::FromUTF8("\xe2\x98\xba!"))), 0x263A);
}

TEST(UtilMisc, ShowMonthIsAnOffsetWhenSignedElseAMonthNumber)
{
    struct Case
    {
        const char* text;
        int month;
        bool absolute;
    };
    // The text is an arithmetic expression, and a sign in front makes its value an offset.
    // "-(0-3)" is 3 and still an offset because of that sign, while "(1+2)*2" is month 6. A value
    // of 0, as from "1-1", is an offset even without a sign, since no month has that number.
    const Case cases[] = {
        {"", 0, false},      {"+1", 1, false},     {"-2", -2, false}, {"+1+1", 2, false},
        {"3*4", 12, true},   {"0", 0, false},      {"12", 12, true},  {"+0", 0, false},
        {"-1-1", -2, false}, {"-(0-3)", 3, false}, {"1-1", 0, false}, {"(1+2)*2", 6, true},
    };
    for (const Case& c : cases)
    {
        // Both outputs start with values the row does not expect, so a call that leaves one
        // untouched fails.
        int month = 99;
        bool absolute = !c.absolute;
        CUtil::ParseShowMonth(c.text, month, absolute);
        EXPECT_EQ(month, c.month) << c.text;
        EXPECT_EQ(absolute, c.absolute) << c.text;
    }
}

TEST(UtilMisc, ShowMonthOfMalformedTextIsTheDisplayedMonth)
{
    // Keeps messages about the bad texts out of the test output; its lines are not checked.
    LogCapture log(0x8007);
    const char* texts[] = {"abc", "+", "-", "1+*", "((", ")"};
    for (const char* text : texts)
    {
        // Again the start values are wrong on purpose: bad text has to write 0 and false, not
        // leave the old values.
        int month = 99;
        bool absolute = true;
        CUtil::ParseShowMonth(text, month, absolute);
        EXPECT_EQ(month, 0) << text;
        EXPECT_FALSE(absolute) << text;
    }
}

TEST(UtilMisc, WrapTextBreaksAtBlanksElseInsideWords)
{
    struct Case
    {
        const char* text;
        int width;
        const char* expected; // "|" stands for a line break
    };
    // A line ends at the last blank within its first width characters, and the break replaces that
    // blank. At width 7 the head is "one two", whose blank is at 3, so the line is "one": the
    // blank right behind the head does not count. A head without a blank is cut at the width. At
    // width 1 the blank in "abc def" is a head of its own, which leaves the empty line.
    const Case cases[] = {
        {"one two three", 9, "one two|three"},
        {"one two three", 7, "one|two|three"},
        {"one two three", 5, "one|two|three"},
        {"abcdefgh", 3, "abc|def|gh"},
        {"short", 5, "short"},
        {"", 3, ""},
        {"ab|cdef", 4, "ab|cdef"}, // an existing break inside the head is used
        {"a b|cdefgh", 5, "a b|cdefg|h"},
        {"abc def", 1, "a|b|c||d|e|f"},
        {"x", 0, "x"}, // widths below 1 leave the text alone
        {"abc", -3, "abc"},
    };
    for (const Case& c : cases)
    {
        wxString text = c.text;
        text.Replace("|", "\n");
        wxString wrapped = CUtil::WrapText(text, c.width);
        wrapped.Replace("\n", "|");
        EXPECT_EQ(wrapped, c.expected) << c.text << " / " << c.width;
    }
}

TEST(UtilMisc, WrapTextOfALongTextDoesNotRecurse)
{
    // A break follows each character but the last: 200000 + 199999 = 399999. One nested call per
    // line could exhaust the stack.
    const wxString text(wxT('x'), 200000);
    const wxString wrapped = CUtil::WrapText(text, 1);
    EXPECT_EQ(wrapped.length(), 400000u - 1);
}

TEST(UtilMisc, DumpLuaStackLogsBottomUpWithNegativeIndices)
{
    lua_State* state = luaL_newstate();
    // Six values are pushed, so the boolean at the bottom has index -6 and the nil on top -1. The
    // table and the nil are logged by type name alone.
    lua_pushboolean(state, 1);
    lua_pushnumber(state, 2.5);
    lua_pushinteger(state, 7);
    lua_pushstring(state, "text");
    lua_newtable(state);
    lua_pushnil(state);
    {
        // The dump logs at debug level, so LOG_DEBUG is added here; the second block leaves it out
        // and expects silence. The braces end this capture before the next one starts.
        LogCapture log(0x8007 | LOG_DEBUG);
        CUtil::DumpLuaStack(state);
        const std::vector<wxString> expected = {
            "DEBUG: Stack size: 6",     "DEBUG: -6 - Boolean: true", "DEBUG: -5 - Number: 2.5",
            "DEBUG: -4 - Number: 7",    "DEBUG: -3 - String: text",  "DEBUG: -2 - Unknown: table",
            "DEBUG: -1 - Unknown: nil",
        };
        EXPECT_EQ(log.Lines(), expected);
    }
    {
        LogCapture log(0x8007);
        CUtil::DumpLuaStack(state);
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_EQ(lua_gettop(state), 6) << "the dump leaves the stack as it was";
    EXPECT_EQ(lua_type(state, -3), LUA_TSTRING);
    // lua_tolstring turns a number into a string in place, so this type shows that the dump did
    // not convert the value on the stack.
    EXPECT_EQ(lua_type(state, -4), LUA_TNUMBER);
    lua_close(state);
}

TEST(UtilMisc, VersionAndWordSize)
{
    // The literal has to follow the program's version number, and the next check holds for 64-bit
    // builds only.
    EXPECT_EQ(CUtil::GetVersionNumber(), "2.20.1");
    EXPECT_TRUE(CUtil::Is64Bit());
}
