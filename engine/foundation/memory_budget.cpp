#include "foundation/memory_budget.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <string_view>
#include <unistd.h>

namespace ust {
namespace {

constexpr std::int64_t gib = std::int64_t{1} << 30;
/// Allocations from this size on are refused past the budget; smaller ones are found by the next check.
constexpr std::int64_t largeAllocation = std::int64_t{1} << 20;

std::atomic<std::int64_t> chosenLimit = 0;

/// LQ_MEMORY_BUDGET_MIB stands in for the standard limit, so that the application can be tried with books of
/// megabytes where a real machine's budget would need gigabytes.
std::int64_t limitOfEnvironment() {
    const char* const text = std::getenv("LQ_MEMORY_BUDGET_MIB");
    const std::string_view digits = text ? text : "";
    std::int64_t mebibytes = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), mebibytes);
    const bool valid = error == std::errc() && end == digits.data() + digits.size() && mebibytes > 0 &&
                       mebibytes < std::int64_t{1} << 40;
    return valid ? mebibytes << 20 : 0;
}

/// Plain data, so that the allocation functions can reach it at any time in the thread's life.
struct ThreadBudget {
    int depth = 0;
    std::int64_t held = 0;
    /// What the scope started with: memory given back that it had not counted does not take it lower.
    std::int64_t floor = 0;
    std::int64_t limit = 0;
    /// An allocation was refused, perhaps where no exception could be thrown.
    bool spent = false;
};

thread_local constinit ThreadBudget budget;

} // namespace

std::int64_t MemoryBudget::standardLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::int64_t quarter = pages > 0 && pageSize > 0 ? std::int64_t{pages} * pageSize / 4 : 0;
    return std::max(quarter, gib);
}

void MemoryBudget::setLimit(std::int64_t bytes) {
    chosenLimit = std::max<std::int64_t>(bytes, 0);
}

std::int64_t MemoryBudget::limit() {
    static const std::int64_t ofEnvironment = limitOfEnvironment();
    const std::int64_t chosen = chosenLimit;
    return chosen > 0 ? chosen : ofEnvironment > 0 ? ofEnvironment : standardLimit();
}

MemoryBudget::Scope::Scope(std::int64_t held) {
    if (budget.depth == 0) {
        const std::int64_t start = std::max<std::int64_t>(held, 0);
        budget = {.held = start, .floor = start, .limit = limit()};
    }
    ++budget.depth;
}

MemoryBudget::Scope::~Scope() {
    --budget.depth;
}

bool MemoryBudget::isCounting() {
    return budget.depth > 0;
}

std::int64_t MemoryBudget::held() {
    return budget.depth > 0 ? budget.held : 0;
}

void MemoryBudget::check() {
    reserve(0);
}

void MemoryBudget::reserve(std::int64_t bytes) {
    if (budget.depth > 0 && (budget.spent || budget.held + bytes > budget.limit)) {
        budget.spent = true;
        throw TooLargeForMemory();
    }
}

bool MemoryBudget::allows(std::int64_t bytes) noexcept {
    if (budget.depth == 0 || bytes < largeAllocation || budget.held + bytes <= budget.limit)
        return true;
    budget.spent = true;
    return false;
}

void MemoryBudget::taken(std::int64_t bytes) noexcept {
    if (budget.depth > 0)
        budget.held += bytes;
}

void MemoryBudget::givenBack(std::int64_t bytes) noexcept {
    if (budget.depth > 0)
        budget.held = std::max(budget.held - bytes, budget.floor);
}

void MemoryBudget::taken(void* block) noexcept {
    if (budget.depth > 0)
        taken(static_cast<std::int64_t>(malloc_usable_size(block)));
}

void MemoryBudget::givenBack(void* block) noexcept {
    if (budget.depth > 0)
        givenBack(static_cast<std::int64_t>(malloc_usable_size(block)));
}

} // namespace ust

// The engine's allocation functions, which every allocation of the process goes through: they cost a test of the
// thread's budget beside the allocator's own work, and count only on a thread that has one.
namespace {

void* allocate(std::size_t size, std::size_t alignment, bool mayThrow) {
    size = std::max<std::size_t>(size, 1);
    for (;;) {
        if (!ust::MemoryBudget::allows(static_cast<std::int64_t>(size))) {
            if (mayThrow)
                throw ust::TooLargeForMemory();
            return nullptr;
        }
        void* memory = nullptr;
        if (alignment <= alignof(std::max_align_t))
            memory = std::malloc(size);
        else if (posix_memalign(&memory, alignment, size) != 0)
            memory = nullptr;
        if (memory) {
            ust::MemoryBudget::taken(memory);
            return memory;
        }
        const std::new_handler handler = std::get_new_handler();
        if (!handler) {
            if (mayThrow)
                throw std::bad_alloc();
            return nullptr;
        }
        handler();
    }
}

void deallocate(void* memory) noexcept {
    if (!memory)
        return;
    ust::MemoryBudget::givenBack(memory);
    std::free(memory);
}

constexpr std::size_t plain = alignof(std::max_align_t);

} // namespace

void* operator new(std::size_t size) {
    return allocate(size, plain, true);
}
void* operator new[](std::size_t size) {
    return allocate(size, plain, true);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, plain, false);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, plain, false);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment), true);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment), true);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment), false);
}

void operator delete(void* memory) noexcept {
    deallocate(memory);
}
void operator delete[](void* memory) noexcept {
    deallocate(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    deallocate(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    deallocate(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    deallocate(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    deallocate(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    deallocate(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    deallocate(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    deallocate(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    deallocate(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    deallocate(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    deallocate(memory);
}
