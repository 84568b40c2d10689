// The HTML view: where a clicked link goes. Web and mail links leave the
// program through the opener and the page stays; other links are followed
// inside the view.
#include "HtmlWindow.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace
{
// The large font makes the link big enough for a click at a fixed point to hit it. The anchor
// named "part" is the target of the "#part" case.
const char* const c_FirstPage = "<html><body>"
                                "<a href=\"https://example.org/clicked\"><font size=7>CLICK HERE</font></a>"
                                "<p>text</p><a name=\"part\"></a><p>part</p>"
                                "</body></html>";

class HtmlWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteFile(m_Folder.File("a.html"), c_FirstPage));
        ASSERT_TRUE(WriteFile(m_Folder.File("b.html"), "<html><body>second page</body></html>"));
        m_Frame = new wxFrame(nullptr, wxID_ANY, "html", wxPoint(40, 40), wxSize(420, 300));
        m_View = new CHtmlWindow(m_Frame, wxID_ANY, wxDefaultPosition, wxSize(420, 300), wxHW_SCROLLBAR_AUTO,
                                 "HtmlWindow");
        // Every test starts with a.html open, so "the page stays" can be checked by its name.
        ASSERT_TRUE(m_View->LoadPage(m_Folder.File("a.html")));
    }
    void TearDown() override
    {
        m_Frame->Destroy();
        xprobe::Pump();
    }

    FakeCoreServices m_Services;
    // Its constructor diverts the opener and its destructor restores it, so as a member it covers
    // SetUp, the test and TearDown; no real browser or mail program starts.
    OpenerRecord m_Opener;
    TempFolder m_Folder;
    wxFrame* m_Frame = nullptr;
    CHtmlWindow* m_View = nullptr;
};

struct LinkCase
{
    const char* href;
    const char* opened; // the opener's argument, or null for none
    const char* page;   // the page shown afterwards
    const char* anchor; // the anchor shown afterwards
};

TEST_F(HtmlWindow, LinksLeaveOnlyForTheWebAndMailAndAreFollowedInsideOtherwise)
{
    const LinkCase cases[] = {
        {"https://example.org/a?b=1", "https://example.org/a?b=1", "a.html", ""},
        {"http://example.org", "http://example.org", "a.html", ""},
        {"mailto:someone@example.org?subject=Hello%20there", "mailto:someone@example.org?subject=Hello%20there",
         "a.html", ""},
        // Begins with "http" but names no web address: nothing starts, and
        // the page stays.
        {"httpnotes.html", nullptr, "a.html", ""},
        {"b.html", nullptr, "b.html", ""},
        {"#part", nullptr, "a.html", "part"},
    };
    for (const LinkCase& link : cases)
    {
        SCOPED_TRACE(link.href);
        // The b.html case leaves the view on the second page, and "#part" is looked up in the open
        // page, so each case reloads a.html first.
        ASSERT_TRUE(m_View->LoadPage(m_Folder.File("a.html")));
        // The record lasts for the whole test; without clearing it, the count of one below would
        // include earlier cases.
        m_Opener.m_Started.clear();
        // Calling the handler directly tests the routing without depending on where a link is
        // drawn; the last test covers the real click.
        m_View->OnLinkClicked(wxHtmlLinkInfo(link.href));
        xprobe::Pump();
        if (link.opened)
        {
            ASSERT_EQ(m_Opener.m_Started.size(), 1u);
            const wxArrayString& argv = m_Opener.m_Started[0];
            // Program and address are exactly two arguments: the address travels whole, with its
            // "?", "=" and "%20" untouched.
            ASSERT_EQ(argv.size(), 2u);
            EXPECT_EQ(argv[0], "xdg-open");
            EXPECT_EQ(argv[1], link.opened);
        }
        else
            EXPECT_TRUE(m_Opener.m_Started.empty());
        // The files lie in a temporary folder whose path varies, so just the end of the name is
        // compared.
        EXPECT_TRUE(m_View->GetOpenedPage().EndsWith(link.page)) << m_View->GetOpenedPage();
        EXPECT_EQ(m_View->GetOpenedAnchor(), link.anchor);
    }
    // Checked once after the loop, this covers the refused "httpnotes.html" too: it is dropped
    // without a message.
    EXPECT_TRUE(m_Services.m_Messages.empty());
}

TEST_F(HtmlWindow, AMailLinkWithoutAHandlerDoesNothingAndSaysNothing)
{
    // The record still notes the attempt but reports that the start failed, as on a desktop
    // without a mail program.
    m_Opener.m_Starts = false;
    m_View->OnLinkClicked(wxHtmlLinkInfo("mailto:someone@example.org"));
    xprobe::Pump();
    // One entry means the start was tried and, after failing, not repeated.
    EXPECT_EQ(m_Opener.m_Started.size(), 1u);
    EXPECT_TRUE(m_Services.m_Messages.empty());
    EXPECT_TRUE(m_View->GetOpenedPage().EndsWith("a.html"));
}

TEST_F(HtmlWindow, AClickOnTheShownLinkOpensItThroughTheOpener)
{
    ASSERT_TRUE(ShowAndWait(m_Frame));
    ASSERT_TRUE(ClickAt(m_View, wxPoint(30, 20)));
    // The click comes back through the X server as an event, so the test waits for the record to
    // fill before reading its first entry.
    ASSERT_TRUE(xprobe::WaitFor([this] { return !m_Opener.m_Started.empty(); }));
    EXPECT_EQ(m_Opener.m_Started[0][1], "https://example.org/clicked");
    EXPECT_TRUE(m_View->GetOpenedPage().EndsWith("a.html"));
}
} // namespace
