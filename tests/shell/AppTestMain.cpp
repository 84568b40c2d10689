// Test main for the application object's tests: the toolkit's application
// is a CVantorelle, as in the program, so that wxGetApp() is the object
// under test. Its start-up (OnInit) is not run: each test sets the object
// up as far as it needs (see AppHarness.h). Needs a display (Xvfb).
#include "Vantorelle.h"

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

namespace
{
// A failed toolkit assertion fails the test; it never opens a dialog that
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
    setlocale(LC_CTYPE, "C.UTF-8");
    wxSetAssertHandler(FailOnAssert);
    wxApp::SetInstance(new CVantorelle);
    if (!wxEntryStart(argc, argv))
        return 2;
    // What the program's start-up registers before anything reads a file.
    wxInitAllImageHandlers();
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
