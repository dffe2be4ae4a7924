/// Keeps the bookshelf and the data-sync client up with the reading position for as long as one source is open. The
/// reader bridge owns it, and it belongs to the main thread.
#pragma once

#include "platform/main_thread.h"
#include "reader/reading_source.h"

namespace lq {

class PositionSync {
public:
    /// Hands the source to the data-sync client, which restores its bookmarks and its position.
    explicit PositionSync(ReadingSource& source);
    /// Stores the position and the reading time, and tells the client that the book is closed.
    ~PositionSync();

    /// The store is written at once.
    void onPlayingChanged(bool playing);
    /// Reports come with every spoken word; the client hears of them, and the store is written, at most once a second.
    void onPositionChanged();

    /// Writes the position to disk if it has changed, so that a crash loses no more than the time since.
    void updateProgress();
    /// Records a move that waits for its second, and writes the position, as the end of the program would.
    void saveNow();
    /// Also stores the audio position, and sends the position to the service.
    void syncBookPos();
    /// Each call starts the countdown again.
    void syncBookPosOnTimer(std::chrono::milliseconds delay);

private:
    void handOverBook();
    void recordMove();
    /// Writes only a value that has changed, since the bookshelf saves its whole database each time.
    void setMeta(const std::string& name, const std::string& value);

    ReadingSource& source_;
    double lastSavedReadingPos_ = -1;
    Timer timerSync_;
    Timer navigateEvent_;
};

} // namespace lq
