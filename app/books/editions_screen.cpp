#include "books/editions_screen.h"

#include "account/server_manager.h"
#include "books/last_read.h"
#include "books/my_newspapers_screen.h"
#include "library/book_facts.h"
#include "library/library_routes.h"
#include "library/sign_in.h"
#include "platform/main_thread.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/routes.h"
#include "shell/widgets.h"

namespace lq {
namespace {

LQBookShelfModule& bookshelf() {
    return LQBookShelfModule::instance();
}

void showReaderWithIssue(const Issue& issue, MagazinePtr magazine, const Location& location) {
    const LibraryPtr library = bookshelf().getProviderForID(magazine->contentProviderId);
    ReadingSource source{
        .fileType = FileType::Issue,
        .id = issue.id,
        .title = issue.name,
        .author = issue.edition,
        .providerId = magazine->contentProviderId,
        .providerTitle = library ? library->name : "",
        .locations = {{location.mimeType, location.url, location.exists}},
        .meta = {issue.meta.begin(), issue.meta.end()},
    };
    source.actions.logOpened = [magazine](auto... outcome) { bookshelf().logBookOpened(magazine->record, outcome...); };
    source.actions.markRead = [issue, magazine] { bookshelf().logReadIssue(issue, magazine); };
    source.actions.registerFailedBook = LQServerManager::registerFailedBook;
    if (library)
        source.actions.showServerMessage = [library](const std::string& text) { showServerMessage(text, library); };
    showReader(std::move(source));
}

} // namespace

LQNewspaperEditionsVC::LQNewspaperEditionsVC(MagazinePtr magazine)
    : magazine_(std::move(magazine)), list_(LocalizedString("myNewspapers-editions")) {
    setNavigationTittle(magazine_->name);
    addRightItem(iconButton("view-more-symbolic", "myNewspapers-issue_menu_hint", [this] { editPressed(); }));
    list_.rowChosen.connect([this](std::size_t row) { choose(editions_.at(row)); });
    pack_start(list_);
}

void LQNewspaperEditionsVC::viewWillAppear() {
    showEditions();
    // The record is a copy, which knows nothing of what has been downloaded or read since.
    observe(bookshelf().userMagazinesSignal, [this] {
        for (const MagazinePtr& listed : bookshelf().getUserMagazines()) {
            if (listed->id == magazine_->id && listed->contentProviderId == magazine_->contentProviderId)
                magazine_ = listed;
        }
        showEditions();
    });
    bookshelf().getUserNewspapers(true);
}

void LQNewspaperEditionsVC::viewWillDisappear() {
    WaitingScreen::viewWillDisappear();
    dropDownloader();
}

void LQNewspaperEditionsVC::dropDownloader() {
    for (sigc::connection& link : std::exchange(downloaderLinks_, {}))
        link.disconnect();
    // A signal of libsigc++ 2 that is destroyed while it emits loses the records of its slots.
    if (issueDownloader_)
        postToMainThread([gone = std::shared_ptr<LQIssueDownloader>(std::move(issueDownloader_))] {});
}

void LQNewspaperEditionsVC::showEditions() {
    editions_ = magazine_->getEditions(bookshelf().isOnline());
    std::vector<TextList::Row> rows;
    for (const Issue& issue : editions_)
        rows.push_back({issue.name, lastReadText(issue.meta.value("last_read"), std::chrono::system_clock::now())});
    list_.setRows(std::move(rows));
}

void LQNewspaperEditionsVC::choose(const Issue& issue) {
    if (isWaiting())
        return;
    const Book places{.locations = issue.locations};
    if (const Location* stored = getLocalLocation(places); stored && issue.downloaded)
        showReaderWithIssue(issue, magazine_, *stored);
    else
        download(issue);
}

void LQNewspaperEditionsVC::download(const Issue& issue) {
    beginWait("general-downloading", issue.name);
    dropDownloader();
    issueDownloader_ = std::make_unique<LQIssueDownloader>(issue, magazine_);
    downloaderLinks_ = {
        issueDownloader_->issueProgressUpdated.connect([this](int percent) {
            beginWait("general-downloading",
                      LocalizedString("general-downloading") + ' ' + LocalizedNumber(percent) + '%');
        }),
        issueDownloader_->issueDownloaded.connect([this, issue](const Location& stored) {
            dropDownloader();
            endWait();
            showReaderWithIssue(issue, magazine_, stored);
        }),
        issueDownloader_->issueDownloadFailed.connect([this] {
            dropDownloader();
            endWait();
            LQAlert::showOK(LocalizedString("bookInfo-failed_to_download_title"),
                            LocalizedString("bookInfo-failed_to_download_newspaper_msg"));
        }),
    };
}

void LQNewspaperEditionsVC::editPressed() {
    const LibraryPtr library = bookshelf().getProviderForID(magazine_->contentProviderId);
    if (!requireOnline() || !library)
        return;
    std::vector<LQAlert::Button> buttons{{"general-cancel"}};
    if (magazine_->autoDownload) {
        buttons.push_back({"myNewspapers-unsubscribe", [magazine = magazine_] {
                               unsubscribe(magazine);
                               LQRouter::instance().popView();
                           }});
    }
    buttons.push_back({"general-login-logout", [library] { signOut(library, [] { showMyNewsPapers(); }); }});
    LQAlert::show(magazine_->autoDownload ? LocalizedString("myNewspapers-issue_menu_hint") : library->name, "",
                  std::move(buttons));
}

} // namespace lq
