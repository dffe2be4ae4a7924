/// Borrows a content item and fetches its files into a folder of its own: metadata, issue, resource list, files. It has
/// its own client on the provider's session. Owned and used like any download.
#pragma once

#include "core/multi_file_download.h"
#include "providers/dodp/protocol/client.h"

namespace bs::ContentProvider::Implementations {

class DODPFileDownload : public MultiFileDownload {
public:
    /// The book's local id is the content id. A book without locations is described by the service's metadata.
    DODPFileDownload(dodp::SessionPtr session, const Content::Book& content, QString downloadFolder);

    /// Off where the service lends without being asked.
    bool issueFirst = true;
    /// How often a failed request for the resource list is repeated, and after how many milliseconds.
    int retryLimit = 3;
    int retryDelay = 1500;

protected:
    void prepare() override;
    void discardOutput() override;
    /// Only when the percentage changes: a book may have thousands of files, and each report goes to the host.
    bool ShouldReportProgress() override;
    virtual QString folderName() const;

    /// Passes an answer to a step, unless the download has ended by then.
    template <class Download, class Answer>
    dodp::Receiver<Answer> step(void (Download::*handler)(const Answer&)) {
        return [this, handler](const Answer& answer) {
            if (!hasEnded())
                (static_cast<Download*>(this)->*handler)(answer);
        };
    }

    dodp::dodpClient client;
    const QString contentId;

private:
    void onContentMeta(const dodp::Metadata& metadata);
    void onIssueContent(const dodp::Bool& status);
    void fetchContentResources();
    void onContentResources(const dodp::ContentResources& answer);
    bool addResource(const dodp::resource& resource);

    const QString downloadFolder_;
    /// The address that answers with the resource list, against which its relative addresses are resolved.
    const QUrl service_;
    /// Empty until the resource list has come; ends in a separator.
    QString targetFolder_;
    int resourceRequests_ = 0;
    int reportedPercent_ = -1;
};

} // namespace bs::ContentProvider::Implementations
