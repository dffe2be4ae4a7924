/// How much memory a book may take while it is read. A load runs in a MemoryBudget::Scope on its thread, and the code
/// that makes the book's expanded form (parsed markup, the reading model, whole files read into memory) checks the
/// budget as it goes. What is measured is the process's resident memory, since that is what the machine runs out of.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace ust {

/// Thrown where the budget of the current scope is found spent. The load that opened the scope catches it.
class TooLargeForMemory : public std::runtime_error {
public:
    TooLargeForMemory() : std::runtime_error("The book is too large to be held in memory") {}
};

class MemoryBudget {
public:
    /// The smaller of 2 GiB and a quarter of the machine's memory, and never less than the largest books need.
    static std::int64_t standardLimit();
    /// The limit of scopes opened from now on; 0 brings back the standard one, or the one that the environment's
    /// LQ_MEMORY_BUDGET_MIB gives. For tests, which cannot make books of gigabytes.
    static void setLimit(std::int64_t bytes);
    static std::int64_t limit();

    /// Spends the budget of its thread until it ends. A scope inside another is part of the outer one.
    class Scope {
    public:
        Scope() : Scope(0) {}
        /// Measures from the resident size `since` instead of from now, so that work that goes on from an earlier
        /// scope, perhaps on another thread, spends what is left of that one's budget. 0 is now.
        explicit Scope(std::int64_t since);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    /// The resident size that the thread's scope measures from; 0 outside a scope.
    static std::int64_t spentSince();

    /// Throws TooLargeForMemory when the thread's scope has spent its budget. Cheap enough to call for every element,
    /// since it measures only now and then. Outside a scope it does nothing.
    static void check();
    /// The same before `bytes` more are taken in one piece.
    static void reserve(std::int64_t bytes);

    /// The process's resident memory in bytes; 0 when it cannot be read.
    static std::int64_t residentBytes();
};

} // namespace ust
