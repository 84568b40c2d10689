// The developer timings of the control window: each run shows its lines in
// one plain toolkit message box, in the order a developer reads them.
#include "ControlTestSupport.h"
#include "DialogMessage.h"

#include <gtest/gtest.h>

#include <wx/msgdlg.h>
#include <wx/regex.h>

namespace
{
class ControlTimings : public testing::Test, public ControlFixture
{
protected:
    ControlTimings()
    {
        CDialogMessage::SetToolkitAnswerHook([this](const wxString& text, const wxString& caption, long style) {
            m_Shown.push_back(text);
            m_Caption = caption;
            m_Style = style;
            return wxOK;
        });
    }
    ~ControlTimings() override { CDialogMessage::SetToolkitAnswerHook(nullptr); }

    std::vector<wxString> m_Shown;
    wxString m_Caption;
    long m_Style = 0;
};
} // namespace

TEST_F(ControlTimings, AlphaBlitTimesAreShownInOneBoxInTheirOrder)
{
    m_Control->AlphaBlitTest();
    ASSERT_EQ(m_Shown.size(), 1u);
    wxRegEx lines("^Image time: [0-9]+\n"
                  "Bitmap time: [0-9]+\n"
                  "Scaled image time: [0-9]+\n"
                  "Scaled bitmap time: [0-9]+\n"
                  "Scaled image time \\(HQ\\): [0-9]+\n"
                  "Scaled bitmap time \\(HQ\\): [0-9]+\n$",
                  wxRE_ADVANCED);
    EXPECT_TRUE(lines.Matches(m_Shown[0])) << m_Shown[0];
    EXPECT_EQ(m_Caption, wxString(wxMessageBoxCaptionStr));
    EXPECT_EQ(m_Style, wxOK | wxCENTRE);
}

TEST_F(ControlTimings, RotateBlitWithoutTheSamplePictureStillAnswers)
{
    // The tests' program folder holds no sample picture: nothing is drawn,
    // and the box still comes.
    m_Control->RotateBlitTest();
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_TRUE(wxRegEx("^Time: [0-9]+$").Matches(m_Shown[0])) << m_Shown[0];
}
