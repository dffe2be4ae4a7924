#include "loaders/package_links.h"

#include "foundation/paths.h"

namespace ust {

PackageLinks::PackageLinks(const Manifest& manifest, std::string packageFolder)
    : packageFolder_(std::move(packageFolder)) {
    for (const ManifestItem& item : manifest)
        hrefs_.emplace(keyOf(item.href), item.href);
}

std::string PackageLinks::keyOf(const std::string& href) const {
    return urlDecode(resolveRelativePath(packageFolder_, href));
}

std::string PackageLinks::resolve(const std::string& fromHref, const std::string& reference) const {
    if (reference.empty())
        return {};
    const std::size_t hash = std::min(reference.find('#'), reference.size());
    if (hash == 0)
        return fromHref + reference;
    // References resolve from the container's root, which ".." does not climb past and "/" starts at.
    const std::string target =
        resolveRelativePath(resolveRelativePath(packageFolder_, fromHref), reference.substr(0, hash));
    const auto listed = hrefs_.find(urlDecode(target));
    return (listed == hrefs_.end() ? fromPackage(target) : listed->second) + reference.substr(hash);
}

std::string PackageLinks::fromPackage(const std::string& path) const {
    if (path.starts_with(packageFolder_))
        return path.substr(packageFolder_.size());
    std::string climbed;
    for (const char c : packageFolder_) {
        if (c == '/')
            climbed += "../";
    }
    return climbed + path;
}

void PackageLinks::resolveLandmarks(Document& document, const std::string& fromHref) const {
    for (Heading& heading : document.headings)
        heading.link = resolve(fromHref, heading.link);
    for (Page& page : document.pages)
        page.link = resolve(fromHref, page.link);
}

} // namespace ust
