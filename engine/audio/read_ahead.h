/// Decodes a book's narration ahead of the sound, a buffer at a time, and brings it to the reading speed. It goes from
/// clip to clip and past what the reader skips. The buffered engine owns it, and uses it under its buffer lock.
#pragma once

#include "audio/audio_engine.h"
#include "audio/itc.h"

namespace ust {

/// One stretch of one clip, ready for the device.
struct Buffer {
    /// Where it starts: in the tree, in its file and in the book's audio.
    DocumentPosition position;
    double clipTimeStart = 0;
    double audioTimeStart = 0;
    /// At normal speed.
    double duration = 0;

    PCMInfo pcmInfo;
    std::vector<std::int16_t> samples;
    std::int64_t serial = 0;
};

/// Why the sound cannot simply go on.
struct Interruption {
    enum class Reason {
        /// The book ends, or a structure that is skipped does.
        Finished,
        /// The book waits for the reader, who then goes on with the next clip.
        WaitForReader,
        /// The device has to be opened again.
        NewFormat,
        /// The narration ends, and the book goes on without it: speech takes over at the position.
        HandOver,
        /// The clip's sound stopped coming, as from a server that stalled: the sound ends there, and goes on from there
        /// when the reader plays it again, rather than pass over a clip whose sound is not missing.
        StoppedComing,
    };

    Reason reason;
    DocumentPosition position;
};

class ReadAhead {
public:
    /// The owner says what is skipped, and hears of each clip whose sound is missing, cut short or unreadable.
    ReadAhead(const PlaybackEngine& owner, std::function<void()> onSoundMissing)
        : owner_(owner), engine_(std::make_shared<AudioEngine>(owner.document())),
          onSoundMissing_(std::move(onSoundMissing)) {}

    /// The first buffer from there fades in, and sets the format.
    void startAt(const DocumentPosition& position);

    /// A buffer that takes at most `capacity` bytes. Nothing after an interruption. Nothing also when several clips in
    /// a row give no sound: the next call goes on with those that follow, so that only an interruption ends the sound,
    /// and the caller may give up in between.
    std::optional<Buffer> readBuffer(std::size_t capacity, double speed);

    const std::optional<Interruption>& interruption() const { return interruption_; }

private:
    void goToNextClip(const DocumentPosition& finished);
    bool leaveSkippedItems();
    void prepareForSpeed(Buffer& buffer, double speed);
    void findWordsForFormula(const DocumentPosition& position) const;

    const PlaybackEngine& owner_;
    std::shared_ptr<AudioEngine> engine_;
    std::function<void()> onSoundMissing_;
    ITC timeCompressor_;
    std::optional<PCMInfo> format_;
    std::optional<Interruption> interruption_;
    /// The current clip has given sound since it was reached.
    bool heardClip_ = false;
};

} // namespace ust
