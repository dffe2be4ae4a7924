#include "foundation/taken_blocks.h"

#include <bit>
#include <sys/mman.h>

namespace ust {

namespace {

constexpr std::size_t bitsInWord = 64;

void* mapped(std::size_t bytes) noexcept {
    void* const pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

} // namespace

bool TakenBlocks::insert(const void* block) noexcept {
    const Place place = placeOf(block, true);
    if (!place.word)
        return false;
    *place.word |= place.bit;
    return true;
}

bool TakenBlocks::erase(const void* block) noexcept {
    const Place place = placeOf(block, false);
    if (!place.word || !(*place.word & place.bit))
        return false;
    *place.word &= ~place.bit;
    return true;
}

void TakenBlocks::clear() noexcept {
    if (regions_) {
        for (std::size_t at = 0; at < regionCapacity; ++at) {
            if (regions_[at].bits)
                munmap(regions_[at].bits, bitmapBytes);
        }
        munmap(regions_, regionCapacity * sizeof *regions_);
    }
    *this = {};
}

TakenBlocks::Place TakenBlocks::placeOf(const void* block, bool make) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    std::uint64_t* const bits = bitsOf(address, make);
    if (!bits)
        return {};
    const std::size_t index = (address & (regionBytes - 1)) / spacing;
    return {bits + index / bitsInWord, std::uint64_t{1} << index % bitsInWord};
}

std::uint64_t* TakenBlocks::bitsOf(std::uintptr_t address, bool make) noexcept {
    const std::uintptr_t number = address >> regionBits;
    if (latest_ && latest_->number == number)
        return latest_->bits;
    if (!regions_) {
        if (!make)
            return nullptr;
        regions_ = static_cast<Region*>(mapped(regionCapacity * sizeof *regions_));
        if (!regions_)
            return nullptr;
    }
    // Fibonacci hashing: the multiplier, 2^64 over the golden ratio, spreads neighbouring regions over the table.
    constexpr int indexBits = std::countr_zero(regionCapacity);
    std::size_t at = static_cast<std::size_t>((number * 0x9E3779B97F4A7C15u) >> (64 - indexBits));
    for (;; at = (at + 1) % regionCapacity) {
        Region& region = regions_[at];
        if (region.bits && region.number == number)
            return (latest_ = &region)->bits;
        if (!region.bits)
            break;
    }
    // Three quarters full, the table still finds a region in a few steps; a block past that stays counted.
    if (!make || 4 * (regionsUsed_ + 1) > 3 * regionCapacity)
        return nullptr;
    Region& region = regions_[at];
    region.bits = static_cast<std::uint64_t*>(mapped(bitmapBytes));
    if (!region.bits)
        return nullptr;
    region.number = number;
    ++regionsUsed_;
    return (latest_ = &region)->bits;
}

} // namespace ust
