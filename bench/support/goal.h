/// Speed and memory goals. A goal measures one or more figures, mostly ratios against a baseline taken in the same
/// run, and each is printed beside its limit:
///
///     LQ_GOAL(Tree) {
///         goal.atMost("time for 10 times the words", bench::seconds(buildLarge) / bench::seconds(buildSmall), 12);
///     }
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include <sys/types.h>

namespace bench {

class Goal {
public:
    explicit Goal(benchmark::State& state) : state_(state) {}

    void atMost(const std::string& figure, double measured, double limit);

    /// The names under which a figure's counters reach the reporter.
    static constexpr char measuredKey[] = "measured: ";
    static constexpr char limitKey[] = "limit: ";

private:
    benchmark::State& state_;
};

/// The shortest wall-clock time of a run, of several. A work of less than 5 ms is timed over as many runs as take
/// 50 ms together, each counting the mean of its batch, so that a moment of another process weighs little.
double seconds(const std::function<void()>& work, int runs = 3);

/// The shortest wall-clock time of several runs, each timed alone after the processor's caches have been filled with
/// other data. For works that go through more memory than those caches hold at one size and less at another: repeated
/// runs of the smaller would find it still cached, and their ratio would tell the caches' size and not the work's
/// growth.
double coldSeconds(const std::function<void()>& work, int runs = 3);

/// How many times as long the larger of two sizes of a work takes as the smaller: the shortest of `turns` times of
/// each, the sizes measured by turns, so that a slow spell of the machine, which may outlast a whole measurement of
/// one size, falls on both alike. Each function measures its size once and gives its seconds.
double ratioByTurns(const std::function<double()>& larger, const std::function<double()>& smaller, int turns = 3);

/// Resident memory of a process; by default, of this one.
double residentBytes(pid_t process = 0);

bool registerGoal(const char* name, void (*measure)(Goal&));

} // namespace bench

#define LQ_GOAL(name)                                                                                                  \
    static void measure##name(bench::Goal& goal);                                                                      \
    static const bool registered##name = bench::registerGoal(#name, measure##name);                                    \
    static void measure##name(bench::Goal& goal)
