// The tooltip and the alarm window of a small XML skin, shown on the screen
// as a user sees them: the tooltip next to the pointer over an event, the
// alarm window centred with the due event. The pixels are read back from the
// X server. With VT_PRESENCE_SHOTS set to a folder, both pictures are saved
// there as PNG files for a person to look at.

#include "../lists/ListTestSupport.h"

#include "SkinXML.h"
#include "SkinXMLWindows.h"
#include "WindowAlarm.h"
#include "WindowTestSupport.h"
#include "WindowTooltip.h"
#include "XServerProbe.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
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

class ScreenServices : public ListTestServices
{
public:
    bool HasTooltipWindow() const override { return m_Tooltip != nullptr; }
    TooltipClient* GetCurrentTooltip() const override { return m_Tooltip ? m_Tooltip->GetCurrentTooltip() : nullptr; }
    CWindowTooltip* m_Tooltip = nullptr;
};

class QuietSound : public IAlarmSoundSink
{
public:
    QuietSound() { CWindowAlarm::SetSoundSink(this); }
    ~QuietSound() override { CWindowAlarm::SetSoundSink(nullptr); }
    bool Play(const wxString&, bool) override { return true; }
    void Stop() override {}
};

// Holds the records an item of a skin window would make.
class RecordItem : public CItem
{
public:
    RecordItem(CSkin* skin, IItemWindow* window, TooltipClient* record) : CItem(skin, window)
    {
        m_Tooltips.push_back(record);
    }
    CItem* Duplicate() const override { return nullptr; }
    wxRect Draw(wxBitmap&) override { return wxRect(); }
};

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

int Differing(const wxRect& rect, const wxColour& colour)
{
    return xprobe::CountDiffering(rect, colour);
}

void Save(const wxRect& rect, const char* name)
{
    xprobe::SaveScreenIfAsked(rect, "VT_PRESENCE_SHOTS", name);
}

class PresenceScreen : public ::testing::Test, public ListFixture
{
protected:
    PresenceScreen()
    {
        m_Config.m_TimeFormat.m_Value = "%H:%M";
        SetWindowServices(&m_Windows);
        m_Windows.m_SkinData = &m_Data;
        m_Screen.m_Store = &m_Store;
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
    ~PresenceScreen() override
    {
        m_Data.m_Tooltip = nullptr;
        m_Data.m_Alarm = nullptr;
        SetSkinWindowFactory(nullptr);
        SetWindowServices(nullptr);
        xprobe::Pump();
    }

    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Day(2026, 6, 10, 9, 50)};
    FakeWindowServices m_Windows;
    SkinData m_Data;
    ScreenServices m_Screen;
    QuietSound m_Sound;
    CSkinXMLWindowFactory m_Factory;
    std::unique_ptr<CSkinXML> m_Reader;
};

TEST_F(PresenceScreen, TooltipBesideThePointerOverAnEvent)
{
    std::unique_ptr<CWindowTooltip> tooltip(m_Reader->CreateTooltip());
    ASSERT_NE(tooltip, nullptr);
    m_Data.m_Tooltip = tooltip.get();
    m_Screen.m_Tooltip = tooltip.get();

    CWindowContainer owner("Calendar", m_Reader.get());
    owner.Create();
    owner.Move(wxPoint(200, 300));
    CComponentArray components{m_Store.GetComponent("review")};
    TooltipClient* record = tooltip->CreateTooltip(components, &owner, wxRect(0, 0, 100, 100), Day(2026, 6, 10));
    ASSERT_NE(record, nullptr);
    owner.AddItem(new RecordItem(m_Reader.get(), &owner, record));

    wxMouseEvent motion(wxEVT_MOTION);
    motion.m_x = 40;
    motion.m_y = 50;
    tooltip->MouseMove(&owner, motion);
    ASSERT_EQ(tooltip->GetCurrentTooltip(), record);
    tooltip->ShowTooltip(tooltip->GetAnchor());
    xprobe::PumpFor(300);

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
    m_Data.m_Alarm = alarm.get();
    m_Alarms.m_HasAlarmWindow = true;
    m_Alarms.m_Visible.Add("review");
    alarm->ExtractAlarmsFromComponents();
    alarm->Step();
    ASSERT_EQ(alarm->GetVisibleAlarmGUIDs().size(), 1u);
    xprobe::PumpFor(300);

    const wxRect rect = alarm->GetRect();
    EXPECT_EQ(rect.width, 340);
    EXPECT_GT(rect.height, 40);
    Save(rect, "alarm.png");
    EXPECT_EQ(xprobe::ScreenPixel(rect.x + rect.width / 2, rect.y + 5), c_Panel);
    EXPECT_GT(Differing(wxRect(rect.x + 12, rect.y + 12, rect.width - 24, rect.height - 24), c_Panel), 40);
}
} // namespace
