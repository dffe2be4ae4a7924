#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ust {

/// One file of a book.
struct ManifestItem {
    std::string id;
    std::string href;
    /// Words such as "nav" or "cover-image".
    std::string properties;
    std::string mediaType;
    /// The id of the item that holds this one's narration.
    std::string mediaOverlay;
    /// The resource manager's name for the file.
    std::string guid;
    /// The id of the item to show where this one cannot be.
    std::string fallback;

    bool has_property(std::string_view word) const;
};

/// A book's files in the order in which they were added. Items stay where they are; their id, href and guid must not
/// change.
class Manifest {
public:
    /// Null, with nothing added, when the id or the href is taken.
    ManifestItem* add(ManifestItem item);
    /// Adds even so; a search then finds the earlier item.
    ManifestItem& append(ManifestItem item);

    /// Null when there is none.
    ManifestItem* findById(const std::string& id) const;
    ManifestItem* findByHref(const std::string& href) const;
    const ManifestItem* findByGuid(const std::string& guid) const;

    std::vector<const ManifestItem*> withProperty(std::string_view word) const;
    std::vector<const ManifestItem*> withMediaType(std::string_view mediaType) const;

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }

private:
    std::deque<ManifestItem> items_;
    std::unordered_map<std::string, ManifestItem*> byId_;
    std::unordered_map<std::string, ManifestItem*> byHref_;
    std::unordered_map<std::string, ManifestItem*> byGuid_;
};

} // namespace ust
