/// Writes the reader's settings once a run of changes has rested: a dragged slider, a pinch or turns of the wheel are
/// written once, and none waits for the program's end, which a crash would never reach. Its screen owns it, and it
/// belongs to the main thread.
#pragma once

#include "platform/main_thread.h"

namespace lq {

class RestingSave {
public:
    RestingSave() = default;
    ~RestingSave() { saveNow(); }
    RestingSave(const RestingSave&) = delete;
    RestingSave& operator=(const RestingSave&) = delete;

    /// Before a change: it takes effect at once, and is written when no other has followed for a moment.
    void changing();
    /// Writes what has changed, and the application's own store, now.
    void saveNow();

private:
    bool deferred_ = false;
    Timer rest_;
};

} // namespace lq
