// Test main for programs that draw or make windows: starts the full toolkit
// on the display in $DISPLAY (the test command runs them under Xvfb).
#include <wx/app.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include <clocale>

namespace
{
class TestApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Run with UTF-8 character handling, as a desktop session does, so that
    // narrow UTF-8 literals convert; numbers keep the "C" conventions.
    setlocale(LC_CTYPE, "C.UTF-8");
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
