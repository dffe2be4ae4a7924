/// The files of a streamed book, as its DAISY Online service lists them.
#pragma once

#include "foundation/host_io.h"

namespace ust {

struct DODPResourceInfo {
    std::string uri;
    std::string mimeType;
    /// In bytes, as the service wrote it. Only the host reads it.
    std::string sizeText;
    /// The path inside the book.
    std::string localURI;

    std::string address() const;
    /// `extraHeaders`, followed by the lines that describe the resource to the host.
    HttpHeaders headers(HttpHeaders extraHeaders) const;
};

namespace dodp {

/// Whether the scheme is HTTP or HTTPS. No other address is handed to the host.
bool isWebAddress(std::string_view address);

/// Whether an element of a reply has this name, under any prefix.
bool isElement(std::string_view qualifiedName, std::string_view name);

/// The usable resources of a reply to getContentResources, in its order. None for a reply cut short, which may have
/// lost any of them.
std::vector<DODPResourceInfo> readResourceList(const StreamPtr& reply);

/// What is worth fetching ahead, in the order of need: the navigation file, the synchronisation files by their numbers,
/// the texts and the images. Audio never is.
std::vector<const DODPResourceInfo*> resourcesToPrepare(const std::vector<DODPResourceInfo>& resources);

} // namespace dodp
} // namespace ust
