// The manager as a person sees it on the X server, in light and in dark
// mode: events, tasks in tree order, and a filtered list. Each picture is
// taken from the screen; the list's empty area must show the mode's
// background. With VT_MANAGER_PICTURES set to a folder the pictures are
// kept there to be looked at.
#include "ManagerTestSupport.h"
#include "WindowImplOSX.h"
#include "XServerProbe.h"

#include <wx/image.h>

#include <cstdlib>

namespace
{
class ManagerPictures : public ManagerFixture, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        CWindowImplOSX::SetDarkModeOverride(GetParam() ? 1 : 0);
        ManagerFixture::SetUp();
        InstallTwoCalendars();
        wxImage::AddHandler(new wxPNGHandler);
    }
    void TearDown() override
    {
        ManagerFixture::TearDown();
        CWindowImplOSX::SetDarkModeOverride(-1);
    }

    // The window's part of the screen, taken once it is drawn.
    wxImage Take(CDialogNewManager* manager, const std::string& name)
    {
        manager->Refresh();
        manager->Update();
        xprobe::PumpFor(400);
        const wxRect rect = manager->GetScreenRect();
        const wxString file = m_Services.m_Root.Path() + name + ".png";
        const std::string command = wxString::Format("import -window root -crop %dx%d+%d+%d '%s'", rect.width,
                                                     rect.height, rect.x, rect.y, file)
                                        .ToStdString();
        EXPECT_EQ(std::system(command.c_str()), 0);
        if (const char* keep = getenv("VT_MANAGER_PICTURES"))
            std::system(("cp '" + file.ToStdString() + "' '" + std::string(keep) + "/" + name +
                         (GetParam() ? "-dark" : "-light") + ".png'")
                            .c_str());
        wxImage image(file, wxBITMAP_TYPE_PNG);
        EXPECT_TRUE(image.IsOk()) << name;
        return image;
    }

    // The colour of the list below its last row.
    wxColour EmptyListColour(CDialogNewManager* manager, const wxImage& image)
    {
        CComponentListBox* list = manager->GetList();
        const wxRect area = list->GetScreenRect();
        const wxPoint at = area.GetBottomLeft() - manager->GetScreenRect().GetTopLeft() + wxPoint(area.width / 2, -8);
        if (!image.IsOk() || at.x >= image.GetWidth() || at.y >= image.GetHeight())
            return wxColour();
        return wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y));
    }
};
} // namespace

TEST_P(ManagerPictures, EventsTasksAndAFilteredList)
{
    CDialogNewManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    manager->SetSize(wxRect(20, 20, 1100, 560));
    manager->Raise();
    ASSERT_TRUE(xprobe::WaitFor([&] { return manager->IsShownOnScreen(); }));
    const wxColour background = GetParam() ? wxColour(40, 40, 40) : wxColour(233, 233, 233);

    manager->GetList()->Select(2, true);
    wxCommandEvent selected(wxEVT_LISTBOX, 1003);
    manager->GetEventHandler()->ProcessEvent(selected);
    manager->GetList()->RefreshAll();
    const wxImage events = Take(manager, "manager-events");
    EXPECT_EQ(EmptyListColour(manager, events), background);

    Click(manager, 101);
    const wxImage tasks = Take(manager, "manager-tasks");
    EXPECT_EQ(EmptyListColour(manager, tasks), background);

    Click(manager, 100);
    manager->GetSearchField()->SetValue("meet");
    const wxImage filtered = Take(manager, "manager-filtered");
    EXPECT_EQ(EmptyListColour(manager, filtered), background);
    EXPECT_EQ(manager->GetList()->GetShownCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, ManagerPictures, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });
