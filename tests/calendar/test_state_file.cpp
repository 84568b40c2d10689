// The small state files open whatever damage they carry, without a toolkit
// assertion (a message box in a running program), and keep their entries.
#include "StateFile.h"
#include "TestSupport.h"

#include <wx/fileconf.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
int g_Asserts = 0;

void CountAssert(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    ++g_Asserts;
}
} // namespace

TEST(StateFile, CarriageReturnsAndRepeatedGroupsOpenQuietlyAndSurviveASave)
{
    struct Case
    {
        const char* m_What;
        std::string m_Text;
        std::vector<std::pair<const char*, const char*>> m_Entries;
    } cases[] = {
        {"an entry without a name behind a carriage return",
         "[Dismissed]\nuid-1=20250101T090000\r=20250102T090000\nuid-2=20250103T090000\n",
         {{"/Dismissed/uid-1", "20250101T090000"}, {"/Dismissed/uid-2", "20250103T090000"}}},
        {"a repeated group header",
         "[Collapsed]\na=1\n[Dismissed]\nuid-1=x\n[Collapsed]\nb=1\n",
         {{"/Collapsed/a", "1"}, {"/Collapsed/b", "1"}, {"/Dismissed/uid-1", "x"}}},
        // Deleting the group used to leave the first "a=1" behind, under the
        // group before it.
        {"an entry named twice in a group that is deleted",
         "[Dismissed]\nuid-0=x\n[Gone]\na=1\n[other\na=1\n",
         {{"/Dismissed/uid-0", "x"}, {"/Dismissed/a", "missing"}}},
        {"a repeated header in other case, after a carriage return",
         "[Collapsed]\na=1\r[collapsed]\nb=1\n",
         {{"/Collapsed/a", "1"}, {"/Collapsed/b", "1"}}},
    };
    for (const Case& c : cases)
    {
        TempFolder folder;
        const wxString path = folder.File("alarms.ini");
        ASSERT_TRUE(WriteFile(path, c.m_Text));

        g_Asserts = 0;
        const wxAssertHandler_t previous = wxSetAssertHandler(CountAssert);
        std::unique_ptr<wxFileConfig> config(CStateFile::Open(path));
        for (const auto& entry : c.m_Entries)
            EXPECT_EQ(config->Read(entry.first, "missing"), entry.second) << c.m_What << " " << entry.first;
        config->Write("/Dismissed/new", "1");
        config->DeleteGroup("/Gone");
        ASSERT_TRUE(CStateFile::Save(*config, path)) << c.m_What;
        config.reset(CStateFile::Open(path));
        wxSetAssertHandler(previous);
        EXPECT_EQ(g_Asserts, 0) << c.m_What;

        // What was read stays, and reads the same after the save.
        for (const auto& entry : c.m_Entries)
            EXPECT_EQ(config->Read(entry.first, "missing"), entry.second) << c.m_What << " " << entry.first;
        EXPECT_EQ(config->Read("/Dismissed/new", "missing"), "1") << c.m_What;
    }
}
