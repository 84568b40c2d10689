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
    // Both only ask: without them the pages come as they are touched. The
    // pages are made one huge page at a time: while they are made the
    // process's memory map is held, and the interface thread, which maps and
    // unmaps image memory as it draws, would wait for all of them.
    madvise(block, size, MADV_HUGEPAGE);
    for (size_t made = 0; made < size; made += c_HugePage)
        madvise(block + made, c_HugePage, MADV_POPULATE_WRITE);
    return block;
}

void LargeBlock::Unmap(void* block, size_t bytes)
{
    munmap(block, Rounded(bytes));
}
