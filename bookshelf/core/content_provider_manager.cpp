// The manager's start-up: the provider list, its cache, the registry and the implementations.

#include "core/content_provider_manager.h"

#include "core/file_names.h"
#include "core/files.h"
#include "core/provider_list.h"
#include "providers/families.h"

#include <QDir>

namespace bs::ContentProvider {

namespace {

constexpr int apiVersion = 14;
constexpr int statsIntervalMs = 1000;
/// From then on the cached list can be shown, although the server may still answer.
constexpr int cachePreviewMs = 5000;
/// A server gets longer when there is nothing to fall back on.
constexpr int listLimitWithCacheMs = 10'000;
constexpr int listLimitWithoutCacheMs = 30'000;
constexpr int categoryRefreshLimitMs = 15'000;

QString createdFolder(const QString& parent, const QString& name) {
    const QString folder = qts::makePath(parent, {name});
    qts::mkpath(folder);
    return folder;
}

} // namespace

ContentProviderManager::ContentProviderManager(int applicationBuild, const char* clientName, int regionCode,
                                               int languageCode, const char* workFolder, const char* bookFolder,
                                               const char* clientId, int searchTimeout, int bookInfoTimeout,
                                               int loginTimeout, const DebugOutput& debugOutput, bool fullNls,
                                               const char* libraryListId)
    : service_(applicationBuild, clientName, apiVersion, regionCode, languageCode,
               libraryListId ? libraryListId : "reserved"),
      workFolder_(QFile::decodeName(workFolder)), bookFolder_(QFile::decodeName(bookFolder)),
      searchTimeout_(searchTimeout), bookInfoTimeout_(bookInfoTimeout), loginTimeout_(loginTimeout),
      regionCode_(regionCode), debugOutput_(masked(debugOutput)) {
    if (workFolder_.isEmpty())
        workFolder_ = qts::makePath(QDir::tempPath(), {service_.userAgentBanner()});
    if (bookFolder_.isEmpty())
        bookFolder_ = workFolder_;
    addProviderFamilies(registry_, fullNls);
    requestProviderList();
    statMap_.start(service_.statsUploadUrl(), QString::fromUtf8(clientId), statsIntervalMs,
                   QString::fromUtf8(libraryListId));
}

ContentProviderManager::~ContentProviderManager() {
    // An implementation may end its futures as it goes.
    for (const CategoryFuturePtr& update : std::as_const(pendingCategoryUpdates_))
        update->disconnect(this);
    const auto leaving = std::exchange(implementations_, {});
}

void ContentProviderManager::loadContentProviders(bool autoUpdateInitCategories) {
    autoUpdateInitCategories_ = autoUpdateInitCategories;
    service_.setReadyOnFailure(qts::fileExists(cacheFile()));
}

void ContentProviderManager::listContentProviders(QList<ContentProviderPtr>& out, bool includeUnsupported) const {
    for (const ContentProviderPtr& provider : contentProviders_) {
        if (includeUnsupported || registry_.loaders.contains(provider->implementationId))
            out.append(provider);
    }
}

void ContentProviderManager::setUserIdentityProvider(UserIdentityProvider* provider) {
    identityProvider_.reset(provider);
}

QString ContentProviderManager::userIdentity(const QString& contentProviderId) const {
    const QString user = engineUserId();
    return user.isEmpty() && identityProvider_ ? identityProvider_->userIdentity(contentProviderId) : user;
}

bool ContentProviderManager::enableImplementation(const QString& iid) {
    const auto loader = registry_.loaders.find(iid);
    if (loader == registry_.loaders.end())
        return false;
    loader->enabled = true;
    return true;
}

bool ContentProviderManager::enableImplementations(const char* iidList) {
    const QStringList ids = QString::fromUtf8(iidList).split(',', Qt::SkipEmptyParts);
    return std::all_of(ids.begin(), ids.end(), [this](const QString& iid) { return enableImplementation(iid); });
}

void ContentProviderManager::enableAllImplementations() {
    for (ImplementationLoader& loader : registry_.loaders)
        loader.enabled = true;
}

QStringList ContentProviderManager::enabledImplementationIds() const {
    QStringList ids;
    for (const QString& iid : implementationIds()) {
        if (registry_.loaders[iid].enabled)
            ids.append(iid);
    }
    return ids;
}

QStringList ContentProviderManager::implementationIds() const {
    return registry_.loaders.keys();
}

void ContentProviderManager::requestProviderList() {
    listRequest_ = std::make_unique<QObject>(nullptr);
    const QString url = service_.providerListUrl();
    QNetworkReply* reply =
        url.isEmpty() ? nullptr : httpGet(url, {{"User-Agent", service_.userAgentBanner().toUtf8()}});
    whenReplied(reply, listRequest_.get(),
                [this](const HttpResponse& response) { onDownloadContentProviderList(response); });
    QTimer::singleShot(cachePreviewMs, listRequest_.get(), [this] { onServerTimeout(); });
    const int limit = qts::fileExists(cacheFile()) ? listLimitWithCacheMs : listLimitWithoutCacheMs;
    QTimer::singleShot(limit, listRequest_.get(), [this] { onDownloadContentProviderList({}); });
}

void ContentProviderManager::onServerTimeout() {
    loadCachedContentProviders();
    loadContentProviders(false);
}

void ContentProviderManager::onDownloadContentProviderList(const HttpResponse& response) {
    listRequest_.reset();
    const QByteArray text(response.body.constData());
    if ((response.ok() && parseContentProviders(text, true)) || loadCachedContentProviders())
        createImplementations();
    else
        emit contentProvidersLoadFailed("Server did not return OK");
}

bool ContentProviderManager::parseContentProviders(const QByteArray& json, bool saveToCache) {
    std::optional<QList<ContentProviderPtr>> providers = parseProviderList(json, regionCode_);
    // What is no provider list at all leaves the list there is.
    if (!providers)
        return false;
    contentProviders_ = std::move(*providers);
    for (const ContentProviderPtr& provider : std::as_const(contentProviders_))
        statMap_.addStatsProvider(provider->contentProviderId);
    if (contentProviders_.isEmpty())
        return false;
    // A reader may write the cache, so the one it replaces stays as the good copy to read if it is damaged.
    if (saveToCache &&
        !(qts::mkpath(bookFolder_) &&
          qts::replaceFile(cacheFile(), json, qts::FileAccess::Usual, qts::Previous::Kept)) &&
        debugOutput_)
        debugOutput_("Could not write the provider list to " + cacheFile());
    return true;
}

bool ContentProviderManager::loadCachedContentProviders() {
    bool listed = false;
    // A cache that is not a provider list is damaged: it is set aside and told, and the copy before it read.
    const qts::KeptFile read = qts::readKeptFile(cacheFile(), [&](const QByteArray& cached) {
        if (!parseProviderList(cached, regionCode_))
            return false;
        contentProviders_.clear();
        listed = parseContentProviders(cached, false);
        return true;
    });
    if (!listed && read != qts::KeptFile::Missing)
        contentProviders_.clear();
    return listed;
}

QString ContentProviderManager::cacheFile() const {
    return qts::addTrailingSlash(bookFolder_) + "lib.cache";
}

void ContentProviderManager::createImplementations() {
    qts::mkpath(workFolder_);
    for (const ContentProviderPtr& provider : std::as_const(contentProviders_))
        createImplementation(provider);
    for (const ContentProviderPtr& provider : std::as_const(contentProviders_)) {
        ContentProviderImplementation* implementation = implementationOf(provider->contentProviderId);
        if (implementation && autoUpdateInitCategories_)
            refreshCategories(provider, *implementation);
    }
    if (pendingCategoryUpdates_.isEmpty())
        emit contentProvidersLoaded();
}

void ContentProviderManager::createImplementation(const ContentProviderPtr& provider) {
    const ImplementationLoader loader = registry_.loaders.value(provider->implementationId);
    if (!loader.enabled)
        return;
    Category::CategoryFilterReplacer filterReplacer;
    provider->categories.accept(filterReplacer);

    auto implementation = loader.create();
    implementation->bookFolder = createdFolder(bookFolder_, provider->contentProviderId);
    implementation->debugOutput = debugOutput_;
    if (!implementation->init(provider))
        return;
    connect(implementation.get(), &ContentProviderImplementation::bookExpired, this,
            &ContentProviderManager::bookExpired);
    implementation->workFolder = createdFolder(workFolder_, provider->contentProviderId);
    implementations_[provider->contentProviderId] = std::move(implementation);
}

void ContentProviderManager::refreshCategories(const ContentProviderPtr& provider,
                                               ContentProviderImplementation& implementation) {
    for (const Category& category : provider->categories.findByRenderInfo("category_update_init", "1")) {
        const QString categoryId = category.renderInfoValue("category_update_id");
        const CategoryFuturePtr future = categoryId.isEmpty() ? nullptr : implementation.getCategories(categoryId);
        if (!future)
            continue;
        pendingCategoryUpdates_.append(future);
        future->setTimeout(categoryRefreshLimitMs);
        const auto apply = [this, provider, categoryId, update = future.toWeakRef()] {
            onCategoryUpdateInit(provider, categoryId, update.toStrongRef());
        };
        if (future->state == qts::FutureBase::Running)
            connect(future.data(), &qts::FutureBase::finished, this, apply);
        else
            QTimer::singleShot(0, this, apply);
    }
    for (const Category& category : provider->categories.findByRenderInfo("Bookshelf", "1"))
        implementation.bookshelfFilters.append(category.filter);
}

void ContentProviderManager::onCategoryUpdateInit(const ContentProviderPtr& provider, const QString& categoryId,
                                                  const CategoryFuturePtr& future) {
    if (!pendingCategoryUpdates_.removeOne(future))
        return;
    // A refresh that failed completes with a blank category, which must not wipe out the listed one.
    const Category& fetched = future->result;
    const bool isBlank = fetched.name.isEmpty() && fetched.filter.isEmpty() && fetched.children.isEmpty();
    if (future->state == qts::FutureBase::Completed && !isBlank) {
        Category::CategoryByRenderInfoReplaceVisitor replace("category_update_id", categoryId, &fetched);
        provider->categories.accept(replace);
    }
    if (pendingCategoryUpdates_.isEmpty())
        emit contentProvidersLoaded();
}

} // namespace bs::ContentProvider
