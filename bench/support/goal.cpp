#include "support/goal.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include <unistd.h>

namespace bench {

void Goal::atMost(const std::string& figure, double measured, double limit) {
    state_.counters[measuredKey + figure] = measured;
    state_.counters[limitKey + figure] = limit;
}

double seconds(const std::function<void()>& work, int runs) {
    using Clock = std::chrono::steady_clock;
    auto best = Clock::duration::max();
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        work();
        best = std::min(best, Clock::now() - start);
    }
    return std::chrono::duration<double>(best).count();
}

double residentBytes(pid_t process) {
    std::ifstream statm("/proc/" + std::to_string(process ? process : getpid()) + "/statm");
    double totalPages = 0;
    double residentPages = 0;
    statm >> totalPages >> residentPages;
    return residentPages * getpagesize();
}

bool registerGoal(const char* name, void (*measure)(Goal&)) {
    const auto run = [measure](benchmark::State& state) {
        Goal goal(state);
        for (auto _ : state)
            measure(goal);
    };
    benchmark::RegisterBenchmark(name, run)->Iterations(1);
    return true;
}

} // namespace bench
