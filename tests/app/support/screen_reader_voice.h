/// Orca, the screen reader, running on the test desktop, and the words it has said. For `*_desktop_test.cpp` whose
/// suite's name ends in "Speaking": only one Orca runs for a user, so those tests never run beside each other.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace test {

class ScreenReaderVoice {
public:
    enum class When { Now, Later };
    /// Starts Orca with settings of its own in the test's home (speech on, no tutorial, a fixed verbosity) and waits
    /// until it has spoken, or leaves that to `start()`: a test that runs again on a screen of its own starts Orca
    /// there alone, as only one runs for a user. `failure()` says why not.
    explicit ScreenReaderVoice(When when = When::Now);
    /// Ends Orca. Where the test has failed, its log is kept as build/Testing/orca/SUITE.TEST.log.
    ~ScreenReaderVoice();
    ScreenReaderVoice(const ScreenReaderVoice&) = delete;
    ScreenReaderVoice& operator=(const ScreenReaderVoice&) = delete;

    /// Starts Orca where it has not started yet.
    void start();
    /// Ends Orca and starts another, which takes in each program that runs anew, and writes a log of its own.
    void restart();

    /// Empty once Orca is ready; else why it is not.
    const std::string& failure() const { return failure_; }

    /// Every utterance since Orca started, in order. An utterance of several lines is joined with spaces.
    std::vector<std::string> said() const;
    /// When Orca said each utterance of `said()`, by its own clock: the time of day.
    std::vector<std::chrono::microseconds> saidAt() const;
    /// When Orca heard each press of the key, by the same clock, as its log names the key ("Down", "Up"), pressed
    /// with the modifiers given as Orca counts them (4 for Control).
    std::vector<std::chrono::microseconds> pressesOf(const std::string& key, int modifiers = 0) const;
    /// How many utterances there are so far: what to hear from after a key.
    std::size_t heard() const { return said().size(); }
    /// Waits, running the main loop, until an utterance from the `from`th on holds `words`. False when the time, which
    /// is `slowed`, runs out first.
    bool comesToSay(const std::string& words, std::size_t from,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    /// How many utterances from the `from`th on hold `words`, once Orca has been silent for a while.
    std::size_t timesSaid(const std::string& words, std::size_t from) const;
    /// How many objects Orca had taken in as added to a window before the `utterance`th was said, or so far where
    /// there is no such utterance yet: each one it takes in goes before what it says next.
    std::size_t objectsTakenInBefore(std::size_t utterance = SIZE_MAX) const;
    /// How many programs Orca has made ready to read web pages in so far. It does so once for each program, as it first
    /// hears of an object of the program's web view, and asks that object a second time what it is: where no answer
    /// comes, as from a page's document as its load ends, it reads that program's pages as plain widgets for as long as
    /// the program runs, and makes none.
    std::size_t webPageReadersMade() const;
    /// What was said from the `from`th utterance on, each within quotes on a line of its own: for a failure's message.
    std::string saidFrom(std::size_t from) const;

private:
    struct Utterance {
        std::string words;
        std::chrono::microseconds at;
    };
    std::vector<Utterance> utterances() const;
    void keepLogOfAFailure() const;
    void stop();

    std::filesystem::path log_;
    pid_t pid_ = 0;
    std::string failure_;
};

} // namespace test
