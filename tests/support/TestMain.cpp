// Test main for programs that need only the toolkit's base (strings, files,
// configuration, threads): no display is opened.
#include <wx/init.h>
#include <wx/log.h>

#include <wx/debug.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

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
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    // Tests install their own log targets where they read the log; keep the
    // toolkit's stderr target from printing everything else.
    return RUN_ALL_TESTS();
}
