// Unpacks an input as a library's answer would be: its first byte picks gzip or deflate and how the body falls into
// chunks, and however it is packed, no step makes more than its room nor the whole more than the bound.

#include "core/body_decoder.h"
#include "fuzz/harness.h"
#include "support/deflated.h"

#include <cstdlib>

namespace fuzz {

namespace {

constexpr qint64 bound = 1 << 20;

} // namespace

std::vector<std::string> seeds() {
    const std::string feed = "<feed><entry><title>Emma</title></entry></feed>";
    const std::string spaces(4 * bound, ' ');
    return {std::string(1, '\x00') + test::deflated(feed, test::gzipWindow) + test::deflated(feed, test::gzipWindow),
            std::string(1, '\x11') + test::deflated(feed, test::zlibWindow),
            std::string(1, '\x21') + test::deflated(feed, test::bareDeflateWindow),
            std::string(1, '\x30') + test::deflated(spaces, test::gzipWindow)};
}

void tryInput(std::string_view input) {
    if (input.empty())
        return;
    const auto kind = input[0] & 1 ? bs::BodyDecoder::Kind::Deflate : bs::BodyDecoder::Kind::Gzip;
    const int chunk = 1 + (static_cast<unsigned char>(input[0]) >> 1);
    const qint64 room = 1 + (static_cast<unsigned char>(input[0]) >> 4) * 4096;
    input.remove_prefix(1);
    bs::BodyDecoder decoder(kind);
    QByteArray unpacked;
    for (std::size_t start = 0; start < input.size(); start += chunk) {
        QByteArray part(input.data() + start, static_cast<int>(std::min<std::size_t>(chunk, input.size() - start)));
        while (!part.isEmpty() && unpacked.size() <= bound) {
            const qsizetype before = unpacked.size();
            if (!decoder.unpack(part, unpacked, room))
                return;
            if (unpacked.size() - before > room)
                std::abort();
            if (unpacked.size() == before && !part.isEmpty())
                break;
        }
        if (unpacked.size() > bound)
            return;
    }
}

} // namespace fuzz
