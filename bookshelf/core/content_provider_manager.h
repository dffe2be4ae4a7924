/// The single way to the library services: loads the provider list, creates an implementation for each usable service
/// and routes every request to it. The interface owns one, on the bookshelf thread.
#pragma once

#include "core/content_stats.h"
#include "core/implementation_registry.h"
#include "core/service.h"

#include <map>
#include <memory>

namespace bs::ContentProvider {

/// A request for a provider without a fitting implementation gets no answer: null, empty, 0 or false.
class ContentProviderManager : public QObject {
    Q_OBJECT

public:
    class UserIdentityProvider {
    public:
        virtual ~UserIdentityProvider() = default;
        virtual QString userIdentity(const QString& contentProviderId) = 0;
    };

    /// Asks for the provider list at once. Exactly one of `contentProvidersLoaded` and `contentProvidersLoadFailed`
    /// follows, in bounded time and never before the event loop runs again. Texts may be null; time-outs are in ms.
    ContentProviderManager(int applicationBuild, const char* clientName, int regionCode, int languageCode,
                           const char* workFolder, const char* bookFolder, const char* clientId, int searchTimeout,
                           int bookInfoTimeout, int loginTimeout, const DebugOutput& debugOutput, bool fullNls,
                           const char* libraryListId);
    ~ContentProviderManager() override;

    /// Says whether the categories that are marked for it are refreshed before the providers count as loaded.
    Q_INVOKABLE void loadContentProviders(bool autoUpdateInitCategories = false);
    /// Appends the providers in display order; those with an unknown implementation id only on request.
    void listContentProviders(QList<ContentProviderPtr>& out, bool includeUnsupported) const;

    /// Takes ownership.
    void setUserIdentityProvider(UserIdentityProvider* provider);
    QString userIdentity(const QString& contentProviderId) const;
    ContentStats::ContentStatMap& contentStatMap() { return statMap_; }

    ImplementationRegistry& registry() { return registry_; }
    bool enableImplementation(const QString& iid);
    /// Ids joined by commas. Stops with false at the first unknown one.
    bool enableImplementations(const char* iidList);
    void enableAllImplementations();
    QStringList enabledImplementationIds() const;
    QStringList implementationIds() const;

    LoginResultFuturePtr login(const QString& contentProviderId, const UserCredentials& userCredentials);
    LoginStatus logout(const QString& contentProviderId);
    LoginStatus getLoginStatus(const QString& contentProviderId);
    bool signsInWithToken(const QString& contentProviderId);
    CategoryFuturePtr getCategories(const QString& contentProviderId, const QString& categoryId);
    bool executeCommand(const QString& contentProviderId, const QString& command, const QString& argument,
                        QString& result);

    SearchResultFuturePtr search(const SearchQuery& query);
    Content::BookFuturePtr getBookInfo(const Content::Book& book);
    BookActionResultFuturePtr doBookAction(const Content::Book& book, BookActionType type);
    /// The caller owns and starts the download.
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location);

    /// All magazine requests but this one get no answer while the provider is logged out.
    QString getUserId(const QString& contentProviderId);
    MagazineResultFuturePtr getMagazines(const QString& contentProviderId, const QString& filter, int page);
    IssueListResultFuturePtr getIssues(const QString& contentProviderId, const Content::Magazine& magazine);
    IssueResultFuturePtr getIssueInfo(const QString& contentProviderId, const Content::Magazine& magazine,
                                      const Content::Issue& issue);
    MagazineResultFuturePtr getSuggestedSubscriptions(const QString& contentProviderId);
    MagazineResultFuturePtr getForcedSubscriptions(const QString& contentProviderId);
    FileDownload* getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                  const Content::Location& location);

signals:
    void contentProvidersLoaded();
    void contentProvidersLoadFailed(QString message);
    void bookExpired(QString contentProviderID, QString bookLocalID);
    void bookReturned(QString contentProviderID, QString bookLocalID);
    /// The provider turned down the password or token of a request that it answered, and is signed out now.
    void signedOut(QString contentProviderID);

public slots:
    /// Ends the loan; `bookReturned` follows at once, or when the service has ended it. The id may be in any case.
    void onBookDeleted(const QString& contentProviderID, const QString& bookLocalID);

private:
    void requestProviderList();
    void onServerTimeout();
    void onDownloadContentProviderList(const HttpResponse& response);
    bool parseContentProviders(const QByteArray& json, bool saveToCache);
    bool loadCachedContentProviders();
    QString cacheFile() const;

    void createImplementations();
    void createImplementation(const ContentProviderPtr& provider);
    void refreshCategories(const ContentProviderPtr& provider, ContentProviderImplementation& implementation);
    void onCategoryUpdateInit(const ContentProviderPtr& provider, const QString& categoryId,
                              const CategoryFuturePtr& future);

    ContentProviderImplementation* implementationOf(const QString& contentProviderId) const;
    /// Every request but a sign-in passes here: one whose answer turned the reader's credentials down signs the
    /// provider out, so that it asks for them again rather than failing each request in turn.
    template <class T>
    qts::FuturePtr<T> signingOutOnRefusal(qts::FuturePtr<T> future, const QString& contentProviderId);
    BookProviderImplementation* bookProviderOf(const QString& contentProviderId) const;
    MagazineProviderImplementation* signedInMagazineProviderOf(const QString& contentProviderId) const;

    Service service_;
    ContentStats::ContentStatMap statMap_;
    ImplementationRegistry registry_;
    QList<ContentProviderPtr> contentProviders_;
    std::map<QString, std::unique_ptr<ContentProviderImplementation>> implementations_;
    std::unique_ptr<UserIdentityProvider> identityProvider_;
    /// Lives while the provider list is awaited.
    std::unique_ptr<QObject> listRequest_;
    QList<CategoryFuturePtr> pendingCategoryUpdates_;
    bool autoUpdateInitCategories_ = false;
    QString workFolder_;
    QString bookFolder_;
    int searchTimeout_;
    int bookInfoTimeout_;
    int loginTimeout_;
    int regionCode_;
    DebugOutput debugOutput_;
};

} // namespace bs::ContentProvider
