// Test main for programs that need only the toolkit's base (strings, files,
// configuration, threads): no display is opened.
#include <wx/init.h>
#include <wx/log.h>

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Run with UTF-8 character handling, as a desktop session does, so that
    // narrow UTF-8 literals convert; numbers keep the "C" conventions.
    setlocale(LC_CTYPE, "C.UTF-8");
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    // Tests install their own log targets where they read the log; keep the
    // toolkit's stderr target from printing everything else.
    return RUN_ALL_TESTS();
}
