#include "sync/recent_books.h"

#include "store/files.h"

#include <algorithm>

namespace datasync {
namespace {

constexpr char booksGroup[] = "my-books";

Values describedBy(const Setting& entry) {
    Values description;
    for (const auto& [key, member] : bookFields) {
        const auto found = entry.values.find(key);
        description[key] = found == entry.values.end() ? "" : found->second;
    }
    return description;
}

} // namespace

RecentBooks::RecentBooks(Host& host, Service& service, const std::shared_ptr<SettingStore>& store,
                         const ReadingPositions& positions)
    : host_(host), service_(service), store_(store), positions_(positions),
      work_([this](bool active) { onActivity(active); }) {}

bool RecentBooks::add(const Book& book) {
    if (!book.providerid || book.providerid == noProviderId || book.providerid == localProviderId)
        return false;
    store_->addSetting(booksGroup, book.id);
    const Values& stored = store_->getSetting(booksGroup, book.id)->values;
    for (const auto& [key, member] : bookFields) {
        // An unchanged entry stays clean, so that reopening a book uploads nothing.
        const char* value = book.*member;
        if (value && (!stored.contains(key) || stored.at(key) != value))
            store_->setValue(booksGroup, book.id, key, value);
    }
    if (host_.syncEnabled())
        service_.syncSetting(booksGroup, book.id);
    return true;
}

void RecentBooks::remove(const std::string& bookId) {
    store_->deleteSetting(booksGroup, bookId);
    if (host_.syncEnabled())
        service_.syncSetting(booksGroup, bookId);
}

bool RecentBooks::contains(const std::string& bookId) const {
    return store_->getSetting(booksGroup, bookId) != nullptr;
}

std::optional<std::vector<Values>> RecentBooks::list() const {
    const auto group = store_->getGroup(booksGroup);
    if (!group)
        return std::nullopt;
    std::multimap<std::uint32_t, std::string> idsByAge;
    for (const std::string& id : group->liveNames())
        idsByAge.emplace(positions_.secondsSinceLastRead(id), id);
    std::vector<Values> books;
    for (const auto& [age, id] : idsByAge)
        books.push_back(describedBy(*group->getSetting(id)));
    return books;
}

bool RecentBooks::exportTo(const std::filesystem::path& folder) const {
    const auto group = store_->getGroup(booksGroup);
    return group && std::ranges::all_of(group->liveNames(), [&](const std::string& id) {
               const Values description = describedBy(*group->getSetting(id));
               json::Object object(description.begin(), description.end());
               object.emplace("readingposition", positions_.stored(id).value_or(0));
               object.emplace("lastRead", static_cast<double>(positions_.secondsSinceLastRead(id)));
               return replaceFile(fileForId(folder, "", id, ".zid"), json::Value(object).serialize(),
                                  Durability::Derived);
           });
}

bool RecentBooks::sync() {
    if (!host_.httpFunction())
        return false;
    if (host_.syncEnabled())
        return service_.fetchMeta(*store_, booksGroup, service_.then([this] { update(); }));
    update();
    return true;
}

bool RecentBooks::update() {
    work_.begin();
    const auto group = store_->getGroup(booksGroup);
    if (group) {
        if (host_.syncEnabled()) {
            for (const std::string& id : group->dirtyNames())
                work_.sync(service_, *store_, booksGroup, id);
        }
        for (const std::string& id : group->metaNames()) {
            if (host_.syncEnabled() && !group->getSetting(id))
                work_.sync(service_, *store_, booksGroup, id);
            work_.sync(service_, *store_, ReadingPositions::group, id);
        }
        group->removeUnlisted();
    }
    work_.end();
    return group != nullptr;
}

void RecentBooks::onActivity(bool active) {
    if (!active)
        notify(host_.slots.recentBooksChanged);
    notify(host_.slots.syncActivity, active);
}

} // namespace datasync
