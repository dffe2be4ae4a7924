#include "providers/dodp/dodp.h"

#include "core/deployment.h"
#include "providers/dodp/book_mapping.h"
#include "providers/dodp/dodp_file_download.h"
#include "providers/dodp/vuv_download.h"

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char manufacturerKey[] = "dodp_manufacturer";
constexpr int callingCodeOfSweden = 46;
constexpr int callingCodeOfFrance = 33;

bool settingIs(const ContentProvider& provider, const QString& name, const char* value) {
    return provider.categories.renderInfoValue(name).compare(value, Qt::CaseInsensitive) == 0;
}

dodp::ReadingSystemAttributes readingSystemFor(const ContentProvider& provider) {
    using Attributes = dodp::ReadingSystemAttributes;
    constexpr std::pair<const char*, QString Attributes::*> settings[] = {
        {"manufacturer", &Attributes::manufacturer},
        {"model", &Attributes::model},
        {"serialNumber", &Attributes::serialNumber},
        {"version", &Attributes::version},
        {"preferredUILanguage", &Attributes::preferredUILanguage}};

    Attributes attributes;
    attributes.manufacturer = Deployment::value(manufacturerKey, attributes.manufacturer);
    for (const auto& [name, member] : settings) {
        if (const QString value = provider.categories.renderInfoValue(name); !value.isEmpty())
            attributes.*member = value;
    }
    if (provider.regionCode == callingCodeOfSweden)
        attributes.preferredUILanguage = "sv";
    else if (provider.regionCode == callingCodeOfFrance)
        attributes.preferredUILanguage = "fr";
    return attributes;
}

/// Only the service's own no to the log-on turns a reader down. A fault, whatever its code, detail or HTTP status, is
/// the service's trouble or the request's, and an answer that is none of the service's stood in for one: neither says
/// anything of the reader's user name and password.
LoginResult::Status statusOfFailedLogOn(const dodp::Bool& answer) {
    return answer.failed() ? LoginResult::ConnectionTimeout : LoginResult::WrongCredentials;
}

} // namespace

DODP::DODP() {
    using Synchroniser = DODPContentSyncronizer;
    connect(&synchroniser, &Synchroniser::contentExpired, this,
            [this](const QString& localId) { emit bookExpired(providerId, localId); });
    connect(&synchroniser, &Synchroniser::contentReturned, this,
            [this](const QString& localId) { emit bookReturned(providerId, localId); });
    connect(&synchroniser, &Synchroniser::reconnect, this, &DODP::doReconnect);
    connect(&synchroniser, &Synchroniser::onBufferdList, this, [this](const QString& key) {
        const auto search = std::exchange(mergedSearch_, std::nullopt);
        if (!search || !search->request->isPending())
            return;
        if (synchroniser.wasListLost())
            failSearch(*search, {});
        else
            deliverBooks(*search, synchroniser.bufferedPage(key, search->page, search->pageSize));
    });

    expiryTimer_.setSingleShot(true);
    connect(&expiryTimer_, &QTimer::timeout, &synchroniser, &Synchroniser::syncExpired);
}

DODP::~DODP() {
    metadataCache.save();
}

bool DODP::init(ContentProviderPtr provider) {
    providerId = provider->contentProviderId;
    providerName = provider->name;
    enableStreaming_ = !settingIs(*provider, "enableStreaming", "false");
    prefetchContentMeta_ = settingIs(*provider, "prefetch-contentmeta", "true");
    readingSystemAttributes = readingSystemFor(*provider);
    session->serviceUrl = provider->url;
    session->encoding = provider->categories.renderInfoValue("serverEncoding");
    client.trace = debugOutput;
    metadataCache.load(bookFolder);
    return true;
}

LoginResultFuturePtr DODP::login(const UserCredentials& credentials) {
    if (std::exchange(lastUserName_, credentials.username) != credentials.username)
        onUserChanged();
    session->userName = credentials.username;
    session->password = credentials.password;
    loggedOutByUser_ = false;
    reconnectsLeft_ = 0;
    synchroniser.markBuffersStale();
    startLogin();
    return loginFuture_;
}

void DODP::startLogin() {
    const auto fresh = qts::makeFuture<LoginResult>({.userName = session->userName, .contentProviderId = providerId});
    if (const auto replaced = std::exchange(loginFuture_, fresh))
        replaced->abandon();
    client.logOn({fresh, [this](const dodp::Bool& answer) { onLogin(answer); }});
}

void DODP::onLogin(const dodp::Bool& answer) {
    if (!answer.value) {
        finishLogin(statusOfFailedLogOn(answer));
        return;
    }
    client.getServiceAttributes(
        {loginFuture_, [this](const dodp::ServiceAttributes& attributes) { onServiceAttributes(attributes); }});
}

// Once the log-on is accepted the reader is known, so a later step that fails is the service's trouble, not theirs.
void DODP::onServiceAttributes(const dodp::ServiceAttributes& answer) {
    if (answer.failed()) {
        finishLogin(LoginResult::ConnectionTimeout);
        return;
    }
    serviceAttributes = answer.value;
    const auto onAccepted = [this](const dodp::Bool& accepted) {
        finishLogin(accepted.value ? LoginResult::Success : LoginResult::ConnectionTimeout);
    };
    client.setReadingSystemAttributes(readingSystemAttributes, {loginFuture_, onAccepted});
}

void DODP::finishLogin(LoginResult::Status status) {
    const auto future = std::exchange(loginFuture_, {});
    const int reconnectsLeft = std::exchange(reconnectsLeft_, 0);
    if (status == LoginResult::Success) {
        session->loggedIn = true;
        expiryTimer_.start(expiryCheckDelay);
        synchroniser.whenReconnected();
    } else if (reconnectsLeft > 0) {
        doReconnect(reconnectsLeft - 1);
    }
    future->result.status = status;
    future->complete(false);
}

void DODP::doReconnect(int retries) {
    if (retries < 1 || loggedOutByUser_) {
        session->loggedIn = false;
        return;
    }
    // A log-on that is under way brings a session too, and may be the reader's own.
    if (loginFuture_ && loginFuture_->isPending())
        return;
    reconnectsLeft_ = retries;
    startLogin();
}

LoginStatus DODP::logout() {
    loggedOutByUser_ = true;
    session->loggedIn = false;
    expiryTimer_.stop();
    synchroniser.stopBuffering();
    synchroniser.markBuffersStale();
    client.logOff();
    if (const auto running = std::exchange(loginFuture_, {}))
        running->abandon();
    return LoggedOut;
}

LoginStatus DODP::getLoginStatus() {
    return session->loggedIn ? LoggedIn : LoggedOut;
}

bool DODP::executeCommand(const QString& command, const QString& argument, QString& result) {
    if (command != "returnContent")
        return false;
    synchroniser.requestReturn(argument);
    result = "true";
    return true;
}

bool DODP::bookDeleted(const QString& bookLocalID) {
    // A session that is not set up may refuse, which would pass for a return. The next status check asks again.
    if (session->loggedIn)
        synchroniser.requestReturn(bookLocalID);
    return false;
}

Content::BookFuturePtr DODP::getBookInfo(const Content::Book& book) {
    const auto future = pendingBookInfo_.begin(book);
    const auto onMetadata = [this, future, book](const dodp::Metadata& metadata) {
        future->resolve(onBookInfo(metadata, book));
    };
    client.getContentMetadata(book.localId, {future, onMetadata});
    return future;
}

Content::Book DODP::onBookInfo(const dodp::Metadata& metadata, const Content::Book& book) {
    Content::Book described = dodp::bookFromMetadata(metadata.value, book);
    if (!metadata.failed())
        metadataCache.remember(described);
    offerStream(described);
    return described;
}

void DODP::offerStream(Content::Book& book) const {
    if (enableStreaming_)
        dodp::addStreamingLocation(book);
}

FileDownload* DODP::getFileDownload(const Content::Book& book, const Content::Location& location) {
    if (dodp::isStreamingLocation(location))
        return new VUVDownload(session, book, location, workFolder, providerId);
    return createFileDownload(book);
}

FileDownload* DODP::createFileDownload(const Content::Book& book) {
    return new DODPFileDownload(session, book, workFolder);
}

} // namespace bs::ContentProvider::Implementations
