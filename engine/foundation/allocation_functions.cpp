// The engine's allocation functions, which libust.so gives the whole process: beside the allocator's own work they
// cost a look at the thread's memory budget, and count only on a thread that has one open.
#include "foundation/memory_budget.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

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
