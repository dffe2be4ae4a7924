/// Copies of the bookshelf engine's records. They are made on the bookshelf thread and never change, so any thread may
/// read them. Each keeps the engine's own `record` alive, for the requests that need it; only the bookshelf thread may
/// look into that.
#pragma once

#include <bookshelf/records.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lq {

/// Shares in a handle of the engine, which is released when the last owner has gone.
using HandleOwner = std::shared_ptr<const void>;

/// Names and values in the engine's order.
class NamedValues : public std::vector<std::pair<std::string, std::string>> {
public:
    using vector::vector;

    /// The first value of that name, or null.
    const std::string* find(std::string_view name) const;
    /// Empty when there is none.
    std::string value(std::string_view name) const;
    /// Whether the value is exactly "1".
    bool isSet(std::string_view name) const { return value(name) == "1"; }
};

struct Location {
    std::string mimeType;
    /// A path once the file is on this device.
    std::string url;
    bool exists = false;
    unsigned size = 0;
    std::shared_ptr<bs::dll::Location> record;
};

using Locations = std::vector<Location>;

/// A book's id comes from its title, author, edition and language, so books that share those share it; the library
/// and the library's own id tell one library's book from another (`isSameCopy`).
struct Book {
    std::string id;
    std::string title;
    std::string author;
    std::string contentProviderId;
    Locations locations;
    bool downloaded = false;
    std::string localId;
    std::string thumbnailUrl;
    std::string description;
    NamedValues meta;
    /// The bs::dll::BookAction bits that the library offers.
    unsigned actions = 0;
    std::shared_ptr<bs::dll::Book> record;
};

/// Whether two records stand for one library's book: a download under way and the copy it becomes, or a book listed
/// again. Two volumes of one title, or one title from two libraries, are different books.
inline bool isSameCopy(const Book& one, const Book& other) {
    return one.id == other.id && one.contentProviderId == other.contentProviderId && one.localId == other.localId;
}

using BookPtr = std::shared_ptr<const Book>;
using Books = std::vector<BookPtr>;

struct Category {
    std::string name;
    std::string filter;
    NamedValues renderInfo;
    std::vector<Category> children;
    std::shared_ptr<bs::dll::Category> record;
};

/// A library, or a provider of newspapers, as it was when the provider list was last loaded.
struct LQContentProviderWrap {
    std::string id;
    std::string name;
    bool isDefaultEnabled = false;
    bs::dll::LoginStatus loginStatus = bs::dll::LoginStatus::NotNeeded;
    std::string userName;
    bs::dll::ProviderKind kind = bs::dll::ProviderKind::Other;
    /// The library takes an access token rather than a user name and a password.
    bool signsInWithToken = false;
    /// The root, whose render information holds the library's settings.
    Category categories;
    std::shared_ptr<bs::dll::ContentProvider> record;

    /// Whether the reader has switched the library on. Only the main thread may ask.
    bool isUserLibrary() const;
};

/// The library whose categories are groups of shared documents, which the reader joins with an invite code.
inline constexpr char sharedGroupLibraryId[] = "09157710-551e-4476-bc72-51d037542a99";

using LibraryPtr = std::shared_ptr<const LQContentProviderWrap>;
using Libraries = std::vector<LibraryPtr>;

struct Issue {
    std::string id;
    std::string name;
    std::string edition;
    std::string publicationDate;
    bool downloaded = false;
    Locations locations;
    NamedValues meta;
    std::shared_ptr<bs::dll::Issue> record;
};

struct LQMagazineWrap {
    std::string id;
    std::string name;
    std::string contentProviderId;
    bool subscribed = false;
    /// False when the library imposes the subscription.
    bool autoDownload = false;
    NamedValues meta;
    std::vector<Issue> issues;
    std::shared_ptr<bs::dll::Magazine> record;

    /// Offline, only the stored ones.
    std::vector<Issue> getEditions(bool online) const;
    /// An edition counts as unread until it is stored.
    std::string unreadEditionsString(bool online) const;
};

using MagazinePtr = std::shared_ptr<const LQMagazineWrap>;
using Magazines = std::vector<MagazinePtr>;

Location copyOf(bs::dll::Location& record, const HandleOwner& owner);
BookPtr copyOf(bs::dll::Book& record, const HandleOwner& owner);
Category copyOf(bs::dll::Category& record, const HandleOwner& owner);
LibraryPtr copyOf(bs::dll::ContentProvider& record, const HandleOwner& owner);
Issue copyOf(bs::dll::Issue& record, const HandleOwner& owner);
MagazinePtr copyOf(bs::dll::Magazine& record, const HandleOwner& owner);

template <typename Record>
auto copyOfList(Record* first, const HandleOwner& owner) {
    std::vector<decltype(copyOf(*first, owner))> copies;
    for (Record* record = first; record; record = record->next)
        copies.push_back(copyOf(*record, owner));
    return copies;
}

} // namespace lq
