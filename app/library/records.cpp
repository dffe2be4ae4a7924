#include "library/records.h"

#include "shell/localization.h"
#include "shell/text_format.h"

#include <algorithm>
#include <datasync/datasync.h>

namespace lq {
namespace {

/// For paths, ids and filters, which must go back to an engine byte for byte.
std::string bytesOf(const char* text) {
    return text ? text : "";
}

template <typename Pair>
NamedValues valuesOf(const Pair* first) {
    NamedValues values;
    for (const Pair* pair = first; pair; pair = pair->next)
        values.emplace_back(textOrEmpty(pair->name), textOrEmpty(pair->value));
    return values;
}

} // namespace

const std::string* NamedValues::find(std::string_view name) const {
    const auto found = std::ranges::find(*this, name, &value_type::first);
    return found == end() ? nullptr : &found->second;
}

std::string NamedValues::value(std::string_view name) const {
    const std::string* found = find(name);
    return found ? *found : "";
}

bool LQContentProviderWrap::isUserLibrary() const {
    return datasync_lumenquill_isProviderEnabled(id.c_str());
}

std::vector<Issue> LQMagazineWrap::getEditions(bool online) const {
    std::vector<Issue> editions = issues;
    std::erase_if(editions, [online](const Issue& issue) { return !online && !issue.downloaded; });
    return editions;
}

std::string LQMagazineWrap::unreadEditionsString(bool online) const {
    const auto unread = std::ranges::count(issues, false, &Issue::downloaded);
    if (!online || unread == 0)
        return LocalizedString("myNewspapers-all_editions_read");
    return LocalizedNumber(unread) + ' ' + LocalizedString("myNewspapers-unread") + ' ' +
           LocalizedString("myNewspapers-edition");
}

Location copyOf(bs::dll::Location& record, const HandleOwner& owner) {
    return {bytesOf(record.mimetype), bytesOf(record.url), record.exists, record.size, {owner, &record}};
}

BookPtr copyOf(bs::dll::Book& record, const HandleOwner& owner) {
    return std::make_shared<Book>(Book{
        .id = bytesOf(record.id),
        .title = textOrEmpty(record.title),
        .author = textOrEmpty(record.author),
        .contentProviderId = bytesOf(record.contentProviderId),
        .locations = copyOfList(record.locations, owner),
        .downloaded = record.downloaded,
        .localId = bytesOf(record.localId),
        .thumbnailUrl = bytesOf(record.thumbnailUrl),
        .description = textOrEmpty(record.description),
        .meta = valuesOf(record.metaNvp),
        .actions = record.extra,
        .record = {owner, &record},
    });
}

Category copyOf(bs::dll::Category& record, const HandleOwner& owner) {
    return {textOrEmpty(record.name),
            bytesOf(record.filter),
            valuesOf(record.renderInfo),
            copyOfList(record.children, owner),
            {owner, &record}};
}

LibraryPtr copyOf(bs::dll::ContentProvider& record, const HandleOwner& owner) {
    return std::make_shared<LQContentProviderWrap>(LQContentProviderWrap{
        .id = bytesOf(record.id),
        .name = textOrEmpty(record.name),
        .isDefaultEnabled = record.defaultEnabled,
        .loginStatus = record.loginStatus,
        .userName = textOrEmpty(record.userName),
        .kind = record.kind,
        .signsInWithToken = record.signsInWithToken,
        .categories = record.categories ? copyOf(*record.categories, owner) : Category{},
        .record = {owner, &record},
    });
}

Issue copyOf(bs::dll::Issue& record, const HandleOwner& owner) {
    return {
        .id = bytesOf(record.id),
        .name = textOrEmpty(record.name),
        .edition = textOrEmpty(record.edition),
        .publicationDate = textOrEmpty(record.publicationDate),
        .downloaded = record.downloaded,
        .locations = copyOfList(record.locations, owner),
        .meta = valuesOf(record.metaNvp),
        .record = {owner, &record},
    };
}

MagazinePtr copyOf(bs::dll::Magazine& record, const HandleOwner& owner) {
    return std::make_shared<LQMagazineWrap>(LQMagazineWrap{
        .id = bytesOf(record.id),
        .name = textOrEmpty(record.name),
        .contentProviderId = bytesOf(record.contentProviderId),
        .subscribed = record.subscribed,
        .autoDownload = record.autoDownload,
        .meta = valuesOf(record.metaNvp),
        .issues = copyOfList(record.issues, owner),
        .record = {owner, &record},
    });
}

} // namespace lq
