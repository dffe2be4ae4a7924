#include "api/engine.h"

#include "api/proxy_file.h"
#include "core/files.h"
#include "core/network_manager.h"
#include "local/disk.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QSslSocket>

#include <algorithm>
#include <climits>

namespace bs::dll {
namespace {

/// Stands for a reader in the usage statistics when the host has named no user.
class UserIdentityProvider : public Engine::ProviderManager::UserIdentityProvider {
public:
    explicit UserIdentityProvider(UserSettings& settings) : settings_(settings) {}

    QString userIdentity(const QString& contentProviderId) override {
        const QByteArray userName = settings_.userName(contentProviderId).toUtf8();
        return userName.isEmpty() ? QByteArray() : QCryptographicHash::hash(userName, QCryptographicHash::Md5).toHex();
    }

private:
    UserSettings& settings_;
};

void createFolder(const QString& folder) {
    if (!folder.isEmpty())
        qts::mkpath(folder);
}

} // namespace

Version engineVersionNumbers() {
    const QStringList parts = QString(engineVersion).split('.');
    return {parts.value(0).toUInt(), parts.value(1).toUInt(), parts.value(2).toUInt(), parts.value(3).toUInt()};
}

Engine::Engine(Configuration startConfiguration, Callback host)
    : configuration(std::move(startConfiguration)), bookshelf(host), bookmarks(configuration.bookDir + "/bookmarks") {
    setEngineUserId(configuration.userId);
    configuration.adoptSingleUserFolders();
    createFolder(configuration.userFolder(configuration.extraDir));
    settings.load(configuration.bookDir, configuration.userId);
    QObject::connect(&library, &LocalContent::booksFolderLooksEmpty, &library,
                     [](const QString& folder) { tellLibraryTrouble(LibraryTrouble::BooksFolderEmpty, folder, 0); });
    openLibrary();
    openSubscriptions();
    emptyTemporaryFolder();
    configureNetwork();
}

Engine::~Engine() {
    bookshelf.detach();
    downloads.abortAll();
    // Releasing an import stops its copy, which the pool would otherwise be kept waiting for.
    handles().clear();
    library.saveDatabase();
    subscriptions_.reset();
    settings.save();
    session_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    providers_.reset();
    NetworkManager::shutdown();
    waitForPool();
}

bool Engine::isOnline() const {
    return providers_ && NetworkManager::isOnline();
}

void Engine::emptyTemporaryFolder() {
    const QString folder = configuration.userFolder(configuration.tempDir);
    const QString magazines = configuration.userFolder(configuration.magazineDir);
    for (const QString& lasting : {configuration.bookDir, library.directory(), magazines}) {
        if (isSameOrInside(lasting, folder))
            return;
    }
    QStringList entries;
    for (const QFileInfo& entry : listFolder(folder, QDir::AllEntries | QDir::System))
        entries.append(entry.filePath());
    Content::Store{folder}.removeContent(entries);
}

void Engine::configureNetwork() {
    if (configuration.slowAnswerWindow > 0)
        NetworkManager::dripWindowMs = static_cast<int>(std::min<unsigned>(configuration.slowAnswerWindow, INT_MAX));
    QNetworkAccessManager* access = NetworkManager::networkAccessManager();
    if (const auto proxyFile = readProxyFile(configuration.bookDir + "/proxy.xml")) {
        access->setProxy(proxyFile->proxy);
        if (proxyFile->ignoreSslErrors) {
            QObject::connect(access, &QNetworkAccessManager::sslErrors, access,
                             [](QNetworkReply* reply) { reply->ignoreSslErrors(); });
        }
    }

    const NetworkManager* network = NetworkManager::instance();
    QObject::connect(network, &NetworkManager::rebootServer, &bookshelf, [this] { startProviderServices(); });
    QObject::connect(network, &NetworkManager::hintConnectivityProblems, &bookshelf,
                     [this] { bookshelf.postCallback(CallbackType::ConnectivityProblems); });
    QObject::connect(network, &NetworkManager::onlineStateChanged, &bookshelf, [this](bool online) {
        bookshelf.postCallback(online ? CallbackType::RegainedOnlineConnection : CallbackType::LostOnlineConnection);
    });
}

void Engine::openLibrary() {
    library.saveDatabase();
    const QString folder = configuration.userFolder(configuration.downloadDir);
    if (folder.isEmpty())
        return;
    createFolder(folder);
    library.initDatabase(folder, configuration.databasePath(folder, "localcontent.db"));
}

void Engine::openSubscriptions() {
    subscriptions_.reset();
    const QString folder = configuration.userFolder(configuration.magazineDir);
    if (folder.isEmpty() || !configuration.has(Init_Magazines))
        return;
    createFolder(folder);
    subscriptions_ = std::make_unique<SubscriptionUpdater>(providers_, settings);
    subscriptions_->manager().init(configuration.databasePath(folder, "magazines.db"), folder);
}

bool Engine::changeDownloadDir(const QString& folder) {
    if (folder.isEmpty() || downloads.isDownloadingBooks())
        return false;
    configuration.downloadDir = folder;
    openLibrary();
    return true;
}

bool Engine::changeMagazineDir(const QString& folder) {
    if (folder.isEmpty() || (subscriptions_ && subscriptions_->isBusy()))
        return false;
    configuration.magazineDir = folder;
    openSubscriptions();
    return true;
}

void Engine::startProviderServices() {
    const bool isRestart = providers_ != nullptr;
    session_.reset();
    providers_.reset();

    DebugOutput debugOutput;
    if (configuration.debugStrings) {
        // Queued, so that the host never runs inside a provider.
        debugOutput = [this](const QString& text) {
            post(&bookshelf, [this, text] { bookshelf.signalDebugString(text); });
        };
        debugOutput("Running in debug mode");
        debugOutput(QSslSocket::supportsSsl() ? "SSL Supported" : "SSL NOT Supported");
    }
    const Configuration& given = configuration;
    providers_ = std::make_unique<ProviderManager>(
        engineVersionNumbers().build, given.versionText, given.languageCode, given.languageCode,
        QFile::encodeName(given.userFolder(given.tempDir)), QFile::encodeName(given.bookDir), given.clientLabel,
        given.timeouts.search, given.timeouts.bookInfo, given.timeouts.login, debugOutput,
        given.has(Init_FirstNlsImplementation), given.libraryListId);
    providers_->setUserIdentityProvider(new UserIdentityProvider(settings));
    if (given.implementationIds)
        providers_->enableImplementations(*given.implementationIds);
    else
        providers_->enableAllImplementations();

    ProviderManager* manager = providers_.get();
    QObject::connect(manager, &ProviderManager::contentProvidersLoaded, &bookshelf, [this] {
        bookshelf.postCallback(CallbackType::ProvidersLoaded, session_->updateContentProvider());
    });
    QObject::connect(manager, &ProviderManager::contentProvidersLoadFailed, &bookshelf,
                     [this] { bookshelf.postCallback(CallbackType::ProvidersFailed); });
    // Told at once, before the request that found it ends, so that the host knows why that request failed.
    QObject::connect(manager, &ProviderManager::signedOut, &bookshelf, [this] {
        if (session_)
            bookshelf.callback(CallbackType::SignedOut, session_->updateContentProvider());
    });
    QObject::connect(manager, &ProviderManager::bookExpired, &library, &LocalContent::OnBookExpired);
    QObject::connect(manager, &ProviderManager::bookReturned, &library, &LocalContent::OnBookReturned);
    QObject::connect(&library, &LocalContent::OnBookDeleted, manager, &ProviderManager::onBookDeleted);

    startSession();
    providers_->loadContentProviders(true);
    if (isRestart)
        bookshelf.postCallback(CallbackType::ProvidersRestarted);
}

void Engine::startSession() {
    session_ = std::make_unique<ProviderSession>(bookshelf, *providers_, settings, configuration);
}

void Engine::setUserId(const QString& userId) {
    if (!providers_ || userId == configuration.userId || !isValidUserId(userId))
        return;

    // Nothing of the user who leaves may reach the next: no download, no answer on its way, and no sign-in.
    downloads.abortAll();
    subscriptions_.reset();
    session_.reset();
    settings.save();
    QList<bs::ContentProvider::ContentProviderPtr> listed;
    providers_->listContentProviders(listed, false);
    for (const auto& provider : listed)
        providers_->logout(provider->contentProviderId);
    NetworkManager::networkAccessManager()->setCookieJar(new CookieManager);

    configuration.userId = userId;
    setEngineUserId(userId);
    createFolder(configuration.userFolder(configuration.tempDir));
    createFolder(configuration.userFolder(configuration.extraDir));
    settings.load(configuration.bookDir, userId);
    openLibrary();
    openSubscriptions();
    startSession();
    bookshelf.callback(CallbackType::ProvidersLoaded, session_->updateContentProvider());
}

} // namespace bs::dll
