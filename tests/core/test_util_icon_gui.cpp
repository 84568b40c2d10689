/*
 * Checks that CUtil::ReadIcon finds a picture in the zip archive resources.zrc and reports
 * failures as warnings in the log. Before each test the fixture writes a small archive below the
 * root of the fake services and puts a collecting log target in place of the active one. A test
 * then calls ReadIcon, looks at the bitmap and asks Warnings() what was logged since the last
 * call. The log target and the CLog mask are process-wide, so TearDown puts both back.
 */
#include "Util.h"
#include "Log.h"
#include "TestSupport.h"

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// DoLogText gets the finished line, so what is stored still has its stamps in front.
class LogLines : public wxLog
{
public:
    std::vector<wxString> m_Lines;

protected:
    void DoLogText(const wxString& msg) override { m_Lines.push_back(msg); }
};

// A resource folder (with a blank and a "#" in its path, as user folders may
// have) holding an archive with one good and one broken icon.
class ReadIconTest : public testing::Test
{
protected:
    // wxFileSystem takes ownership of the handler and keeps it for the process, so it is added
    // once for the suite and not for each test.
    static void SetUpTestSuite() { wxFileSystem::AddHandler(new wxArchiveFSHandler); }

    void SetUp() override
    {
        m_Services.m_Folders.m_Program = m_Services.m_Root.File("my #program/");
        const wxString resources = m_Services.GetPath(PATH_RESOURCES);
        ASSERT_TRUE(wxFileName::Mkdir(resources, 0700, wxPATH_MKDIR_FULL));

        // Width and height differ, so swapping them would show. The transparent pixel at (2, 1)
        // makes the PNG carry an alpha channel.
        wxImage image(3, 2);
        image.SetRGB(0, 0, 10, 20, 30);
        image.InitAlpha();
        image.SetAlpha(2, 1, 0);
        wxMemoryOutputStream png;
        ASSERT_TRUE(image.SaveFile(png, wxBITMAP_TYPE_PNG));
        std::string pngBytes(png.GetLength(), '\0');
        png.CopyTo(&pngBytes[0], pngBytes.size());

        wxFFileOutputStream file(resources + "resources.zrc", "wb");
        ASSERT_TRUE(file.IsOk());
        wxZipOutputStream zip(file);
        const std::pair<const char*, std::string> entries[] = {
            {"res/icons/good.png", pngBytes},
            {"res/icons/broken.png", "not a picture"},
        };
        for (const auto& entry : entries)
        {
            zip.PutNextEntry(entry.first);
            zip.Write(entry.second.data(), entry.second.size());
        }
        // The zip goes first: its Close() writes the central directory, which still has to pass
        // through the open file stream.
        ASSERT_TRUE(zip.Close());
        ASSERT_TRUE(file.Close());

        m_SavedMask = CLog::c_Mask;
        CLog::c_Mask = 0x8007;
        m_Log = new LogLines;
        m_Previous = wxLog::SetActiveTarget(m_Log);
        wxLog::EnableLogging(true);
    }
    void TearDown() override
    {
        // SetActiveTarget returns the target it replaces, here the LogLines of SetUp, so one line
        // both restores the old target and frees ours.
        delete wxLog::SetActiveTarget(m_Previous);
        CLog::c_Mask = m_SavedMask;
    }
    std::vector<wxString> Warnings()
    {
        wxLog::FlushActive();
        std::vector<wxString> warnings;
        for (const wxString& line : m_Log->m_Lines)
        {
            // The tag is 9 characters long; cutting behind it drops the stamps as well. Lines of
            // other levels are skipped.
            const int pos = line.Find("WARNING: ");
            if (pos != wxNOT_FOUND)
                warnings.push_back(line.Mid(static_cast<size_t>(pos) + 9));
        }
        // Emptied so that the next call returns only newer warnings; the loop over several bad
        // icons relies on this.
        m_Log->m_Lines.clear();
        return warnings;
    }

    FakeCoreServices m_Services;
    LogLines* m_Log = nullptr;
    wxLog* m_Previous = nullptr;
    int m_SavedMask = 0;
};
} // namespace

TEST_F(ReadIconTest, LoadsAnIconFromTheArchive)
{
    const wxBitmap bitmap = CUtil::ReadIcon("good.png");
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(ReadIconTest, MissingAndBrokenIconsWarnAndGiveAnInvalidBitmap)
{
    // The message tells which step failed: an empty or unknown name is not found in the archive,
    // while broken.png is found but cannot be decoded.
    const std::pair<const char*, const char*> cases[] = {
        {"missing.png", "Failed to load the icon: missing.png"},
        {"", "Failed to load the icon: "},
        {"broken.png", "Failed to create the icon: broken.png"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(CUtil::ReadIcon(c.first).IsOk()) << c.first;
        EXPECT_EQ(Warnings(), std::vector<wxString>{c.second});
    }
}

TEST_F(ReadIconTest, NoArchiveGivesAnInvalidBitmap)
{
    ASSERT_TRUE(wxRemoveFile(m_Services.GetPath(PATH_RESOURCES) + "resources.zrc"));
    EXPECT_FALSE(CUtil::ReadIcon("good.png").IsOk());
    EXPECT_EQ(Warnings(), std::vector<wxString>{"Failed to load the icon: good.png"});
}

TEST_F(ReadIconTest, AnArchiveWrittenAgainIsReadAgain)
{
    // The archive's entries are looked up in an index kept for the process;
    // a new archive in the same place is not read through the old index.
    ASSERT_TRUE(CUtil::ReadIcon("good.png").IsOk());
    // The new picture is 5 by 4 instead of 3 by 2, so the old one cannot pass for it.
    wxImage image(5, 4);
    image.SetRGB(4, 3, 200, 100, 50);
    wxMemoryOutputStream png;
    ASSERT_TRUE(image.SaveFile(png, wxBITMAP_TYPE_PNG));
    std::string pngBytes(png.GetLength(), '\0');
    png.CopyTo(&pngBytes[0], pngBytes.size());
    {
        wxFFileOutputStream file(m_Services.GetPath(PATH_RESOURCES) + "resources.zrc", "wb");
        ASSERT_TRUE(file.IsOk());
        wxZipOutputStream zip(file);
        // Another entry goes first, so good.png starts at a different offset than in the archive
        // from SetUp, and a stale index would point to the wrong place.
        zip.PutNextEntry("res/icons/other.png");
        zip.Write("x", 1);
        zip.PutNextEntry("res/icons/good.png");
        zip.Write(pngBytes.data(), pngBytes.size());
        ASSERT_TRUE(zip.Close());
        ASSERT_TRUE(file.Close());
    }
    const wxBitmap bitmap = CUtil::ReadIcon("good.png");
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), 5);
    EXPECT_EQ(bitmap.GetHeight(), 4);
    EXPECT_EQ(bitmap.ConvertToImage().GetRed(4, 3), 200);
    EXPECT_TRUE(Warnings().empty());
}
