/// Borrows a content item for streaming. It fetches nothing of the book, but writes the descriptor from which the
/// reading engine later logs on and streams it. Owned and used like any download.
#pragma once

#include "core/file_download.h"
#include "providers/dodp/protocol/client.h"

namespace bs::ContentProvider::Implementations {

class VUVDownload : public FileDownload {
public:
    VUVDownload(const dodp::SessionPtr& session, const Content::Book& book, const Content::Location& location,
                QString downloadFolder, const QString& contentProviderId);

    /// False when the descriptor cannot be written.
    bool start() override;

private:
    void onContentMeta(const dodp::Metadata& metadata);

    dodp::dodpClient client_;
    const QString title_;
    const QString contentId_;
    const QString downloadFolder_;
    const QByteArray descriptor_;
};

} // namespace bs::ContentProvider::Implementations
