/// What the kernel says of this process's memory, for tests and benchmarks that measure a peak.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace test {

/// A field of /proc/self/status in bytes, such as "VmRSS:" or "VmHWM:"; 0 where it is missing.
std::int64_t statusBytes(std::string_view field);

/// Starts the peak of resident memory afresh from what is resident now.
void restartResidentPeak();

/// What a work took in a process of its own, forked from this one as it is now, so that no run leaves the heap to the
/// next: whether it did what it should, its wall-clock seconds and the most resident memory that it added.
struct ForkedRun {
    bool succeeded = false;
    double seconds = 0;
    std::int64_t peak = 0;
};
ForkedRun runForked(const std::function<bool()>& work);

} // namespace test
