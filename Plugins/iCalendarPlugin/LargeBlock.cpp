#include "LargeBlock.h"

#include <cstdint>

#include <sys/mman.h>

namespace
{
const size_t c_HugePage = 2 << 20;

size_t Rounded(size_t bytes)
{
    return (bytes + c_HugePage - 1) / c_HugePage * c_HugePage;
}
} // namespace

void* LargeBlock::Map(size_t bytes)
{
    // Room for a whole number of huge pages that begins on one: mapped with
    // a huge page to spare, the spare ends cut off.
    const size_t size = Rounded(bytes);
    void* room = mmap(nullptr, size + c_HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED)
        return nullptr;
    const uintptr_t raw = reinterpret_cast<uintptr_t>(room);
    const uintptr_t aligned = (raw + c_HugePage - 1) & ~static_cast<uintptr_t>(c_HugePage - 1);
    if (aligned > raw)
        munmap(room, aligned - raw);
    if (raw + c_HugePage > aligned)
        munmap(reinterpret_cast<void*>(aligned + size), raw + c_HugePage - aligned);
    char* block = reinterpret_cast<char*>(aligned);
    // Only asks: without it the pages come 4 KB at a time. A page is made
    // when it is first written, so that room asked for but never used (a
    // cut's room for a piece per BEGIN line, of which most items have
    // several) costs nothing, and the pages are made by the thread that
    // writes them rather than all at once by the one that asked.
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void LargeBlock::Unmap(void* block, size_t bytes)
{
    munmap(block, Rounded(bytes));
}
