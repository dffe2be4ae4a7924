/// The Encoding Standard's indexes, which give the code point of each pointer of a legacy encoding. They are read once,
/// on first use, from the system's own converters for the code pages that match them, and mended where those differ
/// from the standard (docs/text.md lists where). Any thread may call these; the tables live as long as the process.
#pragma once

#include "foundation/encodings.h"

#include <cstddef>
#include <span>

namespace ust {

/// Code points by pointer; 0 where the index has none.
using EncodingIndex = std::span<const char32_t>;

/// The 128 code points of bytes 0x80 to 0xFF of a single-byte encoding; empty for any other.
EncodingIndex singleByteIndex(Encoding encoding);

/// The index of the Japanese encodings by Shift_JIS's pointers, Windows' extensions included.
EncodingIndex jis0208Index();
EncodingIndex jis0212Index();
/// Two-byte pointers of GBK and gb18030.
EncodingIndex gb18030Index();
/// Four-byte pointers of gb18030 below 39420, which are the Basic Multilingual Plane's.
EncodingIndex gb18030FourByteIndex();
/// Big5 with the Hong Kong extensions.
EncodingIndex big5Index();
EncodingIndex eucKrIndex();

} // namespace ust
