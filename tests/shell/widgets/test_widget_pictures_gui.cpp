// The widgets with the program's own pictures, as a person sees them in the
// light and the dark appearance: a side bar of page buttons with a search
// field and a link, and the time-zone popup with its pin. With the variable
// VT_SCREENSHOTS naming a folder, the screens are saved there to be looked
// at.
#include "BitmapPanel.h"
#include "DialogTimeZoneSelector.h"
#include "HoverButton.h"
#include "HyperLink.h"
#include "TimeConverter.h"
#include "TimeZoneMap.h"
#include "WidgetTestSupport.h"
#include "WindowImplOSX.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace
{
struct Look
{
    int dark;
    const char* suffix;
};

class WidgetPictures : public testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        CWindowImplOSX::SetDarkModeOverride(GetParam().dark);
        // The shared map pictures follow the appearance they were loaded in.
        CTimeZoneMap::ReleasePictures();
        CTimeConverter::Initialize();
    }
    void TearDown() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        xprobe::Pump();
        CTimeZoneMap::ReleasePictures();
        CWindowImplOSX::SetDarkModeOverride(-1);
    }

    wxString Name(const char* base) const { return wxString(base) + GetParam().suffix + ".png"; }

    BuiltResources m_Services;
};

TEST_P(WidgetPictures, ASideBarWithASearchFieldAndALink)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Options", wxPoint(20, 20), wxSize(560, 560));
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    CBitmapPanel* side = new CBitmapPanel(frame, true, wxDefaultSize);
    side->SetCenterImage("button-settings-bg-normal.png");
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    std::vector<CHoverButton*> pages;
    const std::pair<const char*, const char*> buttons[] = {{"General", "button-settings-general"},
                                                           {"Calendars", "button-settings-calendars"},
                                                           {"Skins", "button-settings-skins"},
                                                           {"Advanced", "button-settings-advanced"}};
    int id = 109;
    for (const auto& button : buttons)
    {
        CHoverButton* page = new CHoverButton(button.first, side, id++, button.second, "button-settings-bg", false);
        column->Add(page, 0, wxALL, 0);
        pages.push_back(page);
    }
    column->Add(new CHoverButton(wxEmptyString, side, wxID_ANY, wxEmptyString, "button-settings-bg", true), 0);
    wxBoxSizer* small = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& icon : std::vector<std::pair<const char*, const char*>>{
             {"Help", "button-settings-help"}, {"Reset all settings", "button-settings-reset"}})
    {
        CHoverButton* button = new CHoverButton(icon.first, side, wxID_ANY, icon.second, "button-settings-smallbg", false);
        button->m_PictureOnly = true;
        button->m_IconX = 0;
        button->m_IconY = 0;
        small->Add(button, 0, wxALL | wxALIGN_BOTTOM, 5);
    }
    column->Add(small, 1, wxALIGN_CENTER | wxALL, 5);
    side->SetSizer(column);
    pages[1]->selected = true;
    pages[1]->UpdateOtherButtonStates();
    row->Add(side, 0, wxEXPAND);

    wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
    CBitmapPanel* search = new CBitmapPanel(frame, false, wxSize(-1, 32));
    search->SetStartImage("search-background-left.png");
    search->SetCenterImage("search-background-center.png");
    search->SetEndImage("search-background-right.png");
    wxBoxSizer* field = new wxBoxSizer(wxHORIZONTAL);
    field->SetMinSize(-1, 32);
    field->AddSpacer(30);
    wxTextCtrl* text = new wxTextCtrl(search, 1501, "birthday", wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    field->Add(text, 1, wxALIGN_CENTER_VERTICAL);
    CHoverButton* clear = new CHoverButton(wxEmptyString, search, 1502, "search-clear", wxEmptyString, false);
    clear->m_PictureOnly = true;
    clear->m_IconX = 0;
    clear->m_IconY = 0;
    field->Add(clear, 0, wxALIGN_CENTER_VERTICAL);
    field->AddSpacer(10);
    search->SetSizer(field);
    right->Add(search, 0, wxEXPAND | wxALL, 10);
    CHyperLink* link = new CHyperLink(frame, 300, "Vantorelle on the web", "https://example.org");
    right->Add(link, 0, wxALL, 10);
    CHyperLink* save = new CHyperLink(frame, 301, "Add...", "save");
    right->Add(save, 0, wxALL, 10);
    row->Add(right, 1, wxEXPAND);
    frame->SetSizer(row);
    frame->Layout();
    ASSERT_TRUE(ShowAndWait(frame));
    // The mouse over the third page button shows its hover icon.
    ASSERT_TRUE(MoveMouseTo(pages[2], wxPoint(60, 40)));
    xprobe::PumpFor(200);

    // The selected page shows its tab, the one below the "-top" background.
    EXPECT_TRUE(pages[1]->selected);
    EXPECT_TRUE(pages[2]->IsFollowingSelected());
    EXPECT_TRUE(pages[2]->IsHovered());
    // Every page button is as large as its background, one below the other.
    for (size_t i = 0; i < pages.size(); ++i)
    {
        EXPECT_EQ(pages[i]->GetSize(), wxSize(150, 104));
        EXPECT_EQ(pages[i]->GetPosition().y, static_cast<int>(i) * 104);
    }
    EXPECT_EQ(clear->GetSize(), wxSize(16, 16));
    // The link is drawn in its colour: some pixel of its box is blue.
    const wxRect box = link->GetScreenRect();
    int blue = 0;
    for (int y = box.y; y < box.GetBottom(); ++y)
        for (int x = box.x; x < box.GetRight(); x += 2)
        {
            const wxColour pixel = xprobe::ScreenPixel(x, y);
            if (pixel.Blue() > 200 && pixel.Red() < 150 && pixel.Green() < 150)
                ++blue;
        }
    EXPECT_GT(blue, 5);
    xprobe::SaveScreenIfAsked(frame->GetScreenRect(), "VT_SCREENSHOTS", Name("widgets-sidebar").utf8_str());
}

TEST_P(WidgetPictures, TheTimeZonePopupWithItsPin)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(20, 20), wxSize(200, 100));
    ASSERT_TRUE(ShowAndWait(frame));
    CDialogTimeZoneSelector* popup = new CDialogTimeZoneSelector(frame, nullptr);
    popup->SetTimeZone("Europe/Helsinki");
    popup->Move(wxPoint(20, 140));
    ASSERT_TRUE(ShowAndWait(popup));
    CTimeZoneMap* map = popup->GetMap();
    ASSERT_TRUE(map->IsZoomed());
    const CityPos* city = map->GetCities()[map->GetSelectedCity()];
    // The pin's middle is the city, in red.
    const wxPoint pin = map->ClientToScreen(map->MapToControl(wxPoint(city->x, city->y)));
    const wxColour middle = xprobe::ScreenPixel(pin.x, pin.y);
    EXPECT_GT(middle.Red(), 180) << xprobe::Describe(middle);
    EXPECT_LT(middle.Green(), 80) << xprobe::Describe(middle);
    // Open sea keeps the look's colour: light or dark.
    const wxPoint sea = map->ClientToScreen(wxPoint(5, map->GetClientSize().y - 5));
    const wxColour water = xprobe::ScreenPixel(sea.x, sea.y);
    if (GetParam().dark)
        EXPECT_LT(water.Blue(), 100) << xprobe::Describe(water);
    else
        EXPECT_GT(water.Blue(), 180) << xprobe::Describe(water);
    xprobe::SaveScreenIfAsked(popup->GetScreenRect(), "VT_SCREENSHOTS", Name("timezone-zoomed").utf8_str());

    // Zoomed out with the mouse over Finland: the zone is highlighted.
    ASSERT_TRUE(ClickAt(map, wxPoint(10, 10), 3));
    ASSERT_TRUE(MoveMouseTo(map, map->MapToControl(wxPoint(city->x, city->y - 30))));
    ASSERT_TRUE(xprobe::WaitFor([map] { return map->GetHoveredLayer() >= 0; }));
    xprobe::PumpFor(150);
    xprobe::SaveScreenIfAsked(popup->GetScreenRect(), "VT_SCREENSHOTS", Name("timezone-world").utf8_str());
}

INSTANTIATE_TEST_SUITE_P(Appearances, WidgetPictures, testing::Values(Look{0, ""}, Look{1, "-dark"}),
                         [](const testing::TestParamInfo<Look>& info) {
                             return std::string(info.param.dark ? "Dark" : "Light");
                         });
} // namespace
