/// The Encoding Standard's indexes, which give the code point of each pointer of a legacy encoding. They are the
/// standard's own index files (encoding_indexes/), turned into constant tables when the engine is built, so that
/// reading them costs nothing at run time and needs nothing of the system. Any thread may call these.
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
/// The code point of a four-byte pointer of gb18030, from the standard's ranges; 0 for a pointer that has none.
char32_t gb18030RangesCodePoint(std::size_t pointer);
/// Big5 with the Hong Kong extensions.
EncodingIndex big5Index();
EncodingIndex eucKrIndex();

} // namespace ust
