#include "audio/lame_decoder.h"

#include "foundation/log.h"

#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ust {
namespace {

void dropMessage(const char*, va_list) {}

} // namespace

void LameDecoder::HipCloser::operator()(hip_global_struct* hip) const {
    hip_decode_exit(hip);
}

void LameDecoder::close() {
    forget();
    Mp3Decoder::close();
}

void LameDecoder::forget() {
    hip_.reset();
    pcm_.clear();
    pcmPos_ = 0;
}

std::int64_t LameDecoder::read(void* buffer, std::int64_t length) {
    std::int64_t copied = 0;
    while (copied < length) {
        const auto rest = std::as_bytes(std::span(pcm_)).subspan(pcmPos_);
        if (rest.empty()) {
            if (!decode())
                break;
            continue;
        }
        const auto count = std::min(rest.size(), static_cast<std::size_t>(length - copied));
        std::memcpy(static_cast<std::byte*>(buffer) + copied, rest.data(), count);
        pcmPos_ += count;
        copied += static_cast<std::int64_t>(count);
    }
    return copied;
}

double LameDecoder::tellSeconds() const {
    const auto size = static_cast<double>(std::span(pcm_).size_bytes());
    const double unread = pcm_.empty() ? 0 : 1 - static_cast<double>(pcmPos_) / size;
    return Mp3Decoder::tellSeconds() - unread * pcmSeconds_;
}

bool LameDecoder::seekSeconds(double seconds) {
    if (seconds == tellSeconds())
        return true;
    forget();
    // A frame's data may begin in those before it, so decoding starts some frames before the target.
    if (!Mp3Decoder::seekSeconds(seconds - static_cast<double>(seekBackFrames()) * frameSeconds()))
        return false;

    while (Mp3Decoder::tellSeconds() <= seconds) {
        pcmPos_ = std::span(pcm_).size_bytes();
        if (!decode())
            return false;
    }
    if (!pcm_.empty()) {
        const auto channels = static_cast<std::size_t>(getNumChannels());
        const double share = std::clamp((seconds - tellSeconds()) / pcmSeconds_, 0.0, 1.0);
        const auto samples = static_cast<std::size_t>(share * static_cast<double>(pcm_.size() / channels));
        pcmPos_ = samples * channels * sizeof(std::int16_t);
    }
    return true;
}

bool LameDecoder::decode() {
    const auto frame = nextFrame();
    if (!frame)
        return false;
    if (!hip_) {
        hip_.reset(hip_decode_init());
        hip_set_errorf(hip_.get(), dropMessage);
    }

    // LAME copies its input and does not change it. After a fresh start it stops behind the header, and needs a push.
    auto* input = const_cast<unsigned char*>(frame->bytes.data());
    std::array<short, Mp3FrameInfo::maxSamples> left{};
    std::array<short, Mp3FrameInfo::maxSamples> right{};
    int decoded = hip_decode1(hip_.get(), input, frame->bytes.size(), left.data(), right.data());
    if (decoded == 0)
        decoded = hip_decode1(hip_.get(), input, 0, left.data(), right.data());
    if (decoded < 0) {
        ustLog(LogLevel::Debug, "LameDecoder", "Decode error: %d", decoded);
        hip_.reset();
    }

    const auto& second = frame->info.channels == 2 ? right : left;
    const auto samples = static_cast<std::size_t>(frame->info.samples);
    pcm_.resize(samples * getNumChannels());
    if (getNumChannels() == 2) {
        for (std::size_t i = 0; i < samples; ++i) {
            pcm_[2 * i] = left[i];
            pcm_[2 * i + 1] = second[i];
        }
    } else {
        std::copy_n(left.begin(), samples, pcm_.begin());
    }
    pcmPos_ = 0;
    pcmSeconds_ = frame->info.seconds();
    return true;
}

} // namespace ust
