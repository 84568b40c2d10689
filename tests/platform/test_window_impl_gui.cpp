// The native skin window on a real X server (Xvfb without a compositor):
// where it is mapped, what it shows, the hints it sets, click-through,
// the event sequence its owner receives, mouse capture, drops and the edit
// field.
#include "NativeEditControl.h"
#include "WindowImplOSX.h"
#include "WindowImplOSXHelpers.h"
#include "XServerProbe.h"

#include <wx/dnd.h>
#include <wx/rawbmp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct Seen
{
    wxEventType type;
    wxPoint position;
    bool hasObject;
    int id;
};

// The owner of a native window: records what the layer hands it.
class Recorder : public wxEvtHandler
{
public:
    bool ProcessEvent(wxEvent& event) override
    {
        Seen seen{event.GetEventType(), wxDefaultPosition, event.GetEventObject() != nullptr, event.GetId()};
        if (wxMouseEvent* mouse = dynamic_cast<wxMouseEvent*>(&event))
            seen.position = mouse->GetPosition();
        else if (wxContextMenuEvent* menu = dynamic_cast<wxContextMenuEvent*>(&event))
            seen.position = menu->GetPosition();
        m_Seen.push_back(seen);
        return true;
    }

    int Count(wxEventType type) const
    {
        int count = 0;
        for (const Seen& seen : m_Seen)
            count += seen.type == type;
        return count;
    }
    // The button events in order, as short names.
    std::vector<wxString> Buttons() const
    {
        std::vector<wxString> names;
        for (const Seen& seen : m_Seen)
        {
            if (seen.type == wxEVT_LEFT_DOWN)
                names.push_back("down");
            else if (seen.type == wxEVT_LEFT_UP)
                names.push_back("up");
            else if (seen.type == wxEVT_LEFT_DCLICK)
                names.push_back("dclick");
        }
        return names;
    }

    std::vector<Seen> m_Seen;
};

// An opaque bitmap of one colour (premultiplied, as the program's are).
wxBitmap Solid(int width, int height, const wxColour& colour, int alpha = 255)
{
    wxBitmap bitmap(width, height, 32);
    wxAlphaPixelData data(bitmap);
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < height; ++y)
    {
        wxAlphaPixelData::Iterator pixel = row;
        for (int x = 0; x < width; ++x, ++pixel)
        {
            pixel.Red() = colour.Red() * alpha / 255;
            pixel.Green() = colour.Green() * alpha / 255;
            pixel.Blue() = colour.Blue() * alpha / 255;
            pixel.Alpha() = alpha;
        }
        row.OffsetY(data, 1);
    }
    return bitmap;
}

// A native window of one colour, shown at a rectangle.
struct ShownWindow
{
    ShownWindow(const wxRect& rect, const wxColour& colour, ePosition level = POSITION_NORMAL)
        : impl(&owner)
    {
        impl.Create(level, "Test");
        impl.SetSize(rect.GetSize());
        impl.Move(rect.GetPosition());
        impl.SetBitmap(Solid(rect.width, rect.height, colour));
    }
    bool Show()
    {
        impl.Show(true);
        impl.Refresh();
        return xprobe::WaitFor([this] { return xprobe::QueryWindow(impl.GetXWindow()).mapped; });
    }

    Recorder owner;
    CWindowImplOSX impl;
};

class WindowImplTest : public testing::Test
{
protected:
    void TearDown() override
    {
        CWindowImplOSX::SetCompositedOverride(-1);
        CWindowImplOSX::SetWindowManagerOverride(-1);
        CWindowImplOSX::SetDropHandler(nullptr);
        xprobe::Pump();
    }
};
} // namespace

TEST_F(WindowImplTest, SupportFlagsFollowTheDesktopsAnswers)
{
    struct Case
    {
        int composited;
        int windowManager;
        int flags;
    };
    const Case cases[] = {
        // Copy, Region and alpha text are always there.
        {0, 0, 0x2 | 0x4 | 0x100},
        // A compositor adds native alpha, click-through and fading.
        {1, 0, 0x1 | 0x2 | 0x4 | 0x10 | 0x80 | 0x100},
        // A window manager that keeps windows below and on every desktop
        // offers both desktop levels and all desktops.
        {0, 1, 0x2 | 0x4 | 0x8 | 0x20 | 0x40 | 0x100},
        {1, 1, 0x1FF},
    };
    for (const Case& c : cases)
    {
        CWindowImplOSX::SetCompositedOverride(c.composited);
        CWindowImplOSX::SetWindowManagerOverride(c.windowManager);
        EXPECT_EQ(c.flags, CWindowImplOSX::GetSupportFlags()) << c.composited << " " << c.windowManager;
        EXPECT_EQ(c.composited != 0, CWindowImplOSX::DoesDesktopSupportNativeTransparency());
        // Asked for some bits, the answer holds those of them that are there.
        for (const int asked : {0x1, 0x8, 0x20 | 0x40, 0x80 | 0x100, 0x2 | 0x10 | 0x40})
            EXPECT_EQ(c.flags & asked, CWindowImplOSX::GetSupportFlags(asked))
                << c.composited << " " << c.windowManager << " asked " << asked;
    }
}

TEST_F(WindowImplTest, PlainXvfbHasNoNativeTransparency)
{
    // Nobody owns the compositing selection on a plain Xvfb: the desktop must
    // be answered as one without native transparency.
    Display* display = xprobe::XDisplay();
    ASSERT_EQ(0u, XGetSelectionOwner(display, XInternAtom(display, "_NET_WM_CM_S0", 0)));
    EXPECT_FALSE(CWindowImplOSX::DoesDesktopSupportNativeTransparency());
    EXPECT_EQ(0, CWindowImplOSX::GetSupportFlags() & (0x1 | 0x10 | 0x80));
    EXPECT_NE(0, CWindowImplOSX::GetSupportFlags() & 0x4);
}

TEST_F(WindowImplTest, WindowIsMappedWhereItWasMovedAndShowsItsBitmap)
{
    ShownWindow window(wxRect(200, 150, 60, 40), *wxBLUE);
    EXPECT_FALSE(window.impl.IsShown());
    ASSERT_TRUE(window.Show());
    EXPECT_TRUE(window.impl.IsShown());

    const xprobe::WindowState state = xprobe::QueryWindow(window.impl.GetXWindow());
    EXPECT_EQ(wxRect(200, 150, 60, 40), state.rect);
    ASSERT_TRUE(xprobe::WaitFor([] { return xprobe::ScreenPixel(210, 160) == *wxBLUE; }));
    EXPECT_EQ(*wxBLUE, xprobe::ScreenPixel(259, 189));

    // A new bitmap replaces the shown one after a refresh.
    window.impl.SetBitmap(Solid(60, 40, *wxRED));
    window.impl.Refresh();
    EXPECT_TRUE(xprobe::WaitFor([] { return xprobe::ScreenPixel(230, 170) == *wxRED; }));

    // A move is where the server puts it.
    EXPECT_EQ(wxPoint(300, 250), window.impl.Move(wxPoint(300, 250)));
    EXPECT_TRUE(xprobe::WaitFor(
        [&] { return xprobe::QueryWindow(window.impl.GetXWindow()).rect.GetPosition() == wxPoint(300, 250); }));
    EXPECT_EQ(wxPoint(305, 256), window.impl.ClientToScreen(wxPoint(5, 6)));
    EXPECT_EQ(wxPoint(5, 6), window.impl.ScreenToClient(wxPoint(305, 256)));

    window.impl.Show(false);
    EXPECT_TRUE(xprobe::WaitFor([&] { return !xprobe::QueryWindow(window.impl.GetXWindow()).mapped; }));
}

TEST_F(WindowImplTest, OpaqueWindowShowsStraightColoursOfHalfTransparentPixels)
{
    // Without a compositor the window cannot blend; a pixel kept by the
    // shape shows the colour the skin gave it, not a darkened one.
    ShownWindow window(wxRect(100, 400, 20, 20), *wxBLACK);
    window.impl.SetBitmap(Solid(20, 20, wxColour(200, 100, 50), 128));
    ASSERT_TRUE(window.Show());
    const auto close = [](const wxColour& a, const wxColour& b) {
        return std::abs(a.Red() - b.Red()) <= 2 && std::abs(a.Green() - b.Green()) <= 2 &&
               std::abs(a.Blue() - b.Blue()) <= 2;
    };
    EXPECT_TRUE(xprobe::WaitFor([&] { return close(xprobe::ScreenPixel(110, 410), wxColour(200, 100, 50)); }));
}

TEST_F(WindowImplTest, ShapeFromAlphaCutsAwayThePixelsBelowTheThreshold)
{
    // Left third opaque red, middle third alpha 100, right third alpha 0.
    wxBitmap bitmap = Solid(60, 20, *wxRED, 255);
    {
        wxAlphaPixelData data(bitmap);
        wxAlphaPixelData::Iterator row(data);
        for (int y = 0; y < 20; ++y)
        {
            wxAlphaPixelData::Iterator pixel = row;
            for (int x = 0; x < 60; ++x, ++pixel)
                if (x >= 20)
                {
                    const int alpha = x < 40 ? 100 : 0;
                    pixel.Red() = 255 * alpha / 255;
                    pixel.Alpha() = alpha;
                }
            row.OffsetY(data, 1);
        }
    }
    struct Case
    {
        int threshold;
        bool transparent; // every pixel at alpha 0
        wxColour left, middle, right;
    };
    const Case cases[] = {
        {64, false, *wxRED, *wxRED, *wxWHITE}, // alpha 100 is kept, in its own colour
        {101, false, *wxRED, *wxWHITE, *wxWHITE},
        {64, true, *wxWHITE, *wxWHITE, *wxWHITE}, // nothing above the threshold: nothing shows
    };
    int y = 100;
    for (const Case& c : cases)
    {
        ShownWindow below(wxRect(800, y, 60, 20), *wxWHITE);
        ASSERT_TRUE(below.Show());
        ShownWindow window(wxRect(800, y, 60, 20), *wxBLACK);
        const wxBitmap shown = c.transparent ? Solid(60, 20, *wxRED, 0) : bitmap;
        window.impl.SetBitmap(shown);
        window.impl.SetShapeFromAlpha(shown, c.threshold);
        ASSERT_TRUE(window.Show());
        EXPECT_TRUE(xprobe::WaitFor([&] { return xprobe::ScreenPixel(810, y + 10) == c.left; }))
            << c.threshold << " " << xprobe::Describe(xprobe::ScreenPixel(810, y + 10));
        EXPECT_EQ(c.middle, xprobe::ScreenPixel(830, y + 10)) << c.threshold;
        EXPECT_EQ(c.right, xprobe::ScreenPixel(850, y + 10)) << c.threshold;
        y += 30;
    }
}

TEST_F(WindowImplTest, ShapeOfAMappedWindowFollowsEveryNewDrawing)
{
    // A skin window is redrawn many times while it is shown (the calendar is
    // read, the layout settles, the size changes): each drawing's shape must
    // reach the server, not only the first one.
    const wxRect area(600, 500, 60, 20);
    ShownWindow below(wxRect(600, 500, 80, 20), *wxWHITE);
    ASSERT_TRUE(below.Show());
    ShownWindow window(area, *wxBLACK);
    ASSERT_TRUE(window.Show());

    // Thirds kept (K) or cut away (.) from left to right, at a window width.
    struct Case
    {
        const char* kept;
        int width;
    };
    const Case cases[] = {
        {"KKK", 60}, {"KK.", 60}, {".KK", 60}, {"K.K", 60}, {"KKK", 60},
        {"K..", 60}, {"KKKK", 80}, {".K.K", 80}, {"KK.", 60},
    };
    for (const Case& c : cases)
    {
        const int parts = static_cast<int>(strlen(c.kept));
        const int part = c.width / parts;
        wxBitmap bitmap = Solid(c.width, 20, *wxRED, 255);
        {
            wxAlphaPixelData data(bitmap);
            wxAlphaPixelData::Iterator row(data);
            for (int y = 0; y < 20; ++y)
            {
                wxAlphaPixelData::Iterator pixel = row;
                for (int x = 0; x < c.width; ++x, ++pixel)
                    if (c.kept[x / part] != 'K')
                    {
                        pixel.Red() = 0;
                        pixel.Alpha() = 0;
                    }
                row.OffsetY(data, 1);
            }
        }
        window.impl.SetSize(wxSize(c.width, 20));
        window.impl.SetBitmap(bitmap);
        window.impl.SetShapeFromAlpha(bitmap, 128);
        window.impl.Refresh();
        for (int index = 0; index < parts; ++index)
        {
            const int x = area.x + index * part + part / 2;
            const wxColour expected = c.kept[index] == 'K' ? *wxRED : *wxWHITE;
            EXPECT_TRUE(xprobe::WaitFor([&] { return xprobe::ScreenPixel(x, area.y + 10) == expected; }))
                << c.kept << " part " << index << ": " << xprobe::Describe(xprobe::ScreenPixel(x, area.y + 10));
        }
    }

    // A rounded corner: the first three pixels of the top row cut away.
    wxBitmap corner = Solid(60, 20, *wxRED, 255);
    {
        wxAlphaPixelData data(corner);
        wxAlphaPixelData::Iterator pixel(data);
        for (int x = 0; x < 3; ++x, ++pixel)
        {
            pixel.Red() = 0;
            pixel.Alpha() = 0;
        }
    }
    window.impl.SetBitmap(corner);
    window.impl.SetShapeFromAlpha(corner, 128);
    window.impl.Refresh();
    for (const int x : {0, 2})
        EXPECT_TRUE(xprobe::WaitFor([&] { return xprobe::ScreenPixel(area.x + x, area.y) == *wxWHITE; }))
            << x << ": " << xprobe::Describe(xprobe::ScreenPixel(area.x + x, area.y));
    EXPECT_EQ(*wxRED, xprobe::ScreenPixel(area.x + 3, area.y));

    // The same corner on a window shaped before it is first shown.
    ShownWindow fresh(wxRect(area.x, area.y + 40, 60, 20), *wxBLACK);
    ShownWindow freshBelow(wxRect(area.x, area.y + 40, 80, 20), *wxWHITE);
    fresh.impl.SetBitmap(corner);
    fresh.impl.SetShapeFromAlpha(corner, 128);
    ASSERT_TRUE(freshBelow.Show());
    ASSERT_TRUE(fresh.Show());
    for (const int x : {0, 2})
        EXPECT_TRUE(xprobe::WaitFor([&] { return xprobe::ScreenPixel(area.x + x, area.y + 40) == *wxWHITE; }))
            << x << ": " << xprobe::Describe(xprobe::ScreenPixel(area.x + x, area.y + 40));
    EXPECT_EQ(*wxRED, xprobe::ScreenPixel(area.x + 3, area.y + 40));
}

TEST_F(WindowImplTest, LevelsTaskbarAndDesktopHintsReachTheServer)
{
    struct Case
    {
        int level;
        bool above;
        bool below;
    };
    const Case cases[] = {
        {POSITION_ON_TOP, true, false},      {POSITION_NORMAL, false, false},
        {POSITION_ON_BOTTOM, false, true},   {POSITION_ON_DESKTOP, false, true},
        {5, false, false}, // not a level: nothing changes
    };
    for (const Case& c : cases)
    {
        ShownWindow window(wxRect(10, 10, 10, 10), *wxGREEN);
        window.impl.SetZPosition(c.level);
        window.impl.SetInAllDesktops();
        ASSERT_TRUE(window.Show());
        const unsigned long xid = window.impl.GetXWindow();
        EXPECT_EQ(c.above, xprobe::HasState(xid, "_NET_WM_STATE_ABOVE")) << c.level;
        EXPECT_EQ(c.below, xprobe::HasState(xid, "_NET_WM_STATE_BELOW")) << c.level;
        EXPECT_TRUE(xprobe::HasState(xid, "_NET_WM_STATE_SKIP_TASKBAR"));
        EXPECT_TRUE(xprobe::HasState(xid, "_NET_WM_STATE_SKIP_PAGER"));
        EXPECT_TRUE(xprobe::HasState(xid, "_NET_WM_STATE_STICKY"));
    }
}

TEST_F(WindowImplTest, ClickThroughHandsClicksToTheWindowBelow)
{
    ShownWindow below(wxRect(300, 300, 80, 80), *wxRED);
    ASSERT_TRUE(below.Show());
    ShownWindow above(wxRect(300, 300, 80, 80), *wxBLUE);
    ASSERT_TRUE(above.Show());
    above.impl.KeepAbove(nullptr);
    ASSERT_TRUE(xprobe::WaitFor([] { return xprobe::ScreenPixel(340, 340) == *wxBLUE; }));

    above.impl.SetClickThrough(true);
    ASSERT_TRUE(xprobe::XDoTool("mousemove 340 340 click 1"));
    ASSERT_TRUE(xprobe::WaitFor([&] { return below.owner.Count(wxEVT_LEFT_UP) == 1; }));
    EXPECT_EQ(1, below.owner.Count(wxEVT_LEFT_DOWN));
    EXPECT_EQ(0, above.owner.Count(wxEVT_LEFT_DOWN));
    // The window still shows: only its input passes.
    EXPECT_EQ(*wxBLUE, xprobe::ScreenPixel(340, 340));

    above.impl.SetClickThrough(false);
    ASSERT_TRUE(xprobe::XDoTool("mousemove 341 341 click 1"));
    ASSERT_TRUE(xprobe::WaitFor([&] { return above.owner.Count(wxEVT_LEFT_UP) == 1; }));
    EXPECT_EQ(1, below.owner.Count(wxEVT_LEFT_DOWN));
}

TEST_F(WindowImplTest, OwnerGetsOnePressPerClickOfADoubleClickAndEventsWithoutObject)
{
    ShownWindow window(wxRect(500, 100, 50, 50), *wxCYAN);
    ASSERT_TRUE(window.Show());
    ASSERT_TRUE(xprobe::XDoTool("mousemove 520 120 click --repeat 2 --delay 60 1"));
    ASSERT_TRUE(xprobe::WaitFor([&] { return window.owner.Count(wxEVT_LEFT_UP) == 2; }));
    xprobe::PumpFor(100);
    // GTK sends a second press before its double-click event; it must not
    // reach the window as a press of its own.
    EXPECT_EQ((std::vector<wxString>{"down", "up", "dclick", "up"}), window.owner.Buttons());
    for (const Seen& seen : window.owner.m_Seen)
    {
        EXPECT_FALSE(seen.hasObject);
        EXPECT_EQ(0, seen.id);
    }
    for (const Seen& seen : window.owner.m_Seen)
    {
        if (seen.type == wxEVT_LEFT_DOWN)
        {
            EXPECT_EQ(wxPoint(20, 20), seen.position);
        }
    }
}

TEST_F(WindowImplTest, RightPressIsFollowedByAContextMenuAtTheScreenPoint)
{
    ShownWindow window(wxRect(600, 300, 50, 50), *wxCYAN);
    ASSERT_TRUE(window.Show());
    ASSERT_TRUE(xprobe::XDoTool("mousemove 610 320 click 3"));
    ASSERT_TRUE(xprobe::WaitFor([&] { return window.owner.Count(wxEVT_RIGHT_UP) == 1; }));
    std::vector<wxEventType> order;
    for (const Seen& seen : window.owner.m_Seen)
        if (seen.type == wxEVT_RIGHT_DOWN || seen.type == wxEVT_CONTEXT_MENU || seen.type == wxEVT_RIGHT_UP)
            order.push_back(seen.type);
    EXPECT_EQ((std::vector<wxEventType>{wxEVT_RIGHT_DOWN, wxEVT_CONTEXT_MENU, wxEVT_RIGHT_UP}), order);
    for (const Seen& seen : window.owner.m_Seen)
    {
        if (seen.type == wxEVT_CONTEXT_MENU)
        {
            EXPECT_EQ(wxPoint(610, 320), seen.position);
        }
    }
}

TEST_F(WindowImplTest, CapturedMouseReportsMovesOutsideTheWindow)
{
    ShownWindow window(wxRect(700, 500, 40, 40), *wxCYAN);
    ASSERT_TRUE(window.Show());
    ASSERT_TRUE(xprobe::XDoTool("mousemove 710 510"));
    xprobe::PumpFor(50);
    window.impl.CaptureMouse();
    EXPECT_TRUE(window.impl.HasCapture());
    window.owner.m_Seen.clear();
    ASSERT_TRUE(xprobe::XDoTool("mousemove 900 700"));
    ASSERT_TRUE(xprobe::WaitFor([&] {
        for (const Seen& seen : window.owner.m_Seen)
            if (seen.type == wxEVT_MOTION && seen.position == wxPoint(200, 200))
                return true;
        return false;
    }));

    window.impl.ReleaseMouse();
    EXPECT_FALSE(window.impl.HasCapture());
    window.owner.m_Seen.clear();
    ASSERT_TRUE(xprobe::XDoTool("mousemove 950 750"));
    xprobe::PumpFor(150);
    EXPECT_EQ(0, window.owner.Count(wxEVT_MOTION));
}

TEST_F(WindowImplTest, OnlyASingleDroppedFileReachesTheDropHandler)
{
    ShownWindow window(wxRect(50, 600, 30, 30), *wxCYAN);
    wxFileDropTarget* target = dynamic_cast<wxFileDropTarget*>(window.impl.GetNativeWindow()->GetDropTarget());
    ASSERT_NE(nullptr, target);

    std::vector<wxString> handed;
    CWindowImplOSX::SetDropHandler([&](const wxString& file) {
        handed.push_back(file);
        return true;
    });
    wxArrayString one;
    one.Add("/tmp/skin.vtskin");
    EXPECT_TRUE(target->OnDropFiles(5, 5, one));
    ASSERT_EQ(1u, handed.size());
    EXPECT_EQ("/tmp/skin.vtskin", handed[0]);

    wxArrayString two = one;
    two.Add("/tmp/other.ics");
    EXPECT_FALSE(target->OnDropFiles(5, 5, two));
    EXPECT_FALSE(target->OnDropFiles(5, 5, wxArrayString()));
    EXPECT_EQ(1u, handed.size());

    // A handler that refuses the file refuses the drop; none at all too.
    CWindowImplOSX::SetDropHandler([](const wxString&) { return false; });
    EXPECT_FALSE(target->OnDropFiles(5, 5, one));
    CWindowImplOSX::SetDropHandler(nullptr);
    EXPECT_FALSE(target->OnDropFiles(5, 5, one));
}

namespace
{
class EditClient : public INativeEditClient
{
public:
    void onEditEnter() override { ++m_Enters; }
    void onEditUpdate() override { ++m_Updates; }
    int m_Enters = 0;
    int m_Updates = 0;
};
} // namespace

TEST_F(WindowImplTest, EditFieldReportsTypingAndEnterButNotTextSetByTheProgram)
{
    ShownWindow window(wxRect(400, 600, 200, 60), *wxWHITE);
    EditClient client;
    std::unique_ptr<CNativeEditControl> field(window.impl.CreateEditControl(wxRect(10, 10, 150, 24), &client));
    ASSERT_NE(nullptr, field);
    field->SetText("start");
    EXPECT_EQ(0, client.m_Updates);
    EXPECT_EQ("start", field->GetText());
    field->SetInfoText("Search");
    EXPECT_EQ("Search", field->GetInfoText());
    field->SetText(wxEmptyString);
    field->Show(true);
    ASSERT_TRUE(window.Show());

    ASSERT_TRUE(xprobe::XDoTool("mousemove 450 620 click 1"));
    field->SetFocus(true);
    ASSERT_TRUE(xprobe::WaitFor([&] { return field->HasFocus(); }));
    window.owner.m_Seen.clear();
    ASSERT_TRUE(xprobe::XDoTool("type --delay 30 abc"));
    ASSERT_TRUE(xprobe::WaitFor([&] { return client.m_Updates == 3; }));
    EXPECT_EQ("abc", field->GetText());
    ASSERT_TRUE(xprobe::XDoTool("key Return"));
    ASSERT_TRUE(xprobe::WaitFor([&] { return client.m_Enters == 1; }));
    // Keys typed into the field never reach the window.
    EXPECT_EQ(0, window.owner.Count(wxEVT_KEY_DOWN));
    EXPECT_EQ(0, window.owner.Count(wxEVT_KEY_UP));

    field->SetFocus(false);
    EXPECT_TRUE(xprobe::WaitFor([&] { return !field->HasFocus(); }));
    field->SetRect(wxRect(20, 30, 100, 20));
    EXPECT_EQ(wxRect(20, 30, 100, 20), static_cast<COSXEditControl*>(field.get())->GetControl()->GetRect());
}

TEST_F(WindowImplTest, FieldOutlivedByNothingWhenItsWindowGoesFirst)
{
    EditClient client;
    std::unique_ptr<CNativeEditControl> field;
    {
        ShownWindow window(wxRect(10, 700, 100, 40), *wxWHITE);
        field.reset(window.impl.CreateEditControl(wxRect(0, 0, 80, 20), &client));
        ASSERT_NE(nullptr, field);
    }
    // The window and with it the field are destroyed at idle time.
    xprobe::PumpFor(50);
    field->SetText("gone");
    EXPECT_EQ(wxString(), field->GetText());
    field.reset();
}


// On a desktop without a compositor the server keeps no picture of a window
// that something covered: whatever is uncovered must be painted again, or
// it stays black. Windows of the level "Normal" are covered, uncovered and
// raised as a person's other windows do it.
TEST_F(WindowImplTest, WhatAnotherWindowUncoversIsPaintedAgain)
{
    struct Case
    {
        const char* what;
        bool shaped;
    };
    for (const Case& c : {Case{"plain", false}, Case{"shaped", true}})
    {
        SCOPED_TRACE(c.what);
        ShownWindow below(wxRect(400, 300, 200, 150), *wxBLUE);
        if (c.shaped)
            below.impl.SetShapeFromAlpha(Solid(200, 150, *wxBLUE), 128);
        ASSERT_TRUE(below.Show());
        ASSERT_TRUE(xprobe::WaitFor([] { return xprobe::ScreenPixel(500, 400) == *wxBLUE; }));

        // Covered by another window, which then goes away.
        {
            ShownWindow cover(wxRect(450, 350, 200, 150), *wxRED);
            ASSERT_TRUE(cover.Show());
            ASSERT_TRUE(xprobe::WaitFor([] { return xprobe::ScreenPixel(500, 400) == *wxRED; }));
            cover.impl.Show(false);
            EXPECT_TRUE(xprobe::WaitFor([] { return xprobe::ScreenPixel(500, 400) == *wxBLUE; }))
                << xprobe::Describe(xprobe::ScreenPixel(500, 400));
        }
        // Covered, then raised above the cover.
        ShownWindow cover(wxRect(450, 350, 200, 150), *wxRED);
        ASSERT_TRUE(cover.Show());
        ASSERT_TRUE(xprobe::WaitFor([] { return xprobe::ScreenPixel(500, 400) == *wxRED; }));
        below.impl.KeepAbove(nullptr);
        EXPECT_TRUE(xprobe::WaitFor([] { return xprobe::ScreenPixel(500, 400) == *wxBLUE; }))
            << xprobe::Describe(xprobe::ScreenPixel(500, 400));
        EXPECT_EQ(*wxBLUE, xprobe::ScreenPixel(590, 440));
    }
}
