// What the tests read of the screen, for a window that lies partly off it
// (a dialog taller than a small display): only the part a person can see is
// read, and the X server is never asked for pixels past its edges, so the
// tests give the same answer on any display.
#include "XServerProbe.h"

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
const wxColour c_Fill(200, 40, 160);

bool IsFill(int red, int green, int blue)
{
    return std::abs(red - c_Fill.Red()) + std::abs(green - c_Fill.Green()) + std::abs(blue - c_Fill.Blue()) < 24;
}

class ScreenReads : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Screen = xprobe::ScreenArea();
        // Its right and bottom edges lie past the screen's.
        m_Place = wxRect(m_Screen.GetRight() - 79, m_Screen.GetBottom() - 59, 240, 200);
        m_Frame = new wxFrame(nullptr, wxID_ANY, "off the edge", m_Place.GetPosition(), m_Place.GetSize(),
                              wxBORDER_NONE);
        wxPanel* panel = new wxPanel(m_Frame);
        panel->SetBackgroundColour(c_Fill);
        // A label that runs past the screen's edge.
        new wxStaticText(panel, wxID_ANY, "filled to the edge and beyond", wxPoint(4, 4));
        m_Frame->Show();
        m_Frame->SetSize(m_Place);
    }
    void TearDown() override
    {
        m_Frame->Destroy();
        xprobe::Pump();
    }

    // The frame is shown at its place, the visible part painted.
    bool Shown()
    {
        return xprobe::WaitFor(
            [this]
            {
                return xprobe::QueryWindow(GDK_WINDOW_XID(gtk_widget_get_window(m_Frame->GetHandle()))).mapped &&
                       xprobe::ScreenPixel(m_Screen.GetRight() - 10, m_Screen.GetBottom() - 10) == c_Fill;
            });
    }

    wxRect m_Screen;
    wxRect m_Place;
    wxFrame* m_Frame = nullptr;
};
} // namespace

TEST_F(ScreenReads, AWindowPartlyOffTheScreenIsReadWhereItIsSeen)
{
    ASSERT_TRUE(Shown());
    const int visible = 80 * 60;

    const int fill = xprobe::CountScreenPixels(m_Place, IsFill);
    // The label's text takes a few of them.
    EXPECT_GT(fill, visible * 3 / 4);
    EXPECT_LE(fill, visible);

    // Every second pixel in each direction, of the visible part only.
    const int sampled = xprobe::CountDiffering(m_Place, *wxBLACK);
    EXPECT_GT(sampled, 40 * 30 * 3 / 4);
    EXPECT_LE(sampled, 40 * 30);

    // A drawing of the whole window: the pixels on the screen are compared,
    // the others are not.
    wxImage drawn(m_Place.width, m_Place.height);
    drawn.SetRGB(wxRect(0, 0, m_Place.width, m_Place.height), c_Fill.Red(), c_Fill.Green(), c_Fill.Blue());
    const xprobe::OwnPixels own = xprobe::CompareWithScreen(drawn, m_Place);
    EXPECT_EQ(own.compared, visible);
    EXPECT_EQ(own.different, visible - fill);

    // A picture of what can be seen.
    const wxString base = wxFileName::CreateTempFileName("vt-screen");
    wxRemoveFile(base);
    const wxString picture = base + ".png";
    ASSERT_TRUE(xprobe::SaveScreen(m_Place, picture));
    wxImage saved(picture, wxBITMAP_TYPE_PNG);
    wxRemoveFile(picture);
    ASSERT_TRUE(saved.IsOk());
    EXPECT_EQ(saved.GetSize(), wxSize(80, 60));

    // The label is judged by its visible part.
    EXPECT_EQ(xprobe::UndrawnControls(m_Frame, c_Fill), std::vector<std::string>{});
    EXPECT_FALSE(xprobe::ScreenPixel(m_Screen.GetRight() + 5, m_Screen.GetBottom() + 5).IsOk());
}

TEST_F(ScreenReads, AWindowWhollyOffTheScreenReadsAsNothing)
{
    ASSERT_TRUE(Shown());
    const wxRect beyond(m_Screen.GetRight() + 20, m_Screen.GetBottom() + 20, 100, 100);
    EXPECT_EQ(xprobe::CountScreenPixels(beyond, IsFill), 0);
    EXPECT_EQ(xprobe::CountDiffering(beyond, *wxBLACK), 0);
    EXPECT_EQ(xprobe::CompareWithScreen(wxImage(100, 100), beyond).compared, 0);
    const wxString base = wxFileName::CreateTempFileName("vt-screen");
    wxRemoveFile(base);
    EXPECT_FALSE(xprobe::SaveScreen(beyond, base + ".png"));
    EXPECT_FALSE(wxFileName::FileExists(base + ".png"));
}
