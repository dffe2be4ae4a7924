// Measures an MP3 file, seeks in it and decodes a little after each seek, once as a local file and once as a streamed
// one, which is never scanned whole and whose totals are believed.

#include "audio/lame_decoder.h"
#include "foundation/memorystream.h"
#include "fuzz/harness.h"
#include "support/sound.h"

namespace fuzz {
namespace {

class StreamedBytes : public ust::memorystream {
public:
    using memorystream::memorystream;
    bool isRemote() const override { return true; }
};

void measureAndSeek(ust::StreamPtr stream) {
    ust::LameDecoder decoder(std::move(stream));
    if (!decoder.open())
        return;
    const double duration = decoder.getDuration();
    char pcm[4096];
    for (const double share : {0.5, 0.0, 0.99, 2.0, 0.3}) {
        decoder.seekSeconds(share * duration);
        decoder.read(pcm, sizeof pcm);
    }
}

} // namespace

std::vector<std::string> seeds() {
    const std::string plain = test::mp3Of({{440, 0.3}});
    const std::string variable = test::mp3Of({{0, 0.5}, {440, 0.5}, {880, 0.5}}, {.bitRate = 0, .summary = true});
    return {plain, std::string("ID3\3\0\0\0\0\0\2ab", 12) + plain, variable};
}

void tryInput(std::string_view input) {
    measureAndSeek(std::make_shared<ust::memorystream>(std::string(input)));
    measureAndSeek(std::make_shared<StreamedBytes>(std::string(input)));
}

} // namespace fuzz
