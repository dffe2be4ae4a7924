/// The files handed over to be added to the shelf are tried in turn, in the order in which they came. This tells each
/// that waits for files that it handed over when they have been tried, whatever came after them. It belongs to the
/// thread of the import.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace lq {

class ImportTurns {
public:
    void handed(std::size_t files) { handed_ += files; }
    /// How many files have been handed over: a mark to wait from.
    std::size_t handedSoFar() const { return handed_; }
    /// One more has been tried: what waited for it is called, in the order in which it asked.
    void tried();
    /// Calls `then` once each file handed over since the mark has been tried, at once where none was or none is left.
    void afterHandedSince(std::size_t mark, std::function<void()> then);
    /// Nothing more is tried, and what waits is never called.
    void dropWaiting() { waiting_.clear(); }

private:
    std::size_t handed_ = 0;
    std::size_t tried_ = 0;
    /// What waits for so many files to have been tried.
    std::vector<std::pair<std::size_t, std::function<void()>>> waiting_;
};

} // namespace lq
