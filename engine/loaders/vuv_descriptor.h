/// The ".vuv" file that stands for a book streamed from a DAISY Online service. The bookshelf engine writes it.
#pragma once

#include "foundation/ustream.h"

namespace ust {

struct VuvDescriptor {
    std::uint32_t magic = 0;
    std::uint8_t version = 0;
    std::uint8_t flags = 0;
    std::string mediaType;
    std::string userName;
    std::string password;
    std::string contentId;
    std::string serviceUrl;
    std::string extra;
    /// The UUID of the provider that wrote the file.
    std::string serviceKind;
};

/// Reads from an open stream, and closes it. False for another magic or version, and when the header is cut off.
bool readVuvDescriptor(const StreamPtr& stream, VuvDescriptor& descriptor);

} // namespace ust
