/// How much memory a book may take while it is read. A load runs in a MemoryBudget::Scope on its thread, and what the
/// thread allocates while the scope lasts, and still holds, is counted against the budget: the engine's allocation
/// functions and those of the markup library charge the scope of the thread that calls them, so that memory held by
/// other threads, by other loads or before the load began is no part of it. The scope keeps a set of the blocks that it
/// took (foundation/taken_blocks.h), and a block leaves its count when the scope's own thread gives it back; one given
/// back on another thread stays counted until the scope ends.
///
/// A single allocation of a megabyte or more that would pass the budget is refused before it is made, as is a size
/// that no heap could give; code that can size what it is about to take (an attribute, a text run, a file read whole)
/// reserves it first. Smaller allocations are counted, and the checks that the code makes as it goes (for every element
/// and item) find the budget spent.
///
/// Where a sanitizer's runtime stands for the process's allocation functions, the runtime's hooks tell the scope of
/// each allocation once it is made instead, so that a large one past the budget is found by the next check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace ust {

/// Thrown where the budget of the current scope is found spent. The load that opened the scope catches it. It is a
/// failed allocation, and is thrown as one where an allocation is refused.
class TooLargeForMemory : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "The book is too large to be held in memory"; }
};

class MemoryBudget {
public:
    /// A quarter of the machine's memory, and never less than 1 GiB.
    static std::int64_t standardLimit();
    /// The limit of scopes opened from now on; 0 brings back the standard one, or the one that the environment's
    /// LQ_MEMORY_BUDGET_MIB gives. For tests, which cannot make books of gigabytes.
    static void setLimit(std::int64_t bytes);
    static std::int64_t limit();

    /// Counts what its thread allocates and frees until it ends. A scope inside another is part of the outer one.
    class Scope {
    public:
        Scope() : Scope(0) {}
        /// Starts with `held` bytes already spent, so that work that goes on from an earlier scope, perhaps on
        /// another thread, spends what is left of that one's budget.
        explicit Scope(std::int64_t held);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    /// Whether the thread is in a scope.
    static bool isCounting();
    /// What the thread's scope holds now, with what it started with; 0 outside a scope.
    static std::int64_t held();

    /// Throws TooLargeForMemory when the thread's scope has spent its budget or was refused an allocation. Cheap
    /// enough to call for every element. Outside a scope it does nothing.
    static void check();
    /// The same before `bytes` more are taken.
    static void reserve(std::int64_t bytes);

    /// For allocation functions, which count what the calling thread takes and gives back. `allows` is false, and
    /// marks the scope spent, for a large allocation that would pass the thread's budget.
    static bool allows(std::size_t bytes) noexcept;
    /// Marks the thread's scope spent where the heap itself gave no block, so that the load ends as too large for
    /// memory whatever the code that asked makes of the failure.
    static void ranOut() noexcept;
    /// Counts a block that the engine's allocation functions took on this thread.
    static void taken(void* block) noexcept;
    /// Takes a block out of the count of the thread's scope, if that scope took it. Every block that the process gives
    /// back through the engine's allocation functions passes here; outside a scope it costs a look at the thread's
    /// budget.
    static void givenBack(void* block) noexcept;
};

} // namespace ust
