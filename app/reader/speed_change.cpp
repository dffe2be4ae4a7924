#include "reader/speed_change.h"

#include "account/data_service.h"

#include <algorithm>

namespace lq {
namespace {

struct SpeedRange {
    int step;
    int lowest;
    int highest;
};

SpeedRange rangeOf(SpeedKind kind) {
    if (kind == SpeedKind::Narration)
        return {25, LQDataService::minAndMaxAudioSpeed.first, LQDataService::minAndMaxAudioSpeed.second};
    return kind == SpeedKind::SystemVoice ? SpeedRange{10, 0, 100} : SpeedRange{25, 50, 400};
}

std::optional<int> sizeAway(const std::vector<int>& sizes, int size, double steps) {
    const auto from = std::ranges::lower_bound(sizes, size) - sizes.begin();
    const auto index = static_cast<std::ptrdiff_t>(static_cast<double>(from) + steps);
    return index >= 0 && index < std::ssize(sizes) ? std::optional(sizes[index]) : std::nullopt;
}

} // namespace

SpeedChange changeSpeed(SpeedKind kind, int speed, bool faster) {
    const SpeedRange range = rangeOf(kind);
    speed += faster ? range.step : -range.step;
    if (speed <= range.lowest)
        return {range.lowest, "reader-gesture-audiospeed_minimum"};
    if (speed >= range.highest)
        return {range.highest, "reader-gesture-audiospeed_maximum"};
    return {speed, faster ? "reader-gesture-audiospeed_increase" : "reader-gesture-audiospeed_decrease"};
}

std::optional<int> pinchedTextSize(const std::vector<int>& sizes, int initialSize, double scale) {
    constexpr double stepsOutward = 3.66;
    constexpr double stepsInward = 13.1175;
    return sizeAway(sizes, initialSize, (scale - 1) * (scale > 1 ? stepsOutward : stepsInward));
}

std::optional<int> steppedTextSize(const std::vector<int>& sizes, int size, bool larger) {
    return sizeAway(sizes, size, larger ? 1 : -1);
}

} // namespace lq
