#include "foundation/memory_budget.h"

#include "foundation/sanitized_heap.h"
#include "foundation/taken_blocks.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string_view>
#include <unistd.h>

namespace ust {
namespace {

constexpr std::int64_t gib = std::int64_t{1} << 30;
/// Allocations from this size on are refused past the budget; smaller ones are found by the next check.
constexpr std::size_t largeAllocation = std::size_t{1} << 20;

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
    std::int64_t limit = 0;
    /// An allocation was refused, perhaps where no exception could be thrown.
    bool spent = false;
    TakenBlocks blocks;

    /// What may still be taken; nothing once the count has passed the limit.
    std::size_t room() const { return held < limit ? static_cast<std::size_t>(limit - held) : 0; }

    /// A block that cannot be put in the set stays counted until the scope ends.
    void count(const void* block, std::size_t size) {
        blocks.insert(block);
        held += static_cast<std::int64_t>(size);
    }
};

/// Every allocation of the process looks at it. It keeps the default model of a library's thread storage: a host that
/// opens the engine after it started (a script, a plugin) has no room for it in the threads' own blocks, which hold
/// less than the engine's thread storage.
thread_local constinit ThreadBudget budget;

#if LQ_SANITIZERS_HOLD_THE_HEAP
constexpr bool countsThroughHooks = true;

// The sanitizers' runtimes have these; their headers do not come with every compiler.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void*);

void afterAllocation(const volatile void* block, std::size_t size) {
    if (budget.depth == 0 || !block)
        return;
    MemoryBudget::allows(size);
    budget.count(const_cast<const void*>(block), size);
}

void beforeRelease(const volatile void* block) {
    if (budget.depth > 0 && block && budget.blocks.erase(const_cast<const void*>(block)))
        budget.held -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(block));
}

void installHooks() {
    [[maybe_unused]] static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(afterAllocation, beforeRelease) != 0;
}
#else
constexpr bool countsThroughHooks = false;

void installHooks() {}
#endif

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
        const std::int64_t limit = MemoryBudget::limit();
        installHooks();
        budget.held = std::max<std::int64_t>(held, 0);
        budget.limit = limit;
        budget.spent = false;
    }
    ++budget.depth;
}

MemoryBudget::Scope::~Scope() {
    if (--budget.depth == 0)
        budget.blocks.clear();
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
    if (budget.depth > 0 && (budget.spent || bytes > budget.limit - budget.held)) {
        budget.spent = true;
        throw TooLargeForMemory();
    }
}

bool MemoryBudget::allows(std::size_t bytes) noexcept {
    if (budget.depth == 0 || bytes < largeAllocation || bytes <= budget.room())
        return true;
    budget.spent = true;
    return false;
}

void MemoryBudget::ranOut() noexcept {
    if (budget.depth > 0)
        budget.spent = true;
}

void MemoryBudget::taken(void* block) noexcept {
    if (!countsThroughHooks && budget.depth > 0)
        budget.count(block, malloc_usable_size(block));
}

void MemoryBudget::givenBack(void* block) noexcept {
    if (!countsThroughHooks && budget.depth > 0 && budget.blocks.erase(block))
        budget.held -= static_cast<std::int64_t>(malloc_usable_size(block));
}

} // namespace ust

// The engine's allocation functions, which libust.so gives the whole process: beside the allocator's own work they
// cost a look at the thread's memory budget, and count only on a thread that has one open. They stand in the budget's
// own file, so that a program linked with the engine's static library gets them with it, also where a sanitizer's
// runtime that comes first in the link has its own.
namespace {

void* allocate(std::size_t size, std::size_t alignment, bool mayThrow) {
    size = std::max<std::size_t>(size, 1);
    for (;;) {
        if (!ust::MemoryBudget::allows(size)) {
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
        ust::MemoryBudget::ranOut();
        const std::new_handler handler = std::get_new_handler();
        if (!handler) {
            if (mayThrow)
                throw std::bad_alloc();
            return nullptr;
        }
        if (mayThrow) {
            handler();
            continue;
        }
        // The forms that do not throw give no block where the handler throws.
        try {
            handler();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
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
