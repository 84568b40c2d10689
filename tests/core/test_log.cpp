#include "Log.h"
#include "LogFile.h"
#include "TestSupport.h"

#include <wx/datetime.h>

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sys/stat.h>

namespace
{
// Routes the logger into a file of a temporary folder for one test and
// gives back what was written.
class LogCapture : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedMask = CLog::c_Mask;
        CLog::c_Mask = 0x8007;
        CLog::Initialize();
        m_Path = m_Folder.File("test.log");
        FILE* file = fopen(m_Path.utf8_str(), "wb");
        ASSERT_NE(file, nullptr);
        m_Previous = wxLog::SetActiveTarget(new CLogStream(file));
        wxLog::EnableLogging(true);
    }
    void TearDown() override
    {
        delete wxLog::SetActiveTarget(m_Previous);
        CLog::c_Mask = m_SavedMask;
    }
    std::string Lines()
    {
        wxLog::FlushActive();
        return ReadFile(m_Path);
    }

    TempFolder m_Folder;
    wxString m_Path;
    wxLog* m_Previous = nullptr;
    int m_SavedMask = 0;
};
} // namespace

TEST_F(LogCapture, LevelsAndPrefixes)
{
    CLog::Error("broken");
    CLog::Warning("careful");
    CLog::Message("hello");
    CLog::Verbose("chatty");
    CLog::Debug("details");
    const std::string text = Lines();

    // The toolkit's formatter puts its own time stamp in front; our part
    // follows it: "[h:mm:ss.mmm] PREFIXtext".
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\[0:00:0\d\.\d{3}\] ERROR: broken\n)")));
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\[0:00:0\d\.\d{3}\] WARNING: careful\n)")));
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\[0:00:0\d\.\d{3}\] hello\n)")));
    EXPECT_EQ(text.find("chatty"), std::string::npos);
    EXPECT_EQ(text.find("details"), std::string::npos);
}

TEST_F(LogCapture, DebugMaskWritesEveryLevel)
{
    CLog::c_Mask |= LOG_VERBOSE | LOG_DEBUG;
    CLog::Verbose("chatty");
    CLog::Debug("details");
    const std::string text = Lines();
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\] chatty\n)")));
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\] DEBUG: details\n)")));
}

TEST_F(LogCapture, FormatTakesWideAndNarrowStrings)
{
    CLog::MessageArgs(L"wide=%s narrow=%S n=%i pct=%%", L"Straße", "abc", 42);
    EXPECT_NE(Lines().find("wide=Straße narrow=abc n=42 pct=%"), std::string::npos);
}

TEST_F(LogCapture, DisabledLevelDoesNotFormat)
{
    // A format that would crash if it were applied: %s with a null pointer is
    // fine for glibc, so use an argument list that cannot match instead and
    // check that nothing is written.
    CLog::DebugArgs(L"%s %s %s", L"a");
    CLog::VerboseArgs(L"%s", L"b");
    EXPECT_EQ(Lines(), "");

    // "%n" stores how much was formatted: untouched when the level is off.
    struct Case
    {
        void (*log)(const wchar_t*, ...);
        int level;
        const char* name;
    };
    const Case cases[] = {{CLog::DebugArgs, LOG_DEBUG, "debug"},
                          {CLog::VerboseArgs, LOG_VERBOSE, "verbose"},
                          {CLog::MessageArgs, LOG_MESSAGE, "message"},
                          {CLog::WarningArgs, LOG_WARNING, "warning"},
                          {CLog::ErrorArgs, LOG_ERROR, "error"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int formatted = -1;
        CLog::c_Mask = 0x8000 | (0x1f & ~c.level);
        c.log(L"abc%n", &formatted);
        EXPECT_EQ(formatted, -1);
        CLog::c_Mask = 0x8000 | c.level;
        c.log(L"abc%n", &formatted);
        EXPECT_EQ(formatted, 3);
    }
}

TEST_F(LogCapture, BadFormatGivesEmptyTextWithPrefix)
{
    // An invalid conversion makes vswprintf fail: the line keeps its prefix.
    CLog::ErrorArgs(L"%ls bad %", L"x");
    const std::string text = Lines();
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\] ERROR: \n)"))) << text;
}

TEST(LogElapsed, HoursAreNotWrapped)
{
    const struct
    {
        int ms;
        const char* text;
    } cases[] = {
        {0, "0:00:00.000"},
        {3042, "0:00:03.042"},
        {90061001, "25:01:01.001"},
        {3599999, "0:59:59.999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLog::FormatElapsed(c.ms), c.text) << c.ms;
}

// Past the 24.8 days that 32 bits of milliseconds hold, and far beyond.
TEST_F(LogCapture, AProgramRunningForWeeksLogsItsTrueElapsedTime)
{
    const struct
    {
        long long days;
        const char* line;
    } cases[] = {
        {25, R"(\[600:00:0\d\.\d{3}\] still here\n)"},
        {400, R"(\[9600:00:0\d\.\d{3}\] still here\n)"},
    };
    for (const auto& c : cases)
    {
        CLog::c_StartTime = wxGetLocalTimeMillis() - wxLongLong(c.days * 24 * 3600000);
        CLog::Message("still here");
        const std::string text = Lines();
        EXPECT_TRUE(std::regex_search(text, std::regex(c.line))) << c.days << "\n" << text;
    }
}

// The log names calendars, files and items: readable by the user alone,
// whatever the mask of new files and whatever mode an older log had.
TEST(LogFile, IsReadableByTheUserAlone)
{
    TempFolder folder;
    const wxString fresh = folder.File("fresh.log");
    const wxString older = folder.File("older.log");
    ASSERT_TRUE(WriteFile(older, "an older run's lines\n"));
    ASSERT_EQ(chmod(older.fn_str(), 0644), 0);
    const mode_t mask = umask(022);
    for (const wxString& path : {fresh, older})
    {
        FILE* file = CLogFile::Open(path);
        ASSERT_NE(file, nullptr) << path;
        fputs("line\n", file);
        fclose(file);
        struct stat info;
        ASSERT_EQ(stat(path.fn_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
        EXPECT_EQ(ReadFile(path), "line\n") << path;
    }
    umask(mask);
    EXPECT_EQ(CLogFile::Open(folder.File("missing/x.log")), nullptr);
}

TEST_F(LogCapture, IcalDateTimeDescription)
{
    icaltimetype date = icaltime_from_string("20240305");
    CLog::DateTime(16, "Start", date); // debug not enabled: nothing
    EXPECT_EQ(Lines(), "");

    CLog::DateTime(4, "Start", date);
    EXPECT_NE(Lines().find("Start Date: 05-03-2024 | Time: 00:00:00 | DST: No | UTC: No | Zone: null"),
              std::string::npos);

    icaltimetype utc = icaltime_from_string("20240305T101112Z");
    CLog::DateTime(4, "U", utc);
    EXPECT_NE(Lines().find("U Date: 05-03-2024 | Time: 10:11:12 | DST: No | UTC: Yes | Zone: UTC"),
              std::string::npos);
}

TEST_F(LogCapture, ToolkitDateTimeDescription)
{
    CLog::DateTime(4, "Bad", wxDateTime(), false);
    CLog::DateTime(4, "Old", wxDateTime(1, wxDateTime::Jan, 1960), true);
    CLog::DateTime(4, "Epoch", wxDateTime(static_cast<time_t>(86400 + 3723)), true);
    const std::string text = Lines();
    EXPECT_NE(text.find("Bad Invalid time"), std::string::npos);
    EXPECT_NE(text.find("Old Invalid time"), std::string::npos);
    EXPECT_NE(text.find("Epoch Ticks: 90123 Date: 02-01-1970 Time: 01:02:03 DST: "), std::string::npos)
        << text;
}

TEST(LogStream, WithoutFileDiscards)
{
    // Nothing may reach the terminal (the toolkit's own targets write to
    // stderr) nor the target that was active before.
    TempFolder folder;
    const wxString earlier = folder.File("earlier.log");
    FILE* file = fopen(earlier.utf8_str(), "wb");
    ASSERT_NE(file, nullptr);
    const bool enabled = wxLog::EnableLogging(true);
    wxLog* previous = wxLog::SetActiveTarget(new CLogStream(file));
    CLog::Error("reached");
    wxLog* before = wxLog::SetActiveTarget(new CLogStream(nullptr));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CLog::Error("nowhere");
    CLog::Message("nowhere either");
    wxLog::FlushActive();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    delete wxLog::SetActiveTarget(before);
    delete wxLog::SetActiveTarget(previous);
    wxLog::EnableLogging(enabled);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    const std::string text = ReadFile(earlier);
    EXPECT_NE(text.find("ERROR: reached"), std::string::npos) << text;
    EXPECT_EQ(text.find("nowhere"), std::string::npos) << text;
}
