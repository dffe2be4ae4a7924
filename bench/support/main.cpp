// Runs a program's goals and prints each figure beside its limit. The exit status says whether all were met.

#include "support/goal.h"
#include "support/process_memory.h"

#include <cstdio>

namespace {

class GoalReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        const std::string prefix = bench::Goal::measuredKey;
        for (const Run& run : runs) {
            for (const auto& [key, measured] : run.counters) {
                if (!key.starts_with(prefix))
                    continue;
                const std::string figure = key.substr(prefix.size());
                print(run.run_name.function_name + ": " + figure, measured,
                      run.counters.at(bench::Goal::limitKey + figure));
            }
        }
    }

    bool allMet() const { return allMet_; }

private:
    void print(const std::string& figure, double measured, double limit) {
        const bool met = measured <= limit;
        allMet_ = allMet_ && met;
        std::printf("%-88s %9.2f  at most %-7g %s\n", figure.c_str(), measured, limit, met ? "met" : "MISSED");
        std::fflush(stdout);
    }

    bool allMet_ = true;
};

} // namespace

int main(int argc, char** argv) {
    if (test::servesFreshRun(argc, argv))
        return 0;
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.allMet() ? 0 : 1;
}
