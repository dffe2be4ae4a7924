#include "loaders/clip_times.h"

#include "foundation/number_text.h"
#include "foundation/text.h"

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
    clip.clipEnd = clipTime(attributes, "clip-end", "clipEnd");
}

} // namespace ust
