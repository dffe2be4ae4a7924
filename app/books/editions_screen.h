/// The editions of one subscription. Choosing one opens it, after downloading it if need be.
#pragma once

#include "books/issue_downloader.h"
#include "shell/text_list.h"
#include "shell/waiting_screen.h"

namespace lq {

class LQNewspaperEditionsVC final : public WaitingScreen {
public:
    explicit LQNewspaperEditionsVC(MagazinePtr magazine);

    void viewWillAppear() override;
    void viewDidAppear() override { list_.focusRows(); }
    void viewWillDisappear() override;

private:
    void showEditions();
    void choose(const Issue& issue);
    void download(const Issue& issue);
    void editPressed();
    /// Its signals may be emitting: it is told to stop, and goes once they have returned.
    void dropDownloader();

    MagazinePtr magazine_;
    std::vector<Issue> editions_;
    std::unique_ptr<LQIssueDownloader> issueDownloader_;
    std::vector<sigc::connection> downloaderLinks_;
    TextList list_;
};

} // namespace lq
