#include "support/process_memory.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace test {

std::int64_t statusBytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) {
            std::int64_t kib = 0;
            const std::size_t digits = line.find_first_of("0123456789");
            if (digits != std::string::npos)
                std::from_chars(line.data() + digits, line.data() + line.size(), kib);
            return kib * 1024;
        }
    }
    return 0;
}

void restartResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

namespace {

/// How runFresh tells the copy which work to run, and the pipe on which to report.
constexpr char freshRunOption[] = "--lq-fresh-run";

std::map<std::string, NamedWork, std::less<>>& namedWorks() {
    static std::map<std::string, NamedWork, std::less<>> works;
    return works;
}

/// Runs the work in this process, as it is now, and measures it from here.
ForkedRun measured(const std::function<bool()>& work) {
    restartResidentPeak();
    const std::int64_t before = statusBytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    ForkedRun run{.succeeded = work()};
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peak = statusBytes("VmHWM:") - before;
    return run;
}

/// The run that a child reports on the pipe, or a failed one where it does not; the child is waited for.
ForkedRun reported(pid_t child, int pipe) {
    ForkedRun run;
    if (child < 0 || read(pipe, &run, sizeof run) != sizeof run)
        run = {};
    close(pipe);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return run;
}

} // namespace

ForkedRun runForked(const std::function<bool()>& work) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipe[0]);
        const ForkedRun run = measured(work);
        [[maybe_unused]] const auto written = write(pipe[1], &run, sizeof run);
        _exit(0);
    }
    close(pipe[1]);
    return reported(child, pipe[0]);
}

bool nameWork(const char* name, NamedWork work) {
    return namedWorks().emplace(name, work).second;
}

ForkedRun runFresh(const std::string& name, const std::vector<std::string>& arguments) {
    if (!namedWorks().contains(name))
        return {};
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    // Everything the copy needs is made before the fork: the child of a process with threads may only exec.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string reportTo = std::to_string(pipe[1]);
    std::vector<const char*> argv{self.c_str(), freshRunOption, reportTo.c_str(), name.c_str()};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipe[0]);
        execv(self.c_str(), const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(pipe[1]);
    return reported(child, pipe[0]);
}

bool servesFreshRun(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[1], freshRunOption) != 0)
        return false;
    const int reportTo = std::atoi(argv[2]);
    const auto work = namedWorks().find(std::string_view(argv[3]));
    const std::vector<std::string> arguments(argv + 4, argv + argc);
    const ForkedRun run = work == namedWorks().end() ? ForkedRun{} : measured([&] { return work->second(arguments); });
    [[maybe_unused]] const auto written = write(reportTo, &run, sizeof run);
    close(reportTo);
    return true;
}

} // namespace test
