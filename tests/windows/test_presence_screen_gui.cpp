// The tooltip and the alarm window of a small XML skin, shown on the screen
// as a user sees them: the tooltip next to the pointer over an event, the
// alarm window centred with the due event. The pixels are read back from the
// X server. With VT_PRESENCE_SHOTS set to a folder, both pictures are saved
// there as PNG files for a person to look at.

#include "ScreenTestSupport.h"

#include "SkinXML.h"
#include "SkinXMLWindows.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
using namespace screen_test;

const char* const c_Skin = R"(<?xml version="1.0" encoding="UTF-8"?>
<skin version="1.0">
  <elements>
    <bitmap id="tip" file="tip.png" frames="4"/>
    <bitmap id="panel" file="panel.png"/>
    <font id="plain" size="9" family="SWISS" facename="Liberation Sans"/>
    <font id="bold" size="9" weight="BOLD" family="SWISS" facename="Liberation Sans"/>
  </elements>
  <colors>
    <color id="text" rgba="235,236,245,255"/>
    <color id="head" rgba="255,196,120,255"/>
  </colors>
  <tooltip textmargins="10,8,10,8">
    <background element="tip" x1="0" y1="0" x2="0" y2="0" origin1="TOP-LEFT" origin2="BOTTOM-RIGHT"
                margins="4,4,4,4"/>
    <header><appearance element="bold" color="head"/></header>
    <item><appearance element="plain" color="text"/></item>
  </tooltip>
  <alarm w="340" textmargins="12,12,12,12">
    <image id="panel" element="panel" x1="0" y1="0" x2="0" y2="0" origin1="TOP-LEFT" origin2="BOTTOM-RIGHT"
           margins="4,4,4,4"/>
    <header><appearance element="bold" color="head"/></header>
    <item><appearance element="plain" color="text"/></item>
  </alarm>
</skin>
)";

const wxColour c_Tip(30, 44, 80);
const wxColour c_Panel(52, 30, 40);

// Frames of 12 x 12 side by side, each of one colour with a lighter edge.
bool WritePicture(const wxString& path, const wxColour& colour, int frames)
{
    wxImage image(12 * frames, 12);
    for (int frame = 0; frame < frames; ++frame)
    {
        const int left = 12 * frame;
        image.SetRGB(wxRect(left, 0, 12, 12), colour.Red(), colour.Green(), colour.Blue());
        for (int i = 0; i < 12; ++i)
            for (int j : {0, 11})
            {
                image.SetRGB(left + i, j, 140, 150, 190);
                image.SetRGB(left + j, i, 140, 150, 190);
            }
    }
    image.InitAlpha();
    return image.SaveFile(path, wxBITMAP_TYPE_PNG);
}

void Save(const wxRect& rect, const char* name)
{
    xprobe::SaveScreenIfAsked(rect, "VT_PRESENCE_SHOTS", name);
}

class PresenceScreen : public ScreenFixture
{
protected:
    PresenceScreen()
    {
        SetSkinWindowFactory(&m_Factory);
        const wxString folder = m_Core.GetPath(PATH_SETTINGS) + "Screen";
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(WritePicture(folder + "/tip.png", c_Tip, 4));
        EXPECT_TRUE(WritePicture(folder + "/panel.png", c_Panel, 1));
        EXPECT_TRUE(WriteFile(folder + "/skin.xml", c_Skin));
        m_Reader = std::make_unique<CSkinXML>(folder + "/skin.xml", "Screen", false);
        EXPECT_TRUE(m_Reader->LoadSkin(false));
        m_Reader->ReadElements();
        m_Reader->ReadColors();
        Add("review", "Design review",
            "DTSTART;TZID=Europe/Berlin:20260610T100000\r\nDTEND;TZID=Europe/Berlin:20260610T113000\r\n"
            "LOCATION:Room 4\r\nDESCRIPTION:Bring the printed plans.\\nCoffee in the hall.\r\n"
            "ATTENDEE;CN=Ann;PARTSTAT=ACCEPTED:mailto:ann@example.org\r\n"
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n");
    }
    ~PresenceScreen() override { SetSkinWindowFactory(nullptr); }

    CSkinXMLWindowFactory m_Factory;
};

TEST_F(PresenceScreen, TooltipBesideThePointerOverAnEvent)
{
    std::unique_ptr<CWindowTooltip> tooltip(m_Reader->CreateTooltip());
    ASSERT_NE(tooltip, nullptr);
    CWindowContainer owner("Calendar", m_Reader.get());
    ASSERT_TRUE(ShowTooltip(*tooltip, owner, "review"));

    const wxRect rect = tooltip->GetRect();
    EXPECT_EQ(tooltip->GetOrientation(), 1);
    EXPECT_EQ(rect.GetBottomLeft() + wxPoint(0, 1), wxPoint(240, 350));
    EXPECT_GT(rect.width, 150);
    EXPECT_GT(rect.height, 60);
    Save(rect, "tooltip.png");
    // The panel fills the window and the texts stand out on it.
    EXPECT_EQ(xprobe::ScreenPixel(rect.x + rect.width / 2, rect.y + 5), c_Tip);
    EXPECT_GT(Differing(wxRect(rect.x + 10, rect.y + 8, rect.width - 20, rect.height - 16), c_Tip), 40);
    tooltip->DisableTooltip();
}

TEST_F(PresenceScreen, AlarmWindowCentredWithTheDueEvent)
{
    std::unique_ptr<CWindowAlarm> alarm(m_Reader->CreateAlarm());
    ASSERT_NE(alarm, nullptr);
    ASSERT_TRUE(ShowAlarm(*alarm, "review"));

    const wxRect rect = alarm->GetRect();
    EXPECT_EQ(rect.width, 340);
    EXPECT_GT(rect.height, 40);
    Save(rect, "alarm.png");
    EXPECT_EQ(xprobe::ScreenPixel(rect.x + rect.width / 2, rect.y + 5), c_Panel);
    EXPECT_GT(Differing(wxRect(rect.x + 12, rect.y + 12, rect.width - 24, rect.height - 24), c_Panel), 40);
}
} // namespace
