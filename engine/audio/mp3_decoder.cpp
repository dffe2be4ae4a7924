#include "audio/mp3_decoder.h"

#include <algorithm>
#include <cmath>

namespace ust {
namespace {

/// A variable bit rate stays at its lowest through silence, so such a start says nothing about the rest.
constexpr double longestOpeningSilence = 20;

} // namespace

bool Mp3Decoder::open() {
    if (!stream_ || !stream_->ensureOpen())
        return false;
    reader_.emplace(*stream_);
    if (!analyzeFrames()) {
        close();
        return false;
    }
    reader_->moveTo(dataStart_);
    seconds_ = 0;
    return true;
}

void Mp3Decoder::close() {
    reader_.reset();
    if (stream_)
        stream_->close();
}

bool Mp3Decoder::analyzeFrames() {
    auto frame = reader_->next();
    if (!frame)
        return false;
    const std::int64_t summaryOffset = frame->offset;
    const auto summary = Mp3Summary::parse(frame->info, frame->bytes);
    if (summary && !(frame = reader_->next()))
        return false;
    format_ = frame->info;
    dataStart_ = frame->offset;

    double bytes = 0;
    double seconds = 0;
    for (int count = 1; frame; ++count) {
        variableBitRate_ |= frame->info.bitRate != format_.bitRate || !frame->info.sameKindAs(format_);
        bytes += frame->info.meanSize();
        seconds += frame->info.seconds();
        const bool maybeSilence = !summary && frame->info.lowestBitRate && seconds < longestOpeningSilence;
        if (scanFrameLimit_ >= 0 && count > scanFrameLimit_ && !maybeSilence)
            break;
        frame = reader_->next();
    }
    bytesPerSecond_ = bytes / seconds;

    if (summary)
        trustSummary(*summary, summaryOffset);
    return true;
}

void Mp3Decoder::trustSummary(const Mp3Summary& summary, std::int64_t summaryOffset) {
    // A file that was cut or joined to others still carries the totals of what it once was.
    constexpr double mostTrailingBytes = 0.005;
    const auto actualBytes = static_cast<double>(stream_->len() - summaryOffset);
    const bool describesThisFile = summary.byteCount == 0 || stream_->isRemote() ||
                                   std::abs(summary.byteCount - actualBytes) <= actualBytes * mostTrailingBytes;
    variableBitRate_ |= summary.variableBitRate || !describesThisFile;
    if (!describesThisFile || summary.frameCount == 0)
        return;

    declaredSeconds_ = summary.frameCount * format_.seconds();
    if (variableBitRate_ && actualBytes > 0)
        bytesPerSecond_ = actualBytes / *declaredSeconds_;
}

double Mp3Decoder::getDuration() {
    if (!isOpen())
        return 0;
    if (declaredSeconds_)
        return *declaredSeconds_;
    const bool remote = stream_->isRemote();
    if (variableBitRate_ && !remote) {
        Mp3FrameReader scanner(*stream_);
        return index().duration(scanner);
    }
    const std::int64_t end = stream_->seeksCheaply() ? reader_->findEndOfSound() : stream_->len();
    return static_cast<double>(std::max<std::int64_t>(end - dataStart_, 0)) / bytesPerSecond_;
}

Mp3Index& Mp3Decoder::index() {
    if (!index_) {
        Mp3FrameReader scanner(*stream_);
        index_ = Mp3Index::forFile(scanner, dataStart_, stream_->len());
    }
    return *index_;
}

std::optional<Mp3Frame> Mp3Decoder::nextFrame() {
    auto frame = isOpen() ? reader_->next() : std::nullopt;
    if (frame)
        seconds_ += frame->info.seconds();
    return frame;
}

bool Mp3Decoder::seekSeconds(double seconds) {
    if (!isOpen())
        return false;
    const Mp3Place place = seconds > 0 ? placeBefore(seconds) : Mp3Place{dataStart_, 0};
    reader_->moveTo(place.offset);
    seconds_ = place.seconds;
    while (seconds_ + frameSeconds() <= seconds && nextFrame()) {
    }
    return !stream_->failed();
}

Mp3Place Mp3Decoder::placeBefore(double seconds) {
    // Clip times come from the book, and may be anything.
    constexpr double longestFile = 1e7;
    seconds = std::min(seconds, longestFile);
    if (!variableBitRate_) {
        // Padding puts a frame within a byte or two of its mean place, so the search starts a little before that.
        constexpr std::int64_t paddingSlack = 8;
        const double frames = std::floor(seconds / frameSeconds());
        const std::int64_t offset = std::llround(frames * format_.meanSize()) - paddingSlack;
        return {dataStart_ + std::max<std::int64_t>(offset, 0), frames * frameSeconds()};
    }
    // A frame does not say when it is heard, so only counting the frames before it places it exactly. The index counts
    // no further than the seek needs, also in a streamed file, and keeps the count for later seeks in the same file.
    return index().placeBefore(seconds, *reader_);
}

std::optional<double> getMp3Duration(StreamPtr stream, std::int64_t scanFrameLimit) {
    Mp3Decoder decoder(std::move(stream));
    decoder.setScanFrameLimit(scanFrameLimit);
    return decoder.open() ? std::optional(decoder.getDuration()) : std::nullopt;
}

} // namespace ust
