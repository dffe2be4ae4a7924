#include "support/sink_recorder.h"

#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

SinkRecorder::SinkRecorder() {
    const std::string rate = "--rate=" + std::to_string(sampleRate);
    const char* arguments[] = {"parec",        "--device=out.monitor", "--format=s16le", rate.c_str(),
                               "--channels=1", "--latency-msec=20",    nullptr};
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for parec");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    const int error = posix_spawnp(&process_, arguments[0], &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (error != 0)
        throw std::runtime_error("cannot start parec");
    reader_ = std::thread(&SinkRecorder::record, this, ends[0]);
    awaitSeconds(0.1);
}

SinkRecorder::~SinkRecorder() {
    kill(process_, SIGKILL);
    waitpid(process_, nullptr, 0);
    reader_.join();
}

void SinkRecorder::record(int pipe) {
    std::FILE* input = fdopen(pipe, "r");
    std::int16_t chunk[128];
    while (const std::size_t count = std::fread(chunk, sizeof *chunk, std::size(chunk), input)) {
        const std::lock_guard lock(mutex_);
        samples_.insert(samples_.end(), chunk, chunk + count);
        // Samples arrive late but never early, so the earliest start that any of them implies is the true one.
        const Seconds length(static_cast<double>(samples_.size()) / sampleRate);
        start_ = std::min(start_, Clock::now() - std::chrono::duration_cast<Clock::duration>(length));
    }
    std::fclose(input);
}

void SinkRecorder::awaitSeconds(double seconds) const {
    for (const auto limit = Clock::now() + 20s; Clock::now() < limit; std::this_thread::sleep_for(10ms)) {
        const std::lock_guard lock(mutex_);
        if (static_cast<double>(samples_.size()) >= seconds * sampleRate)
            return;
    }
}

Samples SinkRecorder::samples() const {
    awaitSeconds(secondsAt(Clock::now()));
    const std::lock_guard lock(mutex_);
    return samples_;
}

double SinkRecorder::secondsAt(Clock::time_point moment) const {
    const std::lock_guard lock(mutex_);
    return Seconds(moment - start_).count();
}

} // namespace test
