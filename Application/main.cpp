// The program's entry: the toolkit makes the application object
// (CVantorelle), which runs the start-up, the event loop and the shut-down.
#include "ProgramDialogs.h"
#include "Vantorelle.h"

#include <wx/app.h>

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
    RegisterProgramDialogs();
    return wxEntry(argc, argv);
}
