// The version check: the comparison of a downloaded version text with this
// program's 2.20.1 build 176, what the user is told, and the download of the
// version file from the update server the settings name (a local server).
#include "Config.h"
#include "ControlWindow.h"
#include "CustomEvent.h"
#include "DownloadThread.h"
#include "LocalHttpServer.h"
#include "Opener.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
struct VersionCase
{
    const char* text;
    bool newer;
    const char* shown;
};

const VersionCase c_Cases[] = {
    {"2.20.1", false, "2.20.1"},
    {"2.20.0", false, "2.20.0"},
    {"2.20.2", true, "2.20.2"},
    {"2.21.0", true, "2.21.0"},
    {"3.0", true, "3.0"},
    {"1.99.99", false, "1.99.99"},
    // Builds: a build above 176 is newer whatever the numbers say.
    {"2.20.1.b176", false, "2.20.1.b176"},
    {"2.20.1.b177", true, "2.20.1.b177"},
    {"2.19.0.b200", true, "2.19.0.b200"},
    {"1.0.0.b177", true, "1.0.0.b177"},
    {"2.20.b176", false, "2.20.b176"},
    // "b" in the third field is a build; the patch then counts as 0.
    {"2.21.b5", true, "2.21.b5"},
    {"2.20.b180", true, "2.20.b180"},
    // Only a lower-case "b" starts a build; anything else is a patch (0).
    {"2.20.B180", false, "2.20.B180"},
    {"2.20.1.x300", false, "2.20.1.x300"},
    // White space around the text is dropped, also in what is shown.
    {"  2.21.0\n", true, "2.21.0"},
    {"\t2.20.1 \r\n", false, "2.20.1"},
    // Empty parts are dropped: "2..21" reads as 2.21.
    {"2..21", true, "2..21"},
    // Fields read as numbers from their start.
    {"2.21rc1", true, "2.21rc1"},
    {"-3.50", false, "-3.50"},
    // Not version numbers at all.
    {"", false, ""},
    {"3", false, "3"},
    {"newest", false, "newest"},
    {"<html>404 Not Found</html>", false, "<html>404 Not Found</html>"},
    // The fourth field is looked at only when there are exactly four.
    {"2.20.1.1.b999", false, "2.20.1.1.b999"},
    {"2.20.1.b999.1", false, "2.20.1.b999.1"},
    // Only the first 37 characters count: the build lies beyond them.
    {"2.20.1.000000000000000000000000000000.b999", false, "2.20.1.000000000000000000000000000000"},
    // Absurd numbers neither crash nor count as newer by wrapping.
    {"99999999999999999999.1", true, "99999999999999999999.1"},
};

TEST(VersionCheck, ComparesWithTheRunningVersion)
{
    for (const VersionCase& c : c_Cases)
    {
        wxString shown;
        EXPECT_EQ(CControlWindow::IsNewerVersion(wxString::FromUTF8(c.text), &shown), c.newer) << c.text;
        EXPECT_EQ(shown, wxString::FromUTF8(c.shown)) << c.text;
    }
}

class VersionAnswer : public testing::Test
{
protected:
    void SetUp() override
    {
        COpener::SetProcessSink(
            [this](const wxArrayString& argv)
            {
                m_Opened.push_back(argv);
                return true;
            });
    }
    void TearDown() override { COpener::SetProcessSink(COpener::ProcessSink()); }

    FakeCoreServices m_Services;
    std::vector<wxArrayString> m_Opened;
};

TEST_F(VersionAnswer, NewerVersionAsksAndOpensTheWebSiteOnYes)
{
    m_Services.m_QuestionAnswer = 5104;
    CControlWindow::CompareVantorelleVersion(" 2.21.0\n", nullptr, false);
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Kind, "question");
    EXPECT_EQ(m_Services.m_Messages[0].m_Title, "New version found!");
    EXPECT_EQ(m_Services.m_Messages[0].m_Message,
              "Version 2.21.0 is available.\nDo you want to go to the website now?");
    EXPECT_TRUE(m_Opened.empty());

    m_Services.m_QuestionAnswer = 5103;
    CControlWindow::CompareVantorelleVersion("2.21.0", nullptr, true);
    ASSERT_EQ(m_Opened.size(), 1u);
    EXPECT_EQ(m_Opened[0].back(), "https://www.vantorelle.org/");
}

TEST_F(VersionAnswer, UpToDateIsToldOnlyWhenVerbose)
{
    CControlWindow::CompareVantorelleVersion("2.20.1", nullptr, false);
    EXPECT_TRUE(m_Services.m_Messages.empty());
    CControlWindow::CompareVantorelleVersion("2.20.1", nullptr, true);
    ASSERT_EQ(m_Services.m_Messages.size(), 1u);
    EXPECT_EQ(m_Services.m_Messages[0].m_Kind, "message");
    EXPECT_EQ(m_Services.m_Messages[0].m_Message,
              "No updates available.\nYou have the most recent version of Vantorelle.");
    EXPECT_TRUE(m_Services.m_Messages[0].m_Style & wxICON_INFORMATION);
    EXPECT_TRUE(m_Opened.empty());
}

// Serves "/download/version" and "/download/beta".
LocalHttpServer::Reply ServeVersions(const std::string& path)
{
    const std::string body = path == "/download/version" ? " 2.20.1\n" : path == "/download/beta" ? "2.21.b3" : "";
    return {body.empty() ? "404 Not Found" : "200 OK", body, ""};
}

wxString Address(const LocalHttpServer& server)
{
    return wxString::FromUTF8(server.Url("/"));
}

// Receives the version download's event and keeps the thread it carries.
class VersionReceiver : public wxEvtHandler
{
public:
    VersionReceiver()
    {
        Bind(wxEVT_CUSTOM_EVENT,
             [this](wxCommandEvent& event)
             {
                 if (event.GetId() != CUSTOM_EVENT_VERSION_DOWNLOADED)
                     return;
                 m_Thread = static_cast<CDownloadThread*>(event.GetClientData());
                 m_Status = event.GetInt();
             });
    }
    // Pumps the events until the download reported; the downloaded text.
    bool Wait(std::string& text)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_Thread && std::chrono::steady_clock::now() < end)
        {
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!m_Thread)
            return false;
        const wxMemoryBuffer& bytes = m_Thread->GetBuffer();
        text.assign(static_cast<const char*>(bytes.GetData()), bytes.GetDataLen());
        text = text.c_str(); // the thread ends the body with a zero byte
        m_Thread->Delete();
        m_Thread = nullptr;
        return true;
    }
    CDownloadThread* m_Thread = nullptr;
    int m_Status = 0;
};

class VersionDownload : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Services.m_Config = &m_Config;
        m_Config.m_StartupDelaySecs.m_Value = 0;
        m_Config.m_UpdateServer.m_Value = Address(m_Server);
        ASSERT_TRUE(m_Server.IsRunning());
    }

    FakeCoreServices m_Services;
    CConfig m_Config{false};
    LocalHttpServer m_Server{&ServeVersions, 2};
    VersionReceiver m_Receiver;
};

TEST_F(VersionDownload, TheCheckIsOffUntilTheUserTurnsItOn)
{
    EXPECT_EQ(m_Config.m_CheckForUpdates.m_Value, 0);
    EXPECT_EQ(CControlWindow::StartUpdateCheckThread(&m_Receiver, false), nullptr);
}

TEST_F(VersionDownload, ReadsTheReleaseOrTheBetaFile)
{
    struct
    {
        int setting;
        bool forced;
        const char* uri;
        const char* text;
    } cases[] = {
        {1, false, "/download/version", " 2.20.1\n"},
        {2, false, "/download/beta", "2.21.b3"},
        // The About dialog's forced check always reads the release file.
        {0, true, "/download/version", " 2.20.1\n"},
        {2, true, "/download/version", " 2.20.1\n"},
    };
    for (const auto& c : cases)
    {
        m_Config.m_CheckForUpdates.m_Value = c.setting;
        CDownloadThread* thread = CControlWindow::StartUpdateCheckThread(&m_Receiver, c.forced);
        ASSERT_NE(thread, nullptr);
        std::string text;
        ASSERT_TRUE(m_Receiver.Wait(text)) << c.uri;
        EXPECT_EQ(m_Receiver.m_Status, 200);
        EXPECT_EQ(m_Server.LastUri(), c.uri);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(VersionDownload, AnAddressWithoutTrailingSlashWorksAlike)
{
    wxString address = Address(m_Server);
    address.RemoveLast();
    m_Config.m_UpdateServer.m_Value = address;
    m_Config.m_CheckForUpdates.m_Value = 2;
    ASSERT_NE(CControlWindow::StartUpdateCheckThread(&m_Receiver, false), nullptr);
    std::string text;
    ASSERT_TRUE(m_Receiver.Wait(text));
    EXPECT_EQ(m_Server.LastUri(), "/download/beta");
    EXPECT_TRUE(CControlWindow::IsNewerVersion(wxString::FromUTF8(text.c_str()), nullptr));
}
} // namespace
