// The program's entry: the toolkit makes the application object
// (CVantorelle), which runs the start-up, the event loop and the shut-down.
#include "ProgramDialogs.h"
#include "Vantorelle.h"

#include <wx/app.h>

#include <cstring>

namespace
{
wxAppConsole* CreateApplication()
{
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Vantorelle");
    return new CVantorelle;
}

wxAppInitializer c_Initializer(CreateApplication);
} // namespace

int main(int argc, char** argv)
{
    // The drawing self-test, before anything else of the start-up.
    if (argc == 2 && std::strcmp(argv[1], "-test") == 0)
        return CVantorelle::RunDrawingTest(argc, argv);
    RegisterProgramDialogs();
    return wxEntry(argc, argv);
}
