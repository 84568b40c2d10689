// Test main for programs that need only the toolkit's base (strings, files,
// configuration, threads): no display is opened.
#include <wx/init.h>
#include <wx/log.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    // Tests install their own log targets where they read the log; keep the
    // toolkit's stderr target from printing everything else.
    return RUN_ALL_TESTS();
}
