/// One step faster or slower, and one pinch of the text size. Plain rules for any thread.
#pragma once

#include <optional>
#include <vector>

namespace lq {

enum class SpeedKind { Narration, SystemVoice, DownloadedVoice };

struct SpeedChange {
    /// In per cent.
    int speed;
    /// A localisation key.
    const char* messageKey;
};

SpeedChange changeSpeed(SpeedKind kind, int speed, bool faster);

/// The size to which a pinch that began at `initialSize` has led. None beyond either end of the list.
std::optional<int> pinchedTextSize(const std::vector<int>& sizes, int initialSize, double scale);
/// The next size up or down the list. None beyond either end.
std::optional<int> steppedTextSize(const std::vector<int>& sizes, int size, bool larger);

} // namespace lq
