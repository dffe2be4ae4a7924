#include "support/goal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace bench {

void Goal::atMost(const std::string& figure, double measured, double limit) {
    state_.counters[measuredKey + figure] = measured;
    state_.counters[limitKey + figure] = limit;
}

double seconds(const std::function<void()>& work, int runs) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    const auto timed = [&](int times) {
        const auto start = Clock::now();
        for (int time = 0; time < times; ++time)
            work();
        return Seconds(Clock::now() - start).count() / times;
    };
    double best = timed(1);
    if (runs < 2)
        return best;
    // A work of a few milliseconds is timed over enough runs that a moment of another process weighs little. A longer
    // one is timed alone: its runs one after another would find the machine's caches warmer than a first one does.
    constexpr double few = 0.005;
    constexpr double enough = 0.05;
    const int batch = best >= few ? 1 : static_cast<int>(std::ceil(enough / std::max(best, 1e-7)));
    for (int run = 1; run < runs; ++run)
        best = std::min(best, timed(batch));
    return best;
}

double coldSeconds(const std::function<void()>& work, int runs) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    // Several times the largest last-level cache that a desktop processor has, written a line at a time.
    static std::vector<unsigned char> other(256 << 20, 1);
    double best = 0;
    for (int run = 0; run < std::max(runs, 1); ++run) {
        for (std::size_t line = 0; line < other.size(); line += 64)
            ++other[line];
        benchmark::ClobberMemory();
        const auto start = Clock::now();
        work();
        const double taken = Seconds(Clock::now() - start).count();
        best = run == 0 ? taken : std::min(best, taken);
    }
    return best;
}

double ratioByTurns(const std::function<double()>& larger, const std::function<double()>& smaller, int turns) {
    double largest = larger();
    double smallest = smaller();
    for (int turn = 1; turn < turns; ++turn) {
        largest = std::min(largest, larger());
        smallest = std::min(smallest, smaller());
    }
    return largest / smallest;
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
