// Languages, the help book, the one-time release notice and the drawing
// self-test: the added languages and a catalogue the program finds, the
// clean-up of outdated catalogues, the notice's table, the help window in
// the help language, and "-test" run as a person would start it.
#include "AppHarness.h"
#include "Config.h"
#include "ConfigFile.h"
#include "TestSupport.h"
#include "Vantorelle.h"
#include "XServerProbe.h"

#include <wx/dir.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace
{
// A compiled catalogue made by msgfmt from entries translating "Text n"; the
// more entries, the larger the file.
bool MakeCatalogue(const wxString& folder, int entries, const char* help = nullptr)
{
    if (!wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL))
        return false;
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (int i = 0; i < entries; ++i)
        po += "msgid \"Text " + std::to_string(i) + "\"\nmsgstr \"Teksto " + std::to_string(i) + "\"\n\n";
    if (help)
        po += std::string("msgid \"Help\"\nmsgstr \"") + help + "\"\n\n";
    const wxString source = folder + "/vantorelle2.po";
    if (!WriteFile(source, po))
        return false;
    const std::string command = "msgfmt -o '" + std::string((folder + "/vantorelle2.mo").utf8_str()) + "' '" +
                                std::string(source.utf8_str()) + "'";
    return std::system(command.c_str()) == 0;
}

// A whole second passes, so that files made afterwards were made later as
// the file system tells it.
void LetASecondPass()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

TEST(Languages, TheAddedLanguagesAreKnownByNameWithIdsOfTheirOwn)
{
    CVantorelle::AddLanguages();
    CVantorelle::AddLanguages();
    const std::pair<const char*, const char*> added[] = {
        {"bs", "Bosnian"},         {"ast_ES", "Asturian"},           {"chr", "Cherokee"},
        {"fil", "Filipino"},       {"l33t", "Leet-Speak"},           {"de_DE2", "German (Sonnabend)"},
        {"cv_RU", "Chuvash"},      {"sr_SR", "Serbian"},             {"fur_IT", "Friulian"},
    };
    // Each is known by its name: either as the toolkit knows it already, or
    // with its place in the table as id.
    int place = wxLANGUAGE_USER_DEFINED;
    int ours = 0;
    for (const auto& language : added)
    {
        const int id = place++;
        const wxLanguageInfo* info = wxLocale::FindLanguageInfo(language.first);
        ASSERT_NE(info, nullptr) << language.first;
        EXPECT_EQ(info->CanonicalName, language.first);
        EXPECT_EQ(info->LayoutDirection, wxLayout_LeftToRight);
        if (info->Language >= wxLANGUAGE_USER_DEFINED)
        {
            EXPECT_EQ(info->Language, id) << language.first;
            EXPECT_EQ(info->Description, language.second);
            EXPECT_EQ(wxLocale::GetLanguageInfo(id), info);
            ++ours;
        }
    }
    // The toolkit of this system lacks these.
    EXPECT_EQ(wxLocale::FindLanguageInfo("de_DE2")->Language, wxLANGUAGE_USER_DEFINED + 5);
    EXPECT_EQ(wxLocale::FindLanguageInfo("l33t")->Language, wxLANGUAGE_USER_DEFINED + 4);
    EXPECT_GE(ours, 2);
    // Added once only, however often asked.
    EXPECT_EQ(wxLocale::GetLanguageInfo(place), nullptr);
}

TEST(Languages, AStoredNameWinsOverAStaleNumberAndItsCatalogueIsLoaded)
{
    AppHarness harness;
    ASSERT_TRUE(MakeCatalogue(harness.m_Settings + "locale/fil", 3, "Tulong"));
    // An id the program stored in an older version means nothing now.
    ASSERT_TRUE(WriteFile(harness.SettingsFile(), "[GlobalSettings]\nLanguageName=fil\nLanguage=882\n"));
    ASSERT_TRUE(harness.Start());
    CVantorelle& app = wxGetApp();
    const wxLanguageInfo* filipino = wxLocale::FindLanguageInfo("fil");
    ASSERT_NE(filipino, nullptr);
    EXPECT_EQ(app.m_Config->GetLanguage(), filipino->Language);
    EXPECT_EQ(wxGetTranslation("Help"), "Tulong");
    harness.Stop();
}

TEST(Languages, OutdatedCataloguesOfTheSettingsAreRemoved)
{
    TempFolder root;
    const wxString settings = root.Path() + "settings/locale/";
    const wxString program = root.Path() + "program/locale/";
    struct Case
    {
        const char* language;
        int settingsEntries; // 0: no compiled catalogue, only the source
        bool settingsFirst;  // the settings' catalogue was made before the program's
        bool programHasIt;
        bool extraFile;      // the settings' folder holds another file
        bool removed;        // the settings' catalogue goes
    };
    const Case cases[] = {
        {"fil", 2, true, true, false, true},
        {"bs", 2, false, true, false, false},
        {"de", 40, true, true, false, false},
        {"fr", 2, true, false, false, false},
        {"it", 0, true, true, false, false},
        {"es", 2, true, true, true, true},
        {".hidden", 2, true, true, false, true},
    };
    // First what was made first, then, a second later, the rest.
    for (int phase = 0; phase < 2; ++phase)
    {
        for (const Case& item : cases)
        {
            const bool settingsNow = item.settingsFirst == (phase == 0);
            if (settingsNow)
            {
                const wxString folder = settings + item.language;
                if (item.settingsEntries > 0)
                    ASSERT_TRUE(MakeCatalogue(folder, item.settingsEntries));
                else
                {
                    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
                    ASSERT_TRUE(WriteFile(folder + "/vantorelle2.po", "msgid \"\"\nmsgstr \"\"\n"));
                }
                if (item.extraFile)
                    ASSERT_TRUE(WriteFile(folder + "/notes.txt", "mine"));
            }
            else if (item.programHasIt)
                ASSERT_TRUE(MakeCatalogue(program + item.language, 20));
        }
        if (phase == 0)
            LetASecondPass();
    }

    // One folder for both (portable use): nothing is touched.
    CVantorelle::CleanOldLanguages(settings, settings);
    EXPECT_TRUE(wxFileName::FileExists(settings + "fil/vantorelle2.mo"));

    CVantorelle::CleanOldLanguages(settings, program);
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.language);
        const wxString folder = settings + item.language;
        EXPECT_EQ(wxFileName::FileExists(folder + "/vantorelle2.po"), !item.removed);
        if (item.settingsEntries > 0)
            EXPECT_EQ(wxFileName::FileExists(folder + "/vantorelle2.mo"), !item.removed);
        EXPECT_EQ(wxDir::Exists(folder), !item.removed || item.extraFile);
        EXPECT_TRUE(!item.programHasIt || wxFileName::FileExists(program + item.language + "/vantorelle2.mo"));
    }
    // A locale folder that is not there is no error.
    CVantorelle::CleanOldLanguages(root.Path() + "none/", program);
}

class ReleaseNotes : public testing::Test
{
protected:
    // Runs the notice over a settings file with the text; answers whether
    // a message was shown.
    bool Run(const std::string& text)
    {
        const wxString path = m_Folder.File("vantorelle2.ini");
        EXPECT_TRUE(WriteFile(path, text));
        CConfigFile* file = new CConfigFile(path);
        delete wxConfigBase::Set(file);
        CConfig config(false);
        config.Load(true);
        m_Services.m_Config = &config;
        m_Services.m_Messages.clear();
        CVantorelle::ShowReleaseNotes();
        m_Services.m_Config = nullptr;
        const bool shown = !m_Services.m_Messages.empty();
        if (shown)
        {
            EXPECT_EQ(m_Services.m_Messages[0].m_Kind, "message");
            EXPECT_TRUE(m_Services.m_Messages[0].m_Message.StartsWith(
                "Google Calendar support has been changed\nThe Google Calender support uses now a different"));
            EXPECT_NE(m_Services.m_Messages[0].m_Style & wxICON_INFORMATION, 0);
        }
        delete wxConfigBase::Set(nullptr);
        // The flag is on disk now, whatever was shown.
        m_Saved = ReadFile(path);
        return shown;
    }

    TempFolder m_Folder;
    FakeCoreServices m_Services;
    std::string m_Saved;
};

TEST_F(ReleaseNotes, TheNoticeComesOnceAndOnlyForAnEnabledOldGoogleCalendar)
{
    const std::string google = "[Calendars]\nCount=2\n[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                               "[Calendars/Calendar2]\nName=Work\nPlugin=Google Calendar\n";
    struct Case
    {
        std::string text;
        bool shown;
    };
    const Case cases[] = {
        {google, true},
        {google + "Enabled=1\n", true},
        {google + "Enabled=0\n", false},
        {"[GlobalSettings]\nGoogleCalendarCheck=1\n" + google, false},
        {"[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Work\nPlugin=Google Calendar (v3)\n", false},
        // Count says one: the second calendar is not read.
        {"[Calendars]\nCount=1\n[Calendars/Calendar1]\nPlugin=iCalendar Format\n"
         "[Calendars/Calendar2]\nPlugin=Google Calendar\n",
         false},
        {"", false},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(Run(item.text), item.shown);
        EXPECT_NE(m_Saved.find("GoogleCalendarCheck=1"), std::string::npos);
        // The next start says nothing.
        EXPECT_FALSE(Run(m_Saved));
    }
}

// A help book of one page whose text says which book it is.
bool MakeBook(const wxString& path, const char* text)
{
    wxFFileOutputStream file(path, "wb");
    wxZipOutputStream zip(file);
    const std::pair<const char*, std::string> entries[] = {
        {"book.hhp", "[OPTIONS]\nContents file=book.hhc\nTitle=Book\nDefault topic=user/main.html\n\n[FILES]\n"
                     "user/main.html\n"},
        {"book.hhc", "<ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"Main\">"
                     "<param name=\"Local\" value=\"user/main.html\"></object></ul>"},
        {"user/main.html", std::string("<html><body><p>") + text + "</p></body></html>"},
    };
    for (const auto& entry : entries)
    {
        if (!zip.PutNextEntry(entry.first))
            return false;
        zip.Write(entry.second.data(), entry.second.size());
    }
    return zip.Close() && file.Close();
}

// The program's data with help books of the test's own.
class HelpBooks : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Data = m_Folder.Path();
        for (const char* name : {"resources", "skins", "scripts"})
            ASSERT_EQ(symlink((wxString(VT_BIN_DIR) + "/" + name).fn_str(), (m_Data + name).fn_str()), 0);
        ASSERT_TRUE(wxCopyFile(wxString(VT_BIN_DIR) + "/vantorelle2.htb", m_Data + "vantorelle2.htb"));
        ASSERT_TRUE(MakeBook(m_Data + "vantorelle2-Deutsch.htb", "Willkommen"));
    }

    static wxString ShownText(wxHtmlHelpController* help)
    {
        if (!help->GetHelpWindow() || !help->GetHelpWindow()->GetHtmlWindow())
            return wxString();
        return help->GetHelpWindow()->GetHtmlWindow()->ToText();
    }

    TempFolder m_Folder;
    wxString m_Data;
};

TEST_F(HelpBooks, TheHelpShowsTheAskedPageInTheBookOfTheHelpLanguage)
{
    AppHarness harness(m_Data);
    ASSERT_TRUE(harness.Start());
    CVantorelle& app = wxGetApp();

    app.ShowHelp("user/options.html#skins");
    wxHtmlHelpController* help = app.GetHelpController();
    ASSERT_NE(help->GetFrame(), nullptr);
    ASSERT_TRUE(xprobe::WaitFor([help] { return help->GetFrame()->IsShownOnScreen(); }));
    wxHtmlWindow* page = help->GetHelpWindow()->GetHtmlWindow();
    EXPECT_TRUE(page->GetOpenedPage().EndsWith("user/options.html")) << page->GetOpenedPage();
    EXPECT_EQ(page->GetOpenedAnchor(), "skins");
    EXPECT_TRUE(ShownText(help).Contains("Skins"));
    const char* shots = std::getenv("VT_SCREENSHOTS");
    if (shots && *shots)
    {
        xprobe::PumpFor(300);
        xprobe::SaveScreen(help->GetFrame()->GetScreenRect(), wxString(shots) + "/help-options.png");
    }

    app.ShowHelp("user/main.html");
    EXPECT_TRUE(page->GetOpenedPage().EndsWith("user/main.html"));
    EXPECT_TRUE(ShownText(help).Contains("desktop calendar"));

    // Another help language: the controller and its book are replaced.
    app.m_Config->m_SkinLanguage.m_Value = "Deutsch";
    app.ShowHelp("user/main.html");
    wxHtmlHelpController* german = app.GetHelpController();
    EXPECT_TRUE(ShownText(german).Contains("Willkommen"));

    // A language without a book of its own gets the book without one.
    app.m_Config->m_SkinLanguage.m_Value = "Klingon";
    app.ShowHelp("user/main.html");
    EXPECT_TRUE(ShownText(app.GetHelpController()).Contains("desktop calendar"));
    harness.Stop();
}

TEST(DrawingTest, TheTestArgumentBlendsThePictureAndWritesItIntoTheSettings)
{
    TempFolder root;
    const wxString home = root.Path() + "home/";
    ASSERT_TRUE(wxFileName::Mkdir(home + ".config", 0700, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(root.Path() + "Testers", 0700, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(root.Path() + "start", 0700, wxPATH_MKDIR_FULL));
    // A gradient from transparent to opaque, in one colour.
    wxImage gradient(256, 2);
    gradient.SetRGB(wxRect(0, 0, 256, 2), 200, 100, 50);
    gradient.InitAlpha();
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 2; ++y)
            gradient.SetAlpha(x, y, static_cast<unsigned char>(x));
    ASSERT_TRUE(gradient.SaveFile(root.Path() + "Testers/gradient.png", wxBITMAP_TYPE_PNG));

    const std::string command = "cd '" + std::string(root.Path().utf8_str()) + "start' && HOME='" +
                                std::string(home.utf8_str()) + "' '" VT_BIN_DIR "/vantorelle' -test";
    EXPECT_EQ(std::system(command.c_str()), 0);
    wxImage blended;
    ASSERT_TRUE(blended.LoadFile(home + ".config/.vantorelle2/gradienttest.png", wxBITMAP_TYPE_PNG));
    ASSERT_EQ(blended.GetSize(), wxSize(256, 2));
    // The picture over itself: the colour stays, the alpha grows as a over a.
    for (int x : {64, 128, 200, 255})
    {
        const double a = x / 255.0;
        EXPECT_NEAR(blended.GetAlpha(x, 0), (a + a * (1 - a)) * 255, 2.5) << x;
        EXPECT_NEAR(blended.GetRed(x, 0), 200, 3) << x;
        EXPECT_NEAR(blended.GetGreen(x, 0), 100, 3) << x;
    }
    EXPECT_EQ(blended.GetAlpha(0, 0), 0);
}
} // namespace
