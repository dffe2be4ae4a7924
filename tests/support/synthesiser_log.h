/// What the test desktop's speech synthesiser is asked to say. Speech Dispatcher writes down what each of its
/// synthesisers receives while its debugging is on, which the first of these turns on for the rest of the process.
/// For `*_desktop_test.cpp`.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test {

class SynthesiserLog {
public:
    /// Throws when there is no Speech Dispatcher.
    SynthesiserLog();

    /// Each text that a synthesiser was given since the construction, without its markup, in the order given.
    std::vector<std::string> texts() const;
    /// The same texts, each with the voice that it was spoken in: the language that the synthesiser was set to, such
    /// as "ar" or "en-gb" (the server writes it in small letters), or else the name of the voice that it was set to;
    /// empty where it was never told.
    std::vector<std::pair<std::string, std::string>> textsAndVoices() const;

private:
    std::filesystem::path folder_;
    /// How much of each synthesiser's log was there before.
    std::map<std::filesystem::path, std::size_t> skipped_;
};

} // namespace test
