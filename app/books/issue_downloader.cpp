#include "books/issue_downloader.h"

#include <utility>

namespace lq {

LQIssueDownloader::LQIssueDownloader(const Issue& issue, MagazinePtr magazine)
    : abort_(LQBookShelfModule::instance().downloadIssue(issue, std::move(magazine),
                                                         sigc::mem_fun(*this, &LQIssueDownloader::onEvent))) {}

LQIssueDownloader::~LQIssueDownloader() {
    if (abort_)
        abort_();
}

void LQIssueDownloader::onEvent(const DownloadEvent& event) {
    using enum bs::dll::DownloadState;
    if (event.isLast()) {
        abort_ = nullptr;
        return event.state == Complete ? issueDownloaded(event.stored) : issueDownloadFailed();
    }
    const int percent = static_cast<int>(event.progress * 100);
    if (event.state == Transferring && std::exchange(oldProgress_, percent) != percent)
        issueProgressUpdated(percent);
}

} // namespace lq
