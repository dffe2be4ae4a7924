#include "foundation/memory_budget.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace ust {
namespace {

constexpr std::int64_t gib = std::int64_t{1} << 30;
/// Calls of `check` between two measurements: a few hundred kilobytes of reading model at most.
constexpr unsigned callsPerMeasurement = 1024;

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

struct ThreadBudget {
    int depth = 0;
    std::int64_t start = 0;
    std::int64_t limit = 0;
    unsigned calls = 0;
};

thread_local ThreadBudget budget;

void measure(std::int64_t more) {
    if (MemoryBudget::residentBytes() + more - budget.start > budget.limit)
        throw TooLargeForMemory();
}

} // namespace

std::int64_t MemoryBudget::standardLimit() {
    // The largest sample book takes about half a gigabyte, and a machine that small is still given the whole.
    constexpr std::int64_t largest = 2 * gib;
    constexpr std::int64_t least = gib;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::int64_t quarter = pages > 0 && pageSize > 0 ? std::int64_t{pages} * pageSize / 4 : largest;
    return std::clamp(quarter, least, largest);
}

void MemoryBudget::setLimit(std::int64_t bytes) {
    chosenLimit = std::max<std::int64_t>(bytes, 0);
}

std::int64_t MemoryBudget::limit() {
    static const std::int64_t ofEnvironment = limitOfEnvironment();
    const std::int64_t chosen = chosenLimit;
    return chosen > 0 ? chosen : ofEnvironment > 0 ? ofEnvironment : standardLimit();
}

MemoryBudget::Scope::Scope(std::int64_t since) {
    if (budget.depth++ == 0)
        budget = {.depth = 1, .start = since > 0 ? since : residentBytes(), .limit = limit()};
}

MemoryBudget::Scope::~Scope() {
    --budget.depth;
}

std::int64_t MemoryBudget::spentSince() {
    return budget.depth > 0 ? budget.start : 0;
}

void MemoryBudget::check() {
    if (budget.depth > 0 && ++budget.calls % callsPerMeasurement == 0)
        measure(0);
}

void MemoryBudget::reserve(std::int64_t bytes) {
    if (budget.depth > 0)
        measure(bytes);
}

std::int64_t MemoryBudget::residentBytes() {
    // The second number is the resident size in pages. No allocation: this runs where memory is short.
    const int file = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    char text[128];
    const ssize_t length = ::read(file, text, sizeof text);
    ::close(file);
    if (length <= 0)
        return 0;
    const char* const end = text + length;
    const char* at = std::find(static_cast<const char*>(text), end, ' ');
    std::int64_t pages = 0;
    if (at == end || std::from_chars(at + 1, end, pages).ec != std::errc())
        return 0;
    return pages * sysconf(_SC_PAGESIZE);
}

} // namespace ust
