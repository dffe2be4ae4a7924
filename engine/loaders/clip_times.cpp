#include "loaders/clip_times.h"

#include "audio/mp3_decoder.h"
#include "document/document.h"
#include "foundation/number_text.h"
#include "foundation/text.h"

#include <unordered_map>

namespace ust {
namespace {

constexpr double minute = 60;
constexpr double hour = 3600;

double clipTime(const XML::AttributeList& attributes, const char* oldName, const char* name) {
    constexpr std::string_view prefix = "npt=";
    const std::string* old = attributes.getAttribute(oldName);
    std::string_view value = old ? *old : attributes[name];
    if (value.starts_with(prefix))
        value.remove_prefix(prefix.size());
    else if (old)
        return 0;
    // No book is this long, and sums of such times stay finite.
    return std::clamp(parseSmilClockValue(value), 0.0, 1e9);
}

} // namespace

double parseSmilClockValue(std::string_view value) {
    const std::vector<std::string_view> parts = tokenize(trimmed(value), ":");
    const double last = leadingNumber<double>(parts.back());
    if (parts.size() == 3)
        return leadingNumber<int>(parts[0]) * hour + leadingNumber<int>(parts[1]) * minute + last;
    if (parts.size() == 2)
        return leadingNumber<int>(parts[0]) * minute + last;
    const std::string_view count = parts.front();
    const double number = leadingNumber<double>(count);
    return count.ends_with("ms")    ? number / 1000
           : count.ends_with("min") ? number * minute
           : count.ends_with('h')   ? number * hour
                                    : number;
}

void readClipTimes(Audio& clip, const XML::AttributeList& attributes) {
    clip.clipBegin = clipTime(attributes, "clip-begin", "clipBegin");
    // As in SMIL, a clip without an end lasts to the end of its media.
    const bool ends = attributes.getAttribute("clip-end") || attributes.getAttribute("clipEnd");
    clip.clipEnd = ends ? clipTime(attributes, "clip-end", "clipEnd") : Audio::endOfFile;
}

void measureOpenClips(Document& document) {
    std::unordered_map<const ManifestItem*, std::optional<double>> lengths;
    document.traverseAllSyncs<Audio>([&](Audio& clip) {
        if (!clip.endsWithItsFile() || !clip.manifestItem || clip.manifestItem->mediaType == "audio/wav")
            return;
        auto [length, isNew] = lengths.try_emplace(clip.manifestItem);
        if (isNew)
            length->second = getMp3Duration(document.load(*clip.manifestItem));
        // A clip that begins where its file has ended keeps its open end, so that narration finds it without sound.
        if (length->second && *length->second > clip.clipBegin)
            clip.clipEnd = *length->second;
    });
}

} // namespace ust
