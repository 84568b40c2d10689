// The menu-bar and Dock icons with a recording icon sink in place of the
// desktop's tray: the number they show, the status overlays drawn from the
// resource archive, the tooltip text, the clicks that post the skin's
// actions, and the rule that only the menu-bar icon reaches the tray.

#include "CapturedLog.h"
#include "Clock.h"
#include "CommandIds.h"
#include "ElementBitmap.h"
#include "ImageTools.h"
#include "SkinXML.h"
#include "TrayIcon.h"
#include "WindowTestSupport.h"

#include <wx/fileconf.h>
#include <wx/fs_arc.h>
#include <wx/mstream.h>
#include <wx/rawbmp.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
// One recorded call to the sink. A removal is stored with set false, a 0 x 0 size and an empty
// tooltip, so only set and dock carry meaning there.
struct SinkCall
{
    bool set;
    bool dock;
    wxSize size;
    wxString tooltip;
};

// Puts itself in place of the real tray for as long as it lives. The sink is one static slot of
// CTrayIcon and the destructor empties it whatever it holds, so only one recorder can be in use at
// a time.
class RecordingTraySink : public ITrayIconSink
{
public:
    RecordingTraySink() { CTrayIcon::SetIconSink(this); }
    ~RecordingTraySink() override { CTrayIcon::SetIconSink(nullptr); }
    void SetIcon(bool dock, const wxBitmap& image, const wxString& tooltip) override
    {
        // An invalid bitmap must not be asked for its size, so it is recorded as 0 x 0 instead.
        m_Calls.push_back(SinkCall{true, dock, image.IsOk() ? image.GetSize() : wxSize(), tooltip});
        // Only SetIcon changes this picture. After a RemoveIcon it still holds the one drawn
        // before, so a test has to look at m_Calls to learn that the icon is gone.
        m_Last = image;
    }
    void RemoveIcon(bool dock) override { m_Calls.push_back(SinkCall{false, dock, wxSize(), wxString()}); }
    std::vector<SinkCall> m_Calls;
    wxBitmap m_Last;
};

// A straight-alpha picture of one colour as a PNG.
std::vector<char> Png(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    // Without a mask in the image this sets alpha to 255 everywhere, so the PNG carries an alpha
    // channel but is fully opaque.
    image.InitAlpha();
    wxMemoryOutputStream out;
    // Saving needs the PNG handler to be registered with wxImage beforehand.
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::vector<char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// A 32-bit premultiplied bitmap of one opaque colour.
wxBitmap* Solid(int width, int height, unsigned char grey)
{
    // The bitmap is made on the heap and not freed here; the fixture hands it to an element's
    // SetBitmap. With alpha at 255 the premultiplied and the straight colour are the same, so grey
    // can be written as it is.
    wxBitmap* bitmap = new wxBitmap(CImageTools::CreateBitmap(width, height, 0));
    wxAlphaPixelData data(*bitmap);
    wxAlphaPixelData::Iterator p(data);
    for (int y = 0; y < height; ++y)
    {
        // Remembers the start of the line. After the inner loop p stands behind the last pixel,
        // and going back before OffsetY keeps the walk right where lines are padded or stored
        // bottom-up.
        wxAlphaPixelData::Iterator row = p;
        for (int x = 0; x < width; ++x, ++p)
        {
            p.Red() = grey;
            p.Green() = grey;
            p.Blue() = grey;
            p.Alpha() = 255;
        }
        p = row;
        p.OffsetY(data, 1);
    }
    return bitmap;
}

// Reads back one pixel by converting the whole bitmap. Alpha is dropped, so the result compares
// directly with an opaque wxColour.
wxColour Pixel(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Gives each test a skin built by hand, a settings file and a resource archive in a temporary
// folder, a recording sink and a clock pinned to 14 June 2026, 09:30. The expected number 14 and
// the date in the tooltip test follow from that clock.
class TrayIconTest : public ::testing::Test
{
protected:
    TrayIconTest() : m_Skin("/nonexistent", "Skin", false)
    {
        // The static makes the handler go in once per process, though the constructor runs for
        // each test. wxFileSystem keeps the handler, so adding it each time would pile up copies.
        static bool archives = (wxFileSystem::AddHandler(new wxArchiveFSHandler), true);
        (void)archives;
        // The skin's click actions are variables of the settings file.
        m_Settings = new wxFileConfig(wxEmptyString, wxEmptyString, m_Data.File("settings.ini"));
        // Set returns the config object that was active before; the destructor puts it back.
        m_PreviousSettings = wxConfigBase::Set(m_Settings);
        // The overlays come from a resource archive of the test's own: a
        // red offline badge and a sync strip of four bands (10, 20, 30, 40
        // in red).
        m_Services.m_Core.m_Folders.m_Data = m_Data.Path();
        // The output stream creates the file but not its folder, so the folder has to exist first.
        wxMkdir(m_Data.File("resources"));
        wxFFileOutputStream file(m_Data.File("resources/resources.zrc"));
        wxZipOutputStream zip(file);
        const std::vector<char> offline = Png(6, 4, *wxRED);
        zip.PutNextEntry("res/offline.png");
        zip.Write(offline.data(), offline.size());
        // Four bands of 3 rows each: rows 0 to 2 have red 10, rows 3 to 5 red 20, and so on. The
        // red value of a drawn pixel therefore tells which animation frame was used.
        wxImage strip(8, 12);
        for (int band = 0; band < 4; ++band)
            strip.SetRGB(wxRect(0, band * 3, 8, 3), static_cast<unsigned char>(10 * (band + 1)), 0, 0);
        strip.InitAlpha();
        wxMemoryOutputStream stripOut;
        strip.SaveFile(stripOut, wxBITMAP_TYPE_PNG);
        std::vector<char> stripBytes(stripOut.GetSize());
        stripOut.CopyTo(stripBytes.data(), stripBytes.size());
        zip.PutNextEntry("res/sync.png");
        zip.Write(stripBytes.data(), stripBytes.size());
        // Closing the zip stream writes the archive's directory, without which the entries cannot
        // be found. It has to happen before the file below it is closed.
        zip.Close();
        file.Close();

        // Day numbers 1 to 31 as frames of a 20 x 20 element; a large
        // element for the Dock with 30 frames only.
        CElementBitmap* days = new CElementBitmap("days");
        // The Dock tests never set an element name; this is the name the Dock icon looks up by
        // itself, as the logged message in the Dock test shows.
        CElementBitmap* large = new CElementBitmap("default.trayicon.large");
        for (int frame = 1; frame <= 31; ++frame)
        {
            // The grey value encodes the frame: frame 14 is drawn in 114, frame 31 in 131. The
            // Dock element uses the plain frame number.
            days->SetBitmap(Solid(20, 20, static_cast<unsigned char>(100 + frame)), frame);
            if (frame <= 30)
                large->SetBitmap(Solid(64, 64, static_cast<unsigned char>(frame)), frame);
        }
        m_Skin.AddElement(days, true);
        m_Skin.AddElement(large, true);
    }

    ~TrayIconTest() override
    {
        // The global pointer is moved away from m_Settings before the object is deleted, so it
        // never points at freed memory.
        wxConfigBase::Set(m_PreviousSettings);
        delete m_Settings;
    }

    // Declared first and so destroyed last, after the members that were given paths into this
    // folder.
    TempFolder m_Data;
    wxFileConfig* m_Settings = nullptr;
    wxConfigBase* m_PreviousSettings = nullptr;
    WindowTestServices m_Services;
    CSkinXML m_Skin;
    // Declared after the skin, so the sink is unregistered before the skin goes away.
    RecordingTraySink m_Sink;
    ScopedClock m_Clock{wxDateTime(14, wxDateTime::Jun, 2026, 9, 30)};
};

TEST_F(TrayIconTest, NumberIsTheDayOrTheWeek)
{
    struct Case
    {
        // 0 asks for the day of the month, 1 for the week number.
        int content;
        // 1 starts the week on Monday, 0 on Sunday.
        int firstWeekday;
        // Added to the week number, with a wrap at the end of the year: week 52 plus 1 gives 1 for
        // 2 January 2022, not 53.
        int delta;
        wxDateTime now;
        int number;
    };
    // One day apart, 2 and 3 January 2022 fall on both sides of a week change, 52 and 1. In the
    // last row Monday 8 June 2026 comes 23 full weeks after Monday 29 December 2025, the start of
    // week 1, which makes it week 24.
    const Case cases[] = {
        {0, 1, 0, wxDateTime(2, wxDateTime::Jan, 2022, 12), 2},
        // Sunday 2 January 2022 belongs to the week that Monday 27
        // December 2021 starts.
        {1, 1, 0, wxDateTime(2, wxDateTime::Jan, 2022, 12), 52},
        {1, 0, 0, wxDateTime(2, wxDateTime::Jan, 2022, 12), 52},
        {1, 1, 0, wxDateTime(3, wxDateTime::Jan, 2022, 12), 1},
        {1, 1, 1, wxDateTime(2, wxDateTime::Jan, 2022, 12), 1},
        {1, 1, 0, wxDateTime(10, wxDateTime::Jun, 2026, 12), 24},
    };
    for (const Case& c : cases)
    {
        m_Services.m_Config.m_TrayContent.m_Value = c.content;
        m_Services.m_Config.m_FirstWeekday.Set(wxString(), wxString(), c.firstWeekday);
        m_Services.m_Config.m_WeekNumberDelta.Set(wxString(), wxString(), c.delta);
        EXPECT_EQ(CTrayIcon::CalculateNumber(c.now), c.number) << c.now.FormatISODate() << " content " << c.content;
    }
}

TEST_F(TrayIconTest, MenuBarIconShowsTheDaysFrameWithItsOverlay)
{
    CTrayIcon icon(false);
    icon.Initialize(&m_Skin);
    icon.SetElementName("days");
    // This overload takes the number from the clock; the one with two arguments is given the
    // number to show.
    icon.UpdateIcon(false);
    // Exactly one call: neither Initialize nor SetElementName installs anything by itself.
    ASSERT_EQ(m_Sink.m_Calls.size(), 1u);
    EXPECT_TRUE(m_Sink.m_Calls[0].set);
    EXPECT_FALSE(m_Sink.m_Calls[0].dock);
    EXPECT_EQ(m_Sink.m_Calls[0].size, wxSize(20, 20));
    EXPECT_EQ(icon.GetNumber(), 14);
    // 100 plus frame 14.
    EXPECT_EQ(Pixel(m_Sink.m_Last, 10, 10), wxColour(114, 114, 114));

    // Offline: the badge in the bottom-left corner.
    icon.SetStatus(CTrayIcon::STATUS_OFFLINE, "Work");
    EXPECT_TRUE(icon.IsOffline());
    EXPECT_FALSE(icon.IsAnimating());
    // The 6 x 4 badge covers x 0 to 5 and y 16 to 19 of the 20 x 20 icon. The three pixels lie in
    // its corner, just above it and just right of it. SetStatus redraws by itself, as no
    // UpdateIcon comes before.
    EXPECT_EQ(Pixel(m_Sink.m_Last, 0, 19), wxColour(255, 0, 0));
    EXPECT_EQ(Pixel(m_Sink.m_Last, 0, 15), wxColour(114, 114, 114));
    EXPECT_EQ(Pixel(m_Sink.m_Last, 6, 19), wxColour(114, 114, 114));

    // A second calendar synchronizing: the sync strip wins over the badge
    // and steps through its four bands.
    icon.SetStatus(CTrayIcon::STATUS_SYNCHRONIZING, "Home");
    EXPECT_TRUE(icon.IsSynchronizing());
    EXPECT_TRUE(icon.IsAnimating());
    EXPECT_EQ(Pixel(m_Sink.m_Last, 0, 19), wxColour(10, 0, 0));
    // The timer is never started. It only serves to build the event, so the frames advance by
    // direct calls and not by real time.
    wxTimer timer(&icon);
    wxTimerEvent tick(timer);
    icon.OnTimer(tick);
    EXPECT_EQ(icon.GetAnimationFrame(), 1);
    EXPECT_EQ(Pixel(m_Sink.m_Last, 0, 19), wxColour(20, 0, 0));
    // From frame 1 three more ticks go to 2, 3 and back to 0.
    for (int i = 0; i < 3; ++i)
        icon.OnTimer(tick);
    EXPECT_EQ(icon.GetAnimationFrame(), 0);

    // Both calendars back: no overlay, no animation.
    icon.SetStatus(0, "Home");
    // A status is kept under its calendar's name, so each calendar has to be cleared on its own.
    icon.SetStatus(0, "Work");
    EXPECT_FALSE(icon.IsOffline());
    EXPECT_FALSE(icon.IsAnimating());
    // The plain grey is back, so the overlays were drawn on a copy and left the element's own
    // frame untouched.
    EXPECT_EQ(Pixel(m_Sink.m_Last, 0, 19), wxColour(114, 114, 114));
}

TEST_F(TrayIconTest, StatusIconsOffClearsTheFlagsWithoutRedrawing)
{
    CTrayIcon icon(false);
    icon.Initialize(&m_Skin);
    icon.SetElementName("days");
    icon.SetStatus(CTrayIcon::STATUS_OFFLINE, "Work");
    ASSERT_TRUE(icon.IsOffline());
    const size_t calls = m_Sink.m_Calls.size();
    m_Services.m_Config.m_ShowTrayStatusIcons.m_Value = false;
    // With the setting off, this call drops the new status and also the one stored for "Work"
    // before. The sink hears nothing of it, so the icon keeps the picture it was last given.
    icon.SetStatus(CTrayIcon::STATUS_SYNCHRONIZING, "Home");
    EXPECT_FALSE(icon.IsOffline());
    EXPECT_FALSE(icon.IsSynchronizing());
    EXPECT_EQ(m_Sink.m_Calls.size(), calls);
}

TEST_F(TrayIconTest, TooltipTextLines)
{
    CTrayIcon icon(false);
    icon.Initialize(&m_Skin);
    icon.SetElementName("days");
    struct Case
    {
        const char* format;
        const char* text;
    };
    // An empty format gives an empty text; otherwise the format is filled in from the pinned
    // clock. No UpdateIcon is needed between the cases, since GetIconText reads the setting at
    // each call.
    const Case cases[] = {
        {"", ""},
        {"%Y-%m-%d", "2026-06-14"},
    };
    for (const Case& c : cases)
    {
        m_Services.m_Config.m_TooltipFormat.m_Value = c.format;
        EXPECT_EQ(icon.GetIconText(), c.text) << c.format;
    }
    m_Services.m_Config.m_TooltipFormat.m_Value = "Vantorelle";
    // This format value is replaced by the program's name and version. Only the start is compared,
    // so the test holds for any version number.
    EXPECT_TRUE(icon.GetIconText().StartsWith("Vantorelle v")) << icon.GetIconText();

    m_Services.m_Config.m_TooltipFormat.m_Value = "%Y-%m-%d";
    icon.SetStatus(CTrayIcon::STATUS_OFFLINE, "Work");
    icon.SetStatus(CTrayIcon::STATUS_SYNCHRONIZING, "Home");
    icon.SetStatus(0, "Private");
    // One line per calendar that is not fine, in the status map's order.
    const wxArrayString lines = wxSplit(icon.GetIconText(), '\n', '\0');
    // The date line plus two calendars; "Private" has status 0 and adds no line. The assertion
    // also protects the indexing below.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "2026-06-14");
    // Compared as a set, so the check does not depend on the order in which the status map is
    // walked.
    EXPECT_EQ(std::set<wxString>(lines.begin() + 1, lines.end()),
              (std::set<wxString>{"Home: Synchronizing", "Work: Offline"}));
    // SetStatus has already handed the new text to the icon, without a call to UpdateIcon.
    EXPECT_EQ(icon.GetInstalledText(), icon.GetIconText());
}

TEST_F(TrayIconTest, OnlyTheMenuBarIconReachesTheTray)
{
    {
        // The real task-bar icon: the Dock stand-in keeps its picture and
        // text but never installs a second icon.
        CTrayIcon::SetIconSink(nullptr);
        CTrayIcon dock(true);
        dock.Initialize(&m_Skin);
        dock.UpdateIcon(false);
        // IsInstalled and GetInstalledImage report what the class itself remembers, while
        // IsIconInstalled is the toolkit's answer about the real tray. For the Dock icon the two
        // differ.
        EXPECT_TRUE(dock.IsInstalled());
        EXPECT_TRUE(dock.GetInstalledImage().IsOk());
        EXPECT_FALSE(dock.IsIconInstalled());
        // The recorder goes back in for the rest of the test, while this first Dock icon still
        // exists.
        CTrayIcon::SetIconSink(&m_Sink);
    }

    CTrayIcon dock(true);
    dock.Initialize(&m_Skin);
    dock.UpdateIcon(5, false);
    ASSERT_FALSE(m_Sink.m_Calls.empty());
    EXPECT_TRUE(m_Sink.m_Calls.back().dock);
    EXPECT_EQ(m_Sink.m_Calls.back().size, wxSize(64, 64));

    // Frame 31 is missing from the 30-frame element: the Dock keeps its
    // picture and the message is logged.
    CapturedLog log;
    // Both kinds of call raise this count, so an unchanged count means that the icon was neither
    // replaced nor removed.
    const size_t calls = m_Sink.m_Calls.size();
    dock.UpdateIcon(31, false);
    EXPECT_EQ(m_Sink.m_Calls.size(), calls);
    EXPECT_TRUE(dock.IsInstalled());
    EXPECT_EQ(dock.GetInstalledImage().GetSize(), wxSize(64, 64));
    EXPECT_TRUE(log.Contains("Unable to find the image \"default.trayicon.large\""));

    // Switching the setting off does remove the picture, unlike a missing frame: the last recorded
    // call is a removal.
    m_Services.m_Config.m_ShowDockIcon.m_Value = false;
    dock.UpdateIcon(5, false);
    EXPECT_FALSE(dock.IsInstalled());
    EXPECT_FALSE(m_Sink.m_Calls.back().set);
}

TEST_F(TrayIconTest, MenuBarIconWithoutElementOrWhenSwitchedOff)
{
    CTrayIcon icon(false);
    icon.UpdateIcon(3, false);
    EXPECT_TRUE(m_Sink.m_Calls.empty()) << "nothing without a skin";

    icon.Initialize(&m_Skin);
    icon.SetElementName("days");
    icon.UpdateIcon(3, false);
    ASSERT_TRUE(icon.IsInstalled());

    CapturedLog log;
    icon.SetElementName("");
    icon.UpdateIcon(3, false);
    // A missing element removes the menu-bar icon, whereas the Dock icon keeps its old picture
    // when a frame is missing.
    EXPECT_FALSE(icon.IsInstalled());
    EXPECT_TRUE(log.Contains("Unable to find the image \"\""));

    // Installs the icon again, so that switching it off has something to remove.
    icon.SetElementName("days");
    icon.UpdateIcon(3, false);
    m_Services.m_Config.m_ShowTrayIcon.m_Value = false;
    icon.UpdateIcon(3, false);
    EXPECT_FALSE(icon.IsInstalled());
    // Without an installed icon the position is (-1, -1), which cannot be mistaken for the
    // screen's corner at (0, 0).
    EXPECT_EQ(icon.GetIconPos(), wxPoint(-1, -1));
}

TEST_F(TrayIconTest, ClicksPostTheSkinsParsedActions)
{
    CTrayIcon icon(false);
    icon.Initialize(&m_Skin);
    // The first argument is the name the fixture gave the skin. The actions are written after
    // Initialize and still take effect.
    m_Services.m_Config.WriteVariable("Skin", "TrayIcon", "LeftClickAction", "Global_Show(\"Notes\", 2)");
    m_Services.m_Config.WriteVariable("Skin", "TrayIcon", "DoubleLeftClickAction", "Global_Twice()");
    m_Services.m_Config.WriteVariable("Skin", "TrayIcon", "DoubleRightClickAction", "Global_Right()");

    wxTaskBarIconEvent left(wxEVT_TASKBAR_LEFT_DOWN, &icon);
    icon.OnLeftDown(left);
    wxTaskBarIconEvent leftTwice(wxEVT_TASKBAR_LEFT_DCLICK, &icon);
    icon.OnLeftDblClick(leftTwice);
    wxTaskBarIconEvent rightTwice(wxEVT_TASKBAR_RIGHT_DCLICK, &icon);
    icon.OnRightDblClick(rightTwice);
    // The toolkit hands pending events out one a call.
    for (int i = 0; i < 3; ++i)
        m_Services.m_Control.ProcessPendingEvents();

    // The handlers only post their actions, so the list is complete only after the pending events
    // have been processed.
    ASSERT_EQ(m_Services.m_Control.m_Actions.size(), 3u);
    EXPECT_EQ(m_Services.m_Control.m_Actions[0]->m_Name, "Global_Show");
    // The parser drops the quotes and the blank after the comma, and leaves the number as text:
    // the arguments are Notes and 2.
    ASSERT_EQ(m_Services.m_Control.m_Actions[0]->m_Arguments.size(), 2u);
    EXPECT_EQ(m_Services.m_Control.m_Actions[0]->m_Arguments[0], "Notes");
    EXPECT_EQ(m_Services.m_Control.m_Actions[0]->m_Arguments[1], "2");
    EXPECT_EQ(m_Services.m_Control.m_Actions[1]->m_Name, "Global_Twice");
    EXPECT_EQ(m_Services.m_Control.m_Actions[2]->m_Name, "Global_Right");

    // A right click without its own action: the double-right action keeps
    // the toolkit from opening the menu.
    wxTaskBarIconEvent right(wxEVT_TASKBAR_RIGHT_DOWN, &icon);
    icon.OnRightDown(right);
    // An event that is not skipped ends here, so the toolkit's own handling of the right click
    // does not run. Once the double-right action is empty, the event is skipped and passed on.
    EXPECT_FALSE(right.GetSkipped());
    m_Services.m_Config.WriteVariable("Skin", "TrayIcon", "DoubleRightClickAction", "");
    wxTaskBarIconEvent rightAgain(wxEVT_TASKBAR_RIGHT_DOWN, &icon);
    icon.OnRightDown(rightAgain);
    EXPECT_TRUE(rightAgain.GetSkipped());
}

TEST_F(TrayIconTest, MenuCommandsGoToTheControlWindow)
{
    // Overriding ProcessEvent catches each event before any handler table is searched. Only the
    // ids of menu events are kept, and everything is reported as handled.
    class MenuRecorder : public wxEvtHandler
    {
    public:
        bool ProcessEvent(wxEvent& event) override
        {
            if (event.GetEventType() == wxEVT_MENU)
                m_Ids.push_back(event.GetId());
            return true;
        }
        std::vector<int> m_Ids;
    } recorder;
    m_Services.m_Core.m_ControlWindow = &recorder;
    CTrayIcon icon(false);
    wxCommandEvent command(wxEVT_MENU, ID_DISMISS_ALARM);
    icon.OnCommand(command);
    // A posted event waits in the recorder's queue until this call delivers it, as no event loop
    // is running.
    recorder.ProcessPendingEvents();
    EXPECT_EQ(recorder.m_Ids, (std::vector<int>{ID_DISMISS_ALARM}));
    // The recorder is a local object, so the control window is put back before it goes out of
    // scope.
    m_Services.m_Core.m_ControlWindow = &m_Services.m_Control;
}
} // namespace
