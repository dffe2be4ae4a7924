/// A host's own synthesiser for tests: it keeps what the engine hands it to say, and the markers, which the test passes
/// back to the engine as they would be heard. One at a time, on the thread that drives the engine.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace test {

struct HostSpeech {
    std::vector<std::string> spoken;
    /// The language of each of `spoken`, as the engine tells it while it hands the text over.
    std::vector<std::string> languages;
    /// Those not yet passed back. A stop drops them, and the host answers it at once.
    std::deque<unsigned> markers;
};

/// Has the engine speak through the host, into `speech`, which outlives the books read so. Clears it first.
void speakInto(HostSpeech& speech);

} // namespace test
