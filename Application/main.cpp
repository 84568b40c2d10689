// The program's entry: the toolkit makes the application object
// (CVantorelle), which runs the start-up, the event loop and the shut-down.
#include "AllocatorTuning.h"
#include "ProgramDialogs.h"
#include "Vantorelle.h"

#include <wx/app.h>
#include <wx/debug.h>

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
    TuneAllocator();
    // The drawing self-test, before anything else of the start-up.
    if (argc == 2 && std::strcmp(argv[1], "-test") == 0)
        return CVantorelle::RunDrawingTest(argc, argv);
#ifdef NDEBUG
    wxSetAssertHandler(CVantorelle::LogToolkitAssertion);
#endif
    RegisterProgramDialogs();
    const int status = wxEntry(argc, argv);
    // The toolkit answers -1 when the start-up ended without running the
    // program; why it ended decides the status.
    return status == -1 ? CVantorelle::c_StartExitStatus : status;
}
