// The tooltip and the alarm window of an INI skin on the X server: the
// speech bubble drawn in the skin's colour around the entry's text, and the
// alarm window's background with the due event, which a click anywhere
// dismisses. With VT_INI_SHOTS set to a folder, pictures of both go there.
#include "ScreenTestSupport.h"
#include "SkinIni.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
using namespace screen_test;

// Colours are written blue, green, red.
const char* const c_Skin = "[ToolTip]\n"
                           "ToolTipFont=-13/0/0/0/700/0/0/0/0/0/0/0/0/Liberation Sans\n"
                           "ToolTipFontColor=F0F0F0\n"
                           "ToolTipBGColor=502C1E\n"
                           "[MessageBox]\n"
                           "MessageBoxBitmapName=panel.png\n"
                           "MessageBoxBitmapMargins=4,4,4,4\n"
                           "MessageBoxFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Liberation Sans\n"
                           "MessageBoxFontColor=F5ECEB\n"
                           "MessageBoxTextMargins=12,12,12,12\n"
                           "MessageBoxSeparation=4\n"
                           "[EventList]\n"
                           "EventListBitmapName=lists.png\n"
                           "EventListBitmapMargins=4,4,4,4\n"
                           "EventListW=220\n"
                           "EventListHeaderItemOffset=-14,3\n"
                           "EventListTextMargins=20,16,8,8\n"
                           "EventListFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Liberation Sans\n"
                           "EventListFontColor=F5ECEB\n"
                           "EventListSeparation=2\n"
                           "EventListHeaderFont=-13/0/0/0/700/0/0/0/0/0/0/0/0/Liberation Sans\n"
                           "EventListHeaderFontColor=78C4FF\n"
                           "EventListHeaderSeparation=4\n"
                           "EventListHeaderItemBitmapName=dot.png\n"
                           "[Todo]\n"
                           "TodoBitmapName=lists.png\n"
                           "TodoBitmapMargins=4,4,4,4\n"
                           "TodoW=220\n"
                           "TodoItemOffset=-14,3\n"
                           "TodoTextMargins=20,16,8,8\n"
                           "TodoFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Liberation Sans\n"
                           "TodoFontColor=F5ECEB\n"
                           "TodoSeparation=2\n"
                           "TodoItemBitmapName=dot.png\n";

// These must equal what the skin text and the pictures put on the screen, as pixels are compared
// exactly. The bubble's key 502C1E is blue 80, green 44, red 30.
const wxColour c_Bubble(30, 44, 80);
const wxColour c_Panel(52, 30, 40);
const wxColour c_Lists(24, 60, 64);
// The same colour as the event titles' font key 78C4FF, so a count of these pixels has to stay
// clear of the title text.
const wxColour c_Dot(255, 196, 120);

void Save(const wxRect& rect, const char* name)
{
    xprobe::SaveScreenIfAsked(rect, "VT_INI_SHOTS", name);
}

class IniListsScreen : public ScreenFixture
{
protected:
    // The pictures and the skin file must be on the disk before LoadSkin runs. The checks are
    // EXPECT because ASSERT cannot be used in a constructor.
    IniListsScreen()
    {
        const wxString folder = m_Core.GetPath(PATH_SETTINGS) + "Ini";
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        // One flat colour, so the background has the same colour at every point even when it is
        // stretched to the window's size.
        wxImage panel(16, 16);
        panel.SetRGB(wxRect(0, 0, 16, 16), c_Panel.Red(), c_Panel.Green(), c_Panel.Blue());
        EXPECT_TRUE(panel.SaveFile(folder + "/panel.png", wxBITMAP_TYPE_PNG));
        wxImage lists(16, 16);
        lists.SetRGB(wxRect(0, 0, 16, 16), c_Lists.Red(), c_Lists.Green(), c_Lists.Blue());
        EXPECT_TRUE(lists.SaveFile(folder + "/lists.png", wxBITMAP_TYPE_PNG));
        wxImage dot(8, 8);
        dot.SetRGB(wxRect(0, 0, 8, 8), c_Dot.Red(), c_Dot.Green(), c_Dot.Blue());
        EXPECT_TRUE(dot.SaveFile(folder + "/dot.png", wxBITMAP_TYPE_PNG));
        EXPECT_TRUE(WriteFile(folder + "/skin.ini", c_Skin));
        // The reader gets the path of the file just written, together with the skin's name, which
        // matches the folder.
        m_Reader = std::make_unique<CSkinIni>(folder + "/skin.ini", "Ini");
        EXPECT_TRUE(m_Reader->LoadSkin(false));
        m_Reader->ReadElements();
        // The tooltip and alarm tests ask for this entry by its identifier "review". Its alarm is
        // due fifteen minutes before the start, at 09:45 local time.
        Add("review", "Design review",
            "DTSTART;TZID=Europe/Berlin:20260610T100000\r\nDTEND;TZID=Europe/Berlin:20260610T113000\r\n"
            "LOCATION:Room 4\r\nDESCRIPTION:Bring the printed plans.\r\n"
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n");
        // This entry lies on another day than the first, which gives the event list a second day
        // title and with it a second row picture.
        Add("lunch", "Lunch with Ann",
            "DTSTART;TZID=Europe/Berlin:20260611T123000\r\n"
            "DTEND;TZID=Europe/Berlin:20260611T133000\r\n");
        // Two tasks, since the task list puts its picture in front of each task and the last test
        // counts two of them.
        AddCalendarText("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                        "BEGIN:VTODO\r\nUID:plans\r\nSUMMARY:Print the plans\r\nEND:VTODO\r\n"
                        "BEGIN:VTODO\r\nUID:room\r\nSUMMARY:Book room 4\r\nEND:VTODO\r\n"
                        "END:VCALENDAR\r\n");
    }
};

TEST_F(IniListsScreen, TheBubbleSurroundsTheEntryInTheSkinsColour)
{
    std::unique_ptr<CWindowTooltip> tooltip(m_Reader->CreateTooltip());
    ASSERT_NE(tooltip, nullptr);
    // Declared after the tooltip and so destroyed before it, which is why the tooltip is disabled
    // at the end of the test, while its owner still exists.
    CWindowContainer owner("Calendar", m_Reader.get());
    ASSERT_TRUE(ShowTooltip(*tooltip, owner, "review"));

    const wxRect rect = tooltip->GetRect();
    Save(rect, "ini-tooltip.png");
    EXPECT_GT(rect.width, 100);
    EXPECT_GT(rect.height, 40);
    // The bubble's body fills the window above its tail, and the text
    // stands out on it inside the list's inset.
    EXPECT_EQ(xprobe::ScreenPixel(rect.x + rect.width / 2, rect.y + 3), c_Bubble);
    // The list is inset by 5 on three sides and by 15 at the bottom. The area checked ends 5
    // pixels higher still, well clear of the tail.
    EXPECT_GT(Differing(wxRect(rect.x + 5, rect.y + 5, rect.width - 10, rect.height - 25), c_Bubble), 40);
    tooltip->DisableTooltip();
}

TEST_F(IniListsScreen, TheAlarmWindowShowsTheDueEventAndAClickAnywhereDismissesAll)
{
    std::unique_ptr<CWindowAlarm> alarm(m_Reader->CreateAlarm());
    ASSERT_NE(alarm, nullptr);
    ASSERT_TRUE(ShowAlarm(*alarm, "review"));

    const wxRect rect = alarm->GetRect();
    Save(rect, "ini-alarm.png");
    EXPECT_GT(rect.width, 100);
    EXPECT_GT(rect.height, 30);
    // Row 4 lies inside the upper text margin of 12, where only the background is drawn.
    EXPECT_EQ(xprobe::ScreenPixel(rect.x + rect.width / 2, rect.y + 4), c_Panel);
    // The 12 pixels of text margin are taken off on every side, which makes 24 in width and
    // height.
    EXPECT_GT(Differing(wxRect(rect.x + 12, rect.y + 12, rect.width - 24, rect.height - 24), c_Panel), 40);

    // A click near the bottom-right corner, away from the text.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
    {
        wxMouseEvent event(type);
        // Positions in a mouse event are relative to the window, so the offset of the rectangle on
        // the screen is left out.
        event.SetPosition(wxPoint(rect.width - 3, rect.height - 3));
        // An event built by hand does not know the state of the buttons: the left one is held
        // during the press and free again at the release.
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        alarm->ProcessEvent(event);
    }
    const std::vector<wxString> posted = m_Control.Posted();
    // Only the start is compared, so text after the action's name does not matter, and other
    // posted actions may stand beside it.
    EXPECT_TRUE(std::any_of(posted.begin(), posted.end(),
                            [](const wxString& text) { return text.StartsWith("Global_DismissAll"); }))
        << posted.size() << " actions";
}

TEST_F(IniListsScreen, TheListWindowsShowTheirRowsOnTheirBackground)
{
    struct Case
    {
        const char* window;
        const char* picture;
    };
    // The second window goes to 280: 220 for the width of the first and 40 between them.
    int left = 20;
    for (const Case& c : {Case{"Event List", "ini-event-list.png"}, Case{"Todo List", "ini-todo-list.png"}})
    {
        SCOPED_TRACE(c.window);
        std::unique_ptr<CWindowContainer> window(m_Reader->CreateWindow(c.window));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->Initialize(false));
        window->Move(wxPoint(left, 20));
        left += 260;
        window->ShowWindow(false);
        const unsigned long xid = window->GetImpl().GetXWindow();
        // The X server maps a window some time after the request, so its pixels can be read only
        // once it reports the window as mapped.
        ASSERT_TRUE(xprobe::WaitFor([&] { return xprobe::QueryWindow(xid).mapped; }));
        // Being mapped does not mean being painted; the events must keep running so that the
        // window can draw itself.
        xprobe::PumpFor(300);

        const wxRect rect = xprobe::QueryWindow(xid).rect;
        Save(rect, c.picture);
        // The W key decides here, as the picture is only 16 wide and its side margins add up to 8.
        EXPECT_EQ(220, rect.width);
        EXPECT_GT(rect.height, 40);
        // The background above the list (the double-click strip) and the
        // rows' text and row pictures below it.
        EXPECT_EQ(xprobe::ScreenPixel(rect.x + rect.width / 2, rect.y + 6), c_Lists);
        // Leaves out the strip of 16 pixels at the top and the text margin of 8 at the bottom, so
        // what differs from the background are the rows.
        EXPECT_GT(Differing(wxRect(rect.x + 8, rect.y + 16, rect.width - 16, rect.height - 24), c_Lists), 40);
        // The row pictures stand whole left of the text: the text margin
        // less the indent.
        int dots = 0;
        // The list starts at 20 - 14 = 6, so a picture 8 wide covers columns 6 to 13. Stopping
        // before column 20 keeps out the title text, which has the same colour.
        for (int y = rect.y + 16; y < rect.GetBottom(); ++y)
            for (int x = rect.x; x < rect.x + 20; ++x)
                dots += xprobe::ScreenPixel(x, y) == c_Dot ? 1 : 0;
        // Two whole pictures of 8 x 8 pixels are 128: one for each day title in the event list,
        // one for each task in the task list.
        EXPECT_GE(dots, 2 * 64);
    }
}
} // namespace
