/// What the system synthesiser is asked to say, and how. Plain values for any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lq {

struct SystemVoice {
    std::string name;
    /// Such as "en-GB".
    std::string language;

    bool operator==(const SystemVoice&) const = default;
};

struct SpeechStyle {
    /// A voice that is not installed leaves the choice to the system.
    SystemVoice voice;
    /// 0 to 100; 50 is the voice's own rate.
    int rate = 50;
    /// 50 to 200 per cent.
    int pitch = 100;
    /// 0 to 100 per cent.
    int volume = 100;

    bool operator==(const SpeechStyle&) const = default;
};

/// A place in the text that is reported when it is heard.
struct SpeechMark {
    std::size_t byteOffset = 0;
    bool beginsSentence = false;
};

struct Utterance {
    /// Plain UTF-8 text.
    std::string text;
    /// In the order of the text.
    std::vector<SpeechMark> marks;
    /// The reader's voice and its settings.
    SpeechStyle style;
    /// The text's language as a BCP 47 tag, which a voice of the synthesiser for it speaks in place of the style's
    /// voice where that is of another; empty where it is not known.
    std::string language;
};

} // namespace lq
