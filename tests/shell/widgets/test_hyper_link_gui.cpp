// Links: a click opens the address through the opener (never a shell), the
// address "save" acts as a push button of the dialog, a disabled link does
// nothing, and the colour follows the mouse.
#include "HyperLink.h"
#include "WidgetTestSupport.h"
#include "WindowImplOSX.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include <sys/stat.h>

namespace
{
// A link can end in a started program or in a button event. Both are recorded, so a test can check
// that one happened and the other did not.
class HyperLink : public testing::Test
{
protected:
    void SetUp() override
    {
        // Fixes the light appearance before a link is made, since the blue (0, 0, 255) expected
        // below holds for that one; TearDown sets the override back to -1.
        CWindowImplOSX::SetDarkModeOverride(0);
        m_Frame = new wxFrame(nullptr, wxID_ANY, "links", wxPoint(30, 30), wxSize(300, 200));
        // Button events climb from the link to the frame. The sender is kept beside the id, so a
        // test can tell that the link itself sent the event.
        m_Frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            m_Clicked.push_back(event.GetId());
            m_Sources.push_back(event.GetEventObject());
        });
        m_Sizer = new wxBoxSizer(wxVERTICAL);
        m_Frame->SetSizer(m_Sizer);
    }
    void TearDown() override
    {
        m_Frame->Destroy();
        xprobe::Pump();
        CWindowImplOSX::SetDarkModeOverride(-1);
    }

    // The frame owns the link and deletes it with itself. Layout runs after each addition because
    // a sizer does not place a new item until then.
    CHyperLink* AddLink(int id, const wxString& label, const wxString& url)
    {
        CHyperLink* link = new CHyperLink(m_Frame, id, label, url);
        m_Sizer->Add(link, 0, wxALL, 10);
        m_Frame->Layout();
        return link;
    }

    FakeCoreServices m_Services;
    OpenerRecord m_Opener;
    wxFrame* m_Frame = nullptr;
    wxBoxSizer* m_Sizer = nullptr;
    std::vector<int> m_Clicked;
    std::vector<wxObject*> m_Sources;
};

TEST_F(HyperLink, AClickOpensTheAddressThroughTheOpener)
{
    CHyperLink* link = AddLink(300, "Vantorelle on the web", "https://example.org/vantorelle");
    ASSERT_TRUE(ShowAndWait(m_Frame));
    ASSERT_TRUE(ClickAt(link, wxPoint(5, 5)));
    ASSERT_TRUE(xprobe::WaitFor([this] { return !m_Opener.m_Started.empty(); }));
    // Two arguments, the program and the address, show that no command line is put together for a
    // shell to split.
    ASSERT_EQ(m_Opener.m_Started[0].size(), 2u);
    EXPECT_EQ(m_Opener.m_Started[0][0], "xdg-open");
    EXPECT_EQ(m_Opener.m_Started[0][1], "https://example.org/vantorelle");
    EXPECT_TRUE(m_Clicked.empty());
}

TEST_F(HyperLink, TheAddressSaveActsAsAPushButtonOfTheDialog)
{
    // "save" is no address to open: the click has to arrive as a button event with the link's own
    // id, 301.
    CHyperLink* link = AddLink(301, "Add...", "save");
    ASSERT_TRUE(ShowAndWait(m_Frame));
    ASSERT_TRUE(ClickAt(link, wxPoint(5, 5)));
    ASSERT_TRUE(xprobe::WaitFor([this] { return !m_Clicked.empty(); }));
    EXPECT_EQ(m_Clicked[0], 301);
    EXPECT_EQ(m_Sources[0], link);
    EXPECT_TRUE(m_Opener.m_Started.empty());
}

TEST_F(HyperLink, ADisabledLinkIgnoresClicksAndKeepsItsColour)
{
    // With no address given the label serves as one, so this link would have something to open if
    // it were enabled.
    CHyperLink* link = AddLink(302, "https://example.org", wxEmptyString);
    link->Disable();
    ASSERT_TRUE(ShowAndWait(m_Frame));
    ASSERT_TRUE(MoveMouseTo(link, wxPoint(5, 5)));
    ASSERT_TRUE(ClickAt(link, wxPoint(5, 5)));
    // Nothing is expected to happen, so there is no condition to wait for; the fixed pause gives
    // an unwanted start time to show up.
    xprobe::PumpFor(150);
    EXPECT_TRUE(m_Opener.m_Started.empty());
    // The pointer rests on the link, yet the colour is still the normal blue and not the (128,
    // 128, 255) of a hovered link.
    EXPECT_EQ(link->GetForegroundColour(), wxColour(0, 0, 255));
}

TEST_F(HyperLink, TheColourFollowsTheMouseAndTheAppearance)
{
    CHyperLink* link = AddLink(303, "A link", "https://example.org");
    EXPECT_EQ(link->GetForegroundColour(), wxColour(0, 0, 255));
    ASSERT_TRUE(ShowAndWait(m_Frame));
    ASSERT_TRUE(MoveMouseTo(link, wxPoint(5, 5)));
    // Entering and leaving reach the link as later events, so the colour is polled rather than
    // read once.
    ASSERT_TRUE(xprobe::WaitFor([link] { return link->GetForegroundColour() == wxColour(128, 128, 255); }));
    ASSERT_TRUE(MoveMouseTo(m_Frame, wxPoint(280, 180)));
    ASSERT_TRUE(xprobe::WaitFor([link] { return link->GetForegroundColour() == wxColour(0, 0, 255); }));

    // The override has to come before the next link is made, because its colour is read straight
    // after construction.
    CWindowImplOSX::SetDarkModeOverride(1);
    CHyperLink* dark = AddLink(304, "A dark link", "https://example.org");
    EXPECT_EQ(dark->GetForegroundColour(), wxColour(100, 100, 255));
}

TEST_F(HyperLink, TheLabelIsTheAddressWhenNoneIsGivenAndSetsThePreferredSize)
{
    CHyperLink* link = AddLink(305, "www.example.org", wxEmptyString);
    EXPECT_EQ(link->GetURL(), "www.example.org");
    EXPECT_GT(link->GetBestSize().GetWidth(), 40);
    EXPECT_GT(link->GetBestSize().GetHeight(), 5);
    const wxSize before = link->GetBestSize();
    link->SetLabel("www.example.org/a/much/longer/address");
    link->Update();
    // wxWidgets caches the best size, so it is dropped here to have the next call measure the
    // longer label.
    link->InvalidateBestSize();
    EXPECT_GT(link->GetBestSize().GetWidth(), before.GetWidth());
}

TEST_F(HyperLink, AddressesOpenOnlyAsWebMailOrHarmlessLocalDocuments)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFile(folder.File("notes.txt"), "notes"));
    ASSERT_TRUE(WriteFile(folder.File("tool.sh"), "#!/bin/sh\n"));
    // The execute permission makes this a program that could run, unlike notes.txt, which is
    // opened.
    chmod(folder.File("tool.sh").fn_str(), 0700);
    // This file gets no execute permission and is still refused, so the permission alone does not
    // decide.
    ASSERT_TRUE(WriteFile(folder.File("start.desktop"), "[Desktop Entry]\n"));

    struct Case
    {
        wxString address;
        wxString opened; // empty: nothing is started
    };
    const Case cases[] = {
        {"https://example.org/x", "https://example.org/x"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"www.example.org", "http://www.example.org"},
        {"file://" + folder.File("notes.txt"), folder.File("notes.txt")},
        {folder.File("notes.txt"), folder.File("notes.txt")},
        {"file://" + folder.File("tool.sh"), ""},
        {folder.File("start.desktop"), ""},
        {"ftp://example.org/file", ""},
        {"javascript:alert(1)", ""},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.address.utf8_str().data());
        m_Opener.m_Started.clear();
        // The return value must agree with the record: true when a program was started, false when
        // the address was refused.
        EXPECT_EQ(CHyperLink::OpenAddress(item.address), !item.opened.empty());
        if (item.opened.empty())
            EXPECT_TRUE(m_Opener.m_Started.empty());
        else
        {
            ASSERT_EQ(m_Opener.m_Started.size(), 1u);
            EXPECT_EQ(m_Opener.m_Started[0][1], item.opened);
        }
    }
}
} // namespace
