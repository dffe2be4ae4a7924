// Unpacks an input as an answer from the web would be: its first byte picks its codings (gzip, deflate, or both one
// over the other) and how the body falls into chunks, and however it is packed, no step makes more than its room nor
// the whole more than the bound.

#include "fuzz/harness.h"
#include "support/deflated.h"
#include "web/packed_body.h"

#include <cstdlib>

namespace fuzz {

namespace {

constexpr std::size_t bound = 1 << 20;

} // namespace

std::vector<std::string> seeds() {
    const std::string feed = "<feed><entry><title>Emma</title></entry></feed>";
    const std::string spaces(4 * bound, ' ');
    return {std::string(1, '\x00') + test::deflated(feed, test::gzipWindow) + test::deflated(feed, test::gzipWindow),
            std::string(1, '\x11') + test::deflated(feed, test::zlibWindow),
            std::string(1, '\x21') + test::deflated(feed, test::bareDeflateWindow),
            std::string(1, '\x30') + test::deflated(spaces, test::gzipWindow),
            std::string(1, '\x42') + test::deflated(test::deflated(feed, test::zlibWindow), test::gzipWindow)};
}

void tryInput(std::string_view input) {
    if (input.empty())
        return;
    using web::Coding;
    const std::vector<std::vector<Coding>> codings{{Coding::Gzip}, {Coding::Deflate}, {Coding::Deflate, Coding::Gzip}};
    const std::vector<Coding>& chosen = codings[(static_cast<unsigned char>(input[0]) & 3) % codings.size()];
    const std::size_t chunk = 1 + (static_cast<unsigned char>(input[0]) >> 1);
    const std::size_t room = 1 + (static_cast<unsigned char>(input[0]) >> 4) * 4096;
    input.remove_prefix(1);
    web::PackedBody body(chosen);
    std::string unpacked;
    for (std::size_t start = 0; start < input.size(); start += chunk) {
        std::string part(input.substr(start, chunk));
        while (!part.empty() && unpacked.size() <= bound) {
            const std::size_t before = unpacked.size();
            if (!body.unpack(part, unpacked, room))
                return;
            if (unpacked.size() - before > room)
                std::abort();
            if (unpacked.size() == before && !part.empty())
                break;
        }
        if (unpacked.size() > bound)
            return;
    }
}

} // namespace fuzz
