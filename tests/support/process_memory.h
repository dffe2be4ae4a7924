/// What the kernel says of this process's memory, for tests and benchmarks that measure a peak.
#pragma once

#include <cstdint>
#include <string_view>

namespace test {

/// A field of /proc/self/status in bytes, such as "VmRSS:" or "VmHWM:"; 0 where it is missing.
std::int64_t statusBytes(std::string_view field);

/// Starts the peak of resident memory afresh from what is resident now.
void restartResidentPeak();

} // namespace test
