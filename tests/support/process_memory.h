/// What the kernel says of this process's memory, for tests and benchmarks that measure a peak.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

/// The address sanitizer keeps freed memory for a while and shadows what is used, beyond what the code under test
/// holds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::int64_t sanitizerResidentOverhead = std::int64_t{512} << 20;
#else
inline constexpr std::int64_t sanitizerResidentOverhead = 0;
#endif
/// The thread sanitizer shadows each byte that the process touches with several of its own, so that the resident peak
/// says nothing of what the code held.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool residentPeakIsMeasured = false;
#else
inline constexpr bool residentPeakIsMeasured = true;
#endif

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

/// A work that a program can be started again to run alone: its arguments are all it is given.
using NamedWork = bool (*)(const std::vector<std::string>& arguments);

/// Makes a work known by its name to the copies of this program that runFresh starts. Call it as a static is
/// initialised, so that every copy knows the same works.
bool nameWork(const char* name, NamedWork work);

/// What a named work took in a copy of this program started for it alone. Unlike a forked run, whose allocator starts
/// with the heap and the settings that the works before it left, which move its peak by a third either way, its peak
/// is that of the work on its own. Fails where the work fails or the copy does not report.
ForkedRun runFresh(const std::string& name, const std::vector<std::string>& arguments);

/// Where runFresh started this program, runs the work that it names, reports and returns true; otherwise does nothing
/// and returns false. A program that names works calls it first thing in main.
bool servesFreshRun(int argc, char** argv);

} // namespace test
