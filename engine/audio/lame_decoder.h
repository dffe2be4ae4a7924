/// Reads an MP3 stream as interleaved 16-bit PCM, through LAME. Its time counts the PCM that it has delivered, and it
/// is positioned by time only. One thread at a time.
#pragma once

#include "audio/mp3_decoder.h"

struct hip_global_struct;

namespace ust {

class LameDecoder : public Mp3Decoder {
public:
    using Mp3Decoder::Mp3Decoder;

    void close() override;
    bool seek(std::int64_t, Whence = Whence::Start) override { return false; }
    std::int64_t len() override { return 0; }
    std::int64_t tell() override { return 0; }
    /// Falls short only at the end of the sound. A damaged frame is silent.
    std::int64_t read(void* buffer, std::int64_t length) override;

    double tellSeconds() const override;
    bool seekSeconds(double seconds) override;

private:
    struct HipCloser {
        void operator()(hip_global_struct* hip) const;
    };

    bool decode();
    void forget();

    std::unique_ptr<hip_global_struct, HipCloser> hip_;
    /// One decoded frame, and how many of its bytes were read.
    std::vector<std::int16_t> pcm_;
    std::size_t pcmPos_ = 0;
    double pcmSeconds_ = 0;
};

} // namespace ust
