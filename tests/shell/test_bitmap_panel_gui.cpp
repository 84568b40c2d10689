// The bitmap panel: where its start, centre and end pictures land, read back
// from the memory device context it drew into.
#include "BitmapPanel.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <string>

namespace
{
// Pictures of single colours; the first column (or row) of the centre
// piece is marked, so that each tile's start can be seen.
const wxColour c_Background(40, 40, 40);
const wxColour c_Start(255, 0, 0);
const wxColour c_End(0, 0, 255);
const wxColour c_Centre(0, 255, 0);
const wxColour c_Mark(255, 255, 0);

wxImage CentrePiece(int width, int height, bool vertical)
{
    wxImage image = SolidImage(width, height, c_Centre.Red(), c_Centre.Green(), c_Centre.Blue());
    const wxRect mark = vertical ? wxRect(0, 0, width, 1) : wxRect(0, 0, 1, height);
    image.SetRGB(mark, c_Mark.Red(), c_Mark.Green(), c_Mark.Blue());
    return image;
}

class BitmapPanel : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteResourceArchive(
            m_Services, {
                            {"start.png", PngBytes(SolidImage(10, 4, 255, 0, 0))},
                            {"end.png", PngBytes(SolidImage(10, 4, 0, 0, 255))},
                            {"centre.png", PngBytes(CentrePiece(7, 4, false))},
                            {"tall.png", PngBytes(CentrePiece(3, 10, true))},
                        }));
        m_Frame = new wxFrame(nullptr, wxID_ANY, "panel");
    }
    void TearDown() override { m_Frame->Destroy(); }

    // The colours along the axis (row or column 0) after drawing the panel
    // into a bitmap of the size.
    std::vector<wxColour> Draw(CBitmapPanel& panel, const wxSize& size, bool vertical)
    {
        panel.SetBackgroundColour(c_Background);
        wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
        wxMemoryDC dc(bitmap);
        panel.DrawPanel(dc, size);
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        std::vector<wxColour> line;
        const int length = vertical ? size.GetHeight() : size.GetWidth();
        for (int i = 0; i < length; ++i)
        {
            const int x = vertical ? 0 : i;
            const int y = vertical ? i : 0;
            line.emplace_back(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        }
        return line;
    }

    FakeCoreServices m_Services;
    wxFrame* m_Frame = nullptr;
};

// The colour each position should have from a list of (first, colour) runs.
std::vector<wxColour> Runs(int length, const std::vector<std::pair<int, wxColour>>& runs)
{
    std::vector<wxColour> line(length);
    for (size_t r = 0; r < runs.size(); ++r)
    {
        const int end = r + 1 < runs.size() ? runs[r + 1].first : length;
        for (int i = runs[r].first; i < end; ++i)
            line[i] = runs[r].second;
    }
    return line;
}

void ExpectLine(const std::vector<wxColour>& actual, const std::vector<wxColour>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i].GetRGB(), expected[i].GetRGB()) << "at " << i;
}

TEST_F(BitmapPanel, HorizontalTilesBetweenStartAndEndWithACutLastTile)
{
    CBitmapPanel panel(m_Frame, false, wxSize(100, 4));
    panel.SetStartImage("start.png");
    panel.SetCenterImage("centre.png");
    panel.SetEndImage("end.png");
    // Start at 0, whole tiles at 10, 17, ..., 80, a 3-pixel piece at 87,
    // the end at 90.
    std::vector<std::pair<int, wxColour>> runs = {{0, c_Start}};
    for (int tile = 10; tile <= 87; tile += 7)
    {
        runs.push_back({tile, c_Mark});
        runs.push_back({tile + 1, c_Centre});
    }
    runs.push_back({90, c_End});
    ExpectLine(Draw(panel, wxSize(100, 4), false), Runs(100, runs));
}

TEST_F(BitmapPanel, VerticalCentreOnlyFillsToTheBottomEdge)
{
    CBitmapPanel panel(m_Frame, true, wxDefaultSize);
    panel.SetCenterImage("tall.png");
    // Tiles from the top at 0 and 10, the last cut to 5 rows at 20.
    ExpectLine(Draw(panel, wxSize(3, 25), true),
               Runs(25, {{0, c_Mark}, {1, c_Centre}, {10, c_Mark}, {11, c_Centre}, {20, c_Mark}, {21, c_Centre}}));
    // Across the axis the panel beyond the picture keeps its background.
    wxBitmap bitmap(6, 25, 24);
    wxMemoryDC dc(bitmap);
    panel.DrawPanel(dc, wxSize(6, 25));
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(wxColour(image.GetRed(4, 12), image.GetGreen(4, 12), image.GetBlue(4, 12)).GetRGB(),
              c_Background.GetRGB());
}

TEST_F(BitmapPanel, EndIsDrawnOverTheStartWhenThePanelIsShort)
{
    CBitmapPanel panel(m_Frame, false, wxSize(15, 4));
    panel.SetStartImage("start.png");
    panel.SetCenterImage("centre.png");
    panel.SetEndImage("end.png");
    ExpectLine(Draw(panel, wxSize(15, 4), false), Runs(15, {{0, c_Start}, {5, c_End}}));
}

TEST_F(BitmapPanel, MissingPicturesCountAsAbsent)
{
    CBitmapPanel bare(m_Frame, false, wxSize(20, 4));
    ExpectLine(Draw(bare, wxSize(20, 4), false), Runs(20, {{0, c_Background}}));

    // A name the archive lacks leaves that piece out: the centre fills up
    // to the end picture.
    CBitmapPanel panel(m_Frame, false, wxSize(24, 4));
    panel.SetStartImage("no-such-picture.png");
    panel.SetCenterImage("centre.png");
    panel.SetEndImage("end.png");
    ExpectLine(Draw(panel, wxSize(24, 4), false),
               Runs(24, {{0, c_Mark}, {1, c_Centre}, {7, c_Mark}, {8, c_Centre}, {14, c_End}}));
}

TEST_F(BitmapPanel, CanBeMadeByClassName)
{
    wxObject* object = wxCreateDynamicObject("CBitmapPanel");
    ASSERT_NE(object, nullptr);
    EXPECT_NE(dynamic_cast<wxPanel*>(object), nullptr);
    delete object;
    CBitmapPanel panel(m_Frame, true, wxSize(5, 5));
    EXPECT_EQ(panel.GetId(), 5108);
}
} // namespace
