/// What the kernel says of this process's memory, for tests and benchmarks that measure a peak.
#pragma once

#include <cstdint>
#include <string_view>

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

} // namespace test
