// Test main for programs that draw or make windows: starts the full toolkit
// on the display in $DISPLAY (the test command runs them under Xvfb).
#include <wx/app.h>
#include <wx/log.h>
#include <wx/image.h>

#include <wx/debug.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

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

namespace
{
// A failed toolkit assertion must fail the test, never open a dialog that
// would wait for a click under Xvfb.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    fprintf(stderr, "wx assertion: %s:%d %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
            static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
            static_cast<const char*>(msg.utf8_str()));
    ADD_FAILURE() << "toolkit assertion " << cond.utf8_str() << " " << msg.utf8_str();
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Run with UTF-8 character handling, as a desktop session does, so that
    // narrow UTF-8 literals convert; numbers keep the "C" conventions.
    setlocale(LC_CTYPE, "C.UTF-8");
    wxSetAssertHandler(FailOnAssert);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    // Errors logged outside a test's own capture go to stderr; the toolkit's
    // GUI target would show them in a message box at exit and wait.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
