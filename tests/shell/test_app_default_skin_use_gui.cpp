// The default skins as a person uses them, through the X server: the mouse
// is moved and pressed with xdotool, what the windows do is read back from
// the server, and what the program wrote is read from the calendar file
// and "windows.ini".
//
// - A task's check box completes the task, and takes a completed one back.
// - The month's event boxes: a press on a box drags the event to another
//   day, a press elsewhere on the month moves the window.
// - Moving one window leaves the others where they are, also after any
//   redraw and after a restart.
//
// For a person to look at: VT_SCREENSHOT=/folder writes pictures of the
// screen into the folder.
#include "AppHarness.h"
#include "CalendarManager.h"
#include "Clock.h"
#include "Config.h"
#include "ControlWindow.h"
#include "Displays.h"
#include "ItemCalendar.h"
#include "ItemGroupItem.h"
#include "ItemListTodo.h"
#include "ItemListTooltip.h"
#include "ItemGroupScroll.h"
#include "ItemSchedule.h"
#include "ItemScheduleEvent.h"
#include "Skin.h"
#include "SkinData.h"
#include "TrayIcon.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"
#include "WindowTooltip.h"
#include "XServerProbe.h"

#include <wx/tokenzr.h>

#include <map>
#include <string>

namespace
{
const char* const c_Header =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorelle//Default skin use//EN\r\n";

std::string Stamp(const wxDateTime& time)
{
    return time.Format("%Y%m%dT%H%M%S").ToStdString();
}

class DefaultSkinUse : public testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        xprobe::XDoTool("mousemove 1900 1060");
        CWindowImplOSX::SetCompositedOverride(std::string(GetParam()) == "Duskline4" ? 1 : 0);
        CTrayIcon::SetIconSink(&m_Tray);
        CWindowAlarm::SetSoundSink(&m_Sound);
    }
    void TearDown() override
    {
        xprobe::XDoTool("mouseup 1");
        m_Harness.Stop();
        CWindowAlarm::SetSoundSink(nullptr);
        CTrayIcon::SetIconSink(nullptr);
        CWindowImplOSX::SetCompositedOverride(-1);
    }

    // Starts the program on a calendar that holds the given items and
    // waits until the windows show the item of the UID.
    void StartWith(const std::string& items, const wxString& uid = wxString())
    {
        ASSERT_TRUE(WriteFile(Calendar(), c_Header + items + "END:VCALENDAR\r\n"));
        ASSERT_TRUE(m_Harness.Start());
        CVantorelle& app = wxGetApp();
        ASSERT_EQ(app.m_Config->m_ActiveSkins[0]->Skin, GetParam());
        if (!uid.empty())
        {
            // Read, and merged into the store by a tick of the program: the
            // queries of the windows find it.
            const auto merged = [&]
            {
                CComponentArray found;
                app.m_CalendarManager->GetComponent(found, wxDateTime(), 1, nullptr);
                // The events of this month and the next.
                const wxDateTime first = wxDateTime::Today().SetDay(1);
                for (int day = 0; day < 62; ++day)
                {
                    CComponentArray events;
                    app.m_CalendarManager->GetComponent(events, first + wxDateSpan::Days(day), 2, nullptr);
                    found.insert(found.end(), events.begin(), events.end());
                }
                for (CalendarComponent* component : found)
                    if (CUtil::GetGUID(component->m_Component) == uid)
                        return true;
                return false;
            };
            ASSERT_TRUE(xprobe::WaitFor(merged, 15000));
            app.RedrawAll(false, false);
        }
        app.m_ControlWindow->ShowTodayWindow(false);
        xprobe::PumpFor(300);
    }

    wxString Calendar() const { return m_Harness.m_Settings + "Default.ics"; }

    static CWindowContainer* Window(const wxString& id)
    {
        SkinData* skins = wxGetApp().m_SkinData;
        if (!skins)
            return nullptr;
        if (id == "Today")
            return skins->m_Today;
        for (CWindowContainer* window : skins->m_Windows)
            if (window->GetWindowID() == id)
                return window;
        return nullptr;
    }

    // Where the server shows the window.
    static wxRect OnScreen(CWindowContainer* window)
    {
        return xprobe::QueryWindow(window->GetImpl().GetXWindow()).rect;
    }

    // A point of the window's drawing (unscaled) on the screen.
    static wxPoint ScreenPoint(CWindowContainer* window, const wxPoint& point)
    {
        const int scale = CUtil::GetWindowScale(window->GetSkinName(), window->GetWindowID());
        return OnScreen(window).GetPosition() + wxPoint(point.x * scale / 100, point.y * scale / 100);
    }

    // The pointer goes there and the button is pressed, moved in steps to
    // the end and let go; the program sees every step.
    static void Drag(const wxPoint& from, const wxPoint& to)
    {
        xprobe::XDoTool(wxString::Format("mousemove %i %i", from.x, from.y));
        xprobe::PumpFor(200);
        xprobe::XDoTool("mousedown 1");
        xprobe::PumpFor(200);
        for (int step = 1; step <= 8; ++step)
        {
            const wxPoint at = from + wxPoint((to.x - from.x) * step / 8, (to.y - from.y) * step / 8);
            xprobe::XDoTool(wxString::Format("mousemove %i %i", at.x, at.y));
            xprobe::PumpFor(60);
        }
        xprobe::XDoTool("mouseup 1");
        xprobe::PumpFor(400);
    }

    static void Click(const wxPoint& at)
    {
        xprobe::XDoTool(wxString::Format("mousemove %i %i", at.x, at.y));
        xprobe::PumpFor(200);
        xprobe::XDoTool("click 1");
        xprobe::PumpFor(400);
    }

    // True once the calendar file holds the text (the calendar's worker
    // writes it a moment after the change).
    bool FileHolds(const std::string& text, int milliseconds = 15000)
    {
        return xprobe::WaitFor([&] { return ReadFile(Calendar()).find(text) != std::string::npos; },
                               milliseconds);
    }

    static void SaveScreen(const char* name)
    {
        if (const char* folder = getenv("VT_SCREENSHOT"))
            xprobe::SaveScreen(CDisplays::GetMainGeometry(), wxString::Format("%s/%s", folder, name));
    }

    AppHarness m_Harness;
    QuietTraySink m_Tray;
    QuietSoundSink m_Sound;
};

// The corner of an item's rectangle in its window: its own rectangle's,
// moved by those of the groups around it.
wxPoint InWindow(CItem* item)
{
    wxPoint corner = item->GetRect().GetPosition();
    for (CItem* parent = item->GetParent(); parent; parent = parent->GetParent())
        corner += parent->GetRect().GetPosition();
    return corner;
}

// The row of the task in the window's task list, and the list.
CItemGroupItem* TaskRow(CWindowContainer* window, const wxString& uid, CItemListTodo*& list)
{
    list = window ? dynamic_cast<CItemListTodo*>(window->FindItem("tasks")) : nullptr;
    if (!list)
        return nullptr;
    for (CItemGroupItem* row : list->GetRows())
        if (row->GetKey() == uid)
            return row;
    return nullptr;
}
} // namespace

TEST_P(DefaultSkinUse, TheCheckBoxOfATaskCompletesItAndTakesItBack)
{
    const wxDateTime tomorrow = wxDateTime::Today() + wxDateSpan::Day();
    StartWith("BEGIN:VTODO\r\nUID:letters\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Answer the letters\r\n"
              "DUE;VALUE=DATE:" +
                  tomorrow.Format("%Y%m%d").ToStdString() + "\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n",
              "letters");
    CWindowContainer* window = Window("Todo List");
    ASSERT_NE(window, nullptr);

    // The box in front of the task's text, where the window draws it: the
    // row's first icon, moved by the list and the scroll group it is in.
    const auto box = [&]() -> wxRect
    {
        CItemListTodo* list = nullptr;
        CItemGroupItem* row = TaskRow(window, "letters", list);
        if (!row || row->GetIcons().empty())
            return wxRect();
        const wxPoint offset = InWindow(list);
        const wxRect icon = row->GetIcons().front().rect;
        const wxPoint corner = ScreenPoint(window, icon.GetPosition() + offset);
        const wxPoint end = ScreenPoint(window, icon.GetBottomRight() + offset);
        return wxRect(corner, end);
    };
    const auto picture = [](const wxRect& rect)
    {
        std::vector<wxColour> pixels;
        for (int y = rect.y; y <= rect.GetBottom(); ++y)
            for (int x = rect.x; x <= rect.GetRight(); ++x)
                pixels.push_back(xprobe::ScreenPixel(x, y));
        return pixels;
    };

    const wxRect open = box();
    ASSERT_FALSE(open.IsEmpty());
    const std::vector<wxColour> openPicture = picture(open);
    Click(wxPoint(open.x + open.width / 2, open.y + open.height / 2));
    EXPECT_TRUE(FileHolds("STATUS:COMPLETED")) << ReadFile(Calendar());
    // The box shows the task done.
    const wxRect done = box();
    ASSERT_FALSE(done.IsEmpty());
    EXPECT_TRUE(xprobe::WaitFor([&] { return picture(done) != openPicture; }));
    SaveScreen(wxString::Format("task-done-%s.png", GetParam()).c_str());

    // And back: the task needs action again.
    Click(wxPoint(done.x + done.width / 2, done.y + done.height / 2));
    EXPECT_TRUE(FileHolds("STATUS:NEEDS-ACTION")) << ReadFile(Calendar());
    EXPECT_EQ(ReadFile(Calendar()).find("STATUS:COMPLETED"), std::string::npos);
}

TEST_P(DefaultSkinUse, AnEventBoxOfTheMonthDragsItsEventAndTheRestMovesTheWindow)
{
    // An event on the 10th of this month at nine, and nothing on the 20th.
    const wxDateTime today = wxDateTime::Today();
    const wxDateTime tenth(10, today.GetMonth(), today.GetYear(), 9, 0, 0);
    StartWith("BEGIN:VEVENT\r\nUID:haircut\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Haircut\r\nDTSTART:" +
                  Stamp(tenth) + "\r\nDTEND:" + Stamp(tenth + wxTimeSpan::Hour()) + "\r\nEND:VEVENT\r\n",
              "haircut");
    CWindowContainer* window = Window("Calendar");
    ASSERT_NE(window, nullptr);
    CItemCalendar* month = dynamic_cast<CItemCalendar*>(window->FindItem("calendar"));
    ASSERT_NE(month, nullptr);
    ASSERT_TRUE(month->IsVisible());

    // The cell of a day: the grid's first cell moved by whole cells.
    const auto cell = [&](const wxDateTime& day)
    {
        const wxRect first = month->GetFirstDayRect();
        const int days = CCalendarManager::DifferenceInDays(month->GetFirstDrawnDate(), day);
        return wxRect(first.x + (days % 7) * first.width, first.y + (days / 7) * first.height, first.width,
                      first.height);
    };
    const auto eventBox = [&]() -> wxRect
    {
        for (CItem* item : month->GetEventBoxes())
        {
            CItemScheduleEvent* box = dynamic_cast<CItemScheduleEvent*>(item);
            if (box && box->GetComponent() && CUtil::GetGUID(box->GetComponent()->m_Component) == "haircut")
                return box->GetRect();
        }
        return wxRect();
    };
    const wxRect box = eventBox();
    ASSERT_FALSE(box.IsEmpty()) << "no event box on the 10th";
    EXPECT_TRUE(cell(tenth).Contains(box)) << "the box lies outside its day";

    // The box goes two days on; the window stays.
    const wxRect before = OnScreen(window);
    const wxDateTime twelfth = tenth + wxDateSpan::Days(2);
    const wxRect target = cell(twelfth);
    Drag(ScreenPoint(window, wxPoint(box.x + box.width / 2, box.y + box.height / 2)),
         ScreenPoint(window, wxPoint(target.x + target.width / 2, target.y + target.height / 2)));
    EXPECT_TRUE(FileHolds("DTSTART:" + Stamp(twelfth))) << ReadFile(Calendar());
    EXPECT_EQ(OnScreen(window), before);

    // A press on a day without a box moves the window.
    const wxRect free = cell(wxDateTime(20, today.GetMonth(), today.GetYear()));
    const wxPoint press = ScreenPoint(window, wxPoint(free.x + free.width / 2, free.y + free.height / 2));
    // (Far enough from the other windows' edges not to snap to them.)
    Drag(press, press + wxPoint(-150, 40));
    EXPECT_TRUE(xprobe::WaitFor(
        [&] { return OnScreen(window).GetPosition() == before.GetPosition() + wxPoint(-150, 40); }))
        << OnScreen(window).x << "," << OnScreen(window).y;
    SaveScreen(wxString::Format("month-boxes-%s.png", GetParam()).c_str());
}

TEST_P(DefaultSkinUse, ATooltipShowsAnAttendeeWithHisAddressOnOneLine)
{
    const wxDateTime tomorrow = wxDateTime::Today() + wxDateSpan::Day();
    StartWith(
        "BEGIN:VEVENT\r\nUID:work\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Work meeting\r\nDTSTART:" +
            Stamp(tomorrow + wxTimeSpan::Hours(10)) + "\r\nDTEND:" + Stamp(tomorrow + wxTimeSpan::Hours(11)) +
            "\r\nATTENDEE;CN=Bob Example;PARTSTAT=NEEDS-ACTION:mailto:bob@example.com\r\nEND:VEVENT\r\n",
        "work");
    CWindowContainer* list = Window("Event List");
    ASSERT_NE(list, nullptr);
    CWindowTooltip* tooltip = wxGetApp().m_SkinData->m_Tooltip;
    ASSERT_NE(tooltip, nullptr);

    // The pointer rests on the event's row until the tooltip opens.
    CItem* events = list->FindItem("events");
    ASSERT_NE(events, nullptr);
    CItemList* rows = dynamic_cast<CItemList*>(events);
    ASSERT_NE(rows, nullptr);
    wxRect row;
    for (CItemGroupItem* candidate : rows->GetRows())
        if (candidate->GetKey() == "work")
            row = candidate->GetRect();
    ASSERT_FALSE(row.IsEmpty());
    const wxPoint offset = InWindow(events);
    const wxPoint over =
        ScreenPoint(list, row.GetPosition() + offset + wxPoint(row.width / 3, row.height / 2));
    xprobe::XDoTool(wxString::Format("mousemove %i %i", over.x, over.y - 1));
    xprobe::PumpFor(100);
    xprobe::XDoTool(wxString::Format("mousemove %i %i", over.x, over.y));
    ASSERT_TRUE(xprobe::WaitFor([&] { return tooltip->GetImpl().IsShown(); }, 8000));
    xprobe::PumpFor(500);
    SaveScreen(wxString::Format("tooltip-attendee-%s.png", GetParam()).c_str());

    // The attendee's row: its text and the link among its runs.
    CItemListTooltip* body = dynamic_cast<CItemListTooltip*>(tooltip->GetTooltipList());
    ASSERT_NE(body, nullptr);
    CItemGroupItem* attendee = nullptr;
    for (CItemGroupItem* candidate : body->GetRows())
        if (candidate->GetText().Contains("Bob Example"))
            attendee = candidate;
    ASSERT_NE(attendee, nullptr);
    ASSERT_EQ(attendee->GetLinks().size(), 1u);
    wxSize line(0, 0);
    for (const FittedText* run = attendee->GetFittedText(); run; run = run->m_Next)
    {
        line.x = std::max(line.x, run->m_Position.x + run->m_Size.x);
        line.y = std::max(line.y, run->m_Position.y + run->m_Size.y);
    }
    ASSERT_EQ(line.y, attendee->GetFittedText()->m_Size.y) << "not one line";

    // On the screen, within the row's band of the tooltip: the text runs
    // without a hole from its first to its last letter, and its letters
    // span what the line measured (none cut away, none pushed aside).
    const wxRect window = OnScreen(tooltip);
    const wxRect text = attendee->GetTextRect();
    const wxRect band(window.x + body->GetRect().x + text.x, window.y + body->GetRect().y + text.y,
                      text.width, text.height);
    const wxColour paper = xprobe::ScreenPixel(band.GetRight() - 1, band.y + 1);
    std::vector<bool> ink(band.width, false);
    for (int x = 0; x < band.width; ++x)
        for (int y = 0; y < band.height && !ink[x]; ++y)
        {
            const wxColour pixel = xprobe::ScreenPixel(band.x + x, band.y + y);
            ink[x] = std::abs(pixel.Red() - paper.Red()) + std::abs(pixel.Green() - paper.Green()) +
                         std::abs(pixel.Blue() - paper.Blue()) >
                     60;
        }
    int first = -1;
    int last = -1;
    int widestGap = 0;
    int gap = 0;
    for (int x = 0; x < band.width; ++x)
    {
        if (!ink[x])
        {
            gap++;
            continue;
        }
        if (first >= 0)
            widestGap = std::max(widestGap, gap);
        if (first < 0)
            first = x;
        last = x;
        gap = 0;
    }
    ASSERT_GE(first, 0) << "no text drawn";
    EXPECT_LT(widestGap, 10) << "a hole in the line";
    EXPECT_NEAR(last - first + 1, line.x, 6) << "the line's letters do not span its width";
}

namespace
{
// Pixels of the screen's rectangle near a colour.
int PixelsNear(const wxRect& rect, const wxColour& colour)
{
    return xprobe::CountScreenPixels(rect,
                                     [&colour](int r, int g, int b) {
                                         return std::abs(r - colour.Red()) + std::abs(g - colour.Green()) +
                                                    std::abs(b - colour.Blue()) <
                                                60;
                                     });
}

// Where the screen shows a list row's text.
wxRect RowOnScreen(CWindowContainer* window, CItem* list, CItemGroupItem* row)
{
    wxRect text = row->GetTextRect();
    text.Offset(InWindow(list) + xprobe::QueryWindow(window->GetImpl().GetXWindow()).rect.GetPosition());
    return text;
}
} // namespace

TEST_P(DefaultSkinUse, CategoryColoursReachTaskRowsAndTooltips)
{
    // Home in red, given as numbers; Work in the skin's colour "weekend",
    // given by its id.
    const wxString skin = GetParam();
    ASSERT_TRUE(WriteFile(
        m_Harness.m_Settings + "categories.ini",
        wxString::Format("[%s]\n[%s/Home]\ncolor=255,0,0,255\n[%s/Work]\ncolor=weekend\n", skin, skin, skin)
            .ToStdString()));
    const wxDateTime tomorrow = wxDateTime::Today() + wxDateSpan::Day();
    StartWith(
        "BEGIN:VTODO\r\nUID:plumber\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Call the plumber\r\n"
        "CATEGORIES:Home\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:report\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:File the report\r\n"
        "CATEGORIES:Work\r\nEND:VTODO\r\n"
        "BEGIN:VEVENT\r\nUID:chores\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:Chores\r\nCATEGORIES:Home\r\n"
        "DTSTART:" +
            Stamp(tomorrow + wxTimeSpan::Hours(9)) + "\r\nDTEND:" + Stamp(tomorrow + wxTimeSpan::Hours(10)) +
            "\r\nEND:VEVENT\r\n",
        "chores");
    CWindowContainer* tasks = Window("Todo List");
    ASSERT_NE(tasks, nullptr);
    CItemListTodo* list = nullptr;
    CItemGroupItem* plumber = TaskRow(tasks, "plumber", list);
    CItemGroupItem* report = TaskRow(tasks, "report", list);
    ASSERT_NE(plumber, nullptr);
    ASSERT_NE(report, nullptr);
    SkinData* skins = wxGetApp().m_SkinData;
    const wxColour weekend = skins->m_Skins[skin]->GetColor("weekend");
    EXPECT_GT(PixelsNear(RowOnScreen(tasks, list, plumber), *wxRED), 10) << "Home's task is not red";
    EXPECT_GT(PixelsNear(RowOnScreen(tasks, list, report), weekend), 10) << "Work's task is not in weekend";
    EXPECT_EQ(PixelsNear(RowOnScreen(tasks, list, report), wxColour(0, 255, 255)), 0) << "cyan";

    // The event's tooltip, opened over its row, heads it in red.
    CWindowContainer* events = Window("Event List");
    CItemList* rows = dynamic_cast<CItemList*>(events->FindItem("events"));
    ASSERT_NE(rows, nullptr);
    CItemGroupItem* chores = nullptr;
    for (CItemGroupItem* row : rows->GetRows())
        if (row->GetKey() == "chores")
            chores = row;
    ASSERT_NE(chores, nullptr);
    const wxRect over = RowOnScreen(events, rows, chores);
    xprobe::XDoTool(
        wxString::Format("mousemove %i %i", over.x + over.width / 3, over.y + over.height / 2 - 1));
    xprobe::PumpFor(100);
    xprobe::XDoTool(wxString::Format("mousemove %i %i", over.x + over.width / 3, over.y + over.height / 2));
    CWindowTooltip* tooltip = skins->m_Tooltip;
    ASSERT_TRUE(xprobe::WaitFor([&] { return tooltip->GetImpl().IsShown(); }, 8000));
    xprobe::PumpFor(500);
    CItemListTooltip* body = dynamic_cast<CItemListTooltip*>(tooltip->GetTooltipList());
    ASSERT_NE(body, nullptr);
    ASSERT_FALSE(body->GetRows().empty());
    EXPECT_GT(PixelsNear(RowOnScreen(tooltip, body, body->GetRows().front()), *wxRED), 10)
        << "the tooltip's heading is not red";
    SaveScreen(wxString::Format("categories-%s.png", GetParam()).c_str());
}

TEST_P(DefaultSkinUse, DatesAreWrittenAsTheProgramWritesThem)
{
    // Every clock of the skin that writes a day of a month writes the date
    // in the locale's short form, as the task list writes due dates.
    const wxString text = wxString::FromUTF8(
        ReadFile(wxString(VT_SOURCE_DIR "/Resources/skins/") + GetParam() + "/skin.xml").c_str());
    ASSERT_FALSE(text.empty());
    int dates = 0;
    wxString rest = text;
    for (int at = rest.Find("format=\""); at != wxNOT_FOUND; at = rest.Find("format=\""))
    {
        rest = rest.Mid(at + 8);
        const wxString format = rest.BeforeFirst('"');
        const bool day = format.Contains("%d") || format.Contains("%e") || format.Contains("%x");
        const bool month =
            format.Contains("%B") || format.Contains("%b") || format.Contains("%m") || format.Contains("%x");
        if (!day || !month)
            continue;
        dates++;
        EXPECT_TRUE(format.Contains("%x") && !format.Contains("%d") && !format.Contains("%B")) << format;
    }
    EXPECT_EQ(dates, 2);
}

TEST_P(DefaultSkinUse, TheScheduleShowsItsFirstTimeLabelWhole)
{
    // At 12:40 the schedule scrolls itself to show the hours around now.
    const wxDateTime today = wxDateTime::Today();
    ScopedClock clock(today + wxTimeSpan::Minutes(12 * 60 + 40), -1);
    StartWith("");
    CWindowContainer* window = Window("Schedule");
    ASSERT_NE(window, nullptr);
    CItemSchedule* schedule = dynamic_cast<CItemSchedule*>(window->FindItem("schedule"));
    ASSERT_NE(schedule, nullptr);
    window->RedrawWindow(false, true);
    xprobe::PumpFor(300);

    // The time labels on the screen: runs of rows with ink in the time
    // column of the grid.
    const wxRect grid = schedule->GetGridGroup()->GetRect();
    const wxRect column(ScreenPoint(window, grid.GetPosition()),
                        ScreenPoint(window, grid.GetPosition() + wxPoint(grid.width / 12, grid.height - 1)));
    const wxColour paper = xprobe::ScreenPixel(column.x + 2, column.y + column.height / 2 + 3);
    std::vector<std::pair<int, int>> labels; // first and last row of each
    bool inLabel = false;
    for (int y = column.y; y <= column.GetBottom(); ++y)
    {
        bool ink = false;
        for (int x = column.x; x <= column.GetRight() && !ink; ++x)
        {
            const wxColour pixel = xprobe::ScreenPixel(x, y);
            ink = std::abs(pixel.Red() - paper.Red()) + std::abs(pixel.Green() - paper.Green()) +
                      std::abs(pixel.Blue() - paper.Blue()) >
                  120;
        }
        if (ink && !inLabel)
            labels.push_back({y, y});
        if (ink)
            labels.back().second = y;
        inLabel = ink;
    }
    SaveScreen(wxString::Format("schedule-%s.png", GetParam()).c_str());
    ASSERT_GE(labels.size(), 3u);
    // The first label is as tall as the next ones: not cut by the top.
    const int first = labels[0].second - labels[0].first;
    const int next = labels[1].second - labels[1].first;
    EXPECT_NEAR(first, next, 1) << "the first label is cut";
    EXPECT_GT(labels[0].first, column.y) << "the first label touches the top";
}

INSTANTIATE_TEST_SUITE_P(Skins, DefaultSkinUse, testing::Values("Prismatica", "Duskline4"),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// ---- the layout ----

namespace
{
class DefaultLayout : public DefaultSkinUse
{
};
} // namespace

TEST_P(DefaultLayout, MovingTheCalendarLeavesTheOtherWindowsWhereTheyAreAcrossARestart)
{
    StartWith("");
    std::map<wxString, wxRect> places;
    const char* const ids[] = {"Calendar", "Clock", "Event List", "Schedule", "Todo List", "Today"};
    for (const char* id : ids)
    {
        ASSERT_NE(Window(id), nullptr) << id;
        ASSERT_TRUE(
            xprobe::WaitFor([&] { return xprobe::QueryWindow(Window(id)->GetImpl().GetXWindow()).mapped; }))
            << id;
        places[id] = OnScreen(Window(id));
    }

    // The calendar is taken by one of its days and put well to the left.
    CWindowContainer* calendar = Window("Calendar");
    CItemCalendar* month = dynamic_cast<CItemCalendar*>(calendar->FindItem("calendar"));
    ASSERT_NE(month, nullptr);
    const wxRect day = month->GetFirstDayRect();
    const wxPoint press =
        ScreenPoint(calendar, wxPoint(day.x + day.width / 2, day.y + day.height / 2 + 2 * day.height));
    const wxPoint shift(-(places["Calendar"].x - 200), 40);
    Drag(press, press + shift);
    places["Calendar"].Offset(shift);
    ASSERT_EQ(OnScreen(calendar), places["Calendar"]);
    SaveScreen(wxString::Format("moved-calendar-%s.png", GetParam()).c_str());

    const auto unchanged = [&](const char* when)
    {
        for (const char* id : ids)
            EXPECT_EQ(OnScreen(Window(id)), places[id]) << id << " " << when;
    };
    xprobe::PumpFor(1500);
    unchanged("after the move");
    // Any change redraws every window.
    wxGetApp().RedrawAll(false, false);
    xprobe::PumpFor(300);
    unchanged("after a redraw");

    // Every window that hangs below another knows its own place too.
    m_Harness.Stop();
    const wxString layout = wxString::FromUTF8(ReadFile(m_Harness.m_Settings + "windows.ini").c_str());
    wxStringTokenizer sections(layout, "[");
    while (sections.HasMoreTokens())
    {
        const wxString section = sections.GetNextToken();
        if (section.Contains("Link="))
        {
            EXPECT_TRUE(section.Contains("X=") && section.Contains("Y=")) << "[" << section;
        }
    }

    ASSERT_TRUE(m_Harness.Start());
    wxGetApp().m_ControlWindow->ShowTodayWindow(false);
    for (const char* id : ids)
        ASSERT_TRUE(
            xprobe::WaitFor([&] { return xprobe::QueryWindow(Window(id)->GetImpl().GetXWindow()).mapped; }))
            << id;
    xprobe::PumpFor(300);
    unchanged("after a restart");
}

INSTANTIATE_TEST_SUITE_P(Skins, DefaultLayout, testing::Values("Prismatica"),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
