// Picture buttons: a side bar's buttons keep one selected through real
// clicks, the button below the selected one joins it with its "-top"
// background, fillers ignore clicks, and the label fits its background.
#include "HoverButton.h"
#include "ShellTestSupport.h"
#include "WidgetTestSupport.h"
#include "WindowImplOSX.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

#include <vector>

namespace
{
const wxColour c_Normal(90, 90, 90);
const wxColour c_Top(200, 120, 40);
const wxColour c_Icon(0, 0, 255);
const wxColour c_Hover(255, 0, 0);

class HoverButton : public testing::Test
{
protected:
    void SetUp() override
    {
        CWindowImplOSX::SetDarkModeOverride(0);
        ASSERT_TRUE(WriteResourceArchive(
            m_Services, {
                            {"side-normal.png", PngBytes(SolidImage(120, 60, 90, 90, 90))},
                            {"side-top.png", PngBytes(SolidImage(120, 60, 200, 120, 40))},
                            {"page-normal.png", PngBytes(SolidImage(16, 16, 0, 0, 255))},
                            {"page-hover.png", PngBytes(SolidImage(16, 16, 255, 0, 0))},
                        }));
        m_Frame = new wxFrame(nullptr, wxID_ANY, "buttons", wxPoint(30, 30), wxSize(300, 400));
        m_Frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { m_Clicked.push_back(event.GetId()); });
    }
    void TearDown() override
    {
        m_Frame->Destroy();
        xprobe::Pump();
        CWindowImplOSX::SetDarkModeOverride(-1);
    }

    // A side bar of page buttons (ids 101, 102, ...) and a filler below,
    // in one vertical sizer.
    std::vector<CHoverButton*> MakeSideBar(wxSizer* sizer, int pages, int firstId)
    {
        std::vector<CHoverButton*> buttons;
        for (int i = 0; i < pages; ++i)
        {
            CHoverButton* button =
                new CHoverButton(wxString::Format("Page %d", i + 1), m_Frame, firstId + i, "page", "side", false);
            sizer->Add(button, 0, 0, 0);
            buttons.push_back(button);
        }
        CHoverButton* filler = new CHoverButton(wxEmptyString, m_Frame, wxID_ANY, wxEmptyString, "side", true);
        sizer->Add(filler, 1, 0, 0);
        buttons.push_back(filler);
        return buttons;
    }

    // The colour a person sees at a point of the button.
    static wxColour Seen(CHoverButton* button, const wxPoint& point)
    {
        const wxPoint screen = button->ClientToScreen(point);
        return xprobe::ScreenPixel(screen.x, screen.y);
    }

    FakeCoreServices m_Services;
    wxFrame* m_Frame = nullptr;
    std::vector<int> m_Clicked;
};

void ExpectStates(const std::vector<CHoverButton*>& buttons, const std::vector<int>& selected,
                  const std::vector<int>& followsSelected)
{
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        EXPECT_EQ(buttons[i]->selected, selected[i] != 0) << "button " << i;
        EXPECT_EQ(buttons[i]->IsFollowingSelected(), followsSelected[i] != 0) << "button " << i;
    }
}

TEST_F(HoverButton, ClicksKeepOneButtonOfTheSideBarSelectedAndLeaveOtherSizersAlone)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
    row->Add(left, 0, wxEXPAND);
    row->Add(right, 0, wxEXPAND);
    const std::vector<CHoverButton*> side = MakeSideBar(left, 3, 101);
    const std::vector<CHoverButton*> other = MakeSideBar(right, 2, 201);
    m_Frame->SetSizer(row);
    m_Frame->Layout();
    // The dialog picks its first page as the Parts' dialogs do.
    side[0]->selected = true;
    side[0]->UpdateOtherButtonStates();
    other[0]->selected = true;
    other[0]->UpdateOtherButtonStates();
    ASSERT_TRUE(ShowAndWait(m_Frame));
    ExpectStates(side, {1, 0, 0, 0}, {0, 1, 0, 0});

    ASSERT_TRUE(ClickAt(side[1], wxPoint(5, 50)));
    ASSERT_TRUE(xprobe::WaitFor([this] { return m_Clicked.size() == 1; }));
    EXPECT_EQ(m_Clicked[0], 102);
    ExpectStates(side, {0, 1, 0, 0}, {0, 0, 1, 0});
    ExpectStates(other, {1, 0, 0}, {0, 1, 0});

    // What a person sees: the button above keeps its normal background, the
    // selected one is a tab in the dialog's colour, the one below joins it.
    xprobe::PumpFor(100);
    EXPECT_EQ(Seen(side[0], wxPoint(5, 50)), c_Normal);
    EXPECT_EQ(Seen(side[1], wxPoint(5, 50)), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(Seen(side[2], wxPoint(5, 50)), c_Top);

    // A second click on the selected button sends its event again.
    ASSERT_TRUE(ClickAt(side[1], wxPoint(5, 50)));
    ASSERT_TRUE(xprobe::WaitFor([this] { return m_Clicked.size() == 2; }));
    EXPECT_EQ(m_Clicked[1], 102);

    // The last page's button: the filler below it takes the "-top" look.
    ASSERT_TRUE(ClickAt(side[2], wxPoint(5, 50)));
    ASSERT_TRUE(xprobe::WaitFor([this] { return m_Clicked.size() == 3; }));
    ExpectStates(side, {0, 0, 1, 0}, {0, 0, 0, 1});

    // The filler takes no click and sends nothing.
    ASSERT_TRUE(ClickAt(side[3], wxPoint(5, 5)));
    xprobe::PumpFor(100);
    EXPECT_EQ(m_Clicked.size(), 3u);
    ExpectStates(side, {0, 0, 1, 0}, {0, 0, 0, 1});

    // The other side bar answers its own clicks only.
    ASSERT_TRUE(ClickAt(other[1], wxPoint(5, 50)));
    ASSERT_TRUE(xprobe::WaitFor([this] { return m_Clicked.size() == 4; }));
    EXPECT_EQ(m_Clicked[3], 202);
    ExpectStates(other, {0, 1, 0}, {0, 0, 1});
    ExpectStates(side, {0, 0, 1, 0}, {0, 0, 0, 1});
}

TEST_F(HoverButton, TheMouseOverAButtonShowsItsHoverIcon)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    const std::vector<CHoverButton*> side = MakeSideBar(sizer, 2, 101);
    m_Frame->SetSizer(sizer);
    m_Frame->Layout();
    ASSERT_TRUE(ShowAndWait(m_Frame));
    CHoverButton* button = side[1];
    const wxPoint icon(button->m_IconX + 8, button->m_IconY + 8);
    EXPECT_EQ(Seen(button, icon), c_Icon);

    ASSERT_TRUE(MoveMouseTo(button, wxPoint(100, 50)));
    ASSERT_TRUE(xprobe::WaitFor([button] { return button->IsHovered(); }));
    xprobe::PumpFor(100);
    EXPECT_EQ(Seen(button, icon), c_Hover);

    ASSERT_TRUE(MoveMouseTo(m_Frame, wxPoint(280, 380)));
    ASSERT_TRUE(xprobe::WaitFor([button] { return !button->IsHovered(); }));
    xprobe::PumpFor(100);
    EXPECT_EQ(Seen(button, icon), c_Icon);
}

TEST_F(HoverButton, SizesComeFromTheBackgroundTheIconOrTheFillerRule)
{
    CHoverButton page("General", m_Frame, 101, "page", "side", false);
    EXPECT_EQ(page.GetBestSize(), wxSize(120, 60));
    CHoverButton filler(wxEmptyString, m_Frame, wxID_ANY, wxEmptyString, "side", true);
    EXPECT_EQ(filler.GetBestSize(), wxSize(120, 10));
    EXPECT_TRUE(filler.m_PictureOnly);
    // A clear-search button: an icon and no background.
    CHoverButton clear(wxEmptyString, m_Frame, 102, "page", wxEmptyString, false);
    EXPECT_EQ(clear.GetBestSize(), wxSize(16, 16));
    // The label is the window's name and its tool tip.
    EXPECT_EQ(page.GetName(), "General");
    ASSERT_TRUE(page.GetToolTip());
    EXPECT_EQ(page.GetToolTip()->GetTip(), "General");
    EXPECT_EQ(page.m_IconX, 25);
    EXPECT_EQ(page.m_IconY, 15);
}

TEST_F(HoverButton, ALabelTooWideIsShortenedOrBrokenAtItsFirstSpace)
{
    CHoverButton longWord("Recurrence", m_Frame, 101, "page", "side", false);
    CHoverButton words("Reset all settings", m_Frame, 102, "page", "side", false);
    CHoverButton fits("Tasks", m_Frame, 103, "page", "side", false);

    const wxString shortened = longWord.GetDrawnLabel(60);
    ASSERT_TRUE(shortened.EndsWith("..."));
    EXPECT_TRUE(wxString("RECURRENCE").StartsWith(shortened.Left(shortened.length() - 3)));
    EXPECT_LT(shortened.length(), wxString("RECURRENCE...").length());
    EXPECT_EQ(longWord.GetDrawnLabel(1000), "RECURRENCE");

    EXPECT_EQ(words.GetDrawnLabel(60), "RESET\nALL SETTINGS");
    EXPECT_EQ(fits.GetDrawnLabel(1000), "TASKS");
}

TEST_F(HoverButton, InDarkModeAnIconWithoutBackgroundIsInvertedAndOneOnABackgroundIsNot)
{
    CWindowImplOSX::SetDarkModeOverride(1);
    m_Frame->SetBackgroundColour(wxColour(0, 255, 0));
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    CHoverButton* onBackground = new CHoverButton("Page", m_Frame, 101, "page", "side", false);
    CHoverButton* bare = new CHoverButton(wxEmptyString, m_Frame, 102, "page", wxEmptyString, false);
    bare->m_IconX = 0;
    bare->m_IconY = 0;
    bare->m_PictureOnly = true;
    sizer->Add(onBackground);
    sizer->Add(bare);
    m_Frame->SetSizer(sizer);
    m_Frame->Layout();
    ASSERT_TRUE(ShowAndWait(m_Frame));
    EXPECT_EQ(Seen(onBackground, wxPoint(onBackground->m_IconX + 8, onBackground->m_IconY + 8)), c_Icon);
    EXPECT_EQ(Seen(bare, wxPoint(8, 8)), wxColour(255, 255, 0));
}
} // namespace
