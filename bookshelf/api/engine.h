/// Everything that one run of the engine owns, and the steps that change its user, its folders and its provider
/// services. It lives inside bs_initialize, on the engine's thread.
#pragma once

#include "api/configuration.h"
#include "api/downloads.h"
#include "api/provider_session.h"
#include "local/bookmark_store.h"

#include <bookshelf/library.h>

namespace bs::dll {

class Engine {
public:
    using ProviderManager = bs::ContentProvider::ContentProviderManager;

    /// Opens the user's files. The provider services start with the network's first report.
    Engine(Configuration startConfiguration, Callback host);
    /// Saves everything and releases every handle.
    ~Engine();

    /// These are null until the provider services have started.
    ProviderManager* providers() const { return providers_.get(); }
    ProviderSession* session() const { return session_.get(); }
    /// Whether requests can be made.
    bool isOnline() const;

    /// Null when the engine keeps no subscriptions.
    SubscriptionUpdater* subscriptions() const { return subscriptions_.get(); }

    /// Both take one of the host's folders.
    bool changeDownloadDir(const QString& folder);
    bool changeMagazineDir(const QString& folder);

    void setUserId(const QString& userId);

    Configuration configuration;
    Bookshelf bookshelf;
    UserSettings settings;
    LocalContent library;
    Bookmarks::BookmarkStore bookmarks;
    Downloads downloads{bookshelf, library};
    /// The list that bs_getBookmarks last returned for each book, since the host has no handle to release it by.
    QHash<QString, Handle> bookmarkLists;

private:
    void emptyTemporaryFolder();
    void configureNetwork();
    void openLibrary();
    void openSubscriptions();
    void startProviderServices();
    void startSession();

    std::unique_ptr<ProviderManager> providers_;
    std::unique_ptr<ProviderSession> session_;
    std::unique_ptr<SubscriptionUpdater> subscriptions_;
};

/// The engine's version as its four numbers.
Version engineVersionNumbers();

/// Tells the host, through the callback that `bs_setLibraryTroubleCallback` set, if any. Any thread.
void tellLibraryTrouble(LibraryTrouble trouble, const QString& path, int error);

} // namespace bs::dll
