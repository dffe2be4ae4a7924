// Lets libFuzzer follow code that GCC compiled. GCC calls a function in each block, where libFuzzer wants counters.

#include <cstdint>

namespace {

constexpr unsigned counterCount = 1 << 16;

[[gnu::used, gnu::section("__libfuzzer_extra_counters")]] alignas(64) std::uint8_t counters[counterCount];

} // namespace

extern "C" {

void __wrap___sanitizer_cov_trace_pc() {
    ++counters[reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)) % counterCount];
}

// GCC also reports comparisons of floating-point numbers, for which libFuzzer has no use.
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
}
