#pragma once
// The heap's settings the program runs with: main() sets them before
// anything else, and so do the benchmarks that measure the program's parts.
#include <malloc.h>

// Small blocks freed go back to the heap's free lists at once instead of
// waiting in its fast lists. Those are otherwise merged all together the
// next time a large block is freed or made: after a list freed the tens of
// thousands of rows and entries of a large build, that one merge held the
// main thread for about a tenth of a second. Each thread's own cache still
// serves small blocks as fast as before.
inline void TuneAllocator()
{
#ifdef M_MXFAST
    mallopt(M_MXFAST, 0);
#endif
}
