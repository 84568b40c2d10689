#pragma once

#include <cstddef>
#include <new>

// Memory for the large blocks of a calendar file's cut (a copy of the file's
// text, the arrays of its pieces): each block mapped apart, in huge pages
// where the system gives them, each page made when it is first written.
// Left to the heap, such a block's pages were made one 4 KB page at a time
// as the cut first wrote them, which took several times longer than the cut
// itself; and a block of tens of megabytes went back to the system when
// freed, so that every cut paid for it again.
namespace LargeBlock
{
// Blocks of at least this many bytes are mapped; smaller ones come from the
// heap.
const size_t c_Least = 256 * 1024;
// Room for `bytes` bytes, made; null when the system gives none.
void* Map(size_t bytes);
// Gives a block Map made back to the system.
void Unmap(void* block, size_t bytes);
} // namespace LargeBlock

// An allocator that maps large blocks (LargeBlock) and takes smaller ones
// from the heap.
template <typename T>
struct CLargeBlockAllocator
{
    typedef T value_type;

    CLargeBlockAllocator() = default;
    template <typename U>
    CLargeBlockAllocator(const CLargeBlockAllocator<U>&)
    {
    }

    T* allocate(size_t count)
    {
        const size_t bytes = count * sizeof(T);
        if (bytes < LargeBlock::c_Least)
            return static_cast<T*>(::operator new(bytes));
        void* block = LargeBlock::Map(bytes);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t count)
    {
        const size_t bytes = count * sizeof(T);
        if (bytes < LargeBlock::c_Least)
            ::operator delete(block);
        else
            LargeBlock::Unmap(block, bytes);
    }

    template <typename U>
    bool operator==(const CLargeBlockAllocator<U>&) const
    {
        return true;
    }
    template <typename U>
    bool operator!=(const CLargeBlockAllocator<U>&) const
    {
        return false;
    }
};
