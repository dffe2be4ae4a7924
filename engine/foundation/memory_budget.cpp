#include "foundation/memory_budget.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string_view>
#include <sys/auxv.h>
#include <sys/mman.h>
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

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LQ_SANITIZERS_HOLD_THE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define LQ_SANITIZERS_HOLD_THE_HEAP 1
#endif
#endif

/// An open scope, for the blocks that it took and that another thread gives back. The low bits of a scope's mark name
/// its slot, and a slot's mark is zero while no scope holds it.
struct Slot {
    std::atomic<std::uint64_t> mark = 0;
    std::atomic<std::int64_t> givenBackElsewhere = 0;
};

constexpr std::uint64_t slotCount = 64;
constinit Slot slots[slotCount];
/// Whether a block given back could be any scope's, so that a process without a load does not look at its blocks.
constinit std::atomic<int> openSlots = 0;
constinit std::atomic<std::uint64_t> scopesOpened = 0;

std::uint64_t mixed(std::uint64_t value) {
    value = (value ^ value >> 30) * 0xBF58476D1CE4E5B9;
    value = (value ^ value >> 27) * 0x94D049BB133111EB;
    return value ^ value >> 31;
}

/// A mark that no book's bytes can be made to match: the kernel gives each process random bytes.
std::uint64_t processSecret() {
    static const std::uint64_t secret = [] {
        std::uint64_t bytes = 0;
        if (const auto random = getauxval(AT_RANDOM))
            std::memcpy(&bytes, reinterpret_cast<const void*>(random), sizeof bytes);
        return bytes;
    }();
    return secret;
}

/// What the last bytes of a block hold when the scope of `scopeMark` took it.
std::uint64_t markOf(std::uint64_t scopeMark, const void* block) {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
    return (mixed(scopeMark ^ address) & ~(slotCount - 1)) | (scopeMark & (slotCount - 1));
}

/// Plain data, so that the allocation functions can reach it at any time in the thread's life.
struct ThreadBudget {
    int depth = 0;
    std::int64_t held = 0;
    std::int64_t limit = 0;
    /// An allocation was refused, perhaps where no exception could be thrown.
    bool spent = false;
    /// None when every slot is taken; then nothing given back leaves the count.
    Slot* slot = nullptr;
    std::uint64_t mark = 0;

    std::int64_t counted() const {
        return held - (slot ? slot->givenBackElsewhere.load(std::memory_order_relaxed) : 0);
    }
};

thread_local constinit ThreadBudget budget;

void openSlot(ThreadBudget& scope) {
    for (std::uint64_t index = 0; index < slotCount; ++index) {
        std::uint64_t free = 0;
        const std::uint64_t mark = (mixed(++scopesOpened ^ processSecret()) & ~(slotCount - 1)) | index;
        if (mark > index && slots[index].mark.compare_exchange_strong(free, mark)) {
            slots[index].givenBackElsewhere.store(0, std::memory_order_relaxed);
            ++openSlots;
            scope.slot = &slots[index];
            scope.mark = mark;
            return;
        }
    }
}

void closeSlot(ThreadBudget& scope) {
    if (scope.slot) {
        scope.slot->mark.store(0);
        --openSlots;
    }
    scope.slot = nullptr;
    scope.mark = 0;
}

#if LQ_SANITIZERS_HOLD_THE_HEAP
constexpr bool countsThroughHooks = true;
#else
constexpr bool countsThroughHooks = false;
#endif

} // namespace

#if LQ_SANITIZERS_HOLD_THE_HEAP
// The sanitizers' runtimes have these; their headers do not come with every compiler.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void*);

namespace {

/// The blocks that the thread's scope took, in pages of their own, since the runtime's hooks cannot allocate. Open
/// addressing, with a tombstone for a block given back.
class BlockSet {
public:
    void clear() {
        if (cells_)
            munmap(cells_, capacity_ * sizeof *cells_);
        *this = {};
    }

    void insert(std::uintptr_t block) {
        if (2 * (used_ + 1) > capacity_ && !grow())
            return;
        std::size_t at = first(block);
        while (cells_[at] > tombstone)
            at = (at + 1) & (capacity_ - 1);
        used_ += cells_[at] == empty;
        ++live_;
        cells_[at] = block;
    }

    bool erase(std::uintptr_t block) {
        if (!cells_)
            return false;
        for (std::size_t at = first(block); cells_[at] != empty; at = (at + 1) & (capacity_ - 1)) {
            if (cells_[at] == block) {
                cells_[at] = tombstone;
                --live_;
                return true;
            }
        }
        return false;
    }

private:
    static constexpr std::uintptr_t empty = 0;
    static constexpr std::uintptr_t tombstone = 1;

    std::size_t first(std::uintptr_t block) const { return mixed(block) & (capacity_ - 1); }

    /// Or makes room where the tombstones were.
    bool grow() {
        std::size_t capacity = std::size_t{1} << 16;
        while (capacity < 4 * (live_ + 1))
            capacity *= 2;
        void* const pages =
            mmap(nullptr, capacity * sizeof *cells_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            return false;
        BlockSet larger;
        larger.cells_ = static_cast<std::uintptr_t*>(pages);
        larger.capacity_ = capacity;
        for (std::size_t at = 0; at < capacity_; ++at) {
            if (cells_[at] > tombstone)
                larger.insert(cells_[at]);
        }
        clear();
        *this = larger;
        return true;
    }

    std::uintptr_t* cells_ = nullptr;
    std::size_t capacity_ = 0;
    /// With the tombstones.
    std::size_t used_ = 0;
    std::size_t live_ = 0;
};

thread_local constinit BlockSet blocksTaken;

void afterAllocation(const volatile void* block, std::size_t size) {
    if (budget.depth == 0 || !block)
        return;
    ust::MemoryBudget::allows(static_cast<std::int64_t>(size));
    blocksTaken.insert(reinterpret_cast<std::uintptr_t>(block));
    budget.held += static_cast<std::int64_t>(size);
}

void beforeRelease(const volatile void* block) {
    if (budget.depth > 0 && block && blocksTaken.erase(reinterpret_cast<std::uintptr_t>(block)))
        budget.held -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(block));
}

void installHooks() {
    [[maybe_unused]] static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(afterAllocation, beforeRelease) != 0;
}

} // namespace
#endif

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
#if LQ_SANITIZERS_HOLD_THE_HEAP
        installHooks();
        blocksTaken.clear();
#endif
        budget = {.held = std::max<std::int64_t>(held, 0), .limit = limit};
        if (!countsThroughHooks)
            openSlot(budget);
    }
    ++budget.depth;
}

MemoryBudget::Scope::~Scope() {
    if (--budget.depth > 0)
        return;
    closeSlot(budget);
#if LQ_SANITIZERS_HOLD_THE_HEAP
    blocksTaken.clear();
#endif
}

bool MemoryBudget::isCounting() {
    return budget.depth > 0;
}

std::int64_t MemoryBudget::held() {
    return budget.depth > 0 ? budget.counted() : 0;
}

void MemoryBudget::check() {
    reserve(0);
}

void MemoryBudget::reserve(std::int64_t bytes) {
    if (budget.depth > 0 && (budget.spent || budget.counted() + bytes > budget.limit)) {
        budget.spent = true;
        throw TooLargeForMemory();
    }
}

bool MemoryBudget::allows(std::int64_t bytes) noexcept {
    if (budget.depth == 0 || bytes < largeAllocation || budget.counted() + bytes <= budget.limit)
        return true;
    budget.spent = true;
    return false;
}

std::size_t MemoryBudget::sizeToAsk(std::size_t size) noexcept {
    return budget.mark != 0 ? size + sizeof(std::uint64_t) : size;
}

void MemoryBudget::taken(void* block) noexcept {
    if (countsThroughHooks || budget.depth == 0)
        return;
    const std::size_t size = malloc_usable_size(block);
    if (budget.mark != 0) {
        const std::uint64_t mark = markOf(budget.mark, block);
        std::memcpy(static_cast<char*>(block) + size - sizeof mark, &mark, sizeof mark);
    }
    budget.held += static_cast<std::int64_t>(size);
}

void MemoryBudget::givenBack(void* block) noexcept {
    if (countsThroughHooks || (budget.mark == 0 && openSlots.load(std::memory_order_relaxed) == 0))
        return;
    std::uint64_t mark = 0;
    const std::size_t size = malloc_usable_size(block);
    if (size < sizeof mark)
        return;
    char* const end = static_cast<char*>(block) + size - sizeof mark;
    std::memcpy(&mark, end, sizeof mark);
    Slot& slot = slots[mark & (slotCount - 1)];
    const std::uint64_t scopeMark = mark == markOf(budget.mark, block) ? budget.mark : slot.mark.load();
    if (scopeMark == 0 || mark != markOf(scopeMark, block))
        return;
    // A block made again at this address must not pass for this one.
    std::memset(end, 0, sizeof mark);
    if (scopeMark == budget.mark)
        budget.held -= static_cast<std::int64_t>(size);
    else
        slot.givenBackElsewhere.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
}

} // namespace ust

// The engine's allocation functions, which every allocation of the process goes through: they cost a test of the
// thread's budget beside the allocator's own work, count only on a thread that has one, and look at a block given back
// only while some thread has one.
namespace {

void* allocate(std::size_t size, std::size_t alignment, bool mayThrow) {
    size = std::max<std::size_t>(size, 1);
    for (;;) {
        if (!ust::MemoryBudget::allows(static_cast<std::int64_t>(size))) {
            if (mayThrow)
                throw ust::TooLargeForMemory();
            return nullptr;
        }
        const std::size_t asked = ust::MemoryBudget::sizeToAsk(size);
        void* memory = nullptr;
        if (alignment <= alignof(std::max_align_t))
            memory = std::malloc(asked);
        else if (posix_memalign(&memory, alignment, asked) != 0)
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
