#include "platform/voice_choice.h"

#include <algorithm>
#include <cctype>

namespace lq {
namespace {

/// The tag, as its subtags: "ar", or "en-US" as "en", "us".
std::vector<std::string> subtagsOf(std::string_view tag) {
    std::vector<std::string> subtags(1);
    for (const char c : tag) {
        if (c == '-' || c == '_')
            subtags.emplace_back();
        else
            subtags.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return subtags;
}

std::string primarySubtag(std::string_view tag) {
    return subtagsOf(tag).front();
}

/// The one that a book writes when it declares that it does not know.
constexpr std::string_view undetermined = "und";

} // namespace

bool speaksLanguage(const SystemVoice& voice, std::string_view language) {
    const std::string primary = primarySubtag(language);
    return primary.empty() || primary == undetermined || primary == primarySubtag(voice.language);
}

SystemVoice voiceForLanguage(const SystemVoice& chosen, std::string_view language,
                             const std::vector<SystemVoice>& voices) {
    if (speaksLanguage(chosen, language))
        return chosen;
    const std::vector<std::string> wanted = subtagsOf(language);
    const auto listed =
        std::ranges::find(voices, wanted, [](const SystemVoice& voice) { return subtagsOf(voice.language); });
    if (listed != voices.end())
        return {.language = listed->language};
    const bool hasLanguage = std::ranges::any_of(
        voices, [&](const SystemVoice& voice) { return primarySubtag(voice.language) == wanted.front(); });
    return hasLanguage ? SystemVoice{.language = wanted.front()} : chosen;
}

} // namespace lq
