// A skin window from an XML fixture skin on the X server: opened at the
// position stored in "windows.ini", and read back from the server (not from
// the program's bitmap): mapped there, showing the skin's pixels, with the
// shape cut where the skin is transparent (plain Xvfb has no compositor).
#include "Displays.h"
#include "Opener.h"
#include "SkinXML.h"
#include "SkinXMLWindows.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"
#include "WindowManager.h"
#include "WindowTestSupport.h"
#include "XServerProbe.h"

#include <wx/filename.h>
#include <wx/rawbmp.h>

#include <gtest/gtest.h>

namespace
{
const char* const c_Skin = R"(<?xml version="1.0" encoding="UTF-8"?>
<skin version="1.0">
  <elements>
    <bitmap id="red" file="red.png"/>
    <bitmap id="blue" file="blue.png"/>
  </elements>
  <window id="Calendar" w="120" h="80">
    <image id="left" element="red" x="0" y="0" w="60" h="80"/>
    <group id="inner" x="10" y="10" w="40" h="40">
      <image id="square" element="blue" x="10" y="10" w="20" h="20"/>
    </group>
  </window>
</skin>
)";

wxBitmap White(int width, int height)
{
    wxBitmap bitmap(width, height, 32);
    wxAlphaPixelData data(bitmap);
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < height; ++y)
    {
        wxAlphaPixelData::Iterator pixel = row;
        for (int x = 0; x < width; ++x, ++pixel)
            pixel.Red() = pixel.Green() = pixel.Blue() = pixel.Alpha() = 255;
        row.OffsetY(data, 1);
    }
    return bitmap;
}
} // namespace

TEST(SkinWindowOnScreen, OpensAtItsStoredPositionAndShowsTheSkin)
{
    WindowTestServices services;
    CSkinXMLWindowFactory factory;
    SetSkinWindowFactory(&factory);

    const wxString folder = services.m_Core.GetPath(PATH_SETTINGS) + "Screen";
    wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(WriteFile(folder + "/skin.xml", c_Skin));
    // Pictures of one colour, stretched over the items.
    for (const auto& picture : {std::make_pair("red.png", *wxRED), std::make_pair("blue.png", *wxBLUE)})
    {
        wxImage image(4, 4);
        image.SetRGB(wxRect(0, 0, 4, 4), picture.second.Red(), picture.second.Green(), picture.second.Blue());
        ASSERT_TRUE(image.SaveFile(folder + "/" + picture.first, wxBITMAP_TYPE_PNG));
    }

    // The position the user left the window at, for this screen size.
    const wxRect screen = CDisplays::GetMainGeometry();
    ASSERT_TRUE(WriteFile(services.m_Core.GetPath(PATH_SETTINGS) + "windows.ini",
                          wxString::Format("[%ix%i/Screen::Calendar]\nX=300\nY=200\n", screen.width, screen.height)
                              .ToStdString()));
    CWindowManager store;
    store.Reload();
    services.m_Windows.m_WindowManager = &store;

    // Something white below the window, so that a cut shape shows.
    wxEvtHandler belowOwner;
    CWindowImplOSX below(&belowOwner);
    below.Create(POSITION_NORMAL, "Below");
    below.SetSize(wxSize(300, 200));
    below.Move(wxPoint(250, 150));
    below.SetBitmap(White(300, 200));
    below.Show(true);
    below.Refresh();
    ASSERT_TRUE(xprobe::WaitFor([] { return xprobe::ScreenPixel(260, 160) == *wxWHITE; }));

    CSkinXML reader(folder + "/skin.xml", "Screen", false);
    ASSERT_TRUE(reader.LoadSkin(false));
    ASSERT_TRUE(reader.ReadElements());
    reader.ReadColors();
    std::unique_ptr<CWindowContainer> window(reader.CreateWindow("Calendar"));
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(window->Initialize(false));
    ASSERT_TRUE(store.HasValue("Screen", "Calendar"));
    window->Move(store.GetPosition("Screen", "Calendar"));
    window->ShowWindow(false);

    const unsigned long xid = window->GetImpl().GetXWindow();
    ASSERT_TRUE(xprobe::WaitFor([&] { return xprobe::QueryWindow(xid).mapped; }));
    EXPECT_EQ(wxRect(300, 200, 120, 80), xprobe::QueryWindow(xid).rect);
    // The skin's pixels: red on the left, the blue square of the nested
    // group at (20, 20).
    EXPECT_TRUE(xprobe::WaitFor([] { return xprobe::ScreenPixel(305, 275) == *wxRED; }))
        << xprobe::ScreenPixel(305, 275).GetAsString(wxC2S_CSS_SYNTAX);
    EXPECT_EQ(*wxBLUE, xprobe::ScreenPixel(325, 225));
    EXPECT_EQ(*wxBLUE, xprobe::ScreenPixel(339, 239));
    EXPECT_EQ(*wxRED, xprobe::ScreenPixel(341, 241));
    // Nothing was drawn on the right: Region mode cuts it away, and the
    // white window below shows through.
    EXPECT_EQ(TRANSPARENCY_REGION, window->GetTransparencyMode());
    EXPECT_EQ(*wxWHITE, xprobe::ScreenPixel(400, 250));

    // For a person to look at: VT_SCREENSHOT=/path/shot.png.
    if (const char* shot = getenv("VT_SCREENSHOT"))
    {
        EXPECT_TRUE(xprobe::SaveScreen(wxRect(200, 100, 400, 300), shot));
    }

    window.reset();
    SetSkinWindowFactory(nullptr);
    xprobe::Pump();
}

// A link in a sized text box that is not aligned top-left: the words of the
// line stand together inside the box, aligned as the box says (bottom-right,
// the XML default), and a click on the link's letters opens it.
TEST(SkinWindowOnScreen, ALinkInAnAlignedTextBoxIsDrawnInTheBoxAndOpensWhereDrawn)
{
    WindowTestServices services;
    CSkinXMLWindowFactory factory;
    SetSkinWindowFactory(&factory);
    std::vector<wxString> opened;
    COpener::SetProcessSink(
        [&opened](const wxArrayString& argv)
        {
            opened.push_back(argv.Last());
            return true;
        });

    const wxString folder = services.m_Core.GetPath(PATH_SETTINGS) + "Links";
    wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(WriteFile(folder + "/skin.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<skin version="1.0">
  <elements>
    <bitmap id="white" file="white.png"/>
    <font id="font" size="10" facename="Liberation Sans"/>
  </elements>
  <window id="Links" w="320" h="120">
    <image id="paper" element="white" x="0" y="0" w="320" h="120"/>
    <text id="text" element="font" x="40" y="20" w="200" h="60" color="0,0,255,255" linkcolor="255,0,0,255"
          text="go [[http://a.b][here]] now"/>
  </window>
</skin>
)"));
    wxImage white(4, 4);
    white.SetRGB(wxRect(0, 0, 4, 4), 255, 255, 255);
    ASSERT_TRUE(white.SaveFile(folder + "/white.png", wxBITMAP_TYPE_PNG));

    CSkinXML reader(folder + "/skin.xml", "Links", false);
    ASSERT_TRUE(reader.LoadSkin(false));
    ASSERT_TRUE(reader.ReadElements());
    std::unique_ptr<CWindowContainer> window(reader.CreateWindow("Links"));
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(window->Initialize(false));
    window->Move(wxPoint(300, 200));
    window->ShowWindow(false);
    const unsigned long xid = window->GetImpl().GetXWindow();
    ASSERT_TRUE(xprobe::WaitFor([&] { return xprobe::QueryWindow(xid).mapped; }));
    xprobe::PumpFor(300);

    // Where the screen shows ink: the text's blue and the link's red.
    const wxRect box(340, 220, 200, 60);
    wxRect blue;
    wxRect red;
    int outside = 0;
    for (int y = 200; y < 320; ++y)
        for (int x = 300; x < 620; ++x)
        {
            const wxColour pixel = xprobe::ScreenPixel(x, y);
            const bool isRed = pixel.Red() > 150 && pixel.Green() < 120 && pixel.Blue() < 120;
            const bool isBlue = pixel.Blue() > 150 && pixel.Red() < 120 && pixel.Green() < 120;
            if (!isRed && !isBlue)
                continue;
            (isRed ? red : blue).Union(wxRect(x, y, 1, 1));
            if (!box.Contains(x, y))
                outside++;
        }
    EXPECT_EQ(0, outside) << "ink outside the text's box";
    ASSERT_FALSE(red.IsEmpty());
    ASSERT_FALSE(blue.IsEmpty());
    // One line at the bottom-right of the box, the link between the words.
    EXPECT_NEAR(blue.GetRight(), box.GetRight(), 3);
    EXPECT_NEAR(blue.GetBottom(), box.GetBottom(), 6);
    EXPECT_LT(blue.GetLeft(), red.GetLeft());
    EXPECT_GT(blue.GetRight(), red.GetRight());
    EXPECT_LE(blue.height, red.height + 4);

    // Pressed and let go on its letters, the link opens.
    const wxPoint on(red.x + red.width / 2, red.y + red.height / 2);
    ASSERT_TRUE(xprobe::XDoTool(wxString::Format("mousemove %i %i", on.x, on.y)));
    xprobe::PumpFor(200);
    ASSERT_TRUE(xprobe::XDoTool("click 1"));
    EXPECT_TRUE(xprobe::WaitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(std::vector<wxString>{"http://a.b"}, opened);
    xprobe::SaveScreenIfAsked(wxRect(280, 180, 360, 160), "VT_SCREENSHOT_DIR", "aligned-link.png");

    COpener::SetProcessSink(nullptr);
    window.reset();
    SetSkinWindowFactory(nullptr);
    xprobe::XDoTool("mousemove 1900 1060");
    xprobe::Pump();
}
