// The time-zone selector and its world map: offsets and list entries, where
// cities land on the picture, zoom clamping, and the popup as a person uses
// it from a grid row: picking on the map and in the list, committing with a
// double click or a click elsewhere, Escape, and its place on the screen.
#include "CustomEvent.h"
#include "CustomPropertyEditors.h"
#include "DialogTimeZoneSelector.h"
#include "ImageTools.h"
#include "TimeConverter.h"
#include "TimeZoneMap.h"
#include "WidgetTestSupport.h"
#include "WindowImplOSX.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>

#include <cstdlib>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Land and sea of worldmap.png (light appearance).
const wxColour c_Land(236, 230, 212);
const wxColour c_Sea(170, 204, 228);

// Adds up the differences of the three channels, giving 0 for equal colours and at most 765. Land
// and sea are 66 + 26 + 16 = 108 apart.
int Distance(const wxColour& a, unsigned char r, unsigned char g, unsigned char b)
{
    return std::abs(a.Red() - r) + std::abs(a.Green() - g) + std::abs(a.Blue() - b);
}

// Base for the time zone tests. It prepares the time converter once per suite and pins the light
// appearance, which the land and sea colours depend on. Tests may leave their frames and popups
// open, because TearDown destroys whatever top-level windows remain.
class TimeZoneTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A derived fixture is a suite of its own and runs this again, so Initialize has to cope
        // with repeated calls in one process.
        CTimeConverter::Initialize();
    }
    void SetUp() override { CWindowImplOSX::SetDarkModeOverride(0); }
    void TearDown() override
    {
        // Destroy queues a top-level window and does not delete it at once, so the list is not
        // changed under the loop. The pump afterwards lets the deletions happen.
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        xprobe::Pump();
        CWindowImplOSX::SetDarkModeOverride(-1);
    }

    // The world map picture itself, as a person would look at it.
    static wxImage WorldMap()
    {
        wxImage map;
        // Read straight from the source tree and not through the map's own loading, which makes it
        // an independent picture to compare with.
        map.LoadFile(wxString(VT_SOURCE_DIR) + "/Resources/res/worldmap.png", wxBITMAP_TYPE_PNG);
        return map;
    }

    BuiltResources m_Services;
};

TEST_F(TimeZoneTest, OffsetsReadAsSignedHoursAndMinutes)
{
    // The sign has to be handled apart from the hours: -1800 seconds has zero whole hours and must
    // still read "-0:30". 45900 seconds is 12 hours (43200) and 45 minutes (2700).
    const std::pair<int, const char*> cases[] = {
        {3600, "+1:00"},   {19800, "+5:30"},  {-12600, "-3:30"}, {-1800, "-0:30"},
        {0, "+0:00"},      {45900, "+12:45"}, {-34200, "-9:30"}, {50400, "+14:00"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(CDialogTimeZoneSelector::FormatOffset(item.first), item.second) << item.first;
}

TEST_F(TimeZoneTest, AZoneShowsOneOffsetOrBothSmallerFirstInEitherHemisphere)
{
    // Equal offsets collapse into one. Sydney is passed with the larger offset first, 39600 then
    // 36000, and still reads "+10:00/+11:00".
    EXPECT_EQ(CDialogTimeZoneSelector::MakeChoice("Asia/Tokyo", 32400, 32400), "Asia/Tokyo - [+9:00]");
    EXPECT_EQ(CDialogTimeZoneSelector::MakeChoice("Europe/Helsinki", 7200, 10800),
              "Europe/Helsinki - [+2:00/+3:00]");
    EXPECT_EQ(CDialogTimeZoneSelector::MakeChoice("Australia/Sydney", 39600, 36000),
              "Australia/Sydney - [+10:00/+11:00]");

    // The list the popups share, from the system's zones.
    const wxArrayString& choices = CDialogTimeZoneSelector::GetChoices();
    // The one extra entry is "Local", which stands first.
    ASSERT_EQ(choices.size(), CTimeConverter::GetBuiltinZones().size() + 1);
    EXPECT_EQ(choices[0], _("Local"));
    for (const char* entry : {"Asia/Tokyo - [+9:00]", "Europe/Helsinki - [+2:00/+3:00]",
                              "Australia/Sydney - [+10:00/+11:00]", "America/Argentina/Buenos_Aires - [-3:00]",
                              "Asia/Kolkata - [+5:30]"})
        EXPECT_NE(choices.Index(entry), wxNOT_FOUND) << entry;
    // Starts at 2 because "Local" at index 0 is not part of the sorting; the first pair compared
    // is 1 and 2. The strict comparison also excludes duplicates.
    for (size_t i = 2; i < choices.size(); ++i)
        EXPECT_LT(choices[i - 1].Cmp(choices[i]), 0) << choices[i];
}

TEST_F(TimeZoneTest, CitiesLandOnTheMapWhereThePictureShowsLand)
{
    const wxImage map = WorldMap();
    ASSERT_TRUE(map.IsOk());
    // Whether a land pixel lies within two pixels of the point.
    auto landNear = [&map](const wxPoint& point) {
        // A city on the coast can fall on a sea pixel, so a square of 5 by 5 pixels is searched.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
            {
                const int x = point.x + dx;
                const int y = point.y + dy;
                // Near the border part of the square lies outside the picture, where pixels must
                // not be read.
                if (x < 0 || y < 0 || x >= map.GetWidth() || y >= map.GetHeight())
                    continue;
                const unsigned char r = map.GetRed(x, y);
                const unsigned char g = map.GetGreen(x, y);
                const unsigned char b = map.GetBlue(x, y);
                // A pixel counts as land when its colour is nearer to land than to sea; a tie
                // counts as sea.
                if (Distance(c_Land, r, g, b) < Distance(c_Sea, r, g, b))
                    return true;
            }
        return false;
    };
    const std::vector<CTimeConverter::BuiltinZone> zones = CTimeConverter::GetBuiltinZones();
    for (const char* name : {"Europe/Helsinki", "Asia/Tokyo", "America/Argentina/Buenos_Aires", "Australia/Sydney",
                             "Africa/Nairobi", "America/Denver", "Asia/Kolkata"})
    {
        auto zone = std::find_if(zones.begin(), zones.end(),
                                 [name](const CTimeConverter::BuiltinZone& z) { return z.m_Location == name; });
        ASSERT_NE(zone, zones.end()) << name;
        // Scale 1.0 gives pixels of the full picture, the same ones landNear reads.
        const wxPoint point =
            CTimeZoneMap::ProjectCity(zone->m_Latitude, zone->m_Longitude, map.GetWidth(), map.GetHeight(), 1.0);
        EXPECT_TRUE(landNear(point)) << name << " at " << point.x << "," << point.y;
    }
    // Open sea stays sea: the middle of the Pacific, of the Atlantic and of
    // the Indian Ocean.
    for (const auto& sea : std::vector<std::pair<double, double>>{{0, -150}, {30, -40}, {-20, 80}})
        EXPECT_FALSE(landNear(CTimeZoneMap::ProjectCity(sea.first, sea.second, map.GetWidth(), map.GetHeight(), 1.0)))
            << sea.first << "," << sea.second;
}

TEST_F(TimeZoneTest, TheMapPlacesEveryBuiltInZoneInLibicalsOrder)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "map");
    CTimeZoneMap* map = new CTimeZoneMap(frame, wxID_ANY);
    const std::vector<CTimeConverter::BuiltinZone> zones = CTimeConverter::GetBuiltinZones();
    const wxSize size = CTimeZoneMap::GetWorldMapSize();
    ASSERT_EQ(size, wxSize(1800, 900));
    EXPECT_EQ(map->GetBestSize(), wxSize(599, 300));
    // Cities and zones are compared by index, so a city left out or moved would shift the ones
    // after it.
    ASSERT_EQ(map->GetCities().size(), zones.size());
    for (size_t i = 0; i < zones.size(); ++i)
    {
        const CityPos* city = map->GetCities()[i];
        EXPECT_EQ(city->name, zones[i].m_Location);
        // A city's x and y are pixels of the full 1800 by 900 map, whatever the control shows;
        // MapToControl turns them into control points.
        EXPECT_EQ(wxPoint(city->x, city->y),
                  CTimeZoneMap::ProjectCity(zones[i].m_Latitude, zones[i].m_Longitude, 1800, 900, 1.0));
    }
}

// The full map is read when it is first shown, zoomed in, not when the map
// opens zoomed out: its size, which places the cities, is known before.
TEST_F(TimeZoneTest, TheFullMapIsReadWhenTheMapIsFirstZoomedIn)
{
    // The pictures are shared by the maps of the process, and an earlier test may have loaded
    // them. Without this the next check could find the full map already read.
    CTimeZoneMap::ReleasePictures();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "map");
    CTimeZoneMap* map = new CTimeZoneMap(frame, wxID_ANY);
    EXPECT_FALSE(CTimeZoneMap::c_WorldMap.IsOk());
    EXPECT_EQ(CTimeZoneMap::GetWorldMapSize(), wxSize(1800, 900));
    EXPECT_EQ(CImageTools::ResourceImageSize("worldmap.png"), wxSize(1800, 900));
    // An unknown name gives an empty size and no error.
    EXPECT_EQ(CImageTools::ResourceImageSize("no-such-picture.png"), wxSize(0, 0));
    // The zoomed-out picture is ready although the full map has not been read.
    ASSERT_TRUE(map->GetDisplayBitmap().IsOk());

    // Selecting a city zooms in, and that is what makes the full map load.
    map->SelectCity("Europe/Helsinki");
    ASSERT_TRUE(map->IsZoomed());
    EXPECT_TRUE(CTimeZoneMap::c_WorldMap.IsOk());
    EXPECT_EQ(CTimeZoneMap::GetWorldMapSize(), wxSize(1800, 900));
    // What shows zoomed in is the full map at its own scale.
    const wxImage shown = map->GetDisplayBitmap().ConvertToImage();
    const wxImage full = WorldMap();
    // The offset is the full-map pixel at the control's top-left corner, so control point x, y
    // shows map pixel x + offset.x, y + offset.y.
    const wxPoint offset = map->GetZoomOffset();
    int far = 0;
    // A sparse sample is enough: at the best size of 599 by 300 these steps give 8 rows of 15
    // points, 120 in total.
    for (int y = 10; y < shown.GetHeight(); y += 37)
    {
        for (int x = 10; x < shown.GetWidth(); x += 41)
        {
            const wxColour expected(full.GetRed(x + offset.x, y + offset.y), full.GetGreen(x + offset.x, y + offset.y),
                                    full.GetBlue(x + offset.x, y + offset.y));
            // Small colour differences are tolerated. Land mistaken for sea differs by 108 and is
            // counted.
            if (Distance(expected, shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y)) > 30)
                ++far;
        }
    }
    // The pin covers a few points.
    EXPECT_LE(far, 3);
}

// The map reads the zone layers cut apart: each layer's picture is that
// layer of the stacked picture, and the index names, for every point, the
// first layer whose alpha there is above 10 (0 for none, else 1 + layer).
TEST_F(TimeZoneTest, TheCutZoneLayersAreTheLayersOfTheStackedPicture)
{
    const wxString res = wxString(VT_SOURCE_DIR) + "/Resources/res/";
    wxImage stack;
    ASSERT_TRUE(stack.LoadFile(res + "timezones.png", wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(stack.HasAlpha());
    const int width = stack.GetWidth();
    // A layer is a third of the full map's height, 300 pixels, and the layers are stacked from top
    // to bottom.
    const int height = 900 / 3;
    ASSERT_EQ(stack.GetHeight() % height, 0);
    const int layers = stack.GetHeight() / height;
    wxImage index;
    ASSERT_TRUE(index.LoadFile(res + "zones/index.png", wxBITMAP_TYPE_PNG));
    ASSERT_EQ(index.GetSize(), wxSize(width, height));
    // Holds the first layer found for each point, row by row; -1 means none so far.
    std::vector<int> first(static_cast<size_t>(width) * height, -1);
    // The layers must be visited in rising order, because the first one to claim a point keeps it.
    for (int layer = 0; layer < layers; ++layer)
    {
        SCOPED_TRACE(layer);
        wxImage cut;
        ASSERT_TRUE(cut.LoadFile(res + wxString::Format("zones/layer-%02d.png", layer), wxBITMAP_TYPE_PNG));
        ASSERT_EQ(cut.GetSize(), wxSize(width, height));
        // Layer 2, for example, is cut from rows 600 to 899 of the stack.
        const wxImage own = stack.GetSubImage(wxRect(0, layer * height, width, height));
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const unsigned char alpha = own.GetAlpha(x, y);
                // A cut picture without an alpha channel counts as fully opaque.
                const unsigned char cutAlpha = cut.HasAlpha() ? cut.GetAlpha(x, y) : 255;
                // Colours are compared only where the pixel is visible; under alpha 0 they may
                // differ without changing what is seen.
                if (alpha != cutAlpha || (alpha && (own.GetRed(x, y) != cut.GetRed(x, y) ||
                                                    own.GetGreen(x, y) != cut.GetGreen(x, y) ||
                                                    own.GetBlue(x, y) != cut.GetBlue(x, y))))
                    differing++;
                // A reference, so the assignment below writes into the array. Alpha 10 does not
                // claim the point, 11 does.
                int& found = first[static_cast<size_t>(y) * width + x];
                if (found < 0 && alpha > 10)
                    found = layer;
            }
        EXPECT_EQ(differing, 0);
    }
    int wrong = 0;
    int covered = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int found = first[static_cast<size_t>(y) * width + x];
            covered += found >= 0 ? 1 : 0;
            // The index keeps its number in the red channel: a point without a layer has -1 here
            // and 0 there, and layer 4 is stored as 5.
            if (index.GetRed(x, y) != found + 1)
                wrong++;
        }
    EXPECT_EQ(wrong, 0);
    // Land lies in some layer.
    EXPECT_GT(covered, width * height / 10);
}

TEST_F(TimeZoneTest, ZoomOffsetsStayWithinTwoThirdsOfTheMap)
{
    struct Case
    {
        wxPoint offset;
        wxPoint clamped;
    };
    // The largest offset is 1200, 600 for a map of 1800 by 900. The axes are clamped separately:
    // 5000, -1 becomes 1200, 0.
    const Case cases[] = {
        {{-5, -5}, {0, 0}},         {{0, 0}, {0, 0}},         {{600, 300}, {600, 300}},
        {{1200, 600}, {1200, 600}}, {{1201, 601}, {1200, 600}}, {{5000, -1}, {1200, 0}},
    };
    for (const Case& item : cases)
        EXPECT_EQ(CTimeZoneMap::ClampZoomOffset(item.offset, 1800, 900), item.clamped)
            << item.offset.x << "," << item.offset.y;
    // Odd sizes divide as integers.
    EXPECT_EQ(CTimeZoneMap::ClampZoomOffset(wxPoint(9999, 9999), 100, 50), wxPoint(66, 33));
}

// A grid row of a time zone in a frame, and what its owner hears.
class TimeZonePopup : public TimeZoneTest
{
protected:
    void SetUp() override
    {
        // The base pins the appearance before any window is made.
        TimeZoneTest::SetUp();
        MakeGrid(wxPoint(40, 40));
    }

    // Kept apart from SetUp so that a test can build a second grid elsewhere; the members then
    // point to the new frame, grid and row. A failed ASSERT in here ends only this method, not the
    // calling test.
    void MakeGrid(const wxPoint& place)
    {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "grid", place, wxSize(420, 120));
        m_Grid = new wxPropertyGrid(m_Frame, wxID_ANY);
        m_Property = m_Grid->Append(new wxTimeZoneProperty("Time zone", "TimeZone", "Europe/Helsinki"));
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_Grid, 1, wxEXPAND);
        m_Frame->SetSizer(sizer);
        // The grid's change events travel up to its parent, so the frame hears them as an owner
        // would. The lambda uses the fixture, which outlives the frame because TearDown destroys
        // the windows first.
        m_Frame->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& event) {
            m_Changed.push_back(event.GetId());
            m_ChangedValues.push_back(event.GetPropertyValue().GetString());
            m_ChangedProperties.push_back(event.GetProperty());
        });
        ASSERT_TRUE(ShowAndWait(m_Frame));
    }

    // Opens the popup as the row's button does.
    CDialogTimeZoneSelector* Open()
    {
        std::unique_ptr<wxPGEditorDialogAdapter> adapter(m_Property->GetEditorDialog());
        // The popup is not modal: ShowDialog returns false as soon as it is open, and the popup
        // itself stores the zone later.
        EXPECT_FALSE(adapter->ShowDialog(m_Grid, m_Property));
        CDialogTimeZoneSelector* popup = Popup();
        // Popup may have found nothing, so the lambda checks the pointer; Open then returns null
        // after the wait runs out.
        xprobe::WaitFor([popup] { return popup && popup->IsShownOnScreen(); });
        xprobe::PumpFor(150);
        return popup;
    }

    static CDialogTimeZoneSelector* Popup()
    {
        // A destroyed popup can stay in this list until it is really deleted. Skipping those lets
        // a null result mean "closed" and keeps a second Open from finding the old popup.
        for (wxWindow* window : wxTopLevelWindows)
            if (CDialogTimeZoneSelector* popup = dynamic_cast<CDialogTimeZoneSelector*>(window))
                if (!popup->IsBeingDeleted())
                    return popup;
        return nullptr;
    }

    // Looks for the exact name and gives null if there is none. The map keeps the city, so the
    // pointer is good only while the popup lives.
    static const CityPos* City(CTimeZoneMap* map, const wxString& name)
    {
        for (const CityPos* city : map->GetCities())
            if (city->name == name)
                return city;
        return nullptr;
    }

    wxFrame* m_Frame = nullptr;
    wxPropertyGrid* m_Grid = nullptr;
    wxPGProperty* m_Property = nullptr;
    // The three vectors grow together, one entry per change event, so the same index describes the
    // same event.
    std::vector<int> m_Changed;
    std::vector<wxString> m_ChangedValues;
    std::vector<wxPGProperty*> m_ChangedProperties;
};

TEST_F(TimeZonePopup, OpensOnTheRowsZonePicksOnTheMapAndInTheListAndCommitsWithADoubleClick)
{
    CDialogTimeZoneSelector* popup = Open();
    ASSERT_NE(popup, nullptr);
    CTimeZoneMap* map = popup->GetMap();
    EXPECT_EQ(popup->GetTimeZone(), "Europe/Helsinki");
    // The index is -1 when no city is selected, so it is checked before it is used below.
    ASSERT_GE(map->GetSelectedCity(), 0);
    EXPECT_EQ(map->GetCities()[map->GetSelectedCity()]->name, "Europe/Helsinki");
    EXPECT_TRUE(map->IsZoomed());

    // A right click zooms out and keeps the pin.
    ASSERT_TRUE(ClickAt(map, wxPoint(100, 100), 3));
    ASSERT_TRUE(xprobe::WaitFor([map] { return !map->IsZoomed(); }));
    EXPECT_EQ(map->GetCities()[map->GetSelectedCity()]->name, "Europe/Helsinki");

    // A click on Tokyo selects it, zooms in around it and updates the list.
    const CityPos* tokyo = City(map, "Asia/Tokyo");
    ASSERT_NE(tokyo, nullptr);
    // MapToControl depends on the current zoom, so the point is worked out only after the map has
    // zoomed out and shows Tokyo.
    ASSERT_TRUE(ClickAt(map, map->MapToControl(wxPoint(tokyo->x, tokyo->y))));
    ASSERT_TRUE(xprobe::WaitFor([popup] { return popup->GetTimeZone() == "Asia/Tokyo"; }));
    EXPECT_TRUE(map->IsZoomed());
    EXPECT_EQ(map->GetCities()[map->GetSelectedCity()]->name, "Asia/Tokyo");
    // A single click only selects; the row's owner must not hear of it yet.
    EXPECT_TRUE(m_Changed.empty());

    // A choice in the list moves the pin.
    const int sydney = popup->FindString("Australia/Sydney");
    // Index 0 is "Local", so a real zone is found above it.
    ASSERT_GT(sydney, 0);
    // SetSelection sends no event in wxWidgets, so the choice event a person would cause is built
    // and sent by hand.
    popup->GetList()->SetSelection(sydney);
    wxCommandEvent choice(wxEVT_CHOICE, popup->GetList()->GetId());
    choice.SetEventObject(popup->GetList());
    choice.SetInt(sydney);
    // ProcessEvent runs the handlers before it returns, so the pin can be checked without waiting.
    popup->GetList()->GetEventHandler()->ProcessEvent(choice);
    EXPECT_EQ(map->GetCities()[map->GetSelectedCity()]->name, "Australia/Sydney");
    EXPECT_EQ(m_Property->GetValue().GetString(), "Europe/Helsinki");

    // A double click on the pin takes Sydney and closes the popup.
    const CityPos* pin = City(map, "Australia/Sydney");
    // The last two arguments are the left button and two clicks. The list choice has moved the
    // map, so the pin's place is worked out again.
    ASSERT_TRUE(ClickAt(map, map->MapToControl(wxPoint(pin->x, pin->y)), 1, 2));
    ASSERT_TRUE(xprobe::WaitFor([] { return Popup() == nullptr; }));
    EXPECT_EQ(m_Property->GetValue().GetString(), "Australia/Sydney");
    ASSERT_TRUE(xprobe::WaitFor([this] { return !m_Changed.empty(); }));
    EXPECT_EQ(m_Changed[0], 115);
    EXPECT_EQ(m_ChangedValues[0], "Australia/Sydney");
    EXPECT_EQ(m_ChangedProperties[0], m_Property);
}

TEST_F(TimeZonePopup, ADoubleClickOnTheWholeMapTakesTheCityUnderTheMouse)
{
    CDialogTimeZoneSelector* popup = Open();
    CTimeZoneMap* map = popup->GetMap();
    ASSERT_TRUE(ClickAt(map, wxPoint(10, 10), 3));
    ASSERT_TRUE(xprobe::WaitFor([map] { return !map->IsZoomed(); }));
    // The first click of the pair zooms in around Buenos Aires, so the same
    // spot of the control then shows another place: the toolkit sends the
    // pair's second press only as the double click.
    const CityPos* city = City(map, "America/Argentina/Buenos_Aires");
    ASSERT_NE(city, nullptr);
    ASSERT_TRUE(ClickAt(map, map->MapToControl(wxPoint(city->x, city->y)), 1, 2));
    ASSERT_TRUE(xprobe::WaitFor([] { return Popup() == nullptr; }));
    EXPECT_EQ(m_Property->GetValue().GetString(), "America/Argentina/Buenos_Aires");
}

TEST_F(TimeZonePopup, AClickElsewhereCommitsTheListedZoneAndEscapeChangesNothing)
{
    CDialogTimeZoneSelector* popup = Open();
    // This changes only the popup's selection; the row keeps Helsinki until the popup commits.
    popup->SetTimeZone("Asia/Kolkata");
    ASSERT_TRUE(ClickAt(m_Grid, wxPoint(20, 10)));
    ASSERT_TRUE(xprobe::WaitFor([] { return Popup() == nullptr; }));
    EXPECT_EQ(m_Property->GetValue().GetString(), "Asia/Kolkata");
    ASSERT_TRUE(xprobe::WaitFor([this] { return m_Changed.size() == 1; }));

    popup = Open();
    ASSERT_NE(popup, nullptr);
    popup->SetTimeZone("Europe/Helsinki");
    // The key goes to the window with the focus, so the popup's list needs it before Escape is
    // pressed.
    ASSERT_TRUE(FocusForTyping(popup->GetList()));
    PressKeys("Escape");
    ASSERT_TRUE(xprobe::WaitFor([] { return Popup() == nullptr; }));
    EXPECT_EQ(m_Property->GetValue().GetString(), "Asia/Kolkata");
    // Leaves time for a late change event, which would raise the count above the one from the
    // first popup.
    xprobe::PumpFor(100);
    EXPECT_EQ(m_Changed.size(), 1u);
}

TEST_F(TimeZonePopup, AValueNoEntryStartsWithSelectsLocalAndZoomsOut)
{
    // Set directly and not through the popup, to give the row a zone that no list entry has.
    m_Property->SetValue(wxVariant("Mars/Olympus_Mons"));
    CDialogTimeZoneSelector* popup = Open();
    EXPECT_EQ(popup->GetList()->GetSelection(), 0);
    // A zone is the entry's text up to the first space, as "Asia/Tokyo" in "Asia/Tokyo - [+9:00]".
    // The translated word is cut in the same way.
    EXPECT_EQ(popup->GetTimeZone(), _("Local").BeforeFirst(' '));
    EXPECT_EQ(popup->GetMap()->GetSelectedCity(), -1);
    EXPECT_FALSE(popup->GetMap()->IsZoomed());
    EXPECT_EQ(popup->FindString("Mars"), -1);
    // Choosing "Local" in the list stores the word.
    popup->SelectTimeZone();
    EXPECT_EQ(m_Property->GetValue().GetString(), _("Local").BeforeFirst(' '));
}

TEST_F(TimeZonePopup, OpensBelowTheRowOrAboveItNearTheBottomOfTheScreen)
{
    CDialogTimeZoneSelector* popup = Open();
    const wxRect row = m_Grid->GetPropertyRect(m_Property, m_Property);
    // The row's rectangle is in the grid's scrolled area, so it is turned into window and then
    // screen coordinates before it is compared with the popup's place.
    const wxPoint rowTop = m_Grid->ClientToScreen(m_Grid->CalcScrolledPosition(row.GetTopLeft()));
    EXPECT_EQ(popup->GetPosition().y, rowTop.y + m_Grid->GetRowHeight());
    // The left edge lines up with the splitter, where the value column begins.
    EXPECT_EQ(popup->GetPosition().x, m_Grid->ClientToScreen(wxPoint(m_Grid->GetSplitterPosition(), 0)).x);
    // The first popup and frame have to be gone before the second grid is made, or Popup could
    // return the old one.
    popup->Destroy();
    m_Frame->Destroy();
    xprobe::Pump();

    // Counts on a screen 1080 pixels high: the frame starts at 920, which leaves 160 pixels, less
    // than the map's best height of 300.
    MakeGrid(wxPoint(40, 1080 - 160));
    popup = Open();
    const wxRect low = m_Grid->GetPropertyRect(m_Property, m_Property);
    const wxPoint lowTop = m_Grid->ClientToScreen(m_Grid->CalcScrolledPosition(low.GetTopLeft()));
    EXPECT_LE(popup->GetRect().GetBottom(), lowTop.y);
    // The two row heights cancel out, so the popup's top is the row's top less the popup's height,
    // and its last pixel row lies just above the row.
    EXPECT_EQ(popup->GetPosition().y, lowTop.y + m_Grid->GetRowHeight() - popup->GetSize().y - m_Grid->GetRowHeight());
}

TEST_F(TimeZonePopup, TheMouseOverLandHighlightsItsZoneAndDraggingStopsAtTheEdges)
{
    CDialogTimeZoneSelector* popup = Open();
    CTimeZoneMap* map = popup->GetMap();
    ASSERT_TRUE(ClickAt(map, wxPoint(10, 10), 3));
    ASSERT_TRUE(xprobe::WaitFor([map] { return !map->IsZoomed(); }));

    const CityPos* helsinki = City(map, "Europe/Helsinki");
    // Aims 30 full-map pixels north of the city, inland and away from the coast.
    ASSERT_TRUE(MoveMouseTo(map, map->MapToControl(wxPoint(helsinki->x, helsinki->y - 30))));
    ASSERT_TRUE(xprobe::WaitFor([map] { return map->GetHoveredLayer() >= 0; }));
    const int layer = map->GetHoveredLayer();
    // The mid-Atlantic is no zone's land.
    ASSERT_TRUE(MoveMouseTo(map, map->MapToControl(CTimeZoneMap::ProjectCity(30, -40, 1800, 900, 1.0))));
    ASSERT_TRUE(xprobe::WaitFor([map] { return map->GetHoveredLayer() == -1; }));
    // Tokyo lies in another layer than Helsinki.
    const CityPos* tokyo = City(map, "Asia/Tokyo");
    ASSERT_TRUE(MoveMouseTo(map, map->MapToControl(wxPoint(tokyo->x, tokyo->y - 12))));
    ASSERT_TRUE(xprobe::WaitFor([map] { return map->GetHoveredLayer() >= 0; }));
    EXPECT_NE(map->GetHoveredLayer(), layer);

    // Zoomed in at the top-left corner, a drag towards the corner stops at
    // offset 0, 0; drags the other way stop at two thirds of the map.
    ASSERT_TRUE(ClickAt(map, wxPoint(2, 2)));
    ASSERT_TRUE(map->IsZoomed());
    EXPECT_EQ(map->GetZoomOffset(), wxPoint(0, 0));
    const wxSize size = map->GetClientSize();
    const wxPoint corner(30, 30);
    const wxPoint far(size.x - 5, size.y - 5);
    // Presses far apart in time, so that none makes a double click.
    auto drag = [map](const wxPoint& from, const wxPoint& to) {
        xprobe::PumpFor(600);
        MoveMouseTo(map, from);
        xprobe::XDoTool("mousedown 1");
        xprobe::PumpFor(50);
        MoveMouseTo(map, wxPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        MoveMouseTo(map, to);
        xprobe::XDoTool("mouseup 1");
        xprobe::PumpFor(50);
    };
    // Pulling the picture down and right would make the offset negative, so it stays at the
    // corner.
    drag(corner, far);
    EXPECT_EQ(map->GetZoomOffset(), wxPoint(0, 0));
    // With a control of 599 by 300 and a picture that follows the mouse, one drag covers 564 by
    // 265. Three reach both limits, and the fourth pushes against the edge.
    for (int i = 0; i < 4; ++i)
        drag(far, corner);
    EXPECT_EQ(map->GetZoomOffset(), wxPoint(1200, 600));
    // A drag must not be taken for a click that changes the zoom.
    EXPECT_TRUE(map->IsZoomed());
}
} // namespace

namespace
{
// openbox on the test's display for the life of the object; Running() is
// false where it is not installed.
class WindowManager
{
public:
    WindowManager()
    {
        // Looks for the program first, so that nothing is forked where it is not installed.
        if (std::system("command -v openbox >/dev/null 2>&1") != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            // Reached only if execlp fails. _exit ends the child without running the exit handlers
            // it inherited from the test process.
            _exit(127);
        }
        // A failed fork gives -1 and leaves Running() false, as does a manager that has not
        // announced itself within five seconds.
        m_Running = m_Pid > 0 && xprobe::WaitFor([] { return HasWindowManager(); }, 5000);
    }
    ~WindowManager()
    {
        // The check matters beyond a failed start: kill with -1 would signal every process the
        // user may signal.
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            int status = 0;
            // Collects the ended child so that it does not remain as a zombie. The wait after it
            // keeps the next test from starting while the manager is still announced.
            waitpid(m_Pid, &status, 0);
            xprobe::WaitFor([] { return !HasWindowManager(); }, 3000);
        }
    }
    bool Running() const { return m_Running; }

    static bool HasWindowManager()
    {
        Display* display = xprobe::XDisplay();
        Atom type;
        int format;
        unsigned long count;
        unsigned long after;
        unsigned char* data = nullptr;
        // Window managers that follow the EWMH standard set this property on the root window; only
        // its presence is checked, not the window it names.
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", 0);
        // The call also returns 0 when the property does not exist, so the data and the count
        // decide.
        const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, 0, AnyPropertyType,
                                              &type, &format, &count, &after, &data) == 0 &&
                           data && count > 0;
        if (data)
            XFree(data);
        return found;
    }

private:
    pid_t m_Pid = -1;
    bool m_Running = false;
};

TEST_F(TimeZonePopup, UnderAWindowManagerThePopupCommitsWhenItLosesTheFocus)
{
    // Starts after SetUp has shown the grid's frame, and ends with the test body, before TearDown
    // destroys the windows.
    WindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << "openbox is not installed";
    CDialogTimeZoneSelector* popup = Open();
    ASSERT_NE(popup, nullptr);
    // The popup can lose the focus only once it has it, so the test waits until it is active.
    ASSERT_TRUE(xprobe::WaitFor([popup] { return popup->IsActive(); }));
    popup->SetTimeZone("Asia/Tokyo");
    // The window manager gives the grid's window the focus; no click.
    GdkWindow* frame = gtk_widget_get_window(m_Frame->GetHandle());
    // Activating a window this way needs a running window manager; --sync waits until the window
    // is active.
    ASSERT_TRUE(xprobe::XDoTool(wxString::Format("windowactivate --sync %lu", GDK_WINDOW_XID(frame))));
    ASSERT_TRUE(xprobe::WaitFor([] { return Popup() == nullptr; }));
    EXPECT_EQ(m_Property->GetValue().GetString(), "Asia/Tokyo");
}
} // namespace
