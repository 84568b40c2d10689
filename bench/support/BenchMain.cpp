// The main() of benchmark programs that need the toolkit's base (strings,
// files, threads) but no display.
#include "AllocatorTuning.h"

#include <wx/init.h>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    TuneAllocator();
    wxInitializer wx;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
