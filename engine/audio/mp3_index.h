/// The true places of frames in an MP3 file whose frames differ in size. It grows only as far as it is asked about, and
/// the decoders of one file share it, from any thread.
#pragma once

#include "audio/mp3_frame_reader.h"

#include <mutex>

namespace ust {

/// A frame's start in the stream and in the sound.
struct Mp3Place {
    std::int64_t offset = 0;
    double seconds = 0;
};

class Mp3Index {
public:
    explicit Mp3Index(std::int64_t firstFrameOffset) : places_{{firstFrameOffset, 0}} {}

    /// One made earlier for the same bytes is used again, so that a file is not scanned at load and once more whenever
    /// it is played, and a streamed file is not fetched again for every seek.
    static std::shared_ptr<Mp3Index> forFile(Mp3FrameReader& reader, std::int64_t firstFrameOffset,
                                             std::int64_t fileSize);

    /// These move the reader.
    Mp3Place placeBefore(double seconds, Mp3FrameReader& reader);
    double duration(Mp3FrameReader& reader);

private:
    void scanTo(double seconds, Mp3FrameReader& reader);

    std::mutex mutex_;
    /// About one for each second.
    std::vector<Mp3Place> places_;
    double scannedSeconds_ = 0;
    bool complete_ = false;
};

} // namespace ust
