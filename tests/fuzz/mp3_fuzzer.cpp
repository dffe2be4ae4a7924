// Measures an MP3 file and seeks in it.

#include "audio/mp3_decoder.h"
#include "foundation/memorystream.h"
#include "fuzz/harness.h"
#include "support/sound.h"

namespace fuzz {

std::vector<std::string> seeds() {
    const std::string plain = test::mp3Of({{440, 0.3}});
    return {plain, std::string("ID3\3\0\0\0\0\0\2ab", 12) + plain};
}

void tryInput(std::string_view input) {
    ust::Mp3Decoder decoder(std::make_shared<ust::memorystream>(std::string(input)));
    if (!decoder.open())
        return;
    const double duration = decoder.getDuration();
    for (const double share : {0.5, 0.0, 0.99, 2.0})
        decoder.seekSeconds(share * duration);
}

} // namespace fuzz
