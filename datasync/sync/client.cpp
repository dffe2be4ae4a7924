#include "sync/client.h"

#include "store/number_text.h"
#include "store/text_encoding.h"

#include <algorithm>

namespace datasync {
namespace {

constexpr char statisticsGroup[] = "book-statistics";

bool hasId(const Book& book) {
    return book.id && *book.id;
}

std::string encoded(const char* text) {
    return text ? encodeBase64(text) : "";
}

} // namespace

std::unique_ptr<Client>& Client::instance() {
    static auto instance = std::make_unique<Client>();
    return instance;
}

Client::Client() {
    service.onAnswerAfterGap = [this] { sendPending(); };
}

void Client::onLoadBook(const Book& book) {
    if (!hasId(book))
        return;
    current_ = {
        .id = book.id,
        .title = encoded(book.title),
        .author = encoded(book.author),
        .providerId = book.providerid ? book.providerid : "",
        .library = encoded(book.providerTitle),
    };
    positions.describe(current_.id, ReadingPositions::load, book.title);
    if (recentBooks.add(book))
        syncBookStatistics();
    bookmarks.openBookmarkFile(current_.id);
    bookmarks.sync(current_.id, false);
    lexicons.sync();
    goToSyncedPosition();
}

void Client::onLoadClipboardText(const std::string& textId) {
    current_ = {.id = textId};
    // The last book's bookmarks stay open until the service answers, and are not this text's.
    bookmarks.closeBookmarkFile();
    goToSyncedPosition();
}

bool Client::onCloseBook() {
    if (!positions.record(current_.id, ReadingPositions::close))
        return false;
    positions.endOpening();
    const bool started = host.syncAllowed() && service.syncSetting(ReadingPositions::group, current_.id);
    if (!bookmarks.sync(current_.id, true))
        bookmarks.closeBookmarkFile();
    if (!current_.providerId.empty() && current_.providerId != localProviderId)
        syncBookStatistics();
    lexicons.sync();
    settings.sync();
    current_ = {};
    return started;
}

bool Client::onDownloadBook(const Book& book, std::function<void()> done) {
    if (!hasId(book))
        return false;
    positions.describe(book.id, ReadingPositions::download, book.title);
    recentBooks.add(book);
    return positions.sync(book.id, std::move(done));
}

void Client::saveReadingTime(unsigned passive, unsigned active, unsigned closed) {
    constexpr char totalKey[] = "timetotal";
    constexpr char activeKey[] = "timeactive";
    if (current_.id.empty() || (passive == 0 && active == 0 && closed == 0))
        return;
    settings.store().addSetting(statisticsGroup, current_.id);
    const auto statistics = settings.store().getSetting(statisticsGroup, current_.id);
    Values& values = statistics->values;

    const bool isComplete = values.contains(totalKey) && values.contains(activeKey);
    const auto addSeconds = [&](const char* key, unsigned seconds) {
        const unsigned before = isComplete ? leadingInteger(values[key]) : 0;
        values[key] = std::to_string(static_cast<std::int32_t>(before + seconds));
    };
    addSeconds(totalKey, passive + closed);
    addSeconds(activeKey, active);
    values["title"] = current_.title;
    values["author"] = current_.author;
    values["library"] = current_.library;
    statistics->touch();
    settings.save();
}

bool Client::syncBookStatistics() {
    return host.syncEnabled() && host.clientInfo->isOrganisationUser && sendStatistics(current_.id);
}

bool Client::sendStatistics(const std::string& bookId) {
    return service.sync(settings.store(), statisticsGroup, bookId, service.then([this] { settings.save(); }));
}

void Client::clearUserData() {
    libraries.clearDefaults();
    // A new store, so that a late reply for the old account finds nothing of the next one.
    generalStore = std::make_shared<SettingStore>();
    service.noteGap();
}

void Client::sendPending() {
    if (!host.syncAllowed())
        return;
    std::vector<PendingChange> pending;
    const auto inGeneralStore = [this](const std::string& group) {
        return [this, group](const std::string& name) { service.sync(*generalStore, group, name, service.then({})); };
    };
    service.collectPending(*generalStore, ReadingPositions::group, inGeneralStore(ReadingPositions::group), pending);
    if (host.syncEnabled()) {
        libraries.collectPending(pending);
        for (const std::string& group : generalStore->groupNames()) {
            if (group != ReadingPositions::group && group != LibraryList::group)
                service.collectPending(*generalStore, group, inGeneralStore(group), pending);
        }
        settings.collectPending(pending);
        lexicons.collectPending(pending);
        bookmarks.collectPending(pending);
        if (host.clientInfo->isOrganisationUser) {
            const auto send = [this](const std::string& id) { sendStatistics(id); };
            service.collectPending(settings.store(), statisticsGroup, send, pending);
        }
    }
    std::ranges::stable_sort(pending, {},
                             [](const PendingChange& change) { return std::pair(change.changed, change.lastEdit); });
    for (const PendingChange& change : pending)
        change.send();
}

void Client::goToSyncedPosition() {
    positions.place(current_.id);
    // A late reply for an earlier book must not move the reader in the one that is open by then.
    positions.sync(current_.id, [this, id = current_.id] {
        if (id == current_.id)
            positions.followSynced(id);
    });
}

} // namespace datasync
