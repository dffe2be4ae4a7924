#include "document/manifest.h"

#include "foundation/text.h"

namespace ust {
namespace {

ManifestItem* lookUp(const std::unordered_map<std::string, ManifestItem*>& index, const std::string& key) {
    const auto found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}

template <class Match>
std::vector<const ManifestItem*> matching(const Manifest& manifest, Match match) {
    std::vector<const ManifestItem*> items;
    for (const ManifestItem& item : manifest) {
        if (match(item))
            items.push_back(&item);
    }
    return items;
}

} // namespace

bool ManifestItem::has_property(std::string_view word) const {
    return hasWord(properties, word);
}

ManifestItem* Manifest::add(ManifestItem item) {
    return findById(item.id) || findByHref(item.href) ? nullptr : &append(std::move(item));
}

ManifestItem& Manifest::append(ManifestItem item) {
    ManifestItem& added = items_.emplace_back(std::move(item));
    byId_.emplace(added.id, &added);
    byHref_.emplace(added.href, &added);
    byGuid_.emplace(added.guid, &added);
    return added;
}

ManifestItem* Manifest::findById(const std::string& id) const {
    return lookUp(byId_, id);
}

ManifestItem* Manifest::findByHref(const std::string& href) const {
    return lookUp(byHref_, href);
}

const ManifestItem* Manifest::findByGuid(const std::string& guid) const {
    return lookUp(byGuid_, guid);
}

std::vector<const ManifestItem*> Manifest::withProperty(std::string_view word) const {
    return matching(*this, [&](const ManifestItem& item) { return item.has_property(word); });
}

std::vector<const ManifestItem*> Manifest::withMediaType(std::string_view mediaType) const {
    return matching(*this, [&](const ManifestItem& item) { return item.mediaType == mediaType; });
}

} // namespace ust
