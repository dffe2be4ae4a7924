/// The whole data-sync client, and what happens across its stores when a book is opened, downloaded or closed. There is
/// one for the process, used from one thread.
#pragma once

#include "sync/bookmarks.h"
#include "sync/lexicons.h"
#include "sync/library_list.h"
#include "sync/recent_books.h"

namespace datasync {

/// The open book. Title, author and library are in Base64, as the statistics keep them.
struct CurrentBook {
    std::string id;
    std::string title;
    std::string author;
    std::string providerId;
    std::string library;
};

class Client {
public:
    /// The owner of the process's client. Replacing it is a restart, and is safe only while no request is in flight.
    static std::unique_ptr<Client>& instance();

    Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    Host host;
    std::shared_ptr<SettingStore> generalStore = std::make_shared<SettingStore>();
    Service service{host, generalStore};
    LibraryList libraries{host, service, generalStore};
    ReadingPositions positions{host, service, generalStore};
    RecentBooks recentBooks{host, service, generalStore, positions};
    ReaderSettings settings{host, service};
    Lexicons lexicons{host, service, settings};
    Bookmarks bookmarks{host, service};

    const CurrentBook& currentBook() const { return current_; }

    void onLoadBook(const Book& book);
    void onLoadClipboardText(const std::string& textId);
    bool onCloseBook();
    /// True when the position was asked for; `done` follows the reply.
    bool onDownloadBook(const Book& book, std::function<void()> done);

    void saveReadingTime(unsigned passive, unsigned active, unsigned closed);
    bool syncBookStatistics();

    void clearUserData();

    /// Sends every change that waits for the service, in the order in which they were made.
    void sendPending();

private:
    void goToSyncedPosition();
    bool sendStatistics(const std::string& bookId);

    CurrentBook current_;
};

inline Client& client() {
    return *Client::instance();
}

} // namespace datasync
