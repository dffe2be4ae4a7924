/// The clips that narration has found without sound while the book plays, so that a step back passes over them instead
/// of landing where narration can only go on to the clip it came from. Any thread may use it.
#pragma once

#include "document/sync_item.h"

#include <mutex>
#include <unordered_set>

namespace ust {

class SilentClips {
public:
    bool has(const Audio& clip) const {
        const std::lock_guard lock(mutex_);
        return clips_.contains(&clip);
    }

    /// A clip that sounds once more, as a file that the network failed to bring may, is silent no longer.
    void set(const Audio& clip, bool silent) {
        const std::lock_guard lock(mutex_);
        if (silent)
            clips_.insert(&clip);
        else
            clips_.erase(&clip);
    }

private:
    mutable std::mutex mutex_;
    std::unordered_set<const Audio*> clips_;
};

} // namespace ust
