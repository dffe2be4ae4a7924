/// Knows an MP3 stream's format and duration, and finds its frames by time. It decodes nothing: `read` gives the
/// stream's own bytes. One thread at a time.
#pragma once

#include "audio/decoder.h"
#include "audio/mp3_index.h"

#include <algorithm>

namespace ust {

class Mp3Decoder : public Decoder {
public:
    explicit Mp3Decoder(StreamPtr stream) : stream_(std::move(stream)) {}
    ~Mp3Decoder() override { Mp3Decoder::close(); }

    /// Fails when the stream holds no frames. Reads only the first of them.
    bool open() override;
    bool isOpen() override { return reader_.has_value(); }
    void close() override;
    bool seek(std::int64_t offset, Whence whence = Whence::Start) override { return stream_->seek(offset, whence); }
    std::int64_t len() override { return stream_->len(); }
    std::int64_t tell() override { return stream_->tell(); }
    std::int64_t read(void* buffer, std::int64_t length) override { return stream_->read(buffer, length); }
    bool failed() const override { return stream_ && stream_->failed(); }

    int getSamplesPerSecond() const override { return format_.sampleRate; }
    int getBitsPerSample() const override { return 16; }
    int getNumChannels() const override { return format_.channels; }
    double getSeekTolerance() const override { return 0.1; }
    /// The start of the next frame.
    double tellSeconds() const override { return seconds_; }
    /// Goes to the frame that holds the time.
    bool seekSeconds(double seconds) override;

    /// Scans a local file with a variable bit rate whole, unless it declares its length.
    double getDuration();

    /// How many frames after the first one opening looks at to tell a constant bit rate, which is then trusted for the
    /// whole stream; -1 looks at them all. Set it before opening.
    void setScanFrameLimit(std::int64_t frames) { scanFrameLimit_ = frames; }
    /// How many frames before a seek's target are decoded and dropped, so that the target's data, which may begin in
    /// them, is whole.
    void setSeekBackFrames(std::int64_t frames) { seekBackFrames_ = std::max<std::int64_t>(frames, 0); }

    static constexpr std::int64_t defaultScanFrameLimit = 15;
    static constexpr std::int64_t defaultSeekBackFrames = 15;

protected:
    std::optional<Mp3Frame> nextFrame();
    double frameSeconds() const { return format_.seconds(); }
    std::int64_t seekBackFrames() const { return seekBackFrames_; }

private:
    bool analyzeFrames();
    void trustSummary(const Mp3Summary& summary, std::int64_t summaryOffset);
    Mp3Index& index();
    Mp3Place placeBefore(double seconds);

    StreamPtr stream_;
    std::optional<Mp3FrameReader> reader_;
    /// That of the first frame.
    Mp3FrameInfo format_{};
    std::int64_t dataStart_ = 0;
    bool variableBitRate_ = false;
    /// Exact for a constant bit rate; otherwise the best guess.
    double bytesPerSecond_ = 0;
    std::optional<double> declaredSeconds_;
    std::shared_ptr<Mp3Index> index_;
    double seconds_ = 0;
    std::int64_t scanFrameLimit_ = defaultScanFrameLimit;
    std::int64_t seekBackFrames_ = defaultSeekBackFrames;
};

/// In seconds; nothing when the stream is no MP3 file.
std::optional<double> getMp3Duration(StreamPtr stream, std::int64_t scanFrameLimit = Mp3Decoder::defaultScanFrameLimit);

} // namespace ust
