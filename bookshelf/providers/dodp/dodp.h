/// The provider for libraries that speak the DAISY Online Delivery Protocol, and the base of the agencies' variants.
/// The manager owns it, on the bookshelf thread. A new log-on, search or book-information request cancels the running
/// one of its kind.
#pragma once

#include "core/pending_future.h"
#include "core/provider_implementation.h"
#include "providers/dodp/content_synchroniser.h"
#include "providers/dodp/metadata_cache.h"

namespace bs::ContentProvider::Implementations {

class DODP : public ContentProviderImplementation,
             public BookProviderImplementation,
             public MagazineProviderImplementation {
public:
    SignInShape signInShape() const override { return {AnswerFormat::Soap}; }
    DODP();
    ~DODP() override;

    bool init(ContentProviderPtr provider) override;
    LoginResultFuturePtr login(const UserCredentials& credentials) override;
    LoginStatus logout() override;
    LoginStatus getLoginStatus() override;
    /// Knows "returnContent", which answers "true" before the service has.
    bool executeCommand(const QString& command, const QString& argument, QString& result) override;
    CategoryFuturePtr getCategories(const QString&) override { return {}; }
    bool bookDeleted(const QString& bookLocalID) override;

    /// The filter names a content list, or "merge|a|b" several as one; with a search text it names the question.
    SearchResultFuturePtr search(const SearchQuery& query) override;
    Content::BookFuturePtr getBookInfo(const Content::Book& book) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

    QString getUserId() override { return session->userName; }
    MagazineResultFuturePtr getMagazines(const QString&, int) override { return {}; }
    IssueListResultFuturePtr getIssues(const Content::Magazine&) override { return {}; }
    IssueResultFuturePtr getIssueInfo(const Content::Magazine&, const Content::Issue&) override { return {}; }
    FileDownload* getFileDownload(const Content::Magazine&, const Content::Issue&, const Content::Location&) override {
        return nullptr;
    }

    /// How long after a log-on the expired loans are asked for, in milliseconds.
    int expiryCheckDelay = 10000;

protected:
    /// One search on its way. It travels with its requests, so an answer cannot reach another search.
    struct SearchContext {
        SearchQuery query;
        dodp::Request request;
        /// Called at most once, and only while the request is pending.
        std::function<void(SearchResult)> deliver;
        QString contentListId = query.categoryFilter;
        int page = query.pageNum;
        int pageSize = query.pageSize;
        /// The page has been asked for a second time.
        bool askedAgain = false;
    };

    /// Sends the first request of a search.
    virtual void startSearch(const SearchContext& context);
    virtual dodp::ItemRange pageRangeHook(const SearchContext& context) const;
    virtual void onBrowseResult(const SearchContext& context, dodp::ContentList list);
    /// May change a page as it came, or ask for it again and return true. By default a page that holds fewer items
    /// than the list has in its range is asked for once more, within the list.
    virtual bool browseResultHook(const SearchContext& context, dodp::contentList& list);
    /// The last change to each book of a result.
    virtual void searchResultHook(const SearchContext&, Content::Book&) {}
    /// Makes the answer of `getBookInfo`.
    virtual Content::Book onBookInfo(const dodp::Metadata& metadata, const Content::Book& book);
    /// The download of a book's files, as opposed to its stream.
    virtual FileDownload* createFileDownload(const Content::Book& book);
    /// Called when a log-on names another user than the one before.
    virtual void onUserChanged() {}

    void requestItems(const SearchContext& context, dodp::ItemRange range);
    /// Gives the listed books their ids and, where the provider is set up for it, their metadata, and ends the search.
    void deliverBooks(const SearchContext& context, QVector<Content::Book> books);
    void offerStream(Content::Book& book) const;
    static bool isMergedList(const QString& filter);
    /// Tells the host that a book of a merged list is on the reader's shelf at the service.
    static void markOnlineBookshelf(const SearchContext& context, Content::Book& book);

    QString providerId;
    QString providerName;
    /// Null before the first log-on.
    QSharedPointer<qts::SettingsGroup> serviceAttributes;
    dodp::ReadingSystemAttributes readingSystemAttributes;
    dodp::MetadataCache metadataCache;
    const dodp::SessionPtr session = std::make_shared<dodp::dodpSession>();
    dodp::dodpClient client{session};
    DODPContentSyncronizer synchroniser{client};

private:
    void startLogin();
    void onLogin(const dodp::Bool& answer);
    void onServiceAttributes(const dodp::ServiceAttributes& answer);
    void finishLogin(LoginResult::Status status);
    void doReconnect(int retries);

    void searchMergedLists(const SearchContext& context);
    void onSearchResult(SearchContext context, const dodp::Question& answer);
    /// Searches as the protocol has it: asks for the service's search questions, and answers them with the text.
    void askForSearchForm(const SearchContext& context);
    /// A search question that is a choice, such as by author or by title, and the books that its choices have found.
    struct ChoiceSearch;
    /// Answers the next choice, and its input with the text; or else lists what every choice found.
    void followNextChoice(const SearchContext& context, std::shared_ptr<ChoiceSearch> search);
    /// Reads the list that the answer to a choice names, before the next choice may fill the same list anew.
    void readChoiceList(const SearchContext& context, std::shared_ptr<ChoiceSearch> search,
                        const dodp::Question& answer);
    /// Ends the search as failed, which the host tells from an empty result.
    void failSearch(const SearchContext& context, const dodp::Outcome& answer);
    /// Fails the search after a fault, and reconnects when the session is lost. A fault is never an empty list.
    bool endedByFault(const SearchContext& context, const dodp::Outcome& answer);
    void reconnectIfLost(const dodp::Outcome& answer);
    void finishSearch(const SearchContext& context, QVector<Content::Book> books);

    bool enableStreaming_ = true;
    bool prefetchContentMeta_ = false;
    /// Null while no log-on is under way.
    LoginResultFuturePtr loginFuture_;
    /// Log-ons still to be tried for a lost session, the running one included.
    int reconnectsLeft_ = 0;
    bool loggedOutByUser_ = false;
    QString lastUserName_;
    QTimer expiryTimer_;
    PendingFuture<SearchResult> pendingSearch_;
    PendingFuture<Content::Book> pendingBookInfo_;
    /// The filter whose lists the synchroniser holds, and the search that waits for them.
    QString mergedFilter_;
    std::optional<SearchContext> mergedSearch_;
};

} // namespace bs::ContentProvider::Implementations
