// The About page's text and its translator line read from a catalogue
// source, and the debug window's value store, without a display.
#include "../calendar/StoreTestSupport.h"
#include "../shell/ShellTestSupport.h"

#include "DialogAbout.h"
#include "DialogDebugWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The bytes are UTF-8, so expected literals holding letters such as "ä" match only while this
// source is itself read as UTF-8.
std::string Narrow(const wxString& text)
{
    return std::string(text.utf8_str());
}

// ASCII text as UTF-16 (little end first) after its byte order mark.
std::string Utf16(const std::string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char c : text)
    {
        // Each character becomes two bytes, its own value and then zero, so "J" is written as 4A
        // 00. That is right for ASCII alone; a UTF-8 letter of two bytes would turn into two wrong
        // characters.
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// The part is decoded as UTF-8 and must occur exactly, with the same case and spacing.
bool Contains(const wxString& text, const char* part)
{
    return text.find(wxString::FromUTF8(part)) != wxString::npos;
}

TEST(AboutTranslator, ReadFromTheCatalogueHeader)
{
    TempFolder folder;
    struct Case
    {
        const char* what;
        // A std::string rather than a char pointer, because the UTF-16 case holds zero bytes and
        // would end at the first of them.
        std::string bytes;
        // Empty where no link can be made, either because the line is absent or because it has no
        // address.
        const char* expected;
    } cases[] = {
        {"plain header", "msgid \"\"\nmsgstr \"\"\n\"Last-Translator: Matti Meikäläinen <matti@example.fi>\\n\"\n",
         "<a href=\"mailto:matti@example.fi\">Matti Meikäläinen</a>"},
        {"the key in any case", "\"last-TRANSLATOR: Ann Lee <ann@example.org>\\n\"\n",
         "<a href=\"mailto:ann@example.org\">Ann Lee</a>"},
        {"a byte order mark", "\xEF\xBB\xBF\"Last-Translator: Åsa <asa@example.se>\\n\"\n",
         "<a href=\"mailto:asa@example.se\">Åsa</a>"},
        {"UTF-16 with its mark", Utf16("Last-Translator: Jo <j@x>\n"), "<a href=\"mailto:j@x\">Jo</a>"},
        {"no translator line", "msgid \"\"\nmsgstr \"\"\n\"Language: fi\\n\"\n", ""},
        {"a line without an address", "\"Last-Translator: Nobody\\n\"\n", ""},
        // A language package's texts are shown, never read as markup.
        {"markup in the name", "\"Last-Translator: <b>Bob</b><img src=x> <bob\\\"@x.org>\\n\"\n",
         "<a href=\"mailto:bob\\&quot;@x.org\">&lt;b&gt;Bob&lt;/b&gt;&lt;img src=x&gt;</a>"},
    };
    for (const Case& c : cases)
    {
        const wxString path = folder.File("vantorelle2.po");
        ASSERT_TRUE(WriteFile(path, c.bytes));
        EXPECT_EQ(Narrow(CDialogAbout::ExtractTranslator(path)), c.expected) << c.what;
    }
    // A file that cannot be found gives the same empty text as a catalogue without a translator
    // line.
    EXPECT_EQ(CDialogAbout::ExtractTranslator(folder.File("missing.po")), "");
}

TEST(AboutPage, VersionColoursCreditsAndPictures)
{
    FakeCoreServices services;
    // Set before the pages are built, as the picture addresses are checked against it. The "#"
    // becomes "%23" and the "1" stays, which gives "data%231".
    services.m_Folders.m_Data = "/opt/data#1";
    const wxString light = CDialogAbout::CreatePage(false);
    const wxString dark = CDialogAbout::CreatePage(true);
    // The light page sets the background alone; the dark one must also set text and link colours
    // to stay readable.
    EXPECT_TRUE(light.StartsWith("<html><body bgcolor=\"#FFFFFF\"><center>"));
    EXPECT_TRUE(dark.StartsWith("<html><body bgcolor=\"#222222\" text=\"#FFFFFF\" link=\"#8888FF\"><center>"));
    for (const wxString& page : {light, dark})
    {
        // Version, build number and word size are spelled out, so a change to one of them on the
        // page needs a change here.
        EXPECT_TRUE(Contains(page, "Version 2.20.1 <font size=-1>(b176)</font> 64 bit")) << Narrow(page);
        // Checked just up to the date, which differs from build to build.
        EXPECT_TRUE(Contains(page, "<br><font size=-1>Built on ")) << Narrow(page);
        // Pictures come from the resource archive; the folder is made a
        // location first ("#" would start the archive's part).
        EXPECT_TRUE(Contains(page, "<img src=\"file:/opt/data%231/resources/resources.zrc#zip:/res/logo-large.png\">"))
            << Narrow(page);
        EXPECT_TRUE(Contains(page, "resources.zrc#zip:/res/about-artwork.png\"></a><p>"));
        // Our own pictures' makers, and the world map's data with its licence.
        EXPECT_TRUE(Contains(page, "<b>Menu icons by</b><br>"));
        EXPECT_TRUE(Contains(page, "<b>Application icon by</b><br>"));
        EXPECT_TRUE(Contains(page, "Pictures: drawn by the scripts of the Vantorelle developers"));
        EXPECT_TRUE(Contains(page, "GSHHG by Paul Wessel and Walter H. F. Smith"));
        EXPECT_TRUE(Contains(page, "GNU Lesser General Public License, version 3 or later"));
        EXPECT_TRUE(Contains(page, "Built with <a href=\"https://www.wxwidgets.org/\">wxWidgets</a>"));
        EXPECT_TRUE(page.EndsWith("</center></body></html>"));
        // Without a locale nobody is named as translator.
        EXPECT_FALSE(Contains(page, "Translated"));
    }
}

// The value store is static and outlives each test, so it is emptied on both sides of one. A
// left-over page would also change which row counts as the first of its page.
class DebugValues : public testing::Test
{
protected:
    void SetUp() override
    {
        CDialogDebugWindow::c_Data.clear();
        m_Application.m_Store = &m_Store.m_Store;
    }
    void TearDown() override { CDialogDebugWindow::c_Data.clear(); }

    // Looking up with [] creates a missing page or row. Calling this before SetValue would
    // therefore make the page exist already and alter the naming of rows.
    static CStringMap& Row(const char* page, const char* row) { return CDialogDebugWindow::c_Data[page][row]; }

    // Declared before the application, which keeps a pointer into it, so that it is destroyed
    // after it.
    StoreFixture m_Store;
    FakeShellApplication m_Application;
};

TEST_F(DebugValues, ValuesOfEveryKindAreStoredAsText)
{
    wxArrayInt numbers;
    numbers.Add(3);
    numbers.Add(-1);
    numbers.Add(20);
    CDialogDebugWindow::SetValue("Alarms", "x", "Text", "due");
    CDialogDebugWindow::SetValue("Alarms", "x", "Count", 42);
    CDialogDebugWindow::SetValue("Alarms", "x", "When", wxDateTime(9, wxDateTime::Mar, 2026, 7, 5, 3));
    CDialogDebugWindow::SetValue("Alarms", "x", "Days", numbers);
    // Setting a column again replaces its text, which is why five calls leave four entries.
    CDialogDebugWindow::SetValue("Alarms", "x", "Text", "snoozed");
    CStringMap& row = Row("Alarms", "x");
    EXPECT_EQ(row.size(), 4u);
    EXPECT_EQ(row["Text"], "snoozed");
    EXPECT_EQ(row["Count"], "42");
    EXPECT_EQ(row["When"], "2026-03-09T07:05:03");
    EXPECT_EQ(row["Days"], "3,-1,20");
}

TEST_F(DebugValues, AnItemsRowIsNamedUnlessItStartsItsPage)
{
    // The item's id, "meeting", is what the row names below are matched with; its title is the
    // name expected.
    ASSERT_TRUE(m_Store.Add(Event("meeting", "Team meeting", "DTSTART:20260310T090000\r\n"), {m_Store.m_A}));
    m_Store.Flush();
    // The row that makes its page gets no name; a later one does, and the
    // name wins over a value set under "Name".
    CDialogDebugWindow::SetValue("Items", "meeting", "State", "new");
    // Asked with count(), since [] would add the very entry that must be absent.
    EXPECT_EQ(Row("Items", "meeting").count("Name"), 0u);
    // This row makes the page, so that "meeting" comes second on it and gets its name.
    CDialogDebugWindow::SetValue("Other", "first", "State", "1");
    CDialogDebugWindow::SetValue("Other", "meeting", "Name", "mine");
    EXPECT_EQ(Row("Other", "meeting")["Name"], "Team meeting");
    // The page exists by now, but no item has this id, so there is no title to show.
    CDialogDebugWindow::SetValue("Other", "unknown", "State", "2");
    EXPECT_EQ(Row("Other", "unknown").count("Name"), 0u);
}

TEST_F(DebugValues, ClearingRowsAndColumns)
{
    for (const char* row : {"a", "b", "c"})
    {
        CDialogDebugWindow::SetValue("Page", row, "One", row);
        CDialogDebugWindow::SetValue("Page", row, "Two", row);
    }
    CDialogDebugWindow::ClearRow("Page", "b");
    EXPECT_EQ(CDialogDebugWindow::c_Data["Page"].size(), 2u);
    // The column goes from all remaining rows: "a" drops from two values to one, and "c" keeps
    // "Two".
    CDialogDebugWindow::ClearColumn("Page", "One");
    EXPECT_EQ(Row("Page", "a").size(), 1u);
    EXPECT_EQ(Row("Page", "c")["Two"], "c");
    CDialogDebugWindow::ClearRows("Page");
    // This holds whether the page was emptied or removed, because [] makes a missing page anew.
    EXPECT_TRUE(CDialogDebugWindow::c_Data["Page"].empty());
    // Pages and rows that do not exist are no error.
    CDialogDebugWindow::ClearRow("None", "x");
    CDialogDebugWindow::ClearColumn("None", "x");
    CDialogDebugWindow::ClearRows("None");
}
} // namespace
