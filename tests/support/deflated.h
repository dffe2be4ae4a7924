/// Bytes packed by zlib, as a server packs its answers: the one packer of the tests' answers, bombs and fuzz seeds.
#pragma once

#include <zlib.h>

#include <string>
#include <string_view>

namespace test {

/// zlib's windows for the three forms that a Content-Encoding may name.
inline constexpr int gzipWindow = 15 + 16;
inline constexpr int zlibWindow = 15;
inline constexpr int bareDeflateWindow = -15;

/// `bytes` packed at the best compression in the form of `window`, ended as `flush` says: Z_FINISH ends the stream,
/// while Z_FULL_FLUSH ends a piece after which the next starts afresh, so that the same bytes pack to the same piece
/// wherever they stand.
std::string deflated(std::string_view bytes, int window, int flush = Z_FINISH);

} // namespace test
