/// How large a book may become: the bound of a download whose size nobody gave, and of the check of what an archive
/// holds. These are the limits within which the application unpacks a book.
#pragma once

#include <QtGlobal>

#include <algorithm>

namespace bs {

constexpr qint64 largestBookBytes = qint64{8} << 30;
/// Of unpacked to packed bytes, over a whole archive, past the allowance that any archive has.
constexpr qint64 largestPackingRatio = 100;
constexpr qint64 unpackingAllowanceBytes = qint64{256} << 20;

/// The most that an archive of this many bytes may unpack to.
constexpr qint64 largestUnpackedBytes(qint64 packedBytes) {
    const qint64 byRatio =
        packedBytes >= largestBookBytes / largestPackingRatio ? largestBookBytes : packedBytes * largestPackingRatio;
    return std::min(largestBookBytes, std::max(unpackingAllowanceBytes, byRatio));
}

} // namespace bs
