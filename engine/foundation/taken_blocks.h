/// The heap blocks that a thread's memory budget took and still holds: one bit for each place where a block can begin,
/// in bitmaps of the address space that are made as the blocks come. The bitmaps lie in pages of their own, mapped
/// from the system and given back by clear(), since the allocation functions and the sanitizers' hooks that use the
/// set cannot allocate from the heap. A page of bits stands for 1 MiB of heap (512 KiB in a sanitizer build), so the
/// set costs less than half a percent of the memory that it counts, and nothing in the blocks themselves.
///
/// Two blocks of the heap begin at least `spacing` bytes apart: the C library's smallest chunk has 32 bytes, and the
/// sanitizers' allocators, whose smallest blocks have 16, stand for it in their builds. One thread uses a set.
#pragma once

#include "foundation/sanitized_heap.h"

#include <cstddef>
#include <cstdint>

namespace ust {

class TakenBlocks {
public:
    static constexpr std::size_t spacing = LQ_SANITIZERS_HOLD_THE_HEAP ? 16 : 32;

    /// False where no page could be had for the block's bit.
    bool insert(const void* block) noexcept;
    /// Whether the block was in the set; it is not afterwards, so that another block made at the same place does not
    /// pass for it.
    bool erase(const void* block) noexcept;
    /// Empties the set and gives its pages back.
    void clear() noexcept;

private:
    /// The bits of 64 MiB of the address space, the size of one of the C library's thread heaps.
    struct Region {
        std::uintptr_t number = 0;
        std::uint64_t* bits = nullptr;
    };

    static constexpr int regionBits = 26;
    static constexpr std::uintptr_t regionBytes = std::uintptr_t{1} << regionBits;
    static constexpr std::size_t bitmapBytes = regionBytes / spacing / 8;
    static constexpr std::size_t regionCapacity = 4096;

    /// The word that holds a block's bit, and the bit; no word where the block's region has no bits and none are
    /// to be made.
    struct Place {
        std::uint64_t* word = nullptr;
        std::uint64_t bit = 0;
    };

    Place placeOf(const void* block, bool make) noexcept;
    std::uint64_t* bitsOf(std::uintptr_t address, bool make) noexcept;

    /// Open addressing on the region's number; a region without bits is free.
    Region* regions_ = nullptr;
    std::size_t regionsUsed_ = 0;
    /// Most blocks lie in the region of the one before.
    Region* latest_ = nullptr;
};

} // namespace ust
