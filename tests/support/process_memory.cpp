#include "support/process_memory.h"

#include <charconv>
#include <chrono>
#include <fstream>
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

ForkedRun runForked(const std::function<bool()>& work) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipe[0]);
        restartResidentPeak();
        const std::int64_t before = statusBytes("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        ForkedRun run{.succeeded = work()};
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.peak = statusBytes("VmHWM:") - before;
        [[maybe_unused]] const auto written = write(pipe[1], &run, sizeof run);
        _exit(0);
    }
    close(pipe[1]);
    ForkedRun run;
    if (child < 0 || read(pipe[0], &run, sizeof run) != sizeof run)
        run = {};
    close(pipe[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return run;
}

} // namespace test
