// Restoring and storing dialog geometry through the settings model.
#include "Config.h"
#include "ConfigFile.h"
#include "Displays.h"
#include "TestSupport.h"
#include "Util.h"

#include <wx/config.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Both overloads stay outside the unnamed namespace, since googletest looks for them in the
// namespace of the wxWidgets types.
void PrintTo(const wxPoint& point, std::ostream* out)
{
    *out << "(" << point.x << ", " << point.y << ")";
}
void PrintTo(const wxSize& size, std::ostream* out)
{
    *out << size.x << " x " << size.y;
}

namespace
{
// A frame that is never shown. The window states that only a window
// manager can change are recorded and reported by the frame itself.
class Frame : public wxFrame
{
public:
    // Position (5, 5) and size 200 x 100 are deliberately unlike any stored or centred result, so
    // a test can tell that a frame was left alone.
    explicit Frame(const wxSize& size = wxSize(200, 100))
        : wxFrame(nullptr, wxID_ANY, "Dialog", wxPoint(5, 5), size, wxDEFAULT_FRAME_STYLE)
    {
    }
    // Does not call the base class, so the size and position that a test checks afterwards are
    // still those that were set, whatever the desktop would do with a maximised window.
    void Maximize(bool maximize) override
    {
        m_Maximized = maximize;
        ++m_MaximizeCalls;
    }
    bool IsMaximized() const override { return m_Maximized; }
    // Set by a test through m_Iconized, because a frame that is not shown cannot really be
    // minimised.
    bool IsIconized() const override { return m_Iconized; }

    bool m_Maximized = false;
    bool m_Iconized = false;
    // Tells a call with false apart from no call at all, which m_Maximized alone cannot.
    int m_MaximizeCalls = 0;
};

// A settings file in a private folder, a model on it, one 1920 x 1080
// display and a second one to its right.
class PlaceDialogTest : public testing::Test
{
protected:
    // The settings file is made the global wxConfig object before the model is created, so the
    // model finds it in place. TearDown takes things apart in the opposite order.
    void SetUp() override
    {
        m_Path = m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini";
        m_File = std::make_unique<CConfigFile>(m_Path);
        wxConfigBase::Set(m_File.get());
        m_Model = std::make_unique<CConfig>(false);
        m_Services.m_Config = m_Model.get();
        const std::vector<wxRect> displays = {wxRect(0, 0, 1920, 1080), wxRect(1920, 0, 1280, 1024)};
        CDisplays::SetGeometries(&displays);
    }
    void TearDown() override
    {
        CDisplays::SetGeometries(nullptr);
        m_Services.m_Config = nullptr;
        m_Model.reset();
        // wxWidgets holds a plain pointer to the file object, so it has to be cleared before
        // m_File destroys that object.
        wxConfigBase::Set(nullptr);
        m_File.reset();
    }

    // Fills the model directly, without a dialog having been saved. A size of -1 stands for a
    // missing value.
    void Store(int x, int y, int width, int height)
    {
        m_Model->m_WindowPositionX.Set("Dialog", "Options", x);
        m_Model->m_WindowPositionY.Set("Dialog", "Options", y);
        m_Model->m_WindowSizeX.Set("Dialog", "Options", width);
        m_Model->m_WindowSizeY.Set("Dialog", "Options", height);
    }

    // Deletes the frame at the end of the test.
    Frame* Make(const wxSize& size = wxSize(200, 100))
    {
        Frame* frame = new Frame(size);
        // wxWidgets top-level windows are to be removed with Destroy instead of delete, so that
        // events still pending for them do no harm. Hence the custom deleter.
        m_Frames.emplace_back(frame, [](Frame* f) { f->Destroy(); });
        return frame;
    }

    FakeCoreServices m_Services;
    wxString m_Path;
    std::unique_ptr<CConfigFile> m_File;
    std::unique_ptr<CConfig> m_Model;
    // Goes with the fixture, after TearDown, so the frames still exist when the model is already
    // gone.
    std::vector<std::unique_ptr<Frame, void (*)(Frame*)>> m_Frames;
};
} // namespace

// Centring on the 1920 x 1080 display gives (1920 - 400) / 2 = 760 and (1080 - 300) / 2 = 390.
TEST_F(PlaceDialogTest, NothingStoredCentresOnTheMainDisplay)
{
    Frame* frame = Make();
    CUtil::PlaceDialog(frame, "Dialog", "Options", 0, wxSize(400, 300), false);
    EXPECT_EQ(wxSize(400, 300), frame->GetSize());
    EXPECT_EQ(wxPoint(760, 390), frame->GetPosition());
    EXPECT_EQ(0, frame->m_MaximizeCalls);
}

TEST_F(PlaceDialogTest, NothingStoredWithoutDefaultSizeGrowsALowWindow)
{
    // One pixel below the limit of 150, so the height is raised to 300 while the width stays. The
    // frame is centred at its new size: (1920 - 500) / 2 = 710.
    Frame* low = Make(wxSize(500, 149));
    CUtil::PlaceDialog(low, "Dialog", "Options", 0, wxSize(0, 0), false);
    EXPECT_EQ(wxSize(500, 300), low->GetSize());
    EXPECT_EQ(wxPoint(710, 390), low->GetPosition());

    Frame* tall = Make(wxSize(500, 150));
    // A default size with a zero in it is ignored as a whole, so the width of 640 is not used
    // either.
    CUtil::PlaceDialog(tall, "Dialog", "Options", 0, wxSize(640, 0), false);
    EXPECT_EQ(wxSize(500, 150), tall->GetSize());
}

TEST_F(PlaceDialogTest, CentresOnTheMainDisplayWhereverItLies)
{
    // The main display is the first in the list, not the one at the origin. The corner of that
    // display has to be added to the centred offset.
    const std::vector<wxRect> displays = {wxRect(1920, 100, 1280, 1024), wxRect(0, 0, 1920, 1080)};
    CDisplays::SetGeometries(&displays);
    Frame* frame = Make();
    CUtil::PlaceDialog(frame, "Dialog", "Options", 0, wxSize(400, 300), false);
    EXPECT_EQ(wxPoint(1920 + 440, 100 + 362), frame->GetPosition());
}

TEST_F(PlaceDialogTest, MissingStoredHeightCentres)
{
    // One missing value discards the whole stored geometry: the position (50, 60) and the width
    // are ignored as well.
    Store(50, 60, 700, -1);
    Frame* frame = Make();
    CUtil::PlaceDialog(frame, "Dialog", "Options", 0, wxSize(400, 300), false);
    EXPECT_EQ(wxSize(400, 300), frame->GetSize());
    EXPECT_EQ(wxPoint(760, 390), frame->GetPosition());
}

TEST_F(PlaceDialogTest, StoredGeometryIsRestoredAndOffsetPerIndex)
{
    Store(50, 60, 700, 500);
    Frame* first = Make();
    CUtil::PlaceDialog(first, "Dialog", "Options", 0, wxSize(400, 300), false);
    EXPECT_EQ(wxPoint(50, 60), first->GetPosition());
    EXPECT_EQ(wxSize(700, 500), first->GetSize());

    Frame* third = Make();
    // Each index shifts the window by 20 pixels in both directions, so that several dialogs of one
    // kind do not cover each other: 50 + 2 * 20 = 90 and 60 + 2 * 20 = 100.
    CUtil::PlaceDialog(third, "Dialog", "Options", 2, wxSize(400, 300), false);
    EXPECT_EQ(wxPoint(90, 100), third->GetPosition());
    EXPECT_EQ(wxSize(700, 500), third->GetSize());
}

TEST_F(PlaceDialogTest, StoredPositionOnADetachedDisplayIsBroughtBack)
{
    // Beyond both displays, with the right-hand one nearer. Its last column is 1920 + 1280 - 1 =
    // 3199, and 3199 - 100 = 3099.
    Store(5000, 60, 700, 500);
    Frame* frame = Make();
    CUtil::PlaceDialog(frame, "Dialog", "Options", 0, wxSize(400, 300), false);
    // 100 columns of the window on the right-hand display.
    EXPECT_EQ(wxPoint(3099, 60), frame->GetPosition());

    // PlaceDialog does not force the correction, so the user's setting decides and the stored
    // position is taken as it is.
    m_Model->m_KeepOnScreen.m_Value = false;
    Frame* unchanged = Make();
    CUtil::PlaceDialog(unchanged, "Dialog", "Options", 0, wxSize(400, 300), false);
    EXPECT_EQ(wxPoint(5000, 60), unchanged->GetPosition());
}

TEST_F(PlaceDialogTest, MaximizedWindowOpensMaximizedAtItsPlace)
{
    Store(50, 60, 700, 500);
    m_Model->m_WindowMaximized.Set("Dialog", "Options", true);
    Frame* frame = Make();
    CUtil::PlaceDialog(frame, "Dialog", "Options", 0, wxSize(400, 300), false);
    EXPECT_TRUE(frame->m_Maximized);
    // The normal place is applied as well as the maximised state, so the window has somewhere to
    // go when it is restored.
    EXPECT_EQ(wxPoint(50, 60), frame->GetPosition());
}

TEST_F(PlaceDialogTest, KeepSizeTakesTheStoredPlaceButNotTheStoredSize)
{
    Store(50, 60, 700, 500);
    // Stored on purpose: a dialog that keeps its size must not be maximised either.
    m_Model->m_WindowMaximized.Set("Dialog", "Options", true);
    Frame* frame = Make(wxSize(320, 120));
    CUtil::PlaceDialog(frame, "Dialog", "Options", 0, wxSize(400, 300), true);
    EXPECT_EQ(wxSize(320, 120), frame->GetSize());
    EXPECT_EQ(wxPoint(50, 60), frame->GetPosition());
    EXPECT_EQ(0, frame->m_MaximizeCalls);

    // With nothing stored the window is still centred at its own size.
    Frame* message = Make(wxSize(320, 120));
    // The height of 120 is below the limit of 150 but is not raised, since keeping the size takes
    // priority. Centring gives (1920 - 320) / 2 = 800 and (1080 - 120) / 2 = 480.
    CUtil::PlaceDialog(message, "Dialog", "MessageBox", 0, wxSize(0, 0), true);
    EXPECT_EQ(wxSize(320, 120), message->GetSize());
    EXPECT_EQ(wxPoint(800, 480), message->GetPosition());
}

TEST_F(PlaceDialogTest, WindowPositionZeroKeepsTheDialogOnTop)
{
    Frame* normal = Make();
    CUtil::PlaceDialog(normal, "Dialog", "Options", 0, wxSize(400, 300), false);
    EXPECT_FALSE(normal->GetWindowStyleFlag() & wxSTAY_ON_TOP);

    // The first frame shows that a missing value is not treated as 0; the style appears only once
    // 0 is really stored.
    m_Model->m_WindowPosition.Set("Dialog", "Options", 0);
    Frame* onTop = Make();
    CUtil::PlaceDialog(onTop, "Dialog", "Options", 0, wxSize(400, 300), false);
    EXPECT_TRUE(onTop->GetWindowStyleFlag() & wxSTAY_ON_TOP);
}

TEST_F(PlaceDialogTest, NothingHappensWithoutASettingsModel)
{
    m_Services.m_Config = nullptr;
    Frame* frame = Make();
    CUtil::PlaceDialog(frame, "Dialog", "Options", 0, wxSize(400, 300), false);
    EXPECT_EQ(wxSize(200, 100), frame->GetSize());
    EXPECT_EQ(wxPoint(5, 5), frame->GetPosition());
    // There is no result to check; the call just has to return without touching the missing model.
    CUtil::SaveWindowPosition("Dialog", "Options", frame);
}

TEST_F(PlaceDialogTest, SavedGeometryReachesTheFileAndComesBack)
{
    Frame* frame = Make();
    frame->SetSize(120, 140, 640, 480);
    CUtil::SaveWindowPosition("Dialog", "Options", frame);
    // Saving writes through to the file before it returns, so a value does not get lost if the
    // program ends right afterwards.
    EXPECT_EQ(0, m_Model->GetPendingSaves());

    // A fresh model from the file on disk.
    m_Services.m_Config = nullptr;
    // The model goes before the file object it works on, and the global pointer is cleared before
    // that object is replaced.
    m_Model.reset();
    wxConfigBase::Set(nullptr);
    m_File = std::make_unique<CConfigFile>(m_Path);
    wxConfigBase::Set(m_File.get());
    m_Model = std::make_unique<CConfig>(false);
    // The values checked below come from the file: the model that received them from
    // SaveWindowPosition no longer exists.
    m_Model->Load(true);
    m_Services.m_Config = m_Model.get();
    EXPECT_EQ(120, m_Model->m_WindowPositionX.Get("Dialog", "Options"));
    EXPECT_EQ(140, m_Model->m_WindowPositionY.Get("Dialog", "Options"));
    EXPECT_EQ(640, m_Model->m_WindowSizeX.Get("Dialog", "Options"));
    EXPECT_EQ(480, m_Model->m_WindowSizeY.Get("Dialog", "Options"));
    EXPECT_FALSE(m_Model->m_WindowMaximized.Get("Dialog", "Options"));

    Frame* again = Make();
    CUtil::PlaceDialog(again, "Dialog", "Options", 0, wxSize(400, 300), false);
    EXPECT_EQ(wxPoint(120, 140), again->GetPosition());
    EXPECT_EQ(wxSize(640, 480), again->GetSize());
}

TEST_F(PlaceDialogTest, MaximizedWindowStoresOnlyTheSwitch)
{
    Store(50, 60, 700, 500);
    Frame* frame = Make();
    // Differs from the stored geometry in all four values, so an overwritten one would show.
    frame->SetSize(300, 300, 900, 900);
    frame->m_Maximized = true;
    CUtil::SaveWindowPosition("Dialog", "Options", frame);
    EXPECT_TRUE(m_Model->m_WindowMaximized.Get("Dialog", "Options"));
    // The place to return to when it is restored stays.
    EXPECT_EQ(50, m_Model->m_WindowPositionX.Get("Dialog", "Options"));
    EXPECT_EQ(700, m_Model->m_WindowSizeX.Get("Dialog", "Options"));
}

TEST_F(PlaceDialogTest, MinimizedWindowStoresNothing)
{
    Store(50, 60, 700, 500);
    Frame* frame = Make();
    frame->SetSize(300, 300, 900, 900);
    frame->m_Iconized = true;
    CUtil::SaveWindowPosition("Dialog", "Options", frame);
    EXPECT_EQ(50, m_Model->m_WindowPositionX.Get("Dialog", "Options"));
    // HasValue instead of Get, because Get may answer with a default and would hide whether false
    // had been stored.
    EXPECT_FALSE(m_Model->m_WindowMaximized.HasValue("Dialog", "Options"));
}
