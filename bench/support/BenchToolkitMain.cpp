// The main() of benchmark programs that need the toolkit (bitmaps, fonts,
// windows): the toolkit is started with every image handler and the
// time-zone registry is made ready, as in the program, before the
// benchmarks run; both are cleaned up after them. Such programs need a
// display (make bench runs them under Xvfb).
#include "AllocatorTuning.h"
#include "TimeConverter.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <benchmark/benchmark.h>

namespace
{
class BenchApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    TuneAllocator();
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit())
        return 2;
    // Log lines go to the terminal; the toolkit's GUI target would wait on a
    // message box.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    CTimeConverter::Initialize();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CTimeConverter::Clear();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
