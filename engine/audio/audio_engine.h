/// Stands on the clips of a book's narration, keeps one decoder open on the current clip's file, and hands out that
/// clip's PCM. It plays nothing itself. One thread at a time may move it or read from it.
#pragma once

#include "audio/decoder.h"
#include "audio/playback_device.h"
#include "document/engine.h"

namespace ust {

class AudioEngine : public PlaybackEngine {
public:
    /// A step back from further into a clip than this starts the clip again, and a stop goes back by as much.
    static constexpr double rewindSeconds = 1.5;

    using PlaybackEngine::PlaybackEngine;

    /// While set, a clip that continues the previous one is sought all the same.
    bool forceSeek = true;

    DocumentPosition getNextEnginePosition(const DocumentPosition& from) override;
    /// Passes over the clips that narration has found without sound.
    DocumentPosition getPrevEnginePosition(const DocumentPosition& from) override;
    DocumentPosition getDocumentPositionFromId(const std::string& sectionId, const std::string& id,
                                               bool allSections) override;
    /// A text stands for the clip that follows it.
    bool setPosition(const DocumentPosition& position) override;
    DocumentPosition placeFor(const DocumentPosition& position) const override { return clipPositionFor(position); }

    bool playsRecording() const override { return true; }
    /// In a book narrated in part, a step that would pass over a stretch without narration stops where it begins, and
    /// from a text there the step leads to the nearest clip.
    bool navigateByTime(double seconds) override;
    /// A time outside the book leads to its first or last clip, and false where the engine already stands there.
    bool navigateByAbsoluteTime(double seconds);

    /// Seconds from the start of the book's audio.
    virtual double getAbsoluteTime() const;
    /// Seconds from the start of the clip's file; -1 when no file is open.
    virtual double getClipTime() const { return decoder_ ? decoder_->tellSeconds() : -1; }

    /// Replaces the samples by up to `byteCount` bytes of the clip. False once the clip is finished, or its file is.
    bool consumePCM(std::vector<std::int16_t>& samples, std::size_t byteCount, PCMInfo& format);
    /// For a clip that has given no sound: whether it has none to give, because its file cannot be read or ends where
    /// the clip begins or before. A clip too short to be heard has nothing missing.
    bool lacksSound();
    /// Whether the clip's file stopped coming: a read of it failed, as a server that stalled or went away fails it,
    /// rather than ending. Its sound is not missing, and may come when it is asked for again.
    bool soundStoppedComing() const;

protected:
    /// The position itself if it is in a clip; no place when the book has no clip.
    DocumentPosition clipPositionFor(const DocumentPosition& position) const;
    /// On the texts of a section that speech reads.
    bool movesByTextAt(const DocumentPosition& at) const override;

private:
    /// The first place without narration that a step in time from `here` to `target` would pass over, or no place.
    DocumentPosition spokenStretchBefore(const DocumentPosition& here, double target, Direction direction);
    void loadAudio(const Audio* previous, const DocumentPosition& position);
    /// Null when the file cannot be opened; `stoppedComing` tells whether a read of it failed.
    std::unique_ptr<Decoder> openDecoder(const Audio& clip, bool& stoppedComing) const;
    double tolerance() const;

    std::unique_ptr<Decoder> decoder_;
    /// The file that could not be opened for the last clip, which is not tried again for the clips that follow it
    /// there, unless a seek is forced.
    const ManifestItem* unreadable_ = nullptr;
    /// The last file asked for failed to open as a read of it failed.
    bool openStoppedComing_ = false;
};

} // namespace ust
