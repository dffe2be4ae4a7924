/// Streams one file of a drive or a class to disk, under the name that it has there.
#pragma once

#include "core/book_download.h"

namespace bs::ContentProvider::Implementations {

class CloudDownload : public BookDownload {
public:
    /// The file is named by the book's "localName", or else its title, followed by `addedExtension` (without its dot).
    /// Without an address or a name the download fails when it is started.
    CloudDownload(const Content::Book& content, const QString& address, const QString& accessToken,
                  const QString& folder, const QString& addedExtension = {});

    /// Stores a file of valid UTF-8 with a byte-order mark, so that it is not later read in another encoding.
    bool marksUtf8 = false;

private:
    bool VerifyFinishedDownload() override;
};

} // namespace bs::ContentProvider::Implementations
