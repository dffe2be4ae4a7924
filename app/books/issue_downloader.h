/// Downloads one issue of a newspaper, and aborts the download if it is destroyed first. It belongs to the main thread.
#pragma once

#include "library/bookshelf_module.h"

namespace lq {

class LQIssueDownloader : public sigc::trackable {
public:
    LQIssueDownloader(const Issue& issue, MagazinePtr magazine);
    ~LQIssueDownloader();
    LQIssueDownloader(const LQIssueDownloader&) = delete;
    LQIssueDownloader& operator=(const LQIssueDownloader&) = delete;

    /// Only when the whole percentage changes.
    sigc::signal<void(int percent)> issueProgressUpdated;
    /// Neither may destroy the downloader while it emits, for libsigc++ 2 would then lose the records of its slots.
    sigc::signal<void(const Location& stored)> issueDownloaded;
    sigc::signal<void()> issueDownloadFailed;

private:
    void onEvent(const DownloadEvent& event);

    LQBookShelfModule::Abort abort_;
    int oldProgress_ = 0;
};

} // namespace lq
